#include "MissingPaths.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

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
    // For a plain absolute path, the one call QFileInfo::exists makes,
    // without its path bookkeeping: the tick asks this of every app path.
    // Anything else (a resource path, say) goes the whole way.
    if (!path.startsWith(QLatin1Char('/')))
        return QFileInfo::exists(path);
    // A NUL would cut the path short.
    if (path.contains(QChar(0)))
        return false;
    return ::access(QFile::encodeName(path).constData(), F_OK) == 0;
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
