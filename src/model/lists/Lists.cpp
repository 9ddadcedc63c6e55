#include "Lists.h"

#include "CountText.h"

#include "AppGroupListModel.h"
#include "AppSettings.h"
#include "AppTrust.h"
#include "Baseline.h"
#include "Extensions.h"
#include "FullyTrustableAppListModel.h"
#include "GrantListModel.h"
#include "Journal.h"
#include "ListMaker.h"
#include "PermissionListModel.h"
#include "PermissionReset.h"
#include "ShownScan.h"
#include "SearchMatcher.h"
#include "SearchedLists.h"
#include "ShownGrants.h"
#include "SecurityCheckup.h"
#include "Selection.h"

#include <algorithm>
#include <utility>

namespace qm {

namespace {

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

} // namespace

Lists::Lists(Sources sources, QObject *parent)
    : QObject(parent), m_sources(sources),
      m_filteredAppGroupsModel(new AppGroupListModel(this)),
      m_trustedAppGroupsModel(new AppGroupListModel(this)),
      m_fullyTrustedAppsModel(new FullyTrustableAppListModel(this)),
      m_permissionListModel(new PermissionListModel(this)), m_securityCheckup(new SecurityCheckup(this))
{
    for (GrantListModel *&model : m_grantListModels)
        model = new GrantListModel(this);
    follow();
}

void Lists::follow()
{
    const ShownScan *scan = m_sources.scan;
    const AppSettings *settings = m_sources.settings;
    const Selection *selection = m_sources.selection;
    const AppTrust *trust = m_sources.trust;
    // Everything the lists are derived from, with the lists each can alter. A
    // scan changes several of these in one turn, so the update waits for the
    // turn to end. The search text alone only filters the lists it applies to.
    const auto listsFollow = [this](const auto *sender, auto signal, ListParts parts) {
        connect(sender, signal, this, [this, parts] { scheduleListUpdate(parts); });
    };
    listsFollow(scan, &ShownScan::resultChanged, allListParts);
    listsFollow(m_sources.baseline, &Baseline::changeMarkersChanged, ListPart::changeMarkers);
    listsFollow(scan, &ShownScan::installedAppsChanged, ListPart::securityCheckup);
    listsFollow(settings, &AppSettings::showAllPermissionsChanged, allListParts);
    listsFollow(settings, &AppSettings::hideDeletedAppsChanged, allListParts);
    listsFollow(settings, &AppSettings::hideTrustedAppsChanged, {ListPart::grants, ListPart::apps});
    listsFollow(selection, &Selection::appsHighRiskOnlyChanged, ListPart::apps);
    listsFollow(trust, &AppTrust::trustedAppKeysChanged, ListPart::trustMarks);
    listsFollow(trust, &AppTrust::fullyTrustedAppKeysChanged, {ListPart::trustMarks, ListPart::fullyTrusted});
    listsFollow(trust, &AppTrust::securityTrustedAppsChanged, ListPart::securityCheckup);
    connect(scan, &ShownScan::unchangedScanApplied, this, &Lists::followUnchangedScan);
    connect(m_sources.journal, &Journal::journalEntriesChanged, this, &Lists::followJournal);
    connect(selection, &Selection::searchTextChanged, this, &Lists::scheduleSearchUpdate);
    connect(selection, &Selection::viewModeChanged, this, &Lists::followShownSection);
}

Lists::SearchedLists Lists::searchedListsOf(SidebarItem section)
{
    SearchedLists lists;
    switch (section) {
    case SidebarItem::apps:
        lists.set(appsSearched);
        break;
    case SidebarItem::permissions:
        lists.set(permissionsSearched);
        break;
    default:
        if (const std::optional<GrantList> list = grantListOf(section))
            lists.set(std::size_t(*list));
        break;
    }
    return lists;
}

void Lists::followShownSection()
{
    // Connected before any view is made, so this runs before the section's
    // pane is made and reads its list.
    const SearchedLists shown = searchedListsOf(m_sources.selection->viewMode());
    if ((m_searchBehind & shown).any() || (m_searchStale && shown.any()))
        updateLists(shown, false);
}

void Lists::followUnchangedScan(bool pathsChanged)
{
    if (pathsChanged)
        scheduleListUpdate();
    else if (reviewDueChangedSinceListUpdate())
        scheduleListUpdate(ListPart::grants);
}

void Lists::followJournal()
{
    // The journal says only what the lists show: a note, or a review date
    // still to come, comes as Journal::shownEntryChanged.
    scheduleListUpdate(ListPart::grants);
}

bool Lists::reviewDueChangedSinceListUpdate() const
{
    if (!m_listsUpdatedAt.isValid())
        return false;
    const Journal &journal = *m_sources.journal;
    const QDateTime moment = journal.now();
    const QTimeZone zone = journal.calendarZone();
    return std::any_of(journal.journalEntries().cbegin(), journal.journalEntries().cend(), [&](const JournalEntry &entry) {
        return entry.isReviewDue(m_listsUpdatedAt, zone) != entry.isReviewDue(moment, zone);
    });
}

QString Lists::missingGrantsText(qsizetype count)
{
    return CountText::of(count, QStringLiteral("permission"))
        + CountText::agreeing(count,
                              QStringLiteral(" belongs to an app no longer on this Mac. Removing it takes a few manual "
                                             "steps — macOS doesn't let an app do it for you."),
                              QStringLiteral(" belong to apps no longer on this Mac. Removing these takes a few manual "
                                             "steps — macOS doesn't let an app do it for you."));
}

template <typename Make>
auto Lists::withListInput(Make make) const
{
    const RowContext context = rowContext();
    const ListSelection selection = listSelection();
    return make(ListInput{.context = context,
                          .visibility = grantVisibility(),
                          .selection = selection,
                          .shown = shown(),
                          .appStoreMode = m_sources.appStoreMode,
                          .defaultMacAppsOnly = m_sources.defaultMacAppsOnly});
}

std::optional<GrantList> Lists::grantListOf(SidebarItem section)
{
    switch (section) {
    case SidebarItem::recentChanges:
        return GrantList::recent;
    case SidebarItem::needsAttention:
        return GrantList::needsAttention;
    case SidebarItem::highRisk:
        return GrantList::highRisk;
    default:
        return std::nullopt;
    }
}

GrantListModel *Lists::grantListModel(GrantList list) const
{
    if (!std::exchange(m_grantListsWanted, true)
        && (m_grantListsOwed || m_staleLists.testFlag(ListPart::grants))) {
        // Made now, before the view that asked reads it. Asking changes
        // nothing the lists show, so it is no change of this object's state.
        const_cast<Lists *>(this)->updateListModels();
    }
    return m_grantListModels[std::size_t(list)];
}

KeyedListModel *Lists::grantsOf(SidebarItem section) const
{
    const std::optional<GrantList> list = grantListOf(section);
    return list ? grantListModel(*list) : nullptr;
}

int Lists::missingGrantCount() const
{
    if (!m_knownMissingGrantCount)
        m_knownMissingGrantCount = withListInput([](const ListInput &input) { return ListMaker(input).missingGrantCount(); });
    return *m_knownMissingGrantCount;
}

QList<FullyTrustableApp> Lists::fullyTrustableApps() const
{
    return withListInput([](const ListInput &input) { return ListMaker(input).fullyTrustableApps(); });
}

const ShownGrants &Lists::shown() const
{
    return *m_sources.scan;
}

GrantVisibility Lists::grantVisibility() const
{
    const AppSettings &settings = *m_sources.settings;
    return GrantVisibility{settings.showAllPermissions(), settings.hideDeletedApps(), settings.hideTrustedApps()};
}

RowContext Lists::rowContext() const
{
    const Journal &journal = *m_sources.journal;
    const AppTrust &trust = *m_sources.trust;
    const bool appStoreMode = m_sources.appStoreMode;
    return RowContext{.journalEntries = journal.journalEntries(),
                      .changeMarkers = m_sources.baseline->changeMarkers(),
                      .missingPathCache = shown().missingPathCache(),
                      .pathExists = shown().pathCheck(),
                      .trustedAppKeys = trust.trustedAppKeys(),
                      .fullyTrustedAppKeys = trust.fullyTrustedAppKeys(),
                      .securityTrustedApps = trust.securityTrustedApps(),
                      .now = journal.now(),
                      .zone = journal.calendarZone(),
                      .canReset = [appStoreMode](const Grant &grant) { return canResetGrant(grant, appStoreMode); },
                      .extensions = m_sources.extensions ? &m_sources.extensions->extensions() : nullptr,
                      .extensionsPending = m_sources.extensions && !m_sources.extensions->hasScanned()};
}

ListSelection Lists::listSelection() const
{
    const Selection &selection = *m_sources.selection;
    return ListSelection{.searchText = selection.searchText(), .appsHighRiskOnly = selection.appsHighRiskOnly()};
}

void Lists::scheduleListUpdate(ListParts parts)
{
    m_staleLists |= parts;
    postListUpdate();
}

void Lists::scheduleSearchUpdate()
{
    m_searchStale = true;
    postListUpdate();
}

void Lists::postListUpdate()
{
    if (m_listUpdatePending)
        return;
    m_listUpdatePending = true;
    // An update run meanwhile by a direct call leaves nothing for this one.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_listUpdatePending)
                updateLists(searchedListsOf(m_sources.selection->viewMode()), false);
        },
        Qt::QueuedConnection);
}

