#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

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
// pathExistsOnDisk's answer for each path, in one go: where at least
// `listFrom` of the paths share a folder, that folder is read once instead of
// a call per path. An entry found there that is no link exists; anything else
// (a name not listed, a link, a folder that cannot be read) is asked of the
// disk alone, and a folder that is not there has nothing in it. A fresh look
// every time: nothing the disk said is kept, only how the paths were sorted
// into folders, while the same paths are asked again on the same thread.
QList<bool> pathsExistOnDisk(const QStringList &paths, qsizetype listFrom = 8);
// refreshMissingPaths with the disk's answers from pathsExistOnDisk.
bool refreshMissingPathsOnDisk(QHash<QString, bool> &missing, qsizetype listFrom = 8);
// One of the two above, ready to bring a path -> missing table up to date
// (true when any entry changed); it may be called on any thread.
using MissingPathLook = std::function<bool(QHash<QString, bool> &missing)>;
// An app without a path is missing; else the cache answers, and `exists` for
// a path it has not seen.
bool isMissingPath(const std::optional<QString> &path, const QHash<QString, bool> &cache, const PathCheck &exists);

} // namespace qm
