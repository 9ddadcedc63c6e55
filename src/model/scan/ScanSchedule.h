#pragma once

namespace qm {

// What the launch, Refresh and a first look at the installed apps start in
// place of Scanning's own scans of the stores and the application folders
// (at launch or once the window is shown, on each Refresh and every 15
// seconds), chosen at start to show something else instead (screenshot
// mode's data set). Scanning calls it; it never calls Scanning. Used on the
// GUI thread.
class ScanSchedule {
public:
    virtual ~ScanSchedule() = default;

    // Once, when the model has started.
    virtual void start() = 0;
    // The user's Refresh, "Scan Again", or the end of an action that changed the stores.
    virtual void refresh(bool rescanApps) = 0;
    // Forced, or when no apps are known yet (App Security as it is shown).
    virtual void scanInstalledApps(bool force) = 0;
};

} // namespace qm
