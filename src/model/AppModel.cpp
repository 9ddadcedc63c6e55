#include "AppModel.h"

#include "AppGroupDetail.h"
#include "AppGroupListModel.h"
#include "AppSettings.h"
#include "AppTrust.h"
#include "DefaultMacApps.h"
#include "Extensions.h"
#include "FullyTrustableAppListModel.h"
#include "GrantActions.h"
#include "GrantListModel.h"
#include "Groupings.h"
#include "InstalledAppsScanner.h"
#include "IsoDate.h"
#include "Journal.h"
#include "JournalStore.h"
#include "Lists.h"
#include "MarkdownReport.h"
#include "MissingPaths.h"
#include "NotificationManager.h"
#include "Paths.h"
#include "PermissionGroupListModel.h"
#include "PermissionListModel.h"
#include "ScanSnapshotStore.h"
#include "SearchedLists.h"
#include "ScanState.h"
#include "SearchMatcher.h"
#include "SecurityCheckup.h"
#include "SelectedGrantDetail.h"
#include "SelectedPermission.h"
#include "Selection.h"
#include "StoreError.h"
#include "TaskRunner.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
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

bool rowMatches(const GrantRow &row, const SearchMatcher &search)
{
    return search.matches(*row.grant);
}

bool rowMatches(const AppGroupRow &row, const SearchMatcher &search)
{
    return search.matches(row.group.name) || search.matches(row.group.identifier);
}

// The rows the search keeps, with their ids, copying only those; a list the
// search keeps whole is shared.
template <typename Row>
IdentifiedRows<Row> matchingRows(const IdentifiedRows<Row> &list, const SearchMatcher &search)
{
    const QList<Row> &rows = list.rows;
    qsizetype first = 0;
    while (first < rows.size() && rowMatches(rows.at(first), search))
        ++first;
    if (first == rows.size())
        return list;
    IdentifiedRows<Row> kept{rows.first(first), list.ids.first(first)};
    for (qsizetype i = first + 1; i < rows.size(); ++i) {
        if (rowMatches(rows.at(i), search)) {
            kept.rows.append(rows.at(i));
            kept.ids.append(list.ids.at(i));
        }
    }
    return kept;
}

template <typename Model, typename Row>
IdentifiedRows<Row> identified(const Model &model, QList<Row> rows)
{
    QList<QString> ids;
    ids.reserve(rows.size());
    for (const Row &row : std::as_const(rows))
        ids.append(model.idOf(row));
    return {std::move(rows), std::move(ids)};
}

template <typename Model, typename Row>
void setIdentifiedRows(Model &model, IdentifiedRows<Row> list)
{
    model.setRows(std::move(list.rows), std::move(list.ids));
}

std::optional<AppGroup> groupWithId(const QList<AppGroup> &groups, const QString &id)
{
    const auto it = std::find_if(groups.cbegin(), groups.cend(), [&id](const AppGroup &g) { return g.id == id; });
    return it == groups.cend() ? std::nullopt : std::optional<AppGroup>(*it);
}

} // namespace

AppModel::AppModel(QObject *parent) : AppModel(AppModelServices::standard(), parent) {}

AppModel::AppModel(AppModelServices services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    // Left to the disk, the app paths may be looked at all in one go.
    m_pathsOnDisk = !m_services.pathExists;
    if (m_pathsOnDisk)
        m_services.pathExists = &pathExistsOnDisk;
    setUpObjects();
    start();
    // The lists as the start left them, for a view that reads them at once.
    updateListModels();
}

AppModel::~AppModel() = default;

