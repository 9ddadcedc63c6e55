#pragma once

#include "AppGroup.h"
#include "CodeSignature.h"
#include "Grant.h"
#include "InstalledApp.h"
#include "MissingPaths.h"
#include "PermissionGroup.h"
#include "PreparedScan.h"
#include "ScanIssue.h"
#include "ScanResult.h"
#include "ScanSchedule.h"
#include "SharedGrant.h"
#include "ShownGrants.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace qm {

class AppSettings;
class ScanSnapshotStore;
class Selection;
class Signatures;
class TaskRunner;

// The life of the scans: when the stores and the installed apps are scanned
// (a launch, Refresh, the watch timer), the time limit that gives a scan up,
// a Refresh that waits for the scan in flight, and what a scan brings: the
// result, the grants it shows and the granted among them, the missing app
// paths and the app and permission groupings. Each scan runs on a runner and
// hands back here, where it is applied; the objects that follow a scan hear
// of it through scanApplied and unchangedScanApplied. Lives on the GUI thread.
class ScanState : public QObject, public ShownGrants {
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool hasScanned READ hasScanned NOTIFY hasScannedChanged)
    // The busy indicator: a scan the user asked for, or a timer's scan that
    // has run longer than scanProgressDelayMs.
    Q_PROPERTY(bool isShowingScanProgress READ isShowingScanProgress NOTIFY isShowingScanProgressChanged)
    Q_PROPERTY(bool isScanningApps READ isScanningApps NOTIFY isScanningAppsChanged)
    // The two access flags follow the result alone.
    Q_PROPERTY(bool shouldShowFullDiskAccessState READ shouldShowFullDiskAccessState NOTIFY resultChanged)
    Q_PROPERTY(bool appStoreNeedsFDA READ appStoreNeedsFDA NOTIFY resultChanged)

public:
    static constexpr int scanProgressDelayMs = 1000;
    static constexpr int watchIntervalMs = 15000;

    // What the scans run with. The scan functions run off the GUI thread.
    struct Services {
        bool appStoreMode = false;
        // Only the default apps are shown (that edition's setting).
        bool defaultMacAppsOnly = false;
        // Privacy scans, one at a time, on a thread of their own.
        std::shared_ptr<TaskRunner> scanRunner;
        // Installed-apps scans.
        std::shared_ptr<TaskRunner> workRunner;
        std::function<ScanResult()> privacyScan;
        // The timer's scan: none when no store can have changed. Left empty,
        // the timer runs privacyScan.
        std::function<std::optional<ScanResult>()> privacyRescan;
        // The store the running scan is reading, asked when it is given up.
        std::function<QString()> storeBeingScanned;
        int scanTimeLimitMs = 60000;
        std::function<QList<InstalledApp>(const QStringList &directories)> installedAppsScan;
        // Where the installed apps are looked for.
        QStringList appDirectories;
        // The baseline a scan is compared with where it is prepared, read-only.
        std::shared_ptr<const ScanSnapshotStore> baseline;
        // Whether something exists at an app path (asked on the scan's thread
        // too); left empty, the disk is asked.
        std::function<bool(const QString &path)> pathExists;
        // The first scan waits for startFirstScan().
        bool firstScanWhenShown = false;
    };
    // The objects it reads or drives: the settings the groupings follow, the
    // selection a scan may end, the verdicts a forced app rescan drops.
    struct Sources {
        const AppSettings *settings = nullptr;
        Selection *selection = nullptr;
        Signatures *signatures = nullptr;
    };

    ScanState(Services services, Sources sources, QObject *parent = nullptr);
    ~ScanState() override;

    // --- when scans run ---------------------------------------------------
    // What start(), refresh() and scanInstalledApps() do from now on; until
    // one is given, the stores' own schedule (the scans* functions below).
    void setSchedule(std::unique_ptr<ScanSchedule> schedule);
    // The launch, a Refresh and a first look at the apps, as the schedule does them.
    void start();
    Q_INVOKABLE void refresh(bool rescanApps = false);
    Q_INVOKABLE void scanInstalledApps(bool force = false);

    // The stores' schedule. The launch: scans now and starts the watch
    // timer, or waits for startFirstScan().
    void startScanning();
    bool awaitsFirstScan() const { return m_awaitsFirstScan; }
    // Starts the first scan and the watch timer; later calls do nothing.
    void startFirstScan();
    // Scans the stores, the apps first when asked; waits for a scan in flight.
    void scanStores(bool rescanApps);
    // The watch timer's scan: quiet, and skipped while another runs.
    void backgroundRefresh();
    // Scans the application folders when forced or when no apps are known yet.
    void scanApps(bool force);

    // Applies a result found here (a scan given up, or one handed in).
    void applyScan(const ScanResult &result);
    // Shows these installed apps as found, with no app scan running.
    void showInstalledApps(const QList<InstalledApp> &apps);

    // --- what the last scan brought ---------------------------------------
    const ScanResult &result() const { return m_result; }
    bool isScanning() const { return m_isScanning; }
    bool hasScanned() const { return m_hasScanned; }
    bool isShowingScanProgress() const { return m_isShowingScanProgress; }
    bool shouldShowFullDiskAccessState() const;
    bool appStoreNeedsFDA() const;
    QList<ScanIssue> appWideIssues() const;

    const QList<Grant> &scannedGrants() const override { return m_result.grants; }
    const QList<Grant> &displayGrants() const override { return m_displayGrants; }
    const SharedGrants &grantedGrants() const override { return m_grantedGrants; }
    // The granted grants in the risk order, shared by the section lists' rows.
    const QList<SharedGrant> &grantedByRisk() const;
    // The displayed grant of this id; the first of equal ids.
    std::optional<Grant> displayedGrant(const QString &grantID) const override;
    bool isDisplayed(const QString &grantID) const;
    const QHash<QString, bool> &missingPathCache() const { return m_missingPathCache; }
    bool isMissingAppOrFile(const Grant &grant) const override;
    // How a path the cache has not seen is looked at.
    const std::function<bool(const QString &path)> &pathCheck() const { return m_services.pathExists; }
    // The app and permission groupings of the displayed grants, made on first
    // use after what they derive from changed.
    const QList<AppGroup> &appGroups() const;
    const QList<PermissionGroup> &permissionGroups() const;

    const QList<InstalledApp> &installedApps() const { return m_installedApps; }
    bool isScanningApps() const { return m_isScanningApps; }

