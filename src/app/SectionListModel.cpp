/*
 * Keeps the sidebar's sections as rows and translates between a row number, its section and the
 * raw value that serves as the row's key.
 */
#include "SectionListModel.h"

namespace qm {

void SectionListModel::setSections(const QList<SidebarItem> &sections)
{
    // An equal list returns before the reset, which would make attached views drop and rebuild
    // their rows.
    if (sections == m_sections)
        return;
    beginResetModel();
    m_sections = sections;
    endResetModel();
}

int SectionListModel::indexOf(const QString &section) const
{
    const auto item = Sidebar::fromRawValue(section);
    // A known section that is not in the list gives -1 too, as indexOf() does for an absent item.
    return item ? int(m_sections.indexOf(*item)) : -1;
}

QString SectionListModel::idAt(int row) const
{
    return row >= 0 && row < m_sections.size() ? Sidebar::rawValue(m_sections.at(row)) : QString();
}

SidebarItem SectionListModel::sectionOf(const QString &key) const
{
    // Keys come from idAt: one of the list's own sections.
    return Sidebar::fromRawValue(key).value_or(m_sections.value(0, SidebarItem::apps));
}

int SectionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_sections.size());
}

QVariant SectionListModel::data(const QModelIndex &index, int role) const
{
    // Rejects a row outside the list or an index of another model, so at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SidebarItem item = m_sections.at(index.row());
    switch (role) {
    case SectionRole:
        return Sidebar::rawValue(item);
    case ItemRole:
        return static_cast<int>(item);
    case TitleRole:
        return Sidebar::title(item);
    case SymbolRole:
        return Sidebar::icon(item);
    default:
        return {};
    }
}

QHash<int, QByteArray> SectionListModel::roleNames() const
{
    return {{SectionRole, "section"}, {ItemRole, "item"}, {TitleRole, "title"}, {SymbolRole, "symbol"}};
}

} // namespace qm
