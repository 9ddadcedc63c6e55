#pragma once

#include <QString>

namespace qm {

// The name under which an item is presented: its last path component, with
// ".app" hidden for app bundles. Always a text, also for a missing item.
QString displayNameAtPath(const QString &path);

} // namespace qm
