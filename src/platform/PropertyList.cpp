#include "PropertyList.h"

#include <plist/plist.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace qm {

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
QDateTime plistEpoch()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

struct MallocText {
    char *text = nullptr;
    ~MallocText() { std::free(text); }
};

// The node that a property list holding one value in XML gives; null when it
// cannot be read.
plist_t nodeFromXmlValue(const QByteArray &element)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + element + "</plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
    return node;
}

// The text between the value's tags in its XML form ("2100-01-01T00:00:00Z",
// "18446744073709551615").
QByteArray xmlValueText(plist_t node, const char *tag)
{
    plist_t copy = plist_copy(node);
    char *text = nullptr;
    uint32_t length = 0;
    plist_to_xml(copy, &text, &length);
    plist_free(copy);
    const QByteArray xml(text, qsizetype(length));
    plist_to_xml_free(text);
    const QByteArray open = QByteArray("<") + tag + ">";
    const qsizetype start = xml.indexOf(open);
    const qsizetype end = start < 0 ? -1 : xml.indexOf('<', start + open.size());
    return end < 0 ? QByteArray() : xml.mid(start + open.size(), end - start - open.size());
}

void appendBigEndian(QByteArray &bytes, quint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

// libplist keeps a date as a double of seconds from 2001, but its own calls
// take and give 32 bits of whole seconds and microseconds, and its XML reader
// drops a fraction: only a binary list sets and shows the double whole. So a
// date is made from, and read as, a binary list of one date.
plist_t dateNodeFromSeconds(double seconds)
{
    QByteArray bytes("bplist00");
    bytes.append(char(0x33)); // a date: an 8-byte double follows
    quint64 bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    appendBigEndian(bytes, bits, 8);
    bytes.append(char(8)); // the offset table: the one object, at 8
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(1)); // offset width
    bytes.append(char(1)); // reference width
    appendBigEndian(bytes, 1, 8); // objects
    appendBigEndian(bytes, 0, 8); // the top object
    appendBigEndian(bytes, 17, 8); // where the offset table is
    plist_t node = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &node);
    return node;
}

std::optional<double> dateSecondsOf(plist_t node)
{
    plist_t copy = plist_copy(node);
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(copy, &bytes, &length);
    plist_free(copy);
    std::optional<double> seconds;
    if (bytes && length >= 17 && static_cast<unsigned char>(bytes[8]) == 0x33) {
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | static_cast<unsigned char>(bytes[9 + i]);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        seconds = value;
    }
    plist_to_bin_free(bytes);
    return seconds;
}

bool hasFraction(double seconds)
{
    return std::isfinite(seconds) && seconds != std::floor(seconds);
}

// A date in XML with its fraction: three digits when it is whole
// milliseconds ("…00.250Z"), six otherwise ("…00.123456Z").
QByteArray xmlDateText(double seconds)
{
    double whole = std::floor(seconds);
    qint64 micros = std::llround((seconds - whole) * 1e6);
    if (micros >= 1000000) {
        whole += 1;
        micros -= 1000000;
    }
    QByteArray text =
        plistEpoch().addSecs(qint64(whole)).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
    if (micros != 0) {
        text += '.';
        text += micros % 1000 == 0 ? QByteArray::number(micros / 1000).rightJustified(3, '0')
                                   : QByteArray::number(micros).rightJustified(6, '0');
    }
    return text + 'Z';
}

// The date a text with a fraction of a second stands for
// ("2001-01-01T00:00:00.250Z"); null when it is not of that form.
plist_t dateNodeFromFractionText(const QByteArray &text)
{
    const qsizetype dot = text.indexOf('.');
    if (dot < 0 || !text.endsWith('Z'))
        return nullptr;
    const QByteArray digits = text.mid(dot + 1, text.size() - dot - 2);
    if (digits.isEmpty() || std::any_of(digits.cbegin(), digits.cend(), [](char c) { return c < '0' || c > '9'; }))
        return nullptr;
    plist_t whole = nodeFromXmlValue("<date>" + text.left(dot) + "Z</date>");
    if (!whole)
        return nullptr;
    const auto seconds = dateSecondsOf(whole);
    plist_free(whole);
    if (!seconds)
        return nullptr;
    return dateNodeFromSeconds(*seconds + QByteArray("0." + digits).toDouble());
}

