#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qm {

// The user's verdict on a grant, in the order the choice is offered.
enum class JournalStatus { expected, unknown, reviewLater, removeSoon };

QList<JournalStatus> allJournalStatuses();
// The raw value, also the status's identity and its form in the journal file.
QString journalStatusRawValue(JournalStatus status);
QString journalStatusDisplayName(JournalStatus status);
// Exact match, letter case included; any other text is no status.
std::optional<JournalStatus> journalStatusFromRawValue(const QString &rawValue);

} // namespace qm
