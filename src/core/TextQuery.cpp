/*
 * Folds the query once, when it is built, and matches() folds the tested text under the same
 * locale, leaving a plain substring search.
 */
#include "TextQuery.h"

namespace qm {

// fold() reads m_locale, so that member must stay declared before m_folded.
TextQuery::TextQuery(const QString &typed, const QLocale &locale)
    : m_locale(locale)
    , m_folded(fold(typed.trimmed()))
{
}

TextQuery::TextQuery(const QLocale &locale, const QString &folded) : m_locale(locale), m_folded(folded) {}

TextQuery TextQuery::asTyped(const QString &typed, const QLocale &locale)
{
    // Built empty first, since fold() needs the query's locale; the public constructor would trim
    // " a" to "a".
    TextQuery query(locale, QString());
    query.m_folded = query.fold(typed);
    return query;
}

QString TextQuery::fold(const QString &text) const
{
    // Composed and decomposed accents are the same text to the user.
    return m_locale.toLower(text.normalized(QString::NormalizationForm_C));
}

bool TextQuery::matches(const QString &text) const
{
    if (m_folded.isEmpty())
        return true;
    return fold(text).contains(m_folded);
}

bool TextQuery::contains(const QString &text, const QString &query, const QLocale &locale)
{
    return TextQuery(query, locale).matches(text);
}

} // namespace qm