// Each date element of an XML list whose text has a fraction, stood in for
// by a text no list holds (a random marker and its number), so that the
// fraction libplist's reader would drop is put back once it has read the rest.
struct FractionalDates {
    QByteArray xml;
    QByteArray marker;
    QList<QByteArray> texts;

    static FractionalDates of(const QByteArray &bytes)
    {
        FractionalDates found;
        qsizetype copied = 0;
        qsizetype at = 0;
        while ((at = bytes.indexOf('<', at)) >= 0) {
            const QByteArrayView rest(bytes.constData() + at, bytes.size() - at);
            if (rest.startsWith("<!--")) {
                at = bytes.indexOf("-->", at + 4);
            } else if (rest.startsWith("<![CDATA[")) {
                at = bytes.indexOf("]]>", at + 9);
            } else if (rest.startsWith("<date>")) {
                const qsizetype start = at + 6;
                const qsizetype end = bytes.indexOf("</date>", start);
                if (end < 0)
                    break;
                const QByteArray text = bytes.mid(start, end - start);
                if (text.contains('.')) {
                    if (found.marker.isEmpty())
                        found.marker = "qm-date-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
                            + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '-';
                    found.xml += QByteArrayView(bytes.constData() + copied, at - copied);
                    found.xml += "<string>" + found.marker + QByteArray::number(found.texts.size()) + "</string>";
                    found.texts.append(text);
                    copied = end + 7;
                }
                at = end + 7;
                continue;
            } else {
                ++at;
                continue;
            }
            if (at < 0)
                break;
        }
        if (!found.texts.isEmpty())
            found.xml += QByteArrayView(bytes.constData() + copied, bytes.size() - copied);
        return found;
    }

    // The date a marker stands for, made anew; null for any other node.
    plist_t dateFor(plist_t node) const
    {
        if (plist_get_node_type(node) != PLIST_STRING)
            return nullptr;
        char *value = nullptr;
        plist_get_string_val(node, &value);
        const QByteArray text(value);
        std::free(value);
        if (!text.startsWith(marker))
            return nullptr;
        bool ok = false;
        const qsizetype index = text.mid(marker.size()).toLongLong(&ok);
        if (!ok || index < 0 || index >= texts.size())
            return nullptr;
        const QByteArray &date = texts.at(index);
        if (plist_t node = dateNodeFromFractionText(date))
            return node;
        // Not a form this reads: as libplist reads it.
        if (plist_t node = nodeFromXmlValue("<date>" + date + "</date>"))
            return node;
        return plist_new_date(0, 0);
    }

    void restoreIn(plist_t node) const
    {
        if (plist_get_node_type(node) == PLIST_ARRAY) {
            const uint32_t size = plist_array_get_size(node);
            for (uint32_t i = 0; i < size; ++i) {
                plist_t item = plist_array_get_item(node, i);
                if (plist_t date = dateFor(item))
                    plist_array_set_item(node, date, i);
                else
                    restoreIn(item);
            }
        } else if (plist_get_node_type(node) == PLIST_DICT) {
            for (const auto &[key, item] : PlistNode(node).members()) {
                if (plist_t date = dateFor(item.handle()))
                    plist_dict_set_item(node, key.toUtf8().constData(), date);
                else
                    restoreIn(item.handle());
            }
        }
    }

    plist_t restore(plist_t root) const
    {
        if (!root)
            return root;
        if (plist_t date = dateFor(root)) {
            plist_free(root);
            return date;
        }
        restoreIn(root);
        return root;
    }
};

// Every date of the tree, in the order XML writes them.
void collectDates(plist_t node, QList<double> &dates)
{
    switch (plist_get_node_type(node)) {
    case PLIST_DATE:
        dates.append(dateSecondsOf(node).value_or(0));
        break;
    case PLIST_ARRAY: {
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i)
            collectDates(plist_array_get_item(node, i), dates);
        break;
    }
    case PLIST_DICT:
        for (const auto &member : PlistNode(node).members())
            collectDates(member.second.handle(), dates);
        break;
    default:
        break;
    }
}

