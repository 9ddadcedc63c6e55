#pragma once

#include "SidebarItem.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The sidebar's rows: the sections the running edition offers, in order.
class SectionListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    // section is the raw value (the row's key), item the section itself.
    enum Role { SectionRole = Qt::UserRole + 1, ItemRole, TitleRole, SymbolRole };

    using QAbstractListModel::QAbstractListModel;

    void setSections(const QList<SidebarItem> &sections);
    const QList<SidebarItem> &sections() const { return m_sections; }
    Q_INVOKABLE int indexOf(const QString &section) const;
    // The raw value of a row, or an empty text outside the list.
    Q_INVOKABLE QString idAt(int row) const;
    // A section's row key (its raw value), and the section of a row's key.
    Q_INVOKABLE QString keyOf(qm::Sidebar::SidebarItem section) const { return Sidebar::rawValue(section); }
    Q_INVOKABLE qm::Sidebar::SidebarItem sectionOf(const QString &key) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<SidebarItem> m_sections;
};

} // namespace qm
