/*
 * Builds the Markdown report from the filtered grants, joining each with its journal entry, change
 * and missing state.
 */
#include "AppModel.h"

#include "MarkdownReport.h"

namespace qm {

QString AppModel::markdownReport() const
{
    // Read once, so every row's due state is judged at the same moment.
    const QDateTime moment = now();
    const QTimeZone zone = calendarZone();
    MarkdownReportContent content{m_result.generatedAt, m_selectedFilter, m_selectedSort, {}, m_removedGrants};
    for (const Grant &grant : filteredGrants()) {
        const JournalEntry journal = entry(grant);
        content.rows.append({grant, journal, changeKind(grant), journal.isReviewDue(moment, zone), isMissingAppOrFile(grant)});
    }
    return qm::markdownReport(content);
}

} // namespace qm
