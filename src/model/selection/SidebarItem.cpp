#include "SidebarItem.h"

#include "AppConfig.h"

namespace qm::Sidebar {

namespace {

struct Row {
    SidebarItem item;
    const char *raw;
    const char *title;
    const char *icon;
};

constexpr Row rows[] = {
    {SidebarItem::apps, "apps", "Apps", "square.grid.2x2"},
    {SidebarItem::permissions, "permissions", "Permissions", "lock.shield"},
    {SidebarItem::securityCheckup, "securityCheckup", "App Security", "checkmark.shield"},
    {SidebarItem::extensions, "extensions", "Extensions", "puzzlepiece.extension"},
    {SidebarItem::recentChanges, "recentChanges", "Recent changes", "clock.arrow.circlepath"},
    {SidebarItem::needsAttention, "needsAttention", "Needs attention", "exclamationmark.triangle"},
    {SidebarItem::highRisk, "highRisk", "High risk", "exclamationmark.shield"},
    {SidebarItem::trusted, "trusted", "Trusted", "checkmark.seal"},
    {SidebarItem::learn, "learn", "Learn", "book"},
    {SidebarItem::settings, "settings", "Settings", "gearshape"},
};

const Row &row(SidebarItem item)
{
    return rows[static_cast<int>(item)];
}

} // namespace

QList<SidebarItem> allCases()
{
    QList<SidebarItem> items;
    for (const Row &r : rows)
        items.append(r.item);
    return items;
}

QList<SidebarItem> visibleCases(const AppConfigValues &config)
{
    QList<SidebarItem> items;
    for (SidebarItem item : allCases()) {
        if (item == SidebarItem::extensions && !config.extensionsEnabled)
            continue;
        if (item == SidebarItem::highRisk && config.appStoreMode)
            continue;
        items.append(item);
    }
    if (config.appStoreMode && items.removeOne(SidebarItem::securityCheckup))
        items.prepend(SidebarItem::securityCheckup);
    return items;
}

QString rawValue(SidebarItem item)
{
    return QString::fromLatin1(row(item).raw);
}

std::optional<SidebarItem> fromRawValue(const QString &raw)
{
    for (const Row &r : rows) {
        if (raw == QLatin1String(r.raw))
            return r.item;
    }
    return std::nullopt;
}

QString title(SidebarItem item)
{
    return QString::fromLatin1(row(item).title);
}

QString icon(SidebarItem item)
{
    return QString::fromLatin1(row(item).icon);
}

} // namespace qm::Sidebar
