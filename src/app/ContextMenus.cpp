/*
 * Builds the context menus as plain lists in which an entry pairs a title with an action and at
 * most one text argument, such as a grant id, a service, a trust key or a path. Nothing is carried
 * out here. The functions ask the trust, action, link and settings objects what applies to the
 * item at that moment and leave out what does not, so a list is only as current as the moment it
 * was built.
 */
#include "ContextMenus.h"

#include "InstalledExtension.h"
#include "ListRows.h"
#include "ShownGrants.h"

namespace qm {

namespace ContextMenus {

namespace {

MenuEntry entry(const QString &title, MenuAction action, const QString &argument = {})
{
    return MenuEntry{title, action, argument};
}

// Only the flag is set; title, action and argument keep their defaults.
MenuEntry divider()
{
    MenuEntry line;
    line.divider = true;
    return line;
}

} // namespace

QList<MenuEntry> grantMenu(const ShownGrants &shown, const ConfirmedActions &actions, const Links &links,
                           const AppSettings &settings, const Grant &grant)
{
    // The id stands for the grant in the menu; only the privacy settings entry takes the service
    // instead.
    const QString id = grant.id();
    QList<MenuEntry> menu;
    if (offersDisable(shown.isMissingAppOrFile(grant), actions.canResetPermission(id)))
        menu << entry(QStringLiteral("Disable Permission…"), MenuAction::requestResetPermission, id);
    menu << entry(QStringLiteral("Open in Privacy Settings"), MenuAction::openPermissionSettings, grant.service);
    if (links.canReveal(id))
        menu << entry(QStringLiteral("Show in Finder"), MenuAction::revealInFinder, id);
    menu << divider();
    menu << entry(QStringLiteral("Copy Identifier"), MenuAction::copyIdentifier, id);
    if (links.canCopyPath(id))
        menu << entry(QStringLiteral("Copy Path"), MenuAction::copyPath, id);
    menu << entry(QStringLiteral("Copy Permission Summary"), MenuAction::copySummary, id);
    // Needs both the advanced setting and a yes for this grant. The divider is added together with
    // the entry, so the menu does not end in a bare line when the entry is left out.
    if (settings.advancedActionsEnabled() && actions.canMoveToTrash(id))
        menu << divider() << entry(QStringLiteral("Move App/File to Trash…"), MenuAction::requestMoveToTrash, id);
    return menu;
}

QList<MenuEntry> appMenu(const AppTrust &trust, const ConfirmedActions &actions, const Links &links,
                         const AppSettings &settings, const std::optional<Grant> &grant)
{
    // Without a grant there is neither an id nor a trust key to act on, so the menu is empty.
    if (!grant)
        return {};
    const QString id = grant->id();
    // Trust is asked and toggled by the app's identifier, while the entries further down act on
    // the id of this one grant.
    const QString key = grant->app.bestIdentifier();
    QList<MenuEntry> menu;
    // Full trust is tested first and shows as a disabled line without an action, so the toggle is
    // offered only to apps that are not fully trusted.
    if (trust.isFullyTrusted(key)) {
        MenuEntry mark = entry(QStringLiteral("Fully trusted ✓"), MenuAction::none);
        mark.enabled = false;
        menu << mark;
    } else if (trust.isTrusted(key)) {
        menu << entry(QStringLiteral("Remove Trusted mark"), MenuAction::toggleTrust, key);
    } else {
        menu << entry(QStringLiteral("Mark as Trusted"), MenuAction::toggleTrust, key);
    }
    menu << divider();
    if (links.canReveal(id))
        menu << entry(QStringLiteral("Show in Finder"), MenuAction::revealInFinder, id);
    menu << entry(QStringLiteral("Copy Identifier"), MenuAction::copyIdentifier, id);
    if (links.canCopyPath(id))
        menu << entry(QStringLiteral("Copy Path"), MenuAction::copyPath, id);
    if (settings.advancedActionsEnabled() && actions.canMoveToTrash(id))
        menu << divider() << entry(QStringLiteral("Move App to Trash…"), MenuAction::requestMoveToTrash, id);
    return menu;
}

QList<MenuEntry> permissionMenu(const ShownGrants &shown, const ConfirmedActions &actions, const QString &service,
                                const std::optional<Grant> &grant)
{
    QList<MenuEntry> menu;
    // The grant is tested before it is dereferenced. Unlike grantMenu, this menu asks for
    // isGranted() itself, so a denied permission gets no disable entry.
    if (grant && grant->isGranted()
        && offersDisable(shown.isMissingAppOrFile(*grant), actions.canResetPermission(grant->id())))
        menu << entry(QStringLiteral("Disable Permission…"), MenuAction::requestResetPermission, grant->id());
    // Uses the separate service argument, so the entry works for a permission without a grant too.
    menu << entry(QStringLiteral("Open in Privacy Settings"), MenuAction::openPermissionSettings, service);
    if (grant)
        menu << entry(QStringLiteral("Copy Permission Summary"), MenuAction::copySummary, grant->id());
    return menu;
}

QList<MenuEntry> extensionMenu(const InstalledExtension &extension)
{
    QList<MenuEntry> menu;
    menu << entry(QStringLiteral("Open in Login Items & Extensions"), MenuAction::openLoginItemsExtensions);
    if (extension.parentAppPath)
        menu << entry(QStringLiteral("Show App in Finder"), MenuAction::revealInFileManager, *extension.parentAppPath);
    menu << divider();
    menu << entry(QStringLiteral("Copy Extension Identifier"), MenuAction::copyToPasteboard, extension.extensionBundleID);
    return menu;
}

QList<MenuEntry> securityAppMenu(const InstalledAppRow &row)
{
    const InstalledApp &app = row.app;
    QList<MenuEntry> menu;
    // The entry dereferences bundleID, so canShowPermissions() must be true only for rows that
    // have one.
    if (row.canShowPermissions())
        menu << entry(QStringLiteral("Show its permissions"), MenuAction::showApp, *app.bundleID);
    menu << entry(QStringLiteral("Show in Finder"), MenuAction::revealInFileManager, app.path);
    if (row.canMarkSafe()) {
        // One toggle action serves both directions; the title names what the click will do, judged
        // by the row's present state.
        menu << entry(row.isSecurityTrusted ? QStringLiteral("Unmark as safe") : QStringLiteral("Mark as safe"),
                      MenuAction::toggleSecurityTrust, app.securityKey());
    }
    return menu;
}

} // namespace ContextMenus

} // namespace qm
