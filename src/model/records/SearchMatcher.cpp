#include "SearchMatcher.h"

#include <algorithm>

namespace qm {

namespace {

size_t addressHash(const QChar *data)
{
    return size_t((quintptr(data) >> 3) * 0x9E3779B97F4A7C15ULL >> 20);
}

// The slot of a text buffer in a table open-addressed by the buffer's
// address, `held` texts in it: an empty one if the buffer is not there. Kept
// at most half full, so a probe ends soon at the buffer or a gap.
template <typename Slot>
Slot &slotIn(std::vector<Slot> &table, size_t held, const QChar *data, qsizetype size)
{
    if (2 * (held + 1) > table.size()) {
        std::vector<Slot> old(std::max<size_t>(64, 2 * table.size()));
        old.swap(table);
        for (const Slot &slot : old) {
            if (slot.data)
                slotIn(table, held, slot.data, slot.size) = slot;
        }
    }
    const size_t mask = table.size() - 1;
    size_t at = addressHash(data) & mask;
    while (table[at].data && (table[at].data != data || table[at].size != size))
        at = (at + 1) & mask;
    return table[at];
}

} // namespace

void FoldedTexts::follow(const QLocale &locale)
{
    // Folding follows the locale: texts folded under another are no use.
    if (locale.name() != m_localeName) {
        clear();
        m_localeName = locale.name();
    }
}

const QString &FoldedTexts::of(const QString &text, const TextQuery &query)
{
    Slot &slot = slotFor(text.constData(), text.size());
    if (slot.data)
        return m_folded[size_t(slot.at)];
    slot = Slot{text.constData(), text.size(), qsizetype(m_texts.size())};
    m_texts.push_back(text);
    m_folded.push_back(query.fold(text));
    return m_folded.back();
}

void FoldedTexts::clear()
{
    m_slots.clear();
    m_texts.clear();
    m_folded.clear();
}

void FoldedTexts::keepHeldElsewhere()
{
    std::vector<QString> texts;
    std::vector<QString> folded;
    for (size_t i = 0; i < m_texts.size(); ++i) {
        // Held here alone, its buffer cannot come back in a row: let it go.
        if (m_texts[i].isDetached())
            continue;
        texts.push_back(std::move(m_texts[i]));
        folded.push_back(std::move(m_folded[i]));
    }
    clear();
    m_texts = std::move(texts);
    m_folded = std::move(folded);
    for (size_t i = 0; i < m_texts.size(); ++i) {
        const QString &text = m_texts[i];
        slotIn(m_slots, i, text.constData(), text.size()) = Slot{text.constData(), text.size(), qsizetype(i)};
    }
}

FoldedTexts::Slot &FoldedTexts::slotFor(const QChar *data, qsizetype size)
{
    return slotIn(m_slots, m_texts.size(), data, size);
}

SearchMatcher::SearchMatcher(const QString &typed, FoldedTexts *folds)
    : m_query(typed), m_folds(folds)
{
    if (m_folds)
        m_folds->follow(m_query.locale());
}

SearchMatcher::Slot &SearchMatcher::slotFor(const QChar *data, qsizetype size) const
{
    return slotIn(m_slots, m_held.size(), data, size);
}

QString SearchMatcher::folded(const QString &text) const
{
    return m_folds ? m_folds->of(text, m_query) : m_query.fold(text);
}

void SearchIndex::clear() const
{
    m_built = false;
    m_localeName.clear();
    m_folded.clear();
    m_ends.clear();
}

std::vector<char> SearchIndex::find(const QString &folded) const
{
    std::vector<char> found(m_ends.size(), 0);
    const QStringView texts(m_folded);
    size_t item = 0;
    qsizetype from = 0;
    while (item < m_ends.size()) {
        const qsizetype at = texts.indexOf(folded, from);
        if (at < 0)
            break;
        // The query holds no separator, so it lies within one text.
        while (m_ends[item] <= at)
            ++item;
        found[item] = 1;
        // The item's other texts need no look.
        from = m_ends[item];
        ++item;
    }
    return found;
}

bool SearchMatcher::matches(const QString &text) const
{
    if (m_query.isEmpty())
        return true;
    // The kept fold is one look-up, as this matcher's own table would be.
    if (m_folds)
        return m_query.matchesFolded(m_folds->of(text, m_query));
    Slot &slot = slotFor(text.constData(), text.size());
    if (slot.data)
        return slot.matches;
    const bool found = m_query.matches(text);
    // The table may have grown while finding the slot; nothing moves after.
    slot = Slot{text.constData(), text.size(), found};
    m_held.push_back(text);
    return found;
}

bool SearchMatcher::matches(const Grant &grant) const
{
    if (m_query.isEmpty())
        return true;
    if (matches(grant.permission) || matches(grant.app.bestDisplayName()) || matches(grant.app.bestIdentifier()))
        return true;
    return grant.automationTarget
        && (matches(grant.automationTarget->bestDisplayName()) || matches(grant.automationTarget->bestIdentifier()));
}

} // namespace qm
