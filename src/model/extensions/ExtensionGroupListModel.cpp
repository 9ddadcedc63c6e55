/*
 * Supplies the list model of extension groups with its key, the group's id, and a table of named
 * getters that read a row's values out of an ExtensionGroup. Rows come in whole through setGroups.
 */
#include "ExtensionGroupListModel.h"

#include "CountText.h"

namespace qm {

namespace {

using Role = RecordListModel<ExtensionGroup>::Role;

// The icon path and symbol go through optionalRole because a group may lack either. itemCountText
// counts "extension" under both groupings, unlike the detail heading, which counts apps when
// grouping by type.
QList<Role> extensionGroupRoles()
{
    return {
        {"groupID", [](const ExtensionGroup &g) { return QVariant(g.id); }},
        {"title", [](const ExtensionGroup &g) { return QVariant(g.title); }},
        {"subtitle", [](const ExtensionGroup &g) { return QVariant(g.subtitle); }},
        {"iconPath", [](const ExtensionGroup &g) { return optionalRole(g.iconPath); }},
        {"symbol", [](const ExtensionGroup &g) { return optionalRole(g.symbol); }},
        {"itemCount", [](const ExtensionGroup &g) { return QVariant(g.itemCount()); }},
        {"itemCountText",
         [](const ExtensionGroup &g) { return QVariant(CountText::of(g.itemCount(), QStringLiteral("extension"))); }},
    };
}

} // namespace

ExtensionGroupListModel::ExtensionGroupListModel(QObject *parent)
    : RecordListModel<ExtensionGroup>([](const ExtensionGroup &group) { return group.id; }, extensionGroupRoles(),
                                      parent)
{
}

} // namespace qm
