#pragma once

#include "Grant.h"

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
// The identifier tccutil is given: the resolved bundle identifier, else a
// bundle-identifier client. A blank one counts as none, and one that
// begins with "-" (an option to the tool) is refused.
std::optional<QString> resetIdentifier(const Grant &grant);
// Whether tccutil can reset the grant; never in the App Store edition, which
// may not run it. Every row and pane that offers a reset asks this.
bool canResetGrant(const Grant &grant, bool appStoreMode);

} // namespace qm
