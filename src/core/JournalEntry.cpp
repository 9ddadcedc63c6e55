/*
 * Builds default journal records and tells whether a review is due.
 */
#include "JournalEntry.h"

namespace qm {

JournalEntry JournalEntry::placeholder(const QString &key, const QDateTime &now)
{
    return JournalEntry{key, QString(), JournalStatus::unknown, now, now, std::nullopt};
}

bool JournalEntry::isReviewDue(const QDateTime &asOf, const QTimeZone &zone) const
{
    if (status != JournalStatus::reviewLater || !reviewDate)
        return false;
    // Days are taken after conversion: 23:30 UTC is already the next day at UTC+2.
    return reviewDate->toTimeZone(zone).date() <= asOf.toTimeZone(zone).date();
}

} // namespace qm
