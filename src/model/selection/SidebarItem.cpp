/*
 * Holds one compile-time table of the sidebar sections and answers questions about them from it.
 * The index of a row equals the number of its enum case, checked at compile time, so a lookup by
 * section is a plain array access, while a lookup by raw text walks the rows. The list for display
 * starts from the full list, drops sections by config flags and may then move one to the front.
 */
#include "SidebarItem.h"

#include "AppConfig.h"

#include <cstddef>
#include <iterator>

namespace qm::Sidebar {

namespace {

struct Row {
    SidebarItem item;
    const char *raw;
    const char *title;
    const char *icon;
    // The shared search field stands over the section and filters its list.
    bool searchable;
};

// Every section, once: the sidebar, the search field and the selection read it here.
constexpr Row rows[] = {
    {SidebarItem::apps, "apps", "Apps", "square.grid.2x2", true},
    {SidebarItem::permissions, "permissions", "Permissions", "lock.shield", true},
    {SidebarItem::securityCheckup, "securityCheckup", "App Security", "checkmark.shield", false},
    {SidebarItem::extensions, "extensions", "Extensions", "puzzlepiece.extension", false},
    {SidebarItem::recentChanges, "recentChanges", "Recent changes", "clock.arrow.circlepath", true},
    {SidebarItem::needsAttention, "needsAttention", "Needs attention", "exclamationmark.triangle", true},
    {SidebarItem::highRisk, "highRisk", "High risk", "exclamationmark.shield", true},
    {SidebarItem::trusted, "trusted", "Trusted", "checkmark.seal", false},
    {SidebarItem::learn, "learn", "Learn", "book", false},
    {SidebarItem::settings, "settings", "Settings", "gearshape", false},
};

// row() finds a section by its place in the table, so the table must follow
// the enum: every case, in declaration order.
constexpr bool rowsFollowTheEnum()
{
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        if (static_cast<std::size_t>(rows[i].item) != i)
            return false;
    }
    // The loop alone would accept a table that stops early. With apps as 0 and settings as 9,
    // exactly ten rows are required; this holds only while settings stays the last case.
    return std::size(rows) == static_cast<std::size_t>(SidebarItem::settings) + 1;
}
static_assert(rowsFollowTheEnum(), "SidebarItem's table must list every case, in the enum's order");

const Row &row(SidebarItem item)
{
    // There is no range check, so the value must be a declared case; a number cast from elsewhere
    // could read outside the table.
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
    // removeOne is true only if the section was in the list, so prepend cannot add one that was
    // filtered out. Apps, permissions, securityCheckup becomes securityCheckup, apps, permissions.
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
    // The match is exact and case-sensitive: "apps" finds a section, "Apps" gives none.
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

bool isSearchable(SidebarItem item)
{
    return row(item).searchable;
}

} // namespace qm::Sidebar
