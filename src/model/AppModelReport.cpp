#include "AppModel.h"

#include "ReportText.h"

namespace qm {

namespace {

QString tableRow(const QStringList &cells)
{
    QStringList escaped;
    escaped.reserve(cells.size());
    for (const QString &cell : cells)
        escaped.append(markdownTableCell(cell));
    return surroundedByPipes(escaped.join(QStringLiteral(" | ")));
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace

QString AppModel::markdownReport() const
{
    const QList<Grant> grants = filteredGrants();
    const QDateTime moment = now();
    const QTimeZone zone = calendarZone();
    QStringList lines{
        QStringLiteral("# Quillmere Report"),
        QString(),
        QStringLiteral("- Generated: ") + m_result.generatedAt,
        QStringLiteral("- Filter: ") + grantFilterDisplayName(m_selectedFilter),
        QStringLiteral("- Sort: ") + grantSortDisplayName(m_selectedSort),
        QStringLiteral("- Rows: ") + QString::number(grants.size()),
        QString(),
        QStringLiteral("| App | Identifier | Permission | Risk | Change | Status | Review Due | Missing | Modified | Note |"),
        QStringLiteral("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |"),
    };
    for (const Grant &grant : grants) {
        const JournalEntry journal = entry(grant);
        const auto change = changeKind(grant);
        lines.append(tableRow({
            grant.app.bestDisplayName(),
            grant.app.bestIdentifier(),
            grant.permission,
            riskBandDisplayName(grant.riskBand()),
            change ? grantChangeKindDisplayName(*change) : QString(),
            journalStatusDisplayName(journal.status),
            yesNo(journal.isReviewDue(moment, zone)),
            yesNo(isMissingAppOrFile(grant)),
            shortDate(grant.lastModified),
            journal.note,
        }));
    }
    if (!m_removedGrants.isEmpty()) {
        lines << QString() << QStringLiteral("## Gone Since Last Scan") << QString()
              << QStringLiteral("| App | Identifier | Permission | Last Modified |")
              << QStringLiteral("| --- | --- | --- | --- |");
        for (const GrantSnapshotEntry &removed : m_removedGrants)
            lines.append(tableRow({removed.appName, removed.identifier, removed.permission, shortDate(removed.lastModified)}));
    }
    lines.append(QString()); // the text ends with one line feed
    return lines.join(QLatin1Char('\n'));
}

} // namespace qm
