#include "ScanSnapshotStore.h"

#include "AtomicFile.h"
#include "BaselineReader.h"
#include "IsoDate.h"
#include "StoreFile.h"
#include "SupportFolder.h"
#include "TextOrder.h"
#include "Utf8Bytes.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <numeric>

namespace qm {

namespace {

const QChar unitSeparator(0x1F);

// Keys and fingerprints are compared under canonical equivalence, as
// plain order compares texts.
QString canonical(const QString &text)
{
    if (QtPrivate::isAscii(QStringView(text)))
        return text; // journal keys are Base64: already canonical
    return text.normalized(QString::NormalizationForm_C);
}

GrantSnapshotEntry decodeEntry(const QJsonValue &value, qsizetype index, const QString &path)
{
    const StoreFile::Decoder in(path, QStringLiteral("grant %1").arg(index + 1));
    if (!value.isObject())
        throw in.failure(QStringLiteral("is not an object"));
    const QJsonObject object = value.toObject();
    GrantSnapshotEntry entry;
    entry.key = in.requiredText(object, u"key");
    entry.fingerprint = in.requiredText(object, u"fingerprint");
    entry.appName = in.requiredText(object, u"appName");
    entry.identifier = in.requiredText(object, u"identifier");
    entry.permission = in.requiredText(object, u"permission");
    entry.state = in.requiredText(object, u"state");
    entry.lastModified = in.optionalText(object, u"lastModified");
    return entry;
}

// One entry of the grants list, as QJsonDocument indents it there: members in
// name order, each on a line of its own.
void appendEntry(QByteArray &text, const GrantSnapshotEntry &entry)
{
    const auto put = [&text](QByteArrayView bytes) { Utf8Bytes::appendBytes(text, bytes.data(), bytes.size()); };
    const auto member = [&text, &put](QByteArrayView line, QStringView value, bool last = false) {
        put(line);
        StoreFile::appendJsonString(text, value);
        put(last ? QByteArrayView("\n") : QByteArrayView(",\n"));
    };
    put("        {\n");
    member("            \"appName\": ", entry.appName);
    member("            \"fingerprint\": ", entry.fingerprint);
    member("            \"identifier\": ", entry.identifier);
    member("            \"key\": ", entry.key);
    if (entry.lastModified)
        member("            \"lastModified\": ", *entry.lastModified);
    member("            \"permission\": ", entry.permission);
    member("            \"state\": ", entry.state, true);
    put("        }");
}

// What a file holds, known by its size and two hashes of it taken piece by
// piece: the same bytes always give the same value.
struct ContentHash {
    static constexpr qsizetype pieceSize = 256 * 1024;

    qsizetype size = 0;
    std::pair<size_t, size_t> hashes{0x5175696c6cU, 0x6d657265U};

    void add(QByteArrayView piece)
    {
        size += piece.size();
        hashes = {qHash(piece, hashes.first), qHash(piece, hashes.second)};
    }

