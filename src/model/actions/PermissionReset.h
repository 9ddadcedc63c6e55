#pragma once

#include <QString>

#include <optional>

namespace qm {

// The system tool that resets one app's permission for one service.
inline const QString tccutilDefaultPath = QStringLiteral("/usr/bin/tccutil");

// The service name tccutil takes for a privacy service key; none for a key
// the catalogue does not mark resettable. Exact, case-sensitive match.
std::optional<QString> tccutilServiceName(const QString &serviceKey);
// Whether tccutilServiceName() gives a name for the key; asked for every
// listed row, so it copies nothing.
bool isResettableService(const QString &serviceKey);

} // namespace qm