void AppModel::setUpObjects()
{
    const AppConfigValues &config = m_services.config;
    m_scan = new ScanState(config.appStoreMode, this);
    m_settings = new AppSettings(m_services.defaults, m_services.notifications, m_services.productWebSite,
                                 m_services.workspace, this);
    m_selection = new Selection(m_settings, config.appStoreMode ? SidebarItem::securityCheckup : SidebarItem::apps,
                                this, m_services.sectionPreselections);
    m_journal = new Journal({m_services.journalStore, m_services.clock, m_services.timeZone,
                             [this](const QString &grantID) { return displayedGrant(grantID); }},
                            this);

    AppTrust::Inputs trustInputs;
    trustInputs.scannedGrants = [this]() -> const QList<Grant> & { return m_scan->result().grants; };
    trustInputs.grantedGrants = [this]() -> const SharedGrants & { return m_grantedGrants; };
    trustInputs.isMissingAppOrFile = [this](const Grant &grant) { return isMissingAppOrFile(grant); };
    m_trust = new AppTrust(m_services.defaults, std::move(trustInputs), this);
    connect(m_trust, &AppTrust::settingsWritten, m_settings, &AppSettings::noteSettingsWrite);

    m_extensions = new Extensions(this);

    GrantActions::Inputs actionInputs;
    actionInputs.displayedGrant = [this](const QString &grantID) { return displayedGrant(grantID); };
    actionInputs.isMissingAppOrFile = [this](const Grant &grant) { return isMissingAppOrFile(grant); };
    actionInputs.reviewStatus = [this](const Grant &grant) {
        const JournalEntry journal = m_journal->entry(grant);
        return journal.isReviewDue(now(), m_journal->calendarZone()) ? QStringLiteral("Review due")
                                                                     : journalStatusDisplayName(journal.status);
    };
    actionInputs.report = [this] { return markdownReport(); };
    m_grantActions = new GrantActions(m_services, std::move(actionInputs), this);
    connect(m_grantActions, &GrantActions::grantChosen, this,
            [this](const Grant &grant) { m_selection->setSelectedGrantID(grant.id()); });
    connect(m_grantActions, &GrantActions::storesChanged, this, [this] { refresh(false); });

    m_lists = new Lists([this] { return int(missingGrantCount()); }, this);
    m_selectedGrantDetail = new SelectedGrantDetail(this);
    m_selectedAppDetail = new AppGroupDetail(this);
    m_selectedTrustedAppDetail = new AppGroupDetail(this);
    m_selectedPermission = new SelectedPermission(this);

    // The groupings follow these two settings; dropped before anyone else hears of the change.
    connect(m_settings, &AppSettings::hideDeletedAppsChanged, this, [this] { dropGroupings(true); });
    connect(m_settings, &AppSettings::showAllPermissionsChanged, this, [this] { dropGroupings(); });

    // Everything the lists are derived from, with the lists each can alter. A
    // scan changes several of these in one turn, so the update waits for the
    // turn to end. The search text alone only filters the lists it applies to.
    const auto listsFollow = [this](const auto *sender, auto signal, int parts) {
        connect(sender, signal, this, [this, parts] { scheduleListUpdate(parts); });
    };
    listsFollow(m_scan, &ScanState::resultChanged, allListParts);
    listsFollow(m_scan, &ScanState::changeMarkersChanged, grantListsPart);
    listsFollow(m_scan, &ScanState::installedAppsChanged, securityCheckupPart);
    listsFollow(m_settings, &AppSettings::showAllPermissionsChanged, allListParts);
    listsFollow(m_settings, &AppSettings::hideDeletedAppsChanged, allListParts);
    listsFollow(m_settings, &AppSettings::hideTrustedAppsChanged, grantListsPart | appListsPart);
    listsFollow(m_selection, &Selection::appsHighRiskOnlyChanged, appListsPart);
    listsFollow(m_trust, &AppTrust::trustedAppKeysChanged, grantListsPart | appListsPart);
    listsFollow(m_trust, &AppTrust::fullyTrustedAppKeysChanged, grantListsPart | appListsPart | fullyTrustedPart);
    listsFollow(m_trust, &AppTrust::securityTrustedAppsChanged, securityCheckupPart);
    // A note, or a review date still to come, shows in no list.
    connect(m_journal, &Journal::journalEntriesChanged, this, [this] {
        if (!journalsShowAlike(m_listedJournal, m_journal->journalEntries(), now(), m_journal->calendarZone()))
            scheduleListUpdate(grantListsPart);
    });
    // The extensions show in the app detail panes only.
    connect(m_extensions, &Extensions::extensionsChanged, this,
            [this] { scheduleDetailUpdate(appDetailPane | trustedAppDetailPane); });
    connect(m_selection, &Selection::searchTextChanged, this, [this] { scheduleListUpdate(0); });
    // A selection shows only in its detail pane: the lists stay as they are.
    connect(m_selection, &Selection::selectedAppKeyChanged, this, [this] { scheduleDetailUpdate(appDetailPane); });
    connect(m_selection, &Selection::selectedTrustedAppKeyChanged, this,
            [this] { scheduleDetailUpdate(trustedAppDetailPane); });
    connect(m_selection, &Selection::selectedPermissionServiceChanged, this,
            [this] { scheduleDetailUpdate(permissionDetailPane); });

    connect(m_selection, &Selection::selectedGrantIDChanged, this, &AppModel::updateSelectedGrantDetail);
    connect(m_scan, &ScanState::resultChanged, this, &AppModel::updateSelectedGrantDetail);
    connect(m_journal, &Journal::journalEntriesChanged, this, &AppModel::updateSelectedGrantDetail);
    connect(m_lists, &Lists::listsUpdated, this, &AppModel::updateSelectedGrantDetail);
}

void AppModel::start()
{
    // First values are stored without their change handlers: nothing is written back.
    m_settings->load(true);
    m_selection->setIsShowingOnboarding(!m_settings->hasCompletedOnboarding());
    m_trust->loadTrustedApps();
    m_trust->loadFullyTrusted();
    m_trust->loadMissingTrustedLastScan();
    m_trust->loadSecurityTrustedApps();

    QPointer<AppModel> weak(this);
    m_services.notifications->setOnOpen([weak](const QString &key) {
        // May arrive on any thread: select on the GUI thread, if we still exist.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, key] {
                if (weak)
                    weak->selectGrant(key);
            },
            Qt::QueuedConnection);
    });
    m_services.notifications->configure();
    m_journal->load();
    if (m_services.firstScanWhenShown) {
        m_awaitsFirstScan = true;
        return;
    }
    refresh(false);
    startWatching();
}

void AppModel::startFirstScan()
{
    if (!std::exchange(m_awaitsFirstScan, false))
        return;
    refresh(false);
    startWatching();
}

void AppModel::setActivateWindow(std::function<void()> activate)
{
    if (m_services.notifications)
        m_services.notifications->setActivateApplication(std::move(activate));
}

QDateTime AppModel::now() const
{
    return m_services.clock ? m_services.clock() : QDateTime::currentDateTimeUtc();
}

