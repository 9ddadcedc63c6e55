#pragma once

#include "AppConfig.h"
#include "AppGroup.h"
#include "AppGroupDetail.h"
#include "AppGroupListModel.h"
#include "AppModelServices.h"
#include "AppTrust.h"
#include "CodeSignature.h"
#include "ExtensionGroup.h"
#include "ExtensionGroupDetail.h"
#include "ExtensionGroupListModel.h"
#include "ExtensionGroups.h"
#include "ExtensionGrouping.h"
#include "FileStamp.h"
#include "FullyTrustableApp.h"
#include "FullyTrustableAppListModel.h"
#include "GrantActions.h"
#include "GrantChangeKind.h"
#include "GrantFilter.h"
#include "GrantListModel.h"
#include "GrantSnapshotEntry.h"
#include "GrantSort.h"
#include "InstalledApp.h"
#include "InstalledAppListModel.h"
#include "InstalledExtension.h"
#include "JournalEntry.h"
#include "PendingGrantAction.h"
#include "PermissionGroup.h"
#include "PermissionGroupListModel.h"
#include "PermissionListModel.h"
#include "PreparedScan.h"
#include "ProductPages.h"
#include "RemovedGrantListModel.h"
#include "RowContext.h"
#include "SavePanel.h"
#include "ScanResult.h"
#include "SearchedLists.h"
#include "SectionLists.h"
#include "SecurityCheckup.h"
#include "SelectedGrantDetail.h"
#include "SelectedPermission.h"
#include "SidebarItem.h"
#include "UnsearchedLists.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>

#include <atomic>
#include <memory>
#include <optional>

class QTimer;

namespace qm {

class SearchMatcher;

// The one model object: owns the scanners and stores, holds everything the
// window shows, and runs every user action. Lives on the GUI thread.
class AppModel : public QObject {
    Q_OBJECT