void Lists::updatePermissionLists(const ListMaker &maker, const SearchMatcher &search)
{
    m_permissionListModel->setRows(
        maker.permissionRows(searchedSummaries(m_unsearched.permissionGroups, m_unsearched.permissionApps, search)));
}

namespace {

// Symmetric difference: what is in one set only.
QSet<QString> eitherOnly(const QSet<QString> &a, const QSet<QString> &b)
{
    QSet<QString> only;
    for (const QString &key : a) {
        if (!b.contains(key))
            only.insert(key);
    }
    for (const QString &key : b) {
        if (!a.contains(key))
            only.insert(key);
    }
    return only;
}

// The rows in `order` (GrantRowsAdded): a row held keeps its id, a new
// row's is worked out.
template <typename Model, typename Row>
IdentifiedRows<Row> addedRows(const Model &model, const IdentifiedRows<Row> &held, const QList<qsizetype> &order,
                              const QList<Row> &added)
{
    IdentifiedRows<Row> rows;
    rows.rows.reserve(order.size());
    rows.ids.reserve(order.size());
    for (const qsizetype place : order) {
        if (place >= 0) {
            rows.rows.append(held.rows.at(place));
            rows.ids.append(held.ids.at(place));
        } else {
            rows.rows.append(added.at(-place - 1));
            rows.ids.append(model.idOf(rows.rows.last()));
        }
    }
    return rows;
}

// The Apps list's rows with those of these apps, no longer hidden, in their
// places: the listed rows are the groups' in their order. None when the rows
// held are not the groups' (made from another scan).
std::optional<IdentifiedRows<AppGroupRow>> withAppsBack(const ListInput &input, const IdentifiedRows<AppGroupRow> &held,
                                                        const QSet<QString> &apps)
{
    IdentifiedRows<AppGroupRow> rows;
    qsizetype next = 0;
    for (const AppGroup &group : input.shown.appGroups()) {
        if (next < held.rows.size() && held.ids.at(next) == group.id) {
            rows.rows.append(held.rows.at(next));
            rows.ids.append(held.ids.at(next++));
        } else if (apps.contains(group.id)) {
            // The Apps list's own rule, for this group alone.
            const QList<AppGroup> listed = listedAppGroups(input.context, {group}, input.visibility,
                                                           input.selection.appsHighRiskOnly);
            for (const AppGroupRow &row : appGroupRows(input.context, listed)) {
                rows.rows.append(row);
                rows.ids.append(row.group->id);
            }
        }
    }
    if (next != held.rows.size())
        return std::nullopt;
    return rows;
}

} // namespace

