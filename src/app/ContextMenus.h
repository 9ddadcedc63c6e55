#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace qm {

class AppModel;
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

QList<MenuEntry> grantMenu(const AppModel &model, const Grant &grant);
QList<MenuEntry> appMenu(const AppModel &model, const std::optional<Grant> &grant);
QList<MenuEntry> permissionMenu(const AppModel &model, const QString &service, const std::optional<Grant> &grant);
// Read-only: System Settings, the containing app, the identifier.
QList<MenuEntry> extensionMenu(const InstalledExtension &extension);
// The menu of an App Security row: what the row offers, as the row decides it.
QList<MenuEntry> securityAppMenu(const InstalledAppRow &row);

// Runs what the entry stands for; a divider or a disabled entry does nothing.
void perform(AppModel &model, const MenuEntry &entry);

} // namespace ContextMenus

// The entries of one menu, as the menu makes its items from them. It keeps
// what it was asked to show and builds it again whenever the model changes
// something a menu depends on, resetting only when the entries differ. A
// grant is named by its id; an unknown or empty id counts as no grant.
class MenuEntryList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, EnabledRole, DividerRole };

    using QAbstractListModel::QAbstractListModel;

    QObject *model() const;
    void setModel(QObject *model);
    int count() const { return int(m_entries.size()); }
    const QList<MenuEntry> &entries() const { return m_entries; }

    Q_INVOKABLE void showGrantMenu(const QString &grantID);
    Q_INVOKABLE void showAppMenu(const QString &grantID);
    Q_INVOKABLE void showPermissionMenu(const QString &service, const QString &grantID);
    // An extension of the last scan, named by its id; an unknown id gives no menu.
    Q_INVOKABLE void showExtensionMenu(const QString &extensionID);
    // An installed app is named by its path; one the checkup no longer
    // covers has no menu.
    Q_INVOKABLE void showSecurityAppMenu(const QString &path);
    // Runs the entry at this row, as it was when the menu showed it.
    Q_INVOKABLE void trigger(int row);
    // Forgets the menu: nothing is shown or followed until the next show.
    Q_INVOKABLE void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void modelChanged();
    void countChanged();

private:
    using Builder = std::function<QList<MenuEntry>(const AppModel &)>;
    void show(Builder build);
    void rebuild();

    QPointer<AppModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    Builder m_build;
    QList<MenuEntry> m_entries;
};

} // namespace qm
