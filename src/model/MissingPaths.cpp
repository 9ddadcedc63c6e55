/*
 * Keeps a path-to-missing cache in step with the disk and answers from it. A refresh rewrites the
 * stored flags; a single lookup tries the cache, then the set of present paths, and asks the file
 * system last.
 */
#include "MissingPaths.h"

#include <QFileInfo>

namespace qm {

bool refreshMissingPaths(QHash<QString, bool> &missing, const std::function<bool(const QString &)> &isMissing)
{
    bool changed = false;
    for (auto it = missing.begin(); it != missing.end(); ++it) {
        // Asked outside the || below, so that a change found early skips no later path.
        const bool gone = isMissing(it.key());
        changed = changed || gone != *it;
        *it = gone;
    }
    return changed;
}

bool pathIsMissing(const QString &path, const QSet<QString> *presentPaths)
{
    if (presentPaths && presentPaths->contains(path))
        return false;
    return !QFileInfo::exists(path);
}

bool isMissingPath(const std::optional<QString> &path, const QHash<QString, bool> &cache,
                   const QSet<QString> *presentPaths)
{
    if (!path)
        return true;
    const auto it = cache.constFind(*path);
    if (it != cache.constEnd())
        return *it;
    return pathIsMissing(*path, presentPaths);
}

} // namespace qm
