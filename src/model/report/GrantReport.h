#pragma once

#include "Grant.h"
#include "GrantFilter.h"

#include <QList>
#include <QString>

namespace qm {

class Baseline;
class Journal;
class ScanState;
class Selection;

// What the report is made of: the shown grants, what changed since the
// review, the user's notes and the filter, order and search picked now.
struct GrantReportSources {
    const ScanState *scan = nullptr;
    const Baseline *baseline = nullptr;
    const Journal *journal = nullptr;
    const Selection *selection = nullptr;
};

// Whether a grant passes the filter.
bool filterMatches(const GrantReportSources &sources, const Grant &grant, GrantFilter filter);
// The places in the displayed grants of those the filter and the search
// keep, in the picked order.
QList<qsizetype> reportPlaces(const GrantReportSources &sources);
// The Markdown report of those grants.
QString grantReport(const GrantReportSources &sources);

} // namespace qm
