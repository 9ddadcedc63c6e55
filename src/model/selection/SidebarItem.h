#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace qm {

struct AppConfigValues;

// The sections of the window's sidebar, in declaration order.
enum class SidebarItem {
    apps,
    permissions,
    securityCheckup,
    extensions,
    recentChanges,
    needsAttention,
    highRisk,
    trusted,
    learn,
    settings,
};

namespace Sidebar {

QList<SidebarItem> allCases();
// The sections the running edition shows, in display order.
QList<SidebarItem> visibleCases(const AppConfigValues &config);
QString rawValue(SidebarItem item);
std::optional<SidebarItem> fromRawValue(const QString &raw);
QString title(SidebarItem item);
QString icon(SidebarItem item);
// Whether the shared search field filters the section's list.
bool isSearchable(SidebarItem item);

} // namespace Sidebar

} // namespace qm
