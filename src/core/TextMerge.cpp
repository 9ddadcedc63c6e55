#include "TextMerge.h"

#include <QList>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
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

// Tokens as numbers, equal tokens alike, so that the diff compares integers.
struct Numbered {
    std::vector<int> a;
    std::vector<int> b;
    int kinds = 0;
};

Numbered numbered(const Tokenized &a, const Tokenized &b)
{
    // A table of its own, open addressing over a plain hash of the UTF-16
    // units, as large as the distinct tokens need: a long note has hundreds
    // of thousands of tokens, most of them short and few of them distinct.
    Numbered out;
    std::vector<QStringView> kinds;
    std::vector<std::uint32_t> hashes;
    std::size_t capacity = 1024;
    std::vector<int> table(capacity, -1);
    const auto place = [&](std::uint32_t hash, QStringView token) {
        std::size_t slot = hash & (capacity - 1);
        while (table[slot] >= 0 && (hashes[std::size_t(table[slot])] != hash || kinds[std::size_t(table[slot])] != token))
            slot = (slot + 1) & (capacity - 1);
        return slot;
    };
    const auto number = [&](const Tokenized &text, std::vector<int> &into) {
        into.reserve(std::size_t(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QStringView token = text.at(i);
            std::uint32_t hash = 2166136261u;
            for (const QChar c : token)
                hash = (hash ^ c.unicode()) * 16777619u;
            std::size_t slot = place(hash, token);
            if (table[slot] < 0) {
                if (2 * (kinds.size() + 1) > capacity) {
                    capacity *= 2;
                    table.assign(capacity, -1);
                    for (std::size_t kind = 0; kind < kinds.size(); ++kind)
                        table[place(hashes[kind], kinds[kind])] = int(kind);
                    slot = place(hash, token);
                }
                table[slot] = int(kinds.size());
                kinds.push_back(token);
                hashes.push_back(hash);
            }
            into.push_back(table[slot]);
        }
    };
    number(a, out.a);
    number(b, out.b);
    out.kinds = int(kinds.size());
    return out;
}

// The tokens both texts keep, as pairs of positions, found without a cap on
// the differences: a change of any size is seen as what it is, so a change
// the other copy made inside it is never taken for a conflict over the whole.
//
// Each stretch is compared by the shortest edit script (Myers, in linear
// space, from both ends), which is exact. Where that search grows past
// `expensive` steps without meeting (a long note changed in many places),
// the tokens that occur once in each side of the stretch, in their longest
// run in order, are matched instead, and what lies between them compared
// again the same way, so that such a note costs about its length. A stretch
// with no such token is cut where the search got furthest and each part
// compared alone: the matches stay as fine as the texts' own, only no longer
// the fewest possible, and a whole note rewritten word by word costs about
// its length times `expensive`.
class Differ {
public:
    Differ(const std::vector<int> &a, const std::vector<int> &b, int kinds)
        : m_a(a), m_b(b), m_countA(std::size_t(kinds), 0), m_countB(std::size_t(kinds), 0),
          m_placeB(std::size_t(kinds), 0)
    {
    }

    std::vector<std::pair<qsizetype, qsizetype>> matches()
    {
        m_stack.push_back(Range{0, qsizetype(m_a.size()), 0, qsizetype(m_b.size()), true});
        while (!m_stack.empty()) {
            Range range = m_stack.back();
            m_stack.pop_back();
            solve(range);
        }
        // In A's order: each token of A has one partner at most.
        std::vector<qsizetype> partner(m_a.size(), -1);
        for (const auto &[x, y] : m_matches)
            partner[std::size_t(x)] = y;
        m_matches.clear();
        for (std::size_t x = 0; x < partner.size(); ++x) {
            if (partner[x] >= 0)
                m_matches.emplace_back(qsizetype(x), partner[x]);
        }
        return std::move(m_matches);
    }

private:
    static constexpr qsizetype expensive = 1024;

    struct Range {
        qsizetype a0;
        qsizetype a1;
        qsizetype b0;
        qsizetype b1;
        // A part cut where the search got furthest holds no token once in
        // each that its whole did not: looking again would cost its length
        // for nothing that matters.
        bool anchors;
    };

    // A point the stretch is cut at: on a shortest edit script when exact,
    // else where the search got furthest.
    struct Cut {
        qsizetype x = 0;
        qsizetype y = 0;
        bool exact = false;
    };

    void solve(Range r)
    {
        while (r.a0 < r.a1 && r.b0 < r.b1 && m_a[std::size_t(r.a0)] == m_b[std::size_t(r.b0)])
            m_matches.emplace_back(r.a0++, r.b0++);
        while (r.a0 < r.a1 && r.b0 < r.b1 && m_a[std::size_t(r.a1 - 1)] == m_b[std::size_t(r.b1 - 1)])
            m_matches.emplace_back(--r.a1, --r.b1);
        if (r.a0 == r.a1 || r.b0 == r.b1)
            return;
        const Cut cut = bisect(r);
        if (cut.exact || !r.anchors || !anchor(r))
            split(r, cut, cut.exact && r.anchors);
    }

    // Queues the two parts of `r` on either side of a cut; none leaves the
    // whole stretch one change.
    void split(const Range &r, const Cut &cut, bool anchors)
    {
        if (cut.x + cut.y == 0)
            return;
        m_stack.push_back(Range{r.a0 + cut.x, r.a1, r.b0 + cut.y, r.b1, anchors});
        m_stack.push_back(Range{r.a0, r.a0 + cut.x, r.b0, r.b0 + cut.y, anchors});
    }

    // Matches the tokens found once in each side of `r`, in their longest
    // run in order, and queues what lies between them.
    bool anchor(const Range &r)
    {
        for (qsizetype i = r.a0; i < r.a1; ++i)
            ++m_countA[std::size_t(m_a[std::size_t(i)])];
        for (qsizetype j = r.b0; j < r.b1; ++j) {
            const auto t = std::size_t(m_b[std::size_t(j)]);
            ++m_countB[t];
            m_placeB[t] = j;
        }
        // Candidates in A's order; the longest increasing run of their B
        // places (patience sorting), traced back from its last.
        std::vector<std::pair<qsizetype, qsizetype>> candidates;
        for (qsizetype i = r.a0; i < r.a1; ++i) {
            const auto t = std::size_t(m_a[std::size_t(i)]);
            if (m_countA[t] == 1 && m_countB[t] == 1)
                candidates.emplace_back(i, m_placeB[t]);
        }
        for (qsizetype i = r.a0; i < r.a1; ++i)
            m_countA[std::size_t(m_a[std::size_t(i)])] = 0;
        for (qsizetype j = r.b0; j < r.b1; ++j)
            m_countB[std::size_t(m_b[std::size_t(j)])] = 0;
        if (candidates.empty())
            return false;

        std::vector<std::size_t> tails;
        std::vector<std::ptrdiff_t> before(candidates.size(), -1);
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const auto at = std::lower_bound(tails.begin(), tails.end(), candidates[c].second,
                                             [&](std::size_t t, qsizetype y) { return candidates[t].second < y; });
            if (at != tails.begin())
                before[c] = std::ptrdiff_t(*(at - 1));
            if (at == tails.end())
                tails.push_back(c);
            else
                *at = c;
        }
        qsizetype a1 = r.a1;
        qsizetype b1 = r.b1;
        for (std::ptrdiff_t c = std::ptrdiff_t(tails.back()); c >= 0; c = before[std::size_t(c)]) {
            const auto [x, y] = candidates[std::size_t(c)];
            m_stack.push_back(Range{x + 1, a1, y + 1, b1, true});
            m_matches.emplace_back(x, y);
            a1 = x;
            b1 = y;
        }
        m_stack.push_back(Range{r.a0, a1, r.b0, b1, true});
        return true;
    }

    // The shortest edit script's search from both ends, for `expensive` steps
    // at most.
    Cut bisect(const Range &r)
    {
        const qsizetype n = r.a1 - r.a0;
        const qsizetype m = r.b1 - r.b0;
        const qsizetype maxD = (n + m + 1) / 2;
        const qsizetype steps = std::min(maxD, expensive);
        const qsizetype offset = steps + 1;
        const std::size_t length = std::size_t(2 * offset + 1);
        m_forward.assign(length, -1);
        m_backward.assign(length, -1);
        m_forward[std::size_t(offset + 1)] = 0;
        m_backward[std::size_t(offset + 1)] = 0;
        const qsizetype delta = n - m;
        const bool front = delta % 2 != 0;
        const auto a = [&](qsizetype i) { return m_a[std::size_t(r.a0 + i)]; };
        const auto b = [&](qsizetype j) { return m_b[std::size_t(r.b0 + j)]; };
        qsizetype k1start = 0;
        qsizetype k1end = 0;
        qsizetype k2start = 0;
        qsizetype k2end = 0;
        for (qsizetype d = 0; d < steps; ++d) {
            for (qsizetype k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
                const std::size_t at = std::size_t(offset + k1);
                qsizetype x = (k1 == -d || (k1 != d && m_forward[at - 1] < m_forward[at + 1])) ? m_forward[at + 1]
                                                                                             : m_forward[at - 1] + 1;
                qsizetype y = x - k1;
                while (x < n && y < m && a(x) == b(y)) {
                    ++x;
                    ++y;
                }
                m_forward[at] = x;
                if (x > n) {
                    k1end += 2;
                } else if (y > m) {
                    k1start += 2;
                } else if (front) {
                    const qsizetype k2 = offset + delta - k1;
                    if (k2 >= 0 && k2 < qsizetype(length) && m_backward[std::size_t(k2)] != -1
                        && x >= n - m_backward[std::size_t(k2)]) {
                        return Cut{x, y, true};
                    }
                }
            }
            for (qsizetype k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
                const std::size_t at = std::size_t(offset + k2);
                qsizetype x = (k2 == -d || (k2 != d && m_backward[at - 1] < m_backward[at + 1]))
                    ? m_backward[at + 1]
                    : m_backward[at - 1] + 1;
                qsizetype y = x - k2;
                while (x < n && y < m && a(n - x - 1) == b(m - y - 1)) {
                    ++x;
                    ++y;
                }
                m_backward[at] = x;
                if (x > n) {
                    k2end += 2;
                } else if (y > m) {
                    k2start += 2;
                } else if (!front) {
                    const qsizetype k1 = offset + delta - k2;
                    if (k1 >= 0 && k1 < qsizetype(length) && m_forward[std::size_t(k1)] != -1) {
                        const qsizetype x1 = m_forward[std::size_t(k1)];
                        const qsizetype y1 = offset + x1 - k1;
                        if (x1 >= n - x)
                            return Cut{x1, y1, true};
                    }
                }
            }
        }
        // Nothing in common: the whole stretch is one change.
        if (steps == maxD)
            return Cut{0, 0, true};
        // Too far apart for the shortest script at a fair cost: where the
        // forward search reached furthest, inside the stretch.
        qsizetype bestX = 0;
        qsizetype bestY = 0;
        for (qsizetype k1 = -steps; k1 <= steps; ++k1) {
            const qsizetype x = m_forward[std::size_t(offset + k1)];
            const qsizetype y = x - k1;
            if (x < 0 || x > n || y < 0 || y > m || (x == n && y == m))
                continue;
            if (x + y > bestX + bestY) {
                bestX = x;
                bestY = y;
            }
        }
        return Cut{bestX, bestY, false};
    }

    const std::vector<int> &m_a;
    const std::vector<int> &m_b;
    std::vector<int> m_countA;
    std::vector<int> m_countB;
    std::vector<qsizetype> m_placeB;
    std::vector<Range> m_stack;
    std::vector<qsizetype> m_forward;
    std::vector<qsizetype> m_backward;
    std::vector<std::pair<qsizetype, qsizetype>> m_matches;
};

