#pragma once

#include "Grant.h"
#include "TextQuery.h"

#include <QHash>
#include <QString>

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
    TextQuery m_query;
    struct Seen {
        QString text;
        bool matches;
    };
    mutable QHash<const QChar *, Seen> m_seen;
};

} // namespace qm
