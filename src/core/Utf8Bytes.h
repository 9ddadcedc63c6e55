#pragma once

#include <QByteArray>
#include <QStringView>

#include <algorithm>
#include <cstring>

namespace qm::Utf8Bytes {

// Appends bytes behind what `out` holds: a plain copy, where QByteArray's
// own append takes its general insert's path for each of the many short
// pieces a large file is written in.
inline void appendBytes(QByteArray &out, const char *bytes, qsizetype size)
{
    const qsizetype from = out.size();
    out.resize(from + size);
    std::memcpy(out.data() + from, bytes, size_t(size));
}

// Appends `point` in UTF-8's form. A surrogate's value takes the three-byte
// form of its range, so bytes keep the order of the values they stand for.
inline void append(QByteArray &out, char32_t point)
{
    if (point < 0x80) {
        out.append(char(point));
        return;
    }
    char bytes[4];
    qsizetype size = 0;
    if (point < 0x800) {
        bytes[size++] = char(0xc0 | (point >> 6));
    } else if (point < 0x10000) {
        bytes[size++] = char(0xe0 | (point >> 12));
        bytes[size++] = char(0x80 | ((point >> 6) & 0x3f));
    } else {
        bytes[size++] = char(0xf0 | (point >> 18));
        bytes[size++] = char(0x80 | ((point >> 12) & 0x3f));
        bytes[size++] = char(0x80 | ((point >> 6) & 0x3f));
    }
    bytes[size++] = char(0x80 | (point & 0x3f));
    appendBytes(out, bytes, size);
}

// Appends text known to be ASCII, a byte a character, in one go.
inline void appendAscii(QByteArray &out, QStringView ascii)
{
    const qsizetype from = out.size();
    out.resize(from + ascii.size());
    std::transform(ascii.utf16(), ascii.utf16() + ascii.size(), out.data() + from,
                   [](char16_t unit) { return char(unit); });
}

} // namespace qm::Utf8Bytes
