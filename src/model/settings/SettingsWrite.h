#pragma once

#include "SaveOutcome.h"

#include <QString>

#include <exception>
#include <optional>

namespace qm {

class UserDefaults;

// What a settings save came to, taken on the settings' thread when it ended
// and handed to the GUI thread.
namespace SettingsWrite {

// The write that just gave `failure` (none: it succeeded), as the store says it ended.
SaveOutcome after(const UserDefaults &store, const std::optional<QString> &failure);
// A save that threw: nothing is known to be written, so it is tried again.
SaveOutcome thrown(const std::exception_ptr &error);

} // namespace SettingsWrite

} // namespace qm
