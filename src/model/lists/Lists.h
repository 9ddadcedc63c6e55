#pragma once

#include "AppGroupListModel.h"
#include "FullyTrustableAppListModel.h"
#include "GrantListModel.h"
#include "KeyedListModel.h"
#include "PermissionListModel.h"
#include "SecurityCheckup.h"
#include "FullyTrustableApp.h"
#include "ListInput.h"
#include "PermissionGroup.h"
#include "RowContext.h"
#include "RowContextSource.h"
#include "SectionLists.h"
#include "SidebarItem.h"
#include "UnsearchedLists.h"

#include <QDateTime>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <bitset>
#include <optional>

namespace qm {

class ListMaker;
class AppSettings;
class AppTrust;
class Baseline;
class Extensions;
class Journal;
class ShownScan;
class SearchMatcher;
class Selection;
class ShownGrants;

// The long lists of the sections: it follows the scan, the baseline, the journal, the trust, the settings and
// the selection it is given, gathers what they hold into a ListInput once
// per event-loop turn after one of them changed, has a ListMaker make the
// rows and hands them to the list models, then announces listsUpdated.
// QML sees each list as a keyed list (count, indexOf, idAt) and reads its roles.
// The detail panes read from it what their rows show beside each grant.
class Lists : public QObject, public RowContextSource {
    Q_OBJECT
    Q_PROPERTY(qm::KeyedListModel *recentGrantsModel READ recentGrantsModel CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *needsAttentionGrantsModel READ needsAttentionGrantsModel CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *highRiskGrantsModel READ highRiskGrantsModel CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *filteredAppGroupsModel READ filteredAppGroupsModel CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *trustedAppGroupsModel READ trustedAppGroupsModel CONSTANT)
    // The fully trusted apps in the order the advanced settings list them.
    Q_PROPERTY(qm::KeyedListModel *fullyTrustedAppsModel READ fullyTrustedAppsModel CONSTANT)
    // The Permissions list by band.
    Q_PROPERTY(qm::PermissionListModel *permissionListModel READ permissionListModel CONSTANT)
    // The App Security pane's lists, searched by its own field, and its summary.
    Q_PROPERTY(qm::SecurityCheckup *securityCheckup READ securityCheckup CONSTANT)
    Q_PROPERTY(int missingGrantCount READ missingGrantCount NOTIFY listsUpdated)
    // The deleted-apps banner's sentence for missingGrantCount.
    Q_PROPERTY(QString missingGrantsText READ missingGrantsText NOTIFY listsUpdated)

public:
    // What the lists derive from.
    struct Sources {
        // Followed by its signals; read as the ShownGrants it implements.
        const ShownScan *scan = nullptr;
        const Baseline *baseline = nullptr;
        const Journal *journal = nullptr;
        const AppTrust *trust = nullptr;
        const AppSettings *settings = nullptr;
        const Selection *selection = nullptr;
        // None when the app details list no extensions.
        const Extensions *extensions = nullptr;
        // The App Store edition, which also resets no grant.
        bool appStoreMode = false;
        bool defaultMacAppsOnly = false;
    };
    explicit Lists(Sources sources, QObject *parent = nullptr);

    // The grant lists are made once one of them is asked for (a view as its
    // section is first shown) and kept up to date from then on: a launch,
    // which shows another section, does not make them.
    GrantListModel *grantListModel(GrantList list) const;
    GrantListModel *recentGrantsModel() const { return grantListModel(GrantList::recent); }
    GrantListModel *needsAttentionGrantsModel() const { return grantListModel(GrantList::needsAttention); }
    GrantListModel *highRiskGrantsModel() const { return grantListModel(GrantList::highRisk); }
    AppGroupListModel *filteredAppGroupsModel() const { return m_filteredAppGroupsModel; }
    AppGroupListModel *trustedAppGroupsModel() const { return m_trustedAppGroupsModel; }
    FullyTrustableAppListModel *fullyTrustedAppsModel() const { return m_fullyTrustedAppsModel; }
    PermissionListModel *permissionListModel() const { return m_permissionListModel; }
    SecurityCheckup *securityCheckup() const { return m_securityCheckup; }
    // The grant list of a section that shows one (recent changes, needs
    // attention, high risk); none for any other.
    static std::optional<GrantList> grantListOf(SidebarItem section);
    Q_INVOKABLE qm::KeyedListModel *grantsOf(qm::Sidebar::SidebarItem section) const;
    // The granted grants whose app or file is gone; worked out when first read
    // after an update and kept until the next: every view that opens reads it.
    int missingGrantCount() const;
    QString missingGrantsText() const { return missingGrantsText(missingGrantCount()); }
    static QString missingGrantsText(qsizetype count);
    // The apps the user may fully trust, as the picker offers them.
    QList<FullyTrustableApp> fullyTrustableApps() const;

