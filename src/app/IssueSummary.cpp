/*
 * Folds a scan's issues into one summary per pair of message and advice, and words the advice for
 * display.
 */
#include "IssueSummary.h"

#include "TextOrder.h"

#include <algorithm>

namespace qm {

QString IssueSummary::id() const
{
    return message + QLatin1Char('|') + recoverySuggestion.value_or(QString());
}

std::optional<QString> IssueSummary::appRecoverySuggestion() const
{
    if (!recoverySuggestion)
        return std::nullopt;
    // Only this exact message has its advice replaced; id() goes on using the scanner's own
    // advice.
    if (message == IssueSummaries::accessDeniedMessage)
        return IssueSummaries::accessAdvice;
    return recoverySuggestion;
}

namespace IssueSummaries {

// With equal advice, the issues (B, db2), (A, db1), (B, db1) first give B with db2 and db1, then A
// with db1; after the sorts A comes first and B lists db1, db2.
QList<IssueSummary> summarize(const QList<ScanIssue> &issues)
{
    QList<IssueSummary> summaries;
    for (const ScanIssue &issue : issues) {
        const IssueSummaryKey key{issue.message, issue.recoverySuggestion};
        auto it = std::find_if(summaries.begin(), summaries.end(), [&key](const IssueSummary &summary) {
            return IssueSummaryKey{summary.message, summary.recoverySuggestion} == key;
        });
        if (it == summaries.end()) {
            summaries.append(IssueSummary{key.message, key.recoverySuggestion, {}});
            // Appending may move the list's storage, so the iterator is taken anew.
            it = std::prev(summaries.end());
        }
        it->sources.append(issue.sourceDatabase);
    }
    for (IssueSummary &summary : summaries)
        std::stable_sort(summary.sources.begin(), summary.sources.end(), TextOrder::plainLess);
    // Stable, so summaries that share a message but differ in advice keep the order in which the
    // scan first gave them.
    std::stable_sort(summaries.begin(), summaries.end(), [](const IssueSummary &a, const IssueSummary &b) {
        return TextOrder::plainCompare(a.message, b.message) < 0;
    });
    return summaries;
}

bool hasAccessIssue(const QList<ScanIssue> &issues)
{
    return std::any_of(issues.cbegin(), issues.cend(), [](const ScanIssue &issue) { return issue.isAccessDenied(); });
}

} // namespace IssueSummaries

} // namespace qm