    // Published state. Optional texts reach QML as a string or null, sets as
    // sorted lists, enumerations as their raw values.
    Q_PROPERTY(qm::ScanResult result READ result WRITE setResult NOTIFY resultChanged)
    Q_PROPERTY(QList<qm::InstalledExtension> extensions READ extensions WRITE setExtensions NOTIFY extensionsChanged)
    Q_PROPERTY(QString extensionGrouping READ extensionGroupingRaw WRITE setExtensionGroupingRaw NOTIFY extensionGroupingChanged)
    Q_PROPERTY(QVariant selectedExtensionGroupID READ selectedExtensionGroupIDVariant WRITE setSelectedExtensionGroupIDVariant NOTIFY selectedExtensionGroupIDChanged)
    Q_PROPERTY(QHash<QString, qm::CodeSignature> signatures READ signatures WRITE setSignatures NOTIFY signaturesChanged)
    Q_PROPERTY(QList<qm::InstalledApp> installedApps READ installedApps WRITE setInstalledApps NOTIFY installedAppsChanged)
    Q_PROPERTY(bool isScanningApps READ isScanningApps WRITE setIsScanningApps NOTIFY isScanningAppsChanged)
    Q_PROPERTY(QStringList securityTrustedApps READ securityTrustedAppsList NOTIFY securityTrustedAppsChanged)
    Q_PROPERTY(bool isScanning READ isScanning WRITE setIsScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool hasScanned READ hasScanned WRITE setHasScanned NOTIFY hasScannedChanged)
    // The busy indicator: a scan the user asked for, or a timer's scan that
    // has run longer than scanProgressDelayMs.
    Q_PROPERTY(bool isShowingScanProgress READ isShowingScanProgress NOTIFY isShowingScanProgressChanged)
    Q_PROPERTY(QString selectedFilter READ selectedFilterRaw NOTIFY selectedFilterChanged)
    Q_PROPERTY(QString selectedSort READ selectedSortRaw NOTIFY selectedSortChanged)
    Q_PROPERTY(QVariant selectedGrantID READ selectedGrantIDVariant WRITE setSelectedGrantIDVariant NOTIFY selectedGrantIDChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString viewMode READ viewModeRaw WRITE setViewModeRaw NOTIFY viewModeChanged)
    Q_PROPERTY(QVariant selectedAppKey READ selectedAppKeyVariant WRITE setSelectedAppKeyVariant NOTIFY selectedAppKeyChanged)
    Q_PROPERTY(QVariant selectedPermissionService READ selectedPermissionServiceVariant WRITE setSelectedPermissionServiceVariant NOTIFY selectedPermissionServiceChanged)
    Q_PROPERTY(bool appsHighRiskOnly READ appsHighRiskOnly WRITE setAppsHighRiskOnly NOTIFY appsHighRiskOnlyChanged)
    Q_PROPERTY(QMap<QString, qm::JournalEntry> journalEntries READ journalEntries NOTIFY journalEntriesChanged)
    Q_PROPERTY(QMap<QString, qm::GrantChangeKind> changeMarkers READ changeMarkers NOTIFY changeMarkersChanged)
    Q_PROPERTY(QList<qm::GrantSnapshotEntry> removedGrants READ removedGrants NOTIFY removedGrantsChanged)
    Q_PROPERTY(QVariant journalError READ journalErrorVariant NOTIFY journalErrorChanged)
    Q_PROPERTY(QVariant snapshotError READ snapshotErrorVariant NOTIFY snapshotErrorChanged)
    Q_PROPERTY(QVariant settingsError READ settingsErrorVariant NOTIFY settingsErrorChanged)
    Q_PROPERTY(QVariant actionMessage READ actionMessageVariant WRITE setActionMessageVariant NOTIFY actionMessageChanged)
    Q_PROPERTY(bool notifyOnNewGrants READ notifyOnNewGrants WRITE setNotifyOnNewGrants NOTIFY notifyOnNewGrantsChanged)
    Q_PROPERTY(bool advancedActionsEnabled READ advancedActionsEnabled WRITE setAdvancedActionsEnabled NOTIFY advancedActionsEnabledChanged)
    Q_PROPERTY(bool hideDeletedApps READ hideDeletedApps WRITE setHideDeletedApps NOTIFY hideDeletedAppsChanged)
    Q_PROPERTY(bool hideTrustedApps READ hideTrustedApps WRITE setHideTrustedApps NOTIFY hideTrustedAppsChanged)
    Q_PROPERTY(bool showAllPermissions READ showAllPermissions WRITE setShowAllPermissions NOTIFY showAllPermissionsChanged)
    Q_PROPERTY(QStringList trustedAppKeys READ trustedAppKeysList NOTIFY trustedAppKeysChanged)
    Q_PROPERTY(QStringList fullyTrustedAppKeys READ fullyTrustedAppKeysList NOTIFY fullyTrustedAppKeysChanged)
    Q_PROPERTY(QVariant selectedTrustedAppKey READ selectedTrustedAppKeyVariant WRITE setSelectedTrustedAppKeyVariant NOTIFY selectedTrustedAppKeyChanged)
    Q_PROPERTY(bool isShowingOnboarding READ isShowingOnboarding WRITE setIsShowingOnboarding NOTIFY isShowingOnboardingChanged)
    Q_PROPERTY(bool isShowingCleanupHelp READ isShowingCleanupHelp WRITE setIsShowingCleanupHelp NOTIFY isShowingCleanupHelpChanged)
    Q_PROPERTY(bool isShowingCoverage READ isShowingCoverage WRITE setIsShowingCoverage NOTIFY isShowingCoverageChanged)
    Q_PROPERTY(bool isShowingAdvanced READ isShowingAdvanced WRITE setIsShowingAdvanced NOTIFY isShowingAdvancedChanged)
    Q_PROPERTY(bool hasCompletedOnboarding READ hasCompletedOnboarding WRITE setHasCompletedOnboarding NOTIFY hasCompletedOnboardingChanged)

public:
    // User-defaults keys.
    static inline const QString notifyOnNewGrantsKey = QStringLiteral("notifyOnNewGrants");
    static inline const QString advancedActionsEnabledKey = QStringLiteral("advancedActionsEnabled");
    static inline const QString hideDeletedAppsKey = QStringLiteral("hideDeletedApps");
    static inline const QString hideTrustedAppsKey = QStringLiteral("hideTrustedApps");
    static inline const QString showAllPermissionsKey = QStringLiteral("showAllPermissions");
    static inline const QString &trustedAppsKey = AppTrust::trustedAppsKey;
    static inline const QString &fullyTrustedAppsKey = AppTrust::fullyTrustedAppsKey;
    static inline const QString hasCompletedOnboardingKey = QStringLiteral("hasCompletedOnboarding");
    static inline const QString &missingTrustedLastScanKey = AppTrust::missingTrustedLastScanKey;
    static inline const QString securityTrustedAppsKey = QStringLiteral("securityTrustedApps");

    static constexpr int watchIntervalMs = 15000;
    static constexpr int scanProgressDelayMs = 1000;

    explicit AppModel(QObject *parent = nullptr);
    explicit AppModel(AppModelServices services, QObject *parent = nullptr);
    ~AppModel() override;

    const AppConfigValues &config() const { return m_services.config; }
    // How a click on a notice brings the window to the front; the window
    // supplies it once it exists.
    void setActivateWindow(std::function<void()> activate);
    // Whether the first scan still waits for startFirstScan().
    bool awaitsFirstScan() const { return m_awaitsFirstScan; }
    // Starts the first scan and the watch timer; later calls do nothing.
    void startFirstScan();

