#pragma once

#include <QObject>
#include <QString>

namespace qm {

// A namespace with a meta-object, so that QML learns the filters by name.
namespace GrantFilters {
Q_NAMESPACE
// The filters of a grant list; the report prints their display names.
enum class GrantFilter { all, changes, missingApp, needsNote, reviewDue, reviewLater, removeSoon, highRisk };
Q_ENUM_NS(GrantFilter)
} // namespace GrantFilters
using GrantFilters::GrantFilter;

QString grantFilterRawValue(GrantFilter filter);
QString grantFilterDisplayName(GrantFilter filter);

} // namespace qm
