/*
 * Finds the app behind a permission client by trying ever costlier sources and remembering the
 * answer. A bundle identifier goes to the app registry first and then to an index made by walking
 * the search roots; a path is climbed until an enclosing app bundle is found. What cannot be found
 * is left absent in the identity, not reported as an error. The cache and the index are not
 * refreshed, so seeing newly installed apps takes a new resolver.
 */
#include "AppResolver.h"

#include "BundleInfo.h"
#include "DisplayName.h"
#include "Paths.h"

#include <QDir>
#include <QFileInfo>

namespace qm {

namespace {

// A path that ends in a slash gives an empty name here, so hasAppExtension expects paths without
// one.
QString lastComponent(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? path.mid(slash + 1) : path;
}

// "Foo.app" has the extension "app"; ".app" (a hidden name) has none.
bool hasAppExtension(const QString &path)
{
    const QString name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && QStringView(name).mid(dot + 1) == QLatin1String("app");
}

bool existsAt(const QString &path)
{
    return QFileInfo::exists(path);
}

// The type is part of the key because the same text resolves differently as an identifier and as a
// path. The first colon ends the type, so "0:com.example.app" and "nil:com.example.app" cannot
// clash.
QString cacheKey(const QString &client, std::optional<std::int64_t> clientType)
{
    return (clientType ? QString::number(*clientType) : QStringLiteral("nil")) + QLatin1Char(':') + client;
}

} // namespace

AppResolver::AppResolver(std::optional<QStringList> searchRoots, std::shared_ptr<const AppRegistry> registry)
    : m_searchRoots(searchRoots ? *searchRoots : defaultSearchRoots())
    , m_registry(registry ? std::move(registry) : defaultAppRegistry())
{
}

QStringList AppResolver::defaultSearchRoots()
{
    return defaultSearchRoots(defaultPaths()->homeDirectory());
}

QStringList AppResolver::defaultSearchRoots(const QString &homeDirectory)
{
    return {
        QStringLiteral("/Applications"),
        QStringLiteral("/System/Applications"),
        QStringLiteral("/System/Applications/Utilities"),
        QStringLiteral("/Applications/Utilities"),
        QDir(homeDirectory).filePath(QStringLiteral("Applications")),
    };
}

AppIdentity AppResolver::resolve(const QString &client, std::optional<std::int64_t> clientType)
{
    const QString key = cacheKey(client, clientType);
    if (const auto it = m_cache.constFind(key); it != m_cache.constEnd())
        return *it;

    AppIdentity identity;
    if (clientType && *clientType == 0)
        identity = resolveBundleIdentifier(client);
    else if (clientType && *clientType == 1)
        identity = resolvePath(client);
    // Misses are stored too, including the empty identity given for an absent or other client
    // type, so a client that cannot be found is searched for once.
    m_cache.insert(key, identity);
    return identity;
}

// Grants store no type for the value here, so a leading slash decides: "/usr/bin/foo" resolves as
// a path, "com.example.app" as a bundle identifier. Both go through resolve and share its cache.
std::optional<AppIdentity> AppResolver::resolveAutomationTarget(const std::optional<QString> &value)
{
    if (!value || value->isEmpty() || *value == QLatin1String("UNUSED")
        || *value == QLatin1String("com.apple.private.tcc.allow"))
        return std::nullopt;
    if (value->startsWith(QLatin1Char('/')))
        return resolve(*value, 1);
    return resolve(*value, 0);
}

AppIdentity AppResolver::resolveBundleIdentifier(const QString &identifier)
{
    if (const auto location = m_registry->applicationPath(identifier))
        return identityForBundle(*location, identifier);
    // The index found the bundle by the identifier it declares: no need to read it again.
    if (const auto location = indexedBundlePath(identifier))
        return AppIdentity{displayNameAtPath(*location), identifier, *location};
    // With only the identifier set, bestDisplayName falls back to it, and the absent path shows
    // that no app was located.
    return AppIdentity{std::nullopt, identifier, std::nullopt};
}

AppIdentity AppResolver::resolvePath(const QString &path)
{
    // A relative client says nothing about where it lives; resolving it against
    // our own working folder could name an unrelated app that later feeds
    // reveal or Move to Trash. Keep it as given.
    if (!path.startsWith(QLatin1Char('/')))
        return AppIdentity{std::nullopt, std::nullopt, path};

    // Cleaning removes "..", doubled and trailing slashes, which enclosingAppBundle relies on when
    // it cuts the path at each slash.
    const QString standardized = QDir::cleanPath(path);
    if (const auto bundle = enclosingAppBundle(standardized))
        return identityForBundle(*bundle, BundleInfo::bundleIdentifier(*bundle));

    AppIdentity identity;
    // A path that no longer exists gets no display name, so the identity is then named by its
    // identifier or path.
    if (existsAt(standardized))
        identity.displayName = displayNameAtPath(standardized);
    identity.bundleIdentifier = BundleInfo::bundleIdentifier(standardized);
    identity.path = path;
    return identity;
}

AppIdentity AppResolver::identityForBundle(const QString &bundlePath,
                                           const std::optional<QString> &fallbackIdentifier) const
{
    AppIdentity identity;
    identity.displayName = displayNameAtPath(bundlePath);
    // What the bundle declares wins over the identifier asked for, so the two may differ; the
    // fallback counts only when none can be read.
    const auto declared = BundleInfo::bundleIdentifier(bundlePath);
    identity.bundleIdentifier = declared ? declared : fallbackIdentifier;
    identity.path = bundlePath;
    return identity;
}

std::optional<QString> AppResolver::indexedBundlePath(const QString &identifier)
{
    // Built only when the registry first fails to find an identifier, since it walks whole folder
    // trees.
    if (!m_bundleIndex)
        buildBundleIndex();
    if (const auto it = m_bundleIndex->constFind(identifier); it != m_bundleIndex->constEnd())
        return *it;
    return std::nullopt;
}

void AppResolver::buildBundleIndex()
{
    ++m_indexBuilds;
    QHash<QString, QString> index;
    for (const QString &root : std::as_const(m_searchRoots)) {
        if (!existsAt(root))
            continue;
        collectAppBundles(root, index);
    }
    // Set even when nothing was found: an empty index still counts as built, so later misses do
    // not walk the disk again.
    m_bundleIndex = std::move(index);
}

void AppResolver::collectAppBundles(const QString &root, QHash<QString, QString> &index) const
{
    // Depth-first, hidden items neither reported nor entered, symbolic links to
    // folders not followed (as the system's enumerator does), apps not entered.
    QStringList pending{root};
    while (!pending.isEmpty()) {
        const QString folder = pending.takeLast();
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
        QStringList subfolders;
        for (const QFileInfo &entry : entries) {
            const QString path = entry.filePath();
            // Tested before the link check below, so an app that is itself a symbolic link is
            // still read. insert replaces an earlier entry, so when two bundles declare the same
            // identifier, the one visited last is kept.
            if (hasAppExtension(path)) {
                if (const auto identifier = BundleInfo::bundleIdentifier(path))
                    index.insert(*identifier, path);
                continue;
            }
            // Skipping linked folders also keeps a link to a parent folder from making the walk
            // endless.
            if (entry.isDir() && !entry.isSymLink())
                subfolders.append(path);
        }
        // Reverse so the stack visits folders in name order.
        for (auto it = subfolders.crbegin(); it != subfolders.crend(); ++it)
            pending.append(*it);
    }
}

// Tests the path itself, then each parent, so the innermost existing app wins:
// "/Applications/Foo.app/Contents/MacOS/foo" climbs three steps to "/Applications/Foo.app". A name
// ending in .app that does not exist is passed over and the climb goes on.
std::optional<QString> AppResolver::enclosingAppBundle(const QString &standardizedPath)
{
    QString current = standardizedPath;
    for (;;) {
        if (current == QLatin1String("/") || current.isEmpty())
            return std::nullopt;
        if (hasAppExtension(current) && existsAt(current))
            return current;
        const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
        // A slash at position 0 means the parent is the root, which left(0) would turn into an
        // empty text.
        const QString parent = slash > 0 ? current.left(slash) : QStringLiteral("/");
        if (parent == current)
            return std::nullopt;
        current = parent;
    }
}

} // namespace qm
