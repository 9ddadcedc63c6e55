/*
 * Chooses the window's title from the Info.plist, trying its keys in order before a fixed name.
 */
#include "WindowTitle.h"

#include "AppConfig.h"
#include "PropertyList.h"

#include <QFile>

namespace qm {

QString windowTitle(const PlistNode &infoPlist)
{
    if (const auto name = infoPlist.value("CFBundleDisplayName").toString())
        return *name;
    if (const auto name = infoPlist.value("CFBundleName").toString())
        return *name;
    return QStringLiteral("Quillmere");
}

QString windowTitle()
{
    PropertyList info;
    QFile resource(AppConfig::infoPlistResource);
    // A failed open is not reported: `info` stays as constructed and the lookup runs on its root.
    if (resource.open(QIODevice::ReadOnly))
        info = PropertyList::parse(resource.readAll());
    return windowTitle(info.root());
}

} // namespace qm