    static ContentHash of(QByteArrayView bytes)
    {
        ContentHash hash;
        for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
            hash.add(bytes.sliced(at, std::min(pieceSize, bytes.size() - at)));
        return hash;
    }
};

using Take = std::function<void(GrantSnapshotEntry &&)>;

// The file read as a JSON document, whatever its form; what is wrong with it
// is said here.
QDateTime decodeDocument(const QByteArray &bytes, const QString &path, const Take &take)
{
    const QJsonValue root = StoreFile::parse(bytes, path);
    const StoreFile::Decoder in(path, QString());
    if (!root.isObject())
        throw in.failure(QStringLiteral("it does not hold an object"));
    const QJsonObject object = root.toObject();

    const QJsonValue grants = object.value(u"grants");
    if (grants.isUndefined())
        throw in.failure(QStringLiteral("it lacks \"grants\""));
    if (!grants.isArray())
        throw in.failure(QStringLiteral("its \"grants\" is not a list"));

    const QDateTime scannedAt = in.requiredDate(object, u"scannedAt");
    const QJsonArray list = grants.toArray();
    for (qsizetype i = 0; i < list.size(); ++i)
        take(decodeEntry(list.at(i), i, path));
    return scannedAt;
}

// The file's entries, each handed to `take` in file order; the date of its
// scan, none when there is no file. A file in the form the app writes is read
// in pieces as it goes; any other is read whole as a document, after
// `restart` has dropped what was taken. `read`, where given, gets what the
// entries were read from.
std::optional<QDateTime> readEntries(const QString &path, qint64 maxBytes, const Take &take,
                                     const std::function<void()> &restart, ContentHash *read = nullptr)
{
    BaselineReader reader(take);
    ContentHash pieces;
    bool plain = true;
    const bool present = StoreFile::readIfPresent(path, maxBytes, ContentHash::pieceSize,
                                                  [&pieces, &reader, &plain](QByteArrayView piece) {
                                                      pieces.add(piece);
                                                      plain = reader.feed(piece);
                                                      return plain;
                                                  });
    if (!present)
        return std::nullopt;
    if (plain && reader.finish()) {
        if (std::optional<QDateTime> scannedAt = IsoDate::parse(reader.scannedAt())) {
            if (read)
                *read = pieces;
            return scannedAt;
        }
    }
    restart();
    const std::optional<QByteArray> bytes = StoreFile::readIfPresent(path, maxBytes);
    if (!bytes)
        return std::nullopt;
    if (read)
        *read = ContentHash::of(*bytes);
    return decodeDocument(*bytes, path, take);
}

} // namespace

// A stored baseline as comparisons read it: for each entry, digests of its
// key and fingerprint and whether it was granted, and, for an entry the scan
// no longer holds, the texts that show it. The texts lie side by side in one
// buffer, those that repeat (names, permissions, states) once.
class KeptBaseline {
public:
    // Two hashes of a text's canonical form under seeds drawn for this
    // process: no text can be made on purpose to pass for another. Never
    // stored.
    struct Digest {
        size_t first = 0;
        size_t second = 0;

        static Digest of(const QString &text)
        {
            static const std::array<size_t, 2> seeds{size_t(QRandomGenerator::system()->generate64()),
                                                     size_t(QRandomGenerator::system()->generate64())};
            const QString form = canonical(text);
            return Digest{qHash(form, seeds[0]), qHash(form, seeds[1])};
        }
        bool operator==(const Digest &) const = default;
        friend size_t qHash(const Digest &digest, size_t seed = 0) noexcept { return digest.first ^ seed; }
    };

    struct Entry {
        Digest key;
        Digest fingerprint;
        bool granted = false;
        // Where the shown texts start in the buffer; `none` for no last-modified date.
        std::array<quint32, 6> texts{};
    };
    static constexpr quint32 none = std::numeric_limits<quint32>::max();

    void add(const GrantSnapshotEntry &entry)
    {
        m_entries.append(Entry{Digest::of(entry.key),
                               Digest::of(entry.fingerprint),
                               Grant::isGrantedState(entry.state),
                               {keep(entry.key), keepShared(Slot::appName, entry.appName),
                                keepShared(Slot::identifier, entry.identifier),
                                keepShared(Slot::permission, entry.permission), keepShared(Slot::state, entry.state),
                                entry.lastModified ? keep(*entry.lastModified) : none}});
        // A later entry with a repeated key replaces an earlier one.
        m_latest.insert(m_entries.constLast().key, m_entries.size() - 1);
    }

    // Done adding: what only adding needed is let go.
    void finish()
    {
        m_shared = {};
        m_entries.squeeze();
        m_texts.squeeze();
    }

    const QList<Entry> &entries() const { return m_entries; }

    // The last entry with the key, or null.
    const Entry *latest(const Digest &key) const
    {
        const auto found = m_latest.constFind(key);
        return found == m_latest.constEnd() ? nullptr : &m_entries.at(*found);
    }

