#include "JournalStore.h"

#include "AtomicFile.h"
#include "FileLock.h"
#include "IsoDate.h"
#include "StoreFile.h"
#include "SupportFolder.h"
#include "TextMerge.h"
#include "TextOrder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace qm {

namespace {

QDateTime wholeSeconds(const QDateTime &time)
{
    return QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch(), Qt::UTC);
}

const QString keyMember = QStringLiteral("key");
const QString noteMember = QStringLiteral("note");
const QString statusMember = QStringLiteral("status");
const QString createdAtMember = QStringLiteral("createdAt");
const QString updatedAtMember = QStringLiteral("updatedAt");
const QString reviewDateMember = QStringLiteral("reviewDate");

// The members this version reads; any other is kept as it was read.
bool isKnownMember(const QString &name)
{
    return name == keyMember || name == noteMember || name == statusMember || name == createdAtMember
        || name == updatedAtMember || name == reviewDateMember;
}

JournalEntry decodeEntry(const QJsonObject &object, qsizetype index, const QString &path)
{
    const StoreFile::Decoder in(path, QStringLiteral("record %1").arg(index + 1));
    JournalEntry entry;
    entry.key = in.requiredText(object, u"key");
    entry.note = in.requiredText(object, u"note");
    const QString status = in.requiredText(object, u"status");
    const auto parsedStatus = journalStatusFromRawValue(status);
    if (!parsedStatus)
        throw in.failure(QStringLiteral("has the unknown status \"%1\"").arg(status));
    entry.status = *parsedStatus;
    entry.createdAt = in.requiredDate(object, u"createdAt");
    entry.updatedAt = in.requiredDate(object, u"updatedAt");
    entry.reviewDate = in.optionalDate(object, u"reviewDate");
    return entry;
}

// The text QJsonDocument writes for the records, indented: one record as
// the whole file's writer lays it out, at the array's depth, so records
// are written one by one and joined as the writer would join them.
const QByteArray fileStart = QByteArrayLiteral("[\n");
const QByteArray recordGap = QByteArrayLiteral(",\n");
const QByteArray fileEnd = QByteArrayLiteral("\n]\n");
const QByteArray emptyFile = QByteArrayLiteral("[\n]\n");

void appendMember(QByteArray &out, const char *name, const QString &text, bool last = false)
{
    out.append("        \"");
    out.append(name);
    out.append("\": ");
    StoreFile::appendJsonString(out, text);
    out.append(last ? "\n" : ",\n");
}

QByteArray encodeRecord(const JournalEntry &entry, const QJsonObject &unknownMembers, const QString &path)
{
    const QString createdAt = StoreFile::encodeDate(entry.createdAt, path, entry.key);
    const QString updatedAt = StoreFile::encodeDate(entry.updatedAt, path, entry.key);
    const QString reviewDate = entry.reviewDate ? StoreFile::encodeDate(*entry.reviewDate, path, entry.key) : QString();
    if (!unknownMembers.isEmpty()) {
        // Rare: written by the document writer, with the members it orders.
        QJsonObject object = unknownMembers;
        object.insert(keyMember, entry.key);
        object.insert(noteMember, entry.note);
        object.insert(statusMember, journalStatusRawValue(entry.status));
        object.insert(createdAtMember, createdAt);
        object.insert(updatedAtMember, updatedAt);
        if (entry.reviewDate)
            object.insert(reviewDateMember, reviewDate);
        else
            object.remove(reviewDateMember);
        const QByteArray whole = QJsonDocument(QJsonArray{object}).toJson(QJsonDocument::Indented);
        return whole.sliced(fileStart.size(), whole.size() - fileStart.size() - fileEnd.size());
    }
    QByteArray out;
    out.reserve(160 + entry.key.size() + entry.note.size());
    out.append("    {\n");
    appendMember(out, "createdAt", createdAt);
    appendMember(out, "key", entry.key);
    appendMember(out, "note", entry.note);
    if (entry.reviewDate)
        appendMember(out, "reviewDate", reviewDate);
    appendMember(out, "status", journalStatusRawValue(entry.status));
    appendMember(out, "updatedAt", updatedAt, true);
    out.append("    }");
    return out;
}

bool isWide(const QString &key)
{
    return !QtPrivate::isAscii(QStringView(key));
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
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it)
        all.insert(all.cend(), it.key(), it->entry);
    return all;
}

std::optional<JournalEntry> JournalStore::entry(const QString &key) const
{
    const auto found = m_slots.constFind(key);
    return found != m_slots.cend() ? std::optional(found->entry) : std::nullopt;
}

QString JournalStore::defaultFileURL(const Paths &paths)
{
    return quillmereSupportFolder(paths) + QStringLiteral("/Journal.json");
}

void JournalStore::touch(const QString &key)
{
    m_touched.insert(key);
    m_changedSinceWritten.insert(key);
}