    // --- published state ---------------------------------------------------
    const ScanResult &result() const { return m_result; }
    void setResult(const ScanResult &result);
    const QList<InstalledExtension> &extensions() const { return m_extensions; }
    void setExtensions(const QList<InstalledExtension> &extensions);
    ExtensionGrouping extensionGrouping() const { return m_extensionGrouping; }
    void setExtensionGrouping(ExtensionGrouping grouping);
    const std::optional<QString> &selectedExtensionGroupID() const { return m_selectedExtensionGroupID; }
    void setSelectedExtensionGroupID(const std::optional<QString> &id);
    const QHash<QString, CodeSignature> &signatures() const { return m_signatures; }
    void setSignatures(const QHash<QString, CodeSignature> &signatures);
    const QList<InstalledApp> &installedApps() const { return m_installedApps; }
    void setInstalledApps(const QList<InstalledApp> &apps);
    bool isScanningApps() const { return m_isScanningApps; }
    void setIsScanningApps(bool value);
    const QSet<QString> &securityTrustedApps() const { return m_securityTrustedApps; }
    void setSecurityTrustedApps(const QSet<QString> &keys);
    bool isScanning() const { return m_isScanning; }
    void setIsScanning(bool value);
    bool hasScanned() const { return m_hasScanned; }
    void setHasScanned(bool value);
    bool isShowingScanProgress() const { return m_isShowingScanProgress; }
    GrantFilter selectedFilter() const { return m_selectedFilter; }
    void setSelectedFilter(GrantFilter filter);
    GrantSort selectedSort() const { return m_selectedSort; }
    void setSelectedSort(GrantSort sort);
    const std::optional<QString> &selectedGrantID() const { return m_selectedGrantID; }
    void setSelectedGrantID(const std::optional<QString> &id);
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    SidebarItem viewMode() const { return m_viewMode; }
    // Every assignment runs the section's preselection (screenshot mode only).
    void setViewMode(SidebarItem mode);
    const std::optional<QString> &selectedAppKey() const { return m_selectedAppKey; }
    void setSelectedAppKey(const std::optional<QString> &key);
    const std::optional<QString> &selectedPermissionService() const { return m_selectedPermissionService; }
    void setSelectedPermissionService(const std::optional<QString> &service);
    bool appsHighRiskOnly() const { return m_appsHighRiskOnly; }
    void setAppsHighRiskOnly(bool value);
    const QMap<QString, JournalEntry> &journalEntries() const { return m_journalEntries; }
    void setJournalEntries(const QMap<QString, JournalEntry> &entries);
    const QMap<QString, GrantChangeKind> &changeMarkers() const { return m_changeMarkers; }
    void setChangeMarkers(const QMap<QString, GrantChangeKind> &markers);
    const QList<GrantSnapshotEntry> &removedGrants() const { return m_removedGrants; }
    void setRemovedGrants(const QList<GrantSnapshotEntry> &removed);
    const std::optional<QString> &journalError() const { return m_journalError; }
    void setJournalError(const std::optional<QString> &error);
    const std::optional<QString> &snapshotError() const { return m_snapshotError; }
    void setSnapshotError(const std::optional<QString> &error);
    // Why the settings file could not be read or the last setting not stored.
    const std::optional<QString> &settingsError() const { return m_settingsError; }
    void setSettingsError(const std::optional<QString> &error);
    const std::optional<PendingGrantAction> &pendingAction() const { return m_grantActions->pendingAction(); }
    const std::optional<QString> &actionMessage() const { return m_actionMessage; }
    void setActionMessage(const std::optional<QString> &message);
    bool notifyOnNewGrants() const { return m_notifyOnNewGrants; }
    void setNotifyOnNewGrants(bool value);
    bool advancedActionsEnabled() const { return m_advancedActionsEnabled; }
    void setAdvancedActionsEnabled(bool value);
    bool hideDeletedApps() const { return m_hideDeletedApps; }
    void setHideDeletedApps(bool value);
    bool hideTrustedApps() const { return m_hideTrustedApps; }
    void setHideTrustedApps(bool value);
    bool showAllPermissions() const { return m_showAllPermissions; }
    void setShowAllPermissions(bool value);
    const QSet<QString> &trustedAppKeys() const { return m_trust->trustedAppKeys(); }
    const QSet<QString> &fullyTrustedAppKeys() const { return m_trust->fullyTrustedAppKeys(); }
    const std::optional<QString> &selectedTrustedAppKey() const { return m_selectedTrustedAppKey; }
    void setSelectedTrustedAppKey(const std::optional<QString> &key);
    bool isShowingOnboarding() const { return m_isShowingOnboarding; }
    void setIsShowingOnboarding(bool value);
    bool isShowingCleanupHelp() const { return m_isShowingCleanupHelp; }
    void setIsShowingCleanupHelp(bool value);
    bool isShowingCoverage() const { return m_isShowingCoverage; }
    void setIsShowingCoverage(bool value);
    bool isShowingAdvanced() const { return m_isShowingAdvanced; }
    void setIsShowingAdvanced(bool value);
    bool hasCompletedOnboarding() const { return m_hasCompletedOnboarding; }
    void setHasCompletedOnboarding(bool value);

    // --- plain stored state (read-only from outside) -----------------------
    const QHash<QString, QSet<QString>> &trustedApps() const { return m_trust->trustedApps(); }
    const QSet<QString> &missingTrustedLastScan() const { return m_trust->missingTrustedLastScan(); }
    const QSet<QString> &knownGrantKeys() const { return m_knownGrantKeys; }
    const QHash<QString, bool> &missingPathCache() const { return m_missingPathCache; }
    const QSet<QString> &pendingSignatures() const { return m_pendingSignatures; }
    // Paths whose check failed since the cache was last dropped.
    const QSet<QString> &failedSignatures() const { return m_failedSignatures; }

