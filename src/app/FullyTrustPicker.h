#pragma once

#include "FullyTrustableAppListModel.h"
#include "ModelFollower.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The state of the fully-trusted app picker: the search typed into it, and
// the model's candidates whose name contains that search as typed. Follows
// the model, so an app the user adds leaves the list at once.
class FullyTrustPicker : public qm::ModelFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(qm::KeyedListModel *candidates READ candidates CONSTANT)

public:
    explicit FullyTrustPicker(QObject *parent = nullptr);

    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    FullyTrustableAppListModel *candidates() { return &m_candidates; }

signals:
    void searchChanged();

private:
    void connectModel(AppModel &model) override;
    void modelReplaced() override { refresh(); }
    void refresh();

    QString m_search;
    FullyTrustableAppListModel m_candidates;
};

} // namespace qm
