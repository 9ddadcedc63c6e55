#pragma once

#include "ActionServices.h"
#include "AppConfig.h"
#include "Clock.h"
#include "CodeSignature.h"
#include "InstalledApp.h"
#include "InstalledExtension.h"
#include "ScanResult.h"
#include "Preselection.h"
#include "ScanServices.h"
#include "TCCScannerOptions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class AppTrust;
class Baseline;
class Journal;
class JournalStore;
class NotificationManager;
class ScanSchedule;
class ShownScan;
class SecurityCheckup;
class Selection;
class Paths;
class ScanSnapshotStore;
class TaskRunner;
class UserDefaults;
class Workspace;

// The objects a schedule chosen by the services drives.
struct ScheduledObjects {
    ShownScan *scan = nullptr;
    Journal *journal = nullptr;
    Baseline *baseline = nullptr;
    AppTrust *trust = nullptr;
    Selection *selection = nullptr;
    // App Security's own search.
    SecurityCheckup *securityCheckup = nullptr;
};

// Everything the model takes from outside, so tests can replace any of it.
// The scan functions run off the GUI thread; they must not touch the model.
struct AppModelServices {
    AppConfigValues config;
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<const Paths> paths;
    // The privacy scans and the installed-apps scans, and the path check.
    ScanServices scan;
    // Installed-apps scans, signature checks and resets.
    std::shared_ptr<TaskRunner> workRunner;
    // Extension scans, apart from the privacy scans: their tools can take long.
    std::shared_ptr<TaskRunner> extensionRunner;
    std::function<QList<InstalledExtension>()> extensionScan;
    std::function<CodeSignature(const QString &appPath)> signatureCheck;
    std::shared_ptr<JournalStore> journalStore;
    // One thread, where the journal is read and saved.
    std::shared_ptr<TaskRunner> journalRunner;
    std::shared_ptr<ScanSnapshotStore> snapshotStore;
    // One thread, where Mark Reviewed writes the baseline.
    std::shared_ptr<TaskRunner> baselineRunner;
    // One thread, where the settings (`defaults`) are written once the
    // model has read them at start.
    std::shared_ptr<TaskRunner> settingsRunner;
    std::shared_ptr<NotificationManager> notifications;
    std::shared_ptr<Workspace> workspace;
    Clock clock;
    // What each section picks whenever it is assigned (screenshot mode's
    // examples); empty: sections pick nothing themselves.
    Preselections sectionPreselections;
    // What the launch, Refresh and a first look at the apps do, made once
    // the objects are; left empty, the stores and the apps are scanned.
    std::function<std::unique_ptr<ScanSchedule>(const ScheduledObjects &objects)> scanSchedule;
    // The zone whose calendar days review dates count in, everywhere a review
    // is due or set (lists, summary, report, journal); left invalid, the system's.
    QTimeZone timeZone;

    // The confirmed actions, Finder and pasteboard, the report's save panel.
    ActionServices actions;
    // The product's web site (an https address) that Settings links to; empty: none.
    QString productWebSite;

    // Nothing at all runs in the background: no scan, check or reset, a
    // given-up scan included.
    bool isIdle() const;

    // The privacy scanner's sources for an edition.
    static TCCScannerOptions scannerOptions(const AppConfigValues &config, const QString &homeDirectory);

    // The real services of a running app, which scan this Mac; screenshot
    // mode's are chosen by the app's start over these.
    static AppModelServices standard();
    static AppModelServices standard(const AppConfigValues &config);
};

} // namespace qm