bool Lists::editTrustedRows(const ListInput &input, SearchedLists behind)
{
    const RowContext &context = input.context;
    const QSet<QString> &trusted = context.trustedAppKeys;
    const QSet<QString> &fully = context.fullyTrustedAppKeys;
    const bool hiding = input.visibility.hideTrustedApps;
    const QSet<QString> nowTrusted = trusted + fully;
    // The apps whose rows show another mark, or come or go.
    QSet<QString> changed = eitherOnly(m_listedTrust.trusted + m_listedTrust.fullyTrusted, nowTrusted)
        + eitherOnly(m_listedTrust.fullyTrusted, fully);
    // Apps no longer hidden as trusted: their rows are made and put in their places.
    QSet<QString> back;
    if (hiding) {
        for (const QString &app : eitherOnly(m_listedTrust.trusted, trusted)) {
            if (trusted.contains(app))
                changed.insert(app);
            else
                back.insert(app);
        }
    }
    std::optional<GrantRowsAdded> added;
    std::optional<IdentifiedRows<AppGroupRow>> appsBack;
    // Grant lists not made yet are made whole, with every mark, when first asked for.
    const bool grantLists = m_grantListsWanted;
    if (!back.isEmpty()) {
        if (grantLists) {
            SectionGrantRows lists;
            for (std::size_t i = 0; i < grantListCount; ++i)
                lists.lists[i] = m_unsearched.grantLists[i].rows;
            // Rows of apps hidden by this change leave first (below); those of
            // the apps back are of no list yet, so the places hold either way.
            added = grantRowsAdding(context, input.shown.grantedByRisk(), input.visibility, lists, back);
            if (!added)
                return false;
        }
        appsBack = withAppsBack(input, m_unsearched.appGroups, back);
        if (!appsBack)
            return false;
    }
    using Fate = KeyedListModel::RowFate;
    // Every row of every list is asked, most of them of other apps: a few
    // apps (a click changes one) are compared, which most often stops at the
    // length, rather than hashed. A grant row is first told by its app key's
    // hash, so that the rows of other apps never have their grant read.
    const QList<QString> few = changed.size() <= 4 ? changed.values() : QList<QString>();
    const auto isChanged = [&](const QString &app) { return few.isEmpty() ? changed.contains(app) : few.contains(app); };
    QSet<size_t> changedHashes;
    for (const QString &app : std::as_const(changed))
        changedHashes.insert(qHash(app));
    const QList<size_t> fewHashes = few.isEmpty() ? QList<size_t>() : changedHashes.values();
    const auto mayBeChanged = [&](size_t hash) {
        return fewHashes.isEmpty() ? changedHashes.contains(hash) : fewHashes.contains(hash);
    };
    const auto grantFate = [&](const GrantRow &row, GrantRow &edited) {
        if (!mayBeChanged(row.appKeyHash))
            return Fate::kept;
        const QString app = row.grant->app.bestIdentifier();
        if (!isChanged(app))
            return Fate::kept;
        if (hiding && trusted.contains(app))
            return Fate::dropped;
        const bool isTrusted = context.isTrusted(app);
        if (row.isTrusted == isTrusted)
            return Fate::kept;
        edited = row;
        edited.isTrusted = isTrusted;
        return Fate::changed;
    };
    const auto appFate = [&](const AppGroupRow &row, AppGroupRow &edited) {
        if (!isChanged(row.group->id))
            return Fate::kept;
        if (hiding && trusted.contains(row.group->id))
            return Fate::dropped;
        const bool isTrusted = context.isTrusted(row.group->id);
        const bool isFully = fully.contains(row.group->id);
        if (row.isTrusted == isTrusted && row.isFullyTrusted == isFully)
            return Fate::kept;
        edited = row;
        edited.isTrusted = isTrusted;
        edited.isFullyTrusted = isFully;
        return Fate::changed;
    };
    const SearchMatcher search(input.selection.searchText, &m_unsearched.folds);
    if (appsBack) {
        for (std::size_t i = 0; added && i < grantListCount; ++i) {
            IdentifiedRows<GrantRow> &list = m_unsearched.grantLists[i];
            list = addedRows(*m_grantListModels[i], list, added->order[i], added->added.lists[i]);
            if (!behind.test(i))
                setIdentifiedRows(*m_grantListModels[i], searchedRows(list, search));
        }
        m_unsearched.appGroups = std::move(*appsBack);
        m_unsearched.appGroupTexts.clear();
        if (!behind.test(appsSearched))
            setIdentifiedRows(*m_filteredAppGroupsModel,
                              searchedRows(m_unsearched.appGroups, m_unsearched.appGroupTexts, search));
    }
    if (!changed.isEmpty()) {
        for (std::size_t i = 0; grantLists && i < grantListCount; ++i) {
            editIdentifiedRows(m_unsearched.grantLists[i], grantFate);
            if (!behind.test(i))
                m_grantListModels[i]->editRows(grantFate);
        }
        const qsizetype appsBefore = m_unsearched.appGroups.rows.size();
        editIdentifiedRows(m_unsearched.appGroups, appFate);
        // A mark changes no text: the texts' index holds unless rows left.
        if (m_unsearched.appGroups.rows.size() != appsBefore)
            m_unsearched.appGroupTexts.clear();
        if (!behind.test(appsSearched))
            m_filteredAppGroupsModel->editRows(appFate);
    }
    m_trustedAppGroupsModel->setRows(trustedAppRows(input));
    m_listedTrust = {trusted, fully};
    return true;
}

