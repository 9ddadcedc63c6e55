#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace qm {

// ISO-8601 internet date-times in UTC with whole seconds: "YYYY-MM-DDThh:mm:ssZ".
// Our own parser, because Qt's accepts fractions, offsets and other forms
// that our files must reject.
namespace IsoDate {

// Sub-second parts are dropped. Years outside 0000-9999 cannot be written in
// this form and give the empty text.
QString format(const QDateTime &time);
// Exactly the form above, a real calendar date and time; nothing else.
std::optional<QDateTime> parse(const QString &text);
// The same form for seconds since 1970-01-01 UTC.
QString formatSecondsSinceEpoch(qint64 seconds);

} // namespace IsoDate

} // namespace qm
