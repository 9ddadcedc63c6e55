#include "BaselineReader.h"

#include <QStringDecoder>

#include <array>

namespace qm {

namespace {
constexpr char16_t byteOrderMark = 0xFEFF;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Drops the space between tokens of a step's text that is kept to be read
// again, as the step would skip it: a file padded inside an entry, after a
// bracket or before a colon is then never held whole. The text starts at a
// token, outside any string; what lies inside strings stays as it is.
void dropSpaceBetweenTokens(QByteArray &text)
{
    char *const begin = text.data();
    const char *const end = begin + text.size();
    char *out = begin;
    bool inString = false;
    for (const char *at = begin; at < end; ++at) {
        const char c = *at;
        if (inString) {
            *out++ = c;
            if (c == '\\' && at + 1 < end)
                *out++ = *++at;
            else if (c == '"')
                inString = false;
        } else if (!isSpace(c)) {
            *out++ = c;
            inString = c == '"';
        }
    }
    text.truncate(out - begin);
}
} // namespace

// A cursor over the text at hand. Every read says whether the text has the
// expected form; one that ran past what is at hand also marks the cursor
// short, as more text may yet complete it.
class BaselineReader::Cursor {
public:
    explicit Cursor(QByteArrayView text) : m_at(text.data()), m_end(text.data() + text.size()) {}

    const char *position() const { return m_at; }
    bool isShort() const { return m_short; }
    void resetShort() { m_short = false; }

    // The four characters JSON counts as space, as the document reader does.
    void skipSpace()
    {
        while (m_at < m_end && isSpace(*m_at))
            ++m_at;
    }

    bool take(char c)
    {
        skipSpace();
        if (m_at == m_end)
            return ranShort();
        if (*m_at != c)
            return false;
        ++m_at;
        return true;
    }

    // Only space is left at hand.
    bool atEnd()
    {
        skipSpace();
        return m_at == m_end;
    }

