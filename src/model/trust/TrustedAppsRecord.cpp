#include "TrustedAppsRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace qm::TrustedAppsRecord {

std::optional<Snapshots> decode(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    Snapshots snapshots;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isArray())
            return std::nullopt;
        QSet<QString> keys;
        for (const QJsonValue &key : it.value().toArray()) {
            if (!key.isString())
                return std::nullopt;
            keys.insert(key.toString());
        }
        snapshots.insert(it.key(), keys);
    }
    return snapshots;
}

QByteArray encode(const Snapshots &snapshots)
{
    QJsonObject object;
    for (auto it = snapshots.cbegin(); it != snapshots.cend(); ++it) {
        QStringList keys(it.value().cbegin(), it.value().cend());
        keys.sort();
        object.insert(it.key(), QJsonArray::fromStringList(keys));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace qm::TrustedAppsRecord
