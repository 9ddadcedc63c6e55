#pragma once

#include "TextOrder.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

namespace qm::TextOrder {

struct Identity {
    const QString &operator()(const QString &text) const { return text; }
};

// Numbers the distinct texts in the order they first come. Most texts share
// their buffer with others, which finds them without hashing their
// characters; each buffer indexed is held, so none is freed and reused
// meanwhile.
class DistinctTexts {
public:
    qsizetype indexOf(const QString &text)
    {
        const std::pair<const QChar *, qsizetype> buffer{text.isEmpty() ? nullptr : text.constData(), text.size()};
        // Texts come in runs (a store's grants by client, by service): the
        // last buffer is checked before any hashing.
        if (buffer.first && buffer == m_lastBuffer)
            return m_lastIndex;
        if (buffer.first) {
            if (const auto it = m_byBuffer.constFind(buffer); it != m_byBuffer.constEnd()) {
                m_lastBuffer = buffer;
                m_lastIndex = *it;
                return *it;
            }
        }
        auto it = m_byText.constFind(text);
        if (it == m_byText.constEnd()) {
            it = m_byText.insert(text, qsizetype(m_texts.size()));
            m_texts.push_back(text);
        }
        if (buffer.first) {
            m_byBuffer.insert(buffer, *it);
            m_buffersHeld.push_back(text);
            m_lastBuffer = buffer;
            m_lastIndex = *it;
        }
        return *it;
    }

    // Each distinct text, at its index.
    const std::vector<QString> &texts() const { return m_texts; }
    // Each distinct text's index, handed over: the texts are then no longer
    // found by their characters.
    QHash<QString, qsizetype> takeIndex() { return std::exchange(m_byText, {}); }

private:
    QHash<QString, qsizetype> m_byText;
    QHash<std::pair<const QChar *, qsizetype>, qsizetype> m_byBuffer;
    std::vector<QString> m_buffersHeld;
    std::vector<QString> m_texts;
    std::pair<const QChar *, qsizetype> m_lastBuffer{nullptr, 0};
    qsizetype m_lastIndex = 0;
};

// The rank of each key in the order `compare` gives, equal keys sharing one:
// 0 for the first, one more for each key that follows a different one.
template <typename Key, typename Compare>
std::vector<int> sortedRanks(const std::vector<Key> &keys, const Compare &compare)
{
    std::vector<int> byOrder(keys.size());
    for (size_t i = 0; i < byOrder.size(); ++i)
        byOrder[i] = int(i);
    std::sort(byOrder.begin(), byOrder.end(), [&](int a, int b) { return compare(keys[a], keys[b]) < 0; });
    std::vector<int> rankOfKey(keys.size());
    int rank = 0;
    for (size_t i = 0; i < byOrder.size(); ++i) {
        // Different texts can still compare equal (canonically equivalent forms).
        if (i > 0 && compare(keys[byOrder[i - 1]], keys[byOrder[i]]) != 0)
            ++rank;
        rankOfKey[byOrder[i]] = rank;
    }
    return rankOfKey;
}

// The order of the keys one place ranked last, so that ranking them again
// compares only the keys new since: each is placed by a binary search.
// Kept for one comparison only; another one starts afresh.
class KnownOrder {
public:
    template <typename Compare>
    std::vector<int> rank(const std::vector<QString> &keys, const Compare &compare)
    {
        if (!sameComparison(compare)) {
            m_sorted.clear();
            m_differs.clear();
            m_place.clear();
        }
        // Where each key stands among those known; the new ones, once each.
        std::vector<int> placeOfKey(keys.size(), -1);
        std::vector<char> stillUsed(m_sorted.size(), 0);
        QHash<QString, int> newIndex;
        std::vector<QString> added;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (const auto it = m_place.constFind(keys[i]); it != m_place.constEnd()) {
                placeOfKey[i] = *it;
                stillUsed[size_t(*it)] = 1;
            } else if (!newIndex.contains(keys[i])) {
                newIndex.insert(keys[i], int(added.size()));
                added.push_back(keys[i]);
            }
        }
        std::sort(added.begin(), added.end(), [&](const QString &a, const QString &b) { return compare(a, b) < 0; });
        for (size_t a = 0; a < added.size(); ++a)
            newIndex[added[a]] = int(a);