void JournalStore::setEntry(const QString &key, const std::optional<JournalEntry> &entry)
{
    const auto found = m_slots.find(key);
    if (!entry) {
        if (found == m_slots.end())
            return;
        m_widerKeys -= isWide(key) ? 1 : 0;
        m_slots.erase(found);
        touch(key);
        return;
    }
    if (found == m_slots.end()) {
        m_widerKeys += isWide(key) ? 1 : 0;
        m_slots.insert(key, Slot{*entry, QJsonObject(), QByteArray()});
        touch(key);
        return;
    }
    if (found->entry == *entry)
        return;
    found->entry = *entry;
    found->bytes.clear();
    touch(key);
}

std::optional<JournalStore::Slots> JournalStore::readFile() const
{
    const QString &path = m_facts.fileURL;
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes = StoreFile::readIfPresent(path, m_facts.maxFileBytes);
    if (!bytes)
        return std::nullopt;

    const QJsonValue root = StoreFile::parse(*bytes, path);
    if (!root.isArray())
        throw StoreFile::Decoder(path, QString()).failure(QStringLiteral("it does not hold a list of records"));
    const QJsonArray records = root.toArray();

    Slots loaded;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QJsonValue value = records.at(i);
        if (!value.isObject())
            throw StoreFile::Decoder(path, QStringLiteral("record %1").arg(i + 1))
                .failure(QStringLiteral("is not an object"));
        const QJsonObject object = value.toObject();
        Slot slot{decodeEntry(object, i, path), QJsonObject(), QByteArray()};
        for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
            if (!isKnownMember(member.key()))
                slot.unknownMembers.insert(member.key(), member.value());
        }
        const QString key = slot.entry.key;
        loaded.insert(key, std::move(slot)); // a later record with the same key wins
    }
    return loaded;
}

void JournalStore::takeFile(Slots stored)
{
    // What differs from the records held goes back to the window, no more.
    {
        auto a = m_slots.cbegin();
        auto b = stored.cbegin();
        while (a != m_slots.cend() || b != stored.cend()) {
            if (b == stored.cend() || (a != m_slots.cend() && a.key() < b.key())) {
                m_touched.insert(a.key());
                ++a;
            } else if (a == m_slots.cend() || b.key() < a.key()) {
                m_touched.insert(b.key());
                ++b;
            } else {
                if (!(a->entry == b->entry))
                    m_touched.insert(b.key());
                ++a;
                ++b;
            }
        }
    }
    // A record read as it was held keeps the bytes it is written as.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const auto held = m_slots.constFind(it.key());
        if (held != m_slots.cend() && held->entry == it->entry && held->unknownMembers == it->unknownMembers)
            it->bytes = held->bytes;
    }
    m_slots = std::move(stored);
    m_writtenValid = false;
    m_widerKeys = 0;
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it)
        m_widerKeys += isWide(it.key()) ? 1 : 0;
}

