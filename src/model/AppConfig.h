#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace qm {

class PlistNode;
class UserDefaults;

// The four edition switches, fixed once per process.
struct AppConfigValues {
    bool appStoreMode = false;
    bool extensionsEnabled = true;
    bool defaultMacAppsOnly = false;
    bool demoScreenshotData = false;

    bool operator==(const AppConfigValues &) const = default;
};

namespace AppConfig {

using Environment = std::function<std::optional<QString>(const char *name)>;

// Where the app's own Info.plist is compiled in.
inline const QString infoPlistResource = QStringLiteral(":/quillmere/Info.plist");

// A property-list Boolean, or a number that is exactly 0 or 1; anything else is none.
std::optional<bool> plistBoolean(const PlistNode &node);
// "1", "true" or "yes" after lower-casing, nothing else (no trimming).
bool environmentSwitchOn(const std::optional<QString> &value);

AppConfigValues compute(const PlistNode &infoPlist, const Environment &environment, const UserDefaults &defaults);

// Computed on first use from the compiled-in Info.plist, the process
// environment and the standard user defaults; never changes afterwards.
const AppConfigValues &current();

} // namespace AppConfig

} // namespace qm
