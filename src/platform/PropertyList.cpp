/*
 * Wraps libplist trees in an owning list and borrowed node views, and converts both ways between
 * them and Qt values. Bytes enter through parse(), which screens them before any tree is built;
 * the typed getters, members() and at() then read nodes without taking ownership. fromVariant()
 * builds a tree recursively, and toVariant() walks one back. The XML path, dates and the test for
 * large unsigned integers go through PlistXmlValues, while the binary form goes straight to
 * libplist. Views share the list's nodes, so they must not be used after the list is destroyed or
 * assigned over.
 */
#include "PropertyList.h"

#include "PlistHostileInput.h"
#include "PlistXmlValues.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qm {

namespace {

// Frees what libplist allocates for its caller, on each way out of a scope. A null pointer is
// fine, since free() ignores it.
struct MallocText {
    char *text = nullptr;
    ~MallocText() { std::free(text); }
};

// Counts whole milliseconds from the epoch, so a date 250 ms after it becomes 0.25 and one before
// it becomes negative.
plist_t dateNode(const QDateTime &date)
{
    return PlistXmlValues::dateFromSeconds(double(PlistXmlValues::epoch().msecsTo(date)) / 1000.0);
}

// Recurses through containers. Each child is handed to its container, so the caller owns only the
// returned node and frees the whole tree through it.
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
    // Members are added in the hash's own order, which is not sorted; a map gives them in key
    // order.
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
        // A negative number goes in as its 64-bit pattern: -1 is stored as 2^64 - 1, and
        // toInteger() casts it back to -1.
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort: {
        const quint64 number = value.toULongLong();
        // libplist marks an integer past the signed range as unsigned only
        // when it reads one: made from its XML form, it is written back so.
        if (number > quint64(std::numeric_limits<qint64>::max())) {
            if (plist_t node = PlistXmlValues::fromXmlValue("<integer>" + QByteArray::number(number) + "</integer>"))
                return node;
        }
        return plist_new_uint(number);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // The length is passed along, so zero bytes inside the data are kept.
        return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case QMetaType::QDateTime:
        return dateNode(value.toDateTime());
    default:
        // The id of a custom type is only known at run time, so it cannot be a case label and is
        // compared here, before the fallback to text.
        if (value.metaType() == QMetaType::fromType<PlistUid>())
            return plist_new_uid(value.value<PlistUid>().value);
        return plist_new_string(value.toString().toUtf8().constData());
    }
}

} // namespace

// A null node and a kind not listed here both give none. The getters test this first, so they can
// be called on a null node and simply return no value.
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

// A null node is no dictionary either, so lookups can be chained: value("a").value("b") is null
// when "a" is absent.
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
        // Takes the key before the test for the end, so that it is freed on each pass; the QString
        // below is a copy and outlives it.
        MallocText owned{key};
        if (!item)
            break;
        result.append({key ? QString::fromUtf8(key) : QString(), PlistNode(item)});
    }
    // The iterator is the caller's to free; the loop leaves only by break, so this line is always
    // reached.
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
    // count() is 0 for anything but an array, so this one test also covers a null node or another
    // type, and it comes before the index is narrowed to 32 bits.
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

// With all 64 bits set, the written form is "-1" for a negative number and "18446744073709551615"
// for a large one; only the second gives true. Values up to 2^63 - 1 fail the first test, so no
// XML is made for them.
bool PlistNode::isLargeUnsigned() const
{
    if (type() != Type::integer)
        return false;
    uint64_t value = 0;
    plist_get_uint_val(m_node, &value);
    // The same bits stand for a negative number or a large unsigned one:
    // only the written form tells them apart.
    return value > uint64_t(std::numeric_limits<int64_t>::max()) && !PlistXmlValues::valueText(m_node, "integer").startsWith('-');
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
    // Holds raw bytes here, not text: they may contain zeros, so the size comes from length.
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
    // Rounds to the nearest millisecond: 0.2506 s gives 251, where a plain cast would give 250.
    return PlistXmlValues::epoch().addMSecs(std::llround(*seconds * 1000.0));
}

std::optional<double> PlistNode::dateSeconds() const
{
    if (type() != Type::date)
        return std::nullopt;
    return PlistXmlValues::dateSeconds(m_node);
}

QVariant PlistNode::toVariant() const
{
    switch (type()) {
    case Type::none: return {};
    case Type::boolean: return *toBool();
    case Type::integer:
        // Must be asked before the signed reading: 2^63 comes out of toInteger() as -2^63, and the
        // cast to quint64 restores it.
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
        // The map sorts by key, so the stored order is lost here; members() keeps it.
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
    // Without this test, assigning a list to itself would free its tree and then keep the dangling
    // pointer.
    if (this != &other) {
        if (m_root)
            plist_free(m_root);
        m_root = std::exchange(other.m_root, nullptr);
    }
    return *this;
}

PropertyList PropertyList::parse(const QByteArray &bytes)
{
    // The upper bound keeps the size within the 32-bit length that libplist takes.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max())
        return {};
    plist_t root = nullptr;
    const auto length = static_cast<uint32_t>(bytes.size());
    if (plist_is_binary(bytes.constData(), length)) {
        // These checks read the raw bytes, so they must come before plist_from_bin(), which builds
        // the tree.
        if (PlistHostileInput::binaryListHasUnsafeText(bytes)
            || PlistHostileInput::binaryNestsDeeperThan(bytes, maxNesting, quint64(bytes.size()) + 1))
            return {};
        plist_from_bin(bytes.constData(), length, &root);
    } else {
        // No XML document may hold a NUL, and libplist would carry it into a text
        // (see PlistHostileInput).
        if (bytes.contains('\0') || PlistHostileInput::xmlNestsDeeperThan(bytes, maxNesting))
            return {};
        root = PlistXmlValues::readXml(bytes);
    }
    return PropertyList(root);
}

bool PropertyList::isBinary(const QByteArray &bytes)
{
    // The size is clipped before it is narrowed: 2^32 + 4 bytes would otherwise be passed as 4.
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
    // Set only after a successful read, so a failed read shows in status alone. An empty file
    // reads well but parses to null, and so counts as malformed.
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
    return PropertyList(PlistXmlValues::dateFromSeconds(seconds));
}

PropertyList PropertyList::copyOf(PlistNode node)
{
    return node.isNull() ? PropertyList() : PropertyList(plist_copy(node.handle()));
}

void PropertyList::setMember(const QString &key, PropertyList value)
{
    // On this early return the value still owns its tree, and its destructor frees it. A null
    // value leaves an existing member as it was.
    if (!root().isDictionary() || value.isNull())
        return;
    // The dictionary owns the tree from here on; emptying value keeps its destructor from freeing
    // it a second time.
    plist_dict_set_item(m_root, key.toUtf8().constData(), std::exchange(value.m_root, nullptr));
}

void PropertyList::append(PropertyList value)
{
    if (!root().isArray() || value.isNull())
        return;
    // Ownership passes to the array in the same way as in setMember().
    plist_array_append_item(m_root, std::exchange(value.m_root, nullptr));
}

QByteArray PropertyList::toXml() const
{
    if (!m_root)
        return {};
    return PlistXmlValues::writeXml(m_root);
}

QByteArray PropertyList::toBinary() const
{
    if (!m_root)
        return {};
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(m_root, &bytes, &length);
    // Copies the bytes, so libplist's buffer can be released right after.
    QByteArray result(bytes, static_cast<qsizetype>(length));
    plist_to_bin_free(bytes);
    return result;
}

} // namespace qm