    // The entry as a removed grant is shown, without its fingerprint.
    GrantSnapshotEntry shown(const Entry &entry) const
    {
        const auto text = [this, &entry](int i) { return textAt(entry.texts[size_t(i)]); };
        return GrantSnapshotEntry{text(0), QString(), text(1), text(2), text(3), text(4),
                                  entry.texts[5] == none ? std::nullopt : std::optional<QString>(text(5))};
    }

private:
    // A text as its length in two units, then its units.
    quint32 keep(QStringView text)
    {
        const auto at = quint32(m_texts.size());
        const auto length = quint32(text.size());
        m_texts.append(QChar(char16_t(length >> 16)));
        m_texts.append(QChar(char16_t(length & 0xFFFF)));
        m_texts.append(text);
        return at;
    }

    // The shown texts that repeat. Entries come in key order, so a slot's
    // text is most often the one the entry before had there: that one is
    // looked at first, without hashing.
    enum class Slot { appName, identifier, permission, state, count };

    quint32 keepShared(Slot slot, const QString &text)
    {
        quint32 &last = m_lastShared[size_t(slot)];
        if (last != none && viewAt(last) == text)
            return last;
        const auto found = m_shared.constFind(text);
        last = found != m_shared.constEnd() ? *found : keep(text);
        if (found == m_shared.constEnd())
            m_shared.insert(text, last);
        return last;
    }

    QStringView viewAt(quint32 at) const
    {
        const quint32 length = (quint32(m_texts.at(at).unicode()) << 16) | m_texts.at(at + 1).unicode();
        return QStringView(m_texts).sliced(at + 2, length);
    }

    QString textAt(quint32 at) const { return viewAt(at).toString(); }