    // --- start-up ------------------------------------------------------------
    void loadTrustedApps() { m_trust->loadTrustedApps(); }
    void loadFullyTrusted() { m_trust->loadFullyTrusted(); }
    void applyDemoScreenshotData();
    void applyDemoSelection(SidebarItem section);
    void loadJournal();
    void selectGrant(const QString &journalKey);
    void select(const Grant &grant);
    Q_INVOKABLE void completeOnboarding();
    Q_INVOKABLE void showOnboarding();
    Q_INVOKABLE void showCleanupHelp();
    Q_INVOKABLE void showCoverage();

    // --- scanning ------------------------------------------------------------
    Q_INVOKABLE void refresh(bool rescanApps = false);
    void startWatching();
    void backgroundRefresh();
    Q_INVOKABLE void scanInstalledApps(bool force = false);
    void applyScan(const ScanResult &result);
    // A scan that found the stores as they were: only what comes from outside
    // them (apps deleted or installed, review dates, the baseline file) is
    // looked at again.
    void applyUnchangedScan(const QString &generatedAt);
    ScanResult grantedResult() const;
    void updateScanChanges(const ScanResult &granted);
    Q_INVOKABLE void markReviewed();
    void rebuildMissingCache();

    // --- grant lists and predicates ------------------------------------------
    const QList<Grant> &displayGrants() const { return m_displayGrants; }
    const QList<Grant> &grantedGrants() const { return m_grantedGrants; }
    QList<Grant> visibleGrants() const;
    QList<Grant> filteredGrants() const;
    std::optional<Grant> selectedGrant() const;
    // The displayed grant of this id, found through the id index; the first
    // of equal ids.
    std::optional<Grant> displayedGrant(const QString &grantID) const;
    static bool isGranted(const Grant &grant) { return grant.isGranted(); }
    std::optional<GrantChangeKind> changeKind(const Grant &grant) const;
    JournalEntry entry(const Grant &grant) const;
    static bool isEverydayPermission(const Grant &grant) { return grant.isEverydayPermission(); }
    bool isMissingAppOrFile(const Grant &grant) const;
    bool pathIsMissing(const QString &path) const;
    bool filterMatches(const Grant &grant) const { return filterMatches(grant, m_selectedFilter); }
    bool filterMatches(const Grant &grant, GrantFilter filter) const;

    // --- notices -------------------------------------------------------------
    void detectAndNotifyNewGrants();
    Q_INVOKABLE void sendTestNotification();

    // --- trust: the AppTrust facet keeps the lists --------------------------
    bool isTrusted(const QString &appKey) const { return m_trust->isTrusted(appKey); }
    bool isFullyTrusted(const QString &appKey) const { return m_trust->isFullyTrusted(appKey); }
    Q_INVOKABLE void toggleTrust(const QString &appKey) { m_trust->toggleTrust(appKey); }
    Q_INVOKABLE void toggleFullyTrust(const QString &appKey) { m_trust->toggleFullyTrust(appKey); }
    Q_INVOKABLE void removeFullyTrust(const QString &appKey) { m_trust->removeFullyTrust(appKey); }
    // After an applied scan: the missing look, then the trusted keys.
    void rebuildTrustCache() { m_trust->rebuildTrustCache(); }

    // --- System Settings and security marks ----------------------------------
    void openPrivacyPane(const QString &anchor) { m_grantActions->openPrivacyPane(anchor); }
    void openPrivacySettings() { m_grantActions->openPrivacySettings(); }
    bool isSecurityTrusted(const InstalledApp &app) const;
    // By InstalledApp::securityKey; an empty key marks nothing.
    Q_INVOKABLE void toggleSecurityTrust(const QString &securityKey);

