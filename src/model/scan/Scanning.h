#pragma once

#include "ScanSchedule.h"
#include "ScanServices.h"

#include <QObject>

#include <atomic>
#include <memory>

class QTimer;

namespace qm {

class ShownScan;
class TaskRunner;

// When the stores and the installed apps are scanned (a launch, Refresh, the
// watch timer), the time limit that gives a scan up, a Refresh that waits for
// the scan in flight, and the busy indicators. Each scan runs on a runner and
// hands back here, whence its result goes to the shown scan. Lives on the GUI
// thread.
class Scanning : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    // The busy indicator: a scan the user asked for, or a timer's scan that
    // has run longer than scanProgressDelayMs.
    Q_PROPERTY(bool isShowingScanProgress READ isShowingScanProgress NOTIFY isShowingScanProgressChanged)
    Q_PROPERTY(bool isScanningApps READ isScanningApps NOTIFY isScanningAppsChanged)

public:
    static constexpr int scanProgressDelayMs = 1000;
    static constexpr int watchIntervalMs = 15000;

    // `workRunner`: the installed-apps scans. `shown`: where what the scans
    // find is shown.
    Scanning(ScanServices services, std::shared_ptr<TaskRunner> workRunner, ShownScan *shown,
             QObject *parent = nullptr);
    ~Scanning() override;

    // A schedule that start(), refresh() and scanInstalledApps() hand to
    // from now on, in place of the stores' own scans.
    void setSchedule(std::unique_ptr<ScanSchedule> schedule);
    // The launch: scans now and starts the watch timer, or waits for
    // startFirstScan().
    void start();
    // Scans the stores, the apps first when asked; waits for a scan in flight.
    Q_INVOKABLE void refresh(bool rescanApps = false);
    // Scans the application folders when forced or when no apps are known yet.
    Q_INVOKABLE void scanInstalledApps(bool force = false);

    bool awaitsFirstScan() const { return m_awaitsFirstScan; }
    // Starts the first scan and the watch timer; later calls do nothing.
    void startFirstScan();
    // The watch timer's scan: quiet, and skipped while another runs.
    void backgroundRefresh();

    bool isScanning() const { return m_isScanning; }
    bool isShowingScanProgress() const { return m_isShowingScanProgress; }
    bool isScanningApps() const { return m_isScanningApps; }

signals:
    void isScanningChanged();
    void isShowingScanProgressChanged();
    void isScanningAppsChanged();
    // A forced rescan of the installed apps started: it may find updated
    // bundles, which the verdicts on the old ones must not contradict.
    void appsRescanForced();
    // A scan that read the stores ended, in time: what follows the grants
    // (the extensions) may be scanned at this priority.
    void scanEnded(int priority);
    // The first scan was given up before anything was read.
    void firstScanGivenUp();

private:
    void scanStores(bool rescanApps);
    void scanApps(bool force);
    void startWatching();
    void startScanTask(int priority, bool background);
    void giveUpScan();
    void setIsScanning(bool value);
    // Starts showing a scan: a silent one (the timer's) shows the busy
    // indicator only once it has run scanProgressDelayMs.
    void startScan(bool silent);
    void stopBeingSilent();
    void updateScanProgress();
    void setIsScanningApps(bool value);

    ScanServices m_services;
    std::shared_ptr<TaskRunner> m_workRunner;
    ShownScan *m_shown;
    std::unique_ptr<ScanSchedule> m_schedule;

    bool m_isScanning = false;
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
    // A scan was given up since the last scan task started: the scanner is
    // told before it reads again.
    bool m_scanGivenUp = false;

    bool m_isScanningApps = false;
    // Counts the installed-apps scans started, and names the one whose list is shown.
    quint64 m_appScanGeneration = 0;
    quint64 m_shownAppScanGeneration = 0;
};

} // namespace qm
