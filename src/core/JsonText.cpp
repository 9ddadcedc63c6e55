#include "JsonText.h"

#include <vector>

namespace qm::JsonText {

namespace {

constexpr qsizetype invalid = -1;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipBlanks(QByteArrayView json, qsizetype at)
{
    while (at < json.size() && isBlank(json[at]))
        ++at;
    return at;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Where the UTF-8 sequence that starts at `at` ends; invalid for a sequence
// that is cut, overlong, a surrogate or past U+10FFFF.
qsizetype utf8End(QByteArrayView json, qsizetype at)
{
    const auto lead = static_cast<unsigned char>(json[at]);
    int length = 0;
    char32_t code = 0;
    if (lead < 0x80)
        return at + 1;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return invalid;
    }
    if (json.size() - at < length)
        return invalid;
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(json[at + i]);
        if ((next & 0xc0) != 0x80)
            return invalid;
        code = (code << 6) | (next & 0x3f);
    }
    if ((length == 3 && (code < 0x800 || (code >= 0xd800 && code <= 0xdfff))) || (length == 4 && (code < 0x10000 || code > 0x10ffff)))
        return invalid;
    return at + length;
}

// Where the string that opens at `at` ends, past its closing quote.
qsizetype stringEnd(QByteArrayView json, qsizetype at)
{
    if (at >= json.size() || json[at] != '"')
        return invalid;
    ++at;
    while (at < json.size()) {
        const auto c = static_cast<unsigned char>(json[at]);
        if (c == '"')
            return at + 1;
        if (c < 0x20)
            return invalid;
        if (c == '\\') {
            if (++at >= json.size())
                return invalid;
            const char escaped = json[at];
            if (escaped == 'u') {
                if (json.size() - at < 5)
                    return invalid;
                for (int i = 1; i <= 4; ++i) {
                    if (hexValue(json[at + i]) < 0)
                        return invalid;
                }
                at += 5;
            } else if (escaped == '"' || escaped == '\\' || escaped == '/' || escaped == 'b' || escaped == 'f'
                       || escaped == 'n' || escaped == 'r' || escaped == 't') {
                ++at;
            } else {
                return invalid;
            }
        } else {
            at = utf8End(json, at);
            if (at == invalid)
                return invalid;
        }
    }
    return invalid;
}

qsizetype digitsEnd(QByteArrayView json, qsizetype at)
{
    while (at < json.size() && isDigit(json[at]))
        ++at;
    return at;
}

// Where the number that starts at `at` ends: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
qsizetype numberEnd(QByteArrayView json, qsizetype at)
{
    if (at < json.size() && json[at] == '-')
        ++at;
    if (at >= json.size() || !isDigit(json[at]))
        return invalid;
    at = json[at] == '0' ? at + 1 : digitsEnd(json, at);
    if (at < json.size() && json[at] == '.') {
        const qsizetype fraction = at + 1;
        at = digitsEnd(json, fraction);
        if (at == fraction)
            return invalid;
    }
    if (at < json.size() && (json[at] == 'e' || json[at] == 'E')) {
        ++at;
        if (at < json.size() && (json[at] == '+' || json[at] == '-'))
            ++at;
        const qsizetype exponent = at;
        at = digitsEnd(json, exponent);
        if (at == exponent)
            return invalid;
    }
    return at;
}

qsizetype wordEnd(QByteArrayView json, qsizetype at, QByteArrayView word)
{
    return json.sliced(at).startsWith(word) ? at + word.size() : invalid;
}

// Where the member name, its colon and the blanks after it end, from `at`
// (blanks before the name skipped).
qsizetype nameEnd(QByteArrayView json, qsizetype at)
{
    at = stringEnd(json, skipBlanks(json, at));
    if (at == invalid)
        return invalid;
    at = skipBlanks(json, at);
    if (at >= json.size() || json[at] != ':')
        return invalid;
    return at + 1;
}

// Where the value that starts at `at` (blanks before it skipped) ends. Walks
// nested objects and arrays with a stack of its own, never recursing.
qsizetype valueEnd(QByteArrayView json, qsizetype at)
{
    std::vector<char> open; // the closing bracket of each object or array we are in
    for (;;) {
        // A value starts here.
        at = skipBlanks(json, at);
        if (at >= json.size())
            return invalid;
        const char c = json[at];
        if (c == '{' || c == '[') {
            if (open.size() >= size_t(maxNesting))
                return invalid;
            const char close = c == '{' ? '}' : ']';
            at = skipBlanks(json, at + 1);
            if (at < json.size() && json[at] == close) {
                ++at;
            } else {
                open.push_back(close);
                if (close == '}' && (at = nameEnd(json, at)) == invalid)
                    return invalid;
                continue;
            }
        } else if (c == '"') {
            at = stringEnd(json, at);
        } else if (c == '-' || isDigit(c)) {
            at = numberEnd(json, at);
        } else if (c == 't') {
            at = wordEnd(json, at, "true");
        } else if (c == 'f') {
            at = wordEnd(json, at, "false");
        } else if (c == 'n') {
            at = wordEnd(json, at, "null");
        } else {
            return invalid;
        }
        if (at == invalid)
            return invalid;
        // A value ended: the next member or element, or the end of what holds it.
        for (;;) {
            if (open.empty())
                return at;
            at = skipBlanks(json, at);
            if (at >= json.size())
                return invalid;
            if (json[at] == ',') {
                ++at;
                if (open.back() == '}' && (at = nameEnd(json, at)) == invalid)
                    return invalid;
                break;
            }
            if (json[at] != open.back())
                return invalid;
            open.pop_back();
            ++at;
        }
    }
}

// The values of the object or array that `json` is, each as its text, with
// the names of an object's; none when `json` is not one such value.
std::optional<QList<Member>> partsOf(QByteArrayView json, char opening, bool checked = false)
{
    const char closing = opening == '{' ? '}' : ']';
    qsizetype at = skipBlanks(json, 0);
    if (at >= json.size() || json[at] != opening)
        return std::nullopt;
    // Checked whole first: a fault anywhere refuses it, however deep.
    if (!checked) {
        const qsizetype end = valueEnd(json, at);
        if (end == invalid || skipBlanks(json, end) != json.size())
            return std::nullopt;
    }
    QList<Member> parts;
    at = skipBlanks(json, at + 1);
    if (json[at] == closing)
        return parts;
    for (;;) {
        Member part;
        if (opening == '{') {
            const qsizetype start = skipBlanks(json, at);
            const qsizetype nameClose = stringEnd(json, start);
            part.name = *stringValue(json.sliced(start, nameClose - start));
            at = nameEnd(json, at);
        }
        const qsizetype start = skipBlanks(json, at);
        at = valueEnd(json, start);
        part.text = json.sliced(start, at - start).toByteArray();
        parts.append(std::move(part));
        at = skipBlanks(json, at);
        if (json[at] == closing)
            return parts;
        ++at; // the comma
    }
}

} // namespace

