/*
 * Shows permission groups to QML as a list model whose rows are told apart by the group's id. The
 * generic record list does the work; this code supplies only the key function and the role table.
 */
#include "PermissionGroupListModel.h"

namespace qm {

namespace {

using Role = RecordListModel<PermissionGroup>::Role;

QList<Role> permissionGroupRoles()
{
    // Bands go out as their raw value, and the grants only as a count.
    return {
        {"id", [](const PermissionGroup &g) { return QVariant(g.id); }},
        {"displayName", [](const PermissionGroup &g) { return QVariant(g.displayName); }},
        {"explanation", [](const PermissionGroup &g) { return QVariant(g.explanation); }},
        {"riskBand", [](const PermissionGroup &g) { return QVariant(riskBandRawValue(g.riskBand)); }},
        {"riskRank", [](const PermissionGroup &g) { return QVariant(qint64(g.riskRank)); }},
        {"grantCount", [](const PermissionGroup &g) { return QVariant(int(g.grants.size())); }},
    };
}

} // namespace

PermissionGroupListModel::PermissionGroupListModel(QObject *parent)
    : RecordListModel<PermissionGroup>([](const PermissionGroup &group) { return group.id; }, permissionGroupRoles(),
                                       parent)
{
}

} // namespace qm
