/*
 * Supplies the member list with its key and its role getters. The two texts are worked out by the
 * row from its extension and grouping, so the same extension can read differently after a
 * regrouping while its key stays the same.
 */
#include "ExtensionMemberListModel.h"

#include "ExtensionGroup.h"

namespace qm {

namespace {

using Role = RecordListModel<ExtensionMemberRow>::Role;

// The symbol is looked up from the type label, not kept in the row, so an unknown type shows the
// generic one. Only the parent path can be missing, hence optionalRole.
QList<Role> memberRoles()
{
    return {
        {"extensionID", [](const ExtensionMemberRow &r) { return QVariant(r.ext.id); }},
        {"primaryText", [](const ExtensionMemberRow &r) { return QVariant(r.primaryText()); }},
        {"secondaryText", [](const ExtensionMemberRow &r) { return QVariant(r.secondaryText()); }},
        {"typeLabel", [](const ExtensionMemberRow &r) { return QVariant(r.ext.typeLabel); }},
        {"typeSymbol", [](const ExtensionMemberRow &r) { return QVariant(extensionTypeSymbol(r.ext.typeLabel)); }},
        {"extensionBundleID", [](const ExtensionMemberRow &r) { return QVariant(r.ext.extensionBundleID); }},
        {"parentAppPath", [](const ExtensionMemberRow &r) { return optionalRole(r.ext.parentAppPath); }},
        {"isEnabled", [](const ExtensionMemberRow &r) { return QVariant(r.ext.isEnabled); }},
    };
}

} // namespace

// Keyed by the extension's id alone; the grouping is left out of the key.
ExtensionMemberListModel::ExtensionMemberListModel(QObject *parent)
    : RecordListModel<ExtensionMemberRow>([](const ExtensionMemberRow &row) { return row.ext.id; }, memberRoles(),
                                          parent)
{
}

} // namespace qm
