#pragma once

#include "AppModelServices.h"
#include "Clock.h"
#include "ScanSchedule.h"
#include "ScreenshotDataSet.h"

#include <functional>
#include <memory>

namespace qm {

class JournalStore;
class ScanSnapshotStore;

// Screenshot mode's schedule: nothing is scanned and no timer runs. The
// launch and every Refresh show the data set, read at that moment, and pick
// the shown section's example again, so what was changed since (a search,
// App Security's own included, a pick, a note, trust and safe marks, Mark
// Reviewed) is undone.
class ScreenshotSchedule final : public ScanSchedule {
public:
    using DataSet = std::function<ScreenshotDataSet()>;
    // The stores that keep nothing, which the journal and the baseline read:
    // each showing puts the data set's notes and changes in them.
    struct Stores {
        std::shared_ptr<JournalStore> journal;
        std::shared_ptr<ScanSnapshotStore> baseline;
        Clock clock;
    };

    ScreenshotSchedule(const ScheduledObjects &objects, DataSet dataSet, Stores stores);

    void start() override { show(); }
    void refresh(bool rescanApps) override;
    void scanInstalledApps(bool force) override;

private:
    void show();

    ScheduledObjects m_objects;
    DataSet m_dataSet;
    Stores m_stores;
};

} // namespace qm