    // --- section lists, groups, App Security lists, journal editing ----------
    // Long lists reach views as list models, made on first use and brought up
    // to date once per event-loop turn after the state they follow changed.
    // QML sees them as keyed lists (count, indexOf, idAt) and reads their roles.
    Q_PROPERTY(qm::KeyedListModel *recentGrantsModel READ recentGrantsModel CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *needsAttentionGrantsModel READ needsAttentionGrantsModel CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *highRiskGrantsModel READ highRiskGrantsModel CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *filteredAppGroupsModel READ filteredAppGroupsModel CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *filteredPermissionGroupsModel READ filteredPermissionGroupsModel CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *trustedAppGroupsModel READ trustedAppGroupsModel CONSTANT)
    // The App Security pane's lists, searched by its own field, and its summary.
    Q_PROPERTY(qm::SecurityCheckup *securityCheckup READ securityCheckup CONSTANT)
    // The Permissions list by band, and the permission its detail pane shows.
    Q_PROPERTY(qm::PermissionListModel *permissionListModel READ permissionListModel CONSTANT)
    Q_PROPERTY(qm::SelectedPermission *selectedPermission READ selectedPermission CONSTANT)
    // The app detail panes of the Apps and Trusted sections.
    Q_PROPERTY(qm::AppGroupDetail *selectedAppDetail READ selectedAppDetail CONSTANT)
    Q_PROPERTY(qm::AppGroupDetail *selectedTrustedAppDetail READ selectedTrustedAppDetail CONSTANT)
    // The two access flags follow the result alone.
    Q_PROPERTY(bool shouldShowFullDiskAccessState READ shouldShowFullDiskAccessState NOTIFY resultChanged)
    Q_PROPERTY(bool appStoreNeedsFDA READ appStoreNeedsFDA NOTIFY resultChanged)
    Q_PROPERTY(int missingGrantCount READ missingGrantCountProperty NOTIFY listsUpdated)

public:
    // Section lists and scan-state flags.
    QList<Grant> recentGrants() const;
    QList<Grant> needsAttentionGrants() const;
    QList<Grant> highRiskGrants() const;
    QList<Grant> missingGrants() const;
    int missingGrantCount() const { return int(missingGrants().size()); }
    bool shouldShowFullDiskAccessState() const;
    bool appStoreNeedsFDA() const;
    QList<ScanIssue> appWideIssues() const;

    // App and permission groups.
    QList<AppGroup> appGroups() const;
    QList<AppGroup> filteredAppGroups() const;
    std::optional<AppGroup> selectedAppGroup() const;
    QList<Grant> permissionAuditGrants() const;
    QList<PermissionGroup> permissionGroups() const;
    QList<PermissionGroup> filteredPermissionGroups() const;
    std::optional<PermissionGroup> selectedPermissionGroup() const;
    Q_INVOKABLE void showPermission(const QString &service);
    Q_INVOKABLE void showApp(const QString &appKey);

    // App Security lists.
    QList<InstalledApp> securityCheckupApps() const;
    QList<InstalledApp> appsNeedingLook() const;
    QList<InstalledApp> appsTrustedByYou() const;
    QList<InstalledApp> verifiedApps() const;
    // An empty path asks for nothing.
    void loadSignature(const QString &path);

    // Journal editing, of a displayed grant named by its id; the status by its raw value.
    Q_INVOKABLE void updateNote(const QString &note, const QString &grantID);
    Q_INVOKABLE void updateStatus(const QString &status, const QString &grantID);
    Q_INVOKABLE void updateReviewDate(const QDateTime &date, const QString &grantID);
    static constexpr int reviewLaterDays = 90;

    // Trusted app lists.
    QList<FullyTrustableApp> fullyTrustableApps() const;
    bool isDownloadedApp(const AppGroup &group) const;
    QString displayName(const QString &appKey) const;
    std::optional<QString> path(const QString &appKey) const;
    QList<AppGroup> trustedAppGroups() const;
    std::optional<AppGroup> selectedTrustedAppGroup() const;

    // The list models; each follows its list above.
    GrantListModel *recentGrantsModel();
    GrantListModel *needsAttentionGrantsModel();
    GrantListModel *highRiskGrantsModel();
    AppGroupListModel *filteredAppGroupsModel();
    PermissionGroupListModel *filteredPermissionGroupsModel();
    AppGroupListModel *trustedAppGroupsModel();
    SecurityCheckup *securityCheckup();
    PermissionListModel *permissionListModel();
    SelectedPermission *selectedPermission();
    AppGroupDetail *selectedAppDetail();
    AppGroupDetail *selectedTrustedAppDetail();
    // Brings every list model up to date now instead of at the next turn.
    void updateListModels();

    // The grant detail pane's grant: its fields, the journal entry and what
    // the pane may offer; without a grant when nothing is selected or the
    // selected grant is not displayed.
    Q_PROPERTY(qm::SelectedGrantDetail *selectedGrantDetail READ selectedGrantDetail CONSTANT)
    SelectedGrantDetail *selectedGrantDetail();
    // The removed list for the views, following removedGrants.
    Q_PROPERTY(qm::KeyedListModel *removedGrantsModel READ removedGrantsModel CONSTANT)
    RemovedGrantListModel *removedGrantsModel() const { return m_removedGrantsModel; }

    // --- confirmed actions, Finder and pasteboard, links, report, extension groups
    // The extension list reads the groups through this list model, which
    // resets only when the groups change.
    Q_PROPERTY(qm::KeyedListModel *extensionGroupModel READ extensionGroupModel CONSTANT)
    Q_PROPERTY(QVariant selectedExtensionGroup READ selectedExtensionGroupVariant NOTIFY extensionGroupsChanged)
    // The detail pane's group: header, count heading and members.
    Q_PROPERTY(qm::ExtensionGroupDetail *extensionDetail READ extensionDetail CONSTANT)
    Q_PROPERTY(int extensionCount READ extensionCount NOTIFY extensionsChanged)
    // What the user can do to a grant, links out and the report export; the
    // members below forward to it.
    Q_PROPERTY(qm::GrantActions *grantActions READ grantActions CONSTANT)

