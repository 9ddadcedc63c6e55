#pragma once

#include "Grant.h"
#include "GrantChangeKind.h"
#include "GrantFilter.h"
#include "GrantSnapshotEntry.h"
#include "GrantSort.h"
#include "JournalEntry.h"
#include "MissingPaths.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>

namespace qm {

// Everything the report is made from, as the state stands when it is asked
// for: the shown grants, what changed since the review, the user's notes and
// the filter, order and search picked now. Holds references: it lives no
// longer than the making of one report.
struct ReportInput {
    QString generatedAt;
    GrantFilter filter = GrantFilter::all;
    GrantSort sort = GrantSort::risk;
    QString searchText;
    // The displayed grants, in the scan's order.
    const QList<Grant> &grants;
    const QMap<QString, GrantChangeKind> &changeMarkers;
    // The grants gone since the last scan.
    const QList<GrantSnapshotEntry> &removed;
    const QMap<QString, JournalEntry> &journalEntries;
    // The moment and the user's calendar a review is due by.
    QDateTime now;
    QTimeZone calendarZone;
    // Whether an app's path is gone, as the scan last found it.
    const QHash<QString, bool> &missingPathCache;
    const PathCheck &pathCheck;
};

} // namespace qm
