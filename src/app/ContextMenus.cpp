#include "ContextMenus.h"

#include "AppModel.h"

namespace qm {

namespace ContextMenus {

namespace {

MenuEntry entry(const QString &title, const char *action, const QString &argument)
{
    return MenuEntry{title, QString::fromLatin1(action), argument};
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
    if (model.canResetPermission(grant) && !model.isMissingAppOrFile(grant))
        menu << entry(QStringLiteral("Disable Permission…"), "requestResetPermission", id);
    menu << entry(QStringLiteral("Open in Privacy Settings"), "openPermissionSettings", grant.service);
    if (model.canReveal(grant))
        menu << entry(QStringLiteral("Show in Finder"), "revealInFinder", id);
    menu << divider();
    menu << entry(QStringLiteral("Copy Identifier"), "copyIdentifier", id);
    if (AppModel::canCopyPath(grant))
        menu << entry(QStringLiteral("Copy Path"), "copyPath", id);
    menu << entry(QStringLiteral("Copy Permission Summary"), "copySummary", id);
    if (model.advancedActionsEnabled() && model.canMoveToTrash(grant))
        menu << divider() << entry(QStringLiteral("Move App/File to Trash…"), "requestMoveToTrash", id);
    return menu;
}

QList<MenuEntry> appMenu(const AppModel &model, const std::optional<Grant> &grant)
{
    if (!grant)
        return {};
    const QString id = grant->id();
    const QString key = grant->app.bestIdentifier();
    QList<MenuEntry> menu;
    if (model.isFullyTrusted(key)) {
        MenuEntry mark = entry(QStringLiteral("Fully trusted ✓"), "", QString());
        mark.enabled = false;
        menu << mark;
    } else if (model.isTrusted(key)) {
        menu << entry(QStringLiteral("Remove Trusted mark"), "toggleTrust", key);
    } else {
        menu << entry(QStringLiteral("Mark as Trusted"), "toggleTrust", key);
    }
    menu << divider();
    if (model.canReveal(*grant))
        menu << entry(QStringLiteral("Show in Finder"), "revealInFinder", id);
    menu << entry(QStringLiteral("Copy Identifier"), "copyIdentifier", id);
    if (AppModel::canCopyPath(*grant))
        menu << entry(QStringLiteral("Copy Path"), "copyPath", id);
    if (model.advancedActionsEnabled() && model.canMoveToTrash(*grant))
        menu << divider() << entry(QStringLiteral("Move App to Trash…"), "requestMoveToTrash", id);
    return menu;
}

QList<MenuEntry> permissionMenu(const AppModel &model, const QString &service, const std::optional<Grant> &grant)
{
    QList<MenuEntry> menu;
    if (grant && grant->isGranted() && model.canResetPermission(*grant) && !model.isMissingAppOrFile(*grant))
        menu << entry(QStringLiteral("Disable Permission…"), "requestResetPermission", grant->id());
    menu << entry(QStringLiteral("Open in Privacy Settings"), "openPermissionSettings", service);
    if (grant)
        menu << entry(QStringLiteral("Copy Permission Summary"), "copySummary", grant->id());
    return menu;
}

QList<MenuEntry> extensionMenu(const InstalledExtension &extension)
{
    QList<MenuEntry> menu;
    MenuEntry settings = entry(QStringLiteral("Open in Login Items & Extensions"), "openLoginItemsExtensions", QString());
    settings.noArgument = true;
    menu << settings;
    if (extension.parentAppPath)
        menu << entry(QStringLiteral("Show App in Finder"), "revealInFileManager", *extension.parentAppPath);
    menu << divider();
    menu << entry(QStringLiteral("Copy Extension Identifier"), "copyToPasteboard", extension.extensionBundleID);
    return menu;
}

QList<MenuEntry> securityAppMenu(const AppModel &model, const InstalledApp &app, bool hasPermissions)
{
    QList<MenuEntry> menu;
    if (hasPermissions && app.bundleID)
        menu << entry(QStringLiteral("Show its permissions"), "showApp", *app.bundleID);
    menu << entry(QStringLiteral("Show in Finder"), "revealInFileManager", app.path);
    if (!app.signature.isTrustworthy()) {
        menu << entry(model.isSecurityTrusted(app) ? QStringLiteral("Unmark as safe") : QStringLiteral("Mark as safe"),
                      "toggleSecurityTrust", app.securityKey());
    }
    return menu;
}

} // namespace ContextMenus

namespace {

const AppModel *asModel(QObject *model)
{
    return qobject_cast<const AppModel *>(model);
}

std::optional<Grant> displayed(const AppModel &model, const QString &grantID)
{
    if (grantID.isEmpty())
        return std::nullopt;
    for (const Grant &grant : model.displayGrants()) {
        if (grant.id() == grantID)
            return grant;
    }
    return std::nullopt;
}

QVariantList toVariant(const QList<MenuEntry> &menu)
{
    QVariantList list;
    for (const MenuEntry &line : menu) {
        list.append(QVariantMap{
            {QStringLiteral("title"), line.title},
            {QStringLiteral("action"), line.action},
            {QStringLiteral("argument"), line.argument},
            {QStringLiteral("enabled"), line.enabled},
            {QStringLiteral("divider"), line.divider},
            {QStringLiteral("noArgument"), line.noArgument},
        });
    }
    return list;
}

} // namespace

QVariantList ContextMenuEntries::grantMenu(QObject *model, const QString &grantID)
{
    const AppModel *app = asModel(model);
    const auto grant = app ? displayed(*app, grantID) : std::nullopt;
    return grant ? toVariant(ContextMenus::grantMenu(*app, *grant)) : QVariantList();
}

QVariantList ContextMenuEntries::appMenu(QObject *model, const QString &grantID)
{
    const AppModel *app = asModel(model);
    return app ? toVariant(ContextMenus::appMenu(*app, displayed(*app, grantID))) : QVariantList();
}

QVariantList ContextMenuEntries::extensionMenu(QObject *model, const QString &extensionID)
{
    const AppModel *app = asModel(model);
    if (!app || extensionID.isEmpty())
        return {};
    for (const InstalledExtension &extension : app->extensions()) {
        if (extension.id == extensionID)
            return toVariant(ContextMenus::extensionMenu(extension));
    }
    return {};
}

QVariantList ContextMenuEntries::securityAppMenu(QObject *model, const QString &path)
{
    const AppModel *app = asModel(model);
    if (!app)
        return {};
    for (const InstalledApp &installed : app->securityCheckupApps()) {
        if (installed.path != path)
            continue;
        const bool holds = AppModel::holdsPermissions(installed, app->appKeysWithPermissions());
        return toVariant(ContextMenus::securityAppMenu(*app, installed, holds));
    }
    return {};
}

QVariantList ContextMenuEntries::permissionMenu(QObject *model, const QString &service, const QString &grantID)
{
    const AppModel *app = asModel(model);
    return app ? toVariant(ContextMenus::permissionMenu(*app, service, displayed(*app, grantID))) : QVariantList();
}

} // namespace qm