    GrantActions *grantActions() const { return m_grantActions; }
    void requestResetPermission(const QString &grantID) { m_grantActions->requestResetPermission(grantID); }
    void requestMoveToTrash(const QString &grantID) { m_grantActions->requestMoveToTrash(grantID); }
    void performPendingAction() { m_grantActions->performPendingAction(); }
    void resetPermission(const Grant &grant) { m_grantActions->resetPermission(grant); }
    bool canResetPermission(const QString &grantID) const { return m_grantActions->canResetPermission(grantID); }
    void moveToTrash(const Grant &grant) { m_grantActions->moveToTrash(grant); }
    bool canMoveToTrash(const QString &grantID) const { return m_grantActions->canMoveToTrash(grantID); }
    bool canReveal(const QString &grantID) const { return m_grantActions->canReveal(grantID); }
    bool canCopyPath(const QString &grantID) const { return m_grantActions->canCopyPath(grantID); }
    void revealInFinder(const QString &grantID) { m_grantActions->revealInFinder(grantID); }
    void revealPath(const QString &path) { m_grantActions->revealPath(path); }
    void copyIdentifier(const QString &grantID) { m_grantActions->copyIdentifier(grantID); }
    void copyPath(const QString &grantID) { m_grantActions->copyPath(grantID); }
    void copySummary(const QString &grantID) { m_grantActions->copySummary(grantID); }
    void openPermissionSettings(const QString &service) { m_grantActions->openPermissionSettings(service); }
    static QString privacyAnchor(const QString &service) { return GrantActions::privacyAnchor(service); }
    void openFullDiskAccessSettings() { m_grantActions->openFullDiskAccessSettings(); }
    void openLoginItemsExtensions() { m_grantActions->openLoginItemsExtensions(); }
    void openSettingsExtension(const QString &identifier) { m_grantActions->openSettingsExtension(identifier); }

    // The Markdown report.
    // Written by MarkdownReport from the filtered grants of this moment.
    QString markdownReport() const;
    void exportMarkdown() { m_grantActions->exportMarkdown(); }

    // Extension groups.
    QList<ExtensionGroup> extensionGroups() const { return qm::extensionGroups(m_extensions, m_extensionGrouping); }
    std::optional<ExtensionGroup> selectedExtensionGroup() const;
    ExtensionGroupListModel *extensionGroupModel() const { return m_extensionGroupModel; }
    ExtensionGroupDetail *extensionDetail() const { return m_extensionDetail; }
    int extensionCount() const { return int(m_extensions.size()); }

    // --- settings: the product's pages and the fully trusted apps -----------
    // The links to the product's web site; without a usable site the
    // Settings pane shows none.
    Q_PROPERTY(qm::ProductPages *productPages READ productPages CONSTANT)
    // The fully trusted apps in the order the advanced settings list them.
    Q_PROPERTY(qm::KeyedListModel *fullyTrustedAppsModel READ fullyTrustedAppsModel CONSTANT)

public:
    ProductPages *productPages() const { return m_productPages; }
    // Every fully trusted key with its name and path, by name, ignoring case.
    QList<FullyTrustableApp> fullyTrustedApps() const;
    FullyTrustableAppListModel *fullyTrustedAppsModel();


signals:
    void resultChanged();
    void extensionsChanged();
    void extensionGroupingChanged();
    void selectedExtensionGroupIDChanged();
    void signaturesChanged();
    void installedAppsChanged();
    void isScanningAppsChanged();
    void securityTrustedAppsChanged();
    void isScanningChanged();
    void hasScannedChanged();
    void isShowingScanProgressChanged();
    void selectedFilterChanged();
    void selectedSortChanged();
    void selectedGrantIDChanged();
    void searchTextChanged();
    void viewModeChanged();
    void selectedAppKeyChanged();
    void selectedPermissionServiceChanged();
    void appsHighRiskOnlyChanged();
    void journalEntriesChanged();
    void changeMarkersChanged();
    void removedGrantsChanged();
    void journalErrorChanged();
    void snapshotErrorChanged();
    void settingsErrorChanged();
    void actionMessageChanged();
    void notifyOnNewGrantsChanged();
    void advancedActionsEnabledChanged();
    void hideDeletedAppsChanged();
    void hideTrustedAppsChanged();
    void showAllPermissionsChanged();
    void trustedAppKeysChanged();
    void fullyTrustedAppKeysChanged();
    void selectedTrustedAppKeyChanged();
    void isShowingOnboardingChanged();
    void isShowingCleanupHelpChanged();
    void isShowingCoverageChanged();
    void isShowingAdvancedChanged();
    void hasCompletedOnboardingChanged();
    // signals of the lists and journal editing
    // The list models were brought up to date (derived flags may have changed).
    void listsUpdated();

