/*
 * Works out the signature badge of an installed-app row and exposes the row's fields and badge as
 * roles. Word, tone and tip are computed from the row whenever they are read, with nothing stored.
 * The three methods test in the same order, a trustworthy signature first, then the user's mark,
 * then the kind of signature problem, and must be changed together or a badge could contradict its
 * own tip.
 */
#include "InstalledAppListModel.h"

namespace qm {

QString InstalledAppRow::badgeText() const
{
    // Tested before the user's mark, so an app with both reads "Identified".
    if (app.signature.isTrustworthy())
        return QStringLiteral("Identified");
    if (isSecurityTrusted)
        return QStringLiteral("Marked safe");
    switch (app.signature.trust) {
    case CodeSignature::Trust::unsigned_: return QStringLiteral("Unsigned");
    case CodeSignature::Trust::invalid: return QStringLiteral("Invalid");
    // Whatever is neither trustworthy, unsigned nor invalid ends here, including trust values
    // added later.
    default: return QStringLiteral("Unrecognized");
    }
}

QString InstalledAppRow::badgeTone() const
{
    // The mark overrides the signature's state: an app with an invalid signature that the user
    // marked is green, not red.
    if (app.signature.isTrustworthy() || isSecurityTrusted)
        return QStringLiteral("green");
    // Red is kept for a signature that fails verification; an unsigned or unrecognized app gets
    // orange.
    return app.signature.trust == CodeSignature::Trust::invalid ? QStringLiteral("red") : QStringLiteral("orange");
}

QString InstalledAppRow::badgeTip() const
{
    if (app.signature.isTrustworthy())
        return QStringLiteral("macOS can name the developer who signed this app.");
    if (isSecurityTrusted)
        return QStringLiteral("You marked this app as safe, so it's no longer flagged.");
    // These cases pair with those in badgeText: a new word there needs its tip here.
    switch (app.signature.trust) {
    case CodeSignature::Trust::unsigned_:
        return QStringLiteral("No code signature, so the developer can't be identified.");
    case CodeSignature::Trust::invalid:
        return QStringLiteral("The code signature failed verification — this app may have been tampered with.");
    default: return QStringLiteral("Signed, but by a certificate macOS doesn't recognize.");
    }
}

namespace {

using Role = RecordListModel<InstalledAppRow>::Role;

QList<Role> installedAppRoles()
{
    // "id" and "path" give the same value. The bundle identifier and the signer may be absent, so
    // they go through optionalRole instead of a plain QVariant.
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
        {"section", [](const InstalledAppRow &r) { return QVariant(r.section); }},
        {"heading", [](const InstalledAppRow &r) { return QVariant(r.heading); }},
        {"badgeText", [](const InstalledAppRow &r) { return QVariant(r.badgeText()); }},
        {"badgeTone", [](const InstalledAppRow &r) { return QVariant(r.badgeTone()); }},
        {"badgeTip", [](const InstalledAppRow &r) { return QVariant(r.badgeTip()); }},
    };
}

} // namespace

// Keyed by path, not bundle identifier: that identifier may be missing, and two copies of one app
// share it while their paths differ.
InstalledAppListModel::InstalledAppListModel(QObject *parent)
    : RecordListModel<InstalledAppRow>([](const InstalledAppRow &row) { return row.app.path; }, installedAppRoles(),
                                       parent)
{
}

} // namespace qm