std::optional<QList<Member>> objectMembers(QByteArrayView json)
{
    return partsOf(json, '{');
}

std::optional<QList<Member>> checkedObjectMembers(QByteArrayView json)
{
    return partsOf(json, '{', true);
}

std::optional<QList<QByteArray>> arrayElements(QByteArrayView json)
{
    const auto parts = partsOf(json, '[');
    if (!parts)
        return std::nullopt;
    QList<QByteArray> elements;
    elements.reserve(parts->size());
    for (const Member &part : *parts)
        elements.append(part.text);
    return elements;
}

std::optional<QString> stringValue(QByteArrayView json)
{
    const qsizetype start = skipBlanks(json, 0);
    const qsizetype end = stringEnd(json, start);
    if (end == invalid || skipBlanks(json, end) != json.size())
        return std::nullopt;
    QString text;
    text.reserve(end - start);
    qsizetype run = start + 1; // the start of the plain bytes not yet taken
    for (qsizetype at = start + 1; at < end - 1;) {
        if (json[at] != '\\') {
            ++at;
            continue;
        }
        text += QString::fromUtf8(json.sliced(run, at - run));
        const char escaped = json[at + 1];
        switch (escaped) {
        case 'b': text += QLatin1Char('\b'); break;
        case 'f': text += QLatin1Char('\f'); break;
        case 'n': text += QLatin1Char('\n'); break;
        case 'r': text += QLatin1Char('\r'); break;
        case 't': text += QLatin1Char('\t'); break;
        case 'u': {
            char16_t unit = 0;
            for (int i = 2; i <= 5; ++i)
                unit = char16_t((unit << 4) | hexValue(json[at + i]));
            // A lone surrogate is kept as the unit it names.
            text += QChar(unit);
            at += 4;
            break;
        }
        default: text += QLatin1Char(escaped); break; // " \ /
        }
        at += 2;
        run = at;
    }
    text += QString::fromUtf8(json.sliced(run, end - 1 - run));
    return text;
}

bool isValue(QByteArrayView json)
{
    const qsizetype end = valueEnd(json, 0);
    return end != invalid && skipBlanks(json, end) == json.size();
}

} // namespace qm::JsonText
