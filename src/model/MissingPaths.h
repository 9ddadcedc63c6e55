#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace qm {

// Looks again whether app paths exist, as the 15-second tick must to mark
// deleted apps: every path, every time. A few hundred lookups cost little
// against a scan, and no stamp of a folder can be fooled.
// Brings each entry of `missing` (path -> missing) up to date with
// `isMissing`; true when any entry changed.
bool refreshMissingPaths(QHash<QString, bool> &missing, const std::function<bool(const QString &)> &isMissing);

} // namespace qm
