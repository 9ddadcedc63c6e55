#pragma once

#include <functional>

namespace qm {

// Calls `visit(name, type)` for each entry of the folder open as `fd`, but
// "." and "..": `type` is the entry's DT_ kind, DT_UNKNOWN where the file
// system does not tell. `fd` stays open, for looks relative to it. False when
// the folder could not be read to its end.
bool forEachFolderEntry(int fd, const std::function<void(const char *name, unsigned char type)> &visit);

} // namespace qm
