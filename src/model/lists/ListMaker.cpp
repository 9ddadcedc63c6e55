#include "ListMaker.h"

#include "DefaultMacApps.h"
#include "Groupings.h"

#include <algorithm>

namespace qm {

namespace {

template <typename Group>
std::optional<Group> groupWithId(const QList<Group> &groups, const QString &id)
{
    const auto it = std::find_if(groups.cbegin(), groups.cend(), [&id](const Group &g) { return g.id == id; });
    return it == groups.cend() ? std::nullopt : std::optional<Group>(*it);
}

} // namespace

SectionGrantRows ListMaker::sectionGrantRows() const
{
    return qm::sectionGrantRows(m_input.context, m_input.shown.grantedByRisk(), m_input.visibility);
}

QList<AppGroupRow> ListMaker::appRows() const
{
    return appGroupRows(m_input.context, listedAppGroups(m_input.context, m_input.shown.appGroups(), m_input.visibility,
                                                         m_input.selection.appsHighRiskOnly));
}

QList<AppGroupRow> ListMaker::trustedAppRows() const
{
    QList<AppGroup> groups;
    for (const AppGroup &group : m_input.shown.appGroups()) {
        if (isTrusted(group.id))
            groups.append(group);
    }
    return appGroupRows(m_input.context, groups);
}

SecurityCheckupRows ListMaker::securityCheckupRows() const
{
    // In that edition the checkup covers the default Mac apps alone.
    QList<InstalledApp> covered = m_input.shown.installedApps();
    if (m_input.defaultMacAppsOnly)
        covered.removeIf([](const InstalledApp &app) { return !DefaultMacApps::isDefaultMacApp(app); });
    QList<InstalledApp> needingLook;
    QList<InstalledApp> trustedByYou;
    QList<InstalledApp> verified;
    for (const InstalledApp &app : std::as_const(covered)) {
        if (app.signature.isTrustworthy())
            verified.append(app);
        else if (m_input.context.securityTrustedApps.contains(app.securityKey()))
            trustedByYou.append(app);
        else
            needingLook.append(app);
    }
    const QSet<QString> holders = appKeys(m_input.shown.appGroups());
    const RowContext &context = m_input.context;
    return {int(covered.size()), installedAppRows(context, needingLook, holders),
            installedAppRows(context, trustedByYou, holders), installedAppRows(context, verified, holders)};
}

QList<FullyTrustableApp> ListMaker::fullyTrustedApps() const
{
    const ShownGrants &shown = m_input.shown;
    return qm::fullyTrustedApps(m_input.context.fullyTrustedAppKeys, shown.appGroups(), shown.grantedGrants());
}

QList<FullyTrustableApp> ListMaker::fullyTrustableApps() const
{
    return qm::fullyTrustableApps(m_input.context, m_input.shown.appGroups());
}

int ListMaker::missingGrantCount() const
{
    if (m_input.visibility.hideDeletedApps)
        return 0;
    const RowContext &context = m_input.context;
    const SharedGrants &granted = m_input.shown.grantedGrants();
    return int(std::count_if(granted.cbegin(), granted.cend(),
                             [&context](const Grant &grant) { return context.isAppOrFileMissing(grant); }));
}

QList<PermissionListRow> ListMaker::permissionRows(const QList<PermissionGroupSummary> &searched) const
{
    return PermissionListModel::rowsFor(searched, m_input.selection.searchText, m_input.appStoreMode);
}

AppGroupDetail::Content ListMaker::appDetail(const std::optional<AppGroup> &firstListed) const
{
    const std::optional<QString> &key = m_input.selection.appKey;
    return appDetailContent(m_input.context, key ? groupWithId(m_input.shown.appGroups(), *key) : firstListed);
}

AppGroupDetail::Content ListMaker::trustedAppDetail() const
{
    const QList<AppGroup> &groups = m_input.shown.appGroups();
    std::optional<QString> key = m_input.selection.trustedAppKey;
    if (!key) {
        const auto first =
            std::find_if(groups.cbegin(), groups.cend(), [this](const AppGroup &g) { return isTrusted(g.id); });
        if (first != groups.cend())
            key = first->id;
    }
    return appDetailContent(m_input.context, key ? groupWithId(groups, *key) : std::nullopt);
}

PermissionDetailContent ListMaker::permissionDetail() const
{
    const QList<PermissionGroup> &groups = m_input.shown.permissionGroups();
    // Without a picked key the shown group is the first one, so its key is the list's.
    std::optional<QString> key = m_input.selection.permissionService;
    if (!key && !groups.isEmpty())
        key = groups.first().id;
    // Shown unsearched: the search text alone leaves it.
    std::optional<PermissionGroup> shown = key ? groupWithId(groups, *key) : std::nullopt;
    QList<GrantRow> rows = shown ? grantRows(m_input.context, shown->grants) : QList<GrantRow>();
    return {std::move(key), std::move(shown), std::move(rows)};
}

} // namespace qm
