#pragma once

#include "AppModel.h"
#include "Baseline.h"
#include "BundleBuilder.h"
#include "DemoScreenshotData.h"
#include "FakeNotificationService.h"
#include "FakePasteboard.h"
#include "FakeWorkspace.h"
#include "FixedClock.h"
#include "IsoDate.h"
#include "JournalSaving.h"
#include "JournalStatus.h"
#include "JournalStore.h"
#include "ScanSnapshotStore.h"
#include "ManualTaskRunner.h"
#include "ModelTestServices.h"
#include "NewGrantNotices.h"
#include "NotificationManager.h"
#include "TestGrant.h"
#include "TestHome.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace qm::test {

// A real model over fake services in a private home, driven by hand: scans
// and other work wait until the test runs them, and the 15-second watch timer
// is held, so no tick comes that the test did not ask for (tick() runs one).
// A test's own extras live in a thin subclass that adds to services().
struct BaseModelFixture {
    static inline const QString userDb = QStringLiteral("/Users/me/Library/Application Support/com.apple.TCC/TCC.db");

    TestHome home;
    AppConfigValues config;
    // The settings the model is given. Left as it is, each start() reads the
    // file in the home anew, as a launch does; a test may give its own.
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<ManualTaskRunner> scans = std::make_shared<ManualTaskRunner>();
    std::shared_ptr<ManualTaskRunner> work = std::make_shared<ManualTaskRunner>();
    std::shared_ptr<FakeNotificationService> notices = std::make_shared<FakeNotificationService>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    QString appsFolder = home.filePath(QStringLiteral("Applications"));
    // What the model's clock reads; a test may move it at any time.
    QDateTime clock = utc(2026, 3, 10, 12);
    // What a privacy scan finds, and how many ran.
    ScanResult nextScan;
    int scanCount = 0;
    QList<InstalledExtension> nextExtensions;
    // What an installed-apps scan finds, and how many ran.
    QList<InstalledApp> installedApps;
    int appScanCount = 0;
    // What a signature check finds; none: the services' own.
    std::function<CodeSignature(const QString &)> signatureCheck;
    // Screenshot mode's data set, read at the clock; none: the demonstration
    // preselections over an empty set.
    std::function<ScreenshotDataSet(const QDateTime &)> screenshotData;
    // Whether something exists at an app path; none: the disk.
    std::function<bool(const QString &)> pathExists;
    QString productWebSite;
    // finishScan() also runs the work the scan started (app scans, checks).
    bool finishScanRunsWork = false;
    // Set before start() to let the watch timer run as in the app.
    bool watchTimerRuns = false;
    std::unique_ptr<AppModel> model;
    // The stores the model was given.
    std::shared_ptr<JournalStore> journalStore;
    std::shared_ptr<ScanSnapshotStore> snapshotStore;

    explicit BaseModelFixture(AppConfigValues edition = {})
        : config(edition)
    {
        QDir().mkpath(appsFolder);
    }
    virtual ~BaseModelFixture() = default;
    BaseModelFixture(const BaseModelFixture &) = delete;
    BaseModelFixture &operator=(const BaseModelFixture &) = delete;

    QString defaultsPath() const { return testDefaultsPath(home); }
    QString supportFolder() const { return testSupportFolder(home); }
    QString journalPath() const { return supportFolder() + QStringLiteral("/Journal.json"); }
    QString baselinePath() const { return supportFolder() + QStringLiteral("/LastScan.json"); }

    // A bundle that exists, so its grants do not count as missing.
    QString app(const QString &name) { return makeBundle(appsFolder, name + QStringLiteral(".app"), name); }

    // The services the model starts with; a subclass adds its own.
    virtual AppModelServices services()
    {
        AppModelServices services = fakeModelServices(home, config, defaults, scans, work, [this] { return clock; });
        services.scan.privacyScan = [this] {
            ++scanCount;
            return nextScan;
        };
        services.extensionScan = [this] { return nextExtensions; };
        services.scan.installedAppsScan = [this](const QStringList &) {
            ++appScanCount;
            return installedApps;
        };
        services.notifications = std::make_shared<NotificationManager>(notices);
        services.workspace = workspace;
        services.actions.pasteboard = pasteboard;
        if (pathExists)
            services.scan.pathExists = pathExists;
        if (signatureCheck)
            services.signatureCheck = signatureCheck;
        services.productWebSite = productWebSite;
        return services;
    }

