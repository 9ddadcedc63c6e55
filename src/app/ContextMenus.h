#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qm {

class AppModel;
struct Grant;
struct InstalledExtension;
struct InstalledApp;

// One line of a context menu: a divider, or an entry that calls one model
// operation with one argument (a grant id, an app key or a service key).
struct MenuEntry {
    QString title;
    QString action;
    QString argument;
    bool enabled = true;
    bool divider = false;
    // The operation takes no argument (and `argument` is ignored).
    bool noArgument = false;

    bool operator==(const MenuEntry &) const = default;
};

// The right-click menus of grant, app and permission rows. Only the entries
// whose condition holds are listed, so a hidden entry leaves no gap.
namespace ContextMenus {

QList<MenuEntry> grantMenu(const AppModel &model, const Grant &grant);
QList<MenuEntry> appMenu(const AppModel &model, const std::optional<Grant> &grant);
QList<MenuEntry> permissionMenu(const AppModel &model, const QString &service, const std::optional<Grant> &grant);
// Read-only: System Settings, the containing app, the identifier.
QList<MenuEntry> extensionMenu(const InstalledExtension &extension);
// The menu of an App Security row; hasPermissions as the row shows it.
QList<MenuEntry> securityAppMenu(const AppModel &model, const InstalledApp &app, bool hasPermissions);

} // namespace ContextMenus

// The menus in the form QML builds them from: a list of maps with title,
// action, argument, enabled and divider. A grant is named by its id; an
// unknown or empty id counts as no grant.
class ContextMenuEntries : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QVariantList grantMenu(QObject *model, const QString &grantID);
    Q_INVOKABLE static QVariantList appMenu(QObject *model, const QString &grantID);
    Q_INVOKABLE static QVariantList permissionMenu(QObject *model, const QString &service, const QString &grantID);
    // An extension of the last scan, named by its id; an unknown id gives no menu.
    Q_INVOKABLE static QVariantList extensionMenu(QObject *model, const QString &extensionID);
    // An installed app is named by its path; one the checkup no longer
    // covers has no menu.
    Q_INVOKABLE static QVariantList securityAppMenu(QObject *model, const QString &path);
};

} // namespace qm
