#pragma once

#include <QImage>
#include <QString>

namespace qm {

// The icons of app bundles, read once per path for the life of the process:
// a lookup reads the bundle's Info.plist and its .icns file, which is slow
// enough that every later row or header showing the path reuses the image.
// Used from the GUI thread only.
namespace AppIconCache {

// .icns files larger than this are not read.
inline constexpr qint64 maxIconBytes = 16 * 1024 * 1024;

// The stored image for this exact path text, looking it up the first time.
// A path without a readable icon gives a null image, which is stored too.
QImage icon(const QString &path);
bool contains(const QString &path);

// Reads a bundle's icon without the cache: Contents/Info.plist names the
// file (CFBundleIconFile, ".icns" added when it has no extension) in
// Contents/Resources; the largest image in it is returned.
QImage loadBundleIcon(const QString &bundlePath);

} // namespace AppIconCache

} // namespace qm
