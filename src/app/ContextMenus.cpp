#include "ContextMenus.h"

#include "AppModel.h"
#include "GrantListModel.h"
#include "Groupings.h"
#include "ListRows.h"
#include "ModelFollower.h"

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

QList<MenuEntry> grantMenu(const AppModel &model, const Grant &grant)
{
    const QString id = grant.id();
    QList<MenuEntry> menu;
    if (offersDisable(model.scan()->isMissingAppOrFile(grant), model.confirmedActions()->canResetPermission(id)))
        menu << entry(QStringLiteral("Disable Permission…"), MenuAction::requestResetPermission, id);
    menu << entry(QStringLiteral("Open in Privacy Settings"), MenuAction::openPermissionSettings, grant.service);
    if (model.links()->canReveal(id))
        menu << entry(QStringLiteral("Show in Finder"), MenuAction::revealInFinder, id);
    menu << divider();
    menu << entry(QStringLiteral("Copy Identifier"), MenuAction::copyIdentifier, id);
    if (model.links()->canCopyPath(id))
        menu << entry(QStringLiteral("Copy Path"), MenuAction::copyPath, id);
    menu << entry(QStringLiteral("Copy Permission Summary"), MenuAction::copySummary, id);
    if (model.settings()->advancedActionsEnabled() && model.confirmedActions()->canMoveToTrash(id))
        menu << divider() << entry(QStringLiteral("Move App/File to Trash…"), MenuAction::requestMoveToTrash, id);
    return menu;
}

QList<MenuEntry> appMenu(const AppModel &model, const std::optional<Grant> &grant)
{
    if (!grant)
        return {};
    const QString id = grant->id();
    const QString key = grant->app.bestIdentifier();
    QList<MenuEntry> menu;
    if (model.trust()->isFullyTrusted(key)) {
        MenuEntry mark = entry(QStringLiteral("Fully trusted ✓"), MenuAction::none);
        mark.enabled = false;
        menu << mark;
    } else if (model.trust()->isTrusted(key)) {
        menu << entry(QStringLiteral("Remove Trusted mark"), MenuAction::toggleTrust, key);
    } else {
        menu << entry(QStringLiteral("Mark as Trusted"), MenuAction::toggleTrust, key);
    }
    menu << divider();
    if (model.links()->canReveal(id))
        menu << entry(QStringLiteral("Show in Finder"), MenuAction::revealInFinder, id);
    menu << entry(QStringLiteral("Copy Identifier"), MenuAction::copyIdentifier, id);
    if (model.links()->canCopyPath(id))
        menu << entry(QStringLiteral("Copy Path"), MenuAction::copyPath, id);
    if (model.settings()->advancedActionsEnabled() && model.confirmedActions()->canMoveToTrash(id))
        menu << divider() << entry(QStringLiteral("Move App to Trash…"), MenuAction::requestMoveToTrash, id);
    return menu;
}

QList<MenuEntry> permissionMenu(const AppModel &model, const QString &service, const std::optional<Grant> &grant)
{
    QList<MenuEntry> menu;
    if (grant && grant->isGranted()
        && offersDisable(model.scan()->isMissingAppOrFile(*grant), model.confirmedActions()->canResetPermission(grant->id())))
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

void perform(AppModel &model, const MenuEntry &entry)
{
    if (entry.divider || !entry.enabled)
        return;
    const QString &argument = entry.argument;
    ConfirmedActions &actions = *model.confirmedActions();
    Links &links = *model.links();
    switch (entry.action) {
    case MenuAction::none:
        break;
    case MenuAction::requestResetPermission:
        actions.requestResetPermission(argument);
        break;
    case MenuAction::openPermissionSettings:
        links.openPermissionSettings(argument);
        break;
    case MenuAction::revealInFinder:
        links.revealInFinder(argument);
        break;
    case MenuAction::copyIdentifier:
        links.copyIdentifier(argument);
        break;
    case MenuAction::copyPath:
        links.copyPath(argument);
        break;
    case MenuAction::copySummary:
        links.copySummary(argument);
        break;
    case MenuAction::requestMoveToTrash:
        actions.requestMoveToTrash(argument);
        break;
    case MenuAction::toggleTrust:
        model.trust()->toggleTrust(argument);
        break;
    case MenuAction::openLoginItemsExtensions:
        links.openLoginItemsExtensions();
        break;
    case MenuAction::revealInFileManager:
        links.revealInFileManager(argument);
        break;
    case MenuAction::copyToPasteboard:
        links.copyToPasteboard(argument);
        break;
    case MenuAction::showApp:
        model.selection()->showApp(argument);
        break;
    case MenuAction::toggleSecurityTrust:
        model.trust()->toggleSecurityTrust(argument);
        break;
    }
}

} // namespace ContextMenus

