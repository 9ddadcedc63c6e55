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
    // Before any view hears of the update, so that it reads the new count.
    connect(this, &Lists::listsUpdated, this, [this] { m_knownMissingGrantCount.reset(); });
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
    listsFollow(m_sources.baseline, &Baseline::changeMarkersChanged, ListPart::grants);
    listsFollow(scan, &ShownScan::installedAppsChanged, ListPart::securityCheckup);
    listsFollow(settings, &AppSettings::showAllPermissionsChanged, allListParts);
    listsFollow(settings, &AppSettings::hideDeletedAppsChanged, allListParts);
    listsFollow(settings, &AppSettings::hideTrustedAppsChanged, {ListPart::grants, ListPart::apps});
    listsFollow(selection, &Selection::appsHighRiskOnlyChanged, ListPart::apps);
    listsFollow(trust, &AppTrust::trustedAppKeysChanged, {ListPart::grants, ListPart::apps});
    listsFollow(trust, &AppTrust::fullyTrustedAppKeysChanged,
                {ListPart::grants, ListPart::apps, ListPart::fullyTrusted});
    listsFollow(trust, &AppTrust::securityTrustedAppsChanged, ListPart::securityCheckup);
    connect(scan, &ShownScan::unchangedScanApplied, this, &Lists::followUnchangedScan);
    connect(m_sources.journal, &Journal::journalEntriesChanged, this, &Lists::followJournal);
    connect(selection, &Selection::searchTextChanged, this, &Lists::scheduleSearchUpdate);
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

KeyedListModel *Lists::grantsOf(SidebarItem section) const
{
    switch (section) {
    case SidebarItem::recentChanges:
        return grantListModel(GrantList::recent);
    case SidebarItem::needsAttention:
        return grantListModel(GrantList::needsAttention);
    case SidebarItem::highRisk:
        return grantListModel(GrantList::highRisk);
    default:
        return nullptr;
    }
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
                updateListModels();
        },
        Qt::QueuedConnection);
}

void Lists::updatePermissionLists(const ListMaker &maker, const SearchMatcher &search)
{
    m_permissionListModel->setRows(maker.permissionRows(searchedSummaries(m_unsearched.permissionGroups, search)));
}

void Lists::updateListModels()
{
    m_listUpdatePending = false;
    const ListParts stale = std::exchange(m_staleLists, {});
    // Called with nothing marked, the lists are filtered again as a search would.
    const bool searchChanged = std::exchange(m_searchStale, false) || !stale;
    withListInput([&](const ListInput &input) {
        const ListMaker maker(input);
        if (stale.testFlag(ListPart::grants)) {
            m_listsUpdatedAt = input.context.now;
            SectionGrantRows rows = maker.sectionGrantRows();
            for (std::size_t i = 0; i < grantListCount; ++i)
                m_unsearched.grantLists[i] = identified(*m_grantListModels[i], std::move(rows.lists[i]));
        }
        if (stale.testFlag(ListPart::apps)) {
            m_unsearched.appGroups = identified(*m_filteredAppGroupsModel, maker.appRows());
            m_trustedAppGroupsModel->setRows(maker.trustedAppRows());
        }
        if (stale.testFlag(ListPart::permissions))
            m_unsearched.permissionGroups = input.shown.permissionGroups();
        if (stale.testFlag(ListPart::securityCheckup)) {
            SecurityCheckupRows checkup = maker.securityCheckupRows();
            m_securityCheckup->setLists(checkup.total, std::move(checkup.needingLook), std::move(checkup.trustedByYou),
                                        std::move(checkup.identified));
        }
        if (stale.testFlag(ListPart::fullyTrusted))
            m_fullyTrustedAppsModel->setRows(maker.fullyTrustedApps());

        const SearchMatcher search(input.selection.searchText);
        if (searchChanged || stale.testFlag(ListPart::grants)) {
            for (std::size_t i = 0; i < grantListCount; ++i)
                setIdentifiedRows(*m_grantListModels[i], searchedRows(m_unsearched.grantLists[i], search));
        }
        if (searchChanged || stale.testFlag(ListPart::apps))
            setIdentifiedRows(*m_filteredAppGroupsModel, searchedRows(m_unsearched.appGroups, search));
        if (searchChanged || stale.testFlag(ListPart::permissions))
            updatePermissionLists(maker, search);
    });
    emit listsUpdated();
}

} // namespace qm