QList<AppGroupRow> Lists::trustedAppRows(const ListInput &input)
{
    const QList<AppGroup> &groups = input.shown.appGroups();
    if (!m_placedGroups.isSharedWith(groups)) {
        m_placedGroups = groups;
        m_groupPlaces = ListMaker::groupPlaces(groups);
    }
    return ListMaker(input).trustedAppRows(m_groupPlaces);
}

namespace {

// The keys whose marker came, went or changed kind between two sets of
// markers, and those of them that came.
struct MarkersChanged {
    QSet<QString> changed;
    QSet<QString> gained;
};

MarkersChanged markersChanged(const QMap<QString, GrantChangeKind> &before, const QMap<QString, GrantChangeKind> &after)
{
    MarkersChanged found;
    if (before.isSharedWith(after))
        return found;
    // Both in key order: one walk pairs the markers of each key.
    auto old = before.cbegin();
    auto now = after.cbegin();
    while (old != before.cend() || now != after.cend()) {
        if (now == after.cend() || (old != before.cend() && old.key() < now.key())) {
            found.changed.insert(old.key());
            ++old;
        } else if (old == before.cend() || now.key() < old.key()) {
            found.changed.insert(now.key());
            found.gained.insert(now.key());
            ++now;
        } else {
            if (*old != *now)
                found.changed.insert(now.key());
            ++old;
            ++now;
        }
    }
    return found;
}

} // namespace

