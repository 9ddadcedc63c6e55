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

} // namespace qm
