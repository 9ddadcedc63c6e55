#include "BundleBuilder.h"

#include "PropertyList.h"
#include "TestHome.h"

#include <QDir>

namespace qm::test {

bool writePlist(const QString &path, const QVariant &value, PlistFormat format)
{
    const PropertyList plist = PropertyList::fromVariant(value);
    return writeFile(path, format == PlistFormat::xml ? plist.toXml() : plist.toBinary());
}

QString makeBundle(const QString &folder, const QString &name, const QString &identifier,
                   const QVariantMap &extraInfo, PlistFormat format)
{
    const QString bundle = QDir(folder).filePath(name);
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    QVariantMap info = extraInfo;
    if (!identifier.isNull())
        info.insert(QStringLiteral("CFBundleIdentifier"), identifier);
    writePlist(bundle + QStringLiteral("/Contents/Info.plist"), info, format);
    return bundle;
}

bool touchFile(const QString &path)
{
    return writeFile(path, QByteArray());
}

} // namespace qm::test
