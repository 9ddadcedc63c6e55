#include "JournalRecord.h"

#include "StoreError.h"
#include "IsoDate.h"
#include "StoreFile.h"

#include <QByteArrayMatcher>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>

namespace qm {

const QByteArray JournalRecord::fileStart = QByteArrayLiteral("[\n");
const QByteArray JournalRecord::recordGap = QByteArrayLiteral(",\n");
const QByteArray JournalRecord::fileEnd = QByteArrayLiteral("\n]\n");
const QByteArray JournalRecord::emptyFile = QByteArrayLiteral("[\n]\n");

namespace {

const QString keyMember = QStringLiteral("key");
const QString noteMember = QStringLiteral("note");
const QString statusMember = QStringLiteral("status");
const QString createdAtMember = QStringLiteral("createdAt");
const QString updatedAtMember = QStringLiteral("updatedAt");
const QString reviewDateMember = QStringLiteral("reviewDate");


// The known members by index, for a record's decoding.
enum : qsizetype { keyIndex, noteIndex, statusIndex, createdAtIndex, updatedAtIndex, reviewDateIndex };
const QString knownNames[] = {keyMember, noteMember, statusMember, createdAtMember, updatedAtMember, reviewDateMember};

// Which member this version reads `name` is; -1 for any other, which is
// kept as it was read.
qsizetype knownIndex(const QString &name)
{
    for (qsizetype k = 0; k < qsizetype(std::size(knownNames)); ++k) {
        if (name == knownNames[k])
            return k;
    }
    return -1;
}

// How far a record stands in from the start of its line.
const QByteArray recordIndent = QByteArrayLiteral("    ");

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

// The member kept under `name` replaced, or added after the others.
void keep(QList<JsonText::Member> &members, JsonText::Member member)
{
    const auto same = std::find_if(members.begin(), members.end(),
                                   [&member](const JsonText::Member &m) { return m.name == member.name; });
    if (same != members.end())
        same->text = std::move(member.text);
    else
        members.append(std::move(member));
}

// Members in the order the record is written in, so that a record read
// from its own bytes is the same record.
void sortByName(QList<JsonText::Member> &members)
{
    std::sort(members.begin(), members.end(),
              [](const JsonText::Member &a, const JsonText::Member &b) { return a.name < b.name; });
}

// The same record from Qt's reader, for a file ours refuses but it takes:
// read as before, its unknown members as Qt writes them.
JournalRecord fromObject(const QJsonObject &object, qsizetype index, const QString &path)
{
    JournalRecord record{decodeEntry(object, index, path), {}, {}, false};
    for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
        if (knownIndex(member.key()) >= 0)
            continue;
        const QByteArray whole = QJsonDocument(QJsonArray{member.value()}).toJson(QJsonDocument::Compact);
        record.unknownMembers.append({member.key(), whole.sliced(1, whole.size() - 2)});
    }
    sortByName(record.unknownMembers);
    return record;
}

void appendMember(QByteArray &out, QStringView name, const QByteArray &value, bool last)
{
    out.append("        ");
    StoreFile::appendJsonString(out, name);
    out.append(": ");
    out.append(value);
    out.append(last ? "\n" : ",\n");
}

QByteArray jsonString(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + 2);
    StoreFile::appendJsonString(out, text);
    return out;
}

// A record's dates as the file wrote them, JSON quotes included; empty: formatted.
struct RawDates {
    QByteArray createdAt;
    QByteArray updatedAt;
    QByteArray reviewDate;
};

QByteArray dateText(const QDateTime &date, const QByteArray &raw, const QString &path, const QString &key)
{
    return raw.isEmpty() ? jsonString(StoreFile::encodeDate(date, path, key)) : raw;
}

// The record as the file's writer lays it out: every member in name order,
// one a line; a member this version does not know is written as it was read.
QByteArray encode(const JournalEntry &entry, const QList<JsonText::Member> &unknownMembers, const QString &path,
                  const RawDates &dates)
{
    QList<std::pair<QString, QByteArray>> members{
        {createdAtMember, dateText(entry.createdAt, dates.createdAt, path, entry.key)},
        {keyMember, jsonString(entry.key)},
        {noteMember, jsonString(entry.note)},
        {statusMember, jsonString(journalStatusRawValue(entry.status))},
        {updatedAtMember, dateText(entry.updatedAt, dates.updatedAt, path, entry.key)},
    };
    if (entry.reviewDate)
        members.append({reviewDateMember, dateText(*entry.reviewDate, dates.reviewDate, path, entry.key)});
    for (const JsonText::Member &member : unknownMembers)
        members.append({member.name, member.text});
    std::sort(members.begin(), members.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QByteArray out;
    out.reserve(200 + entry.key.size() + entry.note.size());
    out.append(recordIndent);
    out.append("{\n");
    for (qsizetype i = 0; i < members.size(); ++i)
        appendMember(out, members.at(i).first, members.at(i).second, i + 1 == members.size());
    out.append(recordIndent);
    out.append('}');
    return out;
}

} // namespace

