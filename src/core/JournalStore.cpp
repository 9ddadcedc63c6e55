#include "JournalStore.h"

#include "AtomicFile.h"
#include "FileLock.h"
#include "IsoDate.h"
#include "StoreFile.h"
#include "SupportFolder.h"
#include "TextOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

JournalEntry decodeEntry(const QJsonValue &value, qsizetype index, const QString &path)
{
    const StoreFile::Decoder in(path, QStringLiteral("record %1").arg(index + 1));
    if (!value.isObject())
        throw in.failure(QStringLiteral("is not an object"));
    const QJsonObject object = value.toObject();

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

QJsonObject encodeEntry(const JournalEntry &entry, const QString &path)
{
    QJsonObject object;
    object.insert(QStringLiteral("key"), entry.key);
    object.insert(QStringLiteral("note"), entry.note);
    object.insert(QStringLiteral("status"), journalStatusRawValue(entry.status));
    object.insert(QStringLiteral("createdAt"), StoreFile::encodeDate(entry.createdAt, path, entry.key));
    object.insert(QStringLiteral("updatedAt"), StoreFile::encodeDate(entry.updatedAt, path, entry.key));
    if (entry.reviewDate)
        object.insert(QStringLiteral("reviewDate"), StoreFile::encodeDate(*entry.reviewDate, path, entry.key));
    return object;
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
    : m_fileURL(std::move(fileURL))
    , m_clock(clock ? std::move(clock) : systemClock())
    , m_maxFileBytes(maxFileBytes)
{
}

JournalEdit JournalEdit::wholeEntry(const JournalEntry &entry)
{
    return JournalEdit{entry.note, entry.status,
                       entry.reviewDate ? ReviewDateEdit::set(*entry.reviewDate) : ReviewDateEdit::clear()};
}

void JournalEdit::add(const JournalEdit &later)
{
    if (later.note)
        note = later.note;
    if (later.status)
        status = later.status;
    if (later.reviewDate.changes())
        reviewDate = later.reviewDate;
    // The note shown before the first of the two was typed.
    if (!noteShown)
        noteShown = later.noteShown;
    if (later.defaultReviewDate)
        defaultReviewDate = later.defaultReviewDate;
}

JournalEntry JournalEdit::appliedTo(JournalEntry entry) const
{
    if (note)
        entry.note = *note;
    if (status)
        entry.status = *status;
    if (reviewDate.changes())
        entry.reviewDate = reviewDate.date();
    else if (defaultReviewDate && !entry.reviewDate)
        entry.reviewDate = defaultReviewDate;
    return entry;
}

std::shared_ptr<JournalStore> JournalStore::inMemory(QMap<QString, JournalEntry> entries, Clock clock)
{
    auto store = std::make_shared<JournalStore>(QString(), std::move(clock));
    store->m_readOnly = true;
    // Unsaved for good: every load lays them over the journal it finds, which is none.
    for (const JournalEntry &entry : std::as_const(entries))
        store->m_unsaved.insert(entry.key, Unsaved{JournalEdit::wholeEntry(entry), entry.createdAt, entry.updatedAt});
    store->m_entries = std::move(entries);
    return store;
}

std::optional<QString> JournalStore::refusal(const JournalEdit &edit) const
{
    // The file's dates are "YYYY-MM-DDThh:mm:ssZ": no other year fits.
    const std::optional<QDateTime> given = edit.reviewDate.changes() ? edit.reviewDate.date() : edit.defaultReviewDate;
    if (given && IsoDate::format(*given).isEmpty())
        return QStringLiteral("The journal cannot keep a review date %1: pick one from the year 1 to 9999.")
            .arg(given->toUTC().date().year() > 9999 ? QStringLiteral("in the year %1").arg(yearOf(*given))
                                                     : QStringLiteral("before the year 1"));
    // Every edit dates its entry now.
    const QDateTime now = wholeSeconds(m_clock());
    if (IsoDate::format(now).isEmpty())
        return QStringLiteral("The system clock reads the year %1, which the journal cannot keep, so the change was "
                              "not saved.")
            .arg(yearOf(now));
    return std::nullopt;
}

JournalEntry JournalStore::laidOver(const QString &key, const Unsaved &change, const std::optional<JournalEntry> &stored,
                                    bool *merged)
{
    JournalEntry entry = change.fields.appliedTo(stored ? *stored : JournalEntry::placeholder(key, change.createdAt));
    // A note typed over one this copy never showed: the other copy's text
    // is never lost, the new one follows it.
    const JournalEdit &fields = change.fields;
    if (stored && fields.note && fields.noteShown && stored->note != *fields.noteShown && stored->note != *fields.note) {
        entry.note = fields.note->isEmpty() ? stored->note : stored->note + QStringLiteral("\n\n") + *fields.note;
        if (merged)
            *merged = true;
    }
    // Begun by whichever copy began it first; last changed by the later one.
    if (!stored || change.createdAt < entry.createdAt)
        entry.createdAt = change.createdAt;
    if (!stored || entry.updatedAt < change.updatedAt)
        entry.updatedAt = change.updatedAt;
    return entry;
}

QString JournalStore::defaultFileURL(const Paths &paths)
{
    return quillmereSupportFolder(paths) + QStringLiteral("/Journal.json");
}

std::optional<QMap<QString, JournalEntry>> JournalStore::readFile() const
{
    if (m_fileURL.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes = StoreFile::readIfPresent(m_fileURL, m_maxFileBytes);
    if (!bytes)
        return std::nullopt;

    const QJsonValue root = StoreFile::parse(*bytes, m_fileURL);
    if (!root.isArray())
        throw StoreFile::Decoder(m_fileURL, QString()).failure(QStringLiteral("it does not hold a list of records"));
    const QJsonArray records = root.toArray();

    QMap<QString, JournalEntry> loaded;
    for (qsizetype i = 0; i < records.size(); ++i) {
        JournalEntry entry = decodeEntry(records.at(i), i, m_fileURL);
        const QString key = entry.key;
        loaded.insert(key, std::move(entry)); // a later record with the same key wins
    }
    return loaded;
}

void JournalStore::load()
{
    const FileStamp stamp = m_fileURL.isEmpty() ? FileStamp() : FileStamp::of(m_fileURL);
    std::optional<QMap<QString, JournalEntry>> stored = readFile();
    m_knownStamp = stamp;
    m_entries = stored ? std::move(*stored) : QMap<QString, JournalEntry>();
    // What was not saved yet still goes over what the file holds.
    for (auto it = m_unsaved.cbegin(); it != m_unsaved.cend(); ++it) {
        const auto there = m_entries.constFind(it.key());
        const auto current = there != m_entries.cend() ? std::optional(*there) : std::nullopt;
        m_entries.insert(it.key(), laidOver(it.key(), it.value(), current));
    }
}

bool JournalStore::loadIfChanged()
{
    if (m_fileURL.isEmpty() || FileStamp::of(m_fileURL) == m_knownStamp)
        return false;
    load();
    return true;
}

void JournalStore::dropUnsaved()
{
    m_unsaved.clear();
    try {
        load();
    } catch (const StoreError &) {
        // The records stay as they were; the next load or save says why.
    }
}

void JournalStore::save()
{
    m_mergedNotes.clear();
    if (m_readOnly || m_fileURL.isEmpty())
        return;
    const QString stamp = wholeSeconds(m_clock()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    if (auto failure = AtomicFile::createFolderFor(m_fileURL))
        throw StoreError(StoreError::Kind::createFolder, failure->path, failure->message, failure->error);
    FileLock lock;
    if (auto failure = lock.acquire(FileLock::besideFile(m_fileURL), lockWaitMs, stamp))
        throw StoreError(lock.heldElsewhere() ? StoreError::Kind::busy : StoreError::Kind::write, m_fileURL, *failure);
    // What is no file of ours (a link to a device or a FIFO) goes aside first.
    const AtomicFile::Moved cleared = StoreFile::clearForWrite(m_fileURL, stamp);
    if (!cleared.path.isEmpty()) {
        m_movedTo = cleared.path;
        m_movedNotAFile = cleared.notAFile;
    }

    // Another copy of the app may have saved since this one read the file:
    // only this copy's own changes go over what the file holds now.
    QMap<QString, JournalEntry> merged = m_entries;
    std::optional<QMap<QString, JournalEntry>> stored;
    bool readable = true;
    try {
        stored = readFile();
    } catch (const StoreError &error) {
        // Only large, not unreadable: kept whole, never set aside.
        if (error.kind() == StoreError::Kind::read && error.errorCode() == EFBIG) {
            const AtomicFile::Failure kept = AtomicFile::alreadyOverLimit(m_fileURL, m_maxFileBytes);
            throw StoreError(StoreError::Kind::write, m_fileURL, kept.message, kept.error);
        }
        // A link to nothing holds no journal to keep: the write goes where it
        // leads, or says why it cannot.
        readable = error.kind() == StoreError::Kind::brokenLink;
    }
    QMap<QString, QString> mergedNotes;
    if (stored) {
        merged = std::move(*stored);
        // Only the fields this copy changed: the others stay as the file has them.
        for (auto it = m_unsaved.cbegin(); it != m_unsaved.cend(); ++it) {
            const auto there = merged.constFind(it.key());
            const auto entry = there != merged.cend() ? std::optional(*there) : std::nullopt;
            bool kept = false;
            const JournalEntry laid = laidOver(it.key(), it.value(), entry, &kept);
            if (kept)
                mergedNotes.insert(it.key(), laid.note);
            merged.insert(it.key(), laid);
        }
    }

    QList<const JournalEntry *> ordered;
    ordered.reserve(merged.size());
    for (const JournalEntry &entry : merged)
        ordered.append(&entry);
    std::stable_sort(ordered.begin(), ordered.end(), [](const JournalEntry *a, const JournalEntry *b) {
        return TextOrder::plainLess(a->key, b->key);
    });
    QJsonArray records;
    for (const JournalEntry *entry : ordered)
        records.append(encodeEntry(*entry, m_fileURL));
    const QByteArray bytes = QJsonDocument(records).toJson(QJsonDocument::Indented);
    // Refused before anything is moved: the file stays as it was.
    StoreFile::refuseOverLimit(m_fileURL, bytes.size(), m_maxFileBytes);

    // A journal we could not read is never written over.
    if (!readable && somethingAt(m_fileURL)) {
        m_movedTo = moveAsideUnreadFile(stamp);
        m_movedNotAFile.clear();
    }
    try {
        StoreFile::write(m_fileURL, bytes, m_maxFileBytes);
    } catch (const StoreError &error) {
        if (error.kind() != StoreError::Kind::notDurable)
            throw;
        // In place, if not yet sure to last: what it holds is saved.
        m_entries = std::move(merged);
        m_unsaved.clear();
        m_mergedNotes = std::move(mergedNotes);
        m_knownStamp = FileStamp::of(m_fileURL);
        throw;
    }
    m_entries = std::move(merged);
    m_unsaved.clear();
    m_mergedNotes = std::move(mergedNotes);
    m_knownStamp = FileStamp::of(m_fileURL);
}

JournalEntry JournalStore::edit(const Grant &grant, const JournalEdit &edit)
{
    if (const auto refused = refusal(edit))
        throw StoreError(StoreError::Kind::refused, m_fileURL, *refused);
    // Whole seconds, as the file keeps them, so memory and file agree.
    const QDateTime now = wholeSeconds(m_clock());
    const QString key = grant.journalKey();
    const auto existing = m_entries.constFind(key);
    JournalEntry entry = existing != m_entries.constEnd() ? *existing : JournalEntry::placeholder(key, now);
    entry = edit.appliedTo(entry);
    entry.updatedAt = now;

    const auto entryBefore = existing != m_entries.constEnd() ? std::optional<JournalEntry>(*existing) : std::nullopt;
    const auto unsavedFound = m_unsaved.constFind(key);
    const auto unsavedBefore = unsavedFound != m_unsaved.constEnd() ? std::optional<Unsaved>(*unsavedFound) : std::nullopt;
    m_entries.insert(key, entry);

    auto unsaved = m_unsaved.find(key);
    if (unsaved == m_unsaved.end())
        unsaved = m_unsaved.insert(key, Unsaved{JournalEdit(), entry.createdAt, now});
    unsaved->fields.add(edit);
    unsaved->updatedAt = now;
    try {
        save();
    } catch (const StoreError &error) {
        if (error.errorCode() == EFBIG) {
            // The journal cannot hold it: refused whole, so it blocks no later save.
            if (entryBefore)
                m_entries.insert(key, *entryBefore);
            else
                m_entries.remove(key);
            if (unsavedBefore)
                m_unsaved.insert(key, *unsavedBefore);
            else
                m_unsaved.remove(key);
        }
        throw;
    }
    return m_entries.value(key);
}

QString JournalStore::moveAsideUnreadFile(const QString &stamp)
{
    const AtomicFile::Moved moved = AtomicFile::moveAside(m_fileURL, stamp);
    if (moved.error != 0)
        throwMoveFailure(moved.error);
    return moved.path;
}

void JournalStore::throwMoveFailure(int error) const
{
    const QString reason = error == EEXIST ? QStringLiteral("too many earlier copies")
                                           : QString::fromLocal8Bit(std::strerror(error));
    throw StoreError(StoreError::Kind::write, m_fileURL,
                     QStringLiteral("Could not move the unreadable journal \"%1\" aside: %2.")
                         .arg(QDir::toNativeSeparators(m_fileURL), reason),
                     error);
}

} // namespace qm
