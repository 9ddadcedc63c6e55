/*
 * Keeps the list models and detail panes in step with the model's state. ensureListModels()
 * creates them on first use and connects the change signals, which mark what is stale and queue a
 * single updateListModels() call. That call rebuilds the unsearched rows when their sources
 * changed, filters them by the search text, and then refreshes the stale detail panes. The
 * unsearched rows are kept between calls, so that typing in the search field costs a filter pass
 * and not a rebuild.
 */
#include "AppModel.h"

#include "Groupings.h"
#include "RowContext.h"
#include "SearchMatcher.h"
#include "SectionLists.h"

#include <utility>

namespace qm {

namespace {

// The row must hold a grant, since the pointer is followed unchecked.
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
    // Counts the leading rows that match. For match, match, miss, match it stops at 2: rows 0 and
    // 1 are copied as a block, row 2 is skipped, and the loop below goes on at 3.
    qsizetype first = 0;
    while (first < rows.size() && rowMatches(rows.at(first), search))
        ++first;
    // Also true for an empty list, which is returned as it is.
    if (first == rows.size())
        return list;
    IdentifiedRows<Row> kept{rows.first(first), list.ids.first(first)};
    // Starts after the row at `first`, which is already known not to match. Rows and ids are
    // appended in pairs, so the same index keeps meaning the same row in both lists.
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
    // One id for each row, at the same index. The ids are read before the rows are moved into the
    // result.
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

// Creates the models, connects their sources and fills them, once. The getters below call this, so
// the signals schedule no list work until one of the models is asked for.
void AppModel::ensureListModels()
{
    // This model stands for the whole set. It is assigned first, so a getter called from a
    // listsUpdated() receiver during the first fill returns here and does not build a second set.
    if (m_recentGrantsModel)
        return;
    m_recentGrantsModel = new GrantListModel(this);
    m_needsAttentionGrantsModel = new GrantListModel(this);
    m_highRiskGrantsModel = new GrantListModel(this);
    m_filteredAppGroupsModel = new AppGroupListModel(this);
    m_filteredPermissionGroupsModel = new PermissionGroupListModel(this);
    m_trustedAppGroupsModel = new AppGroupListModel(this);
    m_securityCheckup = new SecurityCheckup(this);
    m_permissionListModel = new PermissionListModel(this);
    m_selectedPermission = new SelectedPermission(this);
    m_selectedAppDetail = new AppGroupDetail(this);
    m_selectedTrustedAppDetail = new AppGroupDetail(this);
    m_fullyTrustedAppsModel = new FullyTrustableAppListModel(this);

    // Everything the lists are derived from. A scan changes several of these
    // in one turn, so the update waits for the turn to end. The search text
    // alone only filters the lists it applies to.
    for (const auto signal :
         {&AppModel::resultChanged, &AppModel::changeMarkersChanged, &AppModel::journalEntriesChanged,
          &AppModel::showAllPermissionsChanged, &AppModel::hideDeletedAppsChanged,
          &AppModel::hideTrustedAppsChanged, &AppModel::appsHighRiskOnlyChanged, &AppModel::trustedAppKeysChanged,
          &AppModel::fullyTrustedAppKeysChanged, &AppModel::installedAppsChanged,
          &AppModel::securityTrustedAppsChanged, &AppModel::extensionsChanged})
        connect(this, signal, this, [this] { scheduleListUpdate(); });
    // Passing true marks the search as stale but not the lists.
    connect(this, &AppModel::searchTextChanged, this, [this] { scheduleListUpdate(true); });
    // A selection shows only in its detail pane: the lists stay as they are.
    connect(this, &AppModel::selectedAppKeyChanged, this, [this] { scheduleDetailUpdate(appDetailPane); });
    connect(this, &AppModel::selectedTrustedAppKeyChanged, this,
            [this] { scheduleDetailUpdate(trustedAppDetailPane); });
    connect(this, &AppModel::selectedPermissionServiceChanged, this,
            [this] { scheduleDetailUpdate(permissionDetailPane); });
    // Marked stale and updated directly, not queued, so the getter that led here returns a model
    // already filled.
    m_listsStale = true;
    updateListModels();
}

// The flags add up until the queued call runs. A search change followed by a scan in the same turn
// gives one call with both flags set, and the order of the two does not matter.
void AppModel::scheduleListUpdate(bool searchOnly)
{
    m_listsStale = m_listsStale || !searchOnly;
    m_searchStale = true;
    if (m_listUpdatePending)
        return;
    m_listUpdatePending = true;
    // Queued, so it runs when control is back in the event loop, after the changes of this turn.
    QMetaObject::invokeMethod(this, &AppModel::updateListModels, Qt::QueuedConnection);
}

void AppModel::scheduleDetailUpdate(DetailPane pane)
{
    // Panes are bits, so several picks in one turn combine. The pending flag is shared with
    // scheduleListUpdate(): one queued call serves both kinds of change.
    m_staleDetails |= pane;
    if (m_listUpdatePending)
        return;
    m_listUpdatePending = true;
    QMetaObject::invokeMethod(this, &AppModel::updateListModels, Qt::QueuedConnection);
}

// Made anew for each use, so the clock and the trusted keys are current. The extensions pointer
// and the reset callback refer to this object, so a context must not outlive it; the pointer is
// null when extensions are switched off.
RowContext AppModel::rowContext() const
{
    return RowContext{m_journalEntries,
                      m_changeMarkers,
                      m_missingPathCache,
                      m_services.pathExists,
                      trustedAppKeys(),
                      fullyTrustedAppKeys(),
                      m_securityTrustedApps,
                      now(),
                      calendarZone(),
                      [this](const QString &grantID) { return canResetPermission(grantID); },
                      m_services.config.extensionsEnabled ? &m_extensions : nullptr};
}

void AppModel::updateSecurityCheckup()
{
    const RowContext context = rowContext();
    // The keys of the apps that appear as groups, gathered once and used for the three lists
    // below.
    const QSet<QString> holders = appKeys(appGroups());
    m_securityCheckup->setLists(int(securityCheckupApps().size()),
                                installedAppRows(context, appsNeedingLook(), holders),
                                installedAppRows(context, appsTrustedByYou(), holders),
                                installedAppRows(context, verifiedApps(), holders));
}

void AppModel::updatePermissionLists(const SearchMatcher &search)
{
    // Filters the stored summaries, not the rows now shown, so that a shortened search text brings
    // rows back. Both permission models take the same result and so agree.
    const QList<PermissionGroupSummary> filtered = searchedSummaries(m_unsearched.permissionGroups, search);
    m_filteredPermissionGroupsModel->setRows(filtered);
    m_permissionListModel->setRows(PermissionListModel::rowsFor(filtered, m_searchText, config().appStoreMode));
}

// Refreshes just the panes whose bits are set in `panes`. `firstListedApp` matters only for the
// Apps pane, and only while no app is picked.
void AppModel::updateDetails(int panes, const std::optional<AppGroup> &firstListedApp)
{
    const RowContext context = rowContext();
    if (panes & appDetailPane) {
        // With no app picked the Apps detail shows the first listed, the group
        // its unfiltered lookup would find.
        m_selectedAppDetail->show(
            appDetailContent(context, m_selectedAppKey ? selectedAppGroup() : firstListedApp));
    }
    if (panes & trustedAppDetailPane)
        m_selectedTrustedAppDetail->show(appDetailContent(context, selectedTrustedAppGroup()));
    if (panes & permissionDetailPane) {
        // Shown unfiltered: the search text alone leaves it.
        const std::optional<PermissionGroup> shown = selectedPermissionGroup();
        // Without a stored key the shown group is the first one, so its key is the list's.
        const std::optional<QString> key = m_selectedPermissionService
            ? m_selectedPermissionService
            : (shown ? std::optional<QString>(shown->id) : std::nullopt);
        // A stored key is passed on even when its group is not found; the group is then none and
        // the rows are empty.
        m_selectedPermission->set(key, shown, shown ? grantRows(context, shown->grants) : QList<GrantRow>());
    }
}

void AppModel::updateListModels()
{
    // Cleared before the work, like the stale flags below, so that a change signalled during the
    // update can queue another call and is not lost.
    m_listUpdatePending = false;
    if (!m_recentGrantsModel)
        return;
    // Picking an app sets only its pane's bit: `stale` and `searched` are then false, the lists
    // stay untouched, that pane is refreshed and listsUpdated() is not emitted.
    const bool stale = std::exchange(m_listsStale, false);
    int details = std::exchange(m_staleDetails, 0);
    // Called with nothing marked, the lists are filtered again as a search would.
    const bool searched = std::exchange(m_searchStale, false) || stale || details == 0;
    if (stale) {
        m_listsUpdatedAt = now();
        const RowContext context = rowContext();
        const GrantVisibility visibility = grantVisibility();
        // Rows are stored here without the search applied; the models get their filtered copy
        // further down.
        m_unsearched.recent = identified(
            *m_recentGrantsModel, grantRows(context, recentSectionGrants(context, m_grantedGrants, visibility)));
        m_unsearched.needsAttention = identified(
            *m_needsAttentionGrantsModel,
            grantRows(context, needsAttentionSectionGrants(context, m_grantedGrants, visibility)));
        m_unsearched.highRisk = identified(
            *m_highRiskGrantsModel, grantRows(context, highRiskSectionGrants(context, m_grantedGrants, visibility)));
        m_unsearched.appGroups = identified(
            *m_filteredAppGroupsModel,
            appGroupRows(context, listedAppGroups(context, appGroups(), visibility, m_appsHighRiskOnly)));
        m_unsearched.permissionGroups = permissionGroups();
        // This list, the security checkup and the fully trusted apps do not depend on the search
        // text, so they are set here directly and a search leaves them alone.
        m_trustedAppGroupsModel->setRows(appGroupRows(context, trustedAppGroups()));
        updateSecurityCheckup();
        m_fullyTrustedAppsModel->setRows(fullyTrustedApps());
        // A rebuild can change what any pane shows, so all three are refreshed. This is set after
        // `searched` was worked out, which needs the marks as they were at the start.
        details = appDetailPane | trustedAppDetailPane | permissionDetailPane;
    }
    std::optional<AppGroup> firstListed;
    if (searched) {
        // One matcher serves every list in this pass, so they are filtered by the same text.
        const SearchMatcher search(m_searchText);
        setIdentifiedRows(*m_recentGrantsModel, matchingRows(m_unsearched.recent, search));
        setIdentifiedRows(*m_needsAttentionGrantsModel, matchingRows(m_unsearched.needsAttention, search));
        setIdentifiedRows(*m_highRiskGrantsModel, matchingRows(m_unsearched.highRisk, search));
        IdentifiedRows<AppGroupRow> appGroups = matchingRows(m_unsearched.appGroups, search);
        // Copied before the rows are moved into the model two lines down. When the search keeps no
        // app, this stays none and an Apps pane without a pick gets no group.
        if (!appGroups.rows.isEmpty())
            firstListed = appGroups.rows.first().group;
        setIdentifiedRows(*m_filteredAppGroupsModel, std::move(appGroups));
        updatePermissionLists(search);
        // The Apps detail follows the search when no app is picked. A picked
        // app and the other details do not depend on it.
        if (!m_selectedAppKey)
            details |= appDetailPane;
    } else if ((details & appDetailPane) && !m_selectedAppKey && !m_filteredAppGroupsModel->rows().isEmpty()) {
        // Without a search pass the model still holds the filtered rows, so its first row is the
        // first app listed.
        firstListed = m_filteredAppGroupsModel->rows().first().group;
    }
    // The panes are refreshed after the lists and before the signal, so a receiver of
    // listsUpdated() finds both up to date.
    updateDetails(details, firstListed);
    if (searched)
        emit listsUpdated();
}

int AppModel::missingGrantCountProperty()
{
    // Creating the models also connects their sources, so after the first read later changes lead
    // to listsUpdated().
    ensureListModels();
    return missingGrantCount();
}

// clang-format off
GrantListModel *AppModel::recentGrantsModel() { ensureListModels(); return m_recentGrantsModel; }
// The first call to one of these getters runs a full update and emits listsUpdated() before it
// returns; later calls just hand back the pointer. The models are children of this object, so a
// caller must not delete them.
GrantListModel *AppModel::needsAttentionGrantsModel() { ensureListModels(); return m_needsAttentionGrantsModel; }
GrantListModel *AppModel::highRiskGrantsModel() { ensureListModels(); return m_highRiskGrantsModel; }
AppGroupListModel *AppModel::filteredAppGroupsModel() { ensureListModels(); return m_filteredAppGroupsModel; }
PermissionGroupListModel *AppModel::filteredPermissionGroupsModel() { ensureListModels(); return m_filteredPermissionGroupsModel; }
AppGroupListModel *AppModel::trustedAppGroupsModel() { ensureListModels(); return m_trustedAppGroupsModel; }
SecurityCheckup *AppModel::securityCheckup() { ensureListModels(); return m_securityCheckup; }
PermissionListModel *AppModel::permissionListModel() { ensureListModels(); return m_permissionListModel; }
SelectedPermission *AppModel::selectedPermission() { ensureListModels(); return m_selectedPermission; }
AppGroupDetail *AppModel::selectedAppDetail() { ensureListModels(); return m_selectedAppDetail; }
AppGroupDetail *AppModel::selectedTrustedAppDetail() { ensureListModels(); return m_selectedTrustedAppDetail; }
// clang-format on

} // namespace qm
