#include "JournalStore.h"

#include "AtomicFile.h"
#include "FileLock.h"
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

std::shared_ptr<JournalStore> JournalStore::inMemory(QMap<QString, JournalEntry> entries, Clock clock)
{
    auto store = std::make_shared<JournalStore>(QString(), std::move(clock));
    store->m_readOnly = true;
    // Unsaved for good: every load lays them over the journal it finds, which is none.
    store->m_entries = entries;
    store->m_unsaved = std::move(entries);
    return store;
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
    std::optional<QMap<QString, JournalEntry>> stored = readFile();
    m_entries = stored ? std::move(*stored) : QMap<QString, JournalEntry>();
    // What was not saved yet still goes over what the file holds.
    for (auto it = m_unsaved.cbegin(); it != m_unsaved.cend(); ++it)
        m_entries.insert(it.key(), it.value());
}

void JournalStore::save()
{
    if (m_readOnly || m_fileURL.isEmpty())
        return;
    const QString stamp = wholeSeconds(m_clock()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    if (auto failure = AtomicFile::createFolder(QFileInfo(m_fileURL).absolutePath()))
        throw StoreError(StoreError::Kind::createFolder, failure->path, failure->message, failure->error);
    FileLock lock;
    if (auto failure = lock.acquire(m_fileURL + QStringLiteral(".lock"), lockWaitMs, stamp))
        throw StoreError(StoreError::Kind::write, m_fileURL, *failure);
    // What is no file of ours (a link to a device or a FIFO) goes aside first.
    const AtomicFile::Moved cleared = AtomicFile::moveAsideUnlessRegular(m_fileURL, stamp);
    if (cleared.error != 0)
        throwMoveFailure(cleared.error);
    if (!cleared.path.isEmpty())
        m_movedTo = cleared.path;

    // Another copy of the app may have saved since this one read the file:
    // only this copy's own changes go over what the file holds now.
    QMap<QString, JournalEntry> merged = m_entries;
    std::optional<QMap<QString, JournalEntry>> stored;
    bool readable = true;
    try {
        stored = readFile();
    } catch (const StoreError &error) {
        // Only large, not unreadable: kept whole, never set aside.
        if (error.kind() == StoreError::Kind::read && error.errorCode() == EFBIG)
            throw StoreError(StoreError::Kind::write, m_fileURL,
                             QStringLiteral("Could not write \"%1\": it is larger than %2 bytes, the most that is "
                                            "read, so it was left as it is.")
                                 .arg(QDir::toNativeSeparators(m_fileURL))
                                 .arg(m_maxFileBytes),
                             EFBIG);
        readable = false;
    }
    if (stored) {
        merged = std::move(*stored);
        for (auto it = m_unsaved.cbegin(); it != m_unsaved.cend(); ++it) {
            JournalEntry entry = it.value();
            // Begun by whichever copy began it first.
            if (const auto there = merged.constFind(it.key()); there != merged.cend() && there->createdAt < entry.createdAt)
                entry.createdAt = there->createdAt;
            merged.insert(it.key(), std::move(entry));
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
    if (!readable && somethingAt(m_fileURL))
        m_movedTo = moveAsideUnreadFile(stamp);
    StoreFile::write(m_fileURL, bytes, m_maxFileBytes);
    m_entries = std::move(merged);
    m_unsaved.clear();
}

JournalEntry JournalStore::upsertEntry(const Grant &grant, const QString &note, JournalStatus status,
                                       const std::optional<QDateTime> &reviewDate)
{
    // Whole seconds, as the file keeps them, so memory and file agree.
    const QDateTime now = wholeSeconds(m_clock());
    const QString key = grant.journalKey();
    const auto existing = m_entries.constFind(key);
    const QDateTime createdAt = existing != m_entries.constEnd() ? existing->createdAt : now;

    JournalEntry entry{key, note, status, createdAt, now, reviewDate};
    const auto before = [&key](const QMap<QString, JournalEntry> &entries) {
        const auto found = entries.constFind(key);
        return found == entries.cend() ? std::nullopt : std::optional<JournalEntry>(*found);
    };
    const std::optional<JournalEntry> entryBefore = before(m_entries);
    const std::optional<JournalEntry> unsavedBefore = before(m_unsaved);
    m_entries.insert(key, entry);
    m_unsaved.insert(key, entry);
    try {
        save();
    } catch (const StoreError &error) {
        if (error.errorCode() == EFBIG) {
            const auto restore = [&key](QMap<QString, JournalEntry> &entries, const std::optional<JournalEntry> &was) {
                if (was)
                    entries.insert(key, *was);
                else
                    entries.remove(key);
            };
            restore(m_entries, entryBefore);
            restore(m_unsaved, unsavedBefore);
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
