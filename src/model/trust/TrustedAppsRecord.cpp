#include "TrustedAppsRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace qm::TrustedAppsRecord {

namespace {

// The texts of a member's list, and whether any of its elements is no text.
std::pair<QSet<QString>, bool> textsOf(const QJsonArray &array)
{
    QSet<QString> keys;
    bool others = false;
    for (const QJsonValue &key : array) {
        if (key.isString())
            keys.insert(key.toString());
        else
            others = true;
    }
    return {keys, others};
}

qsizetype skipBlanks(const QByteArray &json, qsizetype at)
{
    while (at < json.size() && (json[at] == ' ' || json[at] == '\t' || json[at] == '\n' || json[at] == '\r'))
        ++at;
    return at;
}

// Where the string that opens at `at` ends, past its closing quote.
qsizetype stringEnd(const QByteArray &json, qsizetype at)
{
    for (++at; at < json.size(); ++at) {
        if (json[at] == '\\')
            ++at;
        else if (json[at] == '"')
            return at + 1;
    }
    return json.size();
}

// Where the value that starts at `at` ends.
qsizetype valueEnd(const QByteArray &json, qsizetype at)
{
    int depth = 0;
    for (; at < json.size(); ++at) {
        const char c = json[at];
        if (c == '"') {
            at = stringEnd(json, at) - 1;
            if (depth == 0)
                return at + 1;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth == 0)
                return at;
            if (--depth == 0)
                return at + 1;
        } else if (depth == 0 && (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            return at;
        }
    }
    return at;
}

// The JSON text of each member of an object that QJsonDocument has read
// already, so it is well formed; a later member of a name stands, as there.
QHash<QString, QByteArray> memberTexts(const QByteArray &json)
{
    QHash<QString, QByteArray> members;
    qsizetype at = skipBlanks(json, 0);
    if (at >= json.size() || json[at] != '{')
        return members;
    ++at;
    for (;;) {
        at = skipBlanks(json, at);
        if (at >= json.size() || json[at] != '"')
            return members;
        const qsizetype nameEnd = stringEnd(json, at);
        const QString name =
            QJsonDocument::fromJson("[" + json.mid(at, nameEnd - at) + "]").array().at(0).toString();
        at = skipBlanks(json, nameEnd);
        if (at >= json.size() || json[at] != ':')
            return members;
        at = skipBlanks(json, at + 1);
        const qsizetype end = valueEnd(json, at);
        members.insert(name, json.mid(at, end - at));
        at = skipBlanks(json, end);
        if (at >= json.size() || json[at] != ',')
            return members;
        ++at;
    }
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
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    Record record;
    const QJsonObject object = document.object();
    QHash<QString, QByteArray> texts;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        bool keep = !it.value().isArray();
        if (!keep) {
            auto [keys, others] = textsOf(it.value().toArray());
            keep = others;
            record.snapshots.insert(it.key(), std::move(keys));
        }
        if (keep) {
            if (texts.isEmpty())
                texts = memberTexts(data);
            record.kept.insert(it.key(), texts.value(it.key()));
        }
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
        const QJsonValue value = QJsonDocument::fromJson("[" + it.value() + "]").array().at(0);
        if (!value.isArray()) {
            // No snapshot was read from it: kept, unless the app was trusted anew.
            if (snapshot == record.snapshots.cend())
                members.insert(it.key(), it.value());
            continue;
        }
        // Its texts were read: kept while they are still the app's snapshot.
        if (snapshot != record.snapshots.cend() && *snapshot == textsOf(value.toArray()).first)
            members.insert(it.key(), it.value());
    }
    return objectText(members);
}

} // namespace qm::TrustedAppsRecord
