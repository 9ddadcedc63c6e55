#pragma once

#include <QString>

#include <optional>

namespace qm {

// The date part of an ISO-8601 time: its first ten characters, or the empty
// text when there are fewer (or no text at all).
QString shortDate(const std::optional<QString> &text);

// A text made safe for one Markdown table cell: every line break (line feed,
// carriage return or both) becomes "<br>", every "|" becomes "\|", and white
// space is trimmed from both ends.
QString markdownTableCell(const QString &text);

// "| " + text + " |".
QString surroundedByPipes(const QString &text);

} // namespace qm