namespace {

std::optional<Grant> displayed(const AppModel &model, const QString &grantID)
{
    return grantID.isEmpty() ? std::nullopt : model.scan()->displayedGrant(grantID);
}

} // namespace

QObject *MenuEntryList::model() const
{
    return m_model.data();
}

void MenuEntryList::setModel(QObject *model)
{
    AppModel *app = modelOf(model);
    if (app == m_model)
        return;
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = app;
    if (app) {
        // Everything a menu's entries depend on: the grants and what they
        // allow, the trust marks, the advanced switch and the extensions.
        m_connections << connect(app->lists(), &Lists::listsUpdated, this, &MenuEntryList::rebuild);
        m_connections << connect(app->settings(), &AppSettings::advancedActionsEnabledChanged, this,
                                 &MenuEntryList::rebuild);
        for (auto signal : {&AppTrust::trustedAppKeysChanged, &AppTrust::fullyTrustedAppKeysChanged,
                            &AppTrust::securityTrustedAppsChanged})
            m_connections << connect(app->trust(), signal, this, &MenuEntryList::rebuild);
        m_connections << connect(app->extensions(), &Extensions::extensionsChanged, this, &MenuEntryList::rebuild);
    }
    emit modelChanged();
    rebuild();
}

void MenuEntryList::showGrantMenu(const QString &grantID)
{
    show([grantID](const AppModel &model) {
        const auto grant = displayed(model, grantID);
        return grant ? ContextMenus::grantMenu(model, *grant) : QList<MenuEntry>();
    });
}

void MenuEntryList::showAppMenu(const QString &grantID)
{
    show([grantID](const AppModel &model) { return ContextMenus::appMenu(model, displayed(model, grantID)); });
}

void MenuEntryList::showPermissionMenu(const QString &service, const QString &grantID)
{
    show([service, grantID](const AppModel &model) {
        return ContextMenus::permissionMenu(model, service, displayed(model, grantID));
    });
}

void MenuEntryList::showExtensionMenu(const QString &extensionID)
{
    show([extensionID](const AppModel &model) {
        if (extensionID.isEmpty())
            return QList<MenuEntry>();
        for (const InstalledExtension &extension : model.extensions()->extensions()) {
            if (extension.id == extensionID)
                return ContextMenus::extensionMenu(extension);
        }
        return QList<MenuEntry>();
    });
}

void MenuEntryList::showSecurityAppMenu(const QString &path)
{
    show([path](const AppModel &model) {
        for (const InstalledApp &installed : model.scan()->installedApps()) {
            if (installed.path != path)
                continue;
            InstalledAppRow row;
            row.app = installed;
            row.isSecurityTrusted = model.trust()->isSecurityTrusted(installed);
            row.hasPermissions = holdsPermissions(installed, appKeys(model.scan()->appGroups()));
            return ContextMenus::securityAppMenu(row);
        }
        return QList<MenuEntry>();
    });
}

void MenuEntryList::trigger(int row)
{
    if (!m_model || row < 0 || row >= m_entries.size())
        return;
    // A copy: the action may change the model, and with it these entries.
    const MenuEntry entry = m_entries.at(row);
    ContextMenus::perform(*m_model, entry);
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
    if (m_build && m_model)
        entries = m_build(*m_model);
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
