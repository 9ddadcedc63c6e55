/*
 * Presents extension groups as rows of a flat list, with a role for each value a view shows and
 * one for the whole group. setGroups() replaces all rows at once through a model reset.
 */
#include "ExtensionGroupListModel.h"

namespace qm {

int ExtensionGroupListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_groups.size());
}

QVariant ExtensionGroupListModel::data(const QModelIndex &index, int role) const
{
    // Turns away indexes that are invalid or out of range, so at() below gets an existing row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ExtensionGroup &group = m_groups.at(index.row());
    switch (role) {
    case IdRole: return group.id;
    case Qt::DisplayRole:
    case TitleRole: return group.title;
    case SubtitleRole: return group.subtitle;
    case IconPathRole: return group.iconPathVariant();
    case SymbolRole: return group.symbolVariant();
    case ItemCountRole: return group.itemCount();
    case GroupRole: return QVariant::fromValue(group);
    default: return {};
    }
}

QHash<int, QByteArray> ExtensionGroupListModel::roleNames() const
{
    return {
        {IdRole, "groupID"},   {TitleRole, "title"},         {SubtitleRole, "subtitle"}, {IconPathRole, "iconPath"},
        {SymbolRole, "symbol"}, {ItemCountRole, "itemCount"}, {GroupRole, "group"},
    };
}

void ExtensionGroupListModel::setGroups(const QList<ExtensionGroup> &groups)
{
    if (groups == m_groups)
        return;
    // The assignment must stay between the begin and end calls, which tell views to discard their
    // old indexes.
    beginResetModel();
    m_groups = groups;
    endResetModel();
}

} // namespace qm
