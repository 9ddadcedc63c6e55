/*
 * Supplies the role table and the id function that turn AppGroupRow records into rows a view can
 * read by role name. The base class keeps the rows and, when a kept row gets a new value that is
 * not equal to the old one, runs these readers on both to find which roles to announce. A reader
 * should therefore depend on the row alone, or a change would go unannounced.
 */
#include "AppGroupListModel.h"

#include "CountText.h"

namespace qm {

namespace {

using Role = RecordListModel<AppGroupRow>::Role;

QList<Role> appGroupRoles()
{
    // Role numbers follow the position in this table, so moving an entry renumbers the roles after
    // it. The readers follow r.group without a check, so a row must have its group set.
    return {
        {"id", [](const AppGroupRow &r) { return QVariant(r.group->id); }},
        {"appKey", [](const AppGroupRow &r) { return QVariant(r.group->id); }},
        {"name", [](const AppGroupRow &r) { return QVariant(r.group->name); }},
        {"nameIsIdentifier", [](const AppGroupRow &r) { return QVariant(r.group->nameIsIdentifier); }},
        {"identifier", [](const AppGroupRow &r) { return QVariant(r.group->identifier); }},
        {"path", [](const AppGroupRow &r) { return optionalRole(r.group->path); }},
        {"grantedCount", [](const AppGroupRow &r) { return QVariant(int(r.group->granted.size())); }},
        {"grantedCountText",
         [](const AppGroupRow &r) { return QVariant(CountText::of(r.group->granted.size(), QStringLiteral("permission"))); }},
        {"deniedCount", [](const AppGroupRow &r) { return QVariant(int(r.group->denied.size())); }},
        {"hasHighRisk", [](const AppGroupRow &r) { return QVariant(r.group->hasHighRisk()); }},
        {"highestRiskBand", [](const AppGroupRow &r) { return QVariant::fromValue(r.group->highestRiskBand()); }},
        {"isTrusted", [](const AppGroupRow &r) { return QVariant(r.isTrusted); }},
        {"isFullyTrusted", [](const AppGroupRow &r) { return QVariant(r.isFullyTrusted); }},
        {"isMissing", [](const AppGroupRow &r) { return QVariant(r.isMissing); }},
        {"firstGrantID",
         [](const AppGroupRow &r) { return r.group->granted.isEmpty() ? QVariant() : QVariant(r.group->granted.first().id()); }},
    };
}

} // namespace

AppGroupListModel::AppGroupListModel(QObject *parent)
    : RecordListModel<AppGroupRow>([](const AppGroupRow &row) { return row.group->id; }, appGroupRoles(), parent)
{
    // Without a noun countText() stays empty.
    setCountNoun(QStringLiteral("app"));
}

} // namespace qm
