#include "ScanState.h"

#include "AppSettings.h"
#include "Groupings.h"
#include "IsoDate.h"
#include "QmlValues.h"
#include "ScanSnapshotStore.h"
#include "SectionLists.h"
#include "Selection.h"
#include "Signatures.h"
#include "TaskRunner.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace qm {

namespace {

bool anyAccessDenied(const QList<ScanIssue> &issues)
{
    return std::any_of(issues.cbegin(), issues.cend(), [](const ScanIssue &issue) { return issue.isAccessDenied(); });
}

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

// The same grants and issues: whatever else a full apply would find comes
// from outside the result.
bool sameScan(const ScanResult &a, const ScanResult &b)
{
    return a.grants == b.grants && a.issues == b.issues && a.databases == b.databases
        && a.unreadSources == b.unreadSources;
}

// The stores' own schedule: ScanState's scans.
class StoreScanSchedule final : public ScanSchedule {
public:
    explicit StoreScanSchedule(ScanState &scan) : m_scan(scan) {}
    void start() override { m_scan.startScanning(); }
    void refresh(bool rescanApps) override { m_scan.scanStores(rescanApps); }
    void scanInstalledApps(bool force) override { m_scan.scanApps(force); }

private:
    ScanState &m_scan;
};

} // namespace

ScanState::ScanState(Services services, Sources sources, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_sources(sources),
      m_schedule(std::make_unique<StoreScanSchedule>(*this)), m_scanProgressDelay(new QTimer(this))
{
    // Left to the disk, the app paths may be looked at all in one go.
    m_pathsOnDisk = !m_services.pathExists;
    if (m_pathsOnDisk)
        m_services.pathExists = &pathExistsOnDisk;
    m_scanProgressDelay->setSingleShot(true);
    m_scanProgressDelay->setInterval(scanProgressDelayMs);
    connect(m_scanProgressDelay, &QTimer::timeout, this, [this] {
        m_scanIsSilent = false;
        updateScanProgress();
    });
    // The groupings follow these two settings; dropped before anyone else hears of the change.
    connect(m_sources.settings, &AppSettings::hideDeletedAppsChanged, this, [this] { dropGroupings(true); });
    connect(m_sources.settings, &AppSettings::showAllPermissionsChanged, this, [this] { dropGroupings(); });
}

ScanState::~ScanState() = default;

// --- when scans run -------------------------------------------------------------

void ScanState::setSchedule(std::unique_ptr<ScanSchedule> schedule)
{
    m_schedule = std::move(schedule);
}

void ScanState::start()
{
    m_schedule->start();
}

void ScanState::refresh(bool rescanApps)
{
    m_schedule->refresh(rescanApps);
}

void ScanState::scanInstalledApps(bool force)
{
    m_schedule->scanInstalledApps(force);
}

void ScanState::startScanning()
{
    if (m_services.firstScanWhenShown) {
        m_awaitsFirstScan = true;
        return;
    }
    scanStores(false);
    startWatching();
}

void ScanState::startFirstScan()
{
    if (!std::exchange(m_awaitsFirstScan, false))
        return;
    scanStores(false);
    startWatching();
}

void ScanState::scanStores(bool rescanApps)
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

void ScanState::backgroundRefresh()
{
    // A scan given up but still running holds the scanner: another would only queue behind it.
    if (m_isScanning || m_scanTasksRunning > 0)
        return;
    startScan(true);
    startScanTask(int(TaskRunner::Priority::utility), true);
}

void ScanState::startWatching()
{
    if (m_watchTimer)
        return;
    m_watchTimer = new QTimer(this);
    m_watchTimer->setObjectName(QStringLiteral("watchTimer"));
    // Every 15 seconds exactly, not within a coarse timer's slack.
    m_watchTimer->setTimerType(Qt::PreciseTimer);
    m_watchTimer->setInterval(watchIntervalMs);
    m_watchTimer->setSingleShot(false);
    connect(m_watchTimer, &QTimer::timeout, this, &ScanState::backgroundRefresh);
    m_watchTimer->start();
}

void ScanState::startScanTask(int priority, bool background)
{
    // The task holds its own copy of the scan function (and through it the
    // scanner), so it can finish safely after this object is gone.
    std::function<std::optional<ScanResult>()> privacyScan;
    if (background && m_services.privacyRescan && !m_fullScanNext) {
        privacyScan = m_services.privacyRescan;
    } else {
        privacyScan = [scan = m_services.privacyScan]() -> std::optional<ScanResult> { return scan(); };
    }
    m_fullScanNext = false;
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
    const PreparedScan::Inputs inputs = preparationInputs(true);
    // The result shown now: a scan that finds it again needs no preparing.
    const std::optional<ScanResult> shown = m_hasScanned ? std::optional<ScanResult>(m_result) : std::nullopt;
    auto work = [privacyScan, inputs, shown, finished] {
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
                output.prepared = PreparedScan::of(output.rescan.result, inputs, adopted);
            } catch (...) {
                output.prepared.reset();
            }
        }
        return output;
    };
    auto done = [shown, priority, generation](ScanState &self, TaskResult<ScanTaskOutput> output) {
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
        switch (output ? output->rescan.outcome : Rescan::Outcome::failed) {
        case Rescan::Outcome::failed:
            // Failed as a whole: the previous result stays.
            self.setIsScanning(false);
            return;
        case Rescan::Outcome::unchanged:
            self.applyUnchangedScan(output->finishedAt);
            break;
        case Rescan::Outcome::changed:
            if (output->prepared) {
                // Found to differ from the result shown then: while that is
                // still the one shown, it need not be compared again here.
                const bool differs = shown && self.m_result.grants.isSharedWith(shown->grants)
                    && sameScan(self.m_result, *shown);
                self.applyPreparedScan(std::move(*output->prepared), differs);
            } else if (output->sameAsShown && self.m_result.grants.isSharedWith(shown->grants)
                       && sameScan(self.m_result, *shown)) {
                // Still the very list it was found equal to.
                self.applyUnchangedScan(output->rescan.result.generatedAt);
            } else {
                self.applyScan(output->rescan.result);
            }
            break;
        }
        emit self.scanEnded(priority);
    };
    runThenHandBack(*m_services.scanRunner, TaskRunner::Priority(priority), this, std::move(work), std::move(done));
}

