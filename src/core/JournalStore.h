#pragma once

#include "Clock.h"
#include "FileStamp.h"
#include "Grant.h"
#include "JournalEntry.h"
#include "Paths.h"
#include "ReviewDateEdit.h"
#include "SaveOutcome.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace qm {

// What one edit of an entry sets: the fields given; the others stay as the
// file holds them, so another copy's change to them is kept.
struct JournalEdit {
    std::optional<QString> note;
    std::optional<JournalStatus> status;
    ReviewDateEdit reviewDate;
    // The note the new note was typed over. What this copy typed is the
    // change from it to `note`, laid into the note the file holds when the
    // edit is saved (TextMerge), so another copy's text saved meanwhile
    // stands too. None: `note` replaces whatever the file holds.
    std::optional<QString> noteShown = std::nullopt;
    // The review date to set when the entry, as the file holds it when the
    // edit is saved, has none (and the edit sets none itself).
    std::optional<QDateTime> defaultReviewDate = std::nullopt;

    // Every field, as the record holds it.
    static JournalEdit wholeEntry(const JournalEntry &entry);
    // The fields of `later` laid over these; `later` was typed over what
    // these give, so the note keeps the first note shown.
    void add(const JournalEdit &later);
    // The entry with these fields set, the note typed laid into its note.
    JournalEntry appliedTo(JournalEntry entry) const;
    // The note saved over `stored`: the typed change laid into it.
    QString noteOver(const QString &stored) const;
};

// What the window's side knows of a journal store without touching it:
// fixed when the store is made, so it is read on any thread.
struct JournalFacts {
    QString fileURL;
    qint64 maxFileBytes = 0;
    Clock clock;
    bool readOnly = false;

    // Why the store would refuse the edit, in a sentence for the field it was
    // given in: a value the file cannot hold, or the clock reading a year the
    // file cannot date it with; none when it is taken.
    std::optional<QString> refusal(const JournalEdit &edit) const;
};

// What saveEdits() did with a batch of edits.
struct JournalSaveResult {
    // saved, notDurable, busy or failed (the edits kept, to be tried again),
    // overLimit (the file is larger than is read: no edit can be saved, each
    // was dropped); movedAside is said apart (unreadableFileMovedTo).
    using Status = SaveOutcome::Status;
    Status status = Status::saved;
    // Why, for every status but saved.
    QString error;
    // Edits the journal cannot hold, refused alone (their entries as before):
    // the key, and whether the edit set a note.
    QList<std::pair<QString, bool>> refused;
    // Keys whose typed note was laid into another copy's note, and the note saved.
    QMap<QString, QString> merged;
};

// The user's journal: every record in memory and in one JSON file.
//
// Used by one thread only (the journal's saver; a test's own thread): no
// call is safe beside another. The window's side reads facts() once.
//
// A save writes only what changed since the last one: each record keeps the
// bytes it was last written as, and the file is read again only when it is
// no longer the one this store last read or wrote.
class JournalStore {
public:
    explicit JournalStore(QString fileURL = defaultFileURL(), Clock clock = systemClock(),
                          qint64 maxFileBytes = defaultMaxFileBytes);
    // A journal with no file, starting with these records: edits stay in
    // memory and nothing is ever read or written.
    static std::shared_ptr<JournalStore> inMemory(QMap<QString, JournalEntry> entries, Clock clock = systemClock());

    // "Journal.json" in the Quillmere folder of Application Support.
    static QString defaultFileURL() { return defaultFileURL(*defaultPaths()); }
    static QString defaultFileURL(const Paths &paths);

    // The most the journal file may hold: a larger file is not read, and a
    // save that would make one is refused (see save()).
    static constexpr qint64 defaultMaxFileBytes = 32 * 1024 * 1024;
    qint64 maxFileBytes() const { return m_facts.maxFileBytes; }
    const JournalFacts &facts() const { return m_facts; }

    // Every record, copied.
    QMap<QString, JournalEntry> entries() const;
    std::optional<JournalEntry> entry(const QString &key) const;
    qsizetype size() const { return m_slots.size(); }
    const QString &fileURL() const { return m_facts.fileURL; }
    // While read-only edits stay in memory and the file is never written.
    void setReadOnly(bool readOnly) { m_facts.readOnly = readOnly; }
    bool isReadOnly() const { return m_facts.readOnly; }

    // How long a save waits for another running copy that is saving.
    static constexpr int lockWaitMs = 5000;

