#pragma once

#include "ActionServices.h"
#include "ReportInput.h"
#include "SavePanel.h"

#include <QObject>
#include <QString>

namespace qm {

class Baseline;
class Journal;
class RowContextSource;
class ShownScan;
class Selection;
class StatusMessage;

// The objects the report's input is gathered from: what a row shows beside
// its grant, it reads as the lists do (`rows`).
struct GrantReportSources {
    const ShownScan *scan = nullptr;
    const Baseline *baseline = nullptr;
    // The notes as shown, a note not saved yet included.
    const Journal *journal = nullptr;
    const Selection *selection = nullptr;
    const RowContextSource *rows = nullptr;
};

// The Markdown report of the grants the filter, sort and search pick, saved
// where the user says through the save panel; the outcome goes to the status
// message.
class ReportExport : public QObject {
    Q_OBJECT
    // The save panel the window's file dialog answers (none when the panel is not one).
    Q_PROPERTY(QObject *savePanel READ savePanelObject CONSTANT)

public:
    ReportExport(ActionServices services, GrantReportSources report, StatusMessage *status, QObject *parent = nullptr);

    Q_INVOKABLE void exportMarkdown();
    // The report as it would be written now.
    QString markdownReport() const;
    // The places among the displayed grants of those the report lists now,
    // in its order.
    QList<qsizetype> reportedPlaces() const;
    static SavePanelRequest exportPanelRequest();

private:
    QObject *savePanelObject() const;
    // `make` called with what the report is made from now, gathered from the objects once.
    template <typename Make>
    auto withReportInput(Make make) const;

    ActionServices m_services;
    GrantReportSources m_report;
    StatusMessage *m_status;
};

} // namespace qm
