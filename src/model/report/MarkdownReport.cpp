/*
 * Builds the report as a list of lines joined at the end: a title and summary, the grants' table,
 * then a table of removed grants if there are any. Both tables go through the same two templates,
 * driven by arrays that pair each header with the function that makes its cell. Adding or moving
 * an array entry therefore changes header, rule and rows together.
 */
#include "MarkdownReport.h"

#include "ReportText.h"

#include <QStringList>

namespace qm {

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// One column of a table: its header and what its cell shows of a row.
template <typename Row>
struct Column {
    QString header;
    // A plain function pointer, so a column's lambda can't capture anything: its cell text has to
    // come from the row alone.
    QString (*cell)(const Row &row);
};

using ReportRow = MarkdownReportContent::Row;

// The grants' table, column by column.
const Column<ReportRow> grantColumns[] = {
    {QStringLiteral("App"), [](const ReportRow &row) { return row.grant->app.bestDisplayName(); }},
    {QStringLiteral("Identifier"), [](const ReportRow &row) { return row.grant->app.bestIdentifier(); }},
    {QStringLiteral("Permission"), [](const ReportRow &row) { return row.grant->permission; }},
    {QStringLiteral("Risk"), [](const ReportRow &row) { return riskBandDisplayName(row.grant->riskBand()); }},
    {QStringLiteral("Change"),
     [](const ReportRow &row) { return row.change ? grantChangeKindDisplayName(*row.change) : QString(); }},
    {QStringLiteral("Status"), [](const ReportRow &row) { return journalStatusDisplayName(row.journal.status); }},
    {QStringLiteral("Review Due"), [](const ReportRow &row) { return yesNo(row.reviewDue); }},
    {QStringLiteral("Missing"), [](const ReportRow &row) { return yesNo(row.missing); }},
    {QStringLiteral("Modified"), [](const ReportRow &row) { return shortDate(row.grant->lastModified); }},
    {QStringLiteral("Note"), [](const ReportRow &row) { return row.journal.note; }},
};

// The table of the grants gone since the last scan.
const Column<GrantSnapshotEntry> removedColumns[] = {
    {QStringLiteral("App"), [](const GrantSnapshotEntry &removed) { return removed.appName; }},
    {QStringLiteral("Identifier"), [](const GrantSnapshotEntry &removed) { return removed.identifier; }},
    {QStringLiteral("Permission"), [](const GrantSnapshotEntry &removed) { return removed.permission; }},
    {QStringLiteral("Last Modified"), [](const GrantSnapshotEntry &removed) { return shortDate(removed.lastModified); }},
};

// The table's header line and the line under it.
template <typename Row, size_t count>
void appendTableHead(QStringList &lines, const Column<Row> (&columns)[count])
{
    QStringList headers;
    QStringList rules;
    // One rule is added per header because a Markdown table needs as many cells in the rule line
    // as in the header line.
    for (const Column<Row> &column : columns) {
        headers.append(column.header);
        rules.append(QStringLiteral("---"));
    }
    lines.append(surroundedByPipes(headers.join(QStringLiteral(" | "))));
    lines.append(surroundedByPipes(rules.join(QStringLiteral(" | "))));
}

// Each cell's text passes through markdownTableCell() before the joining, since names and notes
// are free text; the pipes between cells are added afterwards. `count` is deduced from the array,
// so a row has as many cells as the head made from the same array.
template <typename Row, size_t count>
QString tableRow(const Column<Row> (&columns)[count], const Row &row)
{
    QStringList cells;
    cells.reserve(qsizetype(count));
    for (const Column<Row> &column : columns)
        cells.append(markdownTableCell(column.cell(row)));
    return surroundedByPipes(cells.join(QStringLiteral(" | ")));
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
    };
    // The 8 covers the fixed lines still to come: two for the grants' head, three around the
    // second heading, two for its head and the empty last one. With 2 rows and 1 removed grant
    // that is 7 + 2 + 1 + 8 = 18 lines.
    lines.reserve(lines.size() + content.rows.size() + content.removed.size() + 8);
    appendTableHead(lines, grantColumns);
    for (const MarkdownReportContent::Row &row : content.rows)
        lines.append(tableRow(grantColumns, row));
    // With nothing removed, the heading and its table are left out altogether. Otherwise the empty
    // line added first ends the grants' table, so the heading isn't read as part of it.
    if (!content.removed.isEmpty()) {
        lines << QString() << QStringLiteral("## Gone Since Last Scan") << QString();
        appendTableHead(lines, removedColumns);
        for (const GrantSnapshotEntry &removed : content.removed)
            lines.append(tableRow(removedColumns, removed));
    }
    lines.append(QString()); // the text ends with one line feed
    return lines.join(QLatin1Char('\n'));
}

} // namespace qm
