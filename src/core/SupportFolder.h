#pragma once

#include "Paths.h"

#include <QString>

namespace qm {

// The folder "Quillmere" in the user's Application Support folder, or in
// "Library/Application Support" of the home folder when the platform reports
// no Application Support folder. Holds the journal and the baseline.
QString quillmereSupportFolder(const Paths &paths = *defaultPaths());

} // namespace qm
