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

// The position of each text in an order, equal texts sharing one; a sort
// then compares integers instead of the few distinct texts over and over.
// `textAt(i)` gives the i-th of `count` texts; most share their buffer with
// others, which finds them without hashing their characters. `keyOf` turns
// each distinct text into what is ordered (lower case, say), once per text,
// and `compare` (a three-way comparison) orders those.
template <typename TextAt, typename KeyOf, typename Compare>
std::vector<int> textRanks(size_t count, const TextAt &textAt, const KeyOf &keyOf, const Compare &compare)
{
    QHash<QString, int> distinctIndex;
    QHash<const QChar *, int> bufferIndex; // of non-empty texts
    std::vector<QString> buffersHeld;      // so that no indexed buffer is freed and reused
    std::vector<QString> distinct;
    std::vector<int> indexOfText;
    indexOfText.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const QString text = textAt(i);
        // A buffer holds one text for its life, and each one indexed is held.
        const QChar *buffer = text.isEmpty() ? nullptr : text.constData();
        if (buffer) {
            if (const auto it = bufferIndex.constFind(buffer); it != bufferIndex.constEnd()) {
                indexOfText.push_back(*it);
                continue;
            }
        }
        int index = 0;
        if (const auto it = distinctIndex.constFind(text); it != distinctIndex.constEnd()) {
            index = *it;
        } else {
            index = int(distinct.size());
            distinctIndex.insert(text, index);
            distinct.push_back(text);
        }
        if (buffer) {
            bufferIndex.insert(buffer, index);
            buffersHeld.push_back(text);
        }
        indexOfText.push_back(index);
    }
    using Key = std::decay_t<decltype(keyOf(std::declval<const QString &>()))>;
    std::vector<Key> keys;
    keys.reserve(distinct.size());
    for (const QString &text : distinct)
        keys.push_back(keyOf(text));
    std::vector<int> byOrder(distinct.size());
    for (size_t i = 0; i < byOrder.size(); ++i)
        byOrder[i] = int(i);
    std::sort(byOrder.begin(), byOrder.end(), [&](int a, int b) { return compare(keys[a], keys[b]) < 0; });
    std::vector<int> rankOfDistinct(distinct.size());
    int rank = 0;
    for (size_t i = 0; i < byOrder.size(); ++i) {
        // Different texts can still compare equal (canonically equivalent forms).
        if (i > 0 && compare(keys[byOrder[i - 1]], keys[byOrder[i]]) != 0)
            ++rank;
        rankOfDistinct[byOrder[i]] = rank;
    }
    for (int &index : indexOfText)
        index = rankOfDistinct[index];
    return indexOfText;
}

// In plain order (`plainCompare`).
template <typename TextAt, typename KeyOf = Identity>
std::vector<int> plainRanks(size_t count, const TextAt &textAt, const KeyOf &keyOf = {})
{
    return textRanks(count, textAt, keyOf, &plainCompare);
}

// In the user's order (`localizedCompare`).
template <typename TextAt>
std::vector<int> localizedRanks(size_t count, const TextAt &textAt)
{
    return textRanks(count, textAt, Identity{}, &localizedCompare);
}

} // namespace qm::TextOrder
