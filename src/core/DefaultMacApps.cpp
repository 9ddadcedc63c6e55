/*
 * Decides whether an app, or a grant between apps, belongs to the Mac itself. The checks build on
 * one another: grants ask about identities, and identities and installed apps ask about paths.
 */
#include "DefaultMacApps.h"

#include <algorithm>

namespace qm::DefaultMacApps {

const QStringList &pathPrefixes()
{
    // The closing slash keeps out sibling folders such as "/System/Applications2/".
    static const QStringList prefixes{QStringLiteral("/System/Applications/"),
                                      QStringLiteral("/System/Library/CoreServices/")};
    return prefixes;
}

const QStringList &nonDefaultAppleBundlePrefixes()
{
    // Matched as prefixes: "com.apple.dt." covers "com.apple.dt.Xcode", and entries without a
    // closing dot also cover longer names.
    static const QStringList prefixes{QStringLiteral("com.apple.dt."), QStringLiteral("com.apple.iMovie"),
                                      QStringLiteral("com.apple.garageband"), QStringLiteral("com.apple.TestFlight")};
    return prefixes;
}

bool isDefaultMacPath(const QString &path)
{
    const QStringList &prefixes = pathPrefixes();
    return std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [&path](const QString &prefix) { return path.startsWith(prefix); });
}

bool isDefaultMacIdentity(const AppIdentity &identity)
{
    // A path settles the answer alone: "com.apple.Safari" under "/Applications/" gives false,
    // whatever its identifier.
    if (identity.path)
        return isDefaultMacPath(*identity.path);
    if (identity.bundleIdentifier) {
        const QString &identifier = *identity.bundleIdentifier;
        if (!identifier.startsWith(QLatin1String("com.apple.")))
            return false;
        const QStringList &excluded = nonDefaultAppleBundlePrefixes();
        return std::none_of(excluded.cbegin(), excluded.cend(),
                            [&identifier](const QString &prefix) { return identifier.startsWith(prefix); });
    }
    // With neither path nor identifier, nothing ties the app to the Mac.
    return false;
}

bool isDefaultMacGrant(const Grant &grant)
{
    return isDefaultMacIdentity(grant.app)
        && (!grant.automationTarget || isDefaultMacIdentity(*grant.automationTarget));
}

bool isDefaultMacApp(const InstalledApp &app)
{
    return app.signature.trust == CodeSignature::Trust::apple && isDefaultMacPath(app.path);
}

} // namespace qm::DefaultMacApps