    QList<Entry> m_entries;
    QHash<Digest, qsizetype> m_latest;
    QString m_texts;
    QHash<QString, quint32> m_shared;
    std::array<quint32, size_t(Slot::count)> m_lastShared{none, none, none, none};
};

ScanSnapshotStore::ScanSnapshotStore(QString fileURL, Clock clock, qint64 maxFileBytes)
    : m_fileURL(std::move(fileURL))
    , m_clock(clock ? std::move(clock) : systemClock())
    , m_maxFileBytes(maxFileBytes)
{
}

ScanSnapshotStore ScanSnapshotStore::fixed(ScanChanges changes)
{
    ScanSnapshotStore store{QString()};
    store.m_readOnly = true;
    store.m_fixedChanges = std::move(changes);
    return store;
}

QString ScanSnapshotStore::defaultFileURL(const Paths &paths)
{
    return quillmereSupportFolder(paths) + QStringLiteral("/LastScan.json");
}

std::optional<ScanSnapshot> ScanSnapshotStore::load() const
{
    if (m_fixedChanges)
        return std::nullopt;
    ScanSnapshot snapshot;
    const std::optional<QDateTime> scannedAt = readEntries(
        m_fileURL, m_maxFileBytes, [&snapshot](GrantSnapshotEntry &&entry) { snapshot.grants.append(std::move(entry)); },
        [&snapshot] { snapshot.grants.clear(); });
    if (!scannedAt)
        return std::nullopt;
    snapshot.scannedAt = *scannedAt;
    return snapshot;
}

std::shared_ptr<const KeptBaseline> ScanSnapshotStore::kept() const
{
    // The file is read on every call, in pieces, never whole; only decoding
    // the same bytes again is saved.
    ContentHash known;
    const auto hash = [&known](QByteArrayView piece) {
        known.add(piece);
        return true;
    };
    if (!StoreFile::readIfPresent(m_fileURL, m_maxFileBytes, ContentHash::pieceSize, hash))
        return nullptr;
    {
        const std::lock_guard lock(m_decoded->mutex);
        const std::optional<Decoded> &decoded = m_decoded->decoded;
        if (decoded && decoded->size == known.size && decoded->hashes == known.hashes)
            return decoded->kept;
    }

    // Read again, each entry kept as it comes; what is known is what was read.
    auto kept = std::make_shared<KeptBaseline>();
    ContentHash read;
    if (!readEntries(
            m_fileURL, m_maxFileBytes, [&kept](GrantSnapshotEntry &&entry) { kept->add(entry); },
            [&kept] { kept = std::make_shared<KeptBaseline>(); }, &read))
        return nullptr;
    kept->finish();
    const std::lock_guard lock(m_decoded->mutex);
    m_decoded->decoded = Decoded{read.size, read.hashes, kept};
    return kept;
}

void ScanSnapshotStore::save(const ScanSnapshot &snapshot) const
{
    write(snapshot.scannedAt, snapshot.grants.size(), [&snapshot](qsizetype i) { return snapshot.grants.at(i); });
}

void ScanSnapshotStore::write(const QDateTime &scannedAt, qsizetype count,
                              const std::function<GrantSnapshotEntry(qsizetype)> &entryAt) const
{
    if (m_readOnly || m_fixedChanges)
        return;
    const QString date = StoreFile::encodeDate(scannedAt, m_fileURL, QStringLiteral("scannedAt"));
    // The rule of every store: what is no file of ours (a link to a device
    // or a FIFO, which the comparison refused to read) is moved aside, never
    // replaced through the link.
    StoreFile::clearForWrite(m_fileURL, scannedAtNow().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")));
    if (count == 0) {
        QJsonObject root;
        root.insert(QStringLiteral("grants"), QJsonArray());
        root.insert(QStringLiteral("scannedAt"), date);
        StoreFile::write(m_fileURL, QJsonDocument(root).toJson(QJsonDocument::Indented), m_maxFileBytes);
        return;
    }
    // The text QJsonDocument gives the whole object, made an entry at a time
    // and written a piece at a time: a large home's file is tens of
    // megabytes, never held whole, and a document of every entry would be
    // far larger and slower still.
    constexpr qsizetype pieceSize = 256 * 1024;
    QByteArray piece;
    piece.reserve(pieceSize + 16 * 1024);
    qsizetype next = 0;
    bool ended = false;
    StoreFile::write(m_fileURL, [&]() -> QByteArrayView {
        // Emptied, its memory kept for the next piece.
        piece.resize(0);
        if (ended)
            return {};
        if (next == 0)
            piece.append("{\n    \"grants\": [\n");
        for (; next < count && piece.size() < pieceSize; ++next) {
            if (next > 0)
                piece.append(",\n");
            appendEntry(piece, entryAt(next));
        }
        if (next == count) {
            piece.append("\n    ],\n    \"scannedAt\": ");
            StoreFile::appendJsonString(piece, date);
            piece.append("\n}\n");
            ended = true;
        }
        return piece;
    }, m_maxFileBytes);
}

void ScanSnapshotStore::saveBaseline(GrantsView grants) const
{
    if (m_readOnly || m_fixedChanges)
        return;
    // In key order; the entries are made as they are written, never all at
    // once. The keys are sorted side by side in one buffer, not each where
    // its grant keeps it.
    const qsizetype count = grants.size();
    QByteArray keys;
    QList<qsizetype> starts;
    starts.reserve(count + 1);
    for (qsizetype i = 0; i < count; ++i) {
        starts.append(keys.size());
        TextOrder::appendPlainSortKey(keys, grants.at(i).journalKey());
    }
    starts.append(keys.size());
    const auto keyAt = [&keys, &starts](qsizetype i) {
        return QByteArrayView(keys).sliced(starts.at(i), starts.at(i + 1) - starts.at(i));
    };
    QList<qsizetype> order(count);
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&keyAt](qsizetype a, qsizetype b) { return keyAt(a) < keyAt(b); });
    write(scannedAtNow(), order.size(),
          [&grants, &order](qsizetype i) { return snapshotEntry(grants.at(order.at(i))); });
}

ScanChanges ScanSnapshotStore::compareWithBaseline(GrantsView grants) const
{
    if (std::optional<ScanChanges> changes = compareWithStoredBaseline(grants))
        return std::move(*changes);
    saveBaseline(grants);
    return {};
}