namespace {

// A journal file's records in its order, a later record with a key read
// before replacing it in its place.
struct RecordList {
    QList<JournalRecord> records;
    QHash<QString, qsizetype> at;

    void reserve(qsizetype n)
    {
        records.reserve(n);
        at.reserve(n);
    }
    void add(JournalRecord record)
    {
        const auto found = at.constFind(record.entry.key);
        if (found != at.cend()) {
            records[*found] = std::move(record);
            return;
        }
        at.insert(record.entry.key, records.size());
        records.append(std::move(record));
    }
};

StoreError notRecords(const QString &path)
{
    return StoreFile::Decoder(path, QString()).failure(QStringLiteral("it does not hold a list of records"));
}

// One record from its JSON text, the file's `index`th. The text is checked
// as JSON unless `checked` says it was. Throws StoreError naming `path`.
JournalRecord decodeRecord(QByteArrayView element, qsizetype index, const QString &path, bool checked)
{
    const StoreFile::Decoder in(path, QStringLiteral("record %1").arg(index + 1));
    const std::optional<QList<JsonText::Member>> members =
        checked ? JsonText::checkedObjectMembers(element) : JsonText::objectMembers(element);
    if (!members)
        throw in.failure(QStringLiteral("is not an object"));
    // The known members' texts, the last of a name read twice.
    const JsonText::Member *known[6] = {};
    JournalRecord record;
    for (const JsonText::Member &member : *members) {
        const qsizetype k = knownIndex(member.name);
        if (k >= 0)
            known[k] = &member;
        else
            keep(record.unknownMembers, member);
    }
    sortByName(record.unknownMembers);
    const auto text = [&](qsizetype k) -> QString {
        const QString name = knownNames[k];
        if (!known[k])
            throw in.failure(QStringLiteral("lacks \"%1\"").arg(name));
        auto value = JsonText::stringValue(known[k]->text);
        if (!value)
            throw in.failure(QStringLiteral("has a \"%1\" that is not text").arg(name));
        return *value;
    };
    const auto date = [&](qsizetype k, const QString &value) {
        const auto parsed = IsoDate::parse(value);
        if (!parsed)
            throw in.failure(QStringLiteral("has a \"%1\" that is not a date of the form YYYY-MM-DDThh:mm:ssZ")
                                 .arg(knownNames[k]));
        return *parsed;
    };
    // A date's text as the file wrote it; the strict form read back is
    // the form written, so it is not formatted again.
    RawDates dates;
    const auto raw = [&](qsizetype k) {
        return known[k] && !known[k]->text.contains('\\') ? known[k]->text : QByteArray();
    };
    JournalEntry &entry = record.entry;
    entry.key = text(keyIndex);
    entry.note = text(noteIndex);
    const QString status = text(statusIndex);
    const auto parsedStatus = journalStatusFromRawValue(status);
    if (!parsedStatus)
        throw in.failure(QStringLiteral("has the unknown status \"%1\"").arg(status));
    entry.status = *parsedStatus;
    entry.createdAt = date(createdAtIndex, text(createdAtIndex));
    entry.updatedAt = date(updatedAtIndex, text(updatedAtIndex));
    if (known[reviewDateIndex] && known[reviewDateIndex]->text != "null")
        entry.reviewDate = date(reviewDateIndex, text(reviewDateIndex));
    dates.createdAt = raw(createdAtIndex);
    dates.updatedAt = raw(updatedAtIndex);
    dates.reviewDate = entry.reviewDate ? raw(reviewDateIndex) : QByteArray();
    record.bytes = encode(entry, record.unknownMembers, path, dates);
    record.bytesRead = true;
    return record;
}

// A record's last line, and what stands between two records, as our writer lays them out.
const QByteArray recordClosing = QByteArrayLiteral("\n") + recordIndent + '}';
const QByteArray recordsMeet = recordClosing + JournalRecord::recordGap + recordIndent + "{\n";

// The key a record's text names on its own line, as our writer lays a
// record out; a guess that is only ever checked against the record's bytes.
std::optional<QString> keyOnItsLine(QByteArrayView record)
{
    static const QByteArray keyAt = QByteArrayLiteral("\n        \"key\": ");
    static const QByteArrayMatcher keyMatcher(keyAt);
    const qsizetype found = keyMatcher.indexIn(record);
    if (found < 0)
        return std::nullopt;
    const qsizetype start = found + keyAt.size();
    qsizetype end = record.indexOf('\n', start);
    if (end < 0)
        return std::nullopt;
    if (end > start && record.at(end - 1) == ',')
        --end;
    return JsonText::stringValue(record.sliced(start, end - start));
}

// Deeper than a record of the file may nest, as part of the file's list:
// counted roughly (a bracket in a string counts), which only sends a
// record to the whole file's reading.
bool mayNestTooDeep(QByteArrayView record)
{
    qsizetype opened = 0;
    for (const char c : record)
        opened += c == '{' || c == '[';
    return opened >= JsonText::maxNesting;
}

} // namespace

