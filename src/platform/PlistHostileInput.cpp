#include "PlistHostileInput.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace qm::PlistHostileInput {

namespace {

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

// Where `needle` next starts at or after `from`, or the end.
qsizetype findFrom(const QByteArray &bytes, const char *needle, qsizetype from)
{
    const qsizetype at = bytes.indexOf(needle, from);
    return at < 0 ? bytes.size() : at;
}

} // namespace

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

} // namespace qm::PlistHostileInput
