#include "AppModel.h"

#include "InstalledAppsScanner.h"
#include "IsoDate.h"
#include "MissingPaths.h"
#include "NotificationManager.h"
#include "Paths.h"
#include "ScanSnapshotStore.h"
#include "StoreError.h"
#include "TaskRunner.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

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

// The same grants and issues: whatever else a full apply would find comes
// from outside the result.
bool sameScan(const ScanResult &a, const ScanResult &b)
{
    return a.grants == b.grants && a.issues == b.issues && a.databases == b.databases
        && a.unreadSources == b.unreadSources;
}

QString snapshotFailure(const std::exception &error)
{
    if (const auto *store = dynamic_cast<const StoreError *>(&error))
        return QStringLiteral("Snapshot failed: ") + store->description();
    return QStringLiteral("Snapshot failed: ") + QString::fromLocal8Bit(error.what());
}

} // namespace

void AppModel::refresh(bool rescanApps)
{
    if (screenshotMode()) {
        applyDemoScreenshotData();
        applyDemoSelection(m_viewMode);
        return;
    }
    // The apps are not read by the privacy scanner: their rescan need not wait.
    if (rescanApps)
        scanInstalledApps(true);
    if (m_isScanning) {
        // The scan in flight may have read the stores before this request:
        // one forced scan follows it, however many requests come meanwhile.
        // The user now waits for both.
        m_refreshQueued = true;
        if (m_scanIsSilent) {
            m_scanIsSilent = false;
            updateScanProgress();
        }
        return;
    }
    m_scanIsSilent = false;
    setIsScanning(true);
    startScanTask(int(TaskRunner::Priority::userInitiated), false);
}

void AppModel::backgroundRefresh()
{
    // A scan given up but still running holds the scanner: another would only queue behind it.
    if (screenshotMode() || m_isScanning || m_scanTasksRunning > 0)
        return;
    // A tick shows no busy indicator unless it takes long enough to notice.
    m_scanIsSilent = true;
    if (!m_scanProgressDelay) {
        m_scanProgressDelay = new QTimer(this);
        m_scanProgressDelay->setSingleShot(true);
        m_scanProgressDelay->setInterval(scanProgressDelayMs);
        connect(m_scanProgressDelay, &QTimer::timeout, this, [this] {
            m_scanIsSilent = false;
            updateScanProgress();
        });
    }
    m_scanProgressDelay->start();
    setIsScanning(true);
    startScanTask(int(TaskRunner::Priority::utility), true);
}

void AppModel::updateScanProgress()
{
    const bool showing = m_isScanning && !m_scanIsSilent;
    if (!m_isScanning && m_scanProgressDelay)
        m_scanProgressDelay->stop();
    if (showing == m_isShowingScanProgress)
        return;
    m_isShowingScanProgress = showing;
    emit isShowingScanProgressChanged();
}

void AppModel::startWatching()
{
    if (m_watchTimer)
        return;
    m_watchTimer = new QTimer(this);
    m_watchTimer->setObjectName(QStringLiteral("watchTimer"));
    // Every 15 seconds exactly, not within a coarse timer's slack.
    m_watchTimer->setTimerType(Qt::PreciseTimer);
    m_watchTimer->setInterval(watchIntervalMs);
    m_watchTimer->setSingleShot(false);
    connect(m_watchTimer, &QTimer::timeout, this, &AppModel::backgroundRefresh);
    m_watchTimer->start();
}

void AppModel::startScanTask(int priority, bool background)
{
    // The task holds its own copy of the scan function (and through it the
    // scanner), so it can finish safely after the model is gone.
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
        output.sameAsShown = shown && sameScan(output.rescan.result, *shown);
        if (!output.sameAsShown) {
            try {
                output.prepared = PreparedScan::of(output.rescan.result, inputs);
            } catch (...) {
                output.prepared.reset();
            }
        }
        return output;
    };
    auto done = [shown, priority, generation](AppModel &model, TaskResult<ScanTaskOutput> output) {
        --model.m_scanTasksRunning;
        // However this scan ended (applied, failed, or given up before), a
        // Refresh asked for while it ran starts once the scanner is free.
        const auto queued = qScopeGuard([&model] {
            if (!model.m_isScanning && std::exchange(model.m_refreshQueued, false))
                model.refresh(false);
        });
        if (generation != model.m_scanGeneration)
            return;
        model.m_scanTimeLimit->stop();
        switch (output ? output->rescan.outcome : Rescan::Outcome::failed) {
        case Rescan::Outcome::failed:
            model.abandonScan();
            return;
        case Rescan::Outcome::unchanged:
            model.applyUnchangedScan(output->finishedAt);
            break;
        case Rescan::Outcome::changed:
            if (output->prepared) {
                model.applyPreparedScan(std::move(*output->prepared));
            } else if (output->sameAsShown && model.m_result.grants.isSharedWith(shown->grants)
                       && sameScan(model.m_result, *shown)) {
                // Still the very list it was found equal to.
                model.applyUnchangedScan(output->rescan.result.generatedAt);
            } else {
                model.applyScan(output->rescan.result);
            }
            break;
        }
        model.startExtensionScan(priority);
    };
    runThenHandBack(*m_services.scanRunner, TaskRunner::Priority(priority), this, std::move(work), std::move(done));
}