void AppModel::setResult(const ScanResult &result)
{
    dropGroupings();
    DisplayGrants display =
        DisplayGrants::of(result.grants, m_services.config.defaultMacAppsOnly);
    m_displayGrants = std::move(display.shown);
    m_displaySerial = display.serial;
    m_grantedGrants = std::move(display.granted);
    m_grantedByRisk.reset();
    m_displayGrantIndex.reset();
    m_scan->setResult(result);
}

// --- start-up operations ------------------------------------------------------------

void AppModel::selectGrant(const QString &journalKey)
{
    for (const Grant &grant : std::as_const(m_displayGrants)) {
        if (grant.journalKey() == journalKey) {
            m_selection->setSelectedGrantID(grant.id());
            return;
        }
    }
}

void AppModel::refresh(bool rescanApps)
{
    if (m_scan->isScanning()) {
        // The scan in flight may have read the stores before this request:
        // the request waits for it and then runs once, however many come
        // meanwhile. The user now waits for both.
        m_refreshQueued = true;
        m_queuedRefreshRescansApps = m_queuedRefreshRescansApps || rescanApps;
        m_scan->stopBeingSilent();
        return;
    }
    if (rescanApps || std::exchange(m_queuedRefreshRescansApps, false))
        scanInstalledApps(true);
    m_scan->startScan(false);
    startScanTask(int(TaskRunner::Priority::userInitiated), false);
}

void AppModel::backgroundRefresh()
{
    // A scan given up but still running holds the scanner: another would only queue behind it.
    if (m_scan->isScanning() || m_scanTasksRunning > 0)
        return;
    m_scan->startScan(true);
    startScanTask(int(TaskRunner::Priority::utility), true);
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
    const std::optional<ScanResult> shown = m_scan->hasScanned() ? std::optional<ScanResult>(m_scan->result()) : std::nullopt;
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
    auto done = [shown, priority, generation](AppModel &model, TaskResult<ScanTaskOutput> output) {
        --model.m_scanTasksRunning;
        // However this scan ended (applied, failed, or given up before), a
        // Refresh asked for while it ran starts once the scanner is free.
        const auto queued = qScopeGuard([&model] {
            if (!model.m_scan->isScanning() && std::exchange(model.m_refreshQueued, false))
                model.refresh(false);
        });
        if (generation != model.m_scanGeneration)
            return;
        model.m_scanTimeLimit->stop();
        switch (output ? output->rescan.outcome : Rescan::Outcome::failed) {
        case Rescan::Outcome::failed:
            // Failed as a whole: the previous result stays.
            model.m_scan->setIsScanning(false);
            return;
        case Rescan::Outcome::unchanged:
            model.applyUnchangedScan(output->finishedAt);
            break;
        case Rescan::Outcome::changed:
            if (output->prepared) {
                // Found to differ from the result shown then: while that is
                // still the one shown, it need not be compared again here.
                const bool differs = shown && model.m_scan->result().grants.isSharedWith(shown->grants)
                    && sameScan(model.m_scan->result(), *shown);
                model.applyPreparedScan(std::move(*output->prepared), differs);
            } else if (output->sameAsShown && model.m_scan->result().grants.isSharedWith(shown->grants)
                       && sameScan(model.m_scan->result(), *shown)) {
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
                        model.m_extensions->setExtensions(extensions ? *extensions : QList<InstalledExtension>());
                    });
}

void AppModel::giveUpScan()
{
    if (!m_scan->isScanning())
        return;
    const bool firstScan = !m_scan->hasScanned();
    ++m_scanGeneration;
    // What it left half-read may have changed without a stamp to show it.
    m_fullScanNext = true;
    const QString store = m_services.storeBeingScanned ? m_services.storeBeingScanned() : QString();
    // The other stores keep what was last read from them; this one is an
    // issue, as a store that failed to read is, and shows none of its grants.
    ScanResult result = m_scan->result();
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
    if (!force && !(m_scan->installedApps().isEmpty() && !m_scan->isScanningApps()))
        return;
    // A forced rescan may find updated apps: their old verdicts must not
    // contradict the new inventory, so every path is checked again on request.
    if (force)
        dropSignatures();
    m_scan->setIsScanningApps(true);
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
                            model.m_scan->setInstalledApps(*apps);
                        }
                        if (generation == model.m_appScanGeneration)
                            model.m_scan->setIsScanningApps(false);
                    });
}

void AppModel::dropSignatures()
{
    ++m_signatureGeneration;
    // A dropped check never hands back, so whoever waits for it must hear of
    // the drop to ask again, even when no verdict was held yet.
    const bool anyPending = !m_pendingSignatures.isEmpty();
    m_pendingSignatures.clear();
    if (m_scan->signatures().isEmpty() && m_scan->failedSignatures().isEmpty() && !anyPending)
        return;
    m_scan->clearSignatures();
}

void AppModel::loadSignature(const QString &path)
{
    // A check that failed is asked again after the next drop (Refresh), not
    // by every row that looks: each would fail and redraw the others.
    if (path.isEmpty() || m_scan->signatures().contains(path) || m_pendingSignatures.contains(path)
        || m_scan->failedSignatures().contains(path))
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
                            model.m_scan->insertSignature(path, *signature);
                        else
                            model.m_scan->insertFailedSignature(path);
                    });
}

