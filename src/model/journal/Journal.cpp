#include "Journal.h"

#include "GrantLookup.h"

#include "JournalStore.h"
#include "QmlValues.h"
#include "RowContext.h"
#include "StoreError.h"

#include <QLocale>

#include <utility>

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

Journal::Journal(Inputs inputs, QObject *parent) : QObject(parent), m_inputs(std::move(inputs)) {}

void Journal::setJournalEntries(const QMap<QString, JournalEntry> &entries)
{
    assignAndNotify(this, m_journalEntries, entries, &Journal::journalEntriesChanged);
}

void Journal::setJournalError(const std::optional<QString> &error)
{
    assignAndNotify(this, m_journalError, error, &Journal::journalErrorChanged);
}

QVariant Journal::journalErrorVariant() const
{
    return optionalText(m_journalError);
}

QStringList Journal::statusValues()
{
    QStringList values;
    for (JournalStatus status : allJournalStatuses())
        values.append(journalStatusRawValue(status));
    return values;
}

QStringList Journal::statusNames()
{
    QStringList names;
    for (JournalStatus status : allJournalStatuses())
        names.append(journalStatusDisplayName(status));
    return names;
}

QVariant Journal::noteRefusalVariant() const
{
    return optionalText(m_noteRefusal);
}

void Journal::setNoteRefusal(const QString &grantID, const std::optional<QString> &refusal)
{
    if (m_noteRefusal == refusal && m_refusedNoteGrantID == grantID)
        return;
    m_noteRefusal = refusal;
    m_refusedNoteGrantID = grantID;
    emit noteRefusalChanged();
}

JournalEntry Journal::entry(const Grant &grant) const
{
    return journalEntryOf(m_journalEntries, grant, now());
}

QDateTime Journal::now() const
{
    return m_inputs.clock ? m_inputs.clock() : QDateTime::currentDateTimeUtc();
}

QTimeZone Journal::calendarZone() const
{
    return m_inputs.timeZone.isValid() ? m_inputs.timeZone : QTimeZone::systemTimeZone();
}

void Journal::load()
{
    try {
        m_inputs.store->load();
        setJournalEntries(m_inputs.store->entries());
        setJournalError(std::nullopt);
    } catch (const std::exception &error) {
        setJournalError(QStringLiteral("Journal load failed: ") + describe(error));
    }
}

void Journal::setRefusal(const QString &grantID, const QString &reviewDate)
{
    if (m_refusedGrantID == grantID && m_reviewDateRefusal == reviewDate)
        return;
    m_refusedGrantID = grantID;
    m_reviewDateRefusal = reviewDate;
    emit refusalChanged();
}

void Journal::updateNote(const QString &note, const QString &grantID)
{
    const auto grant = m_inputs.grants->displayedGrant(grantID);
    if (!grant)
        return;
    if (updateJournal(*grant, JournalEdit{note, std::nullopt, std::nullopt}) != Saved::tooLarge) {
        setNoteRefusal(QString(), std::nullopt);
        return;
    }
    setNoteRefusal(grantID, QStringLiteral("This note is too long to save: the journal holds at most %1 of notes "
                                           "in all. The note saved before is kept.")
                                .arg(mostHeld()));
}

QString Journal::mostHeld() const
{
    return QLocale::c().formattedDataSize(m_inputs.store->maxFileBytes(), 0, QLocale::DataSizeTraditionalFormat);
}

void Journal::updateEntry(const Grant &grant, const JournalEdit &edit)
{
    if (updateJournal(grant, edit) == Saved::tooLarge)
        setJournalError(QStringLiteral("Journal save failed: the journal holds at most %1 of notes in all, so the "
                                       "change was not saved.")
                            .arg(mostHeld()));
}

void Journal::updateStatus(const QString &status, const QString &grantID)
{
    const auto parsed = journalStatusFromRawValue(status);
    const auto grant = m_inputs.grants->displayedGrant(grantID);
    if (!parsed || !grant)
        return;
    JournalEdit edit{std::nullopt, *parsed, std::nullopt};
    if (*parsed == JournalStatus::reviewLater && !entry(*grant).reviewDate) {
        // Calendar days in the user's zone: the same time of day, also across
        // a daylight-saving change.
        edit.reviewDate.emplace(storedForm(now().toTimeZone(calendarZone()).addDays(reviewLaterDays)));
    }
    updateEntry(*grant, edit);
}

void Journal::updateReviewDate(const QDateTime &date, const QString &grantID)
{
    if (!date.isValid())
        return;
    const auto grant = m_inputs.grants->displayedGrant(grantID);
    if (!grant)
        return;
    JournalEdit edit{std::nullopt, JournalStatus::reviewLater, std::nullopt};
    edit.reviewDate.emplace(storedForm(date));
    updateEntry(*grant, edit);
}

Journal::Saved Journal::updateJournal(const Grant &grant, const JournalEdit &edit)
{
    // Refused where it was given: a value the file cannot hold is never kept
    // for a later save, where it would fail every save after it.
    if (const auto refused = JournalStore::refusal(edit)) {
        setRefusal(grant.id(), *refused);
        return Saved::refused;
    }
    setRefusal(QString(), QString());

    // A store that keeps nothing (screenshot mode's): the edit lives in memory.
    if (m_inputs.store->isReadOnly()) {
        const QString key = grant.journalKey();
        const QDateTime stamp = storedForm(now());
        const auto existing = m_journalEntries.constFind(key);
        JournalEntry changed =
            edit.appliedTo(existing != m_journalEntries.constEnd() ? *existing : JournalEntry::placeholder(key, stamp));
        changed.updatedAt = stamp;
        QMap<QString, JournalEntry> entries = m_journalEntries;
        entries.insert(key, changed);
        setJournalEntries(entries);
        setJournalError(std::nullopt);
        return Saved::yes;
    }

    JournalStore &store = *m_inputs.store;
    try {
        store.edit(grant, edit);
    } catch (const StoreError &error) {
        if (error.kind() == StoreError::Kind::tooLarge)
            return Saved::tooLarge;
        if (error.kind() != StoreError::Kind::notDurable) {
            setJournalError(QStringLiteral("Journal save failed: ") + describe(error));
            return Saved::failed;
        }
        // Written, though not yet sure to survive a power cut: shown as saved, and said.
        setJournalEntries(store.entries());
        setJournalError(error.description());
        return Saved::yes;
    } catch (const std::exception &error) {
        setJournalError(QStringLiteral("Journal save failed: ") + describe(error));
        return Saved::failed;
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
    return Saved::yes;
}

} // namespace qm