        // The known keys still used, each marked where it differs from the
        // one before it (a key dropped between two makes them differ if
        // either step did), merged with the new ones.
        std::vector<QString> sorted;
        std::vector<char> differs;
        std::vector<int> newPlace(m_sorted.size(), -1);
        std::vector<int> addedPlace(added.size(), -1);
        sorted.reserve(keys.size());
        differs.reserve(keys.size());
        bool droppedStep = false;
        size_t next = 0; // the next known key
        const auto append = [&](const QString &key, bool differsFromLast) {
            sorted.push_back(key);
            differs.push_back(sorted.size() == 1 ? 1 : char(differsFromLast));
        };
        const auto takeKnownUpTo = [&](size_t end, const QString *newKeyBefore) {
            for (; next < end; ++next) {
                const bool step = m_differs[next] || droppedStep;
                if (!stillUsed[next]) {
                    droppedStep = step;
                    continue;
                }
                // Right after a new key, the step is that key's comparison.
                const bool differsFromLast = newKeyBefore ? compare(*newKeyBefore, m_sorted[next]) != 0 : step;
                newKeyBefore = nullptr;
                droppedStep = false;
                newPlace[next] = int(sorted.size());
                append(m_sorted[next], differsFromLast);
            }
            return newKeyBefore;
        };
        const QString *lastNew = nullptr;
        for (size_t a = 0; a < added.size(); ++a) {
            // The first known key not before this one.
            const auto at = std::lower_bound(m_sorted.begin() + qsizetype(next), m_sorted.end(), added[a],
                                             [&](const QString &known, const QString &key) { return compare(known, key) < 0; });
            lastNew = takeKnownUpTo(size_t(at - m_sorted.begin()), lastNew);
            // After a known key (or first) it is strictly later; after a new key, compared.
            const bool differsFromLast = !lastNew || compare(*lastNew, added[a]) != 0;
            droppedStep = false;
            addedPlace[a] = int(sorted.size());
            append(added[a], differsFromLast);
            lastNew = &added[a];
        }
        takeKnownUpTo(m_sorted.size(), lastNew);

        std::vector<int> rankAt(sorted.size());
        int rank = -1;
        for (size_t i = 0; i < sorted.size(); ++i) {
            rank += differs[i] ? 1 : 0;
            rankAt[i] = rank;
        }
        // The new places for each key, and the order kept for next time.
        std::vector<int> rankOfKey(keys.size());
        QHash<QString, int> place;
        place.reserve(qsizetype(sorted.size()));
        for (size_t i = 0; i < sorted.size(); ++i)
            place.insert(sorted[i], int(i));
        for (size_t i = 0; i < keys.size(); ++i) {
            const int at = placeOfKey[i] >= 0 ? newPlace[size_t(placeOfKey[i])]
                                              : addedPlace[size_t(newIndex.value(keys[i]))];
            rankOfKey[i] = rankAt[size_t(at)];
        }
        m_sorted = std::move(sorted);
        m_differs = std::move(differs);
        m_place = std::move(place);
        return rankOfKey;
    }

private:
    // Whether `compare` is the comparison the kept order was made with: the
    // same function, or a comparison object that holds nothing.
    template <typename Compare>
    bool sameComparison(const Compare &compare)
    {
        if constexpr (std::is_pointer_v<Compare>) {
            const auto address = reinterpret_cast<const void *>(compare);
            return std::exchange(m_comparison, address) == address;
        } else {
            static_assert(std::is_empty_v<Compare>, "a comparison with state cannot be known to order alike");
            return true;
        }
    }

    const void *m_comparison = nullptr;
    std::vector<QString> m_sorted;
    // Per kept key: it compares different from the one before it.
    std::vector<char> m_differs;
    QHash<QString, int> m_place;
};

