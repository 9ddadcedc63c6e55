#include "TextMerge.h"

#include <QList>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace qm::TextMerge {

namespace {

// Letters, digits and marks run together into one word; each other
// character (a space, a line break, a sign) is a unit of its own, and so is
// each character of a script written without spaces.
bool joinsWord(char32_t point)
{
    if (point == '_')
        return true;
    switch (QChar::category(point)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        break;
    }
    if (!QChar::isLetterOrNumber(point))
        return false;
    switch (QChar::script(point)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
        return false;
    default:
        return true;
    }
}

// Two characters that would read as one word, or run two sentences
// together, if nothing stood between them.
bool glue(QChar before, QChar after)
{
    if (before.isSpace() || after.isSpace())
        return false;
    // Scripts written without spaces need none between two texts.
    const auto spaceless = [](QChar c) { return c.isLetterOrNumber() && !joinsWord(c.unicode()); };
    return !spaceless(before) && !spaceless(after);
}

// A position a word cannot be cut at: a caret there may be inside one.
bool insideWord(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return false;
    const QChar before = text.at(at - 1);
    const QChar after = text.at(at);
    // Halves of one character, or two characters of one word.
    if (before.isHighSurrogate() || after.isLowSurrogate())
        return true;
    const auto point = [](QChar c) { return c.isSurrogate() ? char32_t('a') : char32_t(c.unicode()); };
    return joinsWord(point(before)) && joinsWord(point(after));
}

struct Token {
    qsizetype start;
    qsizetype size;
};

QList<Token> tokens(QStringView text)
{
    QList<Token> out;
    qsizetype word = -1;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype width = 1;
        char32_t point = text.at(at).unicode();
        if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
            width = 2;
        }
        if (joinsWord(point)) {
            if (word < 0)
                word = at;
        } else {
            if (word >= 0)
                out.append(Token{word, at - word});
            word = -1;
            out.append(Token{at, width});
        }
        at += width;
    }
    if (word >= 0)
        out.append(Token{word, at - word});
    return out;
}

// One text's tokens, and where each begins.
struct Tokenized {
    QStringView text;
    QList<Token> list;

    explicit Tokenized(QStringView t) : text(t), list(tokens(t)) {}
    qsizetype size() const { return list.size(); }
    QStringView at(qsizetype i) const { return text.sliced(list.at(i).start, list.at(i).size); }
    // The character where token `i` begins; the text's end past the last.
    qsizetype offset(qsizetype i) const { return i < list.size() ? list.at(i).start : text.size(); }
    QStringView span(qsizetype from, qsizetype to) const { return text.sliced(offset(from), offset(to) - offset(from)); }
};

// Tokens [baseStart, baseEnd) of one text became [otherStart, otherEnd) of the other.
struct Hunk {
    qsizetype baseStart;
    qsizetype baseEnd;
    qsizetype otherStart;
    qsizetype otherEnd;
    bool isInsertion() const { return baseStart == baseEnd; }
};

// Past this many differences, what lies between the common start and end is
// taken as one change: the answer stays right, only coarser.
constexpr qsizetype mostEdits = 1000;

QList<Hunk> diff(const Tokenized &a, const Tokenized &b)
{
    qsizetype prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a.at(prefix) == b.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix
           && a.at(a.size() - 1 - suffix) == b.at(b.size() - 1 - suffix))
        ++suffix;
    const qsizetype n = a.size() - prefix - suffix;
    const qsizetype m = b.size() - prefix - suffix;
    if (n == 0 && m == 0)
        return {};
    const Hunk whole{prefix, prefix + n, prefix, prefix + m};
    if (n == 0 || m == 0)
        return {whole};

    // The shortest edit script, found by walking diagonals (Myers), kept
    // step by step to trace the matches back.
    const qsizetype limit = std::min(n + m, mostEdits);
    const qsizetype offset = limit + 1;
    std::vector<qsizetype> v(std::size_t(2 * limit + 3), 0);
    std::vector<std::vector<qsizetype>> trace;
    const auto same = [&](qsizetype x, qsizetype y) { return a.at(prefix + x) == b.at(prefix + y); };
    bool found = false;
    for (qsizetype d = 0; d <= limit && !found; ++d) {
        trace.push_back(v);
        for (qsizetype k = -d; k <= d; k += 2) {
            qsizetype x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                       : v[offset + k - 1] + 1;
            qsizetype y = x - k;
            while (x < n && y < m && same(x, y)) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= n && y >= m) {
                found = true;
                break;
            }
        }
    }
    if (!found)
        return {whole};

    std::vector<std::pair<qsizetype, qsizetype>> matches;
    qsizetype x = n;
    qsizetype y = m;
    for (qsizetype d = qsizetype(trace.size()) - 1; d >= 0; --d) {
        const std::vector<qsizetype> &before = trace[std::size_t(d)];
        const qsizetype k = x - y;
        const qsizetype previousK = (k == -d || (k != d && before[offset + k - 1] < before[offset + k + 1])) ? k + 1
                                                                                                          : k - 1;
        const qsizetype previousX = d == 0 ? 0 : before[offset + previousK];
        const qsizetype previousY = d == 0 ? 0 : previousX - previousK;
        while (x > previousX && y > previousY) {
            --x;
            --y;
            matches.emplace_back(x, y);
        }
        x = previousX;
        y = previousY;
    }
    std::reverse(matches.begin(), matches.end());

    QList<Hunk> hunks;
    qsizetype ax = 0;
    qsizetype by = 0;
    for (const auto &[mx, my] : matches) {
        if (mx > ax || my > by)
            hunks.append(Hunk{prefix + ax, prefix + mx, prefix + by, prefix + my});
        ax = mx + 1;
        by = my + 1;
    }
    if (ax < n || by < m)
        hunks.append(Hunk{prefix + ax, prefix + n, prefix + by, prefix + m});
    return hunks;
}

