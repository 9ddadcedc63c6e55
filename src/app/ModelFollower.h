#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace qm {

class AppModel;

// The model `model` is, or the one a ModelSource stands for; null otherwise.
AppModel *modelOf(QObject *model);

// The base of the small QML helpers that read the model: QML hands them the
// model (as a plain object), and each time it is replaced they let go of the
// old one's signals, connect to the new one's (connectModel) and bring their
// derived values up to date (modelReplaced). A helper names this base
// `qm::ModelFollower` in full: the QML type registrar finds a base class only
// by its qualified name.
class ModelFollower : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QObject *model READ model WRITE setModel NOTIFY modelChanged)

public:
    using QObject::QObject;

    QObject *model() const;
    void setModel(QObject *model);

signals:
    void modelChanged();

protected:
    AppModel *appModel() const { return m_model.data(); }
    // The signals of `model` this helper follows.
    virtual void connectModel(AppModel &model) = 0;
    // After every change of model, also to none.
    virtual void modelReplaced() = 0;

private:
    QPointer<AppModel> m_model;
};

// The model as the C++ helpers a pane makes read it (its context menus, the
// fully-trust picker): what such a pane is handed in place of the model
// itself, which it cannot call. A helper's `model` (and a MenuEntryList's)
// takes it as it takes the model.
class ModelSource : public qm::ModelFollower {
    Q_OBJECT
    QML_ELEMENT

public:
    using ModelFollower::ModelFollower;

    AppModel *sourceModel() const { return appModel(); }

private:
    void connectModel(AppModel &) override {}
    void modelReplaced() override {}
};

} // namespace qm
