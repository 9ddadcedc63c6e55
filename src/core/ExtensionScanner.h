#pragma once

#include "BundleFactsCache.h"
#include "ExtensionScannerOptions.h"
#include "InstalledExtension.h"
#include "Paths.h"
#include "PropertyList.h"
#include "ToolRunner.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

// Lists the app extensions registered with the system: the plug-in registry,
// system extensions, Dock tile plug-ins, Finder quick actions and Spotlight
// importers. Never fails: a source that cannot be run, listed or read only
// gives fewer rows. Between scans it keeps what each bundle's Info.plist said
// (in a cache it may share with other scans), read again only when the file's
// stamp moves, so that a scan of an unchanged home reads no property list. Blocks while its tools run, so it belongs on a
// background thread.
class ExtensionScanner {
public:
    using InfoReader = BundleFactsCache::InfoReader;

    // One line of the plug-in registry.
    struct RawAppex {
        QString bundleID;
        bool isEnabled = true;
        QString path;

        bool operator==(const RawAppex &) const = default;
    };

    // The app that holds an extension bundle, or the bundle's own name.
    struct Owner {
        QString name;
        std::optional<QString> appPath;
        std::optional<QString> bundleID;

        bool operator==(const Owner &) const = default;
    };

    struct Category {
        QString label;
        std::int64_t order = 0;

        bool operator==(const Category &) const = default;
    };

    explicit ExtensionScanner(ExtensionScannerOptions options = {},
                              std::shared_ptr<const ToolRunner> runner = defaultToolRunner(),
                              std::shared_ptr<const Paths> paths = defaultPaths(), InfoReader readInfo = {},
                              std::shared_ptr<BundleFactsCache> facts = nullptr);

    // Every source merged by id (a later source's row replaces an earlier
    // one), sorted by type order, then name.
    QList<InstalledExtension> scan() const;

    // The sources, in the order scan() merges them.
    QList<InstalledExtension> scanPluginRegistry() const;
    QList<InstalledExtension> scanSystemExtensions() const;
    QList<InstalledExtension> scanDockTiles() const;
    QList<InstalledExtension> scanFinderQuickActions() const;
    QList<InstalledExtension> scanSpotlightImporters() const;

    // The registry's rows for captured pluginkit output: one row per type and
    // owning app, enabled when any of its lines is.
    QList<InstalledExtension> pluginRegistryRows(const QString &pluginkitOutput) const;

    // Extensions of the "apps only" types count only inside these folders.
    bool isUserApp(const QString &path) const;

    // Pure parsers of tool output.
    static std::optional<RawAppex> parseRawLine(const QString &line);
    static QList<InstalledExtension> parseSystemExtensions(const QString &text);
    static QList<InstalledExtension> parseFinderQuickActions(const QString &text);
    static QString finderQuickActionName(const QString &identifier);

    // The extension point named in a bundle's Info.plist.
    static std::optional<QString> extensionPoint(const QString &appexPath);
    static Owner resolveOwner(const QString &appexPath, const QString &fallbackBundleID);

    // Extension point identifier -> type.
    static const QHash<QString, Category> &appexCategories();
    // Key looked for in a section header of the system-extension list -> type.
    static const QHash<QString, Category> &systemCategories();
    // Type labels listed only for extensions inside the user-facing app folders.
    static const QSet<QString> &appsOnlyCategories();

    const ExtensionScannerOptions &options() const { return m_options; }

private:
    // What the scan needs of a bundle's Info.plist, from the cache while the
    // file's stamp holds.
    BundleFacts factsOf(const QString &bundlePath) const;
    Owner ownerOf(const QString &appexPath, const QString &fallbackBundleID) const;

    std::optional<QString> runTool(const QString &program, const QStringList &arguments) const;
    QString homeApplicationsDirectory() const;
    // The app bundles in both app folders, listed once for every source that
    // looks inside them.
    class AppBundles;
    std::unique_ptr<AppBundles> appBundles() const;
    QList<InstalledExtension> scanDockTiles(const AppBundles &bundles) const;
    QList<InstalledExtension> scanSpotlightImporters(const AppBundles &bundles) const;

    ExtensionScannerOptions m_options;
    std::shared_ptr<const ToolRunner> m_runner;
    std::shared_ptr<const Paths> m_paths;
    InfoReader m_readInfo;
    std::shared_ptr<BundleFactsCache> m_facts;
};

} // namespace qm
