#include "PlistXmlValues.h"

#include "PropertyList.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

namespace qm::PlistXmlValues {

namespace {

void appendBigEndian(QByteArray &bytes, quint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

} // namespace

QDateTime epoch()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

plist_t fromXmlValue(const QByteArray &element)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + element + "</plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
    return node;
}

QByteArray valueText(plist_t node, const char *tag)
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

// libplist keeps a date as a double of seconds from 2001, but its own calls
// take and give 32 bits of whole seconds and microseconds, and its XML reader
// drops a fraction: only a binary list sets and shows the double whole. So a
// date is made from, and read as, a binary list of one date.
plist_t dateFromSeconds(double seconds)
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

std::optional<double> dateSeconds(plist_t node)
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

namespace {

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
        epoch().addSecs(qint64(whole)).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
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
    plist_t whole = fromXmlValue("<date>" + text.left(dot) + "Z</date>");
    if (!whole)
        return nullptr;
    const auto seconds = dateSeconds(whole);
    plist_free(whole);
    if (!seconds)
        return nullptr;
    return dateFromSeconds(*seconds + QByteArray("0." + digits).toDouble());
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// Whether a number the conversion found out of range lies past the largest
// double rather than below the least: where its first digit that is not 0
// stands, moved by its exponent.
bool pastLargest(std::string_view number, bool hexadecimal)
{
    const char exponentMark = hexadecimal ? 'p' : 'e';
    qint64 wholeDigits = 0;
    qint64 zerosAfterPoint = 0;
    bool point = false;
    bool significant = false;
    size_t at = 0;
    for (; at < number.size(); ++at) {
        const char c = char(std::tolower(static_cast<unsigned char>(number[at])));
        if (c == exponentMark)
            break;
        if (c == '.') {
            point = true;
        } else if (!significant && c == '0') {
            zerosAfterPoint += point ? 1 : 0;
        } else {
            significant = true;
            wholeDigits += point ? 0 : 1;
        }
    }
    qint64 exponent = 0;
    bool negative = false;
    if (++at < number.size() && (number[at] == '+' || number[at] == '-'))
        negative = number[at++] == '-';
    for (; at < number.size() && exponent < 1'000'000'000; ++at)
        exponent = exponent * 10 + (number[at] - '0');
    const qint64 place = (wholeDigits > 0 ? wholeDigits - 1 : -zerosAfterPoint - 1) * (hexadecimal ? 4 : 1);
    return place + (negative ? -exponent : exponent) > 0;
}

// A real's text read as libplist's reader reads it in the C locale, whatever
// the process's locale (under one that writes "0,5", the C library's
// conversion that libplist uses takes "0.5" for 0): blanks, a sign, decimal
// or hexadecimal digits with a point and an exponent, or "inf", "infinity"
// or "nan"; what follows is not read, and a text that starts with none of
// them is 0. Past the largest double is an infinity, below the least 0.
double realFromText(QByteArrayView text)
{
    const char *first = text.data();
    const char *last = first + text.size();
    while (first < last && isBlank(*first))
        ++first;
    bool negative = false;
    if (first < last && (*first == '+' || *first == '-'))
        negative = *first++ == '-';
    auto format = std::chars_format::general;
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')
        && (std::isxdigit(static_cast<unsigned char>(first[2])) || first[2] == '.')) {
        first += 2;
        format = std::chars_format::hex;
    }
    double value = 0;
    if (first == last || *first == '-' || *first == '+')
        return 0; // no number, so no sign either
    const auto [end, error] = std::from_chars(first, last, value, format);
    if (error == std::errc::invalid_argument)
        return 0;
    if (error == std::errc::result_out_of_range)
        value = pastLargest(std::string_view(first, size_t(end - first)), format == std::chars_format::hex)
            ? std::numeric_limits<double>::infinity()
            : 0.0;
    return negative ? -value : value;
}

// A real as libplist writes it in the C locale ("%.17g", zero as "0.0", the
// infinities as "+infinity" and "-infinity"), whatever the process's locale,
// and -0 as "-0.0", which libplist writes as 0.
QByteArray realText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "+infinity" : "-infinity";
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
    return QByteArray(text, written.ptr - text);
}

// An integer's text without the zeros that lead its digits: "0755" is 755,
// as other readers take it, where libplist's would take it for octal. None
// when there are no such zeros, or the text is not decimal digits (after
// blanks and a sign).
std::optional<QByteArray> withoutLeadingZeros(QByteArrayView text)
{
    QByteArrayView digits = trimmed(text);
    QByteArray sign;
    if (!digits.isEmpty() && (digits.front() == '-' || digits.front() == '+')) {
        sign = digits.first(1).toByteArray();
        digits = digits.sliced(1);
    }
    if (digits.size() < 2 || digits.front() != '0'
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    while (digits.size() > 1 && digits.front() == '0')
        digits = digits.sliced(1);
    return sign + digits.toByteArray();
}

// Where the content of the element `name` that opens at `at` starts ("<real>",
// or "<real" with blanks or attributes before its ">"); -1 for any other tag,
// an element that closes itself included, and -2 when no ">" follows at all.
qsizetype contentStart(const QByteArray &bytes, qsizetype at, QByteArrayView name)
{
    const QByteArrayView rest(bytes.constData() + at, bytes.size() - at);
    if (!rest.startsWith('<') || !rest.sliced(1).startsWith(name) || rest.size() <= name.size() + 1)
        return -1;
    const char after = rest[name.size() + 1];
    if (after == '>')
        return at + name.size() + 2;
    if (!isBlank(after))
        return -1;
    const qsizetype close = bytes.indexOf('>', at);
    if (close < 0)
        return -2;
    if (bytes[close - 1] == '/')
        return -1;
    return close + 1;
}

// The values of an XML list that libplist's reader would read wrong: a
// real, which it reads with the C library's conversion in the process's
// locale; a date's fraction of a second, which it drops. Each is stood in
// for by a text no list holds (a random marker and its number) and made
// anew once libplist has read the rest. An integer written with leading
// zeros is written without them for it. An element whose text holds markup
// or an entity is left to libplist, as no list writer spells a number so.
struct XmlStandIns {
    enum class Kind { real, date };
    QByteArray xml;
    QByteArray marker;
    QList<std::pair<Kind, QByteArray>> values;
    bool changed = false;

    static XmlStandIns of(const QByteArray &bytes)
    {
        XmlStandIns found;
        qsizetype copied = 0;
        // Replaces the bytes from `from` to `to` with `text`.
        auto replace = [&](qsizetype from, qsizetype to, QByteArrayView text) {
            found.xml += QByteArrayView(bytes.constData() + copied, from - copied);
            found.xml += text;
            copied = to;
            found.changed = true;
        };
        auto standIn = [&](Kind kind, qsizetype from, qsizetype to, QByteArrayView text) {
            if (found.marker.isEmpty())
                found.marker = "qm-value-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
                    + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '-';
            replace(from, to, "<string>" + found.marker + QByteArray::number(found.values.size()) + "</string>");
            found.values.append({kind, text.toByteArray()});
        };
        qsizetype at = 0;
        while ((at = bytes.indexOf('<', at)) >= 0) {
            const QByteArrayView rest(bytes.constData() + at, bytes.size() - at);
            if (rest.startsWith("<!--")) {
                at = bytes.indexOf("-->", at + 4);
            } else if (rest.startsWith("<![CDATA[")) {
                at = bytes.indexOf("]]>", at + 9);
            } else {
                QByteArrayView name;
                qsizetype start = -1;
                for (const QByteArrayView tag : {QByteArrayView("real"), QByteArrayView("date"), QByteArrayView("integer")}) {
                    if ((start = contentStart(bytes, at, tag)) != -1) {
                        name = tag;
                        break;
                    }
                }
                if (start == -2)
                    break; // nothing after it is a whole element
                if (start < 0) {
                    ++at;
                    continue;
                }
                const qsizetype end = bytes.indexOf("</" + name.toByteArray(), start);
                const qsizetype close = end < 0 ? -1 : bytes.indexOf('>', end);
                if (close < 0)
                    break;
                const QByteArrayView text(bytes.constData() + start, end - start);
                if (!text.contains('<') && !text.contains('&')) {
                    if (name == "real") {
                        standIn(Kind::real, at, close + 1, text);
                    } else if (name == "date") {
                        if (text.contains('.'))
                            standIn(Kind::date, at, close + 1, trimmed(text));
                    } else if (const auto decimal = withoutLeadingZeros(text)) {
                        replace(start, end, *decimal);
                    }
                }
                at = close + 1;
                continue;
            }
            if (at < 0)
                break;
        }
        if (found.changed)
            found.xml += QByteArrayView(bytes.constData() + copied, bytes.size() - copied);
        return found;
    }

    // The value a marker stands for, made anew; null for any other node.
    plist_t valueFor(plist_t node) const
    {
        if (plist_get_node_type(node) != PLIST_STRING)
            return nullptr;
        char *value = nullptr;
        plist_get_string_val(node, &value);
        const QByteArray text(value);
        std::free(value);
        if (marker.isEmpty() || !text.startsWith(marker))
            return nullptr;
        bool ok = false;
        const qsizetype index = text.mid(marker.size()).toLongLong(&ok);
        if (!ok || index < 0 || index >= values.size())
            return nullptr;
        const auto &[kind, written] = values.at(index);
        if (kind == Kind::real)
            return plist_new_real(realFromText(written));
        if (plist_t node = dateNodeFromFractionText(written))
            return node;
        // Not a form this reads: as libplist reads it.
        if (plist_t node = fromXmlValue("<date>" + written + "</date>"))
            return node;
        return plist_new_date(0, 0);
    }

    void restoreIn(plist_t node) const
    {
        if (plist_get_node_type(node) == PLIST_ARRAY) {
            const uint32_t size = plist_array_get_size(node);
            for (uint32_t i = 0; i < size; ++i) {
                plist_t item = plist_array_get_item(node, i);
                if (plist_t value = valueFor(item))
                    plist_array_set_item(node, value, i);
                else
                    restoreIn(item);
            }
        } else if (plist_get_node_type(node) == PLIST_DICT) {
            for (const auto &[key, item] : PlistNode(node).members()) {
                if (plist_t value = valueFor(item.handle()))
                    plist_dict_set_item(node, key.toUtf8().constData(), value);
                else
                    restoreIn(item.handle());
            }
        }
    }

    plist_t restore(plist_t root) const
    {
        if (!root || values.isEmpty())
            return root;
        if (plist_t value = valueFor(root)) {
            plist_free(root);
            return value;
        }
        restoreIn(root);
        return root;
    }
};

// Every date and real of the tree, in the order XML writes them.
void collectWritten(plist_t node, QList<plist_t> &values)
{
    switch (plist_get_node_type(node)) {
    case PLIST_DATE:
    case PLIST_REAL:
        values.append(node);
        break;
    case PLIST_ARRAY: {
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i)
            collectWritten(plist_array_get_item(node, i), values);
        break;
    }
    case PLIST_DICT:
        for (const auto &member : PlistNode(node).members())
            collectWritten(member.second.handle(), values);
        break;
    default:
        break;
    }
}

} // namespace

