#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace qm {

struct AppConfigValues;

// A namespace with a meta-object, so that QML names the sections
// (Sidebar.SidebarItem.apps) and compares them as values, never as texts.
namespace Sidebar {
Q_NAMESPACE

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
Q_ENUM_NS(SidebarItem)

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

using Sidebar::SidebarItem;

} // namespace qm