std::optional<ScanChanges> ScanSnapshotStore::compareWithStoredBaseline(GrantsView grants) const
{
    if (m_fixedChanges)
        return m_fixedChanges;
    const std::shared_ptr<const KeptBaseline> baseline = kept();
    if (!baseline)
        return std::nullopt;

    QList<KeptBaseline::Digest> keys;
    keys.reserve(grants.size());
    QSet<KeptBaseline::Digest> now;
    now.reserve(grants.size());
    for (qsizetype i = 0; i < grants.size(); ++i) {
        keys.append(KeptBaseline::Digest::of(grants.at(i).journalKey()));
        now.insert(keys.constLast());
    }

    // Each grant's fingerprint is made when compared, never all of them at once.
    ScanChanges changes;
    for (qsizetype i = 0; i < grants.size(); ++i) {
        const Grant &grant = grants.at(i);
        const KeptBaseline::Entry *old = baseline->latest(keys.at(i));
        if (!old) {
            changes.markers.insert(grant.journalKey(), GrantChangeKind::new_);
            continue;
        }
        // Unchanged sets no marker; for a repeated key, one set earlier stays.
        if (old->fingerprint == KeptBaseline::Digest::of(fingerprint(grant)))
            continue;
        const bool turnedOff = old->granted && grant.state == QLatin1String("denied");
        changes.markers.insert(grant.journalKey(), turnedOff ? GrantChangeKind::disabled : GrantChangeKind::changed);
    }

    for (const KeptBaseline::Entry &entry : baseline->entries()) {
        if (!now.contains(entry.key))
            changes.removed.append(baseline->shown(entry));
    }
    std::stable_sort(changes.removed.begin(), changes.removed.end(),
                     [](const GrantSnapshotEntry &a, const GrantSnapshotEntry &b) {
                         if (const int c = TextOrder::plainCompare(a.permission, b.permission))
                             return c < 0;
                         return TextOrder::plainLess(a.appName, b.appName);
                     });
    return changes;
}

QDateTime ScanSnapshotStore::scannedAtNow() const
{
    // Whole seconds, as the file keeps them.
    return QDateTime::fromSecsSinceEpoch(m_clock().toSecsSinceEpoch(), Qt::UTC);
}

GrantSnapshotEntry ScanSnapshotStore::snapshotEntry(const Grant &grant)
{
    return GrantSnapshotEntry{grant.journalKey(), fingerprint(grant), grant.app.bestDisplayName(),
                              grant.app.bestIdentifier(), grant.permission, grant.state, grant.lastModified};
}

QString ScanSnapshotStore::fingerprint(const Grant &grant)
{
    // The fields joined by the unit separator, then the raw pairs "key=value" joined likewise.
    QString text;
    text.reserve(512);
    const auto field = [&text](QStringView value) {
        text.append(value);
        text.append(unitSeparator);
    };
    field(grant.sourceDatabase);
    field(grant.service);
    field(grant.permission);
    field(grant.state);
    field(grant.client);
    field(grant.clientType ? QString::number(*grant.clientType) : QString());
    field(grant.identityKind);
    field(grant.app.displayName ? QStringView(*grant.app.displayName) : QStringView());
    field(grant.app.bundleIdentifier ? QStringView(*grant.app.bundleIdentifier) : QStringView());
    field(grant.app.path ? QStringView(*grant.app.path) : QStringView());
    field(grant.automationTarget ? grant.automationTarget->bestIdentifier() : QString());
    field(grant.lastModified ? QStringView(*grant.lastModified) : QStringView());
    bool first = true;
    const auto pair = [&text, &first](const auto &key, QStringView value) {
        if (!first)
            text.append(unitSeparator);
        first = false;
        text.append(key);
        text.append(QLatin1Char('='));
        text.append(value);
    };
    if (grant.raw.isEmpty()) {
        // A database row alone: its column names are ASCII, already in plain order.
        grant.forEachCellField([&pair](QLatin1String name, const QString &value) { pair(name, value); });
        return text;
    }
    const QMap<QString, QString> raw = grant.rawFields();
    QStringList rawKeys = raw.keys();
    std::stable_sort(rawKeys.begin(), rawKeys.end(), TextOrder::plainLess);
    for (const QString &key : std::as_const(rawKeys))
        pair(key, raw.value(key));
    return text;
}

} // namespace qm