qsizetype commonPrefix(QStringView a, QStringView b)
{
    const qsizetype most = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < most && a.at(i) == b.at(i))
        ++i;
    return i;
}

qsizetype commonSuffix(QStringView a, QStringView b, qsizetype most)
{
    most = std::min({most, a.size(), b.size()});
    qsizetype i = 0;
    while (i < most && a.at(a.size() - 1 - i) == b.at(b.size() - 1 - i))
        ++i;
    return i;
}

// What the texts share at their start and end, cut back to whole words so
// that no word is split between a shared part and a changed one.
struct Shared {
    qsizetype prefix = 0;
    qsizetype suffix = 0;
};

Shared shared(std::initializer_list<QStringView> texts)
{
    const QStringView first = *texts.begin();
    qsizetype prefix = first.size();
    qsizetype shortest = first.size();
    for (const QStringView text : texts) {
        prefix = std::min(prefix, commonPrefix(first, text));
        shortest = std::min(shortest, text.size());
    }
    const auto cutsWord = [&texts](auto at) {
        for (const QStringView text : texts) {
            if (insideWord(text, at(text)))
                return true;
        }
        return false;
    };
    while (prefix > 0 && cutsWord([prefix](QStringView) { return prefix; }))
        --prefix;
    qsizetype suffix = shortest - prefix;
    for (const QStringView text : texts)
        suffix = std::min(suffix, commonSuffix(first, text, shortest - prefix));
    while (suffix > 0 && cutsWord([suffix](QStringView text) { return text.size() - suffix; }))
        --suffix;
    return Shared{prefix, suffix};
}

QStringView middle(QStringView text, const Shared &cut)
{
    return text.sliced(cut.prefix, text.size() - cut.prefix - cut.suffix);
}

// A caret in `before`'s middle, carried into `after`'s.
qsizetype carryMiddle(QStringView before, qsizetype position, QStringView after)
{
    const Tokenized a(before);
    const Tokenized b(after);
    qsizetype delta = 0;
    for (const Hunk &hunk : diff(a, b)) {
        const qsizetype start = a.offset(hunk.baseStart);
        const qsizetype end = a.offset(hunk.baseEnd);
        const qsizetype otherStart = b.offset(hunk.otherStart);
        const qsizetype otherEnd = b.offset(hunk.otherEnd);
        if (position <= start)
            return position + delta;
        if (position < end)
            return otherStart + std::min(position - start, otherEnd - otherStart);
        delta += (otherEnd - otherStart) - (end - start);
    }
    return position + delta;
}

} // namespace

qsizetype carryCaret(const QString &before, qsizetype position, const QString &after)
{
    position = std::clamp<qsizetype>(position, 0, before.size());
    if (before == after)
        return position;
    const Shared cut = shared({before, after});
    if (position <= cut.prefix)
        return position;
    if (position > before.size() - cut.suffix)
        return after.size() - (before.size() - position);
    const qsizetype carried = carryMiddle(middle(before, cut), position - cut.prefix, middle(after, cut));
    return std::clamp<qsizetype>(cut.prefix + carried, 0, after.size());
}

