#pragma once

#include "ActionServices.h"
#include "AppConfig.h"
#include "Clock.h"
#include "CodeSignature.h"
#include "InstalledApp.h"
#include "InstalledExtension.h"
#include "ScanResult.h"
#include "Preselection.h"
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
class ScanState;
class Selection;
class Paths;
class ScanSnapshotStore;
class TaskRunner;
class UserDefaults;
class Workspace;

// The objects a schedule chosen by the services drives.
struct ScheduledObjects {
    ScanState *scan = nullptr;
    Journal *journal = nullptr;
    Baseline *baseline = nullptr;
    AppTrust *trust = nullptr;
    Selection *selection = nullptr;
};

// Everything the model takes from outside, so tests can replace any of it.
// The scan functions run off the GUI thread; they must not touch the model.
struct AppModelServices {
    AppConfigValues config;
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<const Paths> paths;
    // Privacy scans, one at a time, on a thread of their own.
    std::shared_ptr<TaskRunner> scanRunner;
    // Installed-apps scans and signature checks.
    std::shared_ptr<TaskRunner> workRunner;
    // Extension scans, apart from the privacy scans: their tools can take long.
    std::shared_ptr<TaskRunner> extensionRunner;
    // The first scan waits for startFirstScan(), which the window calls once
    // it has drawn its first frame: a scan running meanwhile would take the
    // CPU the window needs to appear. Off, the model scans as it starts.
    bool firstScanWhenShown = false;
    std::function<ScanResult()> privacyScan;
    // The timer's scan: none when no store can have changed since the last
    // scan of either kind. Left empty, the timer runs privacyScan.
    std::function<std::optional<ScanResult>()> privacyRescan;
    // The store the running privacy scan is reading, asked from the GUI
    // thread when a scan passes scanTimeLimitMs; empty when none is known.
    std::function<QString()> storeBeingScanned;
    // How long a privacy scan may run, waiting for its thread included,
    // before it is given up. Reading one database stops on its own well
    // before this; the limit catches whatever else holds a scan up.
    int scanTimeLimitMs = 60000;
    std::function<QList<InstalledExtension>()> extensionScan;
    std::function<QList<InstalledApp>(const QStringList &directories)> installedAppsScan;
    std::function<CodeSignature(const QString &appPath)> signatureCheck;
    std::shared_ptr<JournalStore> journalStore;
    std::shared_ptr<ScanSnapshotStore> snapshotStore;
    std::shared_ptr<NotificationManager> notifications;
    std::shared_ptr<Workspace> workspace;
    Clock clock;
    // Whether something exists at an app path (asked on the scan's thread
    // too); left empty, the disk is asked.
    std::function<bool(const QString &path)> pathExists;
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

    // The real services of a running app.
    static AppModelServices standard();
    static AppModelServices standard(const AppConfigValues &config);
};

} // namespace qm