void AppModel::startExtensionScan(int priority)
{
    // The grants are shown already; the extensions follow when their tools
    // answer, and one slow extension scan is never queued behind another.
    if (!m_services.config.extensionsEnabled || m_isScanningExtensions || !m_services.extensionRunner)
        return;
    m_isScanningExtensions = true;
    runThenHandBack(*m_services.extensionRunner, TaskRunner::Priority(priority), this, m_services.extensionScan,
                    [](AppModel &model, TaskResult<QList<InstalledExtension>> extensions) {
                        model.m_isScanningExtensions = false;
                        model.setExtensions(extensions ? *extensions : QList<InstalledExtension>());
                    });
}

void AppModel::abandonScan()
{
    setIsScanning(false);
}

void AppModel::giveUpScan()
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
        m_watchInitialized = false;
}

void AppModel::scanInstalledApps(bool force)
{
    if (screenshotMode()) {
        setInstalledApps(screenshotData().installedApps);
        setIsScanningApps(false);
        return;
    }
    if (!force && !(m_installedApps.isEmpty() && !m_isScanningApps))
        return;
    // A forced rescan may find updated apps: their old verdicts must not
    // contradict the new inventory, so every path is checked again on request.
    if (force)
        dropSignatures();
    setIsScanningApps(true);
    // Scans may end in any order: only a newer list replaces the one shown,
    // and only the newest scan's end clears the indicator.
    const quint64 generation = ++m_appScanGeneration;

    const QStringList directories = m_services.config.defaultMacAppsOnly
        ? InstalledAppsScanner::defaultMacOSDirectories()
        : InstalledAppsScanner::defaultDirectories(m_services.paths->homeDirectory());
    auto scan = [scan = m_services.installedAppsScan, directories] { return scan(directories); };
    runThenHandBack(*m_services.workRunner, TaskRunner::Priority::userInitiated, this, std::move(scan),
                    [generation](AppModel &model, TaskResult<QList<InstalledApp>> apps) {
                        if (apps && generation > model.m_shownAppScanGeneration) {
                            model.m_shownAppScanGeneration = generation;
                            model.setInstalledApps(*apps);
                        }
                        if (generation == model.m_appScanGeneration)
                            model.setIsScanningApps(false);
                    });
}

void AppModel::dropSignatures()
{
    ++m_signatureGeneration;
    // A dropped check never hands back, so whoever waits for it must hear of
    // the drop to ask again, even when no verdict was held yet.
    const bool anyPending = !m_pendingSignatures.isEmpty();
    m_pendingSignatures.clear();
    if (m_signatures.isEmpty() && m_failedSignatures.isEmpty() && !anyPending)
        return;
    m_signatures.clear();
    m_failedSignatures.clear();
    emit signaturesChanged();
}

void AppModel::loadSignature(const QString &path)
{
    // A check that failed is asked again after the next drop (Refresh), not
    // by every row that looks: each would fail and redraw the others.
    if (path.isEmpty() || m_signatures.contains(path) || m_pendingSignatures.contains(path)
        || m_failedSignatures.contains(path))
        return;
    m_pendingSignatures.insert(path);
    const int generation = m_signatureGeneration;
    runThenHandBack(*m_services.workRunner, TaskRunner::Priority::utility, this,
                    [check = m_services.signatureCheck, path] { return check(path); },
                    [path, generation](AppModel &model, TaskResult<CodeSignature> signature) {
                        // A check started before the cache was dropped may have read the old bundle.
                        if (generation != model.m_signatureGeneration)
                            return;
                        model.m_pendingSignatures.remove(path);
                        if (signature)
                            model.m_signatures.insert(path, *signature);
                        else
                            model.m_failedSignatures.insert(path);
                        emit model.signaturesChanged();
                    });
}