void ScanState::giveUpScan()
{
    if (!m_isScanning)
        return;
    const bool firstScan = !m_hasScanned;
    ++m_scanGeneration;
    // What it left half-read may have changed without a stamp to show it.
    m_fullScanNext = true;
    const QString store = m_services.storeBeingScanned ? m_services.storeBeingScanned() : QString();
    // The other stores keep what was last read from them; this one is an
    // issue, as a store that failed to read is, and shows none of its grants.
    ScanResult result = m_result;
    result.generatedAt = IsoDate::format(QDateTime::currentDateTimeUtc());
    result.grants.removeIf([&store](const Grant &grant) { return grant.sourceDatabase == store; });
    result.issues.removeIf([&store](const ScanIssue &issue) { return issue.sourceDatabase == store; });
    result.issues.append({store,
                          QStringLiteral("Reading this store took too long, so the scan gave up on it. It is "
                                         "read again on the next scan."),
                          std::nullopt});
    applyScan(result);
    // Nothing was read: the first scan that reads still only records what it finds.
    if (firstScan)
        emit firstScanGivenUp();
}

void ScanState::showInstalledApps(const QList<InstalledApp> &apps)
{
    // An app scan still running hands back into an older generation.
    m_shownAppScanGeneration = ++m_appScanGeneration;
    setInstalledApps(apps);
    setIsScanningApps(false);
}

void ScanState::scanApps(bool force)
{
    if (!force && !(m_installedApps.isEmpty() && !m_isScanningApps))
        return;
    // A forced rescan may find updated apps: their old verdicts must not
    // contradict the new inventory, so every path is checked again on request.
    if (force && m_sources.signatures)
        m_sources.signatures->drop();
    setIsScanningApps(true);
    // Scans may end in any order: only a newer list replaces the one shown,
    // and only the newest scan's end clears the indicator.
    const quint64 generation = ++m_appScanGeneration;
    auto scan = [scan = m_services.installedAppsScan, directories = m_services.appDirectories] { return scan(directories); };
    runThenHandBack(*m_services.workRunner, TaskRunner::Priority::userInitiated, this, std::move(scan),
                    [generation](ScanState &self, TaskResult<QList<InstalledApp>> apps) {
                        if (apps && generation > self.m_shownAppScanGeneration) {
                            self.m_shownAppScanGeneration = generation;
                            self.setInstalledApps(*apps);
                        }
                        if (generation == self.m_appScanGeneration)
                            self.setIsScanningApps(false);
                    });
}

