#pragma once

#include "GrantsView.h"

#include "Grant.h"
#include "GrantChangeKind.h"
#include "SharedGrant.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

namespace qm {

// A namespace with a meta-object, so that QML learns the sort orders by name.
namespace GrantSorts {
Q_NAMESPACE
// The sort orders of a grant list; the report prints their display names.
// risk: highest rank first, then by app; app: by app name ignoring case, then
// by permission; permission: by permission, then by app name; recent: latest
// change first, then by risk; change: turned off, new, changed, unchanged,
// then by recent.
enum class GrantSort { risk, recent, app, permission, change };
Q_ENUM_NS(GrantSort)
} // namespace GrantSorts
using GrantSorts::GrantSort;

QString grantSortRawValue(GrantSort sort);
QString grantSortDisplayName(GrantSort sort);

// Where a change sorts: turned off, new, changed, then unchanged.
int changeSortRank(const std::optional<GrantChangeKind> &kind);
// The grants in the order; `changeMarkers` (by journal key) serve the change
// order. Stable, so sorting and then searching keeps the order searching
// first gives. Every list of grants is sorted here.
QList<Grant> sortedGrants(QList<Grant> grants, GrantSort order, const QMap<QString, GrantChangeKind> &changeMarkers);
// The same order as the places of the grants in `grants`, which stay as they are.
QList<qsizetype> sortedPlaces(const QList<Grant> &grants, GrantSort order,
                              const QMap<QString, GrantChangeKind> &changeMarkers);
QList<qsizetype> sortedPlaces(const SharedGrants &grants, GrantSort order,
                              const QMap<QString, GrantChangeKind> &changeMarkers);
QList<qsizetype> sortedPlaces(const GrantsView &grants, GrantSort order,
                              const QMap<QString, GrantChangeKind> &changeMarkers);

} // namespace qm
