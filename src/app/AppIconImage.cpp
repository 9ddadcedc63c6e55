/*
 * Shows an app's icon in QML, with recheck() deciding what there is to show. It prefers a drawn
 * style, then the cached image of an app that exists, then nothing, and it signals and repaints
 * only when that answer changes. Each item registers with the AppIcons of its engine, which can
 * then trigger the same check for all of them.
 */
#include "AppIconImage.h"

#include "AppIconCache.h"

#include <QFileInfo>
#include <QPainter>
#include <QQmlEngine>

namespace qm {

AppIconImage::AppIconImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

AppIconImage::~AppIconImage()
{
    // The QPointer is null if the engine has already destroyed its AppIcons.
    if (m_icons)
        m_icons->remove(this);
}

void AppIconImage::classBegin()
{
    QQuickPaintedItem::classBegin();
    join();
}

void AppIconImage::join()
{
    if (m_icons)
        return;
    // Null until the item belongs to an engine; recheck() calls join() again, so a later attempt
    // can succeed.
    m_icons = AppIcons::of(qmlEngine(this));
    if (m_icons)
        m_icons->add(this);
}

void AppIconImage::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged();
    recheck();
}

void AppIconImage::recheck()
{
    join();
    const auto style = m_icons ? m_icons->drawnIcon(m_path) : std::nullopt;
    const QString symbol = style ? style->symbol : QString();
    const QString color = style ? style->color : QString();
    // Existence is tested before the cache is asked, because the cache also keeps null images: a
    // missing app looked up once would stay without an icon after it came back.
    const bool lookUp = !style && !m_path.isEmpty() && (m_icons ? m_icons->appExists(m_path) : QFileInfo::exists(m_path));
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
    // A 1024 by 1024 image in a 40 by 20 item becomes 20 by 20, drawn from x = 10.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}

} // namespace qm
