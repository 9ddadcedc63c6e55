#include "Scanning.h"

#include "IsoDate.h"
#include "PreparedScan.h"
#include "QmlValues.h"
#include "ShownScan.h"
#include "TaskRunner.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace qm {

namespace {

// What the scan task hands back: the scan, and what could be made of it
// off the GUI thread.
struct ScanTaskOutput {
    Rescan rescan;
    // Read, and the very grants and issues shown when the scan started.
    bool sameAsShown = false;
    // Made for a changed result; none when that failed: the hand-back then
    // applies the result itself.
    std::optional<PreparedScan> prepared;
    QString finishedAt;
};

} // namespace

Scanning::Scanning(ScanServices services, std::shared_ptr<TaskRunner> workRunner, ShownScan *shown, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_workRunner(std::move(workRunner)), m_shown(shown),
      m_scanProgressDelay(new QTimer(this))
{
    m_scanProgressDelay->setSingleShot(true);
    m_scanProgressDelay->setInterval(scanProgressDelayMs);
    connect(m_scanProgressDelay, &QTimer::timeout, this, [this] {
        m_scanIsSilent = false;
        updateScanProgress();
    });
}

Scanning::~Scanning() = default;

void Scanning::setSchedule(std::unique_ptr<ScanSchedule> schedule)
{
    m_schedule = std::move(schedule);
}

void Scanning::start()
{
    if (m_schedule) {
        m_schedule->start();
        return;
    }
    if (m_services.firstScanWhenShown) {
        m_awaitsFirstScan = true;
        return;
    }
    scanStores(false);
    startWatching();
}

void Scanning::refresh(bool rescanApps)
{
    if (m_schedule)
        m_schedule->refresh(rescanApps);
    else
        scanStores(rescanApps);
}

void Scanning::scanInstalledApps(bool force)
{
    if (m_schedule)
        m_schedule->scanInstalledApps(force);
    else
        scanApps(force);
}

void Scanning::startFirstScan()
{
    if (!std::exchange(m_awaitsFirstScan, false))
        return;
    scanStores(false);
    startWatching();
}

void Scanning::scanStores(bool rescanApps)
{
    if (m_isScanning) {
        // The scan in flight may have read the stores before this request:
        // the request waits for it and then runs once, however many come
        // meanwhile. The user now waits for both.
        m_refreshQueued = true;
        m_queuedRefreshRescansApps = m_queuedRefreshRescansApps || rescanApps;
        stopBeingSilent();
        return;
    }
    if (rescanApps || std::exchange(m_queuedRefreshRescansApps, false))
        scanApps(true);
    startScan(false);
    startScanTask(int(TaskRunner::Priority::userInitiated), false);
}

void Scanning::backgroundRefresh()
{
    // A scan given up but still running holds the scanner: another would only queue behind it.
    if (m_isScanning || m_scanTasksRunning > 0)
        return;
    startScan(true);
    startScanTask(int(TaskRunner::Priority::utility), true);
}

void Scanning::startWatching()
{
    if (m_watchTimer)
        return;
    m_watchTimer = new QTimer(this);
    m_watchTimer->setObjectName(QStringLiteral("watchTimer"));
    // Every 15 seconds exactly, not within a coarse timer's slack.
    m_watchTimer->setTimerType(Qt::PreciseTimer);
    m_watchTimer->setInterval(watchIntervalMs);
    m_watchTimer->setSingleShot(false);
    connect(m_watchTimer, &QTimer::timeout, this, &Scanning::backgroundRefresh);
    m_watchTimer->start();
}

void Scanning::startScanTask(int priority, bool background)
{
    // The task holds its own copy of the scan function (and through it the
    // scanner), so it can finish safely after this object is gone.
    std::function<std::optional<ScanResult>()> privacyScan;
    if (background && m_services.privacyRescan) {
        privacyScan = m_services.privacyRescan;
    } else {
        privacyScan = [scan = m_services.privacyScan]() -> std::optional<ScanResult> { return scan(); };
    }
    // Told on the scan's thread, so in order with the scans.
    if (std::exchange(m_scanGivenUp, false) && m_services.privacyScanGivenUp) {
        privacyScan = [givenUp = m_services.privacyScanGivenUp, scan = std::move(privacyScan)] {
            givenUp();
            return scan();
        };
    }
    // It reads the stores after every Refresh asked for so far: one left
    // waiting for a scan given up is answered by this one.
    m_refreshQueued = false;
    const int generation = ++m_scanGeneration;
    ++m_scanTasksRunning;
    // Set by the task once its result is on the way: a scan that ended in
    // time is never given up because the hand-back waits behind other events.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    m_scanFinished = finished;
    if (!m_scanTimeLimit) {
        m_scanTimeLimit = new QTimer(this);
        m_scanTimeLimit->setSingleShot(true);
        connect(m_scanTimeLimit, &QTimer::timeout, this, [this] {
            if (!m_scanFinished->load())
                giveUpScan();
        });
    }
    m_scanTimeLimit->start(std::max(0, m_services.scanTimeLimitMs));
    // Copies, as they are now: what the GUI thread changes meanwhile the
    // hand-back finds and works out again there.
    const PreparedScan::Sources sources = m_shown->preparationSources(true);
    // The result shown now: a scan that finds it again needs no preparing.
    const std::optional<ScanResult> shown =
        m_shown->hasScanned() ? std::optional<ScanResult>(m_shown->result()) : std::nullopt;
    auto work = [privacyScan, sources, shown, finished] {
        ScanTaskOutput output;
        std::optional<ScanResult> found;
        {
            // Also when the scan throws: it has ended all the same.
            const auto ended = qScopeGuard([&finished] { finished->store(true); });
            found = privacyScan();
        }
        output.finishedAt = IsoDate::format(QDateTime::currentDateTimeUtc());
        if (!found) {
            output.rescan.outcome = Rescan::Outcome::unchanged;
            return output;
        }
        output.rescan = {Rescan::Outcome::changed, std::move(*found)};
        // The grants found as shown become the shown ones: compared once here,
        // they share what the shown grants hold and compare equal at a glance.
        SharedGrant::Lineage adopted;
        output.sameAsShown = shown && adoptShownGrants(output.rescan.result.grants, shown->grants, &adopted)
            && sameScan(output.rescan.result, *shown);
        if (!output.sameAsShown) {
            try {
                output.prepared = PreparedScan::of(output.rescan.result, sources, adopted);
            } catch (...) {
                output.prepared.reset();
            }
        }
        return output;
    };
    auto done = [shown, priority, generation](Scanning &self, TaskResult<ScanTaskOutput> output) {
        --self.m_scanTasksRunning;
        // However this scan ended (applied, failed, or given up before), a
        // Refresh asked for while it ran starts once the scanner is free.
        const auto queued = qScopeGuard([&self] {
            if (!self.m_isScanning && std::exchange(self.m_refreshQueued, false))
                self.scanStores(false);
        });
        if (generation != self.m_scanGeneration)
            return;
        self.m_scanTimeLimit->stop();
        ShownScan &state = *self.m_shown;
        switch (output ? output->rescan.outcome : Rescan::Outcome::failed) {
        case Rescan::Outcome::failed:
            // Failed as a whole: the previous result stays.
            self.setIsScanning(false);
            return;
        case Rescan::Outcome::unchanged:
            state.applyUnchangedScan(output->finishedAt);
            break;
        case Rescan::Outcome::changed:
            if (output->prepared) {
                // Found to differ from the result shown then: while that is
                // still the one shown, it need not be compared again here.
                const bool differs = shown && state.stillShows(*shown);
                state.applyPreparedScan(std::move(*output->prepared), differs);
            } else if (output->sameAsShown && state.stillShows(*shown)) {
                // Still the very list it was found equal to.
                state.applyUnchangedScan(output->rescan.result.generatedAt);
            } else {
                state.applyScan(output->rescan.result);
            }
            break;
        }
        self.setIsScanning(false);
        emit self.scanEnded(priority);
    };
    runThenHandBack(*m_services.scanRunner, TaskRunner::Priority(priority), this, std::move(work), std::move(done));
}

void Scanning::giveUpScan()
{
    if (!m_isScanning)
        return;
    const bool firstScan = !m_shown->hasScanned();
    ++m_scanGeneration;
    // What it read is never shown: the scanner must not take it for the last scan.
    m_scanGivenUp = true;
    m_shown->applyGivenUpStore(m_services.storeBeingScanned ? m_services.storeBeingScanned() : QString());
    setIsScanning(false);
    // Nothing was read: the first scan that reads still only records what it finds.
    if (firstScan)
        emit firstScanGivenUp();
}

void Scanning::scanApps(bool force)
{
    if (!force && !(m_shown->installedApps().isEmpty() && !m_isScanningApps))
        return;
    // A forced rescan may find updated apps: their old verdicts must not
    // contradict the new inventory, so every path is checked again on request.
    if (force)
        emit appsRescanForced();
    setIsScanningApps(true);
    // Scans may end in any order: only a newer list replaces the one shown,
    // and only the newest scan's end clears the indicator.
    const quint64 generation = ++m_appScanGeneration;
    auto scan = [scan = m_services.installedAppsScan, directories = m_services.appDirectories] { return scan(directories); };
    runThenHandBack(*m_workRunner, TaskRunner::Priority::userInitiated, this, std::move(scan),
                    [generation](Scanning &self, TaskResult<QList<InstalledApp>> apps) {
                        if (apps && generation > self.m_shownAppScanGeneration) {
                            self.m_shownAppScanGeneration = generation;
                            self.m_shown->showInstalledApps(*apps);
                        }
                        if (generation == self.m_appScanGeneration)
                            self.setIsScanningApps(false);
                    });
}

// --- flags ------------------------------------------------------------------------

void Scanning::setIsScanning(bool value)
{
    assignAndNotify(this, m_isScanning, value, &Scanning::isScanningChanged);
    updateScanProgress();
}

void Scanning::startScan(bool silent)
{
    m_scanIsSilent = silent;
    // A tick shows no busy indicator unless it takes long enough to notice.
    if (silent)
        m_scanProgressDelay->start();
    setIsScanning(true);
}

void Scanning::stopBeingSilent()
{
    if (!m_scanIsSilent)
        return;
    m_scanIsSilent = false;
    updateScanProgress();
}

void Scanning::updateScanProgress()
{
    const bool showing = m_isScanning && !m_scanIsSilent;
    if (!m_isScanning)
        m_scanProgressDelay->stop();
    if (showing == m_isShowingScanProgress)
        return;
    m_isShowingScanProgress = showing;
    emit isShowingScanProgressChanged();
}

void Scanning::setIsScanningApps(bool value)
{
    assignAndNotify(this, m_isScanningApps, value, &Scanning::isScanningAppsChanged);
}

} // namespace qm