PreparedScan::Inputs AppModel::preparationInputs(bool offThisThread) const
{
    PreparedScan::Inputs inputs;
    inputs.defaultMacAppsOnly = m_services.config.defaultMacAppsOnly;
    inputs.showAllPermissions = m_settings->showAllPermissions();
    inputs.hideDeletedApps = m_settings->hideDeletedApps();
    inputs.groupingGeneration = m_groupingGeneration;
    inputs.lookAtPaths = missingPathLook();
    // The shown grants' places are the result's only while they are its very list.
    if (m_displayGrants.isSharedWith(m_scan->result().grants))
        inputs.shownSerial = m_displaySerial;
    if (offThisThread) {
        // A copy of its own that never writes: the first baseline is written
        // on this thread only.
        auto baseline = std::make_shared<ScanSnapshotStore>(*m_services.snapshotStore);
        baseline->setReadOnly(true);
        inputs.baseline = std::move(baseline);
    }
    return inputs;
}

void AppModel::applyScan(const ScanResult &result)
{
    ScanResult found = result;
    // The same grants and issues as shown: nothing to prepare.
    SharedGrant::Lineage adopted;
    if (m_scan->hasScanned() && adoptShownGrants(found.grants, m_scan->result().grants, &adopted)
        && sameScan(found, m_scan->result())) {
        applyUnchangedScan(found.generatedAt);
        return;
    }
    applyPreparedScan(PreparedScan::of(std::move(found), preparationInputs(false), adopted), m_scan->hasScanned());
}

void AppModel::applyPreparedScan(PreparedScan scan, bool differsFromShown)
{
    // The same grants and issues as shown: whatever else a full apply would
    // find comes from outside the result.
    if (!differsFromShown && m_scan->hasScanned() && sameScan(scan.result, m_scan->result())) {
        applyUnchangedScan(scan.result.generatedAt);
        return;
    }
    // As setResult and rebuildMissingCache would make them.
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
    m_scan->setResult(std::move(scan.result));
    m_trust->rebuildTrustCache();
    takeScanChanges(scan);
    if (m_selection->selectedGrantID() && !displayGrantIndex().contains(*m_selection->selectedGrantID()))
        m_selection->setSelectedGrantID(std::nullopt);
    detectAndNotifyNewGrants(scan.grantedKeys);
    m_scan->setHasScanned(true);
    m_scan->setIsScanning(false);
}

void AppModel::applyUnchangedScan(const QString &generatedAt)
{
    // As a full apply would stamp it; nothing on screen shows it.
    m_scan->stampResult(generatedAt);

    // Apps deleted or installed since: the same paths, looked at again.
    const bool missingChanged = missingPathLook()(m_missingPathCache);
    if (missingChanged)
        dropGroupings(true);
    // Trust of an app missing on two scans running ends, so a scan counts.
    if (m_trust->recordMissingTrustedApps())
        m_trust->rebuildTrustedAppKeys();
    if (m_baselineComparisonFailed || FileStamp::of(m_services.snapshotStore->fileURL()) != m_baselineStamp)
        updateScanChanges();
    if (missingChanged)
        scheduleListUpdate();
    else if (reviewDueChangedSinceListUpdate())
        scheduleListUpdate(grantListsPart);
    m_scan->setHasScanned(true);
    m_scan->setIsScanning(false);
}

bool AppModel::reviewDueChangedSinceListUpdate() const
{
    if (!m_listsUpdatedAt.isValid())
        return false;
    const QDateTime moment = now();
    const QTimeZone zone = m_journal->calendarZone();
    return std::any_of(m_journal->journalEntries().cbegin(), m_journal->journalEntries().cend(), [&](const JournalEntry &entry) {
        return entry.isReviewDue(m_listsUpdatedAt, zone) != entry.isReviewDue(moment, zone);
    });
}

void AppModel::updateScanChanges()
{
    // Taken after the comparison, which may write the first baseline.
    const auto stampBaseline = qScopeGuard([this] {
        m_baselineStamp = FileStamp::of(m_services.snapshotStore->fileURL());
    });
    m_baselineComparisonFailed = false;
    // A scan with issues is never compared.
    if (!m_scan->result().issues.isEmpty()) {
        m_scan->setChangeMarkers({});
        m_scan->setRemovedGrants({});
        m_scan->setSnapshotError(std::nullopt);
        return;
    }
    try {
        const ScanChanges changes = m_services.snapshotStore->compareWithBaseline(m_grantedGrants);
        m_scan->setChangeMarkers(changes.markers);
        m_scan->setRemovedGrants(changes.removed);
        m_scan->setSnapshotError(std::nullopt);
    } catch (const std::exception &error) {
        m_scan->setChangeMarkers({});
        m_scan->setRemovedGrants({});
        m_scan->setSnapshotError(snapshotFailure(error));
        m_baselineComparisonFailed = true;
    }
}

void AppModel::takeScanChanges(const PreparedScan &scan)
{
    // Compared here after all when it was left to this thread, or when the
    // baseline was written since it was read (Mark Reviewed, say).
    if (scan.comparison == PreparedScan::Comparison::onApply
        || FileStamp::of(m_services.snapshotStore->fileURL()) != scan.baselineStamp) {
        updateScanChanges();
        return;
    }
    m_baselineStamp = scan.baselineStamp;
    m_baselineComparisonFailed = scan.comparison == PreparedScan::Comparison::failed;
    if (!m_baselineComparisonFailed) {
        m_scan->setChangeMarkers(scan.changes.markers);
        m_scan->setRemovedGrants(scan.changes.removed);
        m_scan->setSnapshotError(std::nullopt);
        return;
    }
    m_scan->setChangeMarkers({});
    m_scan->setRemovedGrants({});
    try {
        std::rethrow_exception(scan.failure);
    } catch (const std::exception &error) {
        m_scan->setSnapshotError(snapshotFailure(error));
    } catch (...) {
        m_scan->setSnapshotError(QStringLiteral("Snapshot failed."));
    }
}

