#pragma once

#include <QString>

namespace qm {

// The filters of a grant list; the report prints their display names.
enum class GrantFilter { all, changes, missingApp, needsNote, reviewDue, reviewLater, removeSoon, highRisk };

QString grantFilterRawValue(GrantFilter filter);
QString grantFilterDisplayName(GrantFilter filter);

} // namespace qm
