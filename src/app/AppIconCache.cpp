#include "AppIconCache.h"

#include "BundleInfo.h"
#include "FileRead.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QtEndian>

namespace qm::AppIconCache {

namespace {

QHash<QString, QImage> &cache()
{
    static QHash<QString, QImage> images;
    return images;
}

constexpr int maxIconSide = 1024;

quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// Whether every entry of an .icns file lies inside it, and every PNG picture
// in it is at most icon-sized. The image plugin trusts these sizes: a PNG
// that claims to be half a billion pixels wide made it allocate gigabytes or
// decode for seconds.
bool icnsIsSound(const QByteArray &bytes)
{
    // The image plugin reads entries up to the end of the data, not of the
    // declared length, so the two must agree and the entries fill it exactly.
    if (bytes.size() < 8 || !bytes.startsWith("icns") || bigEndian32(bytes, 4) != quint64(bytes.size()))
        return false;
    const qsizetype end = qsizetype(bigEndian32(bytes, 4));
    static const QByteArray pngSignature("\x89PNG\r\n\x1a\n");
    qsizetype at = 8;
    while (at < end) {
        if (at + 8 > end)
            return false;
        const quint32 length = bigEndian32(bytes, at + 4);
        if (length < 8 || length > quint64(end - at))
            return false;
        const QByteArray data = QByteArray::fromRawData(bytes.constData() + at + 8, length - 8);
        if (data.startsWith(pngSignature)) {
            // The first chunk is the header: width and height right after its name.
            if (data.size() < 24 || data.mid(12, 4) != "IHDR")
                return false;
            const quint32 width = bigEndian32(data, 16);
            const quint32 height = bigEndian32(data, 20);
            if (width == 0 || height == 0 || width > maxIconSide || height > maxIconSide)
                return false;
        }
        at += length;
    }
    return at == end;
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
    if (!file.ok() || !icnsIsSound(file.bytes))
        return {};
    QBuffer buffer;
    buffer.setData(file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "icns");
    // Room for the largest icon (1024 pixels square) and a little more.
    reader.setAllocationLimit(16);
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