plist_t dateNode(const QDateTime &date)
{
    return dateNodeFromSeconds(double(plistEpoch().msecsTo(date)) / 1000.0);
}

plist_t nodeFromVariant(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), nodeFromVariant(it.value()));
        return dict;
    }
    case QMetaType::QVariantHash: {
        plist_t dict = plist_new_dict();
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), nodeFromVariant(it.value()));
        return dict;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant &item : value.toList())
            plist_array_append_item(array, nodeFromVariant(item));
        return array;
    }
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort: {
        const quint64 number = value.toULongLong();
        // libplist marks an integer past the signed range as unsigned only
        // when it reads one: made from its XML form, it is written back so.
        if (number > quint64(std::numeric_limits<qint64>::max())) {
            if (plist_t node = nodeFromXmlValue("<integer>" + QByteArray::number(number) + "</integer>"))
                return node;
        }
        return plist_new_uint(number);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case QMetaType::QDateTime:
        return dateNode(value.toDateTime());
    default:
        if (value.metaType() == QMetaType::fromType<PlistUid>())
            return plist_new_uid(value.value<PlistUid>().value);
        return plist_new_string(value.toString().toUtf8().constData());
    }
}

// Big-endian unsigned integer of 1 to 8 bytes at offset, if it lies inside the bytes.
std::optional<quint64> readBigEndian(const QByteArray &bytes, quint64 offset, quint64 width)
{
    if (width < 1 || width > 8 || offset > quint64(bytes.size()) || width > quint64(bytes.size()) - offset)
        return std::nullopt;
    quint64 value = 0;
    for (quint64 i = 0; i < width; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[qsizetype(offset + i)]);
    return value;
}

// The fields of a binary list's trailer; none when the bytes are too short
// for one or its offsets cannot be read.
struct BinaryTrailer {
    quint64 start = 0; // where the trailer begins: objects and table lie before it
    quint64 offsetWidth = 0;
    quint64 refWidth = 0;
    quint64 objectCount = 0;
    quint64 topObject = 0;
    quint64 tableOffset = 0;
};

std::optional<BinaryTrailer> binaryTrailer(const QByteArray &bytes)
{
    constexpr quint64 trailerSize = 32;
    const auto size = quint64(bytes.size());
    if (size < 8 + trailerSize)
        return std::nullopt;
    BinaryTrailer trailer;
    trailer.start = size - trailerSize;
    trailer.offsetWidth = static_cast<unsigned char>(bytes[qsizetype(trailer.start + 6)]);
    trailer.refWidth = static_cast<unsigned char>(bytes[qsizetype(trailer.start + 7)]);
    const auto objectCount = readBigEndian(bytes, trailer.start + 8, 8);
    const auto topObject = readBigEndian(bytes, trailer.start + 16, 8);
    const auto tableOffset = readBigEndian(bytes, trailer.start + 24, 8);
    if (trailer.offsetWidth < 1 || trailer.offsetWidth > 8 || !objectCount || !topObject || !tableOffset
        || *tableOffset > trailer.start)
        return std::nullopt;
    trailer.objectCount = *objectCount;
    trailer.topObject = *topObject;
    trailer.tableOffset = *tableOffset;
    return trailer;
}

// Where the contents of the object whose marker is at `offset` start, and
// how many units they hold: the marker's low nibble, or the integer object
// that follows it when that is 15. None when that cannot be read.
std::optional<std::pair<quint64, quint64>> objectContents(const QByteArray &bytes, quint64 offset)
{
    const auto size = quint64(bytes.size());
    if (offset >= size)
        return std::nullopt;
    quint64 length = static_cast<unsigned char>(bytes[qsizetype(offset)]) & 0x0f;
    quint64 start = offset + 1;
    if (length == 0x0f) {
        if (start >= size)
            return std::nullopt;
        const auto lengthMarker = static_cast<unsigned char>(bytes[qsizetype(start)]);
        if ((lengthMarker >> 4) != 0x1 || (lengthMarker & 0x0f) > 3)
            return std::nullopt;
        const quint64 width = quint64(1) << (lengthMarker & 0x0f);
        const auto value = readBigEndian(bytes, start + 1, width);
        if (!value)
            return std::nullopt;
        length = *value;
        start += 1 + width;
    }
    return std::pair<quint64, quint64>(start, length);
}

