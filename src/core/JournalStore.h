#pragma once

#include "Clock.h"
#include "FileStamp.h"
#include "Grant.h"
#include "JournalEntry.h"
#include "JournalRecord.h"
#include "Paths.h"
#include "ReviewDateEdit.h"
#include "SaveOutcome.h"
#include "TextOrder.h"
#include "StoreError.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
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
    // saved, notDurable, busy or failed (nothing written: the batch goes
    // back to its owner's queue, to be tried again), overLimit (the file is
    // larger than is read: no edit can be saved, the batch is given up).
    using Status = SaveOutcome::Status;
    Status status = Status::saved;
    // Why, for every status but saved.
    QString error;
    // Edits the journal cannot hold, refused alone (their entries as before):
    // the key, and whether the edit set a note.
    QList<std::pair<QString, bool>> refused;
    // Keys whose typed note was laid into another copy's note, and the note saved.
    QMap<QString, QString> merged;
    // What the store said when nothing was saved, and why the refused edits
    // could not be held.
    std::optional<StoreError> failure;
    std::optional<StoreError> refusal;
};

// The user's journal: every record in memory and in one JSON file.
//
// Used by one thread only (the journal's saver; a test's own thread): no
// call is safe beside another. The window's side reads facts() once.
//
// Each record keeps the bytes it was read or last written as (JournalRecord),
// so a save encodes only the records that changed; the file is read again
// only when it is no longer the one this store last read or wrote.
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
    qsizetype size() const { return qsizetype(m_records.size()); }
    const QString &fileURL() const { return m_facts.fileURL; }
    // While read-only edits stay in memory and the file is never written.
    void setReadOnly(bool readOnly) { m_facts.readOnly = readOnly; }
    bool isReadOnly() const { return m_facts.readOnly; }

    // How long a save waits for another running copy that is saving.
    static constexpr int lockWaitMs = 5000;

    // Replaces the records with the file's. No file means an empty journal.
    // On failure the records stay as they were and the file is not touched.
    void load();
    // Reads the file again when it is no longer the one last read or written
    // here (another copy saved); true when it was read.
    bool loadIfChanged();
    // One save of a batch of edits, each a journal key and the fields it
    // sets, in the order made: the only way the journal is written. Copies
    // of the app running at once share the file: under a lock
    // ("Journal.json.lock" beside it, waited for `lockWait` ms at most) the
    // file is read again when another copy wrote it since, each edit's
    // fields go over the record it holds then (a field both changed takes
    // the later save; a note takes both changes, TextMerge), and the file
    // is written, ordered by key, replacing it atomically. Members of a
    // record that this version does not know are written back as read. An
    // edit that would make the file larger than maxFileBytes() is refused
    // alone and the others are saved. A file that cannot be read then is
    // first moved aside (see unreadableFileMovedTo), so a journal is never
    // lost; one that is only larger than the limit is left as it is and
    // nothing is saved (overLimit). The store keeps no edit it could not
    // write: the records are always the file's as last read or written.
    JournalSaveResult saveEdits(const QList<std::pair<QString, JournalEdit>> &edits, int lockWait = lockWaitMs);
    // The records written as they stand (saveEdits without edits); throws
    // StoreError when they could not be.
    void save(int lockWait = lockWaitMs);

    // Why a save would refuse the edit (see JournalFacts::refusal).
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

    // The records in the file's order: by key in the order of their
    // characters, keys alike once normalised (é and e with its accent apart)
    // kept apart and in the order of their code units.
    struct PlainOrder {
        bool operator()(const QString &a, const QString &b) const
        {
            const int c = TextOrder::plainCompare(a, b);
            return c != 0 ? c < 0 : a < b;
        }
    };

private:
    using Records = std::map<QString, JournalRecord, PlainOrder>;
    // The file's records taken in; false when nothing is at the path.
    // Throws StoreError, the records left as they were.
    bool takeFileRead();
    // The records of a file's bytes, every one read.
    Records decodeRecords(const QByteArray &bytes) const;
    // What a file laid out as ours and in our order changes in the records
    // held, reading only the records whose bytes none of them has; none for
    // any other file, which is read whole.
    struct FileChanges {
        QList<JournalRecord> changed;
        QStringList removed;
    };
    std::optional<FileChanges> changesIn(QByteArrayView text) const;
    // The records become `stored`.
    void takeFile(Records stored);
    void setEntry(const QString &key, const std::optional<JournalEntry> &entry);
    void touch(const QString &key);
    // Lays the edit over the record held, the file's; what it replaced, to
    // be put back. `merged` is set when another copy's note was kept.
    struct Undo {
        QString key;
        std::optional<JournalRecord> record;
    };
    Undo apply(const QString &key, const JournalEdit &edit, bool *merged);
    void undo(const Undo &undo);
    // saveEdits(), throwing StoreError when nothing was saved; `result`
    // holds what was refused and merged.
    void write(const QList<std::pair<QString, JournalEdit>> &edits, int lockWait, JournalSaveResult &result);
    // The file's size once the records are written, each encoded if it must be.
    qint64 fileSize();
    // Kept beside every change to the records: a record's bytes leave the
    // sum before it changes or goes, and come into it once it stands.
    void leaving(const QString &key, const JournalRecord &record);
    void arrived(const QString &key, const JournalRecord &record);
    QString moveAsideUnreadFile(const QString &stamp);
    [[noreturn]] void throwMoveFailure(int error) const;

    JournalFacts m_facts;
    Records m_records;
    // What the records' bytes add up to, so that a save need not walk every
    // record for the file's size: those not encoded yet are added when it is
    // next asked for, and after a whole file is taken in, all of them.
    struct RecordBytes {
        qint64 counted = 0;
        QSet<QString> uncounted;
        bool all = false;
    };
    RecordBytes m_recordBytes;
    // The file as last read or written here.
    FileStamp m_knownStamp;
    bool m_fileKnown = false;
    // The file's bytes as last read; kept, with its memory, for the next read.
    QByteArray m_readBuffer;
    static constexpr qsizetype readPieceBytes = 1 << 18;
    // Keys whose record changed since takeChanges() was last called.
    QSet<QString> m_touched;
    std::optional<QString> m_movedTo;
    QString m_movedNotAFile;
};

} // namespace qm
