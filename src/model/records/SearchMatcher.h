#pragma once

#include "Grant.h"
#include "TextQuery.h"

#include <QString>

#include <vector>

namespace qm {

// Texts as a search compares them (TextQuery::fold), kept from one search to
// the next: lists kept between keystrokes share their text buffers, so each
// distinct buffer is folded once for as long as it is kept here rather than
// at every keystroke. Keyed by buffer, each held alive so that no other text
// can take its place; cleared by its owner when the lists are made again.
class FoldedTexts {
public:
    // Drops what was folded under another locale.
    void follow(const QLocale &locale);
    // The text folded by `query`, whose locale was followed.
    const QString &of(const QString &text, const TextQuery &query);
    void clear();
    // Drops the texts no one else holds any longer: rows made again from a
    // new scan share most texts with the rows before them, which keep their
    // folds, while the texts that left go with the cache's hold on them.
    void keepHeldElsewhere();
    // How many texts have their fold kept.
    qsizetype size() const { return qsizetype(m_texts.size()); }

private:
    struct Slot {
        const QChar *data = nullptr;
        qsizetype size = 0;
        // Index into m_texts and m_folded.
        qsizetype at = -1;
    };
    Slot &slotFor(const QChar *data, qsizetype size);

    std::vector<Slot> m_slots;
    std::vector<QString> m_texts;
    std::vector<QString> m_folded;
    QString m_localeName;
};

// The search field's text tested against the texts of many grants at once.
// Grants of one client or service share their text buffers, so each distinct
// buffer is folded and tested once for the matcher's life instead of once
// per grant; the matcher keeps every buffer it saw alive, so no other text
// can take its place meanwhile. Given folds kept between searches, it tests
// those instead of folding again.
class SearchMatcher {
public:
    explicit SearchMatcher(const QString &typed, FoldedTexts *folds = nullptr);

    bool isEmpty() const { return m_query.isEmpty(); }
    const TextQuery &query() const { return m_query; }
    // A text as the query compares it, from the kept folds when given.
    QString folded(const QString &text) const;
    bool matches(const QString &text) const;
    // The permission, the app's name and identifier, and the automation
    // target's name and identifier.
    bool matches(const Grant &grant) const;

private:
    // An open-addressed table of buffers seen, keyed by address: asked tens
    // of thousands of times a keystroke, it must cost little more than a
    // read. Each buffer's text is held in m_held so its address stays its own.
    struct Slot {
        const QChar *data = nullptr;
        qsizetype size = 0;
        bool matches = false;
    };
    Slot &slotFor(const QChar *data, qsizetype size) const;

    TextQuery m_query;
    FoldedTexts *m_folds = nullptr;
    mutable std::vector<Slot> m_slots;
    mutable std::vector<QString> m_held;
};

// The texts of a list of items folded once into one buffer, each followed
// by a character no typed query holds: a search then finds its query in one
// pass over the buffer instead of looking up every text's fold, which for
// thousands of rows scattered in memory is most of a keystroke. Made at the
// first search under a locale; its owner clears it whenever the items change.
class SearchIndex {
public:
    // For each of `count` items, whether the search finds one of its texts;
    // `eachText(i, add)` calls add(text) for each text of item i. Every item
    // for an empty search.
    template <typename EachText>
    std::vector<char> matching(const SearchMatcher &search, qsizetype count, EachText eachText) const
    {
        if (search.isEmpty())
            return std::vector<char>(size_t(count), 1);
        const TextQuery &query = search.query();
        // A query that holds the separator is tested text by text.
        if (query.folded().contains(separator)) {
            std::vector<char> found(size_t(count), 0);
            for (qsizetype i = 0; i < count; ++i)
                eachText(i, [&](const QString &text) { found[size_t(i)] = found[size_t(i)] || search.matches(text); });
            return found;
        }
        if (!m_built || m_localeName != query.locale().name() || qsizetype(m_ends.size()) != count) {
            clear();
            m_localeName = query.locale().name();
            m_ends.reserve(size_t(count));
            for (qsizetype i = 0; i < count; ++i) {
                eachText(i, [&](const QString &text) {
                    m_folded.append(search.folded(text));
                    m_folded.append(separator);
                });
                m_ends.push_back(m_folded.size());
            }
            m_built = true;
        }
        return find(query.folded());
    }
    void clear() const;

private:
    static constexpr QChar separator{0xFFFF};
    std::vector<char> find(const QString &folded) const;

    mutable bool m_built = false;
    mutable QString m_localeName;
    mutable QString m_folded;
    // Where each item's texts end in m_folded.
    mutable std::vector<qsizetype> m_ends;
};

} // namespace qm
