#pragma once

#include "AppGroup.h"
#include "Grant.h"
#include "GrantChangeKind.h"
#include "GrantSort.h"
#include "RowContext.h"
#include "SharedGrant.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace qm {

// The settings that hide grants from every section list.
struct GrantVisibility {
    bool showAllPermissions = false;
    bool hideDeletedApps = false;
    bool hideTrustedApps = false;
};

// The granted grants in the risk order, each shared by every row that shows
// it: a list sorted by risk is these filtered, with no sort of its own.
QList<SharedGrant> grantsByRisk(const SharedGrants &grantedGrants);

// The lists of grants a section shows (Recent changes, Needs attention,
// High risk). Each is one rule in SectionLists.cpp's table: which granted
// grants it holds, and in which order; Lists makes a list model of each.
enum class GrantList { recent, needsAttention, highRisk };
inline constexpr std::size_t grantListCount = 3;

// The rows of every grant list before the search field filters them, of the
// granted grants the settings leave visible, made in one look at each grant
// of grantsByRisk(), each grant shared instead of copied.
struct SectionGrantRows {
    std::array<QList<GrantRow>, grantListCount> lists;

    QList<GrantRow> &operator[](GrantList list) { return lists[std::size_t(list)]; }
    const QList<GrantRow> &operator[](GrantList list) const { return lists[std::size_t(list)]; }
};
SectionGrantRows sectionGrantRows(const RowContext &context, const QList<SharedGrant> &byRisk,
                                  const GrantVisibility &visibility);

// Where the rows of some apps' grants go in grant lists made without them
// (the apps were hidden as trusted): for each list its rows in their order,
// each the place of a row it held (0 on) or of a new row (-1 for the first
// of that list's `added`, -2 for the next, ...), and the new rows, made as
// sectionGrantRows() makes them. None when a list's rows are not all among
// `byRisk`'s grants (it was made from another scan).
struct GrantRowsAdded {
    SectionGrantRows added;
    std::array<QList<qsizetype>, grantListCount> order;
};
std::optional<GrantRowsAdded> grantRowsAdding(const RowContext &context, const QList<SharedGrant> &byRisk,
                                              const GrantVisibility &visibility, const SectionGrantRows &lists,
                                              const QSet<QString> &apps);

// Whether a grant list's members or order follow the change markers, beyond
// the badge each row shows (Recent changes holds only marked grants).
bool followsChangeMarkers(GrantList list);

// A grant list that follows the change markers, made before the markers of
// the journal keys `changed` changed, as sectionGrantRows() makes it with the
// markers `context` holds now: its rows of those grants are made again or
// leave, the visible grants of the keys in `gained` (marked now, not before)
// that the list holds now join, and the rows are put in the list's order.
// The rows must be of `byRisk`'s grants (the list was made from this scan).
QList<GrantRow> remarkedGrantRows(const RowContext &context, const QList<SharedGrant> &byRisk,
                                  const GrantVisibility &visibility, GrantList list, const QList<GrantRow> &rows,
                                  const QSet<QString> &changed, const QSet<QString> &gained);

// The app groups the Apps list shows before the search.
QList<AppGroup> listedAppGroups(const RowContext &context, const QList<AppGroup> &groups,
                                const GrantVisibility &visibility, bool highRiskOnly);

} // namespace qm
