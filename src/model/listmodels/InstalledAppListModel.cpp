/*
 * Presents installed apps to a view as named roles, combining facts about the app and its
 * signature with state held in the row. The base class compares role values between updates, so a
 * new signature announces just those of its roles that differ. Section and heading are plain row
 * values, which the owner must fill in before handing the rows over.
 */
#include "InstalledAppListModel.h"

namespace qm {

namespace {

using Role = RecordListModel<InstalledAppRow>::Role;

QList<Role> installedAppRoles()
{
    // A missing bundleID or signer gives a null value, not empty text.
    return {
        {"id", [](const InstalledAppRow &r) { return QVariant(r.app.path); }},
        {"name", [](const InstalledAppRow &r) { return QVariant(r.app.name); }},
        {"bundleID", [](const InstalledAppRow &r) { return optionalRole(r.app.bundleID); }},
        {"path", [](const InstalledAppRow &r) { return QVariant(r.app.path); }},
        {"trust", [](const InstalledAppRow &r) { return QVariant(CodeSignature::rawValue(r.app.signature.trust)); }},
        {"signer", [](const InstalledAppRow &r) { return optionalRole(r.app.signature.signer); }},
        {"signerText", [](const InstalledAppRow &r) { return QVariant(r.app.signature.listText()); }},
        {"isTrustworthy", [](const InstalledAppRow &r) { return QVariant(r.app.signature.isTrustworthy()); }},
        {"securityKey", [](const InstalledAppRow &r) { return QVariant(r.app.securityKey()); }},
        {"isSecurityTrusted", [](const InstalledAppRow &r) { return QVariant(r.isSecurityTrusted); }},
        {"hasPermissions", [](const InstalledAppRow &r) { return QVariant(r.hasPermissions); }},
        {"canShowPermissions", [](const InstalledAppRow &r) { return QVariant(r.canShowPermissions()); }},
        {"canMarkSafe", [](const InstalledAppRow &r) { return QVariant(r.canMarkSafe()); }},
        {"section", [](const InstalledAppRow &r) { return QVariant(r.section); }},
        {"heading", [](const InstalledAppRow &r) { return QVariant(r.heading); }},
        {"badgeText", [](const InstalledAppRow &r) { return QVariant(r.badgeText()); }},
        {"badgeTone", [](const InstalledAppRow &r) { return QVariant::fromValue(r.badgeTone()); }},
        {"badgeTip", [](const InstalledAppRow &r) { return QVariant(r.badgeTip()); }},
    };
}

} // namespace

// The path is the key, as bundleID may be absent. Two copies of an app at different paths stay
// separate rows, while an app whose path changes is removed and inserted as a new row. A path
// given twice makes setRows() reset the model.
InstalledAppListModel::InstalledAppListModel(QObject *parent)
    : RecordListModel<InstalledAppRow>([](const InstalledAppRow &row) { return row.app.path; }, installedAppRoles(),
                                       parent)
{
}

} // namespace qm
