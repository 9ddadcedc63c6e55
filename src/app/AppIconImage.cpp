#include "AppIconImage.h"

#include "AppIconCache.h"

#include <QFileInfo>
#include <QPainter>
#include <QSet>

namespace qm {

namespace {

// Every icon alive, for recheckAll(); touched on the GUI thread only.
QSet<AppIconImage *> &liveIcons()
{
    static QSet<AppIconImage *> icons;
    return icons;
}

} // namespace

AppIconImage::AppIconImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    liveIcons().insert(this);
}

AppIconImage::~AppIconImage()
{
    liveIcons().remove(this);
}

void AppIconImage::recheckAll()
{
    // A copy: an icon may be made or let go while another emits.
    const QSet<AppIconImage *> icons = liveIcons();
    for (AppIconImage *icon : icons) {
        if (liveIcons().contains(icon))
            icon->recheck();
    }
}

void AppIconImage::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged();
    recheck();
}

namespace {

AppIconImage::DrawnIcons &drawnIcons()
{
    static AppIconImage::DrawnIcons icons;
    return icons;
}

} // namespace

void AppIconImage::setDrawnIcons(DrawnIcons icons)
{
    drawnIcons() = std::move(icons);
}

void AppIconImage::recheck()
{
    const auto &drawn = drawnIcons();
    const auto style = drawn && !m_path.isEmpty() ? drawn(m_path) : std::nullopt;
    const QString symbol = style ? style->symbol : QString();
    const QString color = style ? style->color : QString();
    // exists() follows links, as the file-existence test of the platform does.
    const bool lookUp = !style && !m_path.isEmpty() && QFileInfo::exists(m_path);
    const QImage image = lookUp ? AppIconCache::icon(m_path) : QImage();
    // The cache hands out the same image for a path every time.
    if (symbol == m_demoSymbol && color == m_demoColor && image.cacheKey() == m_image.cacheKey())
        return;
    m_demoSymbol = symbol;
    m_demoColor = color;
    m_image = image;
    emit hasIconChanged();
    update();
}

void AppIconImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}

} // namespace qm
