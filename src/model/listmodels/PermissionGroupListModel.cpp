/*
 * Supplies the key and the role table that turn the shared record list model into a list of
 * permission groups. Every role is a small reader called on one summary, so the rows hold plain
 * records and the values are read from them on request.
 */
#include "PermissionGroupListModel.h"

namespace qm {

namespace {

using Role = RecordListModel<PermissionGroupSummary>::Role;

QList<Role> permissionGroupRoles()
{
    return {
        {"id", [](const PermissionGroupSummary &g) { return QVariant(g.id); }},
        {"displayName", [](const PermissionGroupSummary &g) { return QVariant(g.displayName); }},
        {"explanation", [](const PermissionGroupSummary &g) { return QVariant(g.explanation); }},
        {"riskBand", [](const PermissionGroupSummary &g) { return QVariant(riskBandRawValue(g.riskBand)); }},
        {"riskRank", [](const PermissionGroupSummary &g) { return QVariant(qint64(g.riskRank)); }},
        {"grantCount", [](const PermissionGroupSummary &g) { return QVariant(g.grantCount); }},
    };
}

} // namespace

// The group's id serves both as the row's key and as the "id" role, so the two must stay the same
// field.
PermissionGroupListModel::PermissionGroupListModel(QObject *parent)
    : RecordListModel<PermissionGroupSummary>([](const PermissionGroupSummary &group) { return group.id; }, permissionGroupRoles(),
                                       parent)
{
}

} // namespace qm