// Whether a stretch of tokens [from, to) of `text` stands apart from what is
// around it: a space, a line break or the text's end on each side.
int apartness(const Tokenized &text, qsizetype from, qsizetype to)
{
    const auto space = [&](qsizetype i) { return text.at(i).front().isSpace(); };
    const bool before = from == 0 || space(from - 1) || (from < to && space(from));
    const bool after = to == text.size() || space(to) || (from < to && space(to - 1));
    return int(before) + int(after);
}

// Text added or taken out where the tokens around it repeat it may be put a
// few tokens earlier or later alike ("B1> <" added after a "<" is "<B1> "
// added before it): each goes where it stands apart best, so that what two
// copies add at one place starts and ends where their own words do.
void slide(const Tokenized &a, const Tokenized &b, QList<Hunk> &hunks)
{
    constexpr qsizetype farthest = 64;
    for (qsizetype h = 0; h < hunks.size(); ++h) {
        Hunk &hunk = hunks[h];
        const bool inserted = hunk.isInsertion();
        if (!inserted && hunk.otherStart != hunk.otherEnd)
            continue;
        const qsizetype lowest = h > 0 ? hunks.at(h - 1).baseEnd : 0;
        const qsizetype highest = h + 1 < hunks.size() ? hunks.at(h + 1).baseStart : a.size();
        // The side whose tokens the stretch is, and where it lies there.
        const Tokenized &side = inserted ? b : a;
        const qsizetype from = inserted ? hunk.otherStart : hunk.baseStart;
        const qsizetype to = inserted ? hunk.otherEnd : hunk.baseEnd;
        qsizetype earliest = 0;
        while (-earliest < farthest && hunk.baseStart + earliest > lowest
               && side.at(to - 1 + earliest) == side.at(from - 1 + earliest))
            --earliest;
        qsizetype latest = 0;
        while (latest < farthest && hunk.baseEnd + latest < highest && side.at(from + latest) == side.at(to + latest))
            ++latest;
        qsizetype best = 0;
        int bestApart = apartness(side, from, to);
        for (qsizetype shift = earliest; shift <= latest; ++shift) {
            const int apart = apartness(side, from + shift, to + shift);
            if (apart > bestApart) {
                best = shift;
                bestApart = apart;
            }
        }
        hunk.baseStart += best;
        hunk.baseEnd += best;
        hunk.otherStart += best;
        hunk.otherEnd += best;
    }
    // Moved up to its neighbour, a change is one with it.
    qsizetype kept = 0;
    for (qsizetype h = 0; h < hunks.size(); ++h) {
        if (kept > 0 && hunks.at(kept - 1).baseEnd == hunks.at(h).baseStart) {
            hunks[kept - 1].baseEnd = hunks.at(h).baseEnd;
            hunks[kept - 1].otherEnd = hunks.at(h).otherEnd;
        } else {
            hunks[kept++] = hunks.at(h);
        }
    }
    hunks.resize(kept);
}

