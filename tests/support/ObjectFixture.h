#pragma once

#include "AppConfig.h"
#include "AppSettings.h"
#include "BundleBuilder.h"
#include "FakeNotificationService.h"
#include "FakeWorkspace.h"
#include "InlineTaskRunner.h"
#include "InstalledAppsScanner.h"
#include "ManualTaskRunner.h"
#include "ModelTestServices.h"
#include "NotificationManager.h"
#include "ScanSnapshotStore.h"
#include "ShownScan.h"
#include "Scanning.h"
#include "Selection.h"
#include "Signatures.h"
#include "TestGrant.h"
#include "TestHome.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <memory>
#include <optional>
#include <stdexcept>

namespace qm::test {

// One of the model's objects without the model: the runners held by the
// test, the settings, selection and signatures made as the model makes them,
// and the shown scan and its scans over fake scans in a private home. Nothing is built until
// start(); a test's fixture adds the objects it looks at in build(), wired as
// the model wires them, and members it adds are destroyed before these.
struct ObjectFixture {
    static inline const QString userDb = QStringLiteral("/Users/me/Library/Application Support/com.apple.TCC/TCC.db");

    TestHome home;
    AppConfigValues config;
    std::shared_ptr<ManualTaskRunner> scans = std::make_shared<ManualTaskRunner>();
    std::shared_ptr<ManualTaskRunner> work = std::make_shared<ManualTaskRunner>();
    std::shared_ptr<FakeNotificationService> notices = std::make_shared<FakeNotificationService>();
    std::shared_ptr<NotificationManager> notifications = std::make_shared<NotificationManager>(notices);
    std::shared_ptr<UserDefaults> defaults = std::make_shared<PlistUserDefaults>(testDefaultsPath(home));
    std::shared_ptr<ScanSnapshotStore> snapshotStore = std::make_shared<ScanSnapshotStore>(baselinePath());
    QString appsFolder = home.filePath(QStringLiteral("Applications"));

    // What a privacy scan finds, how many ran, and whether the next throws.
    ScanResult nextScan;
    int scanCount = 0;
    bool scanThrows = false;
    // The timer's scan finds the stores as they were and reads nothing.
    bool ticksFindNoChange = false;
    QString storeBeingScanned;
    int scanTimeLimitMs = 60000;
    // What an installed-apps scan finds (none: the one Editor), and where each looked.
    std::optional<QList<InstalledApp>> foundApps;
    QList<QStringList> appScanFolders;
    // Every signature check asked for; a path with "throws" in it fails.
    QStringList signatureChecks;

    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<Selection> selection;
    std::unique_ptr<Signatures> signatures;
    std::unique_ptr<ShownScan> scan;
    std::unique_ptr<Scanning> scanning;

    explicit ObjectFixture(AppConfigValues edition = {})
        : config(edition)
    {
        QDir().mkpath(appsFolder);
    }
    virtual ~ObjectFixture() = default;
    ObjectFixture(const ObjectFixture &) = delete;
    ObjectFixture &operator=(const ObjectFixture &) = delete;

    QString supportFolder() const { return testSupportFolder(home); }
    QString baselinePath() const { return supportFolder() + QStringLiteral("/LastScan.json"); }

    // A bundle that exists, so its grants do not count as missing.
    QString app(const QString &name) { return makeBundle(appsFolder, name + QStringLiteral(".app"), name); }

    Signatures::Check signatureCheck()
    {
        return [this](const QString &path) {
            signatureChecks.append(path);
            if (path.contains(QLatin1String("throws")))
                throw std::runtime_error("check failed");
            return CodeSignature{CodeSignature::Trust::otherSigned, std::nullopt};
        };
    }

    // As the model gives them, from this edition and the fixture's fakes.
    ScanServices scanServices()
    {
        ScanServices services;
        services.scanRunner = scans;
        services.privacyScan = [this] {
            ++scanCount;
            if (scanThrows)
                throw std::runtime_error("scanner failed");
            return nextScan;
        };
        if (ticksFindNoChange)
            services.privacyRescan = [] { return std::optional<ScanResult>(); };
        services.storeBeingScanned = [this] { return storeBeingScanned; };
        services.scanTimeLimitMs = scanTimeLimitMs;
        services.installedAppsScan = [this](const QStringList &folders) {
            appScanFolders.append(folders);
            if (foundApps)
                return *foundApps;
            return QList<InstalledApp>{InstalledApp{QStringLiteral("Editor"), QStringLiteral("com.example.editor"),
                                                    appsFolder + QStringLiteral("/Editor.app"), {}}};
        };
        services.appDirectories = config.defaultMacAppsOnly ? InstalledAppsScanner::defaultMacOSDirectories()
                                                            : InstalledAppsScanner::defaultDirectories(home.path());
        return services;
    }

    // The scans and what they read, wired as the model wires them; a
    // subclass adds and wires its own.
    virtual void build()
    {
        settings = std::make_unique<AppSettings>(std::make_shared<SettingsSaver>(defaults, std::make_shared<InlineTaskRunner>()),
                                                 QString(), std::make_shared<FakeWorkspace>());
        settings->load(true);
        selection = std::make_unique<Selection>(Sidebar::visibleCases(config));
        signatures = std::make_unique<Signatures>(work, signatureCheck());
        const ScanServices services = scanServices();
        scan = std::make_unique<ShownScan>(
            services, ShownScan::Sources{config.appStoreMode, config.defaultMacAppsOnly, settings.get(), snapshotStore});
        scanning = std::make_unique<Scanning>(services, work, scan.get());
        QObject::connect(scan.get(), &ShownScan::scanApplied, selection.get(),
                         [this] { selection->followScan(*scan); });
        QObject::connect(scanning.get(), &Scanning::appsRescanForced, signatures.get(), &Signatures::drop);
    }

    // Builds everything and starts the scans; the launch scan waits in
    // `scans`, and the watch timer is held, so no tick comes unasked.
    ShownScan &start()
    {
        build();
        scanning->start();
        if (auto *timer = scanning->findChild<QTimer *>(QStringLiteral("watchTimer")))
            timer->stop();
        return *scan;
    }

    // Runs the queued scan and delivers its hand-back.
    void finishScan()
    {
        scans->runAll();
        QCoreApplication::processEvents();
    }

    // Runs the work that was started (app scans, checks) and delivers its outcome.
    void finishWork()
    {
        work->runAll();
        QCoreApplication::processEvents();
    }

    // Starts and applies one scan with these grants and issues.
    ShownScan &startScanned(const QList<Grant> &grants = {}, const QList<ScanIssue> &issues = {})
    {
        setNextScan(grants, issues);
        start();
        finishScan();
        return *scan;
    }

    // A refresh that finds these grants and issues.
    void scanWith(const QList<Grant> &grants, const QList<ScanIssue> &issues = {})
    {
        setNextScan(grants, issues);
        scanning->refresh(false);
        finishScan();
    }

    void setNextScan(const QList<Grant> &grants, const QList<ScanIssue> &issues = {})
    {
        nextScan = ScanResult{QStringLiteral("2026-03-10T12:00:00Z"), {userDb}, grants, issues};
    }
};

} // namespace qm::test