// --- applying a scan ------------------------------------------------------------

PreparedScan::Inputs ScanState::preparationInputs(bool offThisThread) const
{
    PreparedScan::Inputs inputs;
    inputs.defaultMacAppsOnly = m_services.defaultMacAppsOnly;
    inputs.showAllPermissions = m_sources.settings->showAllPermissions();
    inputs.hideDeletedApps = m_sources.settings->hideDeletedApps();
    inputs.groupingGeneration = m_groupingGeneration;
    inputs.lookAtPaths = missingPathLook();
    // The shown grants' places are the result's only while they are its very list.
    if (m_displayGrants.isSharedWith(m_result.grants))
        inputs.shownSerial = m_displaySerial;
    if (offThisThread && m_services.baseline) {
        // A copy of its own that never writes: the first baseline is written
        // on this thread only.
        auto baseline = std::make_shared<ScanSnapshotStore>(*m_services.baseline);
        baseline->setReadOnly(true);
        inputs.baseline = std::move(baseline);
    }
    return inputs;
}

void ScanState::applyScan(const ScanResult &result)
{
    ScanResult found = result;
    // The same grants and issues as shown: nothing to prepare.
    SharedGrant::Lineage adopted;
    if (m_hasScanned && adoptShownGrants(found.grants, m_result.grants, &adopted) && sameScan(found, m_result)) {
        applyUnchangedScan(found.generatedAt);
        return;
    }
    applyPreparedScan(PreparedScan::of(std::move(found), preparationInputs(false), adopted), m_hasScanned);
}

void ScanState::applyPreparedScan(PreparedScan scan, bool differsFromShown)
{
    // The same grants and issues as shown: whatever else a full apply would
    // find comes from outside the result.
    if (!differsFromShown && m_hasScanned && sameScan(scan.result, m_result)) {
        applyUnchangedScan(scan.result.generatedAt);
        return;
    }
    m_displayGrants = std::move(scan.displayGrants);
    m_displaySerial = scan.displaySerial;
    m_grantedGrants = std::move(scan.grantedGrants);
    m_grantedByRisk = std::move(scan.grantedByRisk);
    m_displayGrantIndex.reset();
    m_missingPathCache = std::move(scan.missingPaths);
    // Groupings made from settings changed meanwhile are made again on use.
    const bool groupingsHold = scan.groupingGeneration == m_groupingGeneration;
    dropGroupings();
    if (groupingsHold) {
        m_appGroups = std::move(scan.appGroups);
        m_permissionGroups = std::move(scan.permissionGroups);
    }
    m_result = std::move(scan.result);
    emit resultChanged();
    emit scanApplied(scan);
    if (const std::optional<QString> &selected = m_sources.selection->selectedGrantID(); selected && !isDisplayed(*selected))
        m_sources.selection->setSelectedGrantID(std::nullopt);
    setHasScanned(true);
    setIsScanning(false);
}

void ScanState::applyUnchangedScan(const QString &generatedAt)
{
    // As a full apply would stamp it; nothing on screen shows it.
    m_result.generatedAt = generatedAt;
    // Apps deleted or installed since: the same paths, looked at again.
    const bool missingChanged = missingPathLook()(m_missingPathCache);
    if (missingChanged)
        dropGroupings(true);
    emit unchangedScanApplied(missingChanged);
    setHasScanned(true);
    setIsScanning(false);
}

// --- what the last scan brought ----------------------------------------------------

const QList<SharedGrant> &ScanState::grantedByRisk() const
{
    if (!m_grantedByRisk)
        m_grantedByRisk = grantsByRisk(m_grantedGrants);
    return *m_grantedByRisk;
}

const QHash<QString, qsizetype> &ScanState::displayGrantIndex() const
{
    if (!m_displayGrantIndex) {
        QHash<QString, qsizetype> index;
        index.reserve(m_displayGrants.size());
        // The first of equal ids wins, as a search from the front would find
        // it: from the back, each insert replaces a later place.
        for (qsizetype i = m_displayGrants.size(); i-- > 0;)
            index.insert(m_displayGrants.at(i).id(), i);
        m_displayGrantIndex = std::move(index);
    }
    return *m_displayGrantIndex;
}

