#include "JournalStore.h"

#include "AtomicFile.h"
#include "FileLock.h"
#include "IsoDate.h"
#include "JournalRecord.h"
#include "StoreFile.h"
#include "SupportFolder.h"
#include "TextMerge.h"
#include "TextOrder.h"
#include "Utf8Bytes.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace qm {

namespace {

QDateTime wholeSeconds(const QDateTime &time)
{
    return QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch(), Qt::UTC);
}

// The year of a date as the file would write it, in UTC.
QString yearOf(const QDateTime &date)
{
    return QString::number(date.toUTC().date().year());
}

bool somethingAt(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

JournalStore::JournalStore(QString fileURL, Clock clock, qint64 maxFileBytes)
    : m_facts{std::move(fileURL), maxFileBytes, clock ? std::move(clock) : systemClock(), false}
{
}

JournalEdit JournalEdit::wholeEntry(const JournalEntry &entry)
{
    return JournalEdit{entry.note, entry.status,
                       entry.reviewDate ? ReviewDateEdit::set(*entry.reviewDate) : ReviewDateEdit::clear()};
}

void JournalEdit::add(const JournalEdit &later)
{
    if (later.note) {
        // Typed over this edit's note: the change runs from the note shown
        // before the first of the two to the later note.
        if (!note)
            noteShown = later.noteShown;
        note = later.note;
    }
    if (later.status)
        status = later.status;
    if (later.reviewDate.changes())
        reviewDate = later.reviewDate;
    if (later.defaultReviewDate)
        defaultReviewDate = later.defaultReviewDate;
}

QString JournalEdit::noteOver(const QString &stored) const
{
    if (!note)
        return stored;
    if (!noteShown)
        return *note;
    return TextMerge::merge(*noteShown, stored, *note).text;
}

JournalEntry JournalEdit::appliedTo(JournalEntry entry) const
{
    if (note)
        entry.note = noteOver(entry.note);
    if (status)
        entry.status = *status;
    if (reviewDate.changes())
        entry.reviewDate = reviewDate.date();
    else if (defaultReviewDate && !entry.reviewDate)
        entry.reviewDate = defaultReviewDate;
    return entry;
}

std::optional<QString> JournalFacts::refusal(const JournalEdit &edit) const
{
    // The file's dates are "YYYY-MM-DDThh:mm:ssZ": no other year fits.
    const std::optional<QDateTime> given = edit.reviewDate.changes() ? edit.reviewDate.date() : edit.defaultReviewDate;
    if (given && IsoDate::format(*given).isEmpty())
        return QStringLiteral("The journal cannot keep a review date %1: pick one from the year 1 to 9999.")
            .arg(given->toUTC().date().year() > 9999 ? QStringLiteral("in the year %1").arg(yearOf(*given))
                                                     : QStringLiteral("before the year 1"));
    // Every edit dates its entry now.
    const QDateTime now = wholeSeconds(clock ? clock() : QDateTime::currentDateTimeUtc());
    if (IsoDate::format(now).isEmpty())
        return QStringLiteral("The system clock reads the year %1, which the journal cannot keep, so the change was "
                              "not saved.")
            .arg(yearOf(now));
    return std::nullopt;
}

std::shared_ptr<JournalStore> JournalStore::inMemory(QMap<QString, JournalEntry> entries, Clock clock)
{
    auto store = std::make_shared<JournalStore>(QString(), std::move(clock));
    store->m_facts.readOnly = true;
    // No file to read: a load keeps them.
    for (const JournalEntry &entry : std::as_const(entries))
        store->setEntry(entry.key, entry);
    store->m_touched.clear();
    return store;
}

QMap<QString, JournalEntry> JournalStore::entries() const
{
    QMap<QString, JournalEntry> all;
    for (const auto &[key, record] : m_records)
        all.insert(key, record.entry);
    return all;
}

std::optional<JournalEntry> JournalStore::entry(const QString &key) const
{
    const auto found = m_records.find(key);
    return found != m_records.cend() ? std::optional(found->second.entry) : std::nullopt;
}

QString JournalStore::defaultFileURL(const Paths &paths)
{
    return quillmereSupportFolder(paths) + QStringLiteral("/Journal.json");
}

void JournalStore::touch(const QString &key)
{
    m_touched.insert(key);
}

void JournalStore::setEntry(const QString &key, const std::optional<JournalEntry> &entry)
{
    const auto found = m_records.find(key);
    if (!entry) {
        if (found == m_records.end())
            return;
        leaving(key, found->second);
        m_records.erase(found);
        touch(key);
        return;
    }
    if (found == m_records.end()) {
        arrived(key, m_records.emplace(key, JournalRecord{*entry, {}, {}, false}).first->second);
        touch(key);
        return;
    }
    if (found->second.entry == *entry)
        return;
    leaving(key, found->second);
    found->second.entry = *entry;
    found->second.bytes.clear();
    found->second.bytesRead = false;
    arrived(key, found->second);
    touch(key);
}

JournalStore::Records JournalStore::decodeRecords(const QByteArray &bytes) const
{
    Records loaded;
    const PlainOrder before;
    for (JournalRecord &record : JournalRecord::decodeFile(bytes, m_facts.fileURL)) {
        QString key = record.entry.key;
        // A file we wrote is in this order already: each record goes last at once.
        if (loaded.empty() || before(std::prev(loaded.end())->first, key))
            loaded.emplace_hint(loaded.end(), std::move(key), std::move(record));
        else
            loaded.insert_or_assign(std::move(key), std::move(record));
    }
    return loaded;
}

std::optional<JournalStore::FileChanges> JournalStore::changesIn(QByteArrayView text) const
{
    // Nothing held to compare with: the whole file's reading is quicker.
    if (m_records.empty())
        return std::nullopt;
    const std::optional<QByteArrayView> laidOut = JournalRecord::laidOutRecords(text);
    if (!laidOut)
        return std::nullopt;
    const QByteArrayView records = *laidOut;
    const PlainOrder before;
    FileChanges changes;
    // The records held, walked in the file's order beside its own.
    auto held = m_records.cbegin();
    // The key of the record before in the file: a held one's, or one read here.
    const QString *last = nullptr;
    // The keys of records read here, taking turns: the one before stays
    // whole while the next is compared with it.
    std::array<QString, 2> readKeys;
    size_t readSlot = 0;
    qsizetype at = 0;
    for (qsizetype i = 0; at < records.size(); ++i) {
        // The record after the one before, as held: its bytes compared,
        // nothing searched or read. Such bytes are one whole record, so
        // whatever they hold, the file's record ends where they do.
        if (held != m_records.cend() && held->second.bytesRead) {
            const QByteArray &bytes = held->second.bytes;
            const qsizetype end = at + bytes.size();
            if (end <= records.size() && records.sliced(at, bytes.size()) == QByteArrayView(bytes)
                && JournalRecord::endsLaidOutRecord(records, end)) {
                last = &held->first;
                ++held;
                at = JournalRecord::nextLaidOutRecord(records, end);
                continue;
            }
        }
        const qsizetype end = JournalRecord::laidOutRecordEnd(records, at);
        const QByteArrayView part = records.sliced(at, end - at);
        at = JournalRecord::nextLaidOutRecord(records, end);
        // Another held record, further on, or one to read.
        const QString *key = nullptr;
        if (const std::optional<QString> named = JournalRecord::keyLine(part)) {
            const auto found = m_records.find(*named);
            if (found != m_records.cend() && found->second.isWrittenAs(part))
                key = &found->first;
        }
        if (!key) {
            std::optional<JournalRecord> read = JournalRecord::decodeLaidOut(part, i, m_facts.fileURL);
            if (!read)
                return std::nullopt;
            changes.changed.append(std::move(*read));
            readSlot ^= 1;
            readKeys[readSlot] = changes.changed.constLast().entry.key;
            key = &readKeys[readSlot];
        }
        // Each key after the one before, as we write them: a file with a key
        // twice, or in another order, is read whole.
        if (last && !before(*last, *key))
            return std::nullopt;
        // What the file no longer holds before it.
        while (held != m_records.cend() && before(held->first, *key)) {
            changes.removed.append(held->first);
            ++held;
        }
        if (held != m_records.cend() && !before(*key, held->first))
            ++held;
        last = key;
    }
    for (; held != m_records.cend(); ++held)
        changes.removed.append(held->first);
    return changes;
}

bool JournalStore::takeFileRead()
{
    const QString &path = m_facts.fileURL;
    if (path.isEmpty())
        return false;
    // Into the buffer of the last read, its memory kept: a new one of the
    // file's size would be faulted in page by page at every reload, which
    // took as long as the rest of a reload.
    QByteArray &bytes = m_readBuffer;
    bytes.resize(0);
    const auto take = [&bytes](QByteArrayView piece) {
        bytes.append(piece);
        return true;
    };
    if (!StoreFile::readIfPresent(path, m_facts.maxFileBytes, readPieceBytes, take))
        return false;
    // A file we wrote, or another copy wrote: only the records that differ
    // from those held are read, each other found by its bytes.
    if (std::optional<FileChanges> changes = changesIn(bytes)) {
        for (const QString &key : std::as_const(changes->removed)) {
            const auto found = m_records.find(key);
            if (found == m_records.end())
                continue;
            leaving(key, found->second);
            m_records.erase(found);
            touch(key);
        }
        for (JournalRecord &record : changes->changed) {
            const QString key = record.entry.key;
            const auto found = m_records.find(key);
            if (found == m_records.end() || !(found->second.entry == record.entry))
                touch(key);
            if (found != m_records.end())
                leaving(key, found->second);
            arrived(key, m_records.insert_or_assign(found, key, std::move(record))->second);
        }
        return true;
    }
    takeFile(decodeRecords(bytes));
    return true;
}

void JournalStore::takeFile(Records stored)
{
    // What differs from the records held goes back to the window, no more.
    const PlainOrder before;
    auto a = m_records.cbegin();
    auto b = stored.cbegin();
    while (a != m_records.cend() || b != stored.cend()) {
        if (b == stored.cend() || (a != m_records.cend() && before(a->first, b->first))) {
            m_touched.insert(a->first);
            ++a;
        } else if (a == m_records.cend() || before(b->first, a->first)) {
            m_touched.insert(b->first);
            ++b;
        } else {
            if (!(a->second.entry == b->second.entry))
                m_touched.insert(b->first);
            ++a;
            ++b;
        }
    }
    m_records = std::move(stored);
    m_recordBytes = {0, {}, true};
}

void JournalStore::load()
{
    // No file: the records are those it was made with.
    if (m_facts.fileURL.isEmpty())
        return;
    const FileStamp stamp = m_facts.fileURL.isEmpty() ? FileStamp() : FileStamp::of(m_facts.fileURL);
    if (!takeFileRead())
        takeFile(Records());
    m_knownStamp = stamp;
    m_fileKnown = true;
}

bool JournalStore::loadIfChanged()
{
    if (m_facts.fileURL.isEmpty() || (m_fileKnown && FileStamp::of(m_facts.fileURL) == m_knownStamp))
        return false;
    load();
    return true;
}

JournalStore::Changes JournalStore::takeChanges(qsizetype wholeAbove)
{
    Changes changes;
    if (m_touched.size() > wholeAbove) {
        changes.whole = true;
    } else {
        for (const QString &key : std::as_const(m_touched)) {
            const auto found = m_records.find(key);
            if (found != m_records.cend())
                changes.changed.insert(key, found->second.entry);
            else
                changes.removed.append(key);
        }
    }
    m_touched.clear();
    return changes;
}

void JournalStore::write(const QList<std::pair<QString, JournalEdit>> &edits, int lockWait, JournalSaveResult &result)
{
    const QString &path = m_facts.fileURL;
    const QString stamp = wholeSeconds(m_facts.clock()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    if (auto failure = AtomicFile::createFolderFor(path))
        throw StoreError(StoreError::Kind::createFolder, failure->path, failure->message, failure->error);
    FileLock lock;
    if (auto failure = lock.acquire(FileLock::besideFile(path), std::max(0, lockWait), stamp))
        throw StoreError(lock.heldElsewhere() ? StoreError::Kind::busy : StoreError::Kind::write, path, *failure);
    // What is no file of ours (a link to a device or a FIFO) goes aside first.
    const AtomicFile::Moved cleared = StoreFile::clearForWrite(path, stamp);
    if (!cleared.path.isEmpty()) {
        m_movedTo = cleared.path;
        m_movedNotAFile = cleared.notAFile;
    }

    // Another copy of the app may have saved since this one last read or
    // wrote the file: the edits go over what it holds now. The file this
    // copy wrote last is not read again.
    bool readable = true;
    const FileStamp found = FileStamp::of(path);
    if (!m_fileKnown || found != m_knownStamp) {
        try {
            // Nothing there any more: the records held here are the journal.
            takeFileRead();
            m_knownStamp = found;
            m_fileKnown = true;
        } catch (const StoreError &error) {
            // Only large, not unreadable: kept whole, never set aside.
            if (error.kind() == StoreError::Kind::read && error.errorCode() == EFBIG) {
                const AtomicFile::Failure kept = AtomicFile::alreadyOverLimit(path, m_facts.maxFileBytes);
                throw StoreError(StoreError::Kind::write, path, kept.message, kept.error);
            }
            // A link to nothing holds no journal to keep: the write goes where it
            // leads, or says why it cannot.
            readable = error.kind() == StoreError::Kind::brokenLink;
        }
    }

    // Each edit over the record the file holds; undone if nothing is written.
    QList<Undo> applied;
    QMap<QString, QString> merged;
    const auto undoAll = [&] {
        for (auto it = applied.crbegin(); it != applied.crend(); ++it)
            undo(*it);
        applied.clear();
        merged.clear();
    };
    const auto lay = [&](const QString &key, const JournalEdit &edit) {
        bool noteMerged = false;
        applied.append(apply(key, edit, &noteMerged));
        if (noteMerged)
            merged.insert(key, entry(key).value_or(JournalEntry()).note);
        else
            merged.remove(key);
    };
    // A value the file cannot hold never reaches a save: the window refuses it first.
    const auto takes = [this](const JournalEdit &edit) { return !refusal(edit); };
    for (const auto &[key, edit] : edits) {
        if (takes(edit))
            lay(key, edit);
    }
    // Each record is written as its bytes: as read, or encoded anew when changed.
    // Walked once unless edits are refused one by one: every record is visited.
    qint64 size = fileSize();
    if (size > m_facts.maxFileBytes && !edits.isEmpty()) {
        // Too large together: each edit in turn, so that only what cannot fit is refused.
        undoAll();
        for (const auto &[key, edit] : edits) {
            if (!takes(edit))
                continue;
            const QMap<QString, QString> mergedBefore = merged;
            lay(key, edit);
            const qint64 laid = fileSize();
            if (laid > m_facts.maxFileBytes) {
                undo(applied.takeLast());
                merged = mergedBefore;
                result.refused.append({key, edit.note.has_value()});
                try {
                    StoreFile::refuseOverLimit(path, laid, m_facts.maxFileBytes);
                } catch (const StoreError &error) {
                    result.refusal = error;
                }
            }
        }
        size = fileSize();
    }
    try {
        // Refused before anything is moved: the file stays as it was.
        StoreFile::refuseOverLimit(path, size, m_facts.maxFileBytes);
        // A journal we could not read is never written over.
        if (!readable && somethingAt(path)) {
            m_movedTo = moveAsideUnreadFile(stamp);
            m_movedNotAFile.clear();
        }
        // The records in the file's order, about a megabyte at a time.
        constexpr qsizetype chunk = 1 << 20;
        QByteArray buffer;
        buffer.reserve(chunk + 4096);
        auto next = m_records.begin();
        bool started = false;
        bool ended = false;
        const auto put = [&buffer](const QByteArray &bytes) {
            Utf8Bytes::appendBytes(buffer, bytes.constData(), bytes.size());
        };
        const auto nextPart = [&]() -> QByteArrayView {
            // Emptied, its memory kept: clear() would let it go, and every
            // chunk would grow a new one by reallocating.
            buffer.resize(0);
            if (ended)
                return {};
            if (!started) {
                started = true;
                if (m_records.empty()) {
                    ended = true;
                    return JournalRecord::emptyFile;
                }
                put(JournalRecord::fileStart);
            }
            while (next != m_records.end() && buffer.size() < chunk) {
                if (next != m_records.begin())
                    put(JournalRecord::recordGap);
                put(next->second.encoded(path));
                ++next;
            }
            if (next == m_records.end()) {
                put(JournalRecord::fileEnd);
                ended = true;
            }
            return buffer;
        };
        StoreFile::write(path, nextPart, m_facts.maxFileBytes);
    } catch (const StoreError &error) {
        // In place, if not yet sure to last: what it holds is saved.
        if (error.kind() != StoreError::Kind::notDurable) {
            undoAll();
            throw;
        }
        result.status = JournalSaveResult::Status::notDurable;
        result.error = error.description();
    }
    result.merged = std::move(merged);
    m_knownStamp = FileStamp::of(path);
    m_fileKnown = true;
}

qint64 JournalStore::fileSize()
{
    RecordBytes &bytes = m_recordBytes;
    if (bytes.all) {
        qint64 sum = 0;
        for (auto &[key, record] : m_records)
            sum += record.encoded(m_facts.fileURL).size();
        bytes = {sum, {}, false};
    }
    // A record that cannot be encoded throws, and stays to be added.
    for (auto key = bytes.uncounted.begin(); key != bytes.uncounted.end(); key = bytes.uncounted.erase(key)) {
        const auto found = m_records.find(*key);
        if (found != m_records.end())
            bytes.counted += found->second.encoded(m_facts.fileURL).size();
    }
    if (m_records.empty())
        return JournalRecord::emptyFile.size();
    return JournalRecord::fileStart.size() + JournalRecord::fileEnd.size()
        + JournalRecord::recordGap.size() * qint64(m_records.size() - 1) + bytes.counted;
}

void JournalStore::leaving(const QString &key, const JournalRecord &record)
{
    // Not yet added, or to be added with all the others: nothing to take off.
    if (!m_recordBytes.all && !m_recordBytes.uncounted.remove(key))
        m_recordBytes.counted -= record.bytes.size();
}

void JournalStore::arrived(const QString &key, const JournalRecord &record)
{
    if (m_recordBytes.all)
        return;
    // Bytes read from a file count at once; a record still to be encoded, when asked.
    if (record.bytes.isEmpty())
        m_recordBytes.uncounted.insert(key);
    else
        m_recordBytes.counted += record.bytes.size();
}

JournalSaveResult JournalStore::saveEdits(const QList<std::pair<QString, JournalEdit>> &edits, int lockWait)
{
    using Status = JournalSaveResult::Status;
    JournalSaveResult result;
    // A store that keeps nothing: the edits stay in memory.
    if (m_facts.readOnly || m_facts.fileURL.isEmpty()) {
        for (const auto &[key, edit] : edits) {
            if (!refusal(edit))
                apply(key, edit, nullptr);
        }
        return result;
    }
    try {
        write(edits, lockWait, result);
    } catch (const StoreError &error) {
        result.refused.clear();
        result.error = error.description();
        result.failure = error;
        if (error.kind() == StoreError::Kind::busy)
            result.status = Status::busy;
        else if (error.kind() == StoreError::Kind::write && error.errorCode() == EFBIG)
            // No edit fits a file that is already too large: the batch is
            // given up, never kept to fail every save after it.
            result.status = Status::overLimit;
        else
            result.status = Status::failed;
    }
    return result;
}

void JournalStore::save(int lockWait)
{
    if (m_facts.readOnly || m_facts.fileURL.isEmpty())
        return;
    JournalSaveResult result;
    write({}, lockWait, result);
    if (result.status == JournalSaveResult::Status::notDurable)
        throw StoreError(StoreError::Kind::notDurable, m_facts.fileURL, result.error);
}

JournalStore::Undo JournalStore::apply(const QString &key, const JournalEdit &edit, bool *merged)
{
    const auto found = m_records.find(key);
    Undo undo{key, found != m_records.cend() ? std::optional(found->second) : std::nullopt};
    // Dated when saved, in whole seconds, as the file keeps them, so memory
    // and file agree.
    const QDateTime made = wholeSeconds(m_facts.clock());
    const std::optional<JournalEntry> stored = undo.record ? std::optional(undo.record->entry) : std::nullopt;
    JournalEntry laid = edit.appliedTo(stored ? *stored : JournalEntry::placeholder(key, made));
    // Another copy's note, with what this copy typed laid into it.
    if (merged && stored && edit.note && laid.note != *edit.note)
        *merged = true;
    // Begun by whichever copy saved it first; last changed by the later save.
    if (!stored || laid.updatedAt < made)
        laid.updatedAt = made;
    setEntry(key, laid);
    return undo;
}

void JournalStore::undo(const Undo &undo)
{
    const auto found = m_records.find(undo.key);
    if (found != m_records.end())
        leaving(undo.key, found->second);
    if (undo.record)
        arrived(undo.key, m_records.insert_or_assign(found, undo.key, *undo.record)->second);
    else if (found != m_records.end())
        m_records.erase(found);
    touch(undo.key);
}

QString JournalStore::moveAsideUnreadFile(const QString &stamp)
{
    const AtomicFile::Moved moved = AtomicFile::moveAside(m_facts.fileURL, stamp);
    if (moved.error != 0)
        throwMoveFailure(moved.error);
    return moved.path;
}

void JournalStore::throwMoveFailure(int error) const
{
    const QString reason = error == EEXIST ? QStringLiteral("too many earlier copies")
                                           : QString::fromLocal8Bit(std::strerror(error));
    throw StoreError(StoreError::Kind::write, m_facts.fileURL,
                     QStringLiteral("Could not move the unreadable journal \"%1\" aside: %2.")
                         .arg(QDir::toNativeSeparators(m_facts.fileURL), reason),
                     error);
}

} // namespace qm
