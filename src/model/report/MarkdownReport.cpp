#include "MarkdownReport.h"

#include "ReportText.h"

#include <QStringList>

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

QString markdownReport(const MarkdownReportContent &content)
{
    QStringList lines{
        QStringLiteral("# Quillmere Report"),
        QString(),
        QStringLiteral("- Generated: ") + content.generatedAt,
        QStringLiteral("- Filter: ") + grantFilterDisplayName(content.filter),
        QStringLiteral("- Sort: ") + grantSortDisplayName(content.sort),
        QStringLiteral("- Rows: ") + QString::number(content.rows.size()),
        QString(),
        QStringLiteral("| App | Identifier | Permission | Risk | Change | Status | Review Due | Missing | Modified | Note |"),
        QStringLiteral("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |"),
    };
    lines.reserve(lines.size() + content.rows.size() + content.removed.size() + 6);
    for (const MarkdownReportContent::Row &row : content.rows) {
        const Grant &grant = *row.grant;
        lines.append(tableRow({
            grant.app.bestDisplayName(),
            grant.app.bestIdentifier(),
            grant.permission,
            riskBandDisplayName(grant.riskBand()),
            row.change ? grantChangeKindDisplayName(*row.change) : QString(),
            journalStatusDisplayName(row.journal.status),
            yesNo(row.reviewDue),
            yesNo(row.missing),
            shortDate(grant.lastModified),
            row.journal.note,
        }));
    }
    if (!content.removed.isEmpty()) {
        lines << QString() << QStringLiteral("## Gone Since Last Scan") << QString()
              << QStringLiteral("| App | Identifier | Permission | Last Modified |")
              << QStringLiteral("| --- | --- | --- | --- |");
        for (const GrantSnapshotEntry &removed : content.removed)
            lines.append(tableRow({removed.appName, removed.identifier, removed.permission, shortDate(removed.lastModified)}));
    }
    lines.append(QString()); // the text ends with one line feed
    return lines.join(QLatin1Char('\n'));
}

} // namespace qm