PreparedScan::Inputs AppModel::preparationInputs(bool offThisThread) const
{
    PreparedScan::Inputs inputs;
    inputs.defaultMacAppsOnly = !screenshotMode() && m_services.config.defaultMacAppsOnly;
    inputs.showAllPermissions = m_showAllPermissions;
    inputs.hideDeletedApps = m_hideDeletedApps;
    inputs.groupingGeneration = m_groupingGeneration;
    if (offThisThread) {
        inputs.pathIsMissing = [exists = m_services.pathExists](const QString &path) { return !exists(path); };
        // A copy of its own that never writes: the first baseline is written
        // on this thread only.
        auto baseline = std::make_shared<ScanSnapshotStore>(*m_services.snapshotStore);
        baseline->setReadOnly(true);
        inputs.baseline = std::move(baseline);
    } else {
        inputs.pathIsMissing = [this](const QString &path) { return pathIsMissing(path); };
    }
    return inputs;
}

void AppModel::applyScan(const ScanResult &result)
{
    // The same grants and issues as shown: nothing to prepare.
    if (m_hasScanned && sameScan(result, m_result)) {
        applyUnchangedScan(result.generatedAt);
        return;
    }
    applyPreparedScan(PreparedScan::of(result, preparationInputs(false)));
}

void AppModel::applyPreparedScan(PreparedScan scan)
{
    // The same grants and issues as shown: whatever else a full apply would
    // find comes from outside the result.
    if (m_hasScanned && sameScan(scan.result, m_result)) {
        applyUnchangedScan(scan.result.generatedAt);
        return;
    }
    // As setResult and rebuildMissingCache would make them.
    m_result = std::move(scan.result);
    m_displayGrants = std::move(scan.displayGrants);
    m_grantedGrants = std::move(scan.grantedGrants);
    m_displayGrantIndex = std::move(scan.displayGrantIndex);
    m_missingPathCache = std::move(scan.missingPaths);
    // Groupings made from settings changed meanwhile are made again on use.
    const bool groupingsHold = scan.groupingGeneration == m_groupingGeneration;
    dropGroupings();
    if (groupingsHold) {
        m_appGroups = std::move(scan.appGroups);
        m_permissionGroups = std::move(scan.permissionGroups);
    }
    emit resultChanged();
    rebuildTrustCache();
    takeScanChanges(scan);
    if (m_selectedGrantID && !m_displayGrantIndex.contains(*m_selectedGrantID))
        setSelectedGrantID(std::nullopt);
    detectAndNotifyNewGrants(scan.grantedKeys);
    setHasScanned(true);
    setIsScanning(false);
}

void AppModel::applyUnchangedScan(const QString &generatedAt)
{
    // As a full apply would stamp it; nothing on screen shows it.
    m_result.generatedAt = generatedAt;

    // Apps deleted or installed since: the same paths, looked at again.
    const bool missingChanged =
        refreshMissingPaths(m_missingPathCache, [this](const QString &path) { return pathIsMissing(path); });
    if (missingChanged)
        dropGroupings(true);
    // Trust of an app missing on two scans running ends, so a scan counts.
    if (m_trust->recordMissingTrustedApps())
        m_trust->rebuildTrustedAppKeys();
    if (m_baselineComparisonFailed || FileStamp::of(m_services.snapshotStore->fileURL()) != m_baselineStamp)
        updateScanChanges(grantedResult());
    if (missingChanged || reviewDueChangedSinceListUpdate())
        scheduleListUpdate();
    setHasScanned(true);
    setIsScanning(false);
}

bool AppModel::reviewDueChangedSinceListUpdate() const
{
    if (!m_listsUpdatedAt.isValid())
        return false;
    const QDateTime moment = now();
    const QTimeZone zone = calendarZone();
    return std::any_of(m_journalEntries.cbegin(), m_journalEntries.cend(), [&](const JournalEntry &entry) {
        return entry.isReviewDue(m_listsUpdatedAt, zone) != entry.isReviewDue(moment, zone);
    });
}

ScanResult AppModel::grantedResult() const
{
    return ScanResult{m_result.generatedAt, m_result.databases, m_grantedGrants, m_result.issues};
}

void AppModel::updateScanChanges(const ScanResult &granted)
{
    // Taken after the comparison, which may write the first baseline.
    const auto stampBaseline = qScopeGuard([this] {
        m_baselineStamp = FileStamp::of(m_services.snapshotStore->fileURL());
    });
    m_baselineComparisonFailed = false;
    if (!granted.issues.isEmpty()) {
        setChangeMarkers({});
        setRemovedGrants({});
        setSnapshotError(std::nullopt);
        return;
    }
    try {
        const ScanChanges changes = m_services.snapshotStore->compareWithBaseline(granted);
        setChangeMarkers(changes.markers);
        setRemovedGrants(changes.removed);
        setSnapshotError(std::nullopt);
    } catch (const std::exception &error) {
        setChangeMarkers({});
        setRemovedGrants({});
        setSnapshotError(snapshotFailure(error));
        m_baselineComparisonFailed = true;
    }
}

