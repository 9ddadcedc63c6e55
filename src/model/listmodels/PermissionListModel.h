#pragma once

#include "KeyedListModel.h"
#include "PermissionGroup.h"

#include <QList>
#include <QString>

namespace qm {

// One row of the Permissions list: a permission of its band, or the "None"
// row of a band that has no permission to list.
struct PermissionListRow {
    enum class Kind { permission, none };

    Kind kind = Kind::permission;
    RiskBand band = RiskBand::unknown;
    // The permission's group as searched; empty for a "None" row.
    PermissionGroupSummary group;

    // A permission row is keyed by its service key; a "None" row by its band,
    // in a form that starts with a character no service key begins with.
    QString id() const;

    bool operator==(const PermissionListRow &) const = default;
};

// The Permissions list, band by band in the order of orderedRiskBands(), each
// band's rows carrying its section title. Roles: id, isPermission (false
// for a band's "None" row), service, section, band (a RiskBand),
// displayName, grantCount.
// moc is shown the keyed base (the template adds no meta-object of its own),
// so that QML and its linter see count, indexOf and idAt on this list.
#ifdef Q_MOC_RUN
class PermissionListModel : public qm::KeyedListModel {
#else
class PermissionListModel : public RecordListModel<PermissionListRow> {
#endif
    Q_OBJECT

public:
    explicit PermissionListModel(QObject *parent = nullptr);

    // The rows for these searched groups. A band without groups gets a "None"
    // row only while nothing is typed in the search (the untrimmed text) and
    // outside the App Store edition.
    static QList<PermissionListRow> rowsFor(const QList<PermissionGroupSummary> &filteredGroups, const QString &searchText,
                                            bool appStoreMode);

    // The row of a permission, or -1; "None" rows never match.
    Q_INVOKABLE int rowOfService(const QString &service) const;
    // The nearest permission row from `row` going `step` rows at a time
    // (negative: upwards), or `row` itself when there is none that way.
    Q_INVOKABLE int permissionRowFrom(int row, int step) const;
};

} // namespace qm
