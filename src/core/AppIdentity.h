#pragma once

#include <QString>
#include <optional>

namespace qm {

// The app behind a permission client, as far as it could be found.
struct AppIdentity {
    std::optional<QString> displayName;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> path;

    // Only absence is tested: a present empty text is returned as it is.
    QString bestDisplayName() const
    {
        if (displayName)
            return *displayName;
        if (bundleIdentifier)
            return *bundleIdentifier;
        if (path)
            return *path;
        return QStringLiteral("(unresolved)");
    }

    // Whether bestDisplayName is the bundle identifier or the path, for want
    // of a name: such a name is told apart by its end, not its start.
    bool isNamedByIdentifier() const { return !displayName && (bundleIdentifier || path); }

    // The app key used by trust lists, grouping and journal keys.
    QString bestIdentifier() const
    {
        if (bundleIdentifier)
            return *bundleIdentifier;
        if (path)
            return *path;
        return QStringLiteral("(unknown)");
    }

    // Whether bestIdentifier() is `key`, without a copy of the text: a walk
    // over every grant for one app touches no grant's texts but its own.
    bool hasIdentifier(const QString &key) const
    {
        if (bundleIdentifier)
            return *bundleIdentifier == key;
        if (path)
            return *path == key;
        return key == QLatin1String("(unknown)");
    }

    bool operator==(const AppIdentity &) const = default;
};

} // namespace qm