Merged merge(const QString &base, const QString &theirs, const QString &typed, qsizetype typedCaret)
{
    typedCaret = std::clamp<qsizetype>(typedCaret, 0, typed.size());
    // Only one side changed, or both alike.
    if (theirs == base || theirs == typed)
        return Merged{typed, typedCaret};
    if (typed == base)
        return Merged{theirs, carryCaret(typed, typedCaret, theirs)};

    const Shared cut = shared({base, theirs, typed});
    const Tokenized b(middle(base, cut));
    const Tokenized t(middle(theirs, cut));
    const Tokenized y(middle(typed, cut));
    const QList<Hunk> theirHunks = diff(b, t);
    const QList<Hunk> typedHunks = diff(b, y);

    QString text;
    text.reserve(theirs.size() + typed.size() - base.size() + 2);
    text.append(QStringView(typed).first(cut.prefix));
    // Where each part of the typed middle went, for the caret.
    struct Piece {
        qsizetype typedStart;
        qsizetype typedEnd;
        qsizetype start;
        bool typedText;
    };
    std::vector<Piece> pieces;
    const auto put = [&](QStringView part, qsizetype typedStart, qsizetype typedEnd, bool typedText) {
        pieces.push_back(Piece{typedStart, typedEnd, text.size() - cut.prefix, typedText});
        text.append(part);
    };

    qsizetype i = 0;
    qsizetype j = 0;
    qsizetype at = 0;          // the next base token not yet written
    qsizetype theirDelta = 0;  // their tokens less base tokens, before `at`
    qsizetype typedDelta = 0;
    while (i < theirHunks.size() || j < typedHunks.size()) {
        // The next change in base order; an insertion goes before a change
        // that starts where it is.
        bool theirsFirst = j >= typedHunks.size();
        if (!theirsFirst && i < theirHunks.size()) {
            const Hunk &h = theirHunks.at(i);
            const Hunk &g = typedHunks.at(j);
            theirsFirst = h.baseStart < g.baseStart
                || (h.baseStart == g.baseStart && (h.isInsertion() || !g.isInsertion()));
        }
        const Hunk &first = theirsFirst ? theirHunks.at(i) : typedHunks.at(j);
        qsizetype start = first.baseStart;
        qsizetype end = first.baseEnd;
        qsizetype theirCount = 0;
        qsizetype typedCount = 0;
        qsizetype theirGrowth = 0;
        qsizetype typedGrowth = 0;
        const auto take = [&](const Hunk &h, bool theirSide) {
            end = std::max(end, h.baseEnd);
            const qsizetype growth = (h.otherEnd - h.otherStart) - (h.baseEnd - h.baseStart);
            if (theirSide) {
                ++theirCount;
                theirGrowth += growth;
                ++i;
            } else {
                ++typedCount;
                typedGrowth += growth;
                ++j;
            }
        };
        take(first, theirsFirst);
        // Both sides changing the same words: one region, both texts in it.
        const auto touches = [&](const Hunk &h) {
            if (start == end)
                return h.isInsertion() && h.baseStart == start;
            return h.isInsertion() ? h.baseStart > start && h.baseStart < end : h.baseStart < end;
        };
        for (bool grew = true; grew;) {
            grew = false;
            if (i < theirHunks.size() && touches(theirHunks.at(i))) {
                take(theirHunks.at(i), true);
                grew = true;
            }
            if (j < typedHunks.size() && touches(typedHunks.at(j))) {
                take(typedHunks.at(j), false);
                grew = true;
            }
        }

        // What no side changed before the region, as typed.
        put(b.span(at, start), y.offset(at + typedDelta), y.offset(start + typedDelta), true);
        const qsizetype typedStart = y.offset(start + typedDelta);
        const qsizetype typedEnd = y.offset(end + typedDelta + typedGrowth);
        const QStringView theirPart = t.span(start + theirDelta, end + theirDelta + theirGrowth);
        const QStringView typedPart = y.span(start + typedDelta, end + typedDelta + typedGrowth);
        if (typedCount == 0) {
            put(theirPart, typedStart, typedEnd, false);
        } else if (theirCount == 0 || theirPart == typedPart) {
            put(typedPart, typedStart, typedEnd, true);
        } else {
            // Both stand, each once: the file's, then the typed. Words that
            // would run together are kept apart, by a blank line where the
            // region is whole lines, else by a space.
            const bool lineStart = text.isEmpty() || text.back() == QLatin1Char('\n');
            put(theirPart, typedStart, typedStart, false);
            if (!theirPart.isEmpty() && !typedPart.isEmpty() && glue(theirPart.back(), typedPart.front())) {
                const QStringView rest = b.span(end, b.size());
                const bool lineEnd = (rest.isEmpty() && cut.suffix == 0) || (!rest.isEmpty() && rest.front() == u'\n')
                    || (rest.isEmpty() && typed.at(typed.size() - cut.suffix) == QLatin1Char('\n'));
                text.append(lineStart && lineEnd ? QStringLiteral("\n\n") : QStringLiteral(" "));
            }
            put(typedPart, typedStart, typedEnd, true);
        }
        at = end;
        theirDelta += theirGrowth;
        typedDelta += typedGrowth;
    }
    put(b.span(at, b.size()), y.offset(at + typedDelta), y.text.size(), true);
    const qsizetype middleEnd = text.size();
    text.append(QStringView(typed).last(cut.suffix));

    qsizetype caret = 0;
    if (typedCaret <= cut.prefix) {
        caret = typedCaret;
    } else if (typedCaret > typed.size() - cut.suffix) {
        caret = text.size() - (typed.size() - typedCaret);
    } else {
        const qsizetype in = typedCaret - cut.prefix;
        std::optional<qsizetype> found;
        for (const bool typedText : {true, false}) {
            for (const Piece &piece : pieces) {
                if (piece.typedText == typedText && piece.typedStart <= in && in <= piece.typedEnd) {
                    found = piece.start + (typedText ? in - piece.typedStart : 0);
                    break;
                }
            }
            if (found)
                break;
        }
        caret = cut.prefix + found.value_or(middleEnd - cut.prefix);
    }
    return Merged{text, std::clamp<qsizetype>(caret, 0, text.size())};
}

} // namespace qm::TextMerge
