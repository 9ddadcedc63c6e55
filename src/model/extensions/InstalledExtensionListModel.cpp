/*
 * Supplies the base list model with the two things it needs for app extensions: a function that
 * gives a record's key, and a table pairing each role name with a getter.
 */
#include "InstalledExtensionListModel.h"

#include "ExtensionGroup.h"

namespace qm {

namespace {

using Role = RecordListModel<InstalledExtension>::Role;

QList<Role> extensionRoles()
{
    // The getters hold no state and work from the record alone: symbol is worked out from
    // typeLabel, not stored, and typeOrder is widened so its QVariant holds a qint64 whatever the
    // field's type.
    return {
        {"id", [](const InstalledExtension &e) { return QVariant(e.id); }},
        {"extensionBundleID", [](const InstalledExtension &e) { return QVariant(e.extensionBundleID); }},
        {"displayName", [](const InstalledExtension &e) { return QVariant(e.displayName); }},
        {"typeLabel", [](const InstalledExtension &e) { return QVariant(e.typeLabel); }},
        {"typeOrder", [](const InstalledExtension &e) { return QVariant(qint64(e.typeOrder)); }},
        {"symbol", [](const InstalledExtension &e) { return QVariant(extensionTypeSymbol(e.typeLabel)); }},
        {"isEnabled", [](const InstalledExtension &e) { return QVariant(e.isEnabled); }},
        {"parentAppPath", [](const InstalledExtension &e) { return optionalRole(e.parentAppPath); }},
        {"parentBundleID", [](const InstalledExtension &e) { return optionalRole(e.parentBundleID); }},
        {"appexPath", [](const InstalledExtension &e) { return QVariant(e.appexPath); }},
    };
}

} // namespace

// The key is the same field the id role returns, so the two must change together.
InstalledExtensionListModel::InstalledExtensionListModel(QObject *parent)
    : RecordListModel<InstalledExtension>([](const InstalledExtension &e) { return e.id; }, extensionRoles(), parent)
{
}

} // namespace qm
