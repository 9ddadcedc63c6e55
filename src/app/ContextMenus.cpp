#include "ContextMenus.h"

#include "TakeInput.h"

#include "ListRows.h"
#include "ShownGrants.h"

namespace qm {

namespace ContextMenus {

namespace {

MenuEntry entry(const QString &title, MenuAction action, const QString &argument = {})
{
    return MenuEntry{title, action, argument};
}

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
    if (settings.advancedActionsEnabled() && actions.canMoveToTrash(id))
        menu << divider() << entry(QStringLiteral("Move App/File to Trash…"), MenuAction::requestMoveToTrash, id);
    return menu;
}

QList<MenuEntry> appMenu(const AppTrust &trust, const ConfirmedActions &actions, const Links &links,
                         const AppSettings &settings, const std::optional<Grant> &grant)
{
    if (!grant)
        return {};
    const QString id = grant->id();
    const QString key = grant->app.bestIdentifier();
    QList<MenuEntry> menu;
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
    if (grant && grant->isGranted()
        && offersDisable(shown.isMissingAppOrFile(*grant), actions.canResetPermission(grant->id())))
        menu << entry(QStringLiteral("Disable Permission…"), MenuAction::requestResetPermission, grant->id());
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
    if (row.canShowPermissions())
        menu << entry(QStringLiteral("Show its permissions"), MenuAction::showApp, *app.bundleID);
    menu << entry(QStringLiteral("Show in Finder"), MenuAction::revealInFileManager, app.path);
    if (row.canMarkSafe()) {
        menu << entry(row.isSecurityTrusted ? QStringLiteral("Unmark as safe") : QStringLiteral("Mark as safe"),
                      MenuAction::toggleSecurityTrust, app.securityKey());
    }
    return menu;
}

} // namespace ContextMenus

void RowMenus::perform(const MenuEntry &entry) const
{
    if (entry.divider || !entry.enabled)
        return;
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

template <typename Object>
void RowMenus::replaceInput(QPointer<Object> &field, Object *input, const QList<void (Object::*)()> &changes)
{
    if (!takeInput(this, field, input))
        return;
    if (input) {
        for (auto change : changes)
            connect(input, change, this, &RowMenus::changed);
    }
    emit inputsChanged();
    emit changed();
}

// Everything a menu's entries depend on: the grants shown and whether their
// paths are there, the checkup's rows, the trust marks, the advanced switch
// and the extensions. What the actions and the links allow follows the grant.

void RowMenus::setScan(ShownScan *scan)
{
    replaceInput<ShownScan>(m_scan, scan, {&ShownScan::resultChanged});
    if (scan) {
        connect(scan, &ShownScan::unchangedScanApplied, this, [this](bool pathsChanged) {
            if (pathsChanged)
                emit changed();
        });
    }
}

void RowMenus::setActions(ConfirmedActions *actions)
{
    replaceInput<ConfirmedActions>(m_actions, actions, {});
}

void RowMenus::setLinks(Links *links)
{
    replaceInput<Links>(m_links, links, {});
}

void RowMenus::setTrust(AppTrust *trust)
{
    replaceInput<AppTrust>(m_trust, trust,
                           {&AppTrust::trustedAppKeysChanged, &AppTrust::fullyTrustedAppKeysChanged});
}

void RowMenus::setSettings(AppSettings *settings)
{
    replaceInput<AppSettings>(m_settings, settings, {&AppSettings::advancedActionsEnabledChanged});
}

void RowMenus::setSelection(Selection *selection)
{
    replaceInput<Selection>(m_selection, selection, {});
}

void RowMenus::setExtensions(Extensions *extensions)
{
    replaceInput<Extensions>(m_extensions, extensions, {&Extensions::extensionsChanged});
}

void RowMenus::setCheckup(SecurityCheckup *checkup)
{
    replaceInput<SecurityCheckup>(m_checkup, checkup, {&SecurityCheckup::listsChanged});
}

std::optional<Grant> RowMenus::displayed(const QString &grantID) const
{
    return grantID.isEmpty() ? std::nullopt : m_scan->displayedGrant(grantID);
}

QList<MenuEntry> RowMenus::grantMenu(const QString &grantID) const
{
    if (!m_scan || !m_actions || !m_links || !m_settings)
        return {};
    const auto grant = displayed(grantID);
    return grant ? ContextMenus::grantMenu(*m_scan, *m_actions, *m_links, *m_settings, *grant) : QList<MenuEntry>();
}

QList<MenuEntry> RowMenus::appMenu(const QString &grantID) const
{
    if (!m_scan || !m_trust || !m_actions || !m_links || !m_settings)
        return {};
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

void MenuEntryList::setMenus(RowMenus *menus)
{
    if (!takeInput(this, m_menus, menus))
        return;
    if (menus)
        connect(menus, &RowMenus::changed, this, &MenuEntryList::rebuild);
    emit menusChanged();
    rebuild();
}

void MenuEntryList::showGrantMenu(const QString &grantID)
{
    show([grantID](const RowMenus &menus) { return menus.grantMenu(grantID); });
}

void MenuEntryList::showAppMenu(const QString &grantID)
{
    show([grantID](const RowMenus &menus) { return menus.appMenu(grantID); });
}

void MenuEntryList::showPermissionMenu(const QString &service, const QString &grantID)
{
    show([service, grantID](const RowMenus &menus) { return menus.permissionMenu(service, grantID); });
}

void MenuEntryList::showExtensionMenu(const QString &extensionID)
{
    show([extensionID](const RowMenus &menus) { return menus.extensionMenu(extensionID); });
}

void MenuEntryList::showSecurityAppMenu(const QString &path)
{
    show([path](const RowMenus &menus) { return menus.securityAppMenu(path); });
}

void MenuEntryList::trigger(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    // A copy: the action may change what the entries are made of, and with it these entries.
    const MenuEntry entry = m_entries.at(row);
    if (m_menus)
        m_menus->perform(entry);
}

void MenuEntryList::clear()
{
    show(nullptr);
}

void MenuEntryList::show(Builder build)
{
    m_build = std::move(build);
    rebuild();
}

void MenuEntryList::rebuild()
{
    QList<MenuEntry> entries;
    if (m_build && m_menus)
        entries = m_build(*m_menus);
    if (entries == m_entries)
        return;
    const bool counted = entries.size() != m_entries.size();
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    if (counted)
        emit countChanged();
}

int MenuEntryList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant MenuEntryList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const MenuEntry &entry = m_entries.at(index.row());
    switch (role) {
    case TitleRole:
        return entry.title;
    case EnabledRole:
        return entry.enabled;
    case DividerRole:
        return entry.divider;
    default:
        return {};
    }
}

QHash<int, QByteArray> MenuEntryList::roleNames() const
{
    return {{TitleRole, "title"}, {EnabledRole, "enabled"}, {DividerRole, "divider"}};
}

} // namespace qm
