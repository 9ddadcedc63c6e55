#include "MissingPaths.h"

#include <QFileInfo>

namespace qm {

bool refreshMissingPaths(QHash<QString, bool> &missing, const std::function<bool(const QString &)> &isMissing)
{
    bool changed = false;
    for (auto it = missing.begin(); it != missing.end(); ++it) {
        const bool gone = isMissing(it.key());
        changed = changed || gone != *it;
        *it = gone;
    }
    return changed;
}

bool pathExistsOnDisk(const QString &path)
{
    return QFileInfo::exists(path);
}

bool isMissingPath(const std::optional<QString> &path, const QHash<QString, bool> &cache, const PathCheck &exists)
{
    if (!path)
        return true;
    const auto it = cache.constFind(*path);
    if (it != cache.constEnd())
        return *it;
    return !exists(*path);
}

} // namespace qm
