#pragma once

#include "AppGroup.h"
#include "PermissionGroup.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace qm {

// The groupings of the grants the app and permission lists show. Plain
// functions of their inputs, so a scan's can be made off the GUI thread.

// Where each app's grants stand among the displayed grants, the app known by
// its best identifier: made once a scan, so that a look at one app's grants
// goes through those alone rather than through every grant.
class GrantsByApp {
public:
    static GrantsByApp of(const QList<SharedGrant> &displayGrants);
    // Each app's places in list order; apps in the order of their first grant.
    const QList<QList<qsizetype>> &places() const { return m_places; }
    // The places of this app's grants in list order; none when it has none.
    QList<qsizetype> placesOf(const QString &appKey) const
    {
        const auto it = m_apps.constFind(appKey);
        return it == m_apps.constEnd() ? QList<qsizetype>() : m_places.at(*it);
    }

private:
    QList<QList<qsizetype>> m_places;
    // An app's key -> its index in m_places.
    QHash<QString, qsizetype> m_apps;
};

// The displayed grants by app, as shared records that the groups share (their
// places by app, `byApp`, made of these grants): each app holding a grant it
// may show, with its granted and refused grants by rank; apps by their
// highest rank, then name.
QList<AppGroup> groupApps(const QList<SharedGrant> &displayGrants, const GrantsByApp &byApp, bool showAllPermissions);

// The app keys of these groups: of groupApps(), the apps that hold a
// permission the Apps section lists.
QSet<QString> appKeys(const QList<AppGroup> &groups);

// The granted grants the permission lists show.
QList<Grant> permissionAuditGrants(const SharedGrants &grantedGrants, bool showAllPermissions, bool hideDeletedApps,
                                   const std::function<bool(const Grant &)> &isMissing);

// The same of shared grants, shared again.
QList<SharedGrant> permissionAuditGrants(const QList<SharedGrant> &grantedGrants, bool showAllPermissions,
                                         bool hideDeletedApps, const std::function<bool(const Grant &)> &isMissing);

// Those grants by permission, apps by name in each; permissions by rank, then name.
QList<PermissionGroup> groupPermissions(const QList<SharedGrant> &auditGrants);

} // namespace qm