    // signals of the actions and report
    void extensionGroupsChanged();

private:
    void start();
    void writeBool(const QString &key, bool value);
    void noteSettingsWrite(const std::optional<QString> &failure);
    bool screenshotMode() const { return m_services.config.demoScreenshotData; }
    QDateTime now() const;
    void rebuildDisplayGrants();
    // A scan that failed as a whole: clear the flag, keep the previous result.
    void abandonScan();
    void startScanTask(int priority, bool background);
    // The scan in flight passed its time limit: it is reported as an issue of
    // the store it was reading and its result, if it ever comes, is dropped.
    void giveUpScan();
    void startExtensionScan(int priority);
    // Forgets every signature verdict and ignores the checks still running.
    void dropSignatures();
    void updateScanProgress();
    // A review date came due, or stopped being due, since the lists were made.
    bool reviewDueChangedSinceListUpdate() const;
    const ScreenshotDataSet &screenshotData();

    // QML-facing forms of optional and enumerated properties.
    QString extensionGroupingRaw() const { return extensionGroupingRawValue(m_extensionGrouping); }
    void setExtensionGroupingRaw(const QString &raw);
    QVariant selectedExtensionGroupIDVariant() const;
    void setSelectedExtensionGroupIDVariant(const QVariant &value);
    QStringList securityTrustedAppsList() const;
    QString selectedFilterRaw() const { return grantFilterRawValue(m_selectedFilter); }
    QString selectedSortRaw() const { return grantSortRawValue(m_selectedSort); }
    QVariant selectedGrantIDVariant() const;
    void setSelectedGrantIDVariant(const QVariant &value);
    QString viewModeRaw() const { return Sidebar::rawValue(m_viewMode); }
    void setViewModeRaw(const QString &raw);
    QVariant selectedAppKeyVariant() const;
    void setSelectedAppKeyVariant(const QVariant &value);
    QVariant selectedPermissionServiceVariant() const;
    void setSelectedPermissionServiceVariant(const QVariant &value);
    QVariant journalErrorVariant() const;
    QVariant snapshotErrorVariant() const;
    QVariant settingsErrorVariant() const;
    QVariant actionMessageVariant() const;
    void setActionMessageVariant(const QVariant &value);
    QStringList trustedAppKeysList() const;
    QStringList fullyTrustedAppKeysList() const;
    QVariant selectedTrustedAppKeyVariant() const;
    void setSelectedTrustedAppKeyVariant(const QVariant &value);

    AppModelServices m_services;

    ScanResult m_result;
    QList<InstalledExtension> m_extensions;
    ExtensionGrouping m_extensionGrouping = ExtensionGrouping::byExtension;
    std::optional<QString> m_selectedExtensionGroupID;
    QHash<QString, CodeSignature> m_signatures;
    QSet<QString> m_pendingSignatures;
    QSet<QString> m_failedSignatures;
    // Counts the drops of the signature cache; a check hands back only into its own.
    int m_signatureGeneration = 0;
    QList<InstalledApp> m_installedApps;
    bool m_isScanningApps = false;
    // Counts the installed-apps scans started, and names the one whose list is shown.
    quint64 m_appScanGeneration = 0;
    quint64 m_shownAppScanGeneration = 0;
    QSet<QString> m_securityTrustedApps;
    bool m_isScanning = false;
    bool m_hasScanned = false;
    bool m_awaitsFirstScan = false;
    // The scan in flight was started by the timer and nobody is waiting for it.
    bool m_scanIsSilent = false;
    // A refresh came while a scan was in flight: one forced scan follows it.
    bool m_refreshQueued = false;
    bool m_isShowingScanProgress = false;
    QTimer *m_scanProgressDelay = nullptr;
    QTimer *m_scanTimeLimit = nullptr;
    // Set once the latest scan task has its result, in time or not.
    std::shared_ptr<std::atomic<bool>> m_scanFinished;
    // Counts the scans started or given up; a scan hands back only into its own.
    int m_scanGeneration = 0;
    // Scan tasks not yet handed back, a given-up one included.
    int m_scanTasksRunning = 0;
    // After a scan was given up, the next one reads every store.
    bool m_fullScanNext = false;
    // The baseline file as the last comparison read it.
    FileStamp m_baselineStamp;
    // The last comparison failed (the first baseline could not be written,
    // say): every scan tries it again, changed or not.
    bool m_baselineComparisonFailed = false;
    // When the list models were last brought up to date.
    QDateTime m_listsUpdatedAt;
    GrantFilter m_selectedFilter = GrantFilter::all;
    GrantSort m_selectedSort = GrantSort::risk;
    std::optional<QString> m_selectedGrantID;
    QString m_searchText;
    SidebarItem m_viewMode = SidebarItem::apps;
    std::optional<QString> m_selectedAppKey;
    std::optional<QString> m_selectedPermissionService;
    bool m_appsHighRiskOnly = false;
    QMap<QString, JournalEntry> m_journalEntries;
    QMap<QString, GrantChangeKind> m_changeMarkers;
    QList<GrantSnapshotEntry> m_removedGrants;
    RemovedGrantListModel *m_removedGrantsModel = new RemovedGrantListModel(this);
    std::optional<QString> m_journalError;
    std::optional<QString> m_snapshotError;
    std::optional<QString> m_settingsError;
    std::optional<QString> m_actionMessage;
    bool m_notifyOnNewGrants = false;
    bool m_advancedActionsEnabled = false;
    bool m_hideDeletedApps = false;
    bool m_hideTrustedApps = false;
    bool m_showAllPermissions = false;
    std::optional<QString> m_selectedTrustedAppKey;
    bool m_isShowingOnboarding = false;
    bool m_isShowingCleanupHelp = false;
    bool m_isShowingCoverage = false;
    bool m_isShowingAdvanced = false;
    bool m_hasCompletedOnboarding = false;

