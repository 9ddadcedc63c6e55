/*
 * Builds the rows of a permission list divided into risk bands and answers where permissions stand
 * in it. rowsFor turns the searched groups into rows without touching a model; once those rows are
 * set, rowOfService and permissionRowFrom walk them. Both walks skip the placeholder rows of empty
 * bands, which isPermission tells apart.
 */
#include "PermissionListModel.h"

#include "CountText.h"

#include <algorithm>

namespace qm {

namespace {

using Role = RecordListModel<PermissionListRow>::Role;

bool isPermission(const PermissionListRow &row)
{
    return row.kind == PermissionListRow::Kind::permission;
}

QList<Role> permissionListRoles()
{
    return {
        {"id", [](const PermissionListRow &r) { return QVariant(r.id()); }},
        {"isPermission", [](const PermissionListRow &r) { return QVariant(isPermission(r)); }},
        {"service", [](const PermissionListRow &r) { return QVariant(r.group.id); }},
        {"section", [](const PermissionListRow &r) { return QVariant(riskBandSectionTitle(r.band)); }},
        {"band", [](const PermissionListRow &r) { return QVariant::fromValue(r.band); }},
        {"displayName", [](const PermissionListRow &r) { return QVariant(r.group.displayName); }},
        {"grantCount", [](const PermissionListRow &r) { return QVariant(r.group.grantCount); }},
        {"grantCountText",
         [](const PermissionListRow &r) { return QVariant(CountText::of(r.group.grantCount, QStringLiteral("app"))); }},
    };
}

} // namespace

QString PermissionListRow::id() const
{
    if (isPermission(*this))
        return group.id;
    // The band is part of the key so that two empty bands get different ids.
    return QStringLiteral("\x1fnone:") + riskBandRawValue(band);
}

PermissionListModel::PermissionListModel(QObject *parent)
    : RecordListModel<PermissionListRow>([](const PermissionListRow &row) { return row.id(); },
                                         permissionListRoles(), parent)
{
}

QList<PermissionListRow> PermissionListModel::rowsFor(const QList<PermissionGroupSummary> &filteredGroups,
                                                      const QString &searchText, bool appStoreMode)
{
    // A single typed space already counts as a search here and drops the placeholders.
    const bool showNone = searchText.isEmpty() && !appStoreMode;
    QList<PermissionListRow> list;
    // The bands set the outer order and the groups keep their given order within a band. A band
    // missing from orderedRiskBands() would leave its groups without rows.
    for (const RiskBand band : orderedRiskBands()) {
        bool any = false;
        for (const PermissionGroupSummary &group : filteredGroups) {
            if (group.riskBand != band)
                continue;
            list.append(PermissionListRow{PermissionListRow::Kind::permission, band, group});
            any = true;
        }
        if (!any && showNone)
            list.append(PermissionListRow{PermissionListRow::Kind::none, band, {}});
    }
    return list;
}

int PermissionListModel::rowOfService(const QString &service) const
{
    // Row by row, so that a view asking during an update gets its rows.
    for (int i = 0; i < rowCount(); ++i) {
        // The kind is tested first because a placeholder's group is a default one, whose id says
        // nothing about a permission.
        if (isPermission(rowAt(i)) && rowAt(i).group.id == service)
            return i;
    }
    return -1;
}

int PermissionListModel::permissionRowFrom(int row, int step) const
{
    if (rowCount() == 0 || step == 0)
        return row;
    // Clamping below needs a last row of at least 0, which the empty-list return above ensures.
    const int last = rowCount() - 1;
    const int direction = step > 0 ? 1 : -1;
    // Past either end, stop at the last permission row that way.
    int target = std::clamp(row + step, 0, last);
    // Starts on the target itself and goes on in the same direction, so a placeholder there is
    // passed over.
    for (int i = target; i >= 0 && i <= last; i += direction) {
        if (isPermission(rowAt(i)))
            return i;
    }
    // Nothing was found from the target onwards, so look back towards the starting row. With
    // permissions at 0 and 1 and a placeholder at 2, row 0 with step 5 is clamped to 2, finds
    // nothing there, and comes back to 1.
    for (int i = target - direction; i >= 0 && i <= last && i != row; i -= direction) {
        if (isPermission(rowAt(i)))
            return i;
    }
    return row;
}

} // namespace qm
