/*
 * Builds the entries of the context menus from the source objects it is given and carries out the
 * entry that is chosen. Each setter goes through replaceSource, which turns the source's change
 * signals into the one signal changed, on which MenuEntryList builds its entries again. The menu
 * methods read the sources afresh at each call and give an empty list while one they need is null.
 * perform passes the entry's argument to the actions, links, trust or selection object, and does
 * nothing when that object is null.
 */
#include "RowMenus.h"

#include "TakeSource.h"

#include "ListRows.h"
#include "ShownGrants.h"

namespace qm {

void RowMenus::perform(const MenuEntry &entry) const
{
    // MenuEntryList::trigger passes on whatever row it is asked for, so dividers and disabled
    // entries are stopped here.
    if (entry.divider || !entry.enabled)
        return;
    // A reference into entry, so entry must outlive the action, which may cause the menu to be
    // rebuilt; MenuEntryList::trigger passes its own copy.
    const QString &argument = entry.argument;
    ConfirmedActions *actions = m_actions;
    Links *links = m_links;
    AppTrust *trust = m_trust;
    Selection *selection = m_selection;
    switch (entry.action) {
    case MenuAction::none:
        break;
    case MenuAction::requestResetPermission:
        if (actions)
            actions->requestResetPermission(argument);
        break;
    case MenuAction::openPermissionSettings:
        if (links)
            links->openPermissionSettings(argument);
        break;
    case MenuAction::revealInFinder:
        if (links)
            links->revealInFinder(argument);
        break;
    case MenuAction::copyIdentifier:
        if (links)
            links->copyIdentifier(argument);
        break;
    case MenuAction::copyPath:
        if (links)
            links->copyPath(argument);
        break;
    case MenuAction::copySummary:
        if (links)
            links->copySummary(argument);
        break;
    case MenuAction::requestMoveToTrash:
        if (actions)
            actions->requestMoveToTrash(argument);
        break;
    case MenuAction::toggleTrust:
        if (trust)
            trust->toggleTrust(argument);
        break;
    case MenuAction::openLoginItemsExtensions:
        if (links)
            links->openLoginItemsExtensions();
        break;
    case MenuAction::revealInFileManager:
        if (links)
            links->revealPath(argument);
        break;
    case MenuAction::copyToPasteboard:
        if (links)
            links->copyToPasteboard(argument);
        break;
    case MenuAction::showApp:
        if (selection)
            selection->showApp(argument);
        break;
    case MenuAction::toggleSecurityTrust:
        if (trust)
            trust->toggleSecurityTrust(argument);
        break;
    }
}

// The list takes only signals without arguments, since each is connected straight to changed;
// setScan connects the one that carries a bool itself. A null source is accepted and still emits
// both signals, so that open menus drop the entries that needed it.
template <typename Object>
void RowMenus::replaceSource(QPointer<Object> &field, Object *source, const QList<void (Object::*)()> &changes)
{
    if (!takeSource(this, field, source))
        return;
    if (source) {
        for (auto change : changes)
            connect(source, change, this, &RowMenus::changed);
    }
    emit sourcesChanged();
    emit changed();
}

// Everything a menu's entries depend on: the grants shown and whether their
// paths are there, the checkup's rows, the trust marks, the advanced switch
// and the extensions. What the actions and the links allow follows the grant.

void RowMenus::setScan(ShownScan *scan)
{
    replaceSource<ShownScan>(m_scan, scan, {&ShownScan::resultChanged});
    if (scan) {
        connect(scan, &ShownScan::unchangedScanApplied, this, [this](bool pathsChanged) {
            if (pathsChanged)
                emit changed();
        });
    }
}

void RowMenus::setActions(ConfirmedActions *actions)
{
    // With no signals listed, changed goes out only when the object itself is replaced.
    replaceSource<ConfirmedActions>(m_actions, actions, {});
}

void RowMenus::setLinks(Links *links)
{
    replaceSource<Links>(m_links, links, {});
}

void RowMenus::setTrust(AppTrust *trust)
{
    // An app can be marked in either of two lists, and a change in either one rebuilds the menus.
    replaceSource<AppTrust>(m_trust, trust,
                           {&AppTrust::trustedAppKeysChanged, &AppTrust::fullyTrustedAppKeysChanged});
}

void RowMenus::setSettings(AppSettings *settings)
{
    replaceSource<AppSettings>(m_settings, settings, {&AppSettings::advancedActionsEnabledChanged});
}

void RowMenus::setSelection(Selection *selection)
{
    replaceSource<Selection>(m_selection, selection, {});
}

void RowMenus::setExtensions(Extensions *extensions)
{
    replaceSource<Extensions>(m_extensions, extensions, {&Extensions::extensionsChanged});
}

void RowMenus::setCheckup(SecurityCheckup *checkup)
{
    replaceSource<SecurityCheckup>(m_checkup, checkup, {&SecurityCheckup::listsChanged});
}

// Reads m_scan unchecked when the id is not empty, so callers must have ruled out a null scan
// first.
std::optional<Grant> RowMenus::displayed(const QString &grantID) const
{
    return grantID.isEmpty() ? std::nullopt : m_scan->displayedGrant(grantID);
}

QList<MenuEntry> RowMenus::grantMenu(const QString &grantID) const
{
    if (!m_scan || !m_actions || !m_links || !m_settings)
        return {};
    const auto grant = displayed(grantID);
    // A grant that is no longer displayed gives an empty menu.
    return grant ? ContextMenus::grantMenu(*m_scan, *m_actions, *m_links, *m_settings, *grant) : QList<MenuEntry>();
}

QList<MenuEntry> RowMenus::appMenu(const QString &grantID) const
{
    if (!m_scan || !m_trust || !m_actions || !m_links || !m_settings)
        return {};
    // Unlike grantMenu, this passes a missing grant on as an empty optional, so an empty or
    // outdated id still reaches ContextMenus; permissionMenu does the same.
    return ContextMenus::appMenu(*m_trust, *m_actions, *m_links, *m_settings, displayed(grantID));
}

QList<MenuEntry> RowMenus::permissionMenu(const QString &service, const QString &grantID) const
{
    if (!m_scan || !m_actions)
        return {};
    return ContextMenus::permissionMenu(*m_scan, *m_actions, service, displayed(grantID));
}

QList<MenuEntry> RowMenus::extensionMenu(const QString &extensionID) const
{
    if (!m_extensions || extensionID.isEmpty())
        return {};
    // Looked up by id at each call, so the entries come from the extension's current data, and one
    // that has gone from the list ends in the empty menu below.
    for (const InstalledExtension &extension : m_extensions->extensions()) {
        if (extension.id == extensionID)
            return ContextMenus::extensionMenu(extension);
    }
    return {};
}

QList<MenuEntry> RowMenus::securityAppMenu(const QString &path) const
{
    if (!m_checkup)
        return {};
    const auto row = m_checkup->rowOf(path);
    return row ? ContextMenus::securityAppMenu(*row) : QList<MenuEntry>();
}

} // namespace qm
