#pragma once

#include <QString>

namespace qm {

// Every count the app writes or speaks with its noun, so one thing never
// reads as several ("1 app", "2 apps", "0 apps").
namespace CountText {

// The count in decimal digits, a space and the noun: `singular` for exactly
// one, else `plural` (the singular with "s" when none is given).
QString of(qsizetype count, const QString &singular, const QString &plural = QString());

// `one` for exactly one, else `many`: the rest of a sentence that agrees
// with a count ("belongs" or "belong").
QString agreeing(qsizetype count, const QString &one, const QString &many);

} // namespace CountText

} // namespace qm