void JournalStore::load()
{
    // No file: the records are those it was made with.
    if (m_facts.fileURL.isEmpty())
        return;
    const FileStamp stamp = m_facts.fileURL.isEmpty() ? FileStamp() : FileStamp::of(m_facts.fileURL);
    std::optional<Slots> stored = readFile();
    m_knownStamp = stamp;
    m_fileKnown = true;
    takeFile(stored ? std::move(*stored) : Slots());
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
            const auto found = m_slots.constFind(key);
            if (found != m_slots.cend())
                changes.changed.insert(key, found->entry);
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
            if (std::optional<Slots> stored = readFile())
                takeFile(std::move(*stored));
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
    // The file in pieces of whole records: those no change reached since the
    // last write are written again as they were, the others made anew from
    // each record's bytes, of which only the changed are encoded again.
    QList<Piece> pieces = piecesToWrite();
    if (sizeOf(pieces) > m_facts.maxFileBytes && !edits.isEmpty()) {
        // Too large together: each edit in turn, so that only what cannot fit is refused.
        undoAll();
        for (const auto &[key, edit] : edits) {
            if (!takes(edit))
                continue;
            const QMap<QString, QString> mergedBefore = merged;
            lay(key, edit);
            const qint64 size = sizeOf(piecesToWrite());
            if (size > m_facts.maxFileBytes) {
                undo(applied.takeLast());
                merged = mergedBefore;
                result.refused.append({key, edit.note.has_value()});
                try {
                    StoreFile::refuseOverLimit(path, size, m_facts.maxFileBytes);
                } catch (const StoreError &error) {
                    result.refusal = error;
                }
            }
        }
        pieces = piecesToWrite();
    }
    try {
        // Refused before anything is moved: the file stays as it was.
        StoreFile::refuseOverLimit(path, sizeOf(pieces), m_facts.maxFileBytes);
        // A journal we could not read is never written over.
        if (!readable && somethingAt(path)) {
            m_movedTo = moveAsideUnreadFile(stamp);
            m_movedNotAFile.clear();
        }
        qsizetype part = 0;
        const auto nextPart = [&]() -> QByteArrayView {
            // "[\n", piece, ",\n", piece, …, "\n]\n"; or the empty list.
            const qsizetype at = part++;
            if (pieces.isEmpty())
                return at == 0 ? QByteArrayView(emptyFile) : QByteArrayView();
            const qsizetype last = 2 * pieces.size();
            if (at == 0)
                return fileStart;
            if (at == last)
                return fileEnd;
            if (at > last)
                return {};
            return at % 2 == 1 ? QByteArrayView(pieces.at(at / 2).bytes) : QByteArrayView(recordGap);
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
    // The file's order is the map's only while every key is ASCII.
    m_written = pieces;
    m_writtenValid = m_widerKeys == 0;
    m_changedSinceWritten.clear();
}

qint64 JournalStore::sizeOf(const QList<Piece> &pieces)
{
    if (pieces.isEmpty())
        return emptyFile.size();
    qint64 total = fileStart.size() + fileEnd.size() + recordGap.size() * (pieces.size() - 1);
    for (const Piece &piece : pieces)
        total += piece.bytes.size();
    return total;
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

const QByteArray &JournalStore::bytesOf(Slot &slot) const
{
    if (slot.bytes.isEmpty())
        slot.bytes = encodeRecord(slot.entry, slot.unknownMembers, m_facts.fileURL);
    return slot.bytes;
}

QList<JournalStore::Piece> JournalStore::piecesToWrite()
{
    // About a megabyte of records a piece.
    constexpr qsizetype pieceSize = 1 << 20;
    QList<Piece> pieces;
    Piece piece;
    const auto add = [&](const QString &key, Slot &slot) {
        if (piece.bytes.isEmpty())
            piece.first = key;
        else
            piece.bytes.append(recordGap);
        piece.bytes.append(bytesOf(slot));
        if (piece.bytes.size() >= pieceSize)
            pieces.append(std::exchange(piece, Piece()));
    };
    // No piece runs past the end of the records it is made of.
    const auto close = [&] {
        if (!piece.bytes.isEmpty())
            pieces.append(std::exchange(piece, Piece()));
    };
    const auto make = [&](Slots::iterator from, Slots::iterator to) {
        for (auto it = from; it != to; ++it)
            add(it.key(), *it);
        close();
    };

    if (m_widerKeys > 0) {
        // Keys past ASCII: the file's order is the characters', not the map's.
        QList<Slots::iterator> ordered;
        ordered.reserve(m_slots.size());
        for (auto it = m_slots.begin(); it != m_slots.end(); ++it)
            ordered.append(it);
        std::stable_sort(ordered.begin(), ordered.end(), [](Slots::iterator a, Slots::iterator b) {
            return TextOrder::plainLess(a.key(), b.key());
        });
        for (const Slots::iterator &it : std::as_const(ordered))
            add(it.key(), *it);
        close();
        return pieces;
    }
    if (!m_writtenValid || m_written.isEmpty()) {
        make(m_slots.begin(), m_slots.end());
        return pieces;
    }
    // Each piece written last holds the keys from its first to the next
    // one's first: a changed key marks the piece it falls in.
    QList<bool> changed(m_written.size(), false);
    for (const QString &key : std::as_const(m_changedSinceWritten)) {
        const auto after = std::upper_bound(m_written.cbegin(), m_written.cend(), key,
                                            [](const QString &k, const Piece &written) { return k < written.first; });
        changed[std::max<qsizetype>(0, (after - m_written.cbegin()) - 1)] = true;
    }
    for (qsizetype i = 0; i < m_written.size(); ++i) {
        if (!changed.at(i)) {
            pieces.append(m_written.at(i));
            continue;
        }
        const auto from = i == 0 ? m_slots.begin() : m_slots.lowerBound(m_written.at(i).first);
        const auto to = i + 1 < m_written.size() ? m_slots.lowerBound(m_written.at(i + 1).first) : m_slots.end();
        make(from, to);
    }
    return pieces;
}

JournalStore::Undo JournalStore::apply(const QString &key, const JournalEdit &edit, bool *merged)
{
    const auto slot = m_slots.constFind(key);
    Undo undo{key, slot != m_slots.cend() ? std::optional(*slot) : std::nullopt};
    // Dated when saved, in whole seconds, as the file keeps them, so memory
    // and file agree.
    const QDateTime made = wholeSeconds(m_facts.clock());
    const std::optional<JournalEntry> stored = undo.slot ? std::optional(undo.slot->entry) : std::nullopt;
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
    if (undo.slot) {
        const bool had = m_slots.contains(undo.key);
        if (!had)
            m_widerKeys += isWide(undo.key) ? 1 : 0;
        m_slots.insert(undo.key, *undo.slot);
    } else if (m_slots.remove(undo.key) > 0) {
        m_widerKeys -= isWide(undo.key) ? 1 : 0;
    }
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
