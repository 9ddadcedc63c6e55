#pragma once

#include "AppConfig.h"
#include "AppGroup.h"
#include "AppGroupDetail.h"
#include "AppModelServices.h"
#include "AppSettings.h"
#include "AppTrust.h"
#include "Extensions.h"
#include "FileStamp.h"
#include "FullyTrustableApp.h"
#include "GrantChangeKind.h"
#include "GrantFilter.h"
#include "GrantActions.h"
#include "GrantSort.h"
#include "InstalledApp.h"
#include "Journal.h"
#include "JournalEntry.h"
#include "Lists.h"
#include "PermissionGroup.h"
#include "PreparedScan.h"
#include "RowContext.h"
#include "ScanResult.h"
#include "ScanState.h"
#include "SectionLists.h"
#include "SelectedGrantDetail.h"
#include "SelectedPermission.h"
#include "Selection.h"
#include "SidebarItem.h"
#include "UnsearchedLists.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace qm {

class SearchMatcher;

// The coordinator: owns the scanners and stores, schedules the scans and
// hands their results over, and publishes the objects that own the rest
// (scan state, selection and sheets, settings, journal, trust, grant
// actions, extensions, the lists and the detail panes). QML calls those
// objects directly. Lives on the GUI thread.
class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(qm::ScanState *scan READ scan CONSTANT)
    Q_PROPERTY(qm::Selection *selection READ selection CONSTANT)
    Q_PROPERTY(qm::AppSettings *settings READ settings CONSTANT)
    Q_PROPERTY(qm::Journal *journal READ journal CONSTANT)
    Q_PROPERTY(qm::AppTrust *trust READ trust CONSTANT)
    // What the user can do to a grant, links out and the report export.
    Q_PROPERTY(qm::GrantActions *grantActions READ grantActions CONSTANT)
    Q_PROPERTY(qm::Extensions *extensions READ extensions CONSTANT)
    Q_PROPERTY(qm::Lists *lists READ lists CONSTANT)
    // The grant detail pane's grant: its fields, the journal entry and what
    // the pane may offer; without a grant when nothing is selected or the
    // selected grant is not displayed.
    Q_PROPERTY(qm::SelectedGrantDetail *selectedGrantDetail READ selectedGrantDetail CONSTANT)
    // The app detail panes of the Apps and Trusted sections.
    Q_PROPERTY(qm::AppGroupDetail *selectedAppDetail READ selectedAppDetail CONSTANT)
    Q_PROPERTY(qm::AppGroupDetail *selectedTrustedAppDetail READ selectedTrustedAppDetail CONSTANT)
    // The permission the Permissions detail pane shows.
    Q_PROPERTY(qm::SelectedPermission *selectedPermission READ selectedPermission CONSTANT)

