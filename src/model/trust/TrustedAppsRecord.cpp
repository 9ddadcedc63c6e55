#include "TrustedAppsRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace qm::TrustedAppsRecord {

namespace {

// The texts of a member's list, and how many of its elements are not texts.
std::pair<QSet<QString>, qsizetype> textsOf(const QJsonArray &array)
{
    QSet<QString> keys;
    qsizetype others = 0;
    for (const QJsonValue &key : array) {
        if (key.isString())
            keys.insert(key.toString());
        else
            ++others;
    }
    return {keys, others};
}

QJsonObject objectOf(const Snapshots &snapshots)
{
    QJsonObject object;
    for (auto it = snapshots.cbegin(); it != snapshots.cend(); ++it) {
        QStringList keys(it.value().cbegin(), it.value().cend());
        keys.sort();
        object.insert(it.key(), QJsonArray::fromStringList(keys));
    }
    return object;
}

} // namespace

std::optional<Record> read(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    Record record;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isArray()) {
            record.kept.insert(it.key(), it.value());
            ++record.skipped;
            continue;
        }
        auto [keys, others] = textsOf(it.value().toArray());
        if (others > 0) {
            record.kept.insert(it.key(), it.value());
            record.skipped += others;
        }
        record.snapshots.insert(it.key(), std::move(keys));
    }
    return record;
}

std::optional<Snapshots> decode(const QByteArray &data)
{
    auto record = read(data);
    if (!record)
        return std::nullopt;
    return std::move(record->snapshots);
}

QByteArray encode(const Snapshots &snapshots)
{
    return QJsonDocument(objectOf(snapshots)).toJson(QJsonDocument::Compact);
}

QByteArray encode(const Record &record)
{
    QJsonObject object = objectOf(record.snapshots);
    for (auto it = record.kept.constBegin(); it != record.kept.constEnd(); ++it) {
        const auto snapshot = record.snapshots.constFind(it.key());
        if (!it.value().isArray()) {
            // No snapshot was read from it: kept, unless the app was trusted anew.
            if (snapshot == record.snapshots.cend())
                object.insert(it.key(), it.value());
            continue;
        }
        // Its texts were read: kept while they are still the app's snapshot.
        if (snapshot != record.snapshots.cend() && *snapshot == textsOf(it.value().toArray()).first)
            object.insert(it.key(), it.value());
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace qm::TrustedAppsRecord
