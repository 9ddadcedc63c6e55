/*
 * Derives the rows of the app's lists, and a count of missing grants, from one ListInput. Most
 * methods pick groups, apps or grants from the shown scan and hand them with the row context to
 * helpers that add the badges. The maker keeps a reference to its input and caches nothing, so it
 * must not outlive that input, and a repeated call does the work again.
 */
#include "ListMaker.h"

#include "DefaultMacApps.h"
#include "Groupings.h"

#include <algorithm>

namespace qm {

SectionGrantRows ListMaker::sectionGrantRows() const
{
    // The qm:: is needed: inside the class the plain name finds this method, which hides the free
    // function.
    return qm::sectionGrantRows(m_input.context, m_input.shown.grantedByRisk(), m_input.visibility);
}

QList<AppGroupRow> ListMaker::appRows() const
{
    return appGroupRows(m_input.context, listedAppGroups(m_input.context, m_input.shown.appGroups(), m_input.visibility,
                                                         m_input.selection.appsHighRiskOnly));
}

QHash<QString, qsizetype> ListMaker::groupPlaces(const QList<AppGroup> &groups)
{
    QHash<QString, qsizetype> places;
    places.reserve(groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i)
        places.insert(groups.at(i).id, i);
    return places;
}

// The places must come from the same groups as the input's, since they are used as indexes into
// them unchecked.
QList<AppGroupRow> ListMaker::trustedAppRows(const QHash<QString, qsizetype> &places) const
{
    const RowContext &context = m_input.context;
    QList<qsizetype> at;
    for (const QSet<QString> *keys : {&context.trustedAppKeys, &context.fullyTrustedAppKeys}) {
        for (const QString &key : *keys) {
            const auto found = places.constFind(key);
            // A mark can outlast its app's grants; a key without a shown group is skipped.
            if (found != places.cend())
                at.append(*found);
        }
    }
    // Sets have no order of their own, so sorting the places restores the groups' order, and an
    // app in both sets is then dropped once as a neighbour. Places 4, 1 and 1 become 1, 1, 4 and
    // then 1, 4.
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    const QList<AppGroup> &groups = m_input.shown.appGroups();
    QList<AppGroup> trusted;
    trusted.reserve(at.size());
    for (const qsizetype place : std::as_const(at))
        trusted.append(groups.at(place));
    return appGroupRows(context, trusted);
}

SecurityCheckupRows ListMaker::securityCheckupRows() const
{
    // In that edition the checkup covers the default Mac apps alone.
    QList<InstalledApp> covered = m_input.shown.installedApps();
    // Filters a copy, so the scan's own list keeps its other apps.
    if (m_input.defaultMacAppsOnly)
        covered.removeIf([](const InstalledApp &app) { return !DefaultMacApps::isDefaultMacApp(app); });
    QList<InstalledApp> needingLook;
    QList<InstalledApp> trustedByYou;
    QList<InstalledApp> verified;
    for (const InstalledApp &app : std::as_const(covered)) {
        // Each covered app lands in exactly one list, so their sizes add up to the total. A
        // trustworthy signature outranks the user's mark.
        if (app.signature.isTrustworthy())
            verified.append(app);
        else if (m_input.context.securityTrustedApps.contains(app.securityKey()))
            trustedByYou.append(app);
        else
            needingLook.append(app);
    }
    // Taken from the shown groups before the high-risk switch, so that switch does not alter which
    // apps count as holding permissions.
    const QSet<QString> holders = appKeys(m_input.shown.appGroups());
    const RowContext &context = m_input.context;
    // Filled by position: the order must match SecurityCheckupRows, where the verified apps are
    // the identified list.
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
    // Returns before asking for the granted grants, so no path is checked for a count that would
    // not be used.
    if (m_input.visibility.hideDeletedApps)
        return 0;
    const RowContext &context = m_input.context;
    const SharedGrants &granted = m_input.shown.grantedGrants();
    return int(std::count_if(granted.cbegin(), granted.cend(),
                             [&context](const Grant &grant) { return context.isAppOrFileMissing(grant); }));
}

QList<PermissionListRow> ListMaker::permissionRows(const QList<PermissionGroupSummary> &searched) const
{
    // The groups arrive already searched; the search text is passed on to decide whether empty
    // bands get a placeholder.
    return PermissionListModel::rowsFor(searched, m_input.selection.searchText, m_input.appStoreMode);
}

} // namespace qm