plist_t readXml(const QByteArray &bytes)
{
    plist_t root = nullptr;
    const XmlStandIns standIns = XmlStandIns::of(bytes);
    const QByteArray &xml = standIns.changed ? standIns.xml : bytes;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &root);
    return standIns.restore(root);
}

QByteArray writeXml(plist_t root)
{
    char *text = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &text, &length);
    QByteArray result(text, static_cast<qsizetype>(length));
    plist_to_xml_free(text);
    QList<plist_t> values;
    collectWritten(root, values);
    // libplist writes a date's whole seconds, and a real through the C
    // library in the process's locale: each is written again, in the order
    // they stand. No other text holds "<date>" or "<real>": texts and keys
    // are written escaped.
    qsizetype at = 0;
    for (const plist_t value : std::as_const(values)) {
        const bool real = plist_get_node_type(value) == PLIST_REAL;
        const QByteArray open = real ? "<real>" : "<date>";
        at = result.indexOf(open, at);
        if (at < 0)
            break;
        const qsizetype start = at + open.size();
        const qsizetype end = result.indexOf('<', start);
        if (end < 0)
            break;
        QByteArray written;
        if (real) {
            double number = 0;
            plist_get_real_val(value, &number);
            written = realText(number);
        } else if (const double seconds = dateSeconds(value).value_or(0); hasFraction(seconds)) {
            written = xmlDateText(seconds);
        }
        if (!written.isEmpty())
            result.replace(start, end - start, written);
        at = start + (written.isEmpty() ? end - start : written.size());
    }
    return result;
}

} // namespace qm::PlistXmlValues
