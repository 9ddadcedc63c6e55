#pragma once

#include "Grant.h"
#include "GrantChangeKind.h"
#include "JournalEntry.h"
#include "JournalStatus.h"
#include "MissingPaths.h"
#include "Tone.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace qm {

// Whether a grant counts as changed since the last review, as missing, or as
// due for review: the section lists, their rows and the report's filters all
// ask these, so a grant is never in a list that the report filter leaves out.

// The baseline marked it (new, changed or turned off).
bool isChangedSinceReview(const QMap<QString, GrantChangeKind> &changeMarkers, const Grant &grant);
// Its app or file is gone; an app without a path counts as gone.
bool isAppOrFileMissing(const Grant &grant, const QHash<QString, bool> &missingPathCache, const PathCheck &exists);
// Its journal entry asks for a review on the user's day of `now` or before;
// a grant without an entry (none given) never does.
bool isReviewDue(const JournalEntry *entry, const QDateTime &now, const QTimeZone &zone);
// The same, its entry looked up among these.
bool isReviewDue(const QMap<QString, JournalEntry> &entries, const Grant &grant, const QDateTime &now,
                 const QTimeZone &zone);

// The one badge that says a grant's standing: its text and its tone (as
// InstalledAppRow's badge has).
struct StandingBadge {
    QString text;
    Tone tone = Tone::secondary;

    bool operator==(const StandingBadge &) const = default;
};

// What the journal says of a grant: "Review due" once its review date has
// come, else its status's name ("Unknown" included).
QString journalStanding(JournalStatus status, bool reviewDue);
// The state that most deserves attention, first that applies: a missing app
// or file, the change marker (new, changed, turned off), a review that is
// due, the journal status. A grant with nothing to flag (no marker, status
// unknown) has none. Every view of a grant's standing shows this.
std::optional<StandingBadge> standingBadge(bool isMissing, const std::optional<GrantChangeKind> &change,
                                           JournalStatus status, bool reviewDue);

} // namespace qm
