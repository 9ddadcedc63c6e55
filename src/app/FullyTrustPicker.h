#pragma once

#include "FullyTrustableAppListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qm {

class AppModel;

// The state of the fully-trusted app picker: the search typed into it, and
// the model's candidates whose name contains that search as typed. Follows
// the model, so an app the user adds leaves the list at once.
class FullyTrustPicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(qm::KeyedListModel *candidates READ candidates CONSTANT)

public:
    explicit FullyTrustPicker(QObject *parent = nullptr);

    QObject *model() const;
    void setModel(QObject *model);
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    FullyTrustableAppListModel *candidates() { return &m_candidates; }

signals:
    void modelChanged();
    void searchChanged();

private:
    void refresh();

    QPointer<AppModel> m_model;
    QString m_search;
    FullyTrustableAppListModel m_candidates;
};

} // namespace qm
