#include "Lists.h"

#include "CountText.h"

#include "AppGroupDetail.h"
#include "AppGroupListModel.h"
#include "AppSettings.h"
#include "AppTrust.h"
#include "Baseline.h"
#include "ConfirmedActions.h"
#include "DefaultMacApps.h"
#include "Extensions.h"
#include "FullyTrustableAppListModel.h"
#include "GrantListModel.h"
#include "Groupings.h"
#include "Journal.h"
#include "Links.h"
#include "PermissionGroupListModel.h"
#include "PermissionListModel.h"
#include "ScanState.h"
#include "SearchMatcher.h"
#include "SearchedLists.h"
#include "SecurityCheckup.h"
#include "SelectedGrantDetail.h"
#include "SelectedPermission.h"
#include "Selection.h"

#include <algorithm>
#include <utility>

namespace qm {

namespace {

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

Lists::Lists(Sources sources, Details details, QObject *parent)
    : QObject(parent), m_sources(sources), m_details(details), m_recentGrantsModel(new GrantListModel(this)),
      m_needsAttentionGrantsModel(new GrantListModel(this)), m_highRiskGrantsModel(new GrantListModel(this)),
      m_filteredAppGroupsModel(new AppGroupListModel(this)),
      m_filteredPermissionGroupsModel(new PermissionGroupListModel(this)),
      m_trustedAppGroupsModel(new AppGroupListModel(this)),
      m_fullyTrustedAppsModel(new FullyTrustableAppListModel(this)),
      m_permissionListModel(new PermissionListModel(this)), m_securityCheckup(new SecurityCheckup(this))
{
    // Before any view hears of the update, so that it reads the new count.
    connect(this, &Lists::listsUpdated, this, [this] { m_knownMissingGrantCount.reset(); });
    follow();
}

void Lists::follow()
{
    const ScanState *scan = m_sources.scan;
    const AppSettings *settings = m_sources.settings;
    const Selection *selection = m_sources.selection;
    const AppTrust *trust = m_sources.trust;
    // Everything the lists are derived from, with the lists each can alter. A
    // scan changes several of these in one turn, so the update waits for the
    // turn to end. The search text alone only filters the lists it applies to.
    const auto listsFollow = [this](const auto *sender, auto signal, int parts) {
        connect(sender, signal, this, [this, parts] { scheduleListUpdate(parts); });
    };
    listsFollow(scan, &ScanState::resultChanged, allListParts);
    listsFollow(m_sources.baseline, &Baseline::changeMarkersChanged, grantListsPart);
    listsFollow(scan, &ScanState::installedAppsChanged, securityCheckupPart);
    listsFollow(settings, &AppSettings::showAllPermissionsChanged, allListParts);
    listsFollow(settings, &AppSettings::hideDeletedAppsChanged, allListParts);
    listsFollow(settings, &AppSettings::hideTrustedAppsChanged, grantListsPart | appListsPart);
    listsFollow(selection, &Selection::appsHighRiskOnlyChanged, appListsPart);
    listsFollow(trust, &AppTrust::trustedAppKeysChanged, grantListsPart | appListsPart);
    listsFollow(trust, &AppTrust::fullyTrustedAppKeysChanged, grantListsPart | appListsPart | fullyTrustedPart);
    listsFollow(trust, &AppTrust::securityTrustedAppsChanged, securityCheckupPart);
    connect(scan, &ScanState::unchangedScanApplied, this, &Lists::followUnchangedScan);
    connect(m_sources.journal, &Journal::journalEntriesChanged, this, &Lists::followJournal);
    // The extensions show in the app detail panes only.
    if (m_sources.extensions) {
        connect(m_sources.extensions, &Extensions::extensionsChanged, this,
                [this] { scheduleDetailUpdate(appDetailPane | trustedAppDetailPane); });
        connect(m_sources.extensions, &Extensions::hasScannedChanged, this,
                [this] { scheduleDetailUpdate(appDetailPane | trustedAppDetailPane); });
    }
    connect(selection, &Selection::searchTextChanged, this, [this] { scheduleListUpdate(0); });
    // A selection shows only in its detail pane: the lists stay as they are.
    connect(selection, &Selection::selectedAppKeyChanged, this, [this] { scheduleDetailUpdate(appDetailPane); });
    connect(selection, &Selection::selectedTrustedAppKeyChanged, this,
            [this] { scheduleDetailUpdate(trustedAppDetailPane); });
    connect(selection, &Selection::selectedPermissionServiceChanged, this,
            [this] { scheduleDetailUpdate(permissionDetailPane); });

    connect(selection, &Selection::selectedGrantIDChanged, this, &Lists::updateSelectedGrantDetail);
    connect(scan, &ScanState::resultChanged, this, &Lists::updateSelectedGrantDetail);
    connect(m_sources.journal, &Journal::journalEntriesChanged, this, &Lists::updateSelectedGrantDetail);
    connect(this, &Lists::listsUpdated, this, &Lists::updateSelectedGrantDetail);
}

void Lists::followUnchangedScan(bool pathsChanged)
{
    if (pathsChanged)
        scheduleListUpdate();
    else if (reviewDueChangedSinceListUpdate())
        scheduleListUpdate(grantListsPart);
}

void Lists::followJournal()
{
    // A note, or a review date still to come, shows in no list.
    const Journal &journal = *m_sources.journal;
    if (!journalsShowAlike(m_listedJournal, journal.journalEntries(), journal.now(), journal.calendarZone()))
        scheduleListUpdate(grantListsPart);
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

int Lists::missingGrantCount() const
{
    if (!m_knownMissingGrantCount) {
        const ScanState &scan = *m_sources.scan;
        m_knownMissingGrantCount = m_sources.settings->hideDeletedApps()
            ? 0
            : int(std::count_if(scan.grantedGrants().cbegin(), scan.grantedGrants().cend(),
                                [&scan](const Grant &grant) { return scan.isMissingAppOrFile(grant); }));
    }
    return *m_knownMissingGrantCount;
}

QList<FullyTrustableApp> Lists::fullyTrustableApps() const
{
    return qm::fullyTrustableApps(rowContext(), m_sources.scan->appGroups());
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
    const ConfirmedActions *actions = m_sources.actions;
    return RowContext{journal.journalEntries(),
                      m_sources.baseline->changeMarkers(),
                      m_sources.scan->missingPathCache(),
                      m_sources.scan->pathCheck(),
                      trust.trustedAppKeys(),
                      trust.fullyTrustedAppKeys(),
                      trust.securityTrustedApps(),
                      journal.now(),
                      journal.calendarZone(),
                      [actions](const Grant &grant) { return actions->canReset(grant); },
                      m_sources.extensions ? &m_sources.extensions->extensions() : nullptr,
                      m_sources.extensions && !m_sources.extensions->hasScanned()};
}

QList<AppGroup> Lists::trustedAppGroups() const
{
    QList<AppGroup> groups;
    for (const AppGroup &group : m_sources.scan->appGroups()) {
        if (m_sources.trust->isTrusted(group.id))
            groups.append(group);
    }
    return groups;
}

std::optional<AppGroup> Lists::selectedAppGroup(const RowContext &context) const
{
    const QList<AppGroup> &groups = m_sources.scan->appGroups();
    std::optional<QString> key = m_sources.selection->selectedAppKey();
    if (!key) {
        const QList<AppGroup> filtered =
            searched(listedAppGroups(context, groups, grantVisibility(), m_sources.selection->appsHighRiskOnly()),
                     SearchMatcher(m_sources.selection->searchText()));
        if (filtered.isEmpty())
            return std::nullopt;
        key = filtered.first().id;
    }
    // Looked up unfiltered: a selected app the filters hide stays shown.
    return groupWithId(groups, *key);
}

std::optional<AppGroup> Lists::selectedTrustedAppGroup() const
{
    const QList<AppGroup> &groups = m_sources.scan->appGroups();
    std::optional<QString> key = m_sources.selection->selectedTrustedAppKey();
    if (!key) {
        const auto first = std::find_if(groups.cbegin(), groups.cend(),
                                        [this](const AppGroup &g) { return m_sources.trust->isTrusted(g.id); });
        if (first == groups.cend())
            return std::nullopt;
        key = first->id;
    }
    return groupWithId(groups, *key);
}

std::optional<PermissionGroup> Lists::selectedPermissionGroup() const
{
    const QList<PermissionGroup> &groups = m_sources.scan->permissionGroups();
    std::optional<QString> key = m_sources.selection->selectedPermissionService();
    if (!key) {
        if (groups.isEmpty())
            return std::nullopt;
        key = groups.first().id;
    }
    const auto it = std::find_if(groups.cbegin(), groups.cend(),
                                 [&key](const PermissionGroup &g) { return g.id == *key; });
    return it == groups.cend() ? std::nullopt : std::optional<PermissionGroup>(*it);
}

void Lists::scheduleListUpdate(int parts)
{
    m_staleLists |= parts;
    m_searchStale = m_searchStale || parts == 0;
    postListUpdate();
}

void Lists::scheduleDetailUpdate(int panes)
{
    m_staleDetails |= panes;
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
                updateListModels();
        },
        Qt::QueuedConnection);
}

void Lists::updateSecurityCheckup(const RowContext &context)
{
    // In that edition the checkup covers the default Mac apps alone.
    QList<InstalledApp> covered = m_sources.scan->installedApps();
    if (m_sources.defaultMacAppsOnly)
        covered.removeIf([](const InstalledApp &app) { return !DefaultMacApps::isDefaultMacApp(app); });
    QList<InstalledApp> needingLook;
    QList<InstalledApp> trustedByYou;
    QList<InstalledApp> verified;
    for (const InstalledApp &app : std::as_const(covered)) {
        if (app.signature.isTrustworthy())
            verified.append(app);
        else if (m_sources.trust->isSecurityTrusted(app))
            trustedByYou.append(app);
        else
            needingLook.append(app);
    }
    const QSet<QString> holders = appKeys(m_sources.scan->appGroups());
    m_securityCheckup->setLists(int(covered.size()), installedAppRows(context, needingLook, holders),
                                installedAppRows(context, trustedByYou, holders),
                                installedAppRows(context, verified, holders));
}

void Lists::updatePermissionLists(const SearchMatcher &search)
{
    const QList<PermissionGroupSummary> filtered = searchedSummaries(m_unsearched.permissionGroups, search);
    m_filteredPermissionGroupsModel->setRows(filtered);
    m_permissionListModel->setRows(
        PermissionListModel::rowsFor(filtered, m_sources.selection->searchText(), m_sources.appStoreMode));
}

void Lists::updateDetails(const RowContext &context, int panes, const std::optional<AppGroup> &firstListedApp)
{
    const Selection &selection = *m_sources.selection;
    if (panes & appDetailPane) {
        // With no app picked the Apps detail shows the first listed, the group
        // its unfiltered lookup would find.
        m_details.app->show(
            appDetailContent(context, selection.selectedAppKey() ? selectedAppGroup(context) : firstListedApp));
    }
    if (panes & trustedAppDetailPane)
        m_details.trustedApp->show(appDetailContent(context, selectedTrustedAppGroup()));
    if (panes & permissionDetailPane) {
        // Shown unfiltered: the search text alone leaves it.
        const std::optional<PermissionGroup> shown = selectedPermissionGroup();
        // Without a stored key the shown group is the first one, so its key is the list's.
        const std::optional<QString> key = selection.selectedPermissionService()
            ? selection.selectedPermissionService()
            : (shown ? std::optional<QString>(shown->id) : std::nullopt);
        m_details.permission->set(key, shown, shown ? grantRows(context, shown->grants) : QList<GrantRow>());
    }
}

void Lists::updateListModels()
{
    m_listUpdatePending = false;
    const int stale = std::exchange(m_staleLists, 0);
    int details = std::exchange(m_staleDetails, 0);
    // Called with nothing marked, the lists are filtered again as a search would.
    const bool searchChanged = std::exchange(m_searchStale, false) || (stale == 0 && details == 0);
    const RowContext context = rowContext();
    const GrantVisibility visibility = grantVisibility();
    const ScanState &scan = *m_sources.scan;
    const Selection &selection = *m_sources.selection;
    if (stale & grantListsPart) {
        m_listsUpdatedAt = context.now;
        m_listedJournal = m_sources.journal->journalEntries();
        SectionGrantRows rows = sectionGrantRows(context, scan.grantedByRisk(), visibility);
        m_unsearched.recent = identified(*m_recentGrantsModel, std::move(rows.recent));
        m_unsearched.needsAttention = identified(*m_needsAttentionGrantsModel, std::move(rows.needsAttention));
        m_unsearched.highRisk = identified(*m_highRiskGrantsModel, std::move(rows.highRisk));
    }
    if (stale & appListsPart) {
        m_unsearched.appGroups = identified(
            *m_filteredAppGroupsModel,
            appGroupRows(context, listedAppGroups(context, scan.appGroups(), visibility, selection.appsHighRiskOnly())));
        m_trustedAppGroupsModel->setRows(appGroupRows(context, trustedAppGroups()));
    }
    if (stale & permissionListsPart)
        m_unsearched.permissionGroups = scan.permissionGroups();
    if (stale & securityCheckupPart)
        updateSecurityCheckup(context);
    if (stale & fullyTrustedPart)
        m_fullyTrustedAppsModel->setRows(
            fullyTrustedApps(m_sources.trust->fullyTrustedAppKeys(), scan.appGroups(), scan.grantedGrants()));
    if (stale & (grantListsPart | appListsPart | permissionListsPart))
        details = appDetailPane | trustedAppDetailPane | permissionDetailPane;

    const SearchMatcher search(selection.searchText());
    if (searchChanged || (stale & grantListsPart)) {
        setIdentifiedRows(*m_recentGrantsModel, matchingRows(m_unsearched.recent, search));
        setIdentifiedRows(*m_needsAttentionGrantsModel, matchingRows(m_unsearched.needsAttention, search));
        setIdentifiedRows(*m_highRiskGrantsModel, matchingRows(m_unsearched.highRisk, search));
    }
    if (searchChanged || (stale & appListsPart)) {
        setIdentifiedRows(*m_filteredAppGroupsModel, matchingRows(m_unsearched.appGroups, search));
        // The Apps detail follows the list when no app is picked. A picked
        // app and the other details do not depend on it.
        if (!selection.selectedAppKey())
            details |= appDetailPane;
    }
    if (searchChanged || (stale & permissionListsPart))
        updatePermissionLists(search);
    std::optional<AppGroup> firstListed;
    if ((details & appDetailPane) && !selection.selectedAppKey() && !m_filteredAppGroupsModel->rows().isEmpty())
        firstListed = m_filteredAppGroupsModel->rows().first().group;
    updateDetails(context, details, firstListed);
    if (searchChanged || stale)
        emit listsUpdated();
}

void Lists::updateSelectedGrantDetail()
{
    const std::optional<QString> &id = m_sources.selection->selectedGrantID();
    const std::optional<Grant> grant = id ? m_sources.scan->displayedGrant(*id) : std::nullopt;
    if (!grant) {
        m_details.grant->clear();
        return;
    }
    m_details.grant->show(*grant, m_sources.journal->entry(*grant),
                          {m_sources.scan->isMissingAppOrFile(*grant), m_sources.links->canReveal(grant->id()),
                           m_sources.actions->canResetPermission(grant->id())});
}

// clang-format off
KeyedListModel *Lists::recentGrantsModelObject() const { return m_recentGrantsModel; }
KeyedListModel *Lists::needsAttentionGrantsModelObject() const { return m_needsAttentionGrantsModel; }
KeyedListModel *Lists::highRiskGrantsModelObject() const { return m_highRiskGrantsModel; }
KeyedListModel *Lists::filteredAppGroupsModelObject() const { return m_filteredAppGroupsModel; }
KeyedListModel *Lists::filteredPermissionGroupsModelObject() const { return m_filteredPermissionGroupsModel; }
KeyedListModel *Lists::trustedAppGroupsModelObject() const { return m_trustedAppGroupsModel; }
KeyedListModel *Lists::fullyTrustedAppsModelObject() const { return m_fullyTrustedAppsModel; }
// clang-format on

} // namespace qm
