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

// An empty file, for executables and similar placeholders.
bool touchFile(const QString &path);

} // namespace qm::test
