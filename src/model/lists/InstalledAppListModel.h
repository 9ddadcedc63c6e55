#pragma once

#include "InstalledApp.h"
#include "KeyedListModel.h"

#include <QSet>
#include <QString>

namespace qm {

// One row of an App Security list: the app with the user's safe mark and
// whether it holds a permission the Apps section lists.
struct InstalledAppRow {
    InstalledApp app;
    bool isSecurityTrusted = false;
    bool hasPermissions = false;
    // In the App Security pane's one list of all three sections: the key of
    // the row's section (needingLook, trustedByYou, identified), and on the
    // first row of each the section's heading; empty elsewhere.
    QString section;
    QString heading;

    // The badge at the row's end: its word, its tone (a theme colour's name,
    // as CodeSignature::tone) and the tip that explains it.
    QString badgeText() const;
    QString badgeTone() const;
    QString badgeTip() const;

    bool operator==(const InstalledAppRow &) const = default;
};

// Installed apps meet the permission holders (app keys) by bundle identifier
// only, so an app without one never holds any.
inline bool holdsPermissions(const InstalledApp &app, const QSet<QString> &holders)
{
    return app.bundleID && holders.contains(*app.bundleID);
}

// An installed-app list keyed by the app's path. Roles: id, name, bundleID,
// path, trust, signer, signerText (CodeSignature::listText), isTrustworthy,
// securityKey, isSecurityTrusted, hasPermissions, section, heading,
// badgeText, badgeTone, badgeTip.
class InstalledAppListModel final : public RecordListModel<InstalledAppRow> {
public:
    explicit InstalledAppListModel(QObject *parent = nullptr);
};

} // namespace qm
