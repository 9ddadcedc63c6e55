#pragma once

#include "Grant.h"
#include "GrantChangeKind.h"
#include "GrantFilter.h"
#include "GrantSnapshotEntry.h"
#include "GrantSort.h"
#include "JournalEntry.h"

#include <QList>
#include <QString>

#include <optional>

namespace qm {

// What the Markdown report shows, gathered at one moment: the list's filter
// and order, its grants with what is known of each, and the grants gone
// since the last scan. Each table's columns, with their headers, are one
// table in MarkdownReport.cpp, each cell made from one Row.
struct MarkdownReportContent {
    // The report's row: one grant and what is known of it.
    struct Row {
        // Held by the caller while the text is made: a large report copies no grant.
        const Grant *grant = nullptr;
        JournalEntry journal;
        std::optional<GrantChangeKind> change;
        bool reviewDue = false;
        bool missing = false;
    };

    QString generatedAt;
    GrantFilter filter = GrantFilter::all;
    GrantSort sort = GrantSort::risk;
    QList<Row> rows;
    QList<GrantSnapshotEntry> removed;
};

// The report's text, ending with one line feed.
QString markdownReport(const MarkdownReportContent &content);

} // namespace qm
