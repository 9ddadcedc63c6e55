#include "ScanSnapshotStore.h"

#include "StoreFile.h"
#include "SupportFolder.h"
#include "TextOrder.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QSet>

#include <algorithm>
#include <numeric>

namespace qm {

namespace {

const QChar unitSeparator(0x1F);

// Keys are compared under canonical equivalence.
QString lookupKey(const QString &key)
{
    if (QtPrivate::isAscii(QStringView(key)))
        return key; // journal keys are Base64: already canonical
    return key.normalized(QString::NormalizationForm_C);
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
    const auto member = [&text](const char *line, QStringView value, bool last = false) {
        text.append(line);
        StoreFile::appendJsonString(text, value);
        text.append(last ? "\n" : ",\n");
    };
    text.append("        {\n");
    member("            \"appName\": ", entry.appName);
    member("            \"fingerprint\": ", entry.fingerprint);
    member("            \"identifier\": ", entry.identifier);
    member("            \"key\": ", entry.key);
    if (entry.lastModified)
        member("            \"lastModified\": ", *entry.lastModified);
    member("            \"permission\": ", entry.permission);
    member("            \"state\": ", entry.state, true);
    text.append("        }");
}

} // namespace

ScanSnapshotStore::ScanSnapshotStore(QString fileURL, Clock clock)
    : m_fileURL(std::move(fileURL))
    , m_clock(clock ? std::move(clock) : systemClock())
{
}

QString ScanSnapshotStore::defaultFileURL(const Paths &paths)
{
    return quillmereSupportFolder(paths) + QStringLiteral("/LastScan.json");
}

std::optional<ScanSnapshot> ScanSnapshotStore::load() const
{
    const std::optional<QByteArray> bytes = StoreFile::readIfPresent(m_fileURL, maxFileBytes);
    if (!bytes)
        return std::nullopt;
    // The file is read on every call; only decoding the same bytes again is saved.
    const std::pair<size_t, size_t> hashes{qHash(*bytes, 0x5175696c6cU), qHash(*bytes, 0x6d657265U)};
    {
        const std::lock_guard lock(m_decoded->mutex);
        const std::optional<Decoded> &known = m_decoded->decoded;
        if (known && known->size == bytes->size() && known->hashes == hashes)
            return known->snapshot;
    }

    const QJsonValue root = StoreFile::parse(*bytes, m_fileURL);
    const StoreFile::Decoder in(m_fileURL, QString());
    if (!root.isObject())
        throw in.failure(QStringLiteral("it does not hold an object"));
    const QJsonObject object = root.toObject();

    const QJsonValue grants = object.value(u"grants");
    if (grants.isUndefined())
        throw in.failure(QStringLiteral("it lacks \"grants\""));
    if (!grants.isArray())
        throw in.failure(QStringLiteral("its \"grants\" is not a list"));

    ScanSnapshot snapshot;
    snapshot.scannedAt = in.requiredDate(object, u"scannedAt");
    const QJsonArray list = grants.toArray();
    snapshot.grants.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        snapshot.grants.append(decodeEntry(list.at(i), i, m_fileURL));
    const std::lock_guard lock(m_decoded->mutex);
    m_decoded->decoded = Decoded{bytes->size(), hashes, snapshot};
    return snapshot;
}

void ScanSnapshotStore::save(const ScanSnapshot &snapshot) const
{
    write(snapshot.scannedAt, snapshot.grants.size(), [&snapshot](qsizetype i) { return snapshot.grants.at(i); });
}

void ScanSnapshotStore::write(const QDateTime &scannedAt, qsizetype count,
                              const std::function<GrantSnapshotEntry(qsizetype)> &entryAt) const
{
    if (m_readOnly)
        return;
    const QString date = StoreFile::encodeDate(scannedAt, m_fileURL, QStringLiteral("scannedAt"));
    if (count == 0) {
        QJsonObject root;
        root.insert(QStringLiteral("grants"), QJsonArray());
        root.insert(QStringLiteral("scannedAt"), date);
        StoreFile::write(m_fileURL, QJsonDocument(root).toJson(QJsonDocument::Indented));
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
    });
}

void ScanSnapshotStore::saveBaseline(const ScanResult &result) const
{
    if (m_readOnly)
        return;
    // In key order; the entries are made as they are written, never all at
    // once. The keys are sorted side by side in one buffer, not each where
    // its grant keeps it.
    const qsizetype count = result.grants.size();
    QByteArray keys;
    QList<qsizetype> starts;
    starts.reserve(count + 1);
    for (const Grant &grant : result.grants) {
        starts.append(keys.size());
        TextOrder::appendPlainSortKey(keys, grant.journalKey());
    }
    starts.append(keys.size());
    const auto keyAt = [&keys, &starts](qsizetype i) {
        return QByteArrayView(keys).sliced(starts.at(i), starts.at(i + 1) - starts.at(i));
    };
    QList<qsizetype> order(count);
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&keyAt](qsizetype a, qsizetype b) { return keyAt(a) < keyAt(b); });
    write(scannedAtNow(), order.size(),
          [&result, &order](qsizetype i) { return snapshotEntry(result.grants.at(order.at(i))); });
}

ScanChanges ScanSnapshotStore::compareWithBaseline(const ScanResult &result) const
{
    if (std::optional<ScanChanges> changes = compareWithStoredBaseline(result))
        return std::move(*changes);
    saveBaseline(result);
    return {};
}

std::optional<ScanChanges> ScanSnapshotStore::compareWithStoredBaseline(const ScanResult &result) const
{
    const std::optional<ScanSnapshot> baseline = load();
    if (!baseline)
        return std::nullopt;

    // Later entries with a repeated key replace earlier ones.
    QHash<QString, const GrantSnapshotEntry *> before;
    for (const GrantSnapshotEntry &entry : baseline->grants)
        before.insert(lookupKey(entry.key), &entry);
    QSet<QString> now;
    now.reserve(result.grants.size());
    for (const Grant &grant : result.grants)
        now.insert(lookupKey(grant.journalKey()));

    // Each grant's fingerprint is made when compared, never all of them at once.
    ScanChanges changes;
    for (const Grant &grant : result.grants) {
        const QString key = grant.journalKey();
        const GrantSnapshotEntry *old = before.value(lookupKey(key));
        if (!old) {
            changes.markers.insert(key, GrantChangeKind::new_);
            continue;
        }
        // Unchanged sets no marker; for a repeated key, one set earlier stays.
        if (TextOrder::plainCompare(old->fingerprint, fingerprint(grant)) == 0)
            continue;
        const bool turnedOff = Grant::isGrantedState(old->state) && grant.state == QLatin1String("denied");
        changes.markers.insert(key, turnedOff ? GrantChangeKind::disabled : GrantChangeKind::changed);
    }

    for (const GrantSnapshotEntry &entry : baseline->grants) {
        if (!now.contains(lookupKey(entry.key)))
            changes.removed.append(entry);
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