void Lists::editMarkedRows(const ListInput &input, SearchedLists behind)
{
    const RowContext &context = input.context;
    const MarkersChanged markers = markersChanged(m_listedMarkers, context.changeMarkers);
    m_listedMarkers = context.changeMarkers;
    if (markers.changed.isEmpty())
        return;
    using Fate = KeyedListModel::RowFate;
    // A row shows no marker unless its grant had one: only those are looked
    // up, and the others only when some grant gained one.
    const auto fate = [&](const GrantRow &row, GrantRow &edited) {
        if ((!row.change && markers.gained.isEmpty()) || !markers.changed.contains(row.grant.journalKey()))
            return Fate::kept;
        const std::optional<GrantChangeKind> change = context.changeKind(*row.grant);
        if (change == row.change)
            return Fate::kept;
        edited = row;
        edited.change = change;
        return Fate::changed;
    };
    const SearchMatcher search(input.selection.searchText);
    for (std::size_t i = 0; i < grantListCount; ++i) {
        IdentifiedRows<GrantRow> &list = m_unsearched.grantLists[i];
        GrantListModel &model = *m_grantListModels[i];
        if (followsChangeMarkers(GrantList(i))) {
            list = identified(model, remarkedGrantRows(context, input.shown.grantedByRisk(), input.visibility,
                                                       GrantList(i), list.rows, markers.changed, markers.gained));
            if (!behind.test(i))
                setIdentifiedRows(model, searchedRows(list, search));
        } else {
            editIdentifiedRows(list, fate);
            if (!behind.test(i))
                model.editRows(fate);
        }
    }
}

void Lists::updateListModels()
{
    // Every list is filtered again, as a search would, and every reader of
    // the lists hears of it.
    m_searchBehind.set();
    if (std::exchange(m_grantListsOwed, false))
        m_staleLists |= ListPart::grants;
    updateLists(SearchedLists().set(), true);
}

