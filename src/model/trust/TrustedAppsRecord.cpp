#include "TrustedAppsRecord.h"

#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace qm::TrustedAppsRecord {

namespace {

// The texts of a member's list, and whether any of its elements is no text;
// none when the member is no list.
std::optional<std::pair<QSet<QString>, bool>> textsOf(const QByteArray &member)
{
    const auto elements = JsonText::arrayElements(member);
    if (!elements)
        return std::nullopt;
    QSet<QString> keys;
    bool others = false;
    for (const QByteArray &element : *elements) {
        if (auto key = JsonText::stringValue(element))
            keys.insert(std::move(*key));
        else
            others = true;
    }
    return std::pair(std::move(keys), others);
}

QByteArray jsonText(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray listText(const QSet<QString> &keys)
{
    QStringList sorted(keys.cbegin(), keys.cend());
    sorted.sort();
    return QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact);
}

QByteArray objectText(const QMap<QString, QByteArray> &members)
{
    QByteArray json("{");
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        if (json.size() > 1)
            json += ',';
        json += jsonText(it.key()) + ':' + it.value();
    }
    return json + '}';
}

} // namespace

std::optional<Record> read(const QByteArray &data)
{
    // Each member as written: a number past what a double holds, which Qt's
    // reader refuses with the whole record, is one member's text here.
    const auto members = JsonText::objectMembers(data);
    if (!members)
        return std::nullopt;
    // A later member of a name stands.
    QHash<QString, QByteArray> texts;
    for (const JsonText::Member &member : *members)
        texts.insert(member.name, member.text);
    Record record;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        auto list = textsOf(it.value());
        if (list)
            record.snapshots.insert(it.key(), std::move(list->first));
        if (!list || list->second)
            record.kept.insert(it.key(), it.value());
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
    return encode(Record{snapshots, {}});
}

QByteArray encode(const Record &record)
{
    QMap<QString, QByteArray> members;
    for (auto it = record.snapshots.cbegin(); it != record.snapshots.cend(); ++it)
        members.insert(it.key(), listText(it.value()));
    for (auto it = record.kept.constBegin(); it != record.kept.constEnd(); ++it) {
        const auto snapshot = record.snapshots.constFind(it.key());
        const auto texts = textsOf(it.value());
        if (!texts) {
            // No snapshot was read from it: kept, unless the app was trusted anew.
            if (snapshot == record.snapshots.cend())
                members.insert(it.key(), it.value());
            continue;
        }
        // Its texts were read: kept while they are still the app's snapshot.
        if (snapshot != record.snapshots.cend() && *snapshot == texts->first)
            members.insert(it.key(), it.value());
    }
    return objectText(members);
}

} // namespace qm::TrustedAppsRecord
