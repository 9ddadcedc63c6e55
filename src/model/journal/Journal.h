#pragma once

#include "Clock.h"
#include "Grant.h"
#include "JournalEntry.h"
#include "JournalStore.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class GrantLookup;

// The user's notes on grants: the entries as the journal file holds them,
// the edits of a displayed grant, and why the file could not be read or
// written. Review dates count in the days of the user's calendar zone.
class Journal : public QObject {
    Q_OBJECT
    Q_PROPERTY(QMap<QString, qm::JournalEntry> journalEntries READ journalEntries NOTIFY journalEntriesChanged)
    Q_PROPERTY(QVariant journalError READ journalErrorVariant NOTIFY journalErrorChanged)
    // Why the note last typed for the grant `refusedNoteGrantID` was not
    // kept (null when it was): a note the journal cannot hold is refused at
    // its field, the text left as typed and the note saved before kept.
    Q_PROPERTY(QVariant noteRefusal READ noteRefusalVariant NOTIFY noteRefusalChanged)
    Q_PROPERTY(QString refusedNoteGrantID READ refusedNoteGrantID NOTIFY noteRefusalChanged)
    // A review date refused where it was given, and the grant it was given
    // for: the journal cannot keep it, so nothing was stored or kept for later.
    // Empty when the last edit was not refused.
    Q_PROPERTY(QString refusedGrantID READ refusedGrantID NOTIFY refusalChanged)
    Q_PROPERTY(QString reviewDateRefusal READ reviewDateRefusal NOTIFY refusalChanged)
    // The statuses a user can pick, in the picker's order: their raw values
    // and, at the same places, their names.
    Q_PROPERTY(QStringList statusValues READ statusValues CONSTANT)
    Q_PROPERTY(QStringList statusNames READ statusNames CONSTANT)

public:
    static constexpr int reviewLaterDays = 90;

    struct Inputs {
        std::shared_ptr<JournalStore> store;
        Clock clock;
        // Left invalid: the system's zone.
        QTimeZone timeZone;
        // Where a grant named by its id is found.
        const GrantLookup *grants = nullptr;
    };

    Journal(Inputs inputs, QObject *parent = nullptr);

    const QMap<QString, JournalEntry> &journalEntries() const { return m_journalEntries; }
    const std::optional<QString> &journalError() const { return m_journalError; }
    const std::optional<QString> &noteRefusal() const { return m_noteRefusal; }
    const QString &refusedNoteGrantID() const { return m_refusedNoteGrantID; }
    const QString &refusedGrantID() const { return m_refusedGrantID; }
    const QString &reviewDateRefusal() const { return m_reviewDateRefusal; }
    static QStringList statusValues();
    static QStringList statusNames();
    // The grant's entry, or a fresh one when it has none.
    JournalEntry entry(const Grant &grant) const;
    QDateTime now() const;
    // The zone of the user's calendar: review dates count in its days.
    QTimeZone calendarZone() const;

    void load();

    // Of a displayed grant named by its id; the status by its raw value.
    Q_INVOKABLE void updateNote(const QString &note, const QString &grantID);
    Q_INVOKABLE void updateStatus(const QString &status, const QString &grantID);
    Q_INVOKABLE void updateReviewDate(const QDateTime &date, const QString &grantID);

signals:
    void journalEntriesChanged();
    void journalErrorChanged();
    void noteRefusalChanged();
    void refusalChanged();

private:
    // What the store holds, and why it could not be read or written.
    void setJournalEntries(const QMap<QString, JournalEntry> &entries);
    void setJournalError(const std::optional<QString> &error);
    enum class Saved { yes, failed, tooLarge, refused };
    // Stores the fields the edit sets, or refuses it, saying why. `tooLarge`:
    // refused because the journal cannot hold it (nothing was written and the
    // entry is as before); the caller says so.
    Saved updateJournal(const Grant &grant, const JournalEdit &edit);
    // The same for a status or a date: a refusal for size is said in journalError.
    void updateEntry(const Grant &grant, const JournalEdit &edit);
    // The journal's limit, as people read sizes ("32 MB").
    QString mostHeld() const;
    void setNoteRefusal(const QString &grantID, const std::optional<QString> &refusal);
    void setRefusal(const QString &grantID, const QString &reviewDate);
    QVariant journalErrorVariant() const;
    QVariant noteRefusalVariant() const;

    Inputs m_inputs;
    QMap<QString, JournalEntry> m_journalEntries;
    std::optional<QString> m_journalError;
    std::optional<QString> m_noteRefusal;
    QString m_refusedNoteGrantID;
    QString m_refusedGrantID;
    QString m_reviewDateRefusal;
};

} // namespace qm
