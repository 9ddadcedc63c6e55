#include "AppIconImage.h"

#include "AppIconCache.h"

#include <QFileInfo>
#include <QPainter>

namespace qm {

AppIconImage::AppIconImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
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
    m_demoSymbol = style ? style->symbol : QString();
    m_demoColor = style ? style->color : QString();
    // exists() follows links, as the file-existence test of the platform does.
    const bool lookUp = !style && !m_path.isEmpty() && QFileInfo::exists(m_path);
    m_image = lookUp ? AppIconCache::icon(m_path) : QImage();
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
