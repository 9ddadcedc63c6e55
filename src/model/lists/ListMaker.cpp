#include "ListMaker.h"

#include "DefaultMacApps.h"
#include "Groupings.h"

#include <algorithm>

namespace qm {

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

} // namespace qm