    // Replaces the records with the file's, with the changes not yet saved
    // laid over them. No file means an empty journal. On failure the records
    // stay as they were and the file is not touched.
    void load();
    // Reads the file again when it is no longer the one last read or written
    // here (another copy saved); true when it was read.
    bool loadIfChanged();
    // Writes the records, ordered by key, replacing the file atomically.
    // Copies of the app running at once share the file: under a lock
    // ("Journal.json.lock" beside it, waited for `lockWait` ms at most) the
    // file is read again when another copy wrote it since, only the fields
    // this store changed since its last save go over it (a field both
    // changed takes the later write; a note takes both changes), and the
    // records then hold every copy's. Members of a record that this version
    // does not know are written back as read. A file that cannot be read then
    // is first moved aside (see unreadableFileMovedTo), so a journal is never
    // lost; one that is only larger than maxFileBytes() is left as it is and
    // the save fails. A save whose file would be larger than that fails too
    // (StoreError::Kind::tooLarge), the file left as it was. The changes stay
    // for the next save whenever one fails.
    void save(int lockWait = lockWaitMs);
    // Changes not yet saved (left by a save that failed).
    bool hasUnsaved() const { return !m_unsaved.isEmpty(); }
    // The changes not yet saved are given up: each record is the file's
    // again, as last read.
    void dropUnsaved();
    // The keys whose note the last save laid into another copy's note, with
    // the note each got.
    const QMap<QString, QString> &mergedNotes() const { return m_mergedNotes; }
    // Sets the fields of the edit in the record for the grant's journal key
    // (a new record starts from the placeholder), dates it now and saves.
    // Only those fields go over what the file holds then. A value the file
    // cannot hold is refused before anything changes (StoreError::Kind::
    // refused): it never reaches memory, so it can never hold up a later
    // save. When the save throws, the edit stays in memory and the next
    // successful save writes it; unless the journal cannot hold it (too
    // large, in the file or with it): the edit is then refused, the record
    // before kept, so that it blocks no later save.
    JournalEntry edit(const Grant &grant, const JournalEdit &edit);
    // The edits, in order, with the changes an earlier save left, in one
    // save. An edit the journal cannot hold is refused alone, and the others
    // are saved; edits that could not be saved for another reason stay for
    // the next save.
    JournalSaveResult saveEdits(const QList<std::pair<Grant, JournalEdit>> &edits, int lockWait = lockWaitMs);

    // Why edit() refuses the edit (see JournalFacts::refusal).
    std::optional<QString> refusal(const JournalEdit &edit) const { return m_facts.refusal(edit); }

    // The records changed in memory since the last call: all of them (none
    // listed) when more than `wholeAbove` did.
    struct Changes {
        bool whole = false;
        QMap<QString, JournalEntry> changed;
        QStringList removed;
    };
    Changes takeChanges(qsizetype wholeAbove);

    // Where the last file that could not be read was moved to, next to the
    // journal as "Journal.json.unreadable-<UTC time>"; absent when none was.
    const std::optional<QString> &unreadableFileMovedTo() const { return m_movedTo; }
    // What that was when it was no file at all ("a folder", "a FIFO", …;
    // see AtomicFile::Moved); empty for a journal that could not be read.
    const QString &movedAsideNotAFile() const { return m_movedNotAFile; }

private:
    // One record, with the members of it this version does not know, and
    // the bytes it is written as (empty until it is written).
    struct Slot {
        JournalEntry entry;
        QJsonObject unknownMembers;
        QByteArray bytes;
    };
    using Slots = QMap<QString, Slot>;
    // Records as one write laid them out, joined: the keys from `first` to
    // the next piece's first.
    struct Piece {
        QString first;
        QByteArray bytes;
    };
    // Changed by this store and not saved yet: all that a save lays over the
    // file, field by field, and the record of the file it lies over now.
    struct Unsaved {
        JournalEdit fields;
        QDateTime createdAt;
        QDateTime updatedAt;
        std::optional<JournalEntry> under;
    };
    // The record `stored` (none: the file has no such key) with the change
    // laid over it; `merged` is set when another copy's note was kept.
    static JournalEntry laidOver(const QString &key, const Unsaved &change, const std::optional<JournalEntry> &stored,
                                 bool *merged = nullptr);
    // The file's records; none when nothing is at the path. Throws StoreError.
    std::optional<Slots> readFile() const;
    // The records become `stored`, with the changes not saved laid over them.
    void takeFile(Slots stored);
    void setEntry(const QString &key, const std::optional<JournalEntry> &entry);
    void touch(const QString &key);
    // Lays the edit into memory, unsaved; what it replaced, to be put back.
    struct Undo {
        QString key;
        std::optional<Slot> slot;
        std::optional<Unsaved> unsaved;
    };
    Undo stage(const Grant &grant, const JournalEdit &edit);
    void undo(const Undo &undo);
    // The bytes a record is written as, encoded when it changed.
    const QByteArray &bytesOf(Slot &slot) const;
    // The file's records in pieces, in its order.
    QList<Piece> piecesToWrite();
    QString moveAsideUnreadFile(const QString &stamp);
    [[noreturn]] void throwMoveFailure(int error) const;

    JournalFacts m_facts;
    Slots m_slots;
    // Keys with a character past ASCII: the file's order then is not the map's.
    qsizetype m_widerKeys = 0;
    // The file as last read or written here.
    FileStamp m_knownStamp;
    bool m_fileKnown = false;
    QMap<QString, QString> m_mergedNotes;
    QMap<QString, Unsaved> m_unsaved;
    // Keys whose record changed since takeChanges() was last called.
    QSet<QString> m_touched;
    // The pieces last written, while the records read since are those
    // written (then the keys changed since mark what to make anew).
    QList<Piece> m_written;
    bool m_writtenValid = false;
    QSet<QString> m_changedSinceWritten;
    std::optional<QString> m_movedTo;
    QString m_movedNotAFile;
};

} // namespace qm
