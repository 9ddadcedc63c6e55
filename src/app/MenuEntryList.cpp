/*
 * Serves one menu's entries as a flat list model. Each show method stores a builder that holds
 * copies of its ids or path, and rebuild runs it against the row menus. RowMenus::changed and
 * setMenus lead to the same rebuild, so the row menus and the request may arrive in either order.
 * trigger hands the chosen entry back to the row menus to perform.
 */
#include "MenuEntryList.h"

#include "TakeSource.h"

namespace qm {

void MenuEntryList::setMenus(RowMenus *menus)
{
    if (!takeSource(this, m_menus, menus))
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
    // The entries may have been rebuilt shorter since the caller took its row number.
    if (row < 0 || row >= m_entries.size())
        return;
    // A copy: the action may change what the entries are made of, and with it these entries.
    const MenuEntry entry = m_entries.at(row);
    if (m_menus)
        m_menus->perform(entry);
}

void MenuEntryList::clear()
{
    // An empty builder makes rebuild produce no entries, and later changes of the row menus leave
    // the list empty too.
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
    // Compared before the move gives m_entries its new size. Three entries replaced by three
    // others reset the model without countChanged.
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
