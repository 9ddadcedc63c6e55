/*
 * Combines the scan's issues and the stores' errors into the values the issue bar binds to. Each
 * setter goes through follow, which swaps the source, connects its change signal and refreshes.
 * The summary lines and the access flag are kept and rebuilt by refreshIssues; the other values
 * are read from the sources on demand.
 */
#include "IssueBarState.h"

#include "TakeSource.h"

namespace qm {

template <typename Object, typename Signal>
void IssueBarState::follow(QPointer<Object> &field, Object *source, Signal changed, void (IssueBarState::*slot)())
{
    if (!takeSource(this, field, source))
        return;
    // A null source connects nothing, yet the signal and the refresh below still run, so bindings
    // read their values again.
    if (source)
        connect(source, changed, this, slot);
    emit sourcesChanged();
    refreshIssues();
}

void IssueBarState::setScan(ShownScan *scan)
{
    follow(m_scan, scan, &ShownScan::resultChanged, &IssueBarState::refreshIssues);
}

void IssueBarState::setJournal(Journal *journal)
{
    // A journal error leaves the scan's summaries as they are, so the change is passed on without
    // rebuilding them.
    follow(m_journal, journal, &Journal::journalErrorChanged, &IssueBarState::issuesChanged);
}

void IssueBarState::setBaseline(Baseline *baseline)
{
    follow(m_baseline, baseline, &Baseline::snapshotErrorChanged, &IssueBarState::issuesChanged);
}

void IssueBarState::setSettings(AppSettings *settings)
{
    follow(m_settings, settings, &AppSettings::settingsErrorChanged, &IssueBarState::issuesChanged);
}

void IssueBarState::refreshIssues()
{
    const QList<ScanIssue> issues = m_scan ? m_scan->appWideIssues() : QList<ScanIssue>();
    m_issues.setSummaries(IssueSummaries::summarize(issues));
    m_hasAccessIssue = IssueSummaries::hasAccessIssue(issues);
    emit issuesChanged();
}

bool IssueBarState::showIssueBar() const
{
    return (m_scan && !m_scan->appWideIssues().isEmpty()) || (m_journal && m_journal->journalError().has_value())
        || (m_baseline && m_baseline->snapshotError().has_value())
        || (m_settings && m_settings->settingsError().has_value());
}

bool IssueBarState::showFullDiskAccessState() const
{
    return m_scan && m_scan->shouldShowFullDiskAccessState();
}

bool IssueBarState::resultHasIssues() const
{
    return m_scan && !m_scan->result().issues.isEmpty();
}

} // namespace qm