// libplist 2.2 aborts on an assertion when a text it hands out holds a NUL,
// which a binary list can encode. Looks through every string object the
// offset table names; any structure this cannot follow is left to libplist,
// which refuses it itself. Objects of a sound list never overlap, so texts
// longer than the whole file together are refused too: that keeps this pass
// linear on a file whose offsets all point into one long text.
bool binaryListHasUnsafeText(const QByteArray &bytes)
{
    const auto trailer = binaryTrailer(bytes);
    if (!trailer)
        return false;
    const auto size = quint64(bytes.size());
    const quint64 count = std::min(trailer->objectCount, (trailer->start - trailer->tableOffset) / trailer->offsetWidth);

    const char *data = bytes.constData();
    quint64 textBytes = 0;
    for (quint64 i = 0; i < count; ++i) {
        const auto offset =
            readBigEndian(bytes, trailer->tableOffset + i * trailer->offsetWidth, trailer->offsetWidth);
        if (!offset || *offset >= trailer->start)
            continue;
        const int kind = static_cast<unsigned char>(data[*offset]) >> 4;
        if (kind != 0x5 && kind != 0x6 && kind != 0x7) // ASCII, UTF-16, UTF-8
            continue;
        const auto contents = objectContents(bytes, *offset);
        if (!contents)
            continue;
        const auto [start, length] = *contents;
        const quint64 unit = kind == 0x6 ? 2 : 1;
        if (start > size || length > (size - start) / unit)
            continue;
        textBytes += length * unit;
        if (textBytes > size)
            return true;
        if (unit == 1) {
            if (std::memchr(data + start, 0, length) != nullptr)
                return true;
        } else {
            for (quint64 at = start; at < start + 2 * length; at += 2) {
                if (data[at] == 0 && data[at + 1] == 0)
                    return true;
            }
        }
    }
    return false;
}

// Where `needle` next starts at or after `from`, or the end.
qsizetype findFrom(const QByteArray &bytes, const char *needle, qsizetype from)
{
    const qsizetype at = bytes.indexOf(needle, from);
    return at < 0 ? bytes.size() : at;
}

// Whether elements of an XML document nest deeper than `limit`, found
// without building anything. libplist parses and frees recursively, so a
// deep file would overflow the stack. Counts on the safe side: a tag whose
// end is unclear counts as an opening one, so only odd files are overcounted.
bool xmlNestsDeeperThan(const QByteArray &bytes, int limit)
{
    const qsizetype size = bytes.size();
    const char *data = bytes.constData();
    int depth = 0;
    qsizetype at = 0;
    while ((at = bytes.indexOf('<', at)) >= 0) {
        ++at;
        if (at >= size)
            break;
        if (data[at] == '/') {
            depth = std::max(0, depth - 1);
            at = findFrom(bytes, ">", at);
        } else if (data[at] == '?') {
            at = findFrom(bytes, "?>", at);
        } else if (QByteArrayView(data + at, size - at).startsWith("!--")) {
            at = findFrom(bytes, "-->", at + 3);
        } else if (QByteArrayView(data + at, size - at).startsWith("![CDATA[")) {
            at = findFrom(bytes, "]]>", at + 8);
        } else if (data[at] == '!') {
            at = findFrom(bytes, ">", at);
        } else {
            // An opening tag, unless it closes itself: "/>" outside any quotes.
            bool quoted = false;
            qsizetype end = at;
            for (; end < size && data[end] != '>'; ++end) {
                if (data[end] == '"' || data[end] == '\'')
                    quoted = true;
            }
            const bool closesItself = end < size && !quoted && data[end - 1] == '/';
            if (!closesItself && ++depth > limit)
                return true;
            at = end;
        }
    }
    return false;
}

