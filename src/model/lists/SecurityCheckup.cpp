/*
 * Holds the checkup's three app lists whole and shows them as one list narrowed by the pane's
 * search. Both setQuery() and setLists() end in applyQuery(), which filters each list, adds
 * sections and headings and replaces the model's rows. The summary and the flagged count read the
 * unfiltered lists, so typing changes the rows but not the verdict. Signals go out after the rows
 * are rebuilt, so a listener sees the new state.
 */
#include "SecurityCheckup.h"

#include "CountText.h"

#include "TextQuery.h"

namespace qm {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Only spaces and tabs: a line break is part of what was typed.
QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

SecurityCheckup::SecurityCheckup(QObject *parent)
    : QObject(parent)
    , m_rowsModel(this)
{
}

void SecurityCheckup::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    applyQuery();
    emit queryChanged();
}

// The cases run from most to least pressing: one flagged app outweighs any number marked safe, and
// the identified-developer wording is left for when both of those lists are empty.
QString SecurityCheckup::summary() const
{
    const QString apps = CountText::of(m_total, QStringLiteral("app"));
    if (flagged() > 0)
        return QString::number(flagged()) + QStringLiteral(" of ") + apps + QStringLiteral(" macOS can't identify");
    // Apps the user vouched for are not apps with an identified developer.
    if (!m_trustedByYou.isEmpty())
        return CountText::agreeing(m_total, apps + QStringLiteral(" is identified or marked safe by you"),
                                   QStringLiteral("All ") + apps + QStringLiteral(" are identified or marked safe by you"));
    return CountText::agreeing(m_total, apps + QStringLiteral(" has an identified developer"),
                               QStringLiteral("All ") + apps + QStringLiteral(" have an identified developer"));
}

void SecurityCheckup::setLists(int total, QList<InstalledAppRow> needingLook, QList<InstalledAppRow> trustedByYou,
                               QList<InstalledAppRow> identified)
{
    // The old values have to be read before the members are overwritten, as summary() and
    // flagged() are computed from them.
    const QString before = summary();
    const int flaggedBefore = flagged();
    const int totalBefore = m_total;
    m_total = total;
    m_needingLook = std::move(needingLook);
    m_trustedByYou = std::move(trustedByYou);
    m_identified = std::move(identified);
    applyQuery();
    // summaryChanged() notifies for total, flagged, summary and summaryWarns together, so a change
    // in any of them has to trigger it. listsChanged() goes out regardless, since rows can differ
    // while the counts stay the same.
    if (summary() != before || flagged() != flaggedBefore || m_total != totalBefore)
        emit summaryChanged();
    emit listsChanged();
}

std::optional<InstalledAppRow> SecurityCheckup::rowOf(const QString &path) const
{
    // The stored rows never get a section or heading from applyQuery(), which works on copies. If
    // a path were in several lists, the first in this order would win.
    for (const QList<InstalledAppRow> *list : {&m_needingLook, &m_trustedByYou, &m_identified}) {
        for (const InstalledAppRow &row : *list) {
            if (row.app.path == path)
                return row;
        }
    }
    return std::nullopt;
}

QList<InstalledAppRow> SecurityCheckup::matching(const QList<InstalledAppRow> &rows, const QString &query)
{
    const QString trimmed = trimBlanks(query);
    // A query of only spaces and tabs counts as no query, while one holding just a line break
    // still filters.
    if (trimmed.isEmpty())
        return rows;
    // Trimmed here alone: TextQuery's own trim would drop line breaks too.
    const TextQuery match = TextQuery::asTyped(trimmed);
    QList<InstalledAppRow> kept;
    for (const InstalledAppRow &row : rows) {
        if (match.matches(row.app.name) || match.matches(row.app.signature.signer.value_or(QString())))
            kept.append(row);
    }
    return kept;
}

void SecurityCheckup::applyQuery()
{
    QList<InstalledAppRow> needingLook = matching(m_needingLook, m_query);
    QList<InstalledAppRow> trustedByYou = matching(m_trustedByYou, m_query);
    QList<InstalledAppRow> identified = matching(m_identified, m_query);
    QList<InstalledAppRow> all;
    all.reserve(needingLook.size() + trustedByYou.size() + identified.size());
    const auto add = [&all](const QList<InstalledAppRow> &rows, const QString &section, const QString &heading) {
        for (InstalledAppRow row : rows) {
            row.section = section;
            // Only the first row of a section carries the heading, and an empty section adds none.
            // isEmpty() is tested first because last() needs a non-empty list.
            row.heading = all.isEmpty() || all.last().section != section ? heading : QString();
            all.append(std::move(row));
        }
    };
    // The headings count the matches, not the whole list: with five apps needing a look and two
    // matching, this one says 2.
    add(needingLook, QStringLiteral("needingLook"),
        QStringLiteral("Needs a look — %1 macOS can't identify").arg(needingLook.size()));
    add(trustedByYou, QStringLiteral("trustedByYou"), QStringLiteral("Marked safe by you — %1").arg(trustedByYou.size()));
    add(identified, QStringLiteral("identified"),
        QStringLiteral("Identified — %1 with a named developer").arg(identified.size()));
    m_rowsModel.setRows(std::move(all));
}

} // namespace qm
