#include "AppIcons.h"

#include "AppIconImage.h"

#include <QFileInfo>
#include <QQmlEngine>

namespace qm {

AppIcons::AppIcons(QObject *parent) : QObject(parent) {}

AppIcons *AppIcons::of(QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    if (auto *icons = engine->findChild<AppIcons *>(QString(), Qt::FindDirectChildrenOnly))
        return icons;
    return new AppIcons(engine);
}

void AppIcons::setDrawnIcons(DrawnIcons icons)
{
    m_drawn = std::move(icons);
}

std::optional<DemoAppIconStyle> AppIcons::drawnIcon(const QString &path) const
{
    return m_drawn && !path.isEmpty() ? m_drawn(path) : std::nullopt;
}

void AppIcons::setPathCheck(PathCheck check)
{
    m_exists = std::move(check);
}

bool AppIcons::appExists(const QString &path) const
{
    // exists() follows links, as the file-existence test of the platform does.
    return m_exists ? m_exists(path) : QFileInfo::exists(path);
}

void AppIcons::recheckAll()
{
    // A copy: an icon may be made or let go while another emits.
    const QSet<AppIconImage *> icons = m_live;
    for (AppIconImage *icon : icons) {
        if (m_live.contains(icon))
            icon->recheck();
    }
}

} // namespace qm
