#pragma once

#include "Clock.h"
#include "Grant.h"
#include "JournalEntry.h"
#include "JournalStore.h"
#include "StoreSaver.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>

class QFileSystemWatcher;
class QTimer;

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class GrantLookup;
class TaskRunner;

// The user's notes on grants: the entries as the journal file holds them,
// the edits of a displayed grant, and why the file could not be read or
// written. Review dates count in the days of the user's calendar zone.
//
// An edit is shown at once and saved away from the GUI thread: edits wait in
// its queue, the journal's only one, the latest per grant (the fields
// changed only), and go to the file in order, one save at a time with every
// edit queued when it starts, under its lock, over what it holds then. A
// save that wrote nothing (the lock held elsewhere, a full disk) gives its
// batch back to the queue, to be tried again (SaveRetry), and at quit. The
// file is read again when it changes (another copy saved), so each copy
// shows what the others saved within moments.
//
// Threads: this object lives on the GUI thread and never touches the store
// after start; it knows the store's fixed facts (JournalFacts). The store is
// used only by the journal's saver (StoreSaver), on the journal's runner
// (one thread), whose results come back through runThenHandBack. A store
// that keeps nothing (screenshot mode's, which touches no disk) is read at
// start and never saved: its edits live here.
class Journal : public QObject, public SavesStore {
    Q_OBJECT
    Q_PROPERTY(QVariant journalError READ journalErrorVariant NOTIFY journalErrorChanged)
    // Why the note last typed for the grant `refusedNoteGrantID` was not
    // kept (null when it was): a note the journal cannot hold is refused at
    // its field, the text left as typed and the note saved before kept.
    Q_PROPERTY(QVariant noteRefusal READ noteRefusalVariant NOTIFY noteRefusalChanged)
    Q_PROPERTY(QString refusedNoteGrantID READ refusedNoteGrantID NOTIFY noteRefusalChanged)
    // The grant whose note, typed over one another copy had saved meanwhile,
    // was kept after that copy's note; empty when none was.
    Q_PROPERTY(QString mergedNoteGrantID READ mergedNoteGrantID NOTIFY noteMergedChanged)
    // A review date refused where it was given, and the grant it was given
    // for: the journal cannot keep it, so nothing was stored or kept for later.
    // Empty when the last edit was not refused.
    Q_PROPERTY(QString reviewDateRefusedGrantID READ reviewDateRefusedGrantID NOTIFY reviewDateRefusalChanged)
    Q_PROPERTY(QString reviewDateRefusal READ reviewDateRefusal NOTIFY reviewDateRefusalChanged)
    // The statuses a user can pick, in the picker's order (JournalStatus
    // values) and, at the same places, their names.
    Q_PROPERTY(QVariantList statusValues READ statusValues CONSTANT)
    Q_PROPERTY(QStringList statusNames READ statusNames CONSTANT)

public:
    static constexpr int reviewLaterDays = 90;
    // How soon a save that found the lock held by another program is tried
    // again (each try itself waits JournalStore::lockWaitMs for it).
    static constexpr int lockRetryMs = SaveRetry::lockRetryMs;
    // How soon a save that failed for another reason (a folder gone, a full
    // disk) is tried again.
    static constexpr int failedRetryMs = SaveRetry::failedRetryMs;

    struct Sources {
        // Handed to the saver, its only user.
        std::shared_ptr<JournalStore> store;
        Clock clock;
        // Left invalid: the system's zone.
        QTimeZone timeZone;
        // Where a grant named by its id is found.
        const GrantLookup *grants = nullptr;
        // One thread, where the store is read and written.
        std::shared_ptr<TaskRunner> runner = nullptr;
    };

    Journal(Sources sources, QObject *parent = nullptr);
    ~Journal() override;

    // The records as the file held them when last read or saved (with the
    // status and review date edits not saved yet).
    const QMap<QString, JournalEntry> &journalEntries() const { return m_journalEntries; }
    const std::optional<QString> &journalError() const { return m_journalError; }
    const std::optional<QString> &noteRefusal() const { return m_noteRefusal; }
    const QString &refusedNoteGrantID() const { return m_refusedNoteGrantID; }
    const QString &mergedNoteGrantID() const { return m_mergedNoteGrantID; }
    const QString &reviewDateRefusedGrantID() const { return m_reviewDateRefusedGrantID; }
    const QString &reviewDateRefusal() const { return m_reviewDateRefusal; }
    static QVariantList statusValues();
    static QStringList statusNames();
    // The grant's entry as shown, the edits not saved yet included, or a
    // fresh one when it has none.
    JournalEntry entry(const Grant &grant) const;
    // Every entry as shown, the edits not saved yet included: what a report
    // holds. Valid until the journal next changes.
    const QMap<QString, JournalEntry> &shownEntries() const;
    QDateTime now() const;
    // The zone of the user's calendar: review dates count in its days.
    QTimeZone calendarZone() const;

