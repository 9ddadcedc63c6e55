/*
 * Turns one report input into Markdown in three steps: places() picks and orders indexes into the
 * input's grants, content() builds a row for each index, and markdown() hands those rows to
 * markdownReport(). Nothing is cached, so each call works from the input again. The input is held
 * by reference and must outlive the object.
 */
#include "GrantReport.h"

#include "GrantSort.h"
#include "GrantStanding.h"
#include "RowContext.h"
#include "SearchMatcher.h"

namespace qm {

bool GrantReport::filterMatches(const Grant &grant, GrantFilter filter) const
{
    const RowContext &context = m_input.context;
    const auto entry = [&] { return context.entry(grant); };
    // Only the journal filters need the grant's entry; the others skip its lookup.
    switch (filter) {
    case GrantFilter::all: return true;
    case GrantFilter::changes: return context.isChangedSinceReview(grant);
    case GrantFilter::missingApp: return context.isAppOrFileMissing(grant);
    case GrantFilter::needsNote: return entry().note.trimmed().isEmpty();
    case GrantFilter::reviewDue: return context.isReviewDue(context.entryOrNone(grant));
    case GrantFilter::reviewLater: return entry().status == JournalStatus::reviewLater;
    case GrantFilter::removeSoon: return entry().status == JournalStatus::removeSoon;
    case GrantFilter::highRisk: return grant.riskBand() == RiskBand::high;
    }
    // Reached only when `filter` holds a value that has no case above; such a filter keeps no
    // grant.
    return false;
}

QList<qsizetype> GrantReport::places() const
{
    // The order is stable: the shown grants sorted, then searched, come in
    // the order of those searched, then sorted.
    const QList<Grant> &shown = m_input.grants;
    QList<qsizetype> places = sortedPlaces(shown, m_input.sort, m_input.context.changeMarkers);
    const SearchMatcher search(m_input.searchText);
    // Removing entries keeps the rest in sorted order: {2, 0, 1} becomes {2, 1} when grant 0
    // fails. The filter is tested first, so a grant it drops is never searched.
    places.removeIf([&](qsizetype place) {
        const Grant &grant = shown.at(place);
        return !filterMatches(grant, m_input.filter) || !search.matches(grant);
    });
    return places;
}

MarkdownReportContent GrantReport::content() const
{
    const ReportInput &in = m_input;
    const RowContext &context = in.context;
    MarkdownReportContent content{in.generatedAt, in.filter, in.sort, {}, in.removed};
    const QList<qsizetype> places = this->places();
    content.rows.reserve(places.size());
    for (const qsizetype place : places) {
        const Grant &grant = in.grants.at(place);
        // The row points into the input's grants, so that list must stay alive and unchanged while
        // the content is used.
        content.rows.append({.grant = &grant,
                             .journal = context.entry(grant),
                             .change = context.changeKind(grant),
                             .reviewDue = context.isReviewDue(context.entryOrNone(grant)),
                             .missing = context.isAppOrFileMissing(grant)});
    }
    return content;
}

QString GrantReport::markdown() const
{
    return markdownReport(content());
}

} // namespace qm