    // A string's text, escapes undone, into `out` (emptied first). Escaped
    // surrogates and byte-order marks are left to the document reader, whose
    // handling of them is its own; so are raw control characters.
    bool string(QString &out)
    {
        out.resize(0);
        if (!take('"'))
            return false;
        for (;;) {
            const char *run = m_at;
            bool ascii = true;
            while (m_at < m_end && *m_at != '"' && *m_at != '\\' && static_cast<unsigned char>(*m_at) >= 0x20) {
                ascii &= static_cast<unsigned char>(*m_at) < 0x80;
                ++m_at;
            }
            if (m_at == m_end)
                return ranShort();
            if (static_cast<unsigned char>(*m_at) < 0x20)
                return false;
            if (!append(out, QByteArrayView(run, m_at - run), ascii))
                return false;
            if (*m_at++ == '"')
                return true;
            if (m_at == m_end)
                return ranShort();
            switch (*m_at++) {
            case '"': out.append(QLatin1Char('"')); break;
            case '\\': out.append(QLatin1Char('\\')); break;
            case '/': out.append(QLatin1Char('/')); break;
            case 'b': out.append(QLatin1Char('\b')); break;
            case 'f': out.append(QLatin1Char('\f')); break;
            case 'n': out.append(QLatin1Char('\n')); break;
            case 'r': out.append(QLatin1Char('\r')); break;
            case 't': out.append(QLatin1Char('\t')); break;
            case 'u': {
                if (m_end - m_at < 4)
                    return ranShort();
                char16_t code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexDigit(*m_at++);
                    if (digit < 0)
                        return false;
                    code = char16_t(code * 16 + digit);
                }
                if (QChar::isSurrogate(code) || code == byteOrderMark)
                    return false;
                out.append(QChar(code));
                break;
            }
            default:
                return false;
            }
        }
    }

private:
    bool ranShort()
    {
        m_short = true;
        return false;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Raw text between escapes: valid UTF-8, decoded straight behind what
    // `out` holds (never more UTF-16 units than bytes).
    static bool append(QString &out, QByteArrayView run, bool ascii)
    {
        if (run.isEmpty())
            return true;
        if (ascii) {
            out.append(QLatin1StringView(run.data(), run.size()));
            return true;
        }
        const qsizetype start = out.size();
        out.resize(start + run.size());
        QStringDecoder decode(QStringDecoder::Utf8,
                              QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QChar *end = decode.appendToBuffer(out.data() + start, run);
        out.truncate(end - out.constData());
        return !decode.hasError() && !QStringView(out).sliced(start).contains(QChar(byteOrderMark));
    }

    const char *m_at;
    const char *m_end;
    bool m_short = false;
};

bool BaselineReader::readEntry(Cursor &in, QString &name, GrantSnapshotEntry &entry)
{
    // The members in the order the app writes them, each at most once.
    enum Member { appName, fingerprint, identifier, key, lastModified, permission, state, count };
    static const std::array<QString, count> names{
        QStringLiteral("appName"),      QStringLiteral("fingerprint"), QStringLiteral("identifier"),
        QStringLiteral("key"),          QStringLiteral("lastModified"), QStringLiteral("permission"),
        QStringLiteral("state"),
    };
    const std::array<QString *, count> fields{&entry.appName, &entry.fingerprint, &entry.identifier, &entry.key,
                                              nullptr,        &entry.permission,  &entry.state};
    unsigned seen = 0;
    if (!in.take('{'))
        return false;
    do {
        if (!in.string(name) || !in.take(':'))
            return false;
        int member = 0;
        while (member < count && names[size_t(member)] != name)
            ++member;
        if (member == count || (seen & (1U << member)) != 0)
            return false;
        seen |= 1U << member;
        if (member == lastModified) {
            if (!entry.lastModified)
                entry.lastModified.emplace();
            if (!in.string(*entry.lastModified))
                return false;
        } else if (!in.string(*fields[size_t(member)])) {
            return false;
        }
    } while (in.take(','));
    if ((seen & (1U << lastModified)) == 0)
        entry.lastModified.reset();
    constexpr unsigned required = ((1U << count) - 1) & ~(1U << lastModified);
    return in.take('}') && (seen & required) == required;
}

BaselineReader::BaselineReader(Take take) : m_take(std::move(take)) {}

bool BaselineReader::feed(QByteArrayView piece)
{
    if (m_strayed)
        return false;
    m_buffer.append(piece);
    // A step that ran short runs again once the text at hand has doubled,
    // not at every piece: a long text costs its length, not its square.
    if (m_buffer.size() < m_wanted)
        return true;
    return run(false);
}

bool BaselineReader::finish()
{
    return !m_strayed && run(true) && m_step == Step::end && m_buffer.isEmpty();
}

bool BaselineReader::run(bool last)
{
    Cursor in(m_buffer);
    const char *start = m_buffer.constData();
    const char *kept = start;
    for (;;) {
        in.resetShort();
        // Space before a step is never read again: a file padded with it is
        // not held whole for want of its next token.
        in.skipSpace();
        const char *mark = in.position();
        const Outcome outcome = step(in);
        if (outcome == Outcome::strayed || (outcome == Outcome::short_ && last && m_step != Step::end)) {
            m_strayed = true;
            return false;
        }
        if (outcome == Outcome::short_) {
            // A step that ran short is read again from its start; past the
            // end, only space was left.
            kept = m_step == Step::end ? in.position() : mark;
            break;
        }
    }
    m_buffer.remove(0, kept - start);
    dropSpaceBetweenTokens(m_buffer);
    m_wanted = 2 * m_buffer.size();
    return true;
}

BaselineReader::Outcome BaselineReader::step(Cursor &in)
{
    const auto failed = [&in] { return in.isShort() ? Outcome::short_ : Outcome::strayed; };
    switch (m_step) {
    case Step::open:
        if (!in.take('{'))
            return failed();
        m_step = Step::name;
        return Outcome::done;
    case Step::name:
        if (!in.string(m_name) || !in.take(':'))
            return failed();
        if (m_name == QLatin1String("grants") && !m_sawGrants) {
            m_sawGrants = true;
            m_step = Step::grants;
        } else if (m_name == QLatin1String("scannedAt") && !m_sawDate) {
            m_sawDate = true;
            m_step = Step::date;
        } else {
            return Outcome::strayed;
        }
        return Outcome::done;
    case Step::grants:
        if (!in.take('['))
            return failed();
        if (in.take(']')) {
            m_step = Step::afterMember;
            return Outcome::done;
        }
        if (in.isShort())
            return Outcome::short_;
        m_step = Step::entry;
        return Outcome::done;
    case Step::entry: {
        if (!readEntry(in, m_name, m_entry))
            return failed();
        // A copy shares the texts: the taker keeps them or lets them go.
        m_take(GrantSnapshotEntry(m_entry));
        m_step = Step::afterEntry;
        return Outcome::done;
    }
    case Step::afterEntry:
        if (in.take(',')) {
            m_step = Step::entry;
            return Outcome::done;
        }
        if (in.isShort())
            return Outcome::short_;
        if (!in.take(']'))
            return failed();
        m_step = Step::afterMember;
        return Outcome::done;
    case Step::date:
        if (!in.string(m_scannedAt))
            return failed();
        m_step = Step::afterMember;
        return Outcome::done;
    case Step::afterMember:
        if (in.take(',')) {
            m_step = Step::name;
            return Outcome::done;
        }
        if (in.isShort())
            return Outcome::short_;
        if (!in.take('}'))
            return failed();
        if (!m_sawGrants || !m_sawDate)
            return Outcome::strayed;
        m_step = Step::end;
        return Outcome::done;
    case Step::end:
        // Nothing but space may follow.
        return in.atEnd() ? Outcome::short_ : Outcome::strayed;
    }
    return Outcome::strayed;
}

} // namespace qm
