#include "GrantReport.h"

#include "Baseline.h"
#include "GrantSort.h"
#include "GrantStanding.h"
#include "Journal.h"
#include "MarkdownReport.h"
#include "ScanState.h"
#include "SearchMatcher.h"
#include "Selection.h"

namespace qm {

bool filterMatches(const GrantReportSources &sources, const Grant &grant, GrantFilter filter)
{
    const Journal &journal = *sources.journal;
    // Only the journal filters need the grant's entry; the others skip its lookup.
    switch (filter) {
    case GrantFilter::all: return true;
    case GrantFilter::changes: return isChangedSinceReview(sources.baseline->changeMarkers(), grant);
    case GrantFilter::missingApp:
        return isAppOrFileMissing(grant, sources.scan->missingPathCache(), sources.scan->pathCheck());
    case GrantFilter::needsNote: return journal.entry(grant).note.trimmed().isEmpty();
    case GrantFilter::reviewDue:
        return isReviewDue(journal.journalEntries(), grant, journal.now(), journal.calendarZone());
    case GrantFilter::reviewLater: return journal.entry(grant).status == JournalStatus::reviewLater;
    case GrantFilter::removeSoon: return journal.entry(grant).status == JournalStatus::removeSoon;
    case GrantFilter::highRisk: return grant.riskBand() == RiskBand::high;
    }
    return false;
}

QList<qsizetype> reportPlaces(const GrantReportSources &sources)
{
    // The order is stable: the shown grants sorted, then searched, come in
    // the order of those searched, then sorted.
    const QList<Grant> &shown = sources.scan->displayGrants();
    QList<qsizetype> places = sortedPlaces(shown, sources.selection->selectedSort(), sources.baseline->changeMarkers());
    const SearchMatcher search(sources.selection->searchText());
    const GrantFilter filter = sources.selection->selectedFilter();
    places.removeIf([&](qsizetype place) {
        const Grant &grant = shown.at(place);
        return !filterMatches(sources, grant, filter) || !search.matches(grant);
    });
    return places;
}

QString grantReport(const GrantReportSources &sources)
{
    const Journal &journal = *sources.journal;
    const QDateTime moment = journal.now();
    const QTimeZone zone = journal.calendarZone();
    MarkdownReportContent content{sources.scan->result().generatedAt, sources.selection->selectedFilter(),
                                  sources.selection->selectedSort(), {}, sources.baseline->removedGrants()};
    const QList<Grant> &shown = sources.scan->displayGrants();
    const QList<qsizetype> places = reportPlaces(sources);
    content.rows.reserve(places.size());
    for (const qsizetype place : places) {
        const Grant &grant = shown.at(place);
        const JournalEntry entry = journal.entry(grant);
        content.rows.append({&grant, entry, sources.baseline->changeKind(grant),
                             isReviewDue(journal.journalEntries(), grant, moment, zone),
                             isAppOrFileMissing(grant, sources.scan->missingPathCache(), sources.scan->pathCheck())});
    }
    return markdownReport(content);
}

} // namespace qm
