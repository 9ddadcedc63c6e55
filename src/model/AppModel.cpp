#include "AppModel.h"

#include "JournalStore.h"
#include "MissingPaths.h"
#include "NotificationManager.h"
#include "Paths.h"
#include "ScanSnapshotStore.h"
#include "StoreError.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace qm {

namespace {

// Stores a value and announces it when it changed.
template <typename T, typename Signal>
void assign(AppModel *model, T &field, const T &value, Signal signal)
{
    if (field == value)
        return;
    field = value;
    emit(model->*signal)();
}

QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

std::optional<QString> textFromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

QStringList sortedList(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

} // namespace

AppModel::AppModel(QObject *parent) : AppModel(AppModelServices::standard(), parent) {}

AppModel::AppModel(AppModelServices services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    if (!m_services.pathExists)
        m_services.pathExists = &pathExistsOnDisk;
    AppTrust::Inputs trustInputs;
    trustInputs.scannedGrants = [this]() -> const QList<Grant> & { return m_result.grants; };
    trustInputs.grantedGrants = [this]() -> const QList<Grant> & { return m_grantedGrants; };
    trustInputs.isMissingAppOrFile = [this](const Grant &grant) { return isMissingAppOrFile(grant); };
    m_trust = new AppTrust(m_services.defaults, std::move(trustInputs), this);
    connect(m_trust, &AppTrust::trustedAppKeysChanged, this, &AppModel::trustedAppKeysChanged);
    connect(m_trust, &AppTrust::fullyTrustedAppKeysChanged, this, &AppModel::fullyTrustedAppKeysChanged);
    connect(m_trust, &AppTrust::settingsWritten, this, &AppModel::noteSettingsWrite);
    m_productPages = new ProductPages(m_services.productWebSite, m_services.workspace, this);
    setUpActions();
    start();
}

AppModel::~AppModel() = default;

void AppModel::start()
{
    // Screenshot mode persists nothing: every store it could write is closed.
    if (screenshotMode()) {
        m_services.defaults->setReadOnly(true);
        m_services.journalStore->setReadOnly(true);
        m_services.snapshotStore->setReadOnly(true);
    }
    if (m_services.config.appStoreMode)
        m_viewMode = SidebarItem::securityCheckup;

    // First values are stored without their change handlers: nothing is written back.
    const UserDefaults &defaults = *m_services.defaults;
    m_notifyOnNewGrants = defaults.boolForKey(notifyOnNewGrantsKey);
    m_advancedActionsEnabled = defaults.boolForKey(advancedActionsEnabledKey);
    m_hideDeletedApps = defaults.boolForKey(hideDeletedAppsKey);
    m_hideTrustedApps = defaults.boolForKey(hideTrustedAppsKey);
    m_showAllPermissions = defaults.boolForKey(showAllPermissionsKey);
    m_hasCompletedOnboarding = defaults.boolForKey(hasCompletedOnboardingKey);
    m_isShowingOnboarding = !m_hasCompletedOnboarding;
    // Until the first write moves it aside, the unreadable file stays untouched.
    if (const auto failure = defaults.readFailure(); failure && !screenshotMode())
        m_settingsError = QStringLiteral("Settings load failed: ") + *failure;

    loadTrustedApps();
    loadFullyTrusted();
    m_trust->loadMissingTrustedLastScan();
    if (const auto marks = defaults.stringArrayForKey(securityTrustedAppsKey))
        m_securityTrustedApps = QSet<QString>(marks->cbegin(), marks->cend());

    if (screenshotMode()) {
        setHasCompletedOnboarding(true);
        setIsShowingOnboarding(false);
        setHideDeletedApps(false);
        setHideTrustedApps(false);
        setShowAllPermissions(false);
        setAppsHighRiskOnly(false);
        applyDemoScreenshotData();
        applyDemoSelection(m_viewMode);
        return;
    }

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
    loadJournal();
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

void AppModel::writeBool(const QString &key, bool value)
{
    noteSettingsWrite(m_services.defaults->setBool(key, value));
}

// The value stays in effect for the session either way; a later good write
// stores it too.
void AppModel::noteSettingsWrite(const std::optional<QString> &failure)
{
    if (failure) {
        setSettingsError(QStringLiteral("Settings save failed: ") + *failure);
    } else if (const auto movedTo = m_services.defaults->unreadableFileMovedTo()) {
        setSettingsError(QStringLiteral("Settings load failed: the unreadable settings file was kept as \"%1\" and "
                                        "new settings were started.")
                             .arg(*movedTo));
    } else {
        setSettingsError(std::nullopt);
    }
}

// --- published state -----------------------------------------------------------

void AppModel::setResult(const ScanResult &result)
{
    m_result = result;
    rebuildDisplayGrants();
    emit resultChanged();
}

void AppModel::setExtensions(const QList<InstalledExtension> &extensions)
{
    assign(this, m_extensions, extensions, &AppModel::extensionsChanged);
}

void AppModel::setExtensionGrouping(ExtensionGrouping grouping)
{
    if (m_extensionGrouping == grouping)
        return;
    m_extensionGrouping = grouping;
    emit extensionGroupingChanged();
    // A new grouping of the listed extensions starts at its first group;
    // with none listed, a stored pick is kept.
    if (!m_extensions.isEmpty())
        setSelectedExtensionGroupID(std::nullopt);
}

void AppModel::setSelectedExtensionGroupID(const std::optional<QString> &id)
{
    assign(this, m_selectedExtensionGroupID, id, &AppModel::selectedExtensionGroupIDChanged);
}

void AppModel::setSignatures(const QHash<QString, CodeSignature> &signatures)
{
    assign(this, m_signatures, signatures, &AppModel::signaturesChanged);
}

void AppModel::setInstalledApps(const QList<InstalledApp> &apps)
{
    assign(this, m_installedApps, apps, &AppModel::installedAppsChanged);
}

void AppModel::setIsScanningApps(bool value)
{
    assign(this, m_isScanningApps, value, &AppModel::isScanningAppsChanged);
}

void AppModel::setSecurityTrustedApps(const QSet<QString> &keys)
{
    assign(this, m_securityTrustedApps, keys, &AppModel::securityTrustedAppsChanged);
}

void AppModel::setIsScanning(bool value)
{
    assign(this, m_isScanning, value, &AppModel::isScanningChanged);
    updateScanProgress();
}

void AppModel::setHasScanned(bool value)
{
    assign(this, m_hasScanned, value, &AppModel::hasScannedChanged);
}

void AppModel::setSelectedFilter(GrantFilter filter)
{
    assign(this, m_selectedFilter, filter, &AppModel::selectedFilterChanged);
}

void AppModel::setSelectedSort(GrantSort sort)
{
    assign(this, m_selectedSort, sort, &AppModel::selectedSortChanged);
}

void AppModel::setSelectedGrantID(const std::optional<QString> &id)
{
    assign(this, m_selectedGrantID, id, &AppModel::selectedGrantIDChanged);
}

void AppModel::setSearchText(const QString &text)
{
    assign(this, m_searchText, text, &AppModel::searchTextChanged);
}

void AppModel::setViewMode(SidebarItem mode)
{
    assign(this, m_viewMode, mode, &AppModel::viewModeChanged);
    // The advanced settings sheet belongs to the Settings pane: leaving the
    // section puts it away.
    if (m_viewMode != SidebarItem::settings)
        setIsShowingAdvanced(false);
    applyDemoSelection(m_viewMode);
}

void AppModel::setSelectedAppKey(const std::optional<QString> &key)
{
    assign(this, m_selectedAppKey, key, &AppModel::selectedAppKeyChanged);
}

void AppModel::setSelectedPermissionService(const std::optional<QString> &service)
{
    assign(this, m_selectedPermissionService, service, &AppModel::selectedPermissionServiceChanged);
}

void AppModel::setAppsHighRiskOnly(bool value)
{
    assign(this, m_appsHighRiskOnly, value, &AppModel::appsHighRiskOnlyChanged);
}

void AppModel::setJournalEntries(const QMap<QString, JournalEntry> &entries)
{
    assign(this, m_journalEntries, entries, &AppModel::journalEntriesChanged);
}

void AppModel::setChangeMarkers(const QMap<QString, GrantChangeKind> &markers)
{
    assign(this, m_changeMarkers, markers, &AppModel::changeMarkersChanged);
}

void AppModel::setRemovedGrants(const QList<GrantSnapshotEntry> &removed)
{
    if (m_removedGrants == removed)
        return;
    m_removedGrants = removed;
    m_removedGrantsModel->setRows(removed);
    emit removedGrantsChanged();
}

void AppModel::setJournalError(const std::optional<QString> &error)
{
    assign(this, m_journalError, error, &AppModel::journalErrorChanged);
}

void AppModel::setSnapshotError(const std::optional<QString> &error)
{
    assign(this, m_snapshotError, error, &AppModel::snapshotErrorChanged);
}

void AppModel::setSettingsError(const std::optional<QString> &error)
{
    assign(this, m_settingsError, error, &AppModel::settingsErrorChanged);
}

void AppModel::setActionMessage(const std::optional<QString> &message)
{
    assign(this, m_actionMessage, message, &AppModel::actionMessageChanged);
}

// The persisted Booleans write on every assignment, also when nothing changed.
void AppModel::setNotifyOnNewGrants(bool value)
{
    assign(this, m_notifyOnNewGrants, value, &AppModel::notifyOnNewGrantsChanged);
    writeBool(notifyOnNewGrantsKey, m_notifyOnNewGrants);
}

void AppModel::setAdvancedActionsEnabled(bool value)
{
    assign(this, m_advancedActionsEnabled, value, &AppModel::advancedActionsEnabledChanged);
    writeBool(advancedActionsEnabledKey, m_advancedActionsEnabled);
}

void AppModel::setHideDeletedApps(bool value)
{
    if (value != m_hideDeletedApps)
        dropGroupings(true);
    assign(this, m_hideDeletedApps, value, &AppModel::hideDeletedAppsChanged);
    writeBool(hideDeletedAppsKey, m_hideDeletedApps);
}

void AppModel::setHideTrustedApps(bool value)
{
    assign(this, m_hideTrustedApps, value, &AppModel::hideTrustedAppsChanged);
    writeBool(hideTrustedAppsKey, m_hideTrustedApps);
}

void AppModel::setShowAllPermissions(bool value)
{
    if (value != m_showAllPermissions)
        dropGroupings();
    assign(this, m_showAllPermissions, value, &AppModel::showAllPermissionsChanged);
    writeBool(showAllPermissionsKey, m_showAllPermissions);
}

void AppModel::setHasCompletedOnboarding(bool value)
{
    assign(this, m_hasCompletedOnboarding, value, &AppModel::hasCompletedOnboardingChanged);
    writeBool(hasCompletedOnboardingKey, m_hasCompletedOnboarding);
}

void AppModel::setSelectedTrustedAppKey(const std::optional<QString> &key)
{
    assign(this, m_selectedTrustedAppKey, key, &AppModel::selectedTrustedAppKeyChanged);
}

void AppModel::setIsShowingOnboarding(bool value)
{
    assign(this, m_isShowingOnboarding, value, &AppModel::isShowingOnboardingChanged);
}

void AppModel::setIsShowingCleanupHelp(bool value)
{
    assign(this, m_isShowingCleanupHelp, value, &AppModel::isShowingCleanupHelpChanged);
}

void AppModel::setIsShowingCoverage(bool value)
{
    assign(this, m_isShowingCoverage, value, &AppModel::isShowingCoverageChanged);
}

void AppModel::setIsShowingAdvanced(bool value)
{
    assign(this, m_isShowingAdvanced, value, &AppModel::isShowingAdvancedChanged);
}

// --- QML-facing forms ------------------------------------------------------------

void AppModel::setExtensionGroupingRaw(const QString &raw)
{
    if (const auto grouping = extensionGroupingFromRawValue(raw))
        setExtensionGrouping(*grouping);
}

QVariant AppModel::selectedExtensionGroupIDVariant() const { return optionalText(m_selectedExtensionGroupID); }
void AppModel::setSelectedExtensionGroupIDVariant(const QVariant &value) { setSelectedExtensionGroupID(textFromVariant(value)); }
QStringList AppModel::securityTrustedAppsList() const { return sortedList(m_securityTrustedApps); }
QVariant AppModel::selectedGrantIDVariant() const { return optionalText(m_selectedGrantID); }
void AppModel::setSelectedGrantIDVariant(const QVariant &value) { setSelectedGrantID(textFromVariant(value)); }

void AppModel::setViewModeRaw(const QString &raw)
{
    // A selection of nothing (or of an unknown section) is ignored.
    if (const auto mode = Sidebar::fromRawValue(raw))
        setViewMode(*mode);
}

QVariant AppModel::selectedAppKeyVariant() const { return optionalText(m_selectedAppKey); }
void AppModel::setSelectedAppKeyVariant(const QVariant &value) { setSelectedAppKey(textFromVariant(value)); }
QVariant AppModel::selectedPermissionServiceVariant() const { return optionalText(m_selectedPermissionService); }
void AppModel::setSelectedPermissionServiceVariant(const QVariant &value) { setSelectedPermissionService(textFromVariant(value)); }
QVariant AppModel::journalErrorVariant() const { return optionalText(m_journalError); }
QVariant AppModel::snapshotErrorVariant() const { return optionalText(m_snapshotError); }
QVariant AppModel::settingsErrorVariant() const { return optionalText(m_settingsError); }

QVariant AppModel::actionMessageVariant() const { return optionalText(m_actionMessage); }
void AppModel::setActionMessageVariant(const QVariant &value) { setActionMessage(textFromVariant(value)); }
QStringList AppModel::trustedAppKeysList() const { return sortedList(trustedAppKeys()); }
QStringList AppModel::fullyTrustedAppKeysList() const { return sortedList(fullyTrustedAppKeys()); }
QVariant AppModel::selectedTrustedAppKeyVariant() const { return optionalText(m_selectedTrustedAppKey); }
void AppModel::setSelectedTrustedAppKeyVariant(const QVariant &value) { setSelectedTrustedAppKey(textFromVariant(value)); }

// --- start-up operations ------------------------------------------------------------

const ScreenshotDataSet &AppModel::screenshotData()
{
    if (!m_screenshotData) {
        m_screenshotData = m_services.screenshotData ? m_services.screenshotData(now()) : ScreenshotDataSet{};
        // Its present paths decide which apps are missing.
        dropGroupings(true);
    }
    return *m_screenshotData;
}

void AppModel::applyDemoScreenshotData()
{
    m_screenshotData.reset(); // journal dates are relative to the moment it is read
    dropGroupings(true);
    const ScreenshotDataSet &data = screenshotData();
    setResult(data.scanResult);
    setInstalledApps(data.installedApps);
    setJournalEntries(data.journalEntries);
    setChangeMarkers(data.changeMarkers);
    setRemovedGrants(data.removedGrants);
    m_trust->useSnapshots(data.trustedPermissionSnapshots);
    setSecurityTrustedApps(data.securityTrustedAppKeys);
    rebuildMissingCache();
    rebuildTrustCache();
    m_knownGrantKeys.clear();
    m_knownGrantKeysBySource.clear();
    for (const Grant &grant : std::as_const(m_grantedGrants)) {
        m_knownGrantKeys.insert(grant.journalKey());
        m_knownGrantKeysBySource[grant.sourceDatabase].insert(grant.journalKey());
    }
    m_watchInitialized = true;
    setHasScanned(true);
    setIsScanning(false);
    setIsScanningApps(false);
}

void AppModel::applyDemoSelection(SidebarItem section)
{
    if (!screenshotMode())
        return;
    setSearchText(QString());
    const ScreenshotDataSet &data = screenshotData();
    switch (section) {
    case SidebarItem::apps:
        setSelectedAppKey(data.screenLensKey);
        break;
    case SidebarItem::permissions:
        setSelectedPermissionService(QStringLiteral("kTCCServiceAccessibility"));
        break;
    case SidebarItem::recentChanges:
        setSelectedGrantID(data.screenLensGrantID);
        break;
    case SidebarItem::needsAttention:
        setSelectedGrantID(data.retiredCaptureGrantID);
        break;
    case SidebarItem::highRisk:
        setSelectedGrantID(data.clipTapGrantID);
        break;
    case SidebarItem::trusted:
        setSelectedTrustedAppKey(data.backupVaultKey);
        break;
    case SidebarItem::securityCheckup:
    case SidebarItem::extensions:
    case SidebarItem::learn:
    case SidebarItem::settings:
        break;
    }
}

void AppModel::loadJournal()
{
    try {
        m_services.journalStore->load();
        setJournalEntries(m_services.journalStore->entries());
        setJournalError(std::nullopt);
    } catch (const StoreError &error) {
        setJournalError(QStringLiteral("Journal load failed: ") + error.description());
    } catch (const std::exception &error) {
        setJournalError(QStringLiteral("Journal load failed: ") + QString::fromLocal8Bit(error.what()));
    }
}

void AppModel::selectGrant(const QString &journalKey)
{
    for (const Grant &grant : std::as_const(m_displayGrants)) {
        if (grant.journalKey() == journalKey) {
            select(grant);
            return;
        }
    }
}

void AppModel::select(const Grant &grant)
{
    setSelectedGrantID(grant.id());
}

void AppModel::completeOnboarding()
{
    setHasCompletedOnboarding(true);
    setIsShowingOnboarding(false);
}

void AppModel::showOnboarding()
{
    setIsShowingOnboarding(true);
}

void AppModel::showCleanupHelp()
{
    setIsShowingCleanupHelp(true);
}

void AppModel::showCoverage()
{
    setIsShowingCoverage(true);
}

} // namespace qm
