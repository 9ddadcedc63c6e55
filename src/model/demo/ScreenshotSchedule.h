#pragma once

#include "AppModelServices.h"
#include "ScanSchedule.h"
#include "ScreenshotDataSet.h"

#include <functional>

namespace qm {

// Screenshot mode's schedule: nothing is scanned and no timer runs. The
// launch and every Refresh show the data set, read at that moment, and pick
// the shown section's example again, so what was changed since (a search, a
// pick, a note, trust and safe marks, Mark Reviewed) is undone.
class ScreenshotSchedule final : public ScanSchedule {
public:
    using DataSet = std::function<ScreenshotDataSet()>;

    ScreenshotSchedule(const ScheduledObjects &objects, DataSet dataSet);

    void start() override { show(); }
    void refresh(bool rescanApps) override;
    void scanInstalledApps(bool force) override;

private:
    void show();

    ScheduledObjects m_objects;
    DataSet m_dataSet;
};

} // namespace qm