std::optional<Grant> ScanState::displayedGrant(const QString &grantID) const
{
    const QHash<QString, qsizetype> &index = displayGrantIndex();
    const auto it = index.constFind(grantID);
    if (it == index.constEnd())
        return std::nullopt;
    return m_displayGrants.at(*it);
}

bool ScanState::isDisplayed(const QString &grantID) const
{
    return displayGrantIndex().contains(grantID);
}

bool ScanState::isMissingAppOrFile(const Grant &grant) const
{
    return isMissingPath(grant.app.path, m_missingPathCache, m_services.pathExists);
}

MissingPathLook ScanState::missingPathLook() const
{
    if (m_pathsOnDisk)
        return [](QHash<QString, bool> &missing) { return refreshMissingPathsOnDisk(missing); };
    // The check copied: the look may run on a scan's thread.
    return [exists = m_services.pathExists](QHash<QString, bool> &missing) {
        return refreshMissingPaths(missing, [&exists](const QString &path) { return !exists(path); });
    };
}

void ScanState::dropGroupings(bool permissionsOnly)
{
    ++m_groupingGeneration;
    if (!permissionsOnly)
        m_appGroups.reset();
    m_permissionGroups.reset();
}

const QList<AppGroup> &ScanState::appGroups() const
{
    if (!m_appGroups)
        m_appGroups = groupApps(m_displayGrants, m_sources.settings->showAllPermissions());
    return *m_appGroups;
}

const QList<PermissionGroup> &ScanState::permissionGroups() const
{
    // Sharing the granted grants, as a scan's groupings do.
    if (!m_permissionGroups)
        m_permissionGroups = groupPermissions(
            qm::permissionAuditGrants(m_grantedGrants.shared(), m_sources.settings->showAllPermissions(),
                                      m_sources.settings->hideDeletedApps(),
                                      [this](const Grant &grant) { return isMissingAppOrFile(grant); }));
    return *m_permissionGroups;
}

// --- flags ------------------------------------------------------------------------

void ScanState::setIsScanning(bool value)
{
    assignAndNotify(this, m_isScanning, value, &ScanState::isScanningChanged);
    updateScanProgress();
}

void ScanState::startScan(bool silent)
{
    m_scanIsSilent = silent;
    // A tick shows no busy indicator unless it takes long enough to notice.
    if (silent)
        m_scanProgressDelay->start();
    setIsScanning(true);
}

void ScanState::stopBeingSilent()
{
    if (!m_scanIsSilent)
        return;
    m_scanIsSilent = false;
    updateScanProgress();
}

void ScanState::updateScanProgress()
{
    const bool showing = m_isScanning && !m_scanIsSilent;
    if (!m_isScanning)
        m_scanProgressDelay->stop();
    if (showing == m_isShowingScanProgress)
        return;
    m_isShowingScanProgress = showing;
    emit isShowingScanProgressChanged();
}

void ScanState::setHasScanned(bool value)
{
    assignAndNotify(this, m_hasScanned, value, &ScanState::hasScannedChanged);
}

void ScanState::setInstalledApps(const QList<InstalledApp> &apps)
{
    assignAndNotify(this, m_installedApps, apps, &ScanState::installedAppsChanged);
}

void ScanState::setIsScanningApps(bool value)
{
    assignAndNotify(this, m_isScanningApps, value, &ScanState::isScanningAppsChanged);
}

bool ScanState::shouldShowFullDiskAccessState() const
{
    if (m_services.appStoreMode || !m_result.grants.isEmpty())
        return false;
    return anyAccessDenied(m_result.issues);
}

bool ScanState::appStoreNeedsFDA() const
{
    if (!m_services.appStoreMode || !m_result.grants.isEmpty())
        return false;
    return anyAccessDenied(m_result.issues);
}

QList<ScanIssue> ScanState::appWideIssues() const
{
    if (!m_services.appStoreMode)
        return m_result.issues;
    // That edition asks for Full Disk Access in the permissions pane instead.
    QList<ScanIssue> issues;
    for (const ScanIssue &issue : std::as_const(m_result.issues)) {
        if (!issue.isAccessDenied())
            issues.append(issue);
    }
    return issues;
}

} // namespace qm