void AppModel::markReviewed()
{
    if (!m_scan->result().issues.isEmpty()) {
        m_grantActions->setActionMessage(QStringLiteral("Resolve scan issues before marking this scan reviewed."));
        return;
    }
    try {
        m_services.snapshotStore->saveBaseline(m_grantedGrants);
    } catch (const std::exception &error) {
        m_scan->setSnapshotError(snapshotFailure(error));
        return;
    }
    m_baselineStamp = FileStamp::of(m_services.snapshotStore->fileURL());
    m_scan->setChangeMarkers({});
    m_scan->setRemovedGrants({});
    m_scan->setSnapshotError(std::nullopt);
    m_grantActions->setActionMessage(QStringLiteral("Current scan marked reviewed."));
}

void AppModel::rebuildMissingCache()
{
    m_missingPathCache = missingPathsOf(m_displayGrants, missingPathLook());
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
    const QList<QString> &keys = granted.keys;
    QSet<QString> failed(m_scan->result().unreadSources.cbegin(), m_scan->result().unreadSources.cend());
    for (const ScanIssue &issue : std::as_const(m_scan->result().issues))
        failed.insert(issue.sourceDatabase);
    for (const QString &source : std::as_const(failed)) {
        const auto kept = m_knownGrantKeysBySource.constFind(source);
        if (kept == m_knownGrantKeysBySource.constEnd())
            continue;
        currentBySource[source].unite(*kept);
    }

    if (!m_watchInitialized) {
        m_watchInitialized = true;
        m_neverReadSources = failed;
    } else if (m_settings->notifyOnNewGrants()) {
        QSet<QString> notified;
        for (qsizetype i = 0; i < m_grantedGrants.size(); ++i) {
            const QString &key = keys.at(i);
            const Grant &grant = m_grantedGrants.at(i);
            if (isKnownGrantKey(key, grant.sourceDatabase))
                continue;
            // A store read for the first time holds what it always held.
            if (m_neverReadSources.contains(grant.sourceDatabase))
                continue;
            if (m_trust->fullyTrustedAppKeys().contains(grant.app.bestIdentifier()))
                continue;
            if (notified.contains(key))
                continue;
            notified.insert(key);
            m_services.notifications->notifyNewGrant(grant.app.bestDisplayName(), grant.permission, key);
        }
    }
    m_neverReadSources.intersect(failed);
    m_knownGrantKeysBySource = std::move(currentBySource);
}

bool AppModel::isKnownGrantKey(const QString &key, const QString &source) const
{
    // Its own store first: there nearly every key is found.
    const auto own = m_knownGrantKeysBySource.constFind(source);
    if (own != m_knownGrantKeysBySource.constEnd() && own->contains(key))
        return true;
    for (auto it = m_knownGrantKeysBySource.cbegin(); it != m_knownGrantKeysBySource.cend(); ++it) {
        if (it != own && it->contains(key))
            return true;
    }
    return false;
}

QSet<QString> AppModel::knownGrantKeys() const
{
    QSet<QString> keys;
    for (const QSet<QString> &ofStore : m_knownGrantKeysBySource)
        keys.unite(ofStore);
    return keys;
}


std::optional<GrantChangeKind> AppModel::changeKind(const Grant &grant) const
{
    return changeKindOf(m_scan->changeMarkers(), grant);
}

bool AppModel::isMissingAppOrFile(const Grant &grant) const
{
    return isMissingPath(grant.app.path, m_missingPathCache, m_services.pathExists);
}

MissingPathLook AppModel::missingPathLook() const
{
    if (m_pathsOnDisk)
        return [](QHash<QString, bool> &missing) { return refreshMissingPathsOnDisk(missing); };
    // The check copied: the look may run on a scan's thread.
    return [exists = m_services.pathExists](QHash<QString, bool> &missing) {
        return refreshMissingPaths(missing, [&exists](const QString &path) { return !exists(path); });
    };
}

QList<Grant> AppModel::visibleGrants() const
{
    // The permission list's rows, less the apps the user trusts when asked to hide them.
    QList<Grant> grants = permissionAuditGrants();
    if (m_settings->hideTrustedApps()) {
        grants.removeIf([this](const Grant &grant) { return m_trust->trustedAppKeys().contains(grant.app.bestIdentifier()); });
    }
    return grants;
}

bool AppModel::filterMatches(const Grant &grant, GrantFilter filter) const
{
    // Only the journal filters need the grant's entry; the others skip its lookup.
    switch (filter) {
    case GrantFilter::all: return true;
    case GrantFilter::changes: return changeKind(grant).has_value();
    case GrantFilter::missingApp: return isMissingAppOrFile(grant);
    case GrantFilter::needsNote: return m_journal->entry(grant).note.trimmed().isEmpty();
    case GrantFilter::reviewDue: return m_journal->entry(grant).isReviewDue(now(), m_journal->calendarZone());
    case GrantFilter::reviewLater: return m_journal->entry(grant).status == JournalStatus::reviewLater;
    case GrantFilter::removeSoon: return m_journal->entry(grant).status == JournalStatus::removeSoon;
    case GrantFilter::highRisk: return grant.riskBand() == RiskBand::high;
    }
    return false;
}

