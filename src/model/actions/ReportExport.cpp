/*
 * Gathers the scan, selection, baseline and journal into one input, makes the Markdown report from
 * it and writes it where the save panel says. Both the text and the list of reported places go
 * through withReportInput(), so they follow the same filter, sort and search. Exporting fixes the
 * text first, then waits for the panel's answer, and the callback writes the file and posts the
 * outcome.
 */
#include "ReportExport.h"

#include "AtomicFile.h"
#include "Baseline.h"
#include "GrantReport.h"
#include "Journal.h"
#include "RowContextSource.h"
#include "ShownScan.h"
#include "Selection.h"
#include "StatusMessage.h"

#include <QPointer>

namespace qm {

ReportExport::ReportExport(ActionServices services, GrantReportSources report, StatusMessage *status, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_report(report), m_status(status)
{
}

// The return type is deduced from the body, so this definition has to stay above the methods that
// call it.
template <typename Make>
auto ReportExport::withReportInput(Make make) const
{
    const ShownScan &scan = *m_report.scan;
    const Selection &selection = *m_report.selection;
    const Journal &journal = *m_report.journal;
    // What the lists show beside a grant, but the notes as the window shows
    // them: a note still waiting to be saved included.
    const RowContext context = m_report.rows->rowContext().withJournalEntries(journal.shownEntries());
    // The input is used only during this call, while the local context is alive; what `make`
    // returns should not refer back to it.
    return make(ReportInput{.generatedAt = scan.result().generatedAt,
                            .filter = selection.selectedFilter(),
                            .sort = selection.selectedSort(),
                            .searchText = selection.searchText(),
                            .grants = scan.displayGrants(),
                            .removed = m_report.baseline->removedGrants(),
                            .context = context});
}

QString ReportExport::markdownReport() const
{
    return withReportInput([](const ReportInput &input) { return GrantReport(input).markdown(); });
}

QList<qsizetype> ReportExport::reportedPlaces() const
{
    return withReportInput([](const ReportInput &input) { return GrantReport(input).places(); });
}

QObject *ReportExport::savePanelObject() const
{
    // A panel need not be a QObject, hence the run-time cast; it gives null for such a panel and
    // for none at all.
    return dynamic_cast<QObject *>(m_services.savePanel.get());
}

SavePanelRequest ReportExport::exportPanelRequest()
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

void ReportExport::exportMarkdown()
{
    if (!m_services.savePanel)
        return;
    // The text of this moment is written, whatever changes while the panel is open.
    const QByteArray report = markdownReport().toUtf8();
    // The panel may answer after this object is gone; then nothing is written.
    QPointer<ReportExport> weak(this);
    m_services.savePanel->run(exportPanelRequest(), [weak, report](const std::optional<QString> &path) {
        // No path means no file was chosen: no message is posted.
        if (!weak || !path)
            return;
        const auto failure = AtomicFile::write(*path, report);
        // Written, but its folder did not sync: the text says so.
        if (failure && failure->step == AtomicFile::Failure::Step::syncFolder)
            weak->m_status->post(failure->message);
        else if (failure)
            weak->m_status->post(QStringLiteral("Export failed: ") + failure->message);
        else
            weak->m_status->post(QStringLiteral("Report exported."));
    });
}

} // namespace qm
