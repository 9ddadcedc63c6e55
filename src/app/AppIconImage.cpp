#include "AppIconImage.h"

#include "AppIconCache.h"
#include "DemoScreenshotData.h"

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

void AppIconImage::setScreenshotMode(bool on)
{
    if (on == m_screenshotMode)
        return;
    m_screenshotMode = on;
    emit pathChanged();
    recheck();
}

void AppIconImage::recheck()
{
    const auto style = DemoScreenshotData::iconStyle(
        m_path.isEmpty() ? std::nullopt : std::optional<QString>(m_path), m_screenshotMode);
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
