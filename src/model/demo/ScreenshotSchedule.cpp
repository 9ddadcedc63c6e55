#include "ScreenshotSchedule.h"

#include "AppTrust.h"
#include "Baseline.h"
#include "Journal.h"
#include "JournalStore.h"
#include "ScanSnapshotStore.h"
#include "ShownScan.h"
#include "SecurityCheckup.h"
#include "Selection.h"

#include <utility>

namespace qm {

ScreenshotSchedule::ScreenshotSchedule(const ScheduledObjects &objects, DataSet dataSet, Stores stores)
    : m_objects(objects), m_dataSet(std::move(dataSet)), m_stores(std::move(stores))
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
    // A fresh store drops the notes edited since; the journal reads it as a launch does.
    *m_stores.journal = *JournalStore::inMemory(data.journalEntries, m_stores.clock);
    m_objects.journal->load();
    // Compared again, as after a scan: a Mark Reviewed since is undone.
    *m_stores.baseline = ScanSnapshotStore::fixed({data.changeMarkers, data.removedGrants});
    m_objects.baseline->compare();
    // Screenshot mode's settings hold the data set's trust lists.
    m_objects.trust->load();
    m_objects.trust->rebuildTrustCache();
    m_objects.selection->preselectShownSection();
    // App Security's search is its own, apart from the shared one the
    // preselection empties.
    if (m_objects.securityCheckup)
        m_objects.securityCheckup->setQuery(QString());
}

} // namespace qm
