#pragma once

#include "PropertyList.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

// Reads what a bundle declares in its Info.plist: Contents/Info.plist in an
// app or plug-in, Resources/Info.plist in a framework (usually through its
// Versions/Current link), or a top-level Info.plist in a flat bundle; the
// first of these that exists counts. Links inside the bundle are followed
// only while they stay inside it.
namespace BundleInfo {

// Info.plist files larger than this are treated as unreadable.
inline constexpr qint64 maxInfoPlistBytes = 4 * 1024 * 1024;

// Where an app or plug-in keeps its Info.plist.
QString infoPlistPath(const QString &bundlePath);
// The places an Info.plist may be, relative to the bundle, in the order they
// are tried.
const QStringList &infoPlistLayouts();
// The parsed Info.plist, or a null list when the path is no bundle or the
// file is missing, unreadable, not regular, too large or malformed.
PropertyList readInfoPlist(const QString &bundlePath);
// CFBundleIdentifier as declared; absent when the bundle declares none.
std::optional<QString> bundleIdentifier(const QString &bundlePath);
// A string member of the Info.plist's top-level dictionary.
std::optional<QString> stringValue(const QString &bundlePath, const char *key);

} // namespace BundleInfo

} // namespace qm