    // Brings every list model up to date now instead of at the next turn,
    // the lists of sections not shown included.
    void updateListModels();
    // What the rows show beside their grant or app, as the state stands now.
    RowContext rowContext() const override;
    // The marks the last update took in, when they were all it took in.
    std::optional<MarksChanged> marksChangedOnly() const override { return m_marksChangedOnly; }

signals:
    // The list models were brought up to date (derived flags may have changed).
    void listsUpdated();
    // Only the search was applied to list models, anew: nothing the lists
    // are made from changed, so what is derived from that stands.
    void searchApplied();
    // The app lists were made again from the groups (a scan, the paths found
    // gone or back, the settings that group or hide them), just before
    // listsUpdated: what is made of the groups alone follows this, not marks.
    void appListsRemade();

private:
    // The lists a change can alter, each derived again only when one of its
    // inputs changed.
    enum class ListPart {
        grants = 0x1, // every grant list (GrantList)
        apps = 0x2, // the listed and the trusted app groups
        permissions = 0x4,
        securityCheckup = 0x8,
        fullyTrusted = 0x10,
        // Only the trust marks changed: the rows of the apps whose marks
        // changed are edited where they stand (a remade grants or apps part
        // takes them in anyway).
        trustMarks = 0x20,
        // Only the change markers changed: the grant rows whose marker
        // changed are edited where they stand, and a list that holds only
        // marked grants takes its rows in or out (a remade grants part takes
        // them in anyway).
        changeMarkers = 0x40,
    };
    using ListParts = QFlags<ListPart>;
    static constexpr ListParts allListParts{ListPart::grants, ListPart::apps, ListPart::permissions,
                                            ListPart::securityCheckup, ListPart::fullyTrusted};
    // The list models the search field filters, one bit each: the grant
    // lists by GrantList, then the Apps list, then the Permissions list.
    static constexpr std::size_t appsSearched = grantListCount;
    static constexpr std::size_t permissionsSearched = grantListCount + 1;
    using SearchedLists = std::bitset<grantListCount + 2>;
    // The searched lists a section shows.
    static SearchedLists searchedListsOf(SidebarItem section);
    // The trust marks as the grant and app lists last took them in.
    struct ListedTrust {
        QSet<QString> trusted;
        QSet<QString> fullyTrusted;
    };

    void follow();
    // A section shown whose lists a search left behind has them filtered now,
    // before its pane reads them.
    void followShownSection();
    void scheduleListUpdate(ListParts parts = allListParts);
    // Only the search text changed: the lists are filtered again, none is made again.
    void scheduleSearchUpdate();
    // One list update at the next turn of the event loop, however many ask.
    void postListUpdate();
    // Makes the stale parts again and filters the searched lists in `wanted`
    // that lag behind the search, with every list a part made again; then
    // announces listsUpdated, or searchApplied when nothing but the search
    // was applied (unless `announceAll`).
    void updateLists(SearchedLists wanted, bool announceAll);
    void followUnchangedScan(bool pathsChanged);
    void followJournal();
    // A review date came due, or stopped being due, since the lists were made.
    bool reviewDueChangedSinceListUpdate() const;
    const ShownGrants &shown() const;
    GrantVisibility grantVisibility() const;
    ListSelection listSelection() const;
    // `make` called with the ListInput of the state as it stands now.
    template <typename Make>
    auto withListInput(Make make) const;
    void updatePermissionLists(const ListMaker &maker, const SearchMatcher &search);
    // The grant and app rows of the apps whose trust marks changed since the
    // lists took them in, edited where they stand, in the unsearched lists
    // and in the list models that show the search (those `behind` it are
    // filtered again from the unsearched lists when they are next shown).
    // False, having changed nothing, when an app comes back into lists that
    // hide trusted apps: its rows are then made with the lists.
    bool editTrustedRows(const ListInput &input, SearchedLists behind);
    // The trusted apps' rows (ListMaker::trustedAppRows), the groups'
    // places kept until the groups change.
    QList<AppGroupRow> trustedAppRows(const ListInput &input);
    // The grant rows whose change marker changed since the lists took the
    // markers in, edited where they stand, in the unsearched lists and in
    // the list models that show the search (see editTrustedRows).
    void editMarkedRows(const ListInput &input, SearchedLists behind);

    Sources m_sources;
    // By GrantList.
    std::array<GrantListModel *, grantListCount> m_grantListModels{};
    AppGroupListModel *m_filteredAppGroupsModel = nullptr;
    AppGroupListModel *m_trustedAppGroupsModel = nullptr;
    FullyTrustableAppListModel *m_fullyTrustedAppsModel = nullptr;
    PermissionListModel *m_permissionListModel = nullptr;
    SecurityCheckup *m_securityCheckup = nullptr;
    mutable std::optional<int> m_knownMissingGrantCount;
    // The shown groups that m_groupPlaces was made from (shared, not copied),
    // and each group's place among them by its key.
    QList<AppGroup> m_placedGroups;
    QHash<QString, qsizetype> m_groupPlaces;

    bool m_listUpdatePending = false;
    // A grant list was asked for: the grant lists are made with the others.
    mutable bool m_grantListsWanted = false;
    // Grant lists left to be made (whole) when first asked for: a change
    // they wait for was announced when it came, not again at each update.
    mutable bool m_grantListsOwed = false;
    // The parts of m_unsearched and of the other lists whose inputs changed
    // since they were made.
    ListParts m_staleLists = allListParts;
    // The search text changed since the last update.
    bool m_searchStale = false;
    // The searched list models that do not show the search text yet: a
    // keystroke filters only the lists of the section shown, each other one
    // when its section is shown.
    SearchedLists m_searchBehind;
    UnsearchedLists m_unsearched;
    ListedTrust m_listedTrust;
    // The change markers as the grant lists last took them in.
    QMap<QString, GrantChangeKind> m_listedMarkers;
    std::optional<MarksChanged> m_marksChangedOnly;
    // When the grant lists were last made: a review date that came due
    // since then changes them.
    QDateTime m_listsUpdatedAt;
};

} // namespace qm
