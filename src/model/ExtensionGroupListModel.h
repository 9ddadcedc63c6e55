#pragma once

#include "ExtensionGroup.h"

#include <QAbstractListModel>
#include <QList>

namespace qm {

// The extension groups as rows for the extensions list.
class ExtensionGroupListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        IconPathRole,
        SymbolRole,
        ItemCountRole,
        GroupRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ExtensionGroup> &groups() const { return m_groups; }
    // Resets only when the groups differ, so a view keeps its place otherwise.
    void setGroups(const QList<ExtensionGroup> &groups);

private:
    QList<ExtensionGroup> m_groups;
};

} // namespace qm
