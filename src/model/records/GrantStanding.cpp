/*
 * Decides whether a grant counts as changed, missing or due for review, and which single badge
 * sums that up. Markers and journal entries are looked up by the grant's journal key, a missing
 * app by its path. standingBadge() takes such answers as arguments and looks up nothing itself.
 */
#include "GrantStanding.h"

namespace qm {

bool isChangedSinceReview(const QMap<QString, GrantChangeKind> &changeMarkers, const Grant &grant)
{
    return changeMarkers.contains(grant.journalKey());
}

bool isAppOrFileMissing(const Grant &grant, const QHash<QString, bool> &missingPathCache, const PathCheck &exists)
{
    return isMissingPath(grant.app.path, missingPathCache, exists);
}

bool isReviewDue(const JournalEntry *entry, const QDateTime &now, const QTimeZone &zone)
{
    return entry && entry->isReviewDue(now, zone);
}

bool isReviewDue(const QMap<QString, JournalEntry> &entries, const Grant &grant, const QDateTime &now,
                 const QTimeZone &zone)
{
    const auto entry = entries.constFind(grant.journalKey());
    // An entry that is not found becomes a null pointer, which the other overload answers with
    // false.
    return isReviewDue(entry != entries.constEnd() ? &*entry : nullptr, now, zone);
}

QString journalStanding(JournalStatus status, bool reviewDue)
{
    return reviewDue ? QStringLiteral("Review due") : journalStatusDisplayName(status);
}

std::optional<StandingBadge> standingBadge(bool isMissing, const std::optional<GrantChangeKind> &change,
                                           JournalStatus status, bool reviewDue)
{
    if (isMissing)
        return StandingBadge{QStringLiteral("Missing"), Tone::red};
    if (change) {
        // A marker hides the journal: a changed grant whose review is due shows the change's name,
        // not "Review due".
        switch (*change) {
        case GrantChangeKind::new_: return StandingBadge{grantChangeKindDisplayName(*change), Tone::green};
        case GrantChangeKind::changed:
            return StandingBadge{grantChangeKindDisplayName(*change), Tone::orange};
        case GrantChangeKind::disabled: return StandingBadge{grantChangeKindDisplayName(*change), Tone::red};
        }
    }
    const QString text = journalStanding(status, reviewDue);
    // This comes before the status, whose text is already replaced: a removeSoon grant that is due
    // gets orange, not red.
    if (reviewDue)
        return StandingBadge{text, Tone::orange};
    switch (status) {
    case JournalStatus::expected: return StandingBadge{text, Tone::green};
    case JournalStatus::reviewLater: return StandingBadge{text, Tone::blue};
    case JournalStatus::removeSoon: return StandingBadge{text, Tone::red};
    case JournalStatus::unknown: break;
    }
    return std::nullopt;
}

} // namespace qm
