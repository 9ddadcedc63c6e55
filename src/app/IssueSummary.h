#pragma once

#include "ScanIssue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

// What groups scan issues for the issue bar: the same message with the same
// advice (an absent advice equals only an absent advice).
struct IssueSummaryKey {
    QString message;
    std::optional<QString> recoverySuggestion;

    bool operator==(const IssueSummaryKey &) const = default;
};

// One problem as the issue bar tells it, with every store that met it.
struct IssueSummary {
    QString message;
    std::optional<QString> recoverySuggestion;
    // Sorted in plain text order; duplicates kept.
    QStringList sources;

    QString id() const;
    // The advice line: the scanner's refusal advice becomes advice about this app.
    std::optional<QString> appRecoverySuggestion() const;

    bool operator==(const IssueSummary &) const = default;
};

namespace IssueSummaries {

inline const QString accessDeniedMessage = QStringLiteral("Authorization denied while reading TCC.db.");
inline const QString accessAdvice = QStringLiteral("Grant Full Disk Access to Quillmere, then quit and reopen it.");

// One summary per key, ordered by message in plain text order.
QList<IssueSummary> summarize(const QList<ScanIssue> &issues);
// Some store was refused to this app: Full Disk Access would let it be read.
bool hasAccessIssue(const QList<ScanIssue> &issues);

} // namespace IssueSummaries

} // namespace qm