signals:
    void resultChanged();
    void isScanningChanged();
    void hasScannedChanged();
    void isShowingScanProgressChanged();
    void installedAppsChanged();
    void isScanningAppsChanged();
    // A changed scan was applied; its grants are shown from now on.
    void scanApplied(const qm::PreparedScan &scan);
    // A scan found the stores as they were; `pathsChanged`: an app path was
    // found deleted or back meanwhile.
    void unchangedScanApplied(bool pathsChanged);
    // A scan that read the stores ended, in time: what follows the grants
    // (the extensions) may be scanned at this priority.
    void scanEnded(int priority);
    // The first scan was given up before anything was read.
    void firstScanGivenUp();

private:
    void startWatching();
    void startScanTask(int priority, bool background);
    void giveUpScan();
    void setIsScanning(bool value);
    // Starts showing a scan: a silent one (the timer's) shows the busy
    // indicator only once it has run scanProgressDelayMs.
    void startScan(bool silent);
    void stopBeingSilent();
    void updateScanProgress();
    void setHasScanned(bool value);
    void setInstalledApps(const QList<InstalledApp> &apps);
    void setIsScanningApps(bool value);
    void dropGroupings(bool permissionsOnly = false);
    MissingPathLook missingPathLook() const;
    PreparedScan::Inputs preparationInputs(bool offThisThread) const;
    // `differsFromShown`: the result is known to differ from the one shown.
    void applyPreparedScan(PreparedScan scan, bool differsFromShown = false);
    void applyUnchangedScan(const QString &generatedAt);
    const QHash<QString, qsizetype> &displayGrantIndex() const;

    Services m_services;
    Sources m_sources;
    std::unique_ptr<ScanSchedule> m_schedule;
    // The app paths are looked at on the disk itself, so they may be asked all in one go.
    bool m_pathsOnDisk = false;

    ScanResult m_result;
    bool m_isScanning = false;
    bool m_hasScanned = false;
    // The scan in flight was started by the timer and nobody is waiting for it.
    bool m_scanIsSilent = false;
    bool m_isShowingScanProgress = false;
    QTimer *m_scanProgressDelay = nullptr;
    bool m_awaitsFirstScan = false;
    QTimer *m_watchTimer = nullptr;
    QTimer *m_scanTimeLimit = nullptr;
    // A refresh came while a scan was in flight: it runs once that scan
    // ends, as one, with the apps rescanned when any of them asked for it.
    bool m_refreshQueued = false;
    bool m_queuedRefreshRescansApps = false;
    // Set once the latest scan task has its result, in time or not.
    std::shared_ptr<std::atomic<bool>> m_scanFinished;
    // Counts the scans started or given up; a scan hands back only into its own.
    int m_scanGeneration = 0;
    // Scan tasks not yet handed back, a given-up one included.
    int m_scanTasksRunning = 0;
    // After a scan was given up, the next one reads every store.
    bool m_fullScanNext = false;

    QList<InstalledApp> m_installedApps;
    bool m_isScanningApps = false;
    // Counts the installed-apps scans started, and names the one whose list is shown.
    quint64 m_appScanGeneration = 0;
    quint64 m_shownAppScanGeneration = 0;

    QList<Grant> m_displayGrants;
    // The number of the shared list the grant lists hold m_displayGrants in.
    quint64 m_displaySerial = 0;
    SharedGrants m_grantedGrants;
    // Made on the first look-up after the grants change: most views name no
    // grant, and a scan need not index thousands for them.
    mutable std::optional<QHash<QString, qsizetype>> m_displayGrantIndex;
    // A changed scan brings them, else the first look makes them.
    mutable std::optional<QList<SharedGrant>> m_grantedByRisk;
    QHash<QString, bool> m_missingPathCache;
    mutable std::optional<QList<AppGroup>> m_appGroups;
    mutable std::optional<QList<PermissionGroup>> m_permissionGroups;
    // Counts the drops of the groupings: a scan prepared meanwhile brings
    // groupings made from what was dropped, which are not taken.
    quint64 m_groupingGeneration = 0;
};

} // namespace qm