// Whether the objects of a binary list nest deeper than `limit`, or would
// make more than `maxNodes` nodes: libplist parses an object once for every
// reference to it, so shared arrays multiply, and it parses and frees
// recursively. A writer shares only texts, numbers and such, never arrays or
// dictionaries, so a sound list makes at most one node per reference it
// holds, fewer than its bytes. Walks the object graph without recursion, visiting each
// object once. A structure it cannot follow counts as too deep; libplist
// would refuse it anyway.
bool binaryNestsDeeperThan(const QByteArray &bytes, int limit, quint64 maxNodes)
{
    const auto layout = binaryTrailer(bytes);
    if (!layout)
        return bytes.size() >= 40; // no sound list looks like this
    const quint64 trailer = layout->start;
    const quint64 offsetWidth = layout->offsetWidth;
    const quint64 refWidth = layout->refWidth;
    if (refWidth < 1 || refWidth > 8 || layout->objectCount > (trailer - layout->tableOffset) / offsetWidth
        || layout->topObject >= layout->objectCount)
        return true;

    const auto count = qsizetype(layout->objectCount);
    // The references an object holds: where they start, and how many.
    auto references = [&](quint64 object) -> std::optional<std::pair<quint64, quint64>> {
        const auto offset = readBigEndian(bytes, layout->tableOffset + object * offsetWidth, offsetWidth);
        if (!offset || *offset >= trailer)
            return std::nullopt;
        const int kind = static_cast<unsigned char>(bytes[qsizetype(*offset)]) >> 4;
        if (kind != 0xa && kind != 0xb && kind != 0xc && kind != 0xd)
            return std::pair<quint64, quint64>(0, 0);
        const auto contents = objectContents(bytes, *offset);
        if (!contents)
            return std::nullopt;
        const auto [start, length] = *contents;
        const quint64 refs = kind == 0xd ? 2 * length : length;
        if (length > trailer || start > trailer || refs > (trailer - start) / refWidth)
            return std::nullopt;
        return std::pair<quint64, quint64>(start, refs);
    };

    // Post-order walk: an object's depth and size once all it holds are known.
    enum : quint8 { unseen, open, done };
    std::vector<quint8> state(size_t(count), unseen);
    std::vector<quint32> depthOf(size_t(count), 0);
    std::vector<quint64> nodesOf(size_t(count), 0);
    struct Frame {
        quint64 object;
        quint64 start;
        quint64 refs;
        quint64 next;
    };
    std::vector<Frame> stack;
    auto enter = [&](quint64 object) {
        const auto held = references(object);
        if (!held)
            return false;
        state[object] = open;
        stack.push_back({object, held->first, held->second, 0});
        return true;
    };
    if (!enter(layout->topObject))
        return true;
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next < frame.refs) {
            const auto child = readBigEndian(bytes, frame.start + frame.next * refWidth, refWidth);
            ++frame.next;
            if (!child || *child >= quint64(count) || state[*child] == open)
                return true; // a dangling reference or a cycle
            if (state[*child] == unseen) {
                if (stack.size() >= size_t(limit) || !enter(*child))
                    return true;
            }
            continue;
        }
        quint32 depth = 0;
        quint64 nodes = 1;
        for (quint64 i = 0; i < frame.refs; ++i) {
            const quint64 child = *readBigEndian(bytes, frame.start + i * refWidth, refWidth);
            depth = std::max(depth, depthOf[child]);
            nodes += nodesOf[child];
            if (nodes > maxNodes)
                return true;
        }
        depthOf[frame.object] = depth + 1;
        nodesOf[frame.object] = nodes;
        state[frame.object] = done;
        stack.pop_back();
        if (depth + 1 > quint32(limit))
            return true;
    }
    return false;
}

} // namespace

PlistNode::Type PlistNode::type() const
{
    if (!m_node)
        return Type::none;
    switch (plist_get_node_type(m_node)) {
    case PLIST_BOOLEAN: return Type::boolean;
    case PLIST_UINT: return Type::integer;
    case PLIST_REAL: return Type::real;
    case PLIST_STRING: return Type::string;
    case PLIST_ARRAY: return Type::array;
    case PLIST_DICT: return Type::dictionary;
    case PLIST_DATE: return Type::date;
    case PLIST_DATA: return Type::data;
    case PLIST_UID: return Type::uid;
    default: return Type::none;
    }
}