QList<Grant> AppModel::filteredGrants() const
{
    QList<Grant> grants;
    const QList<qsizetype> places = filteredPlaces();
    grants.reserve(places.size());
    for (const qsizetype place : places)
        grants.append(m_displayGrants.at(place));
    return grants;
}

QList<qsizetype> AppModel::filteredPlaces() const
{
    // The order is stable: the shown grants sorted, then searched, come in
    // the order of those searched, then sorted.
    QList<qsizetype> places = sortedPlaces(m_displayGrants, m_selection->selectedSort(), m_scan->changeMarkers());
    const SearchMatcher search(m_selection->searchText());
    const GrantFilter filter = m_selection->selectedFilter();
    places.removeIf([&](qsizetype place) {
        const Grant &grant = m_displayGrants.at(place);
        return !filterMatches(grant, filter) || !search.matches(grant);
    });
    return places;
}

std::optional<Grant> AppModel::displayedGrant(const QString &grantID) const
{
    const QHash<QString, qsizetype> &index = displayGrantIndex();
    const auto it = index.constFind(grantID);
    if (it == index.constEnd())
        return std::nullopt;
    return m_displayGrants.at(*it);
}

const QHash<QString, qsizetype> &AppModel::displayGrantIndex() const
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

std::optional<Grant> AppModel::selectedGrant() const
{
    const std::optional<QString> &id = m_selection->selectedGrantID();
    return id ? displayedGrant(*id) : std::nullopt;
}

// --- section lists and scan-state flags -----------------------------------------

QList<Grant> AppModel::recentGrants() const
{
    return searched(recentSectionGrants(rowContext(), m_grantedGrants, grantVisibility()),
                    SearchMatcher(m_selection->searchText()));
}

QList<Grant> AppModel::needsAttentionGrants() const
{
    return searched(needsAttentionSectionGrants(rowContext(), m_grantedGrants, grantVisibility()),
                    SearchMatcher(m_selection->searchText()));
}

QList<Grant> AppModel::highRiskGrants() const
{
    return searched(highRiskSectionGrants(rowContext(), m_grantedGrants, grantVisibility()),
                    SearchMatcher(m_selection->searchText()));
}

QList<Grant> AppModel::missingGrants() const
{
    if (m_settings->hideDeletedApps())
        return {};
    QList<Grant> grants;
    for (const Grant &grant : std::as_const(m_grantedGrants)) {
        if (isMissingAppOrFile(grant))
            grants.append(grant);
    }
    return grants;
}

qsizetype AppModel::missingGrantCount() const
{
    if (m_settings->hideDeletedApps())
        return 0;
    return std::count_if(m_grantedGrants.cbegin(), m_grantedGrants.cend(),
                         [this](const Grant &grant) { return isMissingAppOrFile(grant); });
}

GrantVisibility AppModel::grantVisibility() const
{
    return GrantVisibility{m_settings->showAllPermissions(), m_settings->hideDeletedApps(), m_settings->hideTrustedApps()};
}

// --- app and permission groups ---------------------------------------------------

void AppModel::dropGroupings(bool permissionsOnly)
{
    ++m_groupingGeneration;
    if (!permissionsOnly)
        m_appGroups.reset();
    m_permissionGroups.reset();
}

QList<AppGroup> AppModel::appGroups() const
{
    if (!m_appGroups)
        m_appGroups = groupApps(m_displayGrants, m_settings->showAllPermissions());
    return *m_appGroups;
}

QList<AppGroup> AppModel::filteredAppGroups() const
{
    return searched(listedAppGroups(rowContext(), appGroups(), grantVisibility(), m_selection->appsHighRiskOnly()),
                    SearchMatcher(m_selection->searchText()));
}

std::optional<AppGroup> AppModel::selectedAppGroup() const
{
    std::optional<QString> key = m_selection->selectedAppKey();
    if (!key) {
        const QList<AppGroup> filtered = filteredAppGroups();
        if (filtered.isEmpty())
            return std::nullopt;
        key = filtered.first().id;
    }
    // Looked up unfiltered: a selected app the filters hide stays shown.
    return groupWithId(appGroups(), *key);
}

QList<Grant> AppModel::permissionAuditGrants() const
{
    return qm::permissionAuditGrants(m_grantedGrants, m_settings->showAllPermissions(), m_settings->hideDeletedApps(),
                                     [this](const Grant &grant) { return isMissingAppOrFile(grant); });
}

QList<PermissionGroup> AppModel::permissionGroups() const
{
    // Sharing the granted grants, as a scan's groupings do.
    if (!m_permissionGroups)
        m_permissionGroups = groupPermissions(
            qm::permissionAuditGrants(m_grantedGrants.shared(), m_settings->showAllPermissions(),
                                      m_settings->hideDeletedApps(),
                                      [this](const Grant &grant) { return isMissingAppOrFile(grant); }));
    return *m_permissionGroups;
}

QList<PermissionGroup> AppModel::filteredPermissionGroups() const
{
    return searched(permissionGroups(), SearchMatcher(m_selection->searchText()));
}

