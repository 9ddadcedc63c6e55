/*
 * A flat list model whose rows change only through setSummaries, so views go from one whole list
 * to the next.
 */
#pragma once

#include "IssueSummary.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The issue bar's summary lines; resets only when the summaries change.
class IssueListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    // Counted up from Qt::UserRole + 1, so AdviceRole is Qt::UserRole + 3; a role also needs its
    // entry in roleNames to be reachable by name from QML.
    enum Role { SummaryIdRole = Qt::UserRole + 1, MessageRole, AdviceRole, SourcesTextRole };

    using QAbstractListModel::QAbstractListModel;

    void setSummaries(const QList<IssueSummary> &summaries);
    const QList<IssueSummary> &summaries() const { return m_summaries; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<IssueSummary> m_summaries;
};

} // namespace qm
