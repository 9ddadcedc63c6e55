#include "AppModel.h"

#include "InstalledAppsScanner.h"
#include "IsoDate.h"
#include "MissingPaths.h"
#include "NotificationManager.h"
#include "Paths.h"
#include "ScanSnapshotStore.h"
#include "StoreError.h"
#include "TaskRunner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <utility>

namespace qm {

namespace {

// Runs fn on the GUI thread for as long as the model lives. Posted to the
// application object so a model deleted meanwhile is never touched.
template <typename Fn>
void handBack(const QPointer<AppModel> &model, Fn fn)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [model, fn = std::move(fn)]() mutable {
            if (model)
                fn(*model);
        },
        Qt::QueuedConnection);
}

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
    QPointer<AppModel> weak(this);
    // Copies, as they are now: what the GUI thread changes meanwhile the
    // hand-back finds and works out again there.
    const PreparedScan::Inputs inputs = preparationInputs(true);
    // The result shown now: a scan that finds it again needs no preparing.
    const std::optional<ScanResult> shown = m_hasScanned ? std::optional<ScanResult>(m_result) : std::nullopt;
    m_services.scanRunner->run(TaskRunner::Priority(priority), [weak, privacyScan, inputs, shown, priority,
                                                                 generation, finished] {
        // Empty: the scan failed. Holding an empty result: nothing changed.
        std::optional<std::optional<ScanResult>> result;
        try {
            result = privacyScan();
        } catch (...) {
            result.reset();
        }
        const QString finishedAt = IsoDate::format(QDateTime::currentDateTimeUtc());
        finished->store(true);
        // A changed result is prepared here, off the GUI thread; should that
        // fail, the hand-back applies the result itself.
        std::optional<PreparedScan> prepared;
        const bool unchanged = result && *result && shown && sameScan(**result, *shown);
        if (result && *result && !unchanged) {
            try {
                prepared = PreparedScan::of(**result, inputs);
            } catch (...) {
                prepared.reset();
            }
        }
        handBack(weak, [result = std::move(result), prepared = std::move(prepared), unchanged, shown, finishedAt,
                        priority, generation](AppModel &model) mutable {
            --model.m_scanTasksRunning;
            if (generation != model.m_scanGeneration)
                return;
            model.m_scanTimeLimit->stop();
            if (!result) {
                model.abandonScan();
            } else {
                // Still the very list it was found equal to: no need to compare again.
                const bool stillShown = unchanged && model.m_result.grants.isSharedWith(shown->grants)
                    && sameScan(model.m_result, *shown);
                if (prepared)
                    model.applyPreparedScan(std::move(*prepared));
                else if (stillShown)
                    model.applyUnchangedScan((*result)->generatedAt);
                else if (*result)
                    model.applyScan(**result);
                else
                    model.applyUnchangedScan(finishedAt);
                model.startExtensionScan(priority);
            }
            if (std::exchange(model.m_refreshQueued, false))
                model.refresh(false);
        });
    });
}

void AppModel::startExtensionScan(int priority)
{
    // The grants are shown already; the extensions follow when their tools
    // answer, and one slow extension scan is never queued behind another.
    if (!m_services.config.extensionsEnabled || m_isScanningExtensions || !m_services.extensionRunner)
        return;
    m_isScanningExtensions = true;
    auto extensionScan = m_services.extensionScan;
    QPointer<AppModel> weak(this);
    m_services.extensionRunner->run(TaskRunner::Priority(priority), [weak, extensionScan] {
        QList<InstalledExtension> extensions;
        try {
            extensions = extensionScan();
        } catch (...) {
            extensions.clear();
        }
        handBack(weak, [extensions = std::move(extensions)](AppModel &model) {
            model.m_isScanningExtensions = false;
            model.setExtensions(extensions);
        });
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
    auto scan = m_services.installedAppsScan;
    QPointer<AppModel> weak(this);
    m_services.workRunner->run(TaskRunner::Priority::userInitiated, [weak, scan, directories, generation] {
        std::optional<QList<InstalledApp>> apps;
        try {
            apps = scan(directories);
        } catch (...) {
            apps.reset();
        }
        handBack(weak, [apps = std::move(apps), generation](AppModel &model) {
            if (apps && generation > model.m_shownAppScanGeneration) {
                model.m_shownAppScanGeneration = generation;
                model.setInstalledApps(*apps);
            }
            if (generation == model.m_appScanGeneration)
                model.setIsScanningApps(false);
        });
    });
}

void AppModel::dropSignatures()
{
    ++m_signatureGeneration;
    // A dropped check never hands back, so whoever waits for it must hear of
    // the drop to ask again, even when no verdict was held yet.
    const bool anyPending = !m_pendingSignatures.isEmpty();
    m_pendingSignatures.clear();
    if (m_signatures.isEmpty() && !anyPending)
        return;
    m_signatures.clear();
    emit signaturesChanged();
}

void AppModel::loadSignature(const QString &path)
{
    if (path.isEmpty() || m_signatures.contains(path) || m_pendingSignatures.contains(path))
        return;
    m_pendingSignatures.insert(path);
    auto check = m_services.signatureCheck;
    QPointer<AppModel> weak(this);
    const QString appPath = path;
    const int generation = m_signatureGeneration;
    m_services.workRunner->run(TaskRunner::Priority::utility, [weak, check, appPath, generation] {
        std::optional<CodeSignature> signature;
        try {
            signature = check(appPath);
        } catch (...) {
            signature.reset();
        }
        handBack(weak, [appPath, signature, generation](AppModel &model) {
            // A check started before the cache was dropped may have read the old bundle.
            if (generation != model.m_signatureGeneration)
                return;
            // A check that failed leaves no verdict, so a later request can try again.
            if (signature) {
                model.m_signatures.insert(appPath, *signature);
                emit model.signaturesChanged();
            }
            model.m_pendingSignatures.remove(appPath);
        });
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