std::optional<PermissionGroup> AppModel::selectedPermissionGroup() const
{
    const QList<PermissionGroup> groups = permissionGroups();
    std::optional<QString> key = m_selection->selectedPermissionService();
    if (!key) {
        if (groups.isEmpty())
            return std::nullopt;
        key = groups.first().id;
    }
    const auto it = std::find_if(groups.cbegin(), groups.cend(),
                                 [&key](const PermissionGroup &g) { return g.id == *key; });
    return it == groups.cend() ? std::nullopt : std::optional<PermissionGroup>(*it);
}

// --- trusted app lists -------------------------------------------------------------

bool AppModel::isDownloadedApp(const AppGroup &group) const
{
    return qm::isDownloadedApp(rowContext(), group);
}

QList<FullyTrustableApp> AppModel::fullyTrustableApps() const
{
    return qm::fullyTrustableApps(rowContext(), appGroups());
}

QString AppModel::displayName(const QString &appKey) const
{
    return appRecord(appGroups(), m_grantedGrants, appKey).name;
}

std::optional<QString> AppModel::path(const QString &appKey) const
{
    return appRecord(appGroups(), m_grantedGrants, appKey).path;
}

QList<AppGroup> AppModel::trustedAppGroups() const
{
    const QList<AppGroup> all = appGroups();
    QList<AppGroup> groups;
    for (const AppGroup &group : all) {
        if (m_trust->isTrusted(group.id))
            groups.append(group);
    }
    return groups;
}

std::optional<AppGroup> AppModel::selectedTrustedAppGroup() const
{
    const QList<AppGroup> groups = appGroups();
    std::optional<QString> key = m_selection->selectedTrustedAppKey();
    if (!key) {
        const auto first = std::find_if(groups.cbegin(), groups.cend(),
                                        [this](const AppGroup &g) { return m_trust->isTrusted(g.id); });
        if (first == groups.cend())
            return std::nullopt;
        key = first->id;
    }
    return groupWithId(groups, *key);
}

void AppModel::scheduleListUpdate(int parts)
{
    m_staleLists |= parts;
    m_searchStale = m_searchStale || parts == 0;
    postListUpdate();
}

void AppModel::scheduleDetailUpdate(int panes)
{
    m_staleDetails |= panes;
    postListUpdate();
}

void AppModel::postListUpdate()
{
    if (m_listUpdatePending)
        return;
    m_listUpdatePending = true;
    // An update run meanwhile by a direct call leaves nothing for this one.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_listUpdatePending)
                updateListModels();
        },
        Qt::QueuedConnection);
}

RowContext AppModel::rowContext() const
{
    return RowContext{m_journal->journalEntries(),
                      m_scan->changeMarkers(),
                      m_missingPathCache,
                      m_services.pathExists,
                      m_trust->trustedAppKeys(),
                      m_trust->fullyTrustedAppKeys(),
                      m_trust->securityTrustedApps(),
                      now(),
                      m_journal->calendarZone(),
                      [this](const Grant &grant) { return m_grantActions->canReset(grant); },
                      m_services.config.extensionsEnabled ? &m_extensions->extensions() : nullptr};
}

void AppModel::updateSecurityCheckup()
{
    const RowContext context = rowContext();
    const QSet<QString> holders = appKeys(appGroups());
    m_lists->securityCheckup()->setLists(int(securityCheckupApps().size()),
                                installedAppRows(context, appsNeedingLook(), holders),
                                installedAppRows(context, appsTrustedByYou(), holders),
                                installedAppRows(context, verifiedApps(), holders));
}

void AppModel::updatePermissionLists(const SearchMatcher &search)
{
    const QList<PermissionGroupSummary> filtered = searchedSummaries(m_unsearched.permissionGroups, search);
    m_lists->filteredPermissionGroupsModel()->setRows(filtered);
    m_lists->permissionListModel()->setRows(PermissionListModel::rowsFor(filtered, m_selection->searchText(), config().appStoreMode));
}

void AppModel::updateDetails(int panes, const std::optional<AppGroup> &firstListedApp)
{
    const RowContext context = rowContext();
    if (panes & appDetailPane) {
        // With no app picked the Apps detail shows the first listed, the group
        // its unfiltered lookup would find.
        m_selectedAppDetail->show(
            appDetailContent(context, m_selection->selectedAppKey() ? selectedAppGroup() : firstListedApp));
    }
    if (panes & trustedAppDetailPane)
        m_selectedTrustedAppDetail->show(appDetailContent(context, selectedTrustedAppGroup()));
    if (panes & permissionDetailPane) {
        // Shown unfiltered: the search text alone leaves it.
        const std::optional<PermissionGroup> shown = selectedPermissionGroup();
        // Without a stored key the shown group is the first one, so its key is the list's.
        const std::optional<QString> key = m_selection->selectedPermissionService()
            ? m_selection->selectedPermissionService()
            : (shown ? std::optional<QString>(shown->id) : std::nullopt);
        m_selectedPermission->set(key, shown, shown ? grantRows(context, shown->grants) : QList<GrantRow>());
    }
}

