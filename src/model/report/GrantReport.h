#pragma once

#include "Grant.h"
#include "GrantFilter.h"
#include "MarkdownReport.h"
#include "ReportInput.h"

#include <QList>
#include <QString>

namespace qm {

// Makes the report from one ReportInput, and from nothing else: the grants
// the filter and the search keep, in the picked order, each with what is
// known of it, and their Markdown text.
class GrantReport {
public:
    explicit GrantReport(const ReportInput &input) : m_input(input) {}

    // Whether a grant passes the filter.
    bool filterMatches(const Grant &grant, GrantFilter filter) const;
    // The places in the input's grants of those the filter and the search
    // keep, in the picked order.
    QList<qsizetype> places() const;
    // What the Markdown report shows of them.
    MarkdownReportContent content() const;
    // The Markdown report of them.
    QString markdown() const;

private:
    const ReportInput &m_input;
};

} // namespace qm
