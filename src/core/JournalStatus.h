#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace qm {

// A namespace of its own so the views get the statuses by name
// (JournalStatuses.JournalStatus.expected).
namespace JournalStatuses {
Q_NAMESPACE
// The user's verdict on a grant, in the order the choice is offered.
enum class JournalStatus { expected, unknown, reviewLater, removeSoon };
Q_ENUM_NS(JournalStatus)
} // namespace JournalStatuses

using JournalStatuses::JournalStatus;

QList<JournalStatus> allJournalStatuses();
// The raw value, also the status's identity and its form in the journal file.
QString journalStatusRawValue(JournalStatus status);
QString journalStatusDisplayName(JournalStatus status);
// Exact match, letter case included; any other text is no status.
std::optional<JournalStatus> journalStatusFromRawValue(const QString &rawValue);

} // namespace qm