void AppModel::updateListModels()
{
    m_listUpdatePending = false;
    const int stale = std::exchange(m_staleLists, 0);
    int details = std::exchange(m_staleDetails, 0);
    // Called with nothing marked, the lists are filtered again as a search would.
    const bool searchChanged = std::exchange(m_searchStale, false) || (stale == 0 && details == 0);
    const RowContext context = rowContext();
    const GrantVisibility visibility = grantVisibility();
    if (stale & grantListsPart) {
        m_listsUpdatedAt = now();
        m_listedJournal = m_journal->journalEntries();
        if (!m_grantedByRisk)
            m_grantedByRisk = grantsByRisk(m_grantedGrants);
        SectionGrantRows rows = sectionGrantRows(context, *m_grantedByRisk, visibility);
        m_unsearched.recent = identified(*m_lists->recentGrantsModel(), std::move(rows.recent));
        m_unsearched.needsAttention = identified(*m_lists->needsAttentionGrantsModel(), std::move(rows.needsAttention));
        m_unsearched.highRisk = identified(*m_lists->highRiskGrantsModel(), std::move(rows.highRisk));
    }
    if (stale & appListsPart) {
        m_unsearched.appGroups = identified(
            *m_lists->filteredAppGroupsModel(),
            appGroupRows(context, listedAppGroups(context, appGroups(), visibility, m_selection->appsHighRiskOnly())));
        m_lists->trustedAppGroupsModel()->setRows(appGroupRows(context, trustedAppGroups()));
    }
    if (stale & permissionListsPart)
        m_unsearched.permissionGroups = permissionGroups();
    if (stale & securityCheckupPart)
        updateSecurityCheckup();
    if (stale & fullyTrustedPart)
        m_lists->fullyTrustedAppsModel()->setRows(fullyTrustedApps());
    if (stale & (grantListsPart | appListsPart | permissionListsPart))
        details = appDetailPane | trustedAppDetailPane | permissionDetailPane;

    const SearchMatcher search(m_selection->searchText());
    if (searchChanged || (stale & grantListsPart)) {
        setIdentifiedRows(*m_lists->recentGrantsModel(), matchingRows(m_unsearched.recent, search));
        setIdentifiedRows(*m_lists->needsAttentionGrantsModel(), matchingRows(m_unsearched.needsAttention, search));
        setIdentifiedRows(*m_lists->highRiskGrantsModel(), matchingRows(m_unsearched.highRisk, search));
    }
    if (searchChanged || (stale & appListsPart)) {
        setIdentifiedRows(*m_lists->filteredAppGroupsModel(), matchingRows(m_unsearched.appGroups, search));
        // The Apps detail follows the list when no app is picked. A picked
        // app and the other details do not depend on it.
        if (!m_selection->selectedAppKey())
            details |= appDetailPane;
    }
    if (searchChanged || (stale & permissionListsPart))
        updatePermissionLists(search);
    std::optional<AppGroup> firstListed;
    if ((details & appDetailPane) && !m_selection->selectedAppKey() && !m_lists->filteredAppGroupsModel()->rows().isEmpty())
        firstListed = m_lists->filteredAppGroupsModel()->rows().first().group;
    updateDetails(details, firstListed);
    if (searchChanged || stale)
        emit m_lists->listsUpdated();
}


QList<InstalledApp> AppModel::securityCheckupApps() const
{
    if (!m_services.config.defaultMacAppsOnly)
        return m_scan->installedApps();
    QList<InstalledApp> apps;
    for (const InstalledApp &app : std::as_const(m_scan->installedApps())) {
        if (DefaultMacApps::isDefaultMacApp(app))
            apps.append(app);
    }
    return apps;
}

QList<InstalledApp> AppModel::appsNeedingLook() const
{
    QList<InstalledApp> apps;
    for (const InstalledApp &app : securityCheckupApps()) {
        if (!app.signature.isTrustworthy() && !m_trust->isSecurityTrusted(app))
            apps.append(app);
    }
    return apps;
}

QList<InstalledApp> AppModel::appsTrustedByYou() const
{
    QList<InstalledApp> apps;
    for (const InstalledApp &app : securityCheckupApps()) {
        if (!app.signature.isTrustworthy() && m_trust->isSecurityTrusted(app))
            apps.append(app);
    }
    return apps;
}

QList<InstalledApp> AppModel::verifiedApps() const
{
    QList<InstalledApp> apps;
    for (const InstalledApp &app : securityCheckupApps()) {
        if (app.signature.isTrustworthy())
            apps.append(app);
    }
    return apps;
}

QList<FullyTrustableApp> AppModel::fullyTrustedApps() const
{
    return qm::fullyTrustedApps(m_trust->fullyTrustedAppKeys(), appGroups(), m_grantedGrants);
}

QString AppModel::markdownReport() const
{
    const QDateTime moment = now();
    const QTimeZone zone = m_journal->calendarZone();
    MarkdownReportContent content{m_scan->result().generatedAt, m_selection->selectedFilter(), m_selection->selectedSort(), {}, m_scan->removedGrants()};
    const QList<qsizetype> places = filteredPlaces();
    content.rows.reserve(places.size());
    for (const qsizetype place : places) {
        const Grant &grant = m_displayGrants.at(place);
        const JournalEntry journal = m_journal->entry(grant);
        content.rows.append({&grant, journal, changeKind(grant), journal.isReviewDue(moment, zone), isMissingAppOrFile(grant)});
    }
    return qm::markdownReport(content);
}

void AppModel::updateSelectedGrantDetail()
{
    const auto grant = selectedGrant();
    if (!grant) {
        m_selectedGrantDetail->clear();
        return;
    }
    m_selectedGrantDetail->show(*grant, m_journal->entry(*grant),
                                {isMissingAppOrFile(*grant), m_grantActions->canReveal(grant->id()), m_grantActions->canResetPermission(grant->id())});
}
} // namespace qm
