/*
 * Serves the kept summaries to QML as a flat list, one role per value. A new list replaces the old
 * one whole inside a model reset, while the advice and the joined sources are worked out on each
 * read.
 */
#include "IssueListModel.h"

namespace qm {

void IssueListModel::setSummaries(const QList<IssueSummary> &summaries)
{
    if (summaries == m_summaries)
        return;
    beginResetModel();
    m_summaries = summaries;
    endResetModel();
}

int IssueListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_summaries.size());
}

QVariant IssueListModel::data(const QModelIndex &index, int role) const
{
    // Turns away an invalid or out-of-range index, so the at() below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const IssueSummary &summary = m_summaries.at(index.row());
    switch (role) {
    case SummaryIdRole:
        return summary.id();
    case MessageRole:
        return summary.message;
    case AdviceRole: {
        const auto advice = summary.appRecoverySuggestion();
        // Absent advice becomes an invalid QVariant, which QML sees as undefined and not as an
        // empty string.
        return advice ? QVariant(*advice) : QVariant();
    }
    case SourcesTextRole:
        return summary.sources.join(QLatin1Char('\n'));
    default:
        return {};
    }
}

QHash<int, QByteArray> IssueListModel::roleNames() const
{
    return {{SummaryIdRole, "summaryId"}, {MessageRole, "message"}, {AdviceRole, "advice"},
            {SourcesTextRole, "sourcesText"}};
}

} // namespace qm
