#pragma once

#include "Grant.h"
#include "GrantFilter.h"
#include "GrantSnapshotEntry.h"
#include "GrantSort.h"
#include "RowContext.h"

#include <QList>
#include <QString>

namespace qm {

// Everything the report is made from, as the state stands when it is asked
// for: the shown grants, the filter, order and search picked now, the grants
// gone since the review, and what the lists show beside each grant (its
// change marker, the user's note and review date, whether its app is gone),
// read as the lists read it. Holds references: it lives no longer than the
// making of one report.
struct ReportInput {
    QString generatedAt;
    GrantFilter filter = GrantFilter::all;
    GrantSort sort = GrantSort::risk;
    QString searchText;
    // The displayed grants, in the scan's order.
    const QList<Grant> &grants;
    // The grants gone since the last scan.
    const QList<GrantSnapshotEntry> &removed;
    const RowContext &context;
};

} // namespace qm