public:
    static constexpr int watchIntervalMs = 15000;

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

    // --- the published objects -------------------------------------------------
    ScanState *scan() const { return m_scan; }
    Selection *selection() const { return m_selection; }
    AppSettings *settings() const { return m_settings; }
    Journal *journal() const { return m_journal; }
    AppTrust *trust() const { return m_trust; }
    GrantActions *grantActions() const { return m_grantActions; }
    Extensions *extensions() const { return m_extensions; }
    Lists *lists() const { return m_lists; }
    SelectedGrantDetail *selectedGrantDetail() const { return m_selectedGrantDetail; }
    AppGroupDetail *selectedAppDetail() const { return m_selectedAppDetail; }
    AppGroupDetail *selectedTrustedAppDetail() const { return m_selectedTrustedAppDetail; }
    SelectedPermission *selectedPermission() const { return m_selectedPermission; }

    // --- plain stored state (read-only from outside) -----------------------
    // The journal keys of every store, as the last applied scan left them.
    QSet<QString> knownGrantKeys() const;
    const QHash<QString, bool> &missingPathCache() const { return m_missingPathCache; }
    const QSet<QString> &pendingSignatures() const { return m_pendingSignatures; }

    // --- start-up ------------------------------------------------------------
    // The displayed grant with this journal key becomes the selected one.
    void selectGrant(const QString &journalKey);

    // --- scanning ------------------------------------------------------------
    Q_INVOKABLE void refresh(bool rescanApps = false);
    void startWatching();
    void backgroundRefresh();
    Q_INVOKABLE void scanInstalledApps(bool force = false);
    // An empty path asks for nothing.
    void loadSignature(const QString &path);
    void applyScan(const ScanResult &result);
    // A scan that found the stores as they were: only what comes from outside
    // them (apps deleted or installed, review dates, the baseline file) is
    // looked at again.
    void applyUnchangedScan(const QString &generatedAt);
    void updateScanChanges();
    Q_INVOKABLE void markReviewed();
    void rebuildMissingCache();
    void detectAndNotifyNewGrants();

    // --- grant lists and predicates ------------------------------------------
    const QList<Grant> &displayGrants() const { return m_displayGrants; }
    const SharedGrants &grantedGrants() const { return m_grantedGrants; }
    QList<Grant> visibleGrants() const;
    QList<Grant> filteredGrants() const;
    // The places in displayGrants() of filteredGrants(), in their order.
    QList<qsizetype> filteredPlaces() const;
    std::optional<Grant> selectedGrant() const;
    // The displayed grant of this id, found through the id index; the first
    // of equal ids.
    std::optional<Grant> displayedGrant(const QString &grantID) const;
    std::optional<GrantChangeKind> changeKind(const Grant &grant) const;
    bool isMissingAppOrFile(const Grant &grant) const;
    bool filterMatches(const Grant &grant, GrantFilter filter) const;

    // --- section lists ---------------------------------------------------------
    QList<Grant> recentGrants() const;
    QList<Grant> needsAttentionGrants() const;
    QList<Grant> highRiskGrants() const;
    QList<Grant> missingGrants() const;
    // As many as missingGrants() holds, without copying them.
    qsizetype missingGrantCount() const;

    // App and permission groups.
    QList<AppGroup> appGroups() const;
    QList<AppGroup> filteredAppGroups() const;
    std::optional<AppGroup> selectedAppGroup() const;
    QList<Grant> permissionAuditGrants() const;
    QList<PermissionGroup> permissionGroups() const;
    QList<PermissionGroup> filteredPermissionGroups() const;
    std::optional<PermissionGroup> selectedPermissionGroup() const;

    // App Security lists.
    QList<InstalledApp> securityCheckupApps() const;
    QList<InstalledApp> appsNeedingLook() const;
    QList<InstalledApp> appsTrustedByYou() const;
    QList<InstalledApp> verifiedApps() const;

    // Trusted app lists.
    QList<FullyTrustableApp> fullyTrustableApps() const;
    // Every fully trusted key with its name and path, by name, ignoring case.
    QList<FullyTrustableApp> fullyTrustedApps() const;
    bool isDownloadedApp(const AppGroup &group) const;
    QString displayName(const QString &appKey) const;
    std::optional<QString> path(const QString &appKey) const;
    QList<AppGroup> trustedAppGroups() const;
    std::optional<AppGroup> selectedTrustedAppGroup() const;

    // Brings every list model up to date now instead of at the next turn.
    void updateListModels();

    // The Markdown report, written by MarkdownReport from the filtered
    // grants of this moment.
    QString markdownReport() const;

