#pragma once

#include <QString>
#include <QVariantMap>

namespace qm::test {

enum class PlistFormat { xml, binary };

// Writes a property list of Qt values (see PropertyList::fromVariant).
bool writePlist(const QString &path, const QVariant &value, PlistFormat format = PlistFormat::xml);

// Creates folder/name with Contents/Info.plist holding the given keys plus
// CFBundleIdentifier when an identifier is given. Returns the bundle path.
QString makeBundle(const QString &folder, const QString &name, const QString &identifier = QString(),
                   const QVariantMap &extraInfo = {}, PlistFormat format = PlistFormat::xml);

// Creates folder/name as a framework: Versions/A holds Resources/Info.plist
// (with CFBundleIdentifier when an identifier is given) and the executable;
// Versions/Current links to A, and the top-level Resources and executable link
// through Versions/Current. Returns the bundle path.
QString makeFramework(const QString &folder, const QString &name, const QString &identifier = QString());

// A symbolic link at linkPath holding target as written; creates the link's folder.
bool makeSymlink(const QString &target, const QString &linkPath);

// An empty file, for executables and similar placeholders.
bool touchFile(const QString &path);

} // namespace qm::test
