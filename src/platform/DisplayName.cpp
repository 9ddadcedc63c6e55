/*
 * Works on the path's text, asking the disk only whether an ".app" item is a folder.
 */
#include "DisplayName.h"

#include <QFileInfo>

namespace qm {

QString displayNameAtPath(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    QString name = slash >= 0 ? trimmed.mid(slash + 1) : trimmed;
    static const QLatin1String appSuffix(".app");
    // The strict size test keeps a folder named just ".app" from getting an empty name.
    if (name.size() > appSuffix.size() && name.endsWith(appSuffix) && QFileInfo(trimmed).isDir())
        name.chop(appSuffix.size());
    return name;
}

} // namespace qm
