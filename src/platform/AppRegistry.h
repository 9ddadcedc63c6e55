#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace qm {

// The system's register of installed apps by bundle identifier.
class AppRegistry {
public:
    virtual ~AppRegistry() = default;
    // Location of the app the system prefers for an identifier, or none.
    virtual std::optional<QString> applicationPath(const QString &bundleIdentifier) const = 0;
};

// Linux keeps no such register: it never answers, so callers fall back to
// their own index of app bundles.
class LinuxAppRegistry final : public AppRegistry {
public:
    std::optional<QString> applicationPath(const QString &) const override { return std::nullopt; }
};

std::shared_ptr<const AppRegistry> defaultAppRegistry();

} // namespace qm
