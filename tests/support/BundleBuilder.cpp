/*
 * Builds bundle and framework folder trees on disk for tests. Both builders gather the Info.plist
 * keys in a map and hand it to writePlist, which turns it into XML or binary bytes for writeFile.
 * The framework builder then adds an empty executable and the links that lead to it through
 * Versions/Current.
 */
#include "BundleBuilder.h"

#include "PropertyList.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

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
    // Only a null identifier leaves the key alone; an empty but non-null one is still written. An
    // identifier given here replaces a CFBundleIdentifier from extraInfo.
    if (!identifier.isNull())
        info.insert(QStringLiteral("CFBundleIdentifier"), identifier);
    writePlist(bundle + QStringLiteral("/Contents/Info.plist"), info, format);
    return bundle;
}

QString makeFramework(const QString &folder, const QString &name, const QString &identifier)
{
    const QString bundle = QDir(folder).filePath(name);
    // Only the last suffix is dropped, so "A.B.framework" gets the executable "A.B".
    const QString executable = QFileInfo(name).completeBaseName();
    QVariantMap info;
    if (!identifier.isNull())
        info.insert(QStringLiteral("CFBundleIdentifier"), identifier);
    writePlist(bundle + QStringLiteral("/Versions/A/Resources/Info.plist"), info);
    touchFile(bundle + QStringLiteral("/Versions/A/") + executable);
    // Each target is resolved from the folder that holds its link.
    makeSymlink(QStringLiteral("A"), bundle + QStringLiteral("/Versions/Current"));
    makeSymlink(QStringLiteral("Versions/Current/Resources"), bundle + QStringLiteral("/Resources"));
    makeSymlink(QStringLiteral("Versions/Current/") + executable, bundle + QLatin1Char('/') + executable);
    return bundle;
}

bool makeSymlink(const QString &target, const QString &linkPath)
{
    // The target is kept as written: a bundle's own links are relative.
    return QDir().mkpath(QFileInfo(linkPath).path())
        && ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linkPath).constData()) == 0;
}

bool touchFile(const QString &path)
{
    return writeFile(path, QByteArray());
}

} // namespace qm::test
