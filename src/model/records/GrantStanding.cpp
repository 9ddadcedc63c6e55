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
    return isReviewDue(entry != entries.constEnd() ? &*entry : nullptr, now, zone);
}

} // namespace qm