QList<Hunk> diff(const Tokenized &a, const Tokenized &b)
{
    const Numbered numbers = numbered(a, b);
    const std::vector<std::pair<qsizetype, qsizetype>> matches
        = Differ(numbers.a, numbers.b, numbers.kinds).matches();
    QList<Hunk> hunks;
    qsizetype ax = 0;
    qsizetype by = 0;
    for (const auto &[mx, my] : matches) {
        if (mx > ax || my > by)
            hunks.append(Hunk{ax, mx, by, my});
        ax = mx + 1;
        by = my + 1;
    }
    if (ax < a.size() || by < b.size())
        hunks.append(Hunk{ax, a.size(), by, b.size()});
    slide(a, b, hunks);
    return hunks;
}

// Where two insertions at one place go, and in which order.
struct Placement {
    // Tokens later (earlier when negative) than where the diffs put them.
    qsizetype shift = 0;
    bool typedFirst = false;
};

// Two texts inserted at one place of base (theirs `h`, the typed `g`) may
// stand a few tokens earlier or later where the tokens around repeat them
// ("<B1> <" and "<A1> <" after a "<" are "<B1> " and "<A1> " before it); and
// either may go first. Taken is the place and order that cuts no one's word:
// no text parted from what it ran on from, before or after, and no space
// put into one, the file's first where both do alike. `written` is the
// text written up to base token `at`, the first unchanged one not yet
// written; `following` tells what follows a base token; `next` is the next
// token either side changed.
template<typename Following>
Placement placeInsertions(const Tokenized &b, const Tokenized &t, const Tokenized &y, const Hunk &h, const Hunk &g,
                          qsizetype at, qsizetype next, QStringView written, const Following &following)
{
    constexpr qsizetype farthest = 16;
    const qsizetype start = h.baseStart;
    const qsizetype shortest = std::min(h.otherEnd - h.otherStart, g.otherEnd - g.otherStart);
    qsizetype earliest = 0;
    while (-earliest < std::min({farthest, start - at, shortest})) {
        const qsizetype k = -earliest + 1;
        const QStringView token = b.at(start - k);
        if (t.at(h.otherEnd - k) != token || y.at(g.otherEnd - k) != token)
            break;
        --earliest;
    }
    qsizetype latest = 0;
    while (latest < std::min({farthest, next - start, shortest})) {
        const QStringView token = b.at(start + latest);
        if (t.at(h.otherStart + latest) != token || y.at(g.otherStart + latest) != token)
            break;
        ++latest;
    }
    const auto runsOn = [](QChar a, QChar c) { return !a.isNull() && !c.isNull() && !a.isSpace() && !c.isSpace(); };
    Placement best;
    int bestCost = std::numeric_limits<int>::max();
    for (qsizetype distance = 0; distance <= std::max(-earliest, latest); ++distance) {
        for (const qsizetype shift : {-distance, distance}) {
            if (shift < earliest || shift > latest)
                continue;
            const qsizetype place = start + shift;
            const QStringView ahead = place > at ? b.span(at, place) : written;
            const QChar last = ahead.isEmpty() ? QChar() : ahead.back();
            const QStringView rest = following(place);
            const QChar then = rest.isEmpty() ? QChar() : rest.front();
            const QStringView mine = t.span(h.otherStart + shift, h.otherEnd + shift);
            const QStringView yours = y.span(g.otherStart + shift, g.otherEnd + shift);
            for (const bool typedFirst : {false, true}) {
                const QStringView one = typedFirst ? yours : mine;
                const QStringView two = typedFirst ? mine : yours;
                const int cost = 2 * int(runsOn(last, two.front())) + 2 * int(runsOn(one.back(), then))
                    + int(glue(one.back(), two.front()));
                if (cost < bestCost) {
                    bestCost = cost;
                    best = Placement{shift, typedFirst};
                }
            }
            if (distance == 0)
                break;
        }
    }
    return best;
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
    // Cut back further, a little way, to where a space is: text added at one
    // place by two copies then starts and ends in the changed part, whole,
    // and can be told apart from what repeats around it (the "<" of "<A1> <"
    // typed before a "<").
    const auto cutsRun = [&texts](auto at) {
        for (const QStringView text : texts) {
            const qsizetype i = at(text);
            if (i > 0 && i < text.size() && !text.at(i - 1).isSpace() && !text.at(i).isSpace())
                return true;
        }
        return false;
    };
    constexpr qsizetype runSearch = 64;
    while (prefix > 0 && cutsWord([prefix](QStringView) { return prefix; }))
        --prefix;
    for (qsizetype back = prefix; back >= 0 && prefix - back <= runSearch; --back) {
        if (!cutsRun([back](QStringView) { return back; })) {
            prefix = back;
            break;
        }
    }
    qsizetype suffix = shortest - prefix;
    for (const QStringView text : texts)
        suffix = std::min(suffix, commonSuffix(first, text, shortest - prefix));
    while (suffix > 0 && cutsWord([suffix](QStringView text) { return text.size() - suffix; }))
        --suffix;
    for (qsizetype back = suffix; back >= 0 && suffix - back <= runSearch; --back) {
        if (!cutsRun([back](QStringView text) { return text.size() - back; })) {
            suffix = back;
            break;
        }
    }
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
        qsizetype size;
        bool typedText;
    };
    std::vector<Piece> pieces;
    // Words taken out between the text written last and the next: what
    // stood between them is gone, so they may run together.
    bool gap = false;
    const auto put = [&](QStringView part, qsizetype typedStart, qsizetype typedEnd, bool typedText) {
        if (gap && !part.isEmpty()) {
            if (!text.isEmpty() && glue(text.back(), part.front()))
                text.append(QLatin1Char(' '));
            gap = false;
        }
        pieces.push_back(Piece{typedStart, typedEnd, text.size() - cut.prefix, part.size(), typedText});
        text.append(part);
    };
    const auto followingFrom = [&](qsizetype token) {
        const QStringView rest = b.span(token, b.size());
        return rest.isEmpty() ? QStringView(typed).last(cut.suffix) : rest;
    };
    // Two texts one after the other, kept apart where their words would run
    // together: by a blank line where they stand as whole lines, else by a
    // space.
    const auto keepApart = [&](QStringView earlier, QStringView later, bool lineStart, QStringView following) {
        if (earlier.isEmpty() || later.isEmpty() || !glue(earlier.back(), later.front()))
            return;
        const bool lineEnd = following.isEmpty() || following.front() == u'\n' || following.front() == u'\r';
        if (!lineStart || !lineEnd) {
            text.append(QLatin1Char(' '));
            return;
        }
        const bool crlf = following.startsWith(u"\r\n") || (following.isEmpty() && text.endsWith(u"\r\n"));
        text.append(crlf ? QStringLiteral("\r\n\r\n") : QStringLiteral("\n\n"));
    };
    const auto atLineStart = [&] { return text.isEmpty() || text.back() == u'\n'; };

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
        const qsizetype firstTheirs = i;
        const qsizetype firstTyped = j;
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

        const qsizetype typedStart = y.offset(start + typedDelta);
        const qsizetype typedEnd = y.offset(end + typedDelta + typedGrowth);
        const QStringView theirPart = t.span(start + theirDelta, end + theirDelta + theirGrowth);
        const QStringView typedPart = y.span(start + typedDelta, end + typedDelta + typedGrowth);
        // What no side changed before `to`, as typed.
        const auto putUnchanged = [&](qsizetype to) {
            put(b.span(at, to), y.offset(at + typedDelta), y.offset(to + typedDelta), true);
        };
        if (typedCount == 0) {
            putUnchanged(start);
            put(theirPart, typedStart, typedEnd, false);
        } else if (theirCount == 0 || theirPart == typedPart) {
            putUnchanged(start);
            put(typedPart, typedStart, typedEnd, true);
        } else if (start == end) {
            // Two insertions at one place.
            const Hunk &h = theirHunks.at(firstTheirs);
            const Hunk &g = typedHunks.at(firstTyped);
            const qsizetype next = std::min(i < theirHunks.size() ? theirHunks.at(i).baseStart : b.size(),
                                            j < typedHunks.size() ? typedHunks.at(j).baseStart : b.size());
            const auto [s, typedFirst] = placeInsertions(b, t, y, h, g, at, next, text, followingFrom);
            putUnchanged(start + s);
            const QStringView mine = t.span(h.otherStart + s, h.otherEnd + s);
            const QStringView yours = y.span(g.otherStart + s, g.otherEnd + s);
            const qsizetype from = y.offset(g.otherStart + s);
            const qsizetype to = y.offset(g.otherEnd + s);
            const bool lineStart = atLineStart();
            if (typedFirst) {
                put(yours, from, to, true);
                keepApart(yours, mine, lineStart, followingFrom(start + s));
                put(mine, to, to, false);
            } else {
                put(mine, from, from, false);
                keepApart(mine, yours, lineStart, followingFrom(start + s));
                put(yours, from, to, true);
            }
            end = start + s;
        } else {
            // Both changed the same words: what either took out stays out,
            // and what each wrote stands once, the file's first. Words that
            // stood between two of them, and are gone, may leave them to run
            // together: a space keeps them apart.
            putUnchanged(start);
            const bool lineStart = atLineStart();
            const bool gapBefore = gap;
            bool theirsWrote = false;
            qsizetype lastEnd = start; // where the last text written stood in base
            qsizetype from = start;
            for (qsizetype k = firstTheirs; k < i; ++k) {
                const Hunk &h = theirHunks.at(k);
                gap = gap || h.baseStart > from;
                const QStringView part = t.span(h.otherStart, h.otherEnd);
                put(part, typedStart, typedStart, false);
                if (part.isEmpty()) {
                    gap = true;
                } else {
                    theirsWrote = true;
                    lastEnd = h.baseEnd;
                }
                from = h.baseEnd;
            }
            bool typedWrote = false;
            from = start;
            for (qsizetype k = firstTyped; k < j; ++k) {
                const Hunk &g = typedHunks.at(k);
                // What the typed kept here, the file took out: a caret in it
                // goes before what the typed wrote next.
                put(QStringView(), y.offset(g.otherStart - (g.baseStart - from)), y.offset(g.otherStart), true);
                const QStringView part = y.span(g.otherStart, g.otherEnd);
                if (part.isEmpty()) {
                    gap = true;
                } else {
                    if (typedWrote) {
                        gap = gap || g.baseStart > from;
                    } else if (theirsWrote) {
                        keepApart(text, part, lineStart, followingFrom(end));
                        gap = false;
                    } else {
                        gap = gapBefore || g.baseStart > start;
                    }
                    typedWrote = true;
                    lastEnd = g.baseEnd;
                }
                put(part, y.offset(g.otherStart), y.offset(g.otherEnd), true);
                from = g.baseEnd;
            }
            put(QStringView(), y.offset(typedHunks.at(j - 1).otherEnd), typedEnd, true);
            gap = lastEnd < end || (!theirsWrote && !typedWrote);
        }
        at = end;
        theirDelta += theirGrowth;
        typedDelta += typedGrowth;
    }
    put(b.span(at, b.size()), y.offset(at + typedDelta), y.text.size(), true);
    const QStringView suffix = QStringView(typed).last(cut.suffix);
    if (gap && !suffix.isEmpty() && !text.isEmpty() && glue(text.back(), suffix.front()))
        text.append(QLatin1Char(' '));
    const qsizetype middleEnd = text.size();
    text.append(suffix);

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
                    found = piece.start + (typedText ? std::min(in - piece.typedStart, piece.size) : 0);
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
