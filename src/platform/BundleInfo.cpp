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

const QStringList &infoPlistLayouts()
{
    // App or plug-in, framework, flat bundle.
    static const QStringList layouts{QStringLiteral("Contents/Info.plist"), QStringLiteral("Resources/Info.plist"),
                                     QStringLiteral("Info.plist")};
    return layouts;
}

PropertyList readInfoPlist(const QString &bundlePath)
{
    if (bundlePath.isEmpty() || !QFileInfo(bundlePath).isDir())
        return {};
    for (const QString &relativePath : infoPlistLayouts()) {
        const FileReadResult file = readRegularFileWithin(bundlePath, relativePath, maxInfoPlistBytes);
        if (file.status == FileReadStatus::notFound)
            continue;
        // The first layout that is there decides, also when its file is unusable.
        if (!file.ok())
            return {};
        PropertyList plist = PropertyList::parse(file.bytes);
        if (!plist.root().isDictionary())
            return {};
        return plist;
    }
    return {};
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
