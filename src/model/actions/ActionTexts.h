#pragma once

#include <QString>

namespace qm {

// What an action on a row without a file path says, whichever it was.
inline const QString noPathMessage = QStringLiteral("No file path is available for this row.");

} // namespace qm
