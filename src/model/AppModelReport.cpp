#include "AppModel.h"

#include "AtomicFile.h"
#include "ReportText.h"

#include <QPointer>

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

SavePanelRequest AppModel::exportPanelRequest()
{
    SavePanelRequest request;
    request.title = QStringLiteral("Export Report");
    request.message = QStringLiteral("Save a Markdown report of the permissions Quillmere can see, plus your notes.");
    request.fileName = QStringLiteral("Quillmere Report.md");
    request.nameFilters = {QStringLiteral("Markdown (*.md)")};
    request.canCreateDirectories = true;
    request.fileExtension = QStringLiteral("md");
    return request;
}

void AppModel::exportMarkdown()
{
    if (!m_services.savePanel)
        return;
    // The text of this moment is written, whatever changes while the panel is open.
    const QByteArray report = markdownReport().toUtf8();
    QPointer<AppModel> weak(this);
    m_services.savePanel->run(exportPanelRequest(), [weak, report](const std::optional<QString> &path) {
        if (!weak || !path)
            return;
        if (const auto failure = AtomicFile::write(*path, report))
            weak->setActionMessage(QStringLiteral("Export failed: ") + failure->message);
        else
            weak->setActionMessage(QStringLiteral("Report exported."));
    });
}

} // namespace qm
