#include "AppIconCache.h"

#include "BundleInfo.h"
#include "FileRead.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

namespace qm::AppIconCache {

namespace {

QHash<QString, QImage> &cache()
{
    static QHash<QString, QImage> images;
    return images;
}

} // namespace

QImage loadBundleIcon(const QString &bundlePath)
{
    std::optional<QString> name = BundleInfo::stringValue(bundlePath, "CFBundleIconFile");
    if (!name || name->isEmpty() || name->contains(QLatin1Char('/')) || *name == QLatin1String(".."))
        return {};
    if (QFileInfo(*name).suffix().isEmpty())
        name->append(QStringLiteral(".icns"));
    const FileReadResult file =
        readRegularFile(bundlePath + QStringLiteral("/Contents/Resources/") + *name, maxIconBytes);
    if (!file.ok())
        return {};
    QBuffer buffer;
    buffer.setData(file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "icns");
    QImage best;
    // An .icns holds the same picture at several sizes: keep the largest.
    do {
        const QImage image = reader.read();
        if (!image.isNull() && image.width() * image.height() > best.width() * best.height())
            best = image;
    } while (reader.jumpToNextImage());
    return best;
}

QImage icon(const QString &path)
{
    const auto it = cache().constFind(path);
    if (it != cache().cend())
        return *it;
    const QImage image = loadBundleIcon(path);
    cache().insert(path, image);
    return image;
}

bool contains(const QString &path)
{
    return cache().contains(path);
}

} // namespace qm::AppIconCache
