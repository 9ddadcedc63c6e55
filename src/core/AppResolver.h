#pragma once

#include "AppIdentity.h"
#include "AppRegistry.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace qm {

// Turns a permission client (bundle identifier or path) into the app behind
// it. Every answer is cached for the resolver's life; the index of app
// bundles is built at most once. Not thread-safe: one scan at a time uses it.
class AppResolver {
public:
    // An absent list means defaultSearchRoots(); a given list, even empty, is used as it is.
    explicit AppResolver(std::optional<QStringList> searchRoots = std::nullopt,
                         std::shared_ptr<const AppRegistry> registry = defaultAppRegistry());

    static QStringList defaultSearchRoots();
    static QStringList defaultSearchRoots(const QString &homeDirectory);

    // Client type 0: bundle identifier; 1: path; anything else: nothing resolved.
    AppIdentity resolve(const QString &client, std::optional<std::int64_t> clientType);
    // The target of an Apple Events grant; none for the database's placeholders.
    std::optional<AppIdentity> resolveAutomationTarget(const std::optional<QString> &value);

    const QStringList &searchRoots() const { return m_searchRoots; }
    // How often the bundle index was built (0 or 1).
    int bundleIndexBuildCount() const { return m_indexBuilds; }

private:
    AppIdentity resolveBundleIdentifier(const QString &identifier);
    AppIdentity resolvePath(const QString &path);
    AppIdentity identityForBundle(const QString &bundlePath, const std::optional<QString> &fallbackIdentifier) const;
    std::optional<QString> indexedBundlePath(const QString &identifier);
    void buildBundleIndex();
    void collectAppBundles(const QString &root, QHash<QString, QString> &index) const;
    static std::optional<QString> enclosingAppBundle(const QString &standardizedPath);

    QHash<QString, AppIdentity> m_cache;
    std::optional<QHash<QString, QString>> m_bundleIndex;
    QStringList m_searchRoots;
    std::shared_ptr<const AppRegistry> m_registry;
    int m_indexBuilds = 0;
};

} // namespace qm