QList<JournalRecord> JournalRecord::decodeFile(const QByteArray &text, const QString &path)
{
    RecordList list;
    const std::optional<QList<QByteArray>> elements = JsonText::arrayElements(text);
    if (!elements) {
        // Not a list as ours reads it: Qt's reader says why, or takes it.
        const QJsonValue root = StoreFile::parse(text, path);
        if (!root.isArray())
            throw notRecords(path);
        const QJsonArray array = root.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array.at(i).isObject())
                throw StoreFile::Decoder(path, QStringLiteral("record %1").arg(i + 1))
                    .failure(QStringLiteral("is not an object"));
            list.add(fromObject(array.at(i).toObject(), i, path));
        }
        return std::move(list.records);
    }
    list.reserve(elements->size());
    for (qsizetype i = 0; i < elements->size(); ++i)
        list.add(decodeRecord(elements->at(i), i, path, true));
    return std::move(list.records);
}

std::optional<QByteArrayView> JournalRecord::laidOutRecords(QByteArrayView text)
{
    if (text == emptyFile)
        return QByteArrayView();
    if (!text.startsWith(fileStart) || !text.endsWith(fileEnd))
        return std::nullopt;
    const QByteArrayView records = text.sliced(fileStart.size(), text.size() - fileStart.size() - fileEnd.size());
    if (!records.startsWith(recordIndent + "{\n") || !records.endsWith(recordClosing))
        return std::nullopt;
    return records;
}

qsizetype JournalRecord::laidOutRecordEnd(QByteArrayView records, qsizetype at)
{
    const void *found = ::memmem(records.data() + at, size_t(records.size() - at), recordsMeet.constData(),
                                 size_t(recordsMeet.size()));
    if (!found)
        return records.size();
    return static_cast<const char *>(found) - records.data() + recordClosing.size();
}

bool JournalRecord::endsLaidOutRecord(QByteArrayView records, qsizetype end)
{
    return end == records.size()
        || (end >= recordClosing.size() && records.sliced(end - recordClosing.size()).startsWith(recordsMeet));
}

qsizetype JournalRecord::nextLaidOutRecord(QByteArrayView records, qsizetype end)
{
    return end == records.size() ? end : end + recordGap.size();
}

std::optional<QString> JournalRecord::keyLine(QByteArrayView text)
{
    return keyOnItsLine(text);
}

std::optional<JournalRecord> JournalRecord::decodeLaidOut(QByteArrayView text, qsizetype index, const QString &path)
{
    if (mayNestTooDeep(text))
        return std::nullopt;
    try {
        return decodeRecord(text, index, path, false);
    } catch (const StoreError &) {
        return std::nullopt;
    }
}

bool JournalRecord::isWrittenAs(QByteArrayView text) const
{
    // Bytes made from what a file held read back as this record; bytes
    // encoded from an entry set here are not relied on so.
    return bytesRead && bytes.size() == text.size() && QByteArrayView(bytes) == text;
}

const QByteArray &JournalRecord::encoded(const QString &path)
{
    if (bytes.isEmpty()) {
        bytes = encode(entry, unknownMembers, path, {});
        bytesRead = false;
    }
    return bytes;
}

} // namespace qm