PlistNode PlistNode::value(const char *key) const
{
    if (!isDictionary())
        return {};
    return PlistNode(plist_dict_get_item(m_node, key));
}

PlistNode PlistNode::value(const QString &key) const
{
    return value(key.toUtf8().constData());
}

QList<std::pair<QString, PlistNode>> PlistNode::members() const
{
    QList<std::pair<QString, PlistNode>> result;
    if (!isDictionary())
        return result;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(m_node, &iter);
    if (!iter)
        return result;
    for (;;) {
        char *key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(m_node, iter, &key, &item);
        MallocText owned{key};
        if (!item)
            break;
        result.append({key ? QString::fromUtf8(key) : QString(), PlistNode(item)});
    }
    std::free(iter);
    return result;
}

qsizetype PlistNode::count() const
{
    if (!isArray())
        return 0;
    return static_cast<qsizetype>(plist_array_get_size(m_node));
}

PlistNode PlistNode::at(qsizetype index) const
{
    if (index < 0 || index >= count())
        return {};
    return PlistNode(plist_array_get_item(m_node, static_cast<uint32_t>(index)));
}

std::optional<QString> PlistNode::toString() const
{
    if (type() != Type::string)
        return std::nullopt;
    MallocText text;
    plist_get_string_val(m_node, &text.text);
    return text.text ? QString::fromUtf8(text.text) : QString();
}

std::optional<std::int64_t> PlistNode::toInteger() const
{
    if (type() != Type::integer)
        return std::nullopt;
    uint64_t value = 0;
    plist_get_uint_val(m_node, &value);
    return static_cast<std::int64_t>(value);
}

bool PlistNode::isLargeUnsigned() const
{
    if (type() != Type::integer)
        return false;
    uint64_t value = 0;
    plist_get_uint_val(m_node, &value);
    // The same bits stand for a negative number or a large unsigned one:
    // only the written form tells them apart.
    return value > uint64_t(std::numeric_limits<int64_t>::max()) && !xmlValueText(m_node, "integer").startsWith('-');
}

std::optional<bool> PlistNode::toBool() const
{
    if (type() != Type::boolean)
        return std::nullopt;
    uint8_t value = 0;
    plist_get_bool_val(m_node, &value);
    return value != 0;
}

std::optional<double> PlistNode::toReal() const
{
    if (type() != Type::real)
        return std::nullopt;
    double value = 0;
    plist_get_real_val(m_node, &value);
    return value;
}

std::optional<QByteArray> PlistNode::toData() const
{
    if (type() != Type::data)
        return std::nullopt;
    MallocText bytes;
    uint64_t length = 0;
    plist_get_data_val(m_node, &bytes.text, &length);
    if (!bytes.text)
        return QByteArray();
    return QByteArray(bytes.text, static_cast<qsizetype>(length));
}

std::optional<QDateTime> PlistNode::toDate() const
{
    const auto seconds = dateSeconds();
    if (!seconds)
        return std::nullopt;
    return plistEpoch().addMSecs(std::llround(*seconds * 1000.0));
}

std::optional<double> PlistNode::dateSeconds() const
{
    if (type() != Type::date)
        return std::nullopt;
    return dateSecondsOf(m_node);
}

QVariant PlistNode::toVariant() const
{
    switch (type()) {
    case Type::none: return {};
    case Type::boolean: return *toBool();
    case Type::integer:
        if (isLargeUnsigned())
            return QVariant::fromValue<quint64>(quint64(*toInteger()));
        return QVariant::fromValue<qint64>(*toInteger());
    case Type::real: return *toReal();
    case Type::string: return *toString();
    case Type::date: return *toDate();
    case Type::data: return *toData();
    case Type::uid: {
        uint64_t value = 0;
        plist_get_uid_val(m_node, &value);
        return QVariant::fromValue(PlistUid{value});
    }
    case Type::array: {
        QVariantList list;
        const qsizetype n = count();
        list.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            list.append(at(i).toVariant());
        return list;
    }
    case Type::dictionary: {
        QVariantMap map;
        for (const auto &[key, node] : members())
            map.insert(key, node.toVariant());
        return map;
    }
    }
    return {};
}

PropertyList::~PropertyList()
{
    if (m_root)
        plist_free(m_root);
}

