#pragma once

#include "AppGroup.h"
#include "Grant.h"
#include "GrantChangeKind.h"
#include "GrantStanding.h"
#include "InstalledApp.h"
#include "JournalStatus.h"
#include "SharedGrant.h"

#include <QSet>
#include <QString>

#include <optional>

namespace qm {

// Whether a view offers to disable the grant here (the destructive
// "Disable"), rather than send the user to Privacy Settings: only when the
// system tool can reset it and its app or file is still there.
inline bool offersDisable(bool isMissing, bool canReset)
{
    return canReset && !isMissing;
}

// One row of a grant list: the grant with the badges its row shows.
struct GrantRow {
    SharedGrant grant;
    std::optional<GrantChangeKind> change;
    bool isMissing = false;
    JournalStatus journalStatus = JournalStatus::unknown;
    // The entry is due for review today (in the user's calendar).
    bool reviewDue = false;
    // The model can reset it with the system tool (so a row may offer "Disable").
    bool canReset = false;
    // Its app is trusted or fully trusted.
    bool isTrusted = false;
    // qHash of its app's key: a trust mark finds the rows of its app by this
    // before it reads a row's grant, which most rows would fetch from memory
    // for nothing.
    size_t appKeyHash = 0;

    bool offersDisable() const { return qm::offersDisable(isMissing, canReset); }
    std::optional<StandingBadge> badge() const { return standingBadge(isMissing, change, journalStatus, reviewDue); }

    bool operator==(const GrantRow &) const = default;
};

// One row of an app list: the app group with its trust and missing badges.
struct AppGroupRow {
    SharedAppGroup group;
    bool isTrusted = false;
    bool isFullyTrusted = false;
    bool isMissing = false;

    bool operator==(const AppGroupRow &) const = default;
};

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
    Tone badgeTone() const;
    QString badgeTip() const;
    // What the row and its menu offer: the app's permissions, when it holds
    // any; a safe mark, for an app macOS cannot identify.
    bool canShowPermissions() const { return hasPermissions && app.bundleID.has_value(); }
    bool canMarkSafe() const { return !app.signature.isTrustworthy(); }

    bool operator==(const InstalledAppRow &) const = default;
};

// Installed apps meet the permission holders (app keys) by bundle identifier
// only, so an app without one never holds any.
inline bool holdsPermissions(const InstalledApp &app, const QSet<QString> &holders)
{
    return app.bundleID && holders.contains(*app.bundleID);
}

} // namespace qm

// Nothing in a row points into the row: lists of them grow by moving memory.
Q_DECLARE_TYPEINFO(qm::GrantRow, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(qm::AppGroupRow, Q_RELOCATABLE_TYPE);
