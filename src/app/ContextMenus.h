#pragma once

#include "AppSettings.h"
#include "AppTrust.h"
#include "ConfirmedActions.h"
#include "Links.h"
#include "ShownScan.h"

#include <QList>
#include <QString>

#include <optional>

namespace qm {

class ShownGrants;
struct Grant;
struct InstalledExtension;
struct InstalledApp;
struct InstalledAppRow;

// What choosing a menu entry does: one model operation, given the entry's
// argument where it takes one.
enum class MenuAction {
    none,
    requestResetPermission,
    openPermissionSettings,
    revealInFinder,
    copyIdentifier,
    copyPath,
    copySummary,
    requestMoveToTrash,
    toggleTrust,
    openLoginItemsExtensions,
    revealInFileManager,
    copyToPasteboard,
    showApp,
    toggleSecurityTrust,
};

// One line of a context menu: a divider, or an entry that runs one action
// with one argument (a grant id, an app key, a service key or a path).
struct MenuEntry {
    QString title;
    MenuAction action = MenuAction::none;
    QString argument;
    bool enabled = true;
    bool divider = false;

    bool operator==(const MenuEntry &) const = default;
};

// The right-click menus of grant, app and permission rows. Only the entries
// whose condition holds are listed, so a hidden entry leaves no gap.
namespace ContextMenus {

QList<MenuEntry> grantMenu(const ShownGrants &shown, const ConfirmedActions &actions, const Links &links,
                           const AppSettings &settings, const Grant &grant);
QList<MenuEntry> appMenu(const AppTrust &trust, const ConfirmedActions &actions, const Links &links,
                         const AppSettings &settings, const std::optional<Grant> &grant);
QList<MenuEntry> permissionMenu(const ShownGrants &shown, const ConfirmedActions &actions, const QString &service,
                                const std::optional<Grant> &grant);
// Read-only: System Settings, the containing app, the identifier.
QList<MenuEntry> extensionMenu(const InstalledExtension &extension);
// The menu of an App Security row: what the row offers, as the row decides it.
QList<MenuEntry> securityAppMenu(const InstalledAppRow &row);

} // namespace ContextMenus

} // namespace qm
