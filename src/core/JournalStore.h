#pragma once

#include "Clock.h"
#include "FileStamp.h"
#include "Grant.h"
#include "JournalEntry.h"
#include "Paths.h"
#include "ReviewDateEdit.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qm {

// What one edit of an entry sets: the fields given; the others stay as the
// file holds them, so another copy's change to them is kept.
struct JournalEdit {
    std::optional<QString> note;
    std::optional<JournalStatus> status;
    ReviewDateEdit reviewDate;
    // The note this copy showed when the new note was typed over it. When the
    // file holds another by then (another copy saved it meanwhile), that text
    // is kept and the new note follows it after a blank line.
    std::optional<QString> noteShown = std::nullopt;
    // The review date to set when the entry, as the file holds it when the
    // edit is saved, has none (and the edit sets none itself).
    std::optional<QDateTime> defaultReviewDate = std::nullopt;

    // Every field, as the record holds it.
    static JournalEdit wholeEntry(const JournalEntry &entry);
    // The fields of `later` laid over these.
    void add(const JournalEdit &later);
    // The entry with these fields set.
    JournalEntry appliedTo(JournalEntry entry) const;
};

// The user's journal: every record in memory and in one JSON file. Used from
// one thread; every operation is synchronous. Failures throw StoreError.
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
    qint64 maxFileBytes() const { return m_maxFileBytes; }

    const QMap<QString, JournalEntry> &entries() const { return m_entries; }
    const QString &fileURL() const { return m_fileURL; }
    // While read-only edits stay in memory and the file is never written.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // How long a save waits for another running copy that is saving.
    static constexpr int lockWaitMs = 5000;

    // Replaces the records with the file's, with the changes not yet saved
    // laid over them. No file means an empty journal. On failure the records
    // stay as they were and the file is not touched.
    void load();
    // Writes the records, ordered by key, replacing the file atomically.
    // Copies of the app running at once share the file: under a lock
    // ("Journal.json.lock" beside it) the file is read again, only the
    // records this store changed since its last save go over it (an entry
    // both changed takes the later write), and the records then hold every
    // copy's. A file that cannot be read then is first moved aside (see
    // unreadableFileMovedTo), so a journal is never lost; one that is only
    // larger than maxFileBytes() is left as it is and the save fails. A save
    // whose file would be larger than that fails too
    // (StoreError::Kind::tooLarge), the file left as it was.
    void save();
    // Changes not yet saved (left by a save that failed).
    bool hasUnsaved() const { return !m_unsaved.isEmpty(); }
    QStringList unsavedKeys() const { return m_unsaved.keys(); }
    // A change not saved yet of this key sets its note.
    bool unsavedNote(const QString &key) const { return m_unsaved.value(key).fields.note.has_value(); }
    // The changes not yet saved are given up: the records become the file's again.
    void dropUnsaved();
    // Reads the file again when it is no longer the one last read or written
    // here (another copy saved); true when it was read.
    bool loadIfChanged();
    // The keys whose note the last save kept with another copy's note before
    // it (see JournalEdit::noteShown), with the note each got.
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

    // Why edit() refuses the edit, in a sentence for the field it was given
    // in: a value the file cannot hold, or this store's clock reading a year
    // the file cannot date it with; none when it is taken. Reads nothing
    // else, so the thread that makes an edit may ask before it is queued.
    std::optional<QString> refusal(const JournalEdit &edit) const;

    // Where the last file that could not be read was moved to, next to the
    // journal as "Journal.json.unreadable-<UTC time>"; absent when none was.
    const std::optional<QString> &unreadableFileMovedTo() const { return m_movedTo; }
    // What that was when it was no file at all ("a folder", "a FIFO", …;
    // see AtomicFile::Moved); empty for a journal that could not be read.
    const QString &movedAsideNotAFile() const { return m_movedNotAFile; }

private:
    // The file's records; none when nothing is at the path. Throws StoreError.
    std::optional<QMap<QString, JournalEntry>> readFile() const;
    QString moveAsideUnreadFile(const QString &stamp);
    [[noreturn]] void throwMoveFailure(int error) const;

    QString m_fileURL;
    Clock m_clock;
    qint64 m_maxFileBytes;
    QMap<QString, JournalEntry> m_entries;
    // Changed by this store and not saved yet: all that a save lays over the
    // file, field by field.
    struct Unsaved {
        JournalEdit fields;
        QDateTime createdAt;
        QDateTime updatedAt;
    };
    // The entry `stored` (none: the file has no such key) with the change laid over it.
    // `merged`, when given, is set when another copy's note was kept before this one's.
    static JournalEntry laidOver(const QString &key, const Unsaved &change, const std::optional<JournalEntry> &stored,
                                 bool *merged = nullptr);
    // The file as last read or written here.
    FileStamp m_knownStamp;
    QMap<QString, QString> m_mergedNotes;
    QMap<QString, Unsaved> m_unsaved;
    std::optional<QString> m_movedTo;
    QString m_movedNotAFile;
    bool m_readOnly = false;
};

} // namespace qm
