#include "BundleInfo.h"

#include <QFileInfo>

namespace qm::BundleInfo {

QString infoPlistPath(const QString &bundlePath)
{
    QString base = bundlePath;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/Contents/Info.plist");
}

PropertyList readInfoPlist(const QString &bundlePath)
{
    if (bundlePath.isEmpty() || !QFileInfo(bundlePath).isDir())
        return {};
    auto file = PropertyList::readFile(infoPlistPath(bundlePath), maxInfoPlistBytes);
    if (!file.ok() || !file.plist.root().isDictionary())
        return {};
    return std::move(file.plist);
}

std::optional<QString> stringValue(const QString &bundlePath, const char *key)
{
    const PropertyList info = readInfoPlist(bundlePath);
    return info.root().value(key).toString();
}

std::optional<QString> bundleIdentifier(const QString &bundlePath)
{
    return stringValue(bundlePath, "CFBundleIdentifier");
}

} // namespace qm::BundleInfo