    // Reads the file (after the saves queued so far) and follows it from
    // then on.
    void load();
    // Reads the file again if another copy changed it (the watch timer's
    // fallback for a change the file watch missed).
    void reloadIfChanged();
    // Nothing is waiting to be saved or being saved.
    bool isSaved() const override;
    bool isSavingNow() const override { return m_running; }
    void saveBeforeQuit(const QDeadlineTimer &deadline) override;
    // Saves everything typed so far and waits for it, at most `waitMs` in
    // all, the save already running included (a lock held by another program
    // all that time leaves it unsaved), as quit does for every store.
    void finishSaving(int waitMs);

    // Of a displayed grant named by its id; a value no status has is ignored.
    Q_INVOKABLE void updateNote(const QString &note, const QString &grantID);
    Q_INVOKABLE void updateStatus(qm::JournalStatuses::JournalStatus status, const QString &grantID);
    Q_INVOKABLE void updateReviewDate(const QDateTime &date, const QString &grantID);
    // Where the note field's caret at `position` in `before` stands once the
    // field shows `after` (the note kept after a save, a merge or another
    // copy's save): where the user was typing.
    Q_INVOKABLE int caretAfter(const QString &before, int position, const QString &after) const;
    // Another grant is shown: the notice of a merged note is for the one before.
    void forgetMergedNote();

    struct Outcome;

signals:
    // The entries changed in what a list shows: a status, or whether a review
    // is due (entriesShowAlike).
    void journalEntriesChanged();
    // An entry as shown changed and nothing a list shows: an edit not saved
    // yet, a note or a review date still to come saved, or read from the file.
    void shownEntryChanged();
    void journalErrorChanged();
    void noteRefusalChanged();
    void noteMergedChanged();
    void reviewDateRefusalChanged();

private:
    struct Pending {
        Grant grant;
        JournalEdit edit;
        // Another copy's text was laid into the note here (rebasePending):
        // its save counts as a merge.
        bool laidIn = false;
    };

    void setJournalError(const std::optional<QString> &error);
    void updateJournalError();
    // Refuses a value the file cannot hold, or shows the edit and queues it.
    void edit(const Grant &grant, const JournalEdit &edit);
    void editInMemory(const Grant &grant, const JournalEdit &edit);
    // Starts the next save, or reload, unless one runs.
    void startNext();
    void handBack(TaskResult<Outcome> result);
    void takeOutcome(Outcome outcome);
    // Joins an edit to the queue: the latest per grant, the fields changed only.
    static void joinPending(QList<Pending> &queue, const Pending &later);
    static std::optional<QString> movedAsideSentence(const Outcome &out);
    // Edits typed over a note the file no longer holds: what was typed is
    // laid into the note it holds now.
    void rebasePending(const QSet<QString> &refusedKeys);
    void setMergedNote(const QString &grantID);
    // The entry with the edits this copy has not saved yet.
    void showPending(const QString &key);
    void watchFile();
    // The journal's limit, as people read sizes ("32 MB").
    QString mostHeld() const;
    void setNoteRefusal(const QString &grantID, const std::optional<QString> &refusal);
    void setReviewDateRefusal(const QString &grantID, const QString &reviewDate);
    QVariant journalErrorVariant() const;
    QVariant noteRefusalVariant() const;

    Sources m_sources;
    JournalFacts m_facts;
    // The store's only user after start, on the journal's runner.
    StoreSaver<JournalStore> m_saver;
    QMap<QString, JournalEntry> m_journalEntries;
    // The entries as shown of grants with edits not saved yet.
    QMap<QString, JournalEntry> m_shownEdits;
    // shownEntries() when edits wait.
    mutable QMap<QString, JournalEntry> m_shownCopy;
    // The grant each edited key was last edited as.
    QHash<QString, QString> m_grantIDs;
    // Edits waiting for the next save, in the order first made.
    QList<Pending> m_pending;
    // The save or read running now, and the edits it saves.
    bool m_running = false;
    QList<Pending> m_saving;
    bool m_loadWanted = false;
    bool m_reloadWanted = false;
    // The queue holds only what a failed save gave back: it waits for the retry.
    bool m_pendingKeptOnly = false;
    SaveRetry m_retry;
    QFileSystemWatcher *m_watcher = nullptr;
    std::optional<QString> m_saveError;
    std::optional<QString> m_loadError;
    std::optional<QString> m_journalError;
    std::optional<QString> m_noteRefusal;
    QString m_refusedNoteGrantID;
    QString m_mergedNoteGrantID;
    QString m_reviewDateRefusedGrantID;
    QString m_reviewDateRefusal;
};

} // namespace qm
