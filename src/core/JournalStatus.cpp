/*
 * Maps each journal status to its file text and its shown text, and finds a status from file text
 * by searching the same mapping.
 */
#include "JournalStatus.h"

namespace qm {

QList<JournalStatus> allJournalStatuses()
{
    // A status left out here could still be written but not read back: journalStatusFromRawValue()
    // tries only these.
    return {JournalStatus::expected, JournalStatus::unknown, JournalStatus::reviewLater, JournalStatus::removeSoon};
}

QString journalStatusRawValue(JournalStatus status)
{
    switch (status) {
    case JournalStatus::expected: return QStringLiteral("expected");
    case JournalStatus::reviewLater: return QStringLiteral("reviewLater");
    case JournalStatus::removeSoon: return QStringLiteral("removeSoon");
    // Shares the return below with any value outside the enum.
    case JournalStatus::unknown: break;
    }
    return QStringLiteral("unknown");
}

QString journalStatusDisplayName(JournalStatus status)
{
    switch (status) {
    case JournalStatus::expected: return QStringLiteral("Expected");
    case JournalStatus::reviewLater: return QStringLiteral("Review later");
    case JournalStatus::removeSoon: return QStringLiteral("Remove soon");
    case JournalStatus::unknown: break;
    }
    return QStringLiteral("Unknown");
}

std::optional<JournalStatus> journalStatusFromRawValue(const QString &rawValue)
{
    // "reviewLater" fails against expected and unknown, then matches third.
    for (JournalStatus status : allJournalStatuses()) {
        if (journalStatusRawValue(status) == rawValue)
            return status;
    }
    return std::nullopt;
}

} // namespace qm
