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
    // The texts of appGroups' rows, folded once for every search: cleared
    // whenever appGroups changes.
    SearchIndex appGroupTexts;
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

// A grant row stays when the search finds its grant.
inline bool searchKeeps(const GrantRow &row, const SearchMatcher &search)
{
    return search.matches(*row.grant);
}

// The rows `keeps(i)` keeps, with their ids, copying only those; a list
// kept whole is shared.
template <typename Row, typename Keeps>
IdentifiedRows<Row> keptRows(const IdentifiedRows<Row> &list, Keeps keeps)
{
    const QList<Row> &rows = list.rows;
    qsizetype first = 0;
    while (first < rows.size() && keeps(first))
        ++first;
    if (first == rows.size())
        return list;
    // Counted first, so that the kept rows are copied into lists made once
    // at their size rather than grown again and again.
    std::vector<bool> kept(size_t(rows.size() - first - 1));
    qsizetype count = first;
    for (qsizetype i = first + 1; i < rows.size(); ++i) {
        if (keeps(i)) {
            kept[size_t(i - first - 1)] = true;
            ++count;
        }
    }
    IdentifiedRows<Row> out;
    out.rows.reserve(count);
    out.ids.reserve(count);
    out.rows.append(rows.first(first));
    out.ids.append(list.ids.first(first));
    for (qsizetype i = first + 1; i < rows.size(); ++i) {
        if (kept[size_t(i - first - 1)]) {
            out.rows.append(rows.at(i));
            out.ids.append(list.ids.at(i));
        }
    }
    return out;
}

// The rows the search keeps.
template <typename Row>
IdentifiedRows<Row> searchedRows(const IdentifiedRows<Row> &list, const SearchMatcher &search)
{
    return keptRows(list, [&](qsizetype i) { return searchKeeps(list.rows.at(i), search); });
}

// The app rows the search keeps: those whose name or identifier it finds,
// through the index of their texts.
inline IdentifiedRows<AppGroupRow> searchedRows(const IdentifiedRows<AppGroupRow> &list, const SearchIndex &texts,
                                                const SearchMatcher &search)
{
    const std::vector<char> found =
        texts.matching(search, list.rows.size(), [&list](qsizetype i, const auto &add) {
            add(list.rows.at(i).group->name);
            add(list.rows.at(i).group->identifier);
        });
    return keptRows(list, [&found](qsizetype i) { return found[size_t(i)] != 0; });
}

} // namespace qm
