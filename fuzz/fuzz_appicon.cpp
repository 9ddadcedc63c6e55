// A bundle's icon file, given any bytes: what every app row draws.
#include "AppIconCache.h"
#include "FuzzSupport.h"

#include <QGuiApplication>

// Puts the input on disk as the icon of a small bundle and loads it by the bundle's path. A null
// image is an accepted result; one that is not null must have a width and height above zero.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString bundle = qm::fuzz::workPath(QStringLiteral("Icon.app"));
    // The static's initialiser runs once per process, so only the first input writes Info.plist;
    // later ones replace just the icon.
    static const bool prepared = [&bundle] {
        const QByteArray info = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                "<key>CFBundleIconFile</key><string>AppIcon</string></dict></plist>";
        qm::fuzz::writeInput(bundle + QStringLiteral("/Contents/Info.plist"),
                             reinterpret_cast<const std::uint8_t *>(info.constData()), std::size_t(info.size()));
        return true;
    }();
    (void)prepared;
    qm::fuzz::writeInput(bundle + QStringLiteral("/Contents/Resources/AppIcon.icns"), data, size);
    const QImage icon = qm::AppIconCache::loadBundleIcon(bundle);
    QM_FUZZ_REQUIRE(icon.isNull() || (icon.width() > 0 && icon.height() > 0));
    return 0;
}