void AppModel::takeScanChanges(const PreparedScan &scan)
{
    // Compared here after all when it was left to this thread, or when the
    // baseline was written since it was read (Mark Reviewed, say).
    if (scan.comparison == PreparedScan::Comparison::onApply
        || FileStamp::of(m_services.snapshotStore->fileURL()) != scan.baselineStamp) {
        updateScanChanges(grantedResult());
        return;
    }
    m_baselineStamp = scan.baselineStamp;
    m_baselineComparisonFailed = scan.comparison == PreparedScan::Comparison::failed;
    if (!m_baselineComparisonFailed) {
        setChangeMarkers(scan.changes.markers);
        setRemovedGrants(scan.changes.removed);
        setSnapshotError(std::nullopt);
        return;
    }
    setChangeMarkers({});
    setRemovedGrants({});
    try {
        std::rethrow_exception(scan.failure);
    } catch (const std::exception &error) {
        setSnapshotError(snapshotFailure(error));
    } catch (...) {
        setSnapshotError(QStringLiteral("Snapshot failed."));
    }
}

void AppModel::markReviewed()
{
    if (!m_result.issues.isEmpty()) {
        setActionMessage(QStringLiteral("Resolve scan issues before marking this scan reviewed."));
        return;
    }
    try {
        m_services.snapshotStore->saveBaseline(grantedResult());
    } catch (const std::exception &error) {
        setSnapshotError(snapshotFailure(error));
        return;
    }
    m_baselineStamp = FileStamp::of(m_services.snapshotStore->fileURL());
    setChangeMarkers({});
    setRemovedGrants({});
    setSnapshotError(std::nullopt);
    setActionMessage(QStringLiteral("Current scan marked reviewed."));
}

void AppModel::rebuildMissingCache()
{
    m_missingPathCache = missingPathsOf(m_displayGrants, [this](const QString &path) { return pathIsMissing(path); });
    dropGroupings(true);
}

void AppModel::detectAndNotifyNewGrants()
{
    detectAndNotifyNewGrants(GrantKeys::of(m_grantedGrants));
}

void AppModel::detectAndNotifyNewGrants(const GrantKeys &granted)
{
    // Known keys by the store they came from. A store that failed in this scan
    // keeps the keys it had, so its grants are not announced again as new
    // when it reads again.
    QHash<QString, QSet<QString>> currentBySource = granted.bySource;
    QSet<QString> current = granted.all;
    const QList<QString> &keys = granted.keys;
    QSet<QString> failed(m_result.unreadSources.cbegin(), m_result.unreadSources.cend());
    for (const ScanIssue &issue : std::as_const(m_result.issues))
        failed.insert(issue.sourceDatabase);
    for (const QString &source : std::as_const(failed)) {
        const auto kept = m_knownGrantKeysBySource.constFind(source);
        if (kept == m_knownGrantKeysBySource.constEnd())
            continue;
        currentBySource[source].unite(*kept);
        current.unite(*kept);
    }

    if (!m_watchInitialized) {
        m_watchInitialized = true;
        m_neverReadSources = failed;
    } else if (m_notifyOnNewGrants) {
        QSet<QString> notified;
        for (qsizetype i = 0; i < m_grantedGrants.size(); ++i) {
            const QString &key = keys.at(i);
            if (m_knownGrantKeys.contains(key))
                continue;
            const Grant &grant = m_grantedGrants.at(i);
            // A store read for the first time holds what it always held.
            if (m_neverReadSources.contains(grant.sourceDatabase))
                continue;
            if (fullyTrustedAppKeys().contains(grant.app.bestIdentifier()))
                continue;
            if (notified.contains(key))
                continue;
            notified.insert(key);
            m_services.notifications->notifyNewGrant(grant.app.bestDisplayName(), grant.permission, key);
        }
    }
    m_neverReadSources.intersect(failed);
    m_knownGrantKeys = std::move(current);
    m_knownGrantKeysBySource = std::move(currentBySource);
}

void AppModel::sendTestNotification()
{
    m_services.notifications->notifyNewGrant(QStringLiteral("Test App"), QStringLiteral("Camera"),
                                             QStringLiteral("test"));
}

} // namespace qm
