#include "ScreenshotSchedule.h"

#include "AppTrust.h"
#include "Baseline.h"
#include "Journal.h"
#include "ScanState.h"
#include "Selection.h"

#include <utility>

namespace qm {

ScreenshotSchedule::ScreenshotSchedule(const ScheduledObjects &objects, DataSet dataSet)
    : m_objects(objects), m_dataSet(std::move(dataSet))
{
}

void ScreenshotSchedule::refresh(bool)
{
    // The apps are the data set's whether or not Refresh asked for them.
    show();
}

void ScreenshotSchedule::scanInstalledApps(bool)
{
    m_objects.scan->showInstalledApps(m_dataSet().installedApps);
}

void ScreenshotSchedule::show()
{
    const ScreenshotDataSet data = m_dataSet();
    m_objects.scan->applyScan(data.scanResult);
    m_objects.scan->showInstalledApps(data.installedApps);
    m_objects.journal->setJournalEntries(data.journalEntries);
    m_objects.journal->setJournalError(std::nullopt);
    m_objects.baseline->setChangeMarkers(data.changeMarkers);
    m_objects.baseline->setRemovedGrants(data.removedGrants);
    m_objects.baseline->setSnapshotError(std::nullopt);
    // Screenshot mode's settings hold the data set's trust lists.
    m_objects.trust->load();
    m_objects.trust->rebuildTrustCache();
    m_objects.selection->preselectShownSection();
}

} // namespace qm
