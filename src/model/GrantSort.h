#pragma once

#include <QString>

namespace qm {

// The sort orders of a grant list; the report prints their display names.
enum class GrantSort { risk, recent, app, permission, change };

QString grantSortRawValue(GrantSort sort);
QString grantSortDisplayName(GrantSort sort);

} // namespace qm