// The rank of each distinct text, in the order `compare` gives to what
// `keyOf` turns it into (once per text). Keys that are texts are ranked with
// `known`, the order one place found last time: only texts new since are
// compared.
template <typename KeyOf, typename Compare>
std::vector<int> distinctRanks(const std::vector<QString> &texts, const KeyOf &keyOf, const Compare &compare,
                               KnownOrder &known)
{
    using Key = std::decay_t<decltype(keyOf(std::declval<const QString &>()))>;
    std::vector<Key> keys;
    keys.reserve(texts.size());
    for (const QString &text : texts)
        keys.push_back(keyOf(text));
    if constexpr (std::is_same_v<Key, QString>)
        return known.rank(keys, compare);
    else
        return sortedRanks(keys, compare);
}

// Numbers `count` texts (`textAt(i)` the i-th): each text's place among the
// distinct ones, and those.
template <typename TextAt>
std::vector<int> numberTexts(size_t count, const TextAt &textAt, DistinctTexts &distinct)
{
    std::vector<int> indexOfText;
    indexOfText.reserve(count);
    for (size_t i = 0; i < count; ++i)
        indexOfText.push_back(int(distinct.indexOf(textAt(i))));
    return indexOfText;
}

// The position of each text in an order, equal texts sharing one; a sort
// then compares integers instead of the few distinct texts over and over.
// `textAt(i)` gives the i-th of `count` texts; most share their buffer with
// others, which finds them without hashing their characters. `keyOf` turns
// each distinct text into what is ordered (lower case, say), once per text,
// and `compare` (a three-way comparison) orders those.
template <typename TextAt, typename KeyOf, typename Compare>
std::vector<int> textRanks(size_t count, const TextAt &textAt, const KeyOf &keyOf, const Compare &compare)
{
    DistinctTexts distinct;
    std::vector<int> indexOfText = numberTexts(count, textAt, distinct);
    // Each place ranks the same kind of texts scan after scan: the order
    // found last time on this thread is kept, and only texts new since are
    // compared.
    thread_local KnownOrder known;
    const std::vector<int> rankOfDistinct = distinctRanks(distinct.texts(), keyOf, compare, known);
    for (int &index : indexOfText)
        index = rankOfDistinct[index];
    return indexOfText;
}

// textRanks() of the same texts in two orders (as they are, and as
// `keyOf` turns them), the texts numbered once for both.
template <typename TextAt, typename KeyOf, typename Compare>
std::pair<std::vector<int>, std::vector<int>> textRanksTwice(size_t count, const TextAt &textAt, const KeyOf &keyOf,
                                                             const Compare &compare)
{
    DistinctTexts distinct;
    const std::vector<int> indexOfText = numberTexts(count, textAt, distinct);
    thread_local KnownOrder knownAsTheyAre;
    thread_local KnownOrder knownTurned;
    const std::vector<int> asTheyAre = distinctRanks(distinct.texts(), Identity{}, compare, knownAsTheyAre);
    const std::vector<int> turned = distinctRanks(distinct.texts(), keyOf, compare, knownTurned);
    std::pair<std::vector<int>, std::vector<int>> ranks;
    ranks.first.reserve(count);
    ranks.second.reserve(count);
    for (const int index : indexOfText) {
        ranks.first.push_back(asTheyAre[size_t(index)]);
        ranks.second.push_back(turned[size_t(index)]);
    }
    return ranks;
}

// In plain order (`plainCompare`).
template <typename TextAt, typename KeyOf = Identity>
std::vector<int> plainRanks(size_t count, const TextAt &textAt, const KeyOf &keyOf = {})
{
    return textRanks(count, textAt, keyOf, &plainCompare);
}

// In plain order, as they are and as `keyOf` turns them.
template <typename TextAt, typename KeyOf>
std::pair<std::vector<int>, std::vector<int>> plainRanksTwice(size_t count, const TextAt &textAt, const KeyOf &keyOf)
{
    return textRanksTwice(count, textAt, keyOf, &plainCompare);
}

// In the user's order (`localizedCompare`).
template <typename TextAt>
std::vector<int> localizedRanks(size_t count, const TextAt &textAt)
{
    return textRanks(count, textAt, Identity{}, &localizedCompare);
}

} // namespace qm::TextOrder
