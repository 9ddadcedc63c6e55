#include "PlistXmlValues.h"

#include "PropertyList.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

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
        if (plist_t node = fromXmlValue("<date>" + date + "</date>"))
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
        dates.append(dateSeconds(node).value_or(0));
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

} // namespace

plist_t readXml(const QByteArray &bytes)
{
    plist_t root = nullptr;
    const FractionalDates fractional = FractionalDates::of(bytes);
    if (fractional.texts.isEmpty()) {
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    } else {
        plist_from_xml(fractional.xml.constData(), uint32_t(fractional.xml.size()), &root);
        root = fractional.restore(root);
    }
    return root;
}

QByteArray writeXml(plist_t root)
{
    char *text = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &text, &length);
    QByteArray result(text, static_cast<qsizetype>(length));
    plist_to_xml_free(text);
    QList<double> dates;
    collectDates(root, dates);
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

} // namespace qm::PlistXmlValues