private:
    void setUpObjects();
    // Looks again at every path of a path -> missing table, the way this
    // model's path check allows.
    MissingPathLook missingPathLook() const;
    void start();
    QDateTime now() const;
    // The result of a scan with the grants it shows.
    void setResult(const ScanResult &result);
    void startScanTask(int priority, bool background);
    // The scan in flight passed its time limit: it is reported as an issue of
    // the store it was reading and its result, if it ever comes, is dropped.
    void giveUpScan();
    void startExtensionScan(int priority);
    // Forgets every signature verdict and ignores the checks still running.
    void dropSignatures();
    // A review date came due, or stopped being due, since the lists were made.
    bool reviewDueChangedSinceListUpdate() const;
    void dropGroupings(bool permissionsOnly = false);

    // A changed scan: prepared where the scan ran, applied here.
    PreparedScan::Inputs preparationInputs(bool offThisThread) const;
    // `differsFromShown`: the result is known to differ from the one shown.
    void applyPreparedScan(PreparedScan scan, bool differsFromShown = false);
    void takeScanChanges(const PreparedScan &scan);
    void detectAndNotifyNewGrants(const GrantKeys &granted);

    // The lists a change can alter, each derived again only when one of its
    // inputs changed. The detail panes follow the grant, app and permission lists.
    enum ListPart {
        grantListsPart = 1, // the recent, needs-attention and high-risk grants
        appListsPart = 2, // the listed and the trusted app groups
        permissionListsPart = 4,
        securityCheckupPart = 8,
        fullyTrustedPart = 16,
        allListParts = 31,
    };
    // `parts` 0: nothing but the search text changed since the last update.
    void scheduleListUpdate(int parts = allListParts);
    // The detail panes that show a selection; a selection step redraws only its own.
    enum DetailPane { appDetailPane = 1, trustedAppDetailPane = 2, permissionDetailPane = 4 };
    void scheduleDetailUpdate(int panes);
    // One list update at the next turn of the event loop, however many ask.
    void postListUpdate();
    void updateDetails(int panes, const std::optional<AppGroup> &firstListedApp);
    // What hides grants from the section lists (SectionLists makes them).
    GrantVisibility grantVisibility() const;
    // What the rows show beside their grant or app, as the state stands now.
    RowContext rowContext() const;
    void updateSecurityCheckup();
    void updatePermissionLists(const SearchMatcher &search);
    void updateSelectedGrantDetail();

    AppModelServices m_services;

    ScanState *m_scan = nullptr;
    AppSettings *m_settings = nullptr;
    Selection *m_selection = nullptr;
    Journal *m_journal = nullptr;
    AppTrust *m_trust = nullptr;
    GrantActions *m_grantActions = nullptr;
    Extensions *m_extensions = nullptr;
    Lists *m_lists = nullptr;
    SelectedGrantDetail *m_selectedGrantDetail = nullptr;
    AppGroupDetail *m_selectedAppDetail = nullptr;
    AppGroupDetail *m_selectedTrustedAppDetail = nullptr;
    SelectedPermission *m_selectedPermission = nullptr;

    QSet<QString> m_pendingSignatures;
    // Counts the drops of the signature cache; a check hands back only into its own.
    int m_signatureGeneration = 0;
    // Counts the installed-apps scans started, and names the one whose list is shown.
    quint64 m_appScanGeneration = 0;
    quint64 m_shownAppScanGeneration = 0;
    bool m_awaitsFirstScan = false;
    // A refresh came while a scan was in flight: it runs once that scan
    // ends, as one, with the apps rescanned when any of them asked for it.
    bool m_refreshQueued = false;
    bool m_queuedRefreshRescansApps = false;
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

    // Journal keys by the store they came from. A key is known in any store:
    // a grant that moved to another store is not new.
    QHash<QString, QSet<QString>> m_knownGrantKeysBySource;
    bool isKnownGrantKey(const QString &key, const QString &source) const;
    // Stores that have failed in every applied scan since launch: their first
    // read only records its keys, as the first scan does.
    QSet<QString> m_neverReadSources;
    bool m_watchInitialized = false;
    bool m_isScanningExtensions = false;
    QTimer *m_watchTimer = nullptr;
    QHash<QString, bool> m_missingPathCache;
    // The app paths are looked at on the disk itself, so they may be asked
    // all in one go.
    bool m_pathsOnDisk = false;

    // Derived from the result alone; rebuilt whenever it is assigned.
    QList<Grant> m_displayGrants;
    // The number of the shared list the grant lists hold m_displayGrants in.
    quint64 m_displaySerial = 0;
    SharedGrants m_grantedGrants;
    // Where each id sits in m_displayGrants: actions and journal edits name grants by id.
    // Made on the first look-up after the grants change: most views name no
    // grant, and a scan need not index thousands for them.
    mutable std::optional<QHash<QString, qsizetype>> m_displayGrantIndex;
    const QHash<QString, qsizetype> &displayGrantIndex() const;
    // The granted grants in the risk order, shared by the section lists' rows;
    // a changed scan brings them, else the next list update makes them.
    std::optional<QList<SharedGrant>> m_grantedByRisk;
    // The app and permission groupings, made on first use after what they
    // derive from changed, and shared by every caller until it changes again.
    mutable std::optional<QList<AppGroup>> m_appGroups;
    mutable std::optional<QList<PermissionGroup>> m_permissionGroups;
    // Counts the drops of the groupings: a scan prepared meanwhile brings
    // groupings made from what was dropped, which are not taken.
    quint64 m_groupingGeneration = 0;

    bool m_listUpdatePending = false;
    // The parts of m_unsearched and of the other lists (ListPart flags) whose
    // inputs changed since they were made.
    int m_staleLists = allListParts;
    // The search text, or only some selections (DetailPane flags), changed since the last update.
    bool m_searchStale = false;
    int m_staleDetails = 0;
    UnsearchedLists m_unsearched;
    // The journal the grant lists were last made with.
    QMap<QString, JournalEntry> m_listedJournal;
};

} // namespace qm
