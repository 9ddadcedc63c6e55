#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

// Looks again whether app paths exist, as the 15-second tick must to mark
// deleted apps: every path, every time. A few hundred lookups cost little
// against a scan, and no stamp of a folder can be fooled.
// Brings each entry of `missing` (path -> missing) up to date with
// `isMissing`; true when any entry changed.
bool refreshMissingPaths(QHash<QString, bool> &missing, const std::function<bool(const QString &)> &isMissing);

// Whether something exists at a path. The model is given one; it may be
// asked on any thread.
using PathCheck = std::function<bool(const QString &path)>;
// The disk's answer, following links.
bool pathExistsOnDisk(const QString &path);
// An app without a path is missing; else the cache answers, and `exists` for
// a path it has not seen.
bool isMissingPath(const std::optional<QString> &path, const QHash<QString, bool> &cache, const PathCheck &exists);

} // namespace qm