    // Makes the model, whose launch scan waits in `scans`.
    AppModel &start()
    {
        if (!defaults || defaults == readDefaults) {
            defaults = std::make_shared<PlistUserDefaults>(defaultsPath());
            readDefaults = defaults;
        }
        AppModelServices chosen = services();
        // Screenshot mode's services over whatever a subclass chose, as the
        // app lays them over the standard ones, with this fixture's
        // demonstration data; the runners stay the fixture's.
        if (config.demoScreenshotData) {
            std::function<ScreenshotDataSet(const QDateTime &)> read = screenshotData;
            if (!read) {
                read = [](const QDateTime &) {
                    ScreenshotDataSet data;
                    data.preselections = DemoScreenshotData::preselections();
                    return data;
                };
            }
            DemoScreenshotData::useIn(chosen, read);
        }
        journalStore = chosen.journalStore;
        snapshotStore = chosen.snapshotStore;
        model = std::make_unique<AppModel>(std::move(chosen));
        if (!watchTimerRuns) {
            if (auto *timer = model->findChild<QTimer *>(QStringLiteral("watchTimer")))
                timer->stop();
        }
        return *model;
    }

    // Runs the queued scan and delivers its hand-back.
    void finishScan()
    {
        scans->runAll();
        if (finishScanRunsWork)
            work->runAll();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents(); // the extensions follow the grants
        QCoreApplication::processEvents(); // and the panes their answer
        baselineHandedBack();
    }

    // Until the baseline's comparisons and saves so far are handed back.
    void baselineHandedBack()
    {
        if (model)
            QTRY_VERIFY(!model->baseline()->isSaving());
    }

    // Runs a reset (or any other work) that was started, and delivers its outcome.
    void finishWork()
    {
        work->runAll();
        QCoreApplication::processEvents();
    }

    // The model's installed apps become these, as a forced rescan finds them.
    void installApps(const QList<InstalledApp> &apps)
    {
        installedApps = apps;
        model->scanning()->scanInstalledApps(true);
        finishWork();
    }

    // Runs scans and their hand-backs until a rescan they queued has run too.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            scans->runAll();
            QCoreApplication::processEvents();
            baselineHandedBack();
        }
    }

    // An extension scan, as one follows each scan, to its end: the model's
    // extensions become what the services' extension scan finds.
    void scanExtensions()
    {
        model->extensions()->startScan(int(TaskRunner::Priority::utility));
        QCoreApplication::processEvents();
    }

    // The journal file holds these entries, and the journal reads it again,
    // as a launch does.
    void storeJournal(const QMap<QString, JournalEntry> &entries)
    {
        QDir().mkpath(supportFolder());
        QFile file(journalStore->fileURL());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(journalFile(entries)) < 0
            || !file.flush())
            qFatal("could not write the journal fixture");
        file.close();
        model->journal()->load();
    }

    // The baseline's store answers every comparison with these changes from
    // now on, as screenshot mode's does, and the baseline compares again.
    void showBaselineChanges(const ScanChanges &changes)
    {
        *snapshotStore = ScanSnapshotStore::fixed(changes);
        model->baseline()->compare();
        baselineHandedBack();
    }

    // One tick of the watch timer, to its end.
    void tick()
    {
        model->scanning()->backgroundRefresh();
        settle();
    }

    // Starts the model and applies one scan with these grants and issues.
    AppModel &startScanned(const QList<Grant> &grants = {}, const QList<ScanIssue> &issues = {})
    {
        setNextScan(grants, issues);
        start();
        finishScan();
        return *model;
    }

    // A refresh that finds these grants and issues.
    void scanWith(const QList<Grant> &grants, const QList<ScanIssue> &issues = {})
    {
        setNextScan(grants, issues);
        rescan();
    }

    // A refresh that finds whatever `nextScan` holds.
    void rescan()
    {
        model->scanning()->refresh(false);
        finishScan();
    }

    void setNextScan(const QList<Grant> &grants, const QList<ScanIssue> &issues = {})
    {
        nextScan = ScanResult{QStringLiteral("2026-03-10T12:00:00Z"), {userDb}, grants, issues};
    }

private:
    std::shared_ptr<UserDefaults> readDefaults; // the one start() read last
};

} // namespace qm::test
