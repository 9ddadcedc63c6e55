#pragma once

#include <QString>

#include <optional>

namespace qm {

// The date part of an ISO-8601 time: its first ten characters, or the empty
// text when there are fewer (or no text at all).
QString shortDate(const std::optional<QString> &text);

// A text made safe for one Markdown table cell: "&", "<" and ">" become
// "&amp;", "&lt;" and "&gt;", every line break (line feed, carriage return or
// both) becomes "<br>", every "|" becomes "\|", white space is trimmed from
// both ends, and other control characters are shown as their pictures.
QString markdownTableCell(const QString &text);

// "| " + text + " |".
QString surroundedByPipes(const QString &text);

} // namespace qm
