#pragma once

#include <QLocale>
#include <QString>

namespace qm {

// What the user typed into a search field, ready to test texts against: the
// query trimmed of white space and line breaks at both ends, matched as a
// case-insensitive containment under the user's locale (both sides are folded
// with that locale's lower-casing, so accents still count).
class TextQuery {
public:
    explicit TextQuery(const QString &typed, const QLocale &locale = QLocale());

    // An empty query filters nothing.
    bool isEmpty() const { return m_folded.isEmpty(); }
    // True for every text when the query is empty.
    bool matches(const QString &text) const;
    // The same for a text already folded by fold() under this query's
    // locale: a caller that tests the same texts against many queries folds
    // each once.
    bool matchesFolded(const QString &folded) const { return m_folded.isEmpty() || folded.contains(m_folded); }
    // A text as the query compares it.
    QString fold(const QString &text) const;
    // The query itself, folded; empty for an empty query.
    const QString &folded() const { return m_folded; }
    const QLocale &locale() const { return m_locale; }

    // One-off form: does text contain the query?
    static bool contains(const QString &text, const QString &query, const QLocale &locale = QLocale());
    // A query used exactly as typed: white space at its ends counts too.
    static TextQuery asTyped(const QString &typed, const QLocale &locale = QLocale());

private:
    TextQuery(const QLocale &locale, const QString &folded);

    QLocale m_locale;
    QString m_folded;
};

} // namespace qm
