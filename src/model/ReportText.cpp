#include "ReportText.h"

namespace qm {

QString shortDate(const std::optional<QString> &text)
{
    if (!text || text->size() < 10)
        return QString();
    return text->left(10);
}

QString markdownTableCell(const QString &text)
{
    QString cell = text;
    // A carriage return ends a line in Markdown too, so it must not survive.
    cell.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    cell.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    cell.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    cell.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    return cell.trimmed();
}

QString surroundedByPipes(const QString &text)
{
    return QStringLiteral("| ") + text + QStringLiteral(" |");
}

} // namespace qm
