#include "ReportText.h"

#include <algorithm>

namespace qm {

QString shortDate(const std::optional<QString> &text)
{
    if (!text || text->size() < 10)
        return QString();
    return text->left(10);
}

namespace {

// Control characters a terminal or viewer would act on are shown, not sent:
// C0 and DEL as their Unicode control pictures, C1 (which some terminals also
// obey) as the replacement character. A tab is only white space and stays.
QString withVisibleControls(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20 && code != u'\t')
            shown.append(QChar(char16_t(0x2400 + code)));
        else if (code == 0x7f)
            shown.append(QChar(char16_t(0x2421)));
        else if (code >= 0x80 && code <= 0x9f)
            shown.append(QChar(QChar::ReplacementCharacter));
        else
            shown.append(c);
    }
    return shown;
}

} // namespace

QString markdownTableCell(const QString &text)
{
    // Most cells hold nothing to escape, show or trim: kept as they are, uncopied.
    const auto plain = [](QChar c) {
        const char16_t code = c.unicode();
        return code >= 0x20 && code != u'&' && code != u'<' && code != u'>' && code != u'|'
            && (code < 0x7f || code > 0x9f);
    };
    if (std::all_of(text.cbegin(), text.cend(), plain)
        && (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace())))
        return text;

    QString cell = text;
    // Names and notes come from outside: none may become markup in a viewer
    // that renders inline HTML. Escaped first, so the "<br>" below survives.
    cell.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    cell.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    cell.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    // A carriage return ends a line in Markdown too, so it must not survive.
    cell.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    cell.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    cell.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    cell.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    // Trimmed before the controls are shown, so white space that is a control
    // (a vertical tab, a form feed) still goes at the ends as other spaces do.
    return withVisibleControls(cell.trimmed());
}

QString surroundedByPipes(const QString &text)
{
    return QStringLiteral("| ") + text + QStringLiteral(" |");
}

} // namespace qm
