#pragma once

#include <QString>

namespace qm {

class PlistNode;

// The window's title from the app's Info.plist: the display name, else the
// bundle name, else "Quillmere". Only an absent or non-text value falls through.
QString windowTitle(const PlistNode &infoPlist);
// The same, read from the compiled-in Info.plist.
QString windowTitle();

} // namespace qm
