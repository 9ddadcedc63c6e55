#pragma once

#include "Grant.h"
#include "TextQuery.h"

#include <QString>

#include <vector>

namespace qm {

// The search field's text tested against the texts of many grants at once.
// Grants of one client or service share their text buffers, so each distinct
// buffer is folded and tested once for the matcher's life instead of once
// per grant; the matcher keeps every buffer it saw alive, so no other text
// can take its place meanwhile.
class SearchMatcher {
public:
    explicit SearchMatcher(const QString &typed);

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
    mutable std::vector<Slot> m_slots;
    mutable std::vector<QString> m_held;
};

} // namespace qm