    QSet<QString> m_knownGrantKeys;
    QHash<QString, QSet<QString>> m_knownGrantKeysBySource;
    // Stores that have failed in every applied scan since launch: their first
    // read only records its keys, as the first scan does.
    QSet<QString> m_neverReadSources;
    bool m_watchInitialized = false;
    bool m_isScanningExtensions = false;
    QTimer *m_watchTimer = nullptr;
    QHash<QString, bool> m_missingPathCache;
    AppTrust *m_trust = nullptr;

    // Derived from m_result alone; rebuilt whenever it is assigned.
    QList<Grant> m_displayGrants;
    QList<Grant> m_grantedGrants;
    // Where each id sits in m_displayGrants: actions and journal edits name grants by id.
    QHash<QString, qsizetype> m_displayGrantIndex;
    // The app and permission groupings, made on first use after what they
    // derive from changed, and shared by every caller until it changes again.
    mutable std::optional<QList<AppGroup>> m_appGroups;
    mutable std::optional<QList<PermissionGroup>> m_permissionGroups;
    // Counts the drops of the groupings: a scan prepared meanwhile brings
    // groupings made from what was dropped, which are not taken.
    quint64 m_groupingGeneration = 0;
    void dropGroupings(bool permissionsOnly = false);

    // A changed scan: prepared where the scan ran, applied here.
    PreparedScan::Inputs preparationInputs(bool offThisThread) const;
    void applyPreparedScan(PreparedScan scan);
    void takeScanChanges(const PreparedScan &scan);
    void detectAndNotifyNewGrants(const GrantKeys &granted);
    std::optional<ScreenshotDataSet> m_screenshotData;

    // state of the lists and journal editing
    // Reading it from a view starts the updates that announce its changes.
    int missingGrantCountProperty();
    void updateJournal(const Grant &grant, const QString &note, JournalStatus status,
                       const std::optional<QDateTime> &reviewDate);
    // The zone of the user's calendar: review dates count in its days.
    QTimeZone calendarZone() const;
    void ensureListModels();
    // Search-only: nothing but the search text changed since the last update.
    void scheduleListUpdate(bool searchOnly = false);
    // The detail panes that show a selection; a selection step redraws only its own.
    enum DetailPane { appDetailPane = 1, trustedAppDetailPane = 2, permissionDetailPane = 4 };
    void scheduleDetailUpdate(DetailPane pane);
    void updateDetails(int panes, const std::optional<AppGroup> &firstListedApp);
    // What hides grants from the section lists (SectionLists makes them).
    GrantVisibility grantVisibility() const;
    // What the rows show beside their grant or app, as the state stands now.
    RowContext rowContext() const;
    void updateSecurityCheckup();
    void updatePermissionLists(const SearchMatcher &search);

    GrantListModel *m_recentGrantsModel = nullptr;
    GrantListModel *m_needsAttentionGrantsModel = nullptr;
    GrantListModel *m_highRiskGrantsModel = nullptr;
    AppGroupListModel *m_filteredAppGroupsModel = nullptr;
    PermissionGroupListModel *m_filteredPermissionGroupsModel = nullptr;
    AppGroupListModel *m_trustedAppGroupsModel = nullptr;
    SecurityCheckup *m_securityCheckup = nullptr;
    PermissionListModel *m_permissionListModel = nullptr;
    SelectedPermission *m_selectedPermission = nullptr;
    SelectedGrantDetail *m_selectedGrantDetail = nullptr;
    AppGroupDetail *m_selectedAppDetail = nullptr;
    AppGroupDetail *m_selectedTrustedAppDetail = nullptr;
    bool m_listUpdatePending = false;
    // Something besides the search text changed since m_unsearched was made.
    bool m_listsStale = true;
    // The search text, or only some selections (DetailPane flags), changed since the last update.
    bool m_searchStale = false;
    int m_staleDetails = 0;
    UnsearchedLists m_unsearched;
    void updateSelectedGrantDetail();

    // state of the actions and report
    void setUpActions();
    GrantActions *m_grantActions = nullptr;
    QVariant selectedExtensionGroupVariant() const;
    void updateExtensionGroups();
    ExtensionGroupListModel *m_extensionGroupModel = nullptr;
    ExtensionGroupDetail *m_extensionDetail = nullptr;

    // state of the settings
    FullyTrustableAppListModel *m_fullyTrustedAppsModel = nullptr;
    ProductPages *m_productPages = nullptr;
};

} // namespace qm

