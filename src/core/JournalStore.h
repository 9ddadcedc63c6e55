#pragma once

#include "Clock.h"
#include "Grant.h"
#include "JournalEntry.h"
#include "Paths.h"

#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace qm {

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
    // Stores the record for the grant's journal key (keeping createdAt of an
    // existing one) and saves. When the save throws, the record stays in
    // memory and the next successful save writes it; unless the journal
    // cannot hold it (too large, in the file or with it): the record is then
    // refused, the one before kept, so that it blocks no later save.
    JournalEntry upsertEntry(const Grant &grant, const QString &note, JournalStatus status,
                             const std::optional<QDateTime> &reviewDate);

    // Where the last file that could not be read was moved to, next to the
    // journal as "Journal.json.unreadable-<UTC time>"; absent when none was.
    const std::optional<QString> &unreadableFileMovedTo() const { return m_movedTo; }

private:
    // The file's records; none when nothing is at the path. Throws StoreError.
    std::optional<QMap<QString, JournalEntry>> readFile() const;
    QString moveAsideUnreadFile(const QString &stamp);
    [[noreturn]] void throwMoveFailure(int error) const;

    QString m_fileURL;
    Clock m_clock;
    qint64 m_maxFileBytes;
    QMap<QString, JournalEntry> m_entries;
    // Changed by this store and not saved yet: all that a save lays over the file.
    QMap<QString, JournalEntry> m_unsaved;
    std::optional<QString> m_movedTo;
    bool m_readOnly = false;
};

} // namespace qm