PropertyList &PropertyList::operator=(PropertyList &&other) noexcept
{
    if (this != &other) {
        if (m_root)
            plist_free(m_root);
        m_root = std::exchange(other.m_root, nullptr);
    }
    return *this;
}

PropertyList PropertyList::parse(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max())
        return {};
    plist_t root = nullptr;
    const auto length = static_cast<uint32_t>(bytes.size());
    if (plist_is_binary(bytes.constData(), length)) {
        if (binaryListHasUnsafeText(bytes) || binaryNestsDeeperThan(bytes, maxNesting, quint64(bytes.size()) + 1))
            return {};
        plist_from_bin(bytes.constData(), length, &root);
    } else {
        // No XML document may hold a NUL, and libplist would carry it into a text (see above).
        if (bytes.contains('\0') || xmlNestsDeeperThan(bytes, maxNesting))
            return {};
        const FractionalDates fractional = FractionalDates::of(bytes);
        if (fractional.texts.isEmpty()) {
            plist_from_xml(bytes.constData(), length, &root);
        } else {
            plist_from_xml(fractional.xml.constData(), uint32_t(fractional.xml.size()), &root);
            root = fractional.restore(root);
        }
    }
    return PropertyList(root);
}

bool PropertyList::isBinary(const QByteArray &bytes)
{
    return plist_is_binary(bytes.constData(), uint32_t(std::min<qsizetype>(bytes.size(), 8)));
}

PropertyList::FileResult PropertyList::readFile(const QString &path, qint64 maxBytes)
{
    FileResult result;
    FileReadResult file = readRegularFile(path, maxBytes);
    result.status = file.status;
    if (!file.ok())
        return result;
    result.plist = parse(file.bytes);
    result.malformed = result.plist.isNull();
    return result;
}

PropertyList PropertyList::fromVariant(const QVariant &value)
{
    return PropertyList(nodeFromVariant(value));
}

PropertyList PropertyList::dictionary()
{
    return PropertyList(plist_new_dict());
}

PropertyList PropertyList::array()
{
    return PropertyList(plist_new_array());
}

PropertyList PropertyList::date(double seconds)
{
    return PropertyList(dateNodeFromSeconds(seconds));
}

PropertyList PropertyList::copyOf(PlistNode node)
{
    return node.isNull() ? PropertyList() : PropertyList(plist_copy(node.handle()));
}

void PropertyList::setMember(const QString &key, PropertyList value)
{
    if (!root().isDictionary() || value.isNull())
        return;
    plist_dict_set_item(m_root, key.toUtf8().constData(), std::exchange(value.m_root, nullptr));
}

void PropertyList::append(PropertyList value)
{
    if (!root().isArray() || value.isNull())
        return;
    plist_array_append_item(m_root, std::exchange(value.m_root, nullptr));
}

QByteArray PropertyList::toXml() const
{
    if (!m_root)
        return {};
    char *text = nullptr;
    uint32_t length = 0;
    plist_to_xml(m_root, &text, &length);
    QByteArray result(text, static_cast<qsizetype>(length));
    plist_to_xml_free(text);
    QList<double> dates;
    collectDates(m_root, dates);
    if (std::none_of(dates.cbegin(), dates.cend(), hasFraction))
        return result;
    // libplist writes whole seconds: each date with a fraction is written
    // again, in the order the dates stand. No other text holds "<date>":
    // texts and keys are written escaped.
    qsizetype at = 0;
    for (const double seconds : std::as_const(dates)) {
        at = result.indexOf("<date>", at);
        if (at < 0)
            break;
        const qsizetype start = at + 6;
        const qsizetype end = result.indexOf("</date>", start);
        if (end < 0)
            break;
        if (hasFraction(seconds)) {
            const QByteArray text = xmlDateText(seconds);
            result.replace(start, end - start, text);
            at = start + text.size();
        } else {
            at = end;
        }
    }
    return result;
}

QByteArray PropertyList::toBinary() const
{
    if (!m_root)
        return {};
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(m_root, &bytes, &length);
    QByteArray result(bytes, static_cast<qsizetype>(length));
    plist_to_bin_free(bytes);
    return result;
}

} // namespace qm
