#pragma once

#include <QString>

namespace qm {

// The symbol name that pictures a permission, from its service key. Keys are
// matched exactly (letter case and spaces count); any other key, the
// notification pseudo-service included, gets the generic "lock.shield".
QString permissionIconName(const QString &service);

} // namespace qm
