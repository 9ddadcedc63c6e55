#pragma once

#include "ContextMenus.h"
#include "RowMenus.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace qm {

// The entries of one open menu, as the menu makes its items from them. It
// keeps what it was asked to show and builds it again from the row menus
// whenever they say something changed, resetting only when the entries
// differ. Without row menus it shows nothing.
class MenuEntryList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qm::RowMenus *menus READ menus WRITE setMenus NOTIFY menusChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, EnabledRole, DividerRole };

    using QAbstractListModel::QAbstractListModel;

    RowMenus *menus() const { return m_menus; }
    void setMenus(RowMenus *menus);
    int count() const { return int(m_entries.size()); }
    const QList<MenuEntry> &entries() const { return m_entries; }

    Q_INVOKABLE void showGrantMenu(const QString &grantID);
    Q_INVOKABLE void showAppMenu(const QString &grantID);
    Q_INVOKABLE void showPermissionMenu(const QString &service, const QString &grantID);
    Q_INVOKABLE void showExtensionMenu(const QString &extensionID);
    Q_INVOKABLE void showSecurityAppMenu(const QString &path);
    // Runs the entry at this row, as it was when the menu showed it.
    Q_INVOKABLE void trigger(int row);
    // Forgets the menu: nothing is shown or followed until the next show.
    Q_INVOKABLE void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void menusChanged();
    void countChanged();

private:
    using Builder = std::function<QList<MenuEntry>(const RowMenus &menus)>;
    void show(Builder build);
    void rebuild();

    QPointer<RowMenus> m_menus;
    Builder m_build;
    QList<MenuEntry> m_entries;
};

} // namespace qm