void Lists::updateLists(SearchedLists wanted, bool announceAll)
{
    m_listUpdatePending = false;
    ListParts stale = std::exchange(m_staleLists, {});
    const bool searchOnly = !stale && !announceAll;
    // Only marks, or nothing a grant row shows (App Security's marks, the installed apps).
    static constexpr ListParts marksOrNoGrantRow{ListPart::trustMarks, ListPart::changeMarkers,
                                                 ListPart::fullyTrusted, ListPart::securityCheckup};
    // The grants whose app is gone are counted again, when next read, only
    // after what they follow changed (the scan, its paths, the settings):
    // marks leave them as they are, and every grant is looked at to count them.
    if (announceAll || (stale & ~marksOrNoGrantRow))
        m_knownMissingGrantCount.reset();
    // Grant lists no one asked for yet wait until one is, then are made
    // whole: nothing else is remade for them meanwhile.
    const auto deferGrantLists = [&] {
        if (!m_grantListsWanted && stale.testFlag(ListPart::grants)) {
            stale.setFlag(ListPart::grants, false);
            m_grantListsOwed = true;
        }
    };
    deferGrantLists();
    if (std::exchange(m_searchStale, false))
        m_searchBehind.set();
    bool appsRemade = announceAll;
    withListInput([&](const ListInput &input) {
        const ListMaker maker(input);
        m_marksChangedOnly.reset();
        if (stale && !(stale & ~marksOrNoGrantRow)) {
            const RowContext &context = input.context;
            m_marksChangedOnly =
                MarksChanged::of(eitherOnly(m_listedTrust.trusted + m_listedTrust.fullyTrusted,
                                            context.trustedAppKeys + context.fullyTrustedAppKeys),
                                 markersChanged(m_listedMarkers, context.changeMarkers).changed);
        }
        // Trust marks that changed with something else are taken in by
        // remaking both parts they reach; with change markers too, since rows
        // that come back with their app would be made with markers the rest
        // of their lists have not taken in yet.
        if (stale.testFlag(ListPart::trustMarks)
            && (stale.testAnyFlags({ListPart::grants, ListPart::apps, ListPart::changeMarkers})
                || !editTrustedRows(input, m_searchBehind))) {
            stale |= {ListPart::grants, ListPart::apps};
            deferGrantLists();
        }
        if (stale.testAnyFlags({ListPart::grants, ListPart::apps}))
            m_listedTrust = {input.context.trustedAppKeys, input.context.fullyTrustedAppKeys};
        // Grant lists not made yet take the markers in when they are made;
        // the markers listed are still the ones the next change is told from.
        if (stale.testFlag(ListPart::changeMarkers) && !stale.testFlag(ListPart::grants)) {
            if (m_grantListsWanted)
                editMarkedRows(input, m_searchBehind);
            else
                m_listedMarkers = input.context.changeMarkers;
        }
        if (stale.testFlag(ListPart::grants)) {
            m_listedMarkers = input.context.changeMarkers;
            m_listsUpdatedAt = input.context.now;
            SectionGrantRows rows = maker.sectionGrantRows();
            for (std::size_t i = 0; i < grantListCount; ++i)
                m_unsearched.grantLists[i] = identified(*m_grantListModels[i], std::move(rows.lists[i]));
        }
        if (stale.testFlag(ListPart::apps)) {
            appsRemade = true;
            m_unsearched.appGroups = identified(*m_filteredAppGroupsModel, maker.appRows());
            m_unsearched.appGroupTexts.clear();
            m_trustedAppGroupsModel->setRows(trustedAppRows(input));
        }
        if (stale.testFlag(ListPart::permissions)) {
            m_unsearched.permissionGroups = input.shown.permissionGroups();
            m_unsearched.permissionApps = PermissionGroupApps::of(m_unsearched.permissionGroups);
        }
        // Rows made again may hold texts of their own (a new scan's): the
        // folds of texts no row holds any longer go.
        if (stale.testAnyFlags({ListPart::grants, ListPart::apps, ListPart::permissions}))
            m_unsearched.folds.keepHeldElsewhere();
        if (stale.testFlag(ListPart::securityCheckup)) {
            SecurityCheckupRows checkup = maker.securityCheckupRows();
            m_securityCheckup->setLists(checkup.total, std::move(checkup.needingLook), std::move(checkup.trustedByYou),
                                        std::move(checkup.identified));
        }
        if (stale.testFlag(ListPart::fullyTrusted))
            m_fullyTrustedAppsModel->setRows(maker.fullyTrustedApps());

        // The lists made again are filtered whether shown or not; those a
        // search left behind, only when shown.
        SearchedLists filtered = m_searchBehind & wanted;
        if (stale.testFlag(ListPart::grants)) {
            for (std::size_t i = 0; i < grantListCount; ++i)
                filtered.set(i);
        }
        if (stale.testFlag(ListPart::apps))
            filtered.set(appsSearched);
        if (stale.testFlag(ListPart::permissions))
            filtered.set(permissionsSearched);
        m_searchBehind &= ~filtered;
        const SearchMatcher search(input.selection.searchText, &m_unsearched.folds);
        for (std::size_t i = 0; i < grantListCount; ++i) {
            if (filtered.test(i))
                setIdentifiedRows(*m_grantListModels[i], searchedRows(m_unsearched.grantLists[i], search));
        }
        if (filtered.test(appsSearched))
            setIdentifiedRows(*m_filteredAppGroupsModel,
                              searchedRows(m_unsearched.appGroups, m_unsearched.appGroupTexts, search));
        if (filtered.test(permissionsSearched))
            updatePermissionLists(maker, search);
    });
    if (appsRemade)
        emit appListsRemade();
    if (searchOnly)
        emit searchApplied();
    else
        emit listsUpdated();
}

} // namespace qm
