/*
 * Builds the set of services the model runs on and tells when their task runners are all at rest.
 * The privacy scanner's sources follow from the configuration; scanners, stores and runners are
 * then put into one struct. The scan functions are lambdas holding shared pointers to their
 * scanners, which therefore live as long as a copy of the function does. The privacy functions
 * share one scanner, and the extension and installed-apps scans share one cache of bundle facts.
 */
#include "AppModelServices.h"

#include "BundleFactsCache.h"
#include "ExtensionScanner.h"
#include "InstalledAppsScanner.h"
#include "JournalStore.h"
#include "MissingPaths.h"
#include "NotificationManager.h"
#include "Pasteboard.h"
#include "PermissionReset.h"
#include "SavePanel.h"
#include "Paths.h"
#include "ProductSite.h"
#include "ScanSnapshotStore.h"
#include "SignatureChecker.h"
#include "TCCScanner.h"
#include "TaskRunner.h"
#include "ToolRunner.h"
#include "UserDefaults.h"
#include "Workspace.h"

namespace qm {

// scanRunner and workRunner must be set before this is called; each of the other runners counts as
// idle while it is null.
bool AppModelServices::isIdle() const
{
    // Without an extension runner no extensions are scanned.
    return scan.scanRunner->isIdle() && workRunner->isIdle() && (!extensionRunner || extensionRunner->isIdle())
        && (!journalRunner || journalRunner->isIdle()) && (!baselineRunner || baselineRunner->isIdle())
        && (!settingsRunner || settingsRunner->isIdle());
}

TCCScannerOptions AppModelServices::scannerOptions(const AppConfigValues &config, const QString &homeDirectory)
{
    TCCScannerOptions options;
    options.includeDenied = true;
    if (config.appStoreMode) {
        // App Store mode names only the system-wide database: the home directory goes unused, and
        // the empty lists leave out the location and notification sources.
        options.databasePaths = {QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db")};
        options.locationClientsPaths = {};
        options.notificationPrefsPaths = {};
    } else {
        options.databasePaths = TCCDatabasePaths::defaults(homeDirectory);
        options.locationClientsPaths = TCCDatabasePaths::locationDefaults();
        options.notificationPrefsPaths = TCCDatabasePaths::notificationDefaults(homeDirectory);
    }
    return options;
}

AppModelServices AppModelServices::standard()
{
    return standard(AppConfig::current());
}

AppModelServices AppModelServices::standard(const AppConfigValues &config)
{
    AppModelServices services;
    services.config = config;
    services.defaults = standardUserDefaults();
    // Set before the scanner, the app directories and the stores, which take their locations from
    // these paths.
    services.paths = defaultPaths();
    // One thread, so the privacy scans queued here take turns on the single scanner they share.
    services.scan.scanRunner = std::make_shared<ThreadPoolTaskRunner>(1);
    services.workRunner = std::make_shared<ThreadPoolTaskRunner>();
    services.extensionRunner = std::make_shared<ThreadPoolTaskRunner>(1);
    services.scan.firstScanWhenShown = true;

    // One scanner for the life of the process: its resolver's cache is shared by every scan.
    auto scanner = std::make_shared<TCCScanner>(scannerOptions(config, services.paths->homeDirectory()));
    services.scan.privacyScan = [scanner] { return scanner->scan(); };
    services.scan.privacyRescan = [scanner] { return scanner->scanIfChanged(); };
    // This and the next function reach the same scanner that may be at work, to tell it that a
    // scan was given up or to ask which store it is reading.
    services.scan.privacyScanGivenUp = [scanner] { scanner->givenUp(); };
    services.scan.storeBeingScanned = [scanner] { return scanner->storeBeingRead(); };
    // What the apps' Info.plist files say, kept for both scans that read
    // them: a file is read again only when its stamp moves.
    auto bundleFacts = std::make_shared<BundleFactsCache>();
    auto extensionScanner = std::make_shared<ExtensionScanner>(ExtensionScannerOptions(), defaultToolRunner(),
                                                               services.paths, ExtensionScanner::InfoReader(),
                                                               bundleFacts);
    services.extensionScan = [extensionScanner] { return extensionScanner->scan(); };
    // Capturing the shared pointer keeps the cache alive for the raw pointer handed to scan().
    // Extension scans use the same cache from their own runner, so the two can overlap in time.
    services.scan.installedAppsScan = [bundleFacts](const QStringList &directories) {
        return InstalledAppsScanner::scan(directories, *defaultCodeSigning(), bundleFacts.get());
    };
    services.scan.appDirectories = config.defaultMacAppsOnly
        ? InstalledAppsScanner::defaultMacOSDirectories()
        : InstalledAppsScanner::defaultDirectories(services.paths->homeDirectory());
    services.signatureCheck = [](const QString &path) { return SignatureChecker::check(path); };

    services.journalStore = std::make_shared<JournalStore>(JournalStore::defaultFileURL(*services.paths));
    services.journalRunner = std::make_shared<ThreadPoolTaskRunner>(1);
    services.snapshotStore = std::make_shared<ScanSnapshotStore>(ScanSnapshotStore::defaultFileURL(*services.paths));
    services.baselineRunner = std::make_shared<ThreadPoolTaskRunner>(1);
    services.settingsRunner = std::make_shared<ThreadPoolTaskRunner>(1);
    services.notifications = std::make_shared<NotificationManager>();
    services.workspace = defaultWorkspace();
    services.clock = systemClock();
    services.actions.toolRunner = defaultToolRunner();
    services.actions.tccutilPath = tccutilDefaultPath;
    services.actions.pasteboard = defaultPasteboard();
    services.actions.savePanel = std::make_shared<DialogSavePanel>();
    services.productWebSite = ProductSite::builtInAddress();
    // The schedule, the section preselections and the time zone keep their defaults: stores and
    // apps are scanned, sections pick nothing and the system's zone counts.
    return services;
}

} // namespace qm
