#include "AppModel.h"

#include "JournalStore.h"
#include "StoreError.h"

namespace qm {

namespace {

QString describe(const std::exception &error)
{
    if (const auto *store = dynamic_cast<const StoreError *>(&error))
        return store->description();
    return QString::fromLocal8Bit(error.what());
}

// Whole seconds in UTC, as the journal file keeps dates.
QDateTime storedForm(const QDateTime &date)
{
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
}

} // namespace

QTimeZone AppModel::calendarZone() const
{
    return m_services.timeZone.isValid() ? m_services.timeZone : QTimeZone::systemTimeZone();
}

void AppModel::updateNote(const QString &note, const QString &grantID)
{
    const auto grant = displayedGrant(grantID);
    if (!grant)
        return;
    const JournalEntry current = entry(*grant);
    updateJournal(*grant, note, current.status, current.reviewDate);
}

void AppModel::updateStatus(const QString &status, const QString &grantID)
{
    const auto parsed = journalStatusFromRawValue(status);
    const auto grant = displayedGrant(grantID);
    if (!parsed || !grant)
        return;
    const JournalEntry current = entry(*grant);
    std::optional<QDateTime> reviewDate = current.reviewDate;
    if (*parsed == JournalStatus::reviewLater && !reviewDate) {
        // Calendar days in the user's zone: the same time of day, also across
        // a daylight-saving change.
        reviewDate = storedForm(now().toTimeZone(calendarZone()).addDays(reviewLaterDays));
    }
    updateJournal(*grant, current.note, *parsed, reviewDate);
}

void AppModel::updateReviewDate(const QDateTime &date, const QString &grantID)
{
    if (!date.isValid())
        return;
    const auto grant = displayedGrant(grantID);
    if (!grant)
        return;
    const JournalEntry current = entry(*grant);
    updateJournal(*grant, current.note, JournalStatus::reviewLater, storedForm(date));
}

void AppModel::updateJournal(const Grant &grant, const QString &note, JournalStatus status,
                             const std::optional<QDateTime> &reviewDate)
{
    if (screenshotMode()) {
        // The journal on screen is the demonstration one; the user's file is
        // never loaded or written in this mode.
        const QString key = grant.journalKey();
        const QDateTime stamp = storedForm(now());
        const auto existing = m_journalEntries.constFind(key);
        const QDateTime createdAt = existing != m_journalEntries.constEnd() ? existing->createdAt : stamp;
        QMap<QString, JournalEntry> entries = m_journalEntries;
        entries.insert(key, JournalEntry{key, note, status, createdAt, stamp, reviewDate});
        setJournalEntries(entries);
        setJournalError(std::nullopt);
        return;
    }

    JournalStore &store = *m_services.journalStore;
    try {
        store.upsertEntry(grant, note, status, reviewDate);
    } catch (const std::exception &error) {
        setJournalError(QStringLiteral("Journal save failed: ") + describe(error));
        return;
    }
    setJournalEntries(store.entries());
    // A journal that could not be loaded was moved aside before this write;
    // say where for the rest of the session, so it is not lost unnoticed.
    if (const auto &movedTo = store.unreadableFileMovedTo()) {
        setJournalError(QStringLiteral("Journal load failed: the unreadable journal was kept as \"%1\" and a new "
                                       "journal was started.")
                            .arg(*movedTo));
    } else {
        setJournalError(std::nullopt);
    }
}

} // namespace qm
