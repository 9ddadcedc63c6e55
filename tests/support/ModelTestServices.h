#pragma once

#include "AppModelServices.h"
#include "FakeNotificationService.h"
#include "FakePlatform.h"
#include "FakeWorkspace.h"
#include "InlineTaskRunner.h"
#include "InstalledAppsScanner.h"
#include "JournalStore.h"
#include "ManualTaskRunner.h"
#include "NotificationManager.h"
#include "ScanSnapshotStore.h"
#include "SettingsSaver.h"
#include "TestHome.h"
#include "UserDefaults.h"

namespace qm::test {

inline QString testDefaultsPath(const TestHome &home)
{
    return home.filePath(QStringLiteral(".config/Quillmere/UserDefaults.plist"));
}

// Settings saved at once; each outcome handed back by the event loop, as
// from the settings' thread.
inline std::shared_ptr<SettingsSaver> settingsSavedAtOnce(std::shared_ptr<UserDefaults> defaults)
{
    return std::make_shared<SettingsSaver>(std::move(defaults), std::make_shared<InlineTaskRunner>());
}

inline QString testSupportFolder(const TestHome &home)
{
    return home.filePath(QStringLiteral(".local/share/Quillmere"));
}

// The services every model test starts from: tasks held until the test runs
// them, stores on files in the private home, scans that find nothing, and fake
// notices and workspace. A test replaces whatever it looks at.
inline AppModelServices fakeModelServices(const TestHome &home, const AppConfigValues &config,
                                          std::shared_ptr<UserDefaults> defaults,
                                          std::shared_ptr<ManualTaskRunner> scans,
                                          std::shared_ptr<ManualTaskRunner> work, const Clock &clock)
{
    AppModelServices services;
    services.config = config;
    services.defaults = std::move(defaults);
    services.paths = std::make_shared<FakePaths>(home.path(), home.filePath(QStringLiteral(".local/share")));
    services.scan.scanRunner = std::move(scans);
    services.workRunner = std::move(work);
    // Extension results reach the model with the scan's own hand-back.
    services.extensionRunner = std::make_shared<InlineTaskRunner>();
    services.scan.privacyScan = [] { return ScanResult{}; };
    services.extensionScan = [] { return QList<InstalledExtension>{}; };
    services.scan.installedAppsScan = [](const QStringList &) { return QList<InstalledApp>{}; };
    services.scan.appDirectories = config.defaultMacAppsOnly ? InstalledAppsScanner::defaultMacOSDirectories()
                                                             : InstalledAppsScanner::defaultDirectories(home.path());
    services.signatureCheck = [](const QString &) { return CodeSignature{}; };
    services.journalStore = std::make_shared<JournalStore>(testSupportFolder(home) + QStringLiteral("/Journal.json"), clock);
    // Each save done, and handed back, before the edit returns.
    services.journalRunner = std::make_shared<AtOnceTaskRunner>();
    services.snapshotStore = std::make_shared<ScanSnapshotStore>(testSupportFolder(home) + QStringLiteral("/LastScan.json"));
    // Saved at once; the outcome handed back by the event loop, as from a thread.
    services.baselineRunner = std::make_shared<InlineTaskRunner>();
    services.settingsRunner = std::make_shared<InlineTaskRunner>();
    services.notifications = std::make_shared<NotificationManager>(std::make_shared<FakeNotificationService>());
    services.workspace = std::make_shared<FakeWorkspace>();
    services.clock = clock;
    return services;
}

} // namespace qm::test
