#pragma once

#include "KeyedListModel.h"
#include "ListRows.h"
#include "PermissionGroup.h"
#include "SearchMatcher.h"
#include "SearchedLists.h"
#include "SectionLists.h"

#include <QList>

#include <array>
#include <vector>

namespace qm {

// The rows of the lists that the search field filters, as they stand before
// it does. Kept between updates, so that a keystroke filters these instead of
// deriving every list again.
// Rows with the ids their list model gives them, worked out once.
template <typename Row>
struct IdentifiedRows {
    QList<Row> rows;
    QList<QString> ids;
};

struct UnsearchedLists {
    // By GrantList.
    std::array<IdentifiedRows<GrantRow>, grantListCount> grantLists;
    IdentifiedRows<AppGroupRow> appGroups;
    QList<PermissionGroup> permissionGroups;
    // The apps of permissionGroups' grants.
    PermissionGroupApps permissionApps;
    // The texts of these rows as the search compares them, folded once.
    FoldedTexts folds;
};

// Applies an edit of KeyedListModel::editRows to the rows and their ids
// alike: a row stays, takes a new value (its id unchanged) or leaves.
template <typename Row, typename Edit>
void editIdentifiedRows(IdentifiedRows<Row> &list, Edit edit)
{
    Row changed;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < list.rows.size(); ++i) {
        switch (edit(std::as_const(list.rows).at(i), changed)) {
        case KeyedListModel::RowFate::dropped:
            continue;
        case KeyedListModel::RowFate::changed:
            list.rows[i] = std::move(changed);
            break;
        case KeyedListModel::RowFate::kept:
            break;
        }
        if (kept != i) {
            list.rows[kept] = std::move(list.rows[i]);
            list.ids[kept] = std::move(list.ids[i]);
        }
        ++kept;
    }
    list.rows.resize(kept);
    list.ids.resize(kept);
}

// A grant row stays when the search finds its grant; an app row, its app's
// name or identifier.
inline bool searchKeeps(const GrantRow &row, const SearchMatcher &search)
{
    return search.matches(*row.grant);
}

inline bool searchKeeps(const AppGroupRow &row, const SearchMatcher &search)
{
    return search.matches(row.group->name) || search.matches(row.group->identifier);
}

// The rows the search keeps, with their ids, copying only those; a list the
// search keeps whole is shared.
template <typename Row>
IdentifiedRows<Row> searchedRows(const IdentifiedRows<Row> &list, const SearchMatcher &search)
{
    const QList<Row> &rows = list.rows;
    qsizetype first = 0;
    while (first < rows.size() && searchKeeps(rows.at(first), search))
        ++first;
    if (first == rows.size())
        return list;
    // Counted first, so that the kept rows are copied into lists made once
    // at their size rather than grown again and again.
    std::vector<bool> keeps(size_t(rows.size() - first - 1));
    qsizetype count = first;
    for (qsizetype i = first + 1; i < rows.size(); ++i) {
        if (searchKeeps(rows.at(i), search)) {
            keeps[size_t(i - first - 1)] = true;
            ++count;
        }
    }
    IdentifiedRows<Row> kept;
    kept.rows.reserve(count);
    kept.ids.reserve(count);
    kept.rows.append(rows.first(first));
    kept.ids.append(list.ids.first(first));
    for (qsizetype i = first + 1; i < rows.size(); ++i) {
        if (keeps[size_t(i - first - 1)]) {
            kept.rows.append(rows.at(i));
            kept.ids.append(list.ids.at(i));
        }
    }
    return kept;
}

} // namespace qm
