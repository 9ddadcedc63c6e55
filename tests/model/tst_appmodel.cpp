#include "AppModel.h"
#include "DefaultMacApps.h"
#include "BundleBuilder.h"
#include "FakeNotificationService.h"
#include "FakePlatform.h"
#include "Groupings.h"
#include "ModelFixture.h"
#include "ShownLists.h"
#include "FakeWorkspace.h"
#include "JournalStore.h"
#include "ManualTaskRunner.h"
#include "NotificationManager.h"
#include "ScanSnapshotStore.h"
#include "TestHome.h"
#include "TrustedAppsRecord.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace qm;
using namespace qm::test;

namespace {

const QString userDb = QStringLiteral("/Users/me/Library/Application Support/com.apple.TCC/TCC.db");

// The shared model fixture with this test's scans: the privacy scan may
// throw, the timer's scan may find nothing changed, one extension is always
// found, and app scans and signature checks are recorded.
struct Fixture : BaseModelFixture {
    bool scanThrows = false;
    // The timer's scan finds the stores as they were and reads nothing.
    bool ticksFindNoChange = false;
    QList<QStringList> appScanFolders;
    std::optional<QList<InstalledApp>> foundApps; // what an installed-apps scan finds, if not the one Editor
    QStringList signatureChecks;
    std::shared_ptr<TaskRunner> extensionRunner; // none: the services' default
    std::optional<int> scanTimeLimitMs;             // none: the services' default
    QString storeBeingScanned;

    explicit Fixture(AppConfigValues edition = {})
        : BaseModelFixture(edition)
    {
        InstalledExtension extension;
        extension.id = QStringLiteral("Sharing|x");
        nextExtensions = {extension};
    }

    AppModelServices services() override
    {
        AppModelServices services = BaseModelFixture::services();
        services.privacyScan = [this] {
            ++scanCount;
            if (scanThrows)
                throw std::runtime_error("scanner failed");
            return nextScan;
        };
        if (ticksFindNoChange)
            services.privacyRescan = [] { return std::optional<ScanResult>(); };
        services.installedAppsScan = [this](const QStringList &folders) {
            appScanFolders.append(folders);
            if (foundApps)
                return *foundApps;
            return QList<InstalledApp>{InstalledApp{QStringLiteral("Editor"), QStringLiteral("com.example.editor"),
                                                    appsFolder + QStringLiteral("/Editor.app"), {}}};
        };
        services.signatureCheck = [this](const QString &path) {
            signatureChecks.append(path);
            if (path.contains(QLatin1String("throws")))
                throw std::runtime_error("check failed");
            return CodeSignature{CodeSignature::Trust::otherSigned, std::nullopt};
        };
        if (extensionRunner)
            services.extensionRunner = extensionRunner;
        if (scanTimeLimitMs)
            services.scanTimeLimitMs = *scanTimeLimitMs;
        services.storeBeingScanned = [this] { return storeBeingScanned; };
        return services;
    }

    QStringList postedKeys() const
    {
        QStringList keys;
        for (const NotificationRequest &request : notices->posted)
            keys << request.userInfo.value(QStringLiteral("grantKey")).toString();
        return keys;
    }
};

// The model watches the stores once its watch timer exists.
bool isWatching(const AppModel &model)
{
    return model.findChild<QTimer *>(QStringLiteral("watchTimer")) != nullptr;
}

} // namespace

class AppModelTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartWithNothingStored()
    {
        Fixture f;
        f.watchTimerRuns = true;
        AppModel &model = f.start();
        QCOMPARE(model.selection()->viewMode(), SidebarItem::apps);
        QVERIFY(model.selection()->isShowingOnboarding());
        QVERIFY(!model.settings()->notifyOnNewGrants() && !model.settings()->hideDeletedApps() && !model.settings()->showAllPermissions());
        QVERIFY(model.trust()->fullyTrustedAppKeys().isEmpty() && model.trust()->securityTrustedApps().isEmpty());
        QVERIFY(model.scan()->isScanning());
        QVERIFY(!model.scan()->hasScanned());
        QVERIFY(isWatching(model));
        const auto *watch = model.findChild<QTimer *>(QStringLiteral("watchTimer"));
        QVERIFY(watch && watch->isActive() && !watch->isSingleShot());
        QCOMPARE(watch->interval(), 15000);
        QCOMPARE(watch->timerType(), Qt::PreciseTimer); // no coarse timer's slack
        QCOMPARE(f.scans->tasks.size(), 1);
        QCOMPARE(f.scans->tasks.first().priority, TaskRunner::Priority::userInitiated);
        QCOMPARE(f.notices->authorizationRequests.size(), 1);
        QVERIFY(!QFile::exists(f.defaultsPath())); // start-up writes nothing back

        f.nextScan.grants = {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"))};
        f.finishScan();
        QVERIFY(model.scan()->hasScanned());
        QVERIFY(!model.scan()->isScanning());
        QCOMPARE(model.extensions()->extensions().size(), 1);
        QVERIFY(QFile::exists(f.baselinePath())); // the first scan ever stores the baseline
        QVERIFY(model.baseline()->changeMarkers().isEmpty());
    }

    // A test's ticks are its own: the shared fixture holds the watch timer, so
    // no scan starts that the test did not ask for, and its tick scans once.
    void fixtureTicksOnlyWhenAsked()
    {
        Fixture f;
        AppModel &model = f.startScanned();
        const auto *watch = model.findChild<QTimer *>(QStringLiteral("watchTimer"));
        QVERIFY(isWatching(model) && watch && !watch->isActive());
        const int scans = f.scanCount;
        f.tick();
        QCOMPARE(f.scanCount, scans + 1);
        QVERIFY(!model.scan()->isScanning());
    }

    void storedSettingsAreReadWithoutWritingBack()
    {
        Fixture f;
        QVERIFY(writePlist(f.defaultsPath(), QVariantMap{
            {AppSettings::hasCompletedOnboardingKey, true},
            {AppSettings::hideDeletedAppsKey, true},
            {AppTrust::fullyTrustedAppsKey, QVariantList{QStringLiteral("a"), 3}},
            {AppTrust::trustedAppsKey, QByteArray("not json")},
            {AppTrust::securityTrustedAppsKey, QVariantList{QStringLiteral("com.example.editor")}},
        }));
        f.defaults = std::make_shared<PlistUserDefaults>(f.defaultsPath());
        const QByteArray before = readAll(f.defaultsPath());
        AppModel &model = f.start();
        QVERIFY(!model.selection()->isShowingOnboarding());
        QVERIFY(model.settings()->hideDeletedApps());
        QVERIFY(model.trust()->fullyTrustedAppKeys().isEmpty()); // one number among texts: nothing
        QVERIFY(model.trust()->trustedApps().isEmpty());
        QCOMPARE(model.trust()->securityTrustedApps(), QSet<QString>{QStringLiteral("com.example.editor")});
        QCOMPARE(readAll(f.defaultsPath()), before);

        // A Boolean setting is written on every assignment, also an unchanged one.
        QSignalSpy spy(model.settings(), &AppSettings::hideDeletedAppsChanged);
        model.settings()->setHideDeletedApps(false);
        QVERIFY(!PlistUserDefaults(f.defaultsPath()).boolForKey(AppSettings::hideDeletedAppsKey));
        model.settings()->setShowAllPermissions(false);
        QVERIFY(PlistUserDefaults(f.defaultsPath()).arrayForKey(AppTrust::fullyTrustedAppsKey).has_value());
        QVERIFY(readAll(f.defaultsPath()).contains("showAllPermissions"));
        QCOMPARE(spy.count(), 1);
    }

    void scannerOptionsByEdition()
    {
        const TCCScannerOptions full = AppModelServices::scannerOptions({}, QStringLiteral("/Users/me"));
        QCOMPARE(full.databasePaths, TCCDatabasePaths::defaults(QStringLiteral("/Users/me")));
        QCOMPARE(full.locationClientsPaths, TCCDatabasePaths::locationDefaults());
        QCOMPARE(full.notificationPrefsPaths, TCCDatabasePaths::notificationDefaults(QStringLiteral("/Users/me")));
        QVERIFY(full.includeDenied);
        const TCCScannerOptions store = AppModelServices::scannerOptions({true, false, false, false}, QStringLiteral("/Users/me"));
        QCOMPARE(store.databasePaths, QStringList{QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db")});
        QVERIFY(store.locationClientsPaths.isEmpty() && store.notificationPrefsPaths.isEmpty());
        QVERIFY(store.includeDenied);

        Fixture f({true, false, false, false});
        AppModel &model = f.start();
        QCOMPARE(model.selection()->viewMode(), SidebarItem::securityCheckup);
        f.finishScan();
        QVERIFY(model.extensions()->extensions().isEmpty()); // no extension scan in this edition
    }

    void atMostOneScanInFlight()
    {
        Fixture f;
        AppModel &model = f.start();
        model.scan()->backgroundRefresh(); // a tick that finds a scan in flight does nothing
        QCOMPARE(f.scans->tasks.size(), 1);
        QVERIFY(f.work->tasks.isEmpty());
        f.finishScan();

        model.scan()->backgroundRefresh();
        QCOMPARE(f.scans->tasks.size(), 1);
        QCOMPARE(f.scans->tasks.first().priority, TaskRunner::Priority::utility);
        QVERIFY(model.scan()->isScanning());
        model.scan()->backgroundRefresh();
        QCOMPARE(f.scans->tasks.size(), 1);
        f.finishScan();

        model.scan()->refresh(true);
        QCOMPARE(f.scans->tasks.size(), 1);
        QCOMPARE(f.work->tasks.size(), 1); // the forced app scan
        f.finishScan();
        QCOMPARE(f.scanCount, 3);
        QVERIFY(!model.scan()->isScanning());
    }

    // Refresh while a timer's scan runs only waits: nothing starts until that
    // scan ends, whether it read the stores or failed, and then one Refresh
    // runs, however often it was asked for: one forced scan of the stores,
    // with the apps rescanned when any request asked for them.
    void refreshDuringTickIsNotDropped_data()
    {
        QTest::addColumn<bool>("tickFails");
        QTest::addColumn<bool>("rescanApps");
        QTest::newRow("tick applied") << false << true;
        QTest::newRow("tick failed") << true << true;
        QTest::newRow("tick applied, the stores only") << false << false;
    }
    void refreshDuringTickIsNotDropped()
    {
        QFETCH(bool, tickFails);
        QFETCH(bool, rescanApps);
        Fixture f;
        AppModel &model = f.start();
        f.finishScan();
        model.scan()->backgroundRefresh();
        QCOMPARE(f.scans->tasks.size(), 1);
        QCOMPARE(f.scans->tasks.first().priority, TaskRunner::Priority::utility);

        model.scan()->refresh(rescanApps);
        model.scan()->refresh(false);
        QCOMPARE(f.scans->tasks.size(), 1); // still one scan in flight
        QVERIFY(f.work->tasks.isEmpty());   // and no app scan beside it
        QVERIFY(!model.scan()->isScanningApps());
        QVERIFY(model.scan()->isShowingScanProgress()); // somebody waits for it now

        f.scanThrows = tickFails;
        f.finishScan();
        QCOMPARE(f.scanCount, 2);
        QVERIFY(model.scan()->isScanning());
        QCOMPARE(f.scans->tasks.size(), 1);
        QCOMPARE(f.scans->tasks.first().priority, TaskRunner::Priority::userInitiated);
        QVERIFY(model.scan()->isShowingScanProgress());
        QCOMPARE(f.work->tasks.size(), rescanApps ? 1 : 0); // the forced app scan, once
        QCOMPARE(model.scan()->isScanningApps(), rescanApps);

        f.scanThrows = false;
        f.nextScan.grants = {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"))};
        f.finishScan();
        QCOMPARE(f.scanCount, 3);
        QCOMPARE(model.scan()->displayGrants().size(), 1);
        QVERIFY(!model.scan()->isScanning());
        QVERIFY(f.scans->tasks.isEmpty()); // one follow-up, never more
    }

    // Two installed-apps scans in flight (a forced rescan over one still
    // running): the indicator stays until the newer ends, and the older one's
    // list never replaces the newer one's, in whichever order they end.
    void olderAppScanNeverReplacesNewer()
    {
        Fixture f;
        AppModel &model = f.start();
        f.finishScan();
        const auto apps = [&f](const QString &name) {
            return QList<InstalledApp>{
                InstalledApp{name, std::nullopt, f.appsFolder + QLatin1Char('/') + name + QStringLiteral(".app"), {}}};
        };
        const auto deliver = [&f](ManualTaskRunner::Task task, const QList<InstalledApp> &found) {
            f.foundApps = found;
            task.work();
            QCoreApplication::processEvents();
        };

        // In the order they started.
        model.scan()->scanInstalledApps(true);
        model.scan()->scanInstalledApps(true);
        QCOMPARE(f.work->tasks.size(), 2);
        deliver(f.work->tasks.takeFirst(), apps(QStringLiteral("Older")));
        QVERIFY(model.scan()->isScanningApps());
        deliver(f.work->tasks.takeFirst(), apps(QStringLiteral("Newer")));
        QVERIFY(!model.scan()->isScanningApps());
        QCOMPARE(model.scan()->installedApps(), apps(QStringLiteral("Newer")));

        // The newer ends first.
        model.scan()->scanInstalledApps(true);
        model.scan()->scanInstalledApps(true);
        deliver(f.work->tasks.takeLast(), apps(QStringLiteral("Latest")));
        QVERIFY(!model.scan()->isScanningApps());
        QCOMPARE(model.scan()->installedApps(), apps(QStringLiteral("Latest")));
        deliver(f.work->tasks.takeFirst(), apps(QStringLiteral("Stale")));
        QVERIFY(!model.scan()->isScanningApps());
        QCOMPARE(model.scan()->installedApps(), apps(QStringLiteral("Latest")));
    }

    void failedScanStillHandsBack()
    {
        Fixture f;
        AppModel &model = f.start();
        f.nextScan.grants = {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"))};
        f.finishScan();
        const ScanResult previous = model.scan()->result();

        f.scanThrows = true;
        model.scan()->refresh(false);
        f.finishScan();
        QVERIFY(!model.scan()->isScanning());
        QCOMPARE(model.scan()->result(), previous);

        f.scanThrows = false;
        model.scan()->refresh(false);
        QVERIFY(model.scan()->isScanning()); // scanning did not stop for good
    }

    void resultAfterTheModelIsGoneIsDropped()
    {
        Fixture f;
        f.start();
        f.model.reset();
        f.scans->runAll();
        QCoreApplication::processEvents(); // must not touch the deleted model
        QCOMPARE(f.scanCount, 1);
    }

    void newGrantNotices()
    {
        Fixture f;
        AppModel &model = f.start();
        const QString pathA = f.app("A"), pathB = f.app("B"), pathC = f.app("C");
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(pathA);
        const Grant micB = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("b")).at(pathB);
        const Grant camB = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("b")).at(pathB);
        const Grant camC = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("c")).at(pathC);
        Grant micBDenied = micB;
        micBDenied.state = QStringLiteral("denied");

        model.settings()->setNotifyOnNewGrants(true);
        f.nextScan.grants = {camera};
        f.finishScan(); // the first scan after launch only records
        QVERIFY(f.notices->posted.isEmpty());

        f.scanWith({camera, micB, camB}); // two new permissions, two notices
        QCOMPARE(f.postedKeys(), (QStringList{micB.journalKey(), camB.journalKey()}));
        QCOMPARE(f.notices->posted.first().title, QStringLiteral("New permission"));
        QCOMPARE(f.notices->posted.first().body, QStringLiteral("b was granted Microphone."));
        QVERIFY(f.notices->posted.at(0).identifier != f.notices->posted.at(1).identifier);

        f.notices->posted.clear();
        f.scanWith({camera, micBDenied, camB}); // withdrawn: no notice
        f.scanWith({camera, micB, camB});       // granted again: announced again
        QCOMPARE(f.postedKeys(), QStringList{micB.journalKey()});

        f.notices->posted.clear();
        model.trust()->toggleFullyTrust(QStringLiteral("c"));
        f.scanWith({camera, micB, camB, camC}); // fully trusted: silent, but known
        QVERIFY(f.notices->posted.isEmpty());
        model.trust()->toggleFullyTrust(QStringLiteral("c"));
        f.scanWith({camera, micB, camB, camC});
        QVERIFY(f.notices->posted.isEmpty());

        model.settings()->setNotifyOnNewGrants(false);
        f.scanWith({camera});
        model.settings()->setNotifyOnNewGrants(true);
        f.scanWith({camera, micB}); // granted while notices were off: announced now
        QCOMPARE(f.postedKeys(), QStringList{micB.journalKey()});

        f.notices->posted.clear();
        model.settings()->sendTestNotification();
        QCOMPARE(f.postedKeys(), QStringList{QStringLiteral("test")});
        QCOMPARE(f.notices->posted.first().body, QStringLiteral("Test App was granted Camera."));
    }

    // A store that fails for one scan (locked by its writer, say) keeps its
    // grants known: they are not announced again when it reads once more.
    void failedStoreKeepsItsKnownGrants()
    {
        Fixture f;
        AppModel &model = f.start();
        const QString systemDb = QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");
        QList<Grant> userGrants;
        for (int i = 0; i < 5; ++i)
            userGrants.append(TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("app%1").arg(i)));
        Grant screen = TestGrant(QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("app0"));
        screen.sourceDatabase = systemDb;
        Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("app0"));
        mic.sourceDatabase = systemDb;
        const Grant newUserGrant = TestGrant(QStringLiteral("kTCCServicePhotos"), QStringLiteral("app1"));
        const ScanIssue locked{userDb, QStringLiteral("database is locked"), std::nullopt};

        model.settings()->setNotifyOnNewGrants(true);
        f.nextScan.grants = userGrants + QList<Grant>{screen, mic};
        f.finishScan();
        f.scanWith({screen}, {locked});                 // the user's store failed, the system's was read
        f.scanWith({screen, mic}, {locked});            // still failing
        QCOMPARE(f.postedKeys(), QStringList{mic.journalKey()}); // mic came back in a store that read
        f.notices->posted.clear();

        f.scanWith(userGrants + QList<Grant>{screen, mic, newUserGrant});
        QCOMPARE(f.postedKeys(), QStringList{newUserGrant.journalKey()});
        f.notices->posted.clear();

        f.scanWith({screen, mic}); // read fine and empty: those grants are gone
        f.scanWith(userGrants + QList<Grant>{screen, mic});
        QCOMPARE(f.postedKeys().size(), userGrants.size());
    }

    // A journal key is known whichever store held it: a grant that moves
    // from one store to another is not announced, a new one beside it is.
    void grantMovedToAnotherStoreIsNotNew()
    {
        Fixture f;
        AppModel &model = f.start();
        const QString systemDb = QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("app0"));
        Grant moved = camera;
        moved.sourceDatabase = systemDb;
        Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("app0"));
        mic.sourceDatabase = systemDb;

        model.settings()->setNotifyOnNewGrants(true);
        f.scanWith({camera});
        f.notices->posted.clear();
        f.scanWith({moved, mic});
        QCOMPARE(f.postedKeys(), QStringList{mic.journalKey()});
        f.notices->posted.clear();
        f.scanWith({camera, mic});
        QVERIFY(f.notices->posted.isEmpty());
    }

    // A store that could not be read at launch (an issue, or preferences
    // that fail quietly) holds grants nobody has seen yet: its first read
    // only records them, as the first scan does; later grants are announced.
    void storeUnreadAtLaunchOnlyRecordsItsFirstRead_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("store with an issue") << false;
        QTest::newRow("unreadable notification preferences") << true;
    }
    void storeUnreadAtLaunchOnlyRecordsItsFirstRead()
    {
        QFETCH(bool, quiet);
        Fixture f;
        AppModel &model = f.start();
        const QString late = QStringLiteral("/Users/me/Library/Preferences/com.apple.ncprefs.plist");
        auto inLate = [&](const QString &service, const QString &client) {
            Grant grant = TestGrant(service, client);
            grant.sourceDatabase = late;
            return grant;
        };
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a"));
        const Grant chat = inLate(QStringLiteral("Notifications"), QStringLiteral("chat"));
        const Grant mail = inLate(QStringLiteral("Notifications"), QStringLiteral("mail"));
        const Grant news = inLate(QStringLiteral("Notifications"), QStringLiteral("news"));
        auto scan = [&](const QList<Grant> &grants, bool lateFails) {
            f.nextScan = ScanResult{QStringLiteral("2026-03-10T12:00:00Z"), {userDb}, grants, {}};
            if (lateFails && quiet)
                f.nextScan.unreadSources = {late};
            else if (lateFails)
                f.nextScan.issues = {ScanIssue{late, QStringLiteral("database is locked"), std::nullopt}};
            model.scan()->refresh(false);
            f.finishScan();
        };

        model.settings()->setNotifyOnNewGrants(true);
        scan({camera}, true);
        scan({camera}, true); // still failing
        scan({camera, chat, mail}, false);
        QVERIFY(f.notices->posted.isEmpty());
        QCOMPARE(model.notices()->knownGrantKeys().size(), 3);

        scan({camera}, true); // failing again keeps what it held
        scan({camera, chat, mail, news}, false);
        QCOMPARE(f.postedKeys(), QStringList{news.journalKey()});
    }

    // A scan held up past its time limit (its task here never runs until the
    // test lets it) is given up: scanning stops, the store it was reading is
    // an issue and shows no grants, a late result is dropped, and a later
    // tick reads every store again.
    void overlongScanIsGivenUp()
    {
        Fixture f;
        f.scanTimeLimitMs = 100;
        AppModel &model = f.start();
        const QString systemDb = QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        Grant screen = TestGrant(QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("b")).at(f.app("B"));
        screen.sourceDatabase = systemDb;
        model.settings()->setNotifyOnNewGrants(true);
        f.nextScan = ScanResult{QStringLiteral("2026-03-10T12:00:00Z"), {userDb, systemDb}, {camera, screen}, {}};
        f.finishScan();
        QCOMPARE(model.scan()->result().grants.size(), 2);

        f.storeBeingScanned = systemDb;
        model.scan()->refresh(false);
        QVERIFY(model.scan()->isScanning());
        QTRY_VERIFY(!model.scan()->isScanning());
        QVERIFY(!model.scan()->isShowingScanProgress());
        const ScanIssue gaveUp{systemDb,
                               QStringLiteral("Reading this store took too long, so the scan gave up on it. It is "
                                              "read again on the next scan."),
                               std::nullopt};
        QCOMPARE(model.scan()->result().issues, QList<ScanIssue>{gaveUp});
        QCOMPARE(model.scan()->result().grants, QList<Grant>{camera});

        // While it still runs, a tick queues no second scan behind it.
        model.scan()->backgroundRefresh();
        QCOMPARE(f.scans->tasks.size(), 1);
        QVERIFY(!model.scan()->isScanning());

        // Its result comes at last and is dropped: it is no longer what the window waits for.
        f.nextScan.grants = {camera};
        f.finishScan();
        QCOMPARE(model.scan()->result().issues, QList<ScanIssue>{gaveUp});

        f.nextScan.grants = {camera, screen};
        model.scan()->backgroundRefresh();
        QCOMPARE(f.scans->tasks.size(), 1);
        f.finishScan();
        QCOMPARE(model.scan()->result().issues, QList<ScanIssue>{});
        QCOMPARE(model.scan()->result().grants.size(), 2);
        QCOMPARE(f.postedKeys(), QStringList{}); // the store's grants were known all along
    }

    // The very first scan given up leaves nothing known: the first that
    // reads only records its grants, as any first scan does.
    void overlongFirstScanAnnouncesNothing()
    {
        Fixture f;
        f.scanTimeLimitMs = 100;
        AppModel &model = f.start();
        model.settings()->setNotifyOnNewGrants(true);
        QTRY_VERIFY(!model.scan()->isScanning());
        QVERIFY(model.scan()->hasScanned());
        QCOMPARE(model.scan()->result().issues.size(), 1);
        f.nextScan.grants = {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"))};
        f.finishScan(); // the given-up scan's own result, dropped
        model.scan()->backgroundRefresh();
        f.finishScan();
        QCOMPARE(model.scan()->result().grants.size(), 1);
        QCOMPARE(f.postedKeys(), QStringList{});
    }

    // A Refresh clicked while the timer's scan runs is kept when that scan is
    // given up: one forced scan follows once the held-up task ends, or none
    // when a scan started since has read the stores after it anyway.
    void refreshQueuedBehindAGivenUpScanRuns_data()
    {
        QTest::addColumn<bool>("refreshedAfterGivingUp");
        QTest::newRow("runs when the held-up task ends") << false;
        QTest::newRow("answered by a later Refresh") << true;
    }
    void refreshQueuedBehindAGivenUpScanRuns()
    {
        QFETCH(bool, refreshedAfterGivingUp);
        Fixture f;
        f.scanTimeLimitMs = 1000; // long enough for the scans that follow to end in time
        AppModel &model = f.startScanned();
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));

        model.scan()->backgroundRefresh();
        model.scan()->refresh(true);
        QVERIFY(model.scan()->isShowingScanProgress());
        QTRY_VERIFY(!model.scan()->isScanning()); // given up
        QCOMPARE(f.scans->tasks.size(), 1); // nothing queued behind the held-up task
        if (refreshedAfterGivingUp) {
            model.scan()->refresh(false);
            QCOMPARE(f.scans->tasks.size(), 2);
        }

        // The held-up task ends at last: its own result is dropped.
        const int scansBefore = f.scanCount;
        f.scans->tasks.takeFirst().work();
        QCoreApplication::processEvents();
        QCOMPARE(f.scans->tasks.size(), 1);
        QVERIFY(model.scan()->isScanning() && model.scan()->isShowingScanProgress());
        QCOMPARE(f.scans->tasks.first().priority, TaskRunner::Priority::userInitiated);

        f.setNextScan({camera});
        f.finishScan();
        QCOMPARE(f.scanCount, scansBefore + 2);
        QCOMPARE(model.scan()->result().grants, QList<Grant>{camera});
        QVERIFY(model.scan()->result().issues.isEmpty());
        QVERIFY(!model.scan()->isScanning());
        QVERIFY(f.scans->tasks.isEmpty()); // never more than one
    }

    // A scan that throws still starts the Refresh asked for while it ran.
    void refreshQueuedBehindAFailedScanRuns()
    {
        Fixture f;
        AppModel &model = f.startScanned();
        f.scanThrows = true;
        model.scan()->backgroundRefresh();
        model.scan()->refresh(false);
        f.scans->runAll();
        QCoreApplication::processEvents();
        QVERIFY(model.scan()->isScanning());
        QCOMPARE(f.scans->tasks.size(), 1);
        QCOMPARE(f.scans->tasks.first().priority, TaskRunner::Priority::userInitiated);
        f.scanThrows = false;
        f.finishScan();
        QVERIFY(!model.scan()->isScanning());
        QVERIFY(f.scans->tasks.isEmpty());
    }

    // The grants are applied as soon as they are read; the extensions follow
    // from their own runner, and a slow extension scan holds back no rescan.
    void extensionsFollowTheGrants()
    {
        Fixture f;
        auto extensionRunner = std::make_shared<ManualTaskRunner>();
        f.extensionRunner = extensionRunner;
        AppModel &model = f.start();
        f.nextScan.grants = {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"))};
        f.finishScan();
        QCOMPARE(model.scan()->result().grants.size(), 1);
        QVERIFY(model.scan()->hasScanned() && !model.scan()->isScanning());
        QVERIFY(model.extensions()->extensions().isEmpty());
        QCOMPARE(extensionRunner->tasks.size(), 1);

        f.scanWith({}); // the extension tools still run: the grants update all the same
        QVERIFY(model.scan()->result().grants.isEmpty() && !model.scan()->isScanning());
        QCOMPARE(extensionRunner->tasks.size(), 1);

        extensionRunner->runAll();
        QCoreApplication::processEvents();
        QCOMPARE(model.extensions()->extensions().size(), 1);
        f.scanWith({});
        QCOMPARE(extensionRunner->tasks.size(), 1); // the next scan asks again
    }

    void tapSelectsTheGrant()
    {
        Fixture f;
        AppModel &model = f.start();
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        f.nextScan.grants = {camera};
        f.finishScan();
        f.notices->click({{QStringLiteral("grantKey"), camera.journalKey()}});
        QCoreApplication::processEvents();
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(camera.id()));
        QCOMPARE(model.selection()->viewMode(), SidebarItem::apps);
        model.selection()->setSelectedGrantID(std::nullopt);
        f.notices->click({{QStringLiteral("grantKey"), QStringLiteral("test")}});
        QCoreApplication::processEvents();
        QCOMPARE(model.selection()->selectedGrantID(), std::nullopt);
    }

    void changeMarkersPauseWhileAScanHasIssues()
    {
        Fixture f;
        AppModel &model = f.start();
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        const Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("a")).at(f.app("A"));
        f.nextScan.grants = {camera};
        f.finishScan();
        const QByteArray baseline = readAll(f.baselinePath());

        f.scanWith({camera, mic});
        QCOMPARE(model.baseline()->changeMarkers().value(mic.journalKey()), GrantChangeKind::new_);

        f.scanWith({camera, mic}, {ScanIssue{userDb, QStringLiteral("Authorization denied while reading TCC.db."), std::nullopt}});
        QVERIFY(model.baseline()->changeMarkers().isEmpty());
        QVERIFY(model.baseline()->removedGrants().isEmpty());
        QCOMPARE(model.baseline()->snapshotError(), std::nullopt);
        QCOMPARE(readAll(f.baselinePath()), baseline);

        model.baseline()->markReviewed();
        QCOMPARE(model.grantActions()->actionMessage(), std::optional<QString>(QStringLiteral("Resolve scan issues before marking this scan reviewed.")));
        QCOMPARE(readAll(f.baselinePath()), baseline);

        f.scanWith({camera, mic}); // the issue is gone: the old baseline counts again
        QCOMPARE(model.baseline()->changeMarkers().size(), 1);
        model.baseline()->markReviewed();
        QVERIFY(model.baseline()->changeMarkers().isEmpty());
        QCOMPARE(model.grantActions()->actionMessage(), std::optional<QString>(QStringLiteral("Current scan marked reviewed.")));
        f.scanWith({camera});
        QCOMPARE(model.baseline()->removedGrants().size(), 1);
    }

    void baselineFailureIsReported()
    {
        Fixture f;
        QVERIFY(writeFile(f.supportFolder(), "a file where the folder should be"));
        AppModel &model = f.start();
        f.nextScan.grants = {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"))};
        f.finishScan();
        QVERIFY(model.baseline()->snapshotError().has_value());
        QVERIFY(model.baseline()->snapshotError()->startsWith(QStringLiteral("Snapshot failed: ")));
        QVERIFY(model.journal()->journalError() == std::nullopt || model.journal()->journalError()->startsWith(QStringLiteral("Journal load failed: ")));
    }

    // A first baseline that could not be written is written by the next scan,
    // even one that finds nothing changed, and the error then goes.
    void baselineWriteIsRetried_data()
    {
        QTest::addColumn<bool>("byTick");
        QTest::newRow("refresh") << false;
        QTest::newRow("unchanged tick") << true;
    }
    void baselineWriteIsRetried()
    {
        QFETCH(bool, byTick);
        Fixture f;
        f.ticksFindNoChange = true;
        // A link to nowhere where the folder should be: no folder can be made
        // there, even by root, and the baseline stays absent all along, as it
        // does when a full disk is freed.
        QVERIFY(QDir().mkpath(QFileInfo(f.supportFolder()).absolutePath()));
        QVERIFY(QFile::link(f.home.filePath(QStringLiteral("gone")), f.supportFolder()));
        AppModel &model = f.start();
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        const Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("a")).at(f.app("A"));
        f.nextScan = ScanResult{QStringLiteral("2026-03-10T12:00:00Z"), {userDb}, {camera}, {}};
        f.finishScan();
        QVERIFY(model.baseline()->snapshotError().has_value());
        const auto again = [&] {
            if (byTick)
                model.scan()->backgroundRefresh();
            else
                model.scan()->refresh(false);
            f.finishScan();
        };

        again(); // still failing: still said
        QVERIFY(model.baseline()->snapshotError().has_value());
        QVERIFY(model.baseline()->snapshotError()->startsWith(QStringLiteral("Snapshot failed: ")));

        QVERIFY(QDir().mkpath(f.home.filePath(QStringLiteral("gone"))));
        again();
        QCOMPARE(model.baseline()->snapshotError(), std::nullopt);
        QVERIFY(QFile::exists(f.baselinePath()));

        f.scanWith({camera, mic}); // changes count from the baseline now written
        QCOMPARE(model.baseline()->changeMarkers().value(mic.journalKey()), GrantChangeKind::new_);
        QCOMPARE(model.baseline()->changeMarkers().size(), 1);
    }

    // A changed scan is compared with the baseline where it ran, and Mark
    // Reviewed may rewrite the baseline before its result is handed back:
    // the result then counts from what the user reviewed, and that baseline
    // is never replaced. The scan's thread writes no baseline, not even the first.
    void markReviewedWhileAScanIsPrepared_data()
    {
        QTest::addColumn<bool>("firstBaseline");
        QTest::newRow("baseline rewritten") << false;
        QTest::newRow("no baseline yet") << true;
    }
    void markReviewedWhileAScanIsPrepared()
    {
        QFETCH(bool, firstBaseline);
        Fixture f;
        AppModel &model = f.start();
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        const Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("a")).at(f.app("A"));
        const Grant screen = TestGrant(QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("b")).at(f.app("B"));
        f.nextScan.grants = {camera};
        f.finishScan();
        f.scanWith({camera, mic});
        QCOMPARE(model.baseline()->changeMarkers().keys(), QList<QString>{mic.journalKey()});
        if (firstBaseline)
            QVERIFY(QFile::remove(f.baselinePath()));

        f.nextScan.grants = {camera, mic, screen};
        model.scan()->refresh(false);
        f.scans->runAll(); // scanned and prepared; the hand-back waits
        QCOMPARE(QFile::exists(f.baselinePath()), !firstBaseline);
        model.baseline()->markReviewed(); // the shown scan: camera and mic
        const QByteArray reviewed = readAll(f.baselinePath());
        QVERIFY(!reviewed.isEmpty());
        QCoreApplication::processEvents();

        QVERIFY(model.scan()->result().grants.contains(screen));
        QCOMPARE(model.baseline()->changeMarkers().keys(), QList<QString>{screen.journalKey()});
        QVERIFY(model.baseline()->removedGrants().isEmpty());
        QCOMPARE(model.baseline()->snapshotError(), std::nullopt);
        QCOMPARE(readAll(f.baselinePath()), reviewed);
    }

    // What the user changes while a scan is prepared (a setting, trust, the
    // journal) shows once the scan is handed back, as if it had been applied
    // before the change.
    void changesWhileAScanIsPreparedHold()
    {
        Fixture f;
        AppModel &model = f.start();
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        const Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("a")).at(f.app("A"));
        // Not an everyday permission: listed only when all are shown.
        const Grant posting = TestGrant(QStringLiteral("kTCCServicePostEvent"), QStringLiteral("b")).at(f.app("B"));
        const Grant other = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("c")).at(f.app("C"));
        f.nextScan.grants = {camera, posting};
        f.finishScan();
        model.lists()->filteredAppGroupsModel(); // the lists exist, as in the window
        QCOMPARE(model.scan()->appGroups().size(), 1);

        f.nextScan.grants = {camera, mic, posting, other};
        model.scan()->refresh(false);
        f.scans->runAll();
        model.settings()->setShowAllPermissions(true);
        model.trust()->toggleTrust(QStringLiteral("b"));
        model.journal()->updateStatus(journalStatusRawValue(JournalStatus::removeSoon), camera.id());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QCOMPARE(model.scan()->result().grants.size(), 4);
        QStringList apps;
        for (const AppGroup &group : model.scan()->appGroups())
            apps << group.id;
        apps.sort();
        QCOMPARE(apps, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(model.lists()->filteredAppGroupsModel()->count(), 3);
        QVERIFY(model.lists()->filteredPermissionGroupsModel()->indexOf(QStringLiteral("kTCCServicePostEvent")) >= 0);
        QCOMPARE(model.trust()->trustedAppKeys(), QSet<QString>{QStringLiteral("b")});
        QCOMPARE(model.lists()->trustedAppGroupsModel()->count(), 1);
        QCOMPARE(model.lists()->needsAttentionGrantsModel()->indexOf(camera.id()), 0);
        QCOMPARE(model.journal()->entry(camera).status, JournalStatus::removeSoon);
    }

    void selectionSurvivesUntilTheGrantIsGone()
    {
        Fixture f;
        AppModel &model = f.start();
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        Grant denied = camera;
        denied.state = QStringLiteral("denied");
        f.nextScan.grants = {camera};
        f.finishScan();
        model.selection()->setSelectedGrantID(camera.id());
        f.scanWith({denied});
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(camera.id()));
        QVERIFY(model.selectedGrantDetail()->hasGrant());
        f.scanWith({});
        QCOMPARE(model.selection()->selectedGrantID(), std::nullopt);
    }

    void trustFollowsItsSnapshot()
    {
        Fixture f;
        AppModel &model = f.start();
        const QString path = f.app("A");
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(path);
        const Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("a")).at(path);
        const Grant other = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("b"));
        f.nextScan.grants = {camera, mic, other};
        f.finishScan();

        model.trust()->toggleTrust(QStringLiteral("nobody")); // nothing granted: nothing happens
        QVERIFY(model.trust()->trustedApps().isEmpty());
        QVERIFY(!QFile::exists(f.defaultsPath()));

        model.trust()->toggleTrust(QStringLiteral("a"));
        QVERIFY(model.trust()->isTrusted(QStringLiteral("a")));
        const Grant screen = TestGrant(QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("a")).at(path);
        f.scanWith({camera, mic, screen});
        QVERIFY(!model.trust()->isTrusted(QStringLiteral("a"))); // suspended by a new permission
        f.scanWith({camera});
        QVERIFY(model.trust()->isTrusted(QStringLiteral("a"))); // lost one: still covered
        f.scanWith({});
        QVERIFY(!model.trust()->isTrusted(QStringLiteral("a"))); // nothing granted now
        QVERIFY(model.trust()->trustedApps().contains(QStringLiteral("a")));

        // The stored snapshot round-trips through the user defaults.
        const auto data = PlistUserDefaults(f.defaultsPath()).dataForKey(AppTrust::trustedAppsKey);
        QVERIFY(data.has_value());
        QVERIFY(data->startsWith("{\"a\":["));

        // Missing in two rebuilds running ends the trust for good.
        f.scanWith({camera});
        QVERIFY(model.trust()->isTrusted(QStringLiteral("a")));
        QVERIFY(QDir(path).removeRecursively());
        f.scanWith({camera});
        QVERIFY(model.trust()->trustedApps().contains(QStringLiteral("a")));
        QCOMPARE(PlistUserDefaults(f.defaultsPath()).stringArrayForKey(AppTrust::missingTrustedLastScanKey),
                 std::optional<QStringList>(QStringList{QStringLiteral("a")}));
        f.scanWith({camera});
        QVERIFY(!model.trust()->trustedApps().contains(QStringLiteral("a")));
        f.app("A");
        f.scanWith({camera});
        QVERIFY(!model.trust()->isTrusted(QStringLiteral("a")));
    }

    // Only applied scans look at the disk for the two-scans rule: a trust
    // change in between neither counts as a scan nor reads a stale answer.
    void trustChangeIsNoLookAtTheDisk_data()
    {
        QTest::addColumn<bool>("fully");
        QTest::newRow("another app marked trusted") << false;
        QTest::newRow("another app made fully trusted") << true;
    }
    void trustChangeIsNoLookAtTheDisk()
    {
        QFETCH(bool, fully);
        Fixture f;
        AppModel &model = f.start();
        const QString pathA = f.app("A");
        const QString pathB = f.app("B");
        const Grant a = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(pathA);
        const Grant b = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("b")).at(pathB);
        const Grant c = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("c"));
        const QList<Grant> grants{a, b, c};
        f.nextScan.grants = grants;
        f.finishScan();
        model.trust()->toggleTrust(QStringLiteral("b"));

        // B is gone at one scan and back before the click.
        QVERIFY(QDir(pathB).removeRecursively());
        f.scanWith(grants);
        QCOMPARE(model.trust()->missingTrustedLastScan(), QSet<QString>{QStringLiteral("b")});
        f.app("B");
        if (fully)
            model.trust()->toggleFullyTrust(QStringLiteral("a"));
        else
            model.trust()->toggleTrust(QStringLiteral("a"));
        QVERIFY(model.trust()->isTrusted(QStringLiteral("a")));
        QVERIFY(model.trust()->isTrusted(QStringLiteral("b")));
        QVERIFY(model.trust()->trustedApps().contains(QStringLiteral("b")));
        f.scanWith(grants);
        QVERIFY(model.trust()->isTrusted(QStringLiteral("b")));
        QVERIFY(model.trust()->missingTrustedLastScan().isEmpty());
        QCOMPARE(PlistUserDefaults(f.defaultsPath()).stringArrayForKey(AppTrust::missingTrustedLastScanKey),
                 std::optional<QStringList>(QStringList{}));

        // C has no path, so every scan finds it missing; marking it is not
        // the first of its two scans.
        model.trust()->toggleTrust(QStringLiteral("c"));
        QVERIFY(model.trust()->isTrusted(QStringLiteral("c")));
        QVERIFY(model.trust()->missingTrustedLastScan().isEmpty());
        f.scanWith(grants);
        QVERIFY(model.trust()->isTrusted(QStringLiteral("c")));
        QCOMPARE(model.trust()->missingTrustedLastScan(), QSet<QString>{QStringLiteral("c")});
        f.scanWith(grants);
        QVERIFY(!model.trust()->isTrusted(QStringLiteral("c")));
        QVERIFY(!model.trust()->trustedApps().contains(QStringLiteral("c")));
        QVERIFY(model.trust()->isTrusted(QStringLiteral("b")));
    }

    void fullTrust()
    {
        Fixture f;
        AppModel &model = f.start();
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a"));
        f.nextScan.grants = {camera};
        f.finishScan();
        model.trust()->toggleTrust(QStringLiteral("a"));
        model.trust()->toggleFullyTrust(QStringLiteral("a"));
        QVERIFY(model.trust()->isFullyTrusted(QStringLiteral("a")));
        QVERIFY(!model.trust()->trustedApps().contains(QStringLiteral("a")));
        f.scanWith({camera});
        f.scanWith({camera}); // missing twice, but fully trusted stays
        QVERIFY(model.trust()->isTrusted(QStringLiteral("a")));
        model.trust()->removeFullyTrust(QStringLiteral("a"));
        QVERIFY(!model.trust()->isTrusted(QStringLiteral("a")));
        QCOMPARE(PlistUserDefaults(f.defaultsPath()).stringArrayForKey(AppTrust::fullyTrustedAppsKey),
                 std::optional<QStringList>(QStringList{}));
    }

    void screenshotModeWritesNothing()
    {
        Fixture f({false, true, false, true});
        QVERIFY(writePlist(f.defaultsPath(), QVariantMap{{AppSettings::hideTrustedAppsKey, true}}));
        f.defaults = std::make_shared<PlistUserDefaults>(f.defaultsPath());
        const QByteArray before = readAll(f.defaultsPath());
        AppModel &model = f.start();
        f.finishScan();
        QVERIFY(model.scan()->hasScanned());
        QVERIFY(!model.scan()->isScanning());
        // A tick finds the data unchanged.
        f.tick();
        QVERIFY(model.scan()->hasScanned() && !model.scan()->isScanning());
        QCOMPARE(f.scanCount, 0);
        QVERIFY(!model.selection()->isShowingOnboarding());
        QVERIFY(!model.settings()->hideTrustedApps());
        QVERIFY(f.scans->tasks.isEmpty());
        QVERIFY(f.notices->authorizationRequests.isEmpty());

        model.settings()->setNotifyOnNewGrants(true);
        model.settings()->setAdvancedActionsEnabled(true);
        model.settings()->setHideDeletedApps(true);
        model.settings()->setHideTrustedApps(false);
        model.settings()->setShowAllPermissions(true);
        model.selection()->completeOnboarding();
        model.trust()->toggleFullyTrust(QStringLiteral("x"));
        model.trust()->toggleTrust(QStringLiteral("x"));
        model.trust()->toggleSecurityTrust(InstalledApp{QStringLiteral("E"), QStringLiteral("e"), QStringLiteral("/E.app"), {}}.securityKey());
        model.baseline()->markReviewed();
        model.scan()->refresh(true);
        model.scan()->scanInstalledApps(true);
        f.finishScan();
        f.finishWork();
        QVERIFY(model.settings()->notifyOnNewGrants());
        QCOMPARE(readAll(f.defaultsPath()), before);
        QVERIFY(!QFile::exists(f.journalPath()));
        QVERIFY(!QFile::exists(f.baselinePath()));
        QVERIFY(f.scans->tasks.isEmpty());

        // The section switch empties the search in screenshot mode.
        model.selection()->setSearchText(QStringLiteral("x"));
        model.selection()->setViewMode(SidebarItem::extensions);
        QCOMPARE(model.selection()->searchText(), QString());
        model.selection()->setViewMode(SidebarItem::permissions);
        QCOMPARE(model.selection()->selectedPermissionService(), std::optional<QString>(QStringLiteral("kTCCServiceAccessibility")));
    }

    void viewModeOutsideScreenshotMode()
    {
        Fixture f;
        AppModel &model = f.start();
        model.selection()->setSearchText(QStringLiteral("cam"));
        model.selection()->setViewMode(SidebarItem::permissions);
        QCOMPARE(model.selection()->searchText(), QStringLiteral("cam"));
        QCOMPARE(model.selection()->selectedPermissionService(), std::nullopt);
        QCOMPARE(model.selection()->property("viewMode").toString(), QStringLiteral("permissions"));
        QVERIFY(model.selection()->setProperty("viewMode", QStringLiteral("trusted")));
        QCOMPARE(model.selection()->viewMode(), SidebarItem::trusted);
        QVERIFY(model.selection()->setProperty("viewMode", QString()));
        QCOMPARE(model.selection()->viewMode(), SidebarItem::trusted); // a selection of nothing is ignored
        model.selection()->showOnboarding();
        QVERIFY(model.selection()->isShowingOnboarding());
        model.selection()->completeOnboarding();
        QVERIFY(!model.selection()->isShowingOnboarding());
        QVERIFY(PlistUserDefaults(f.defaultsPath()).boolForKey(AppSettings::hasCompletedOnboardingKey));
    }

    // Rules that hold whoever sets the value, a view or not: leaving Settings
    // puts the advanced sheet away, and another grouping starts at its first
    // extension group.
    void settersKeepTheirRules_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("advancedOpen");
        QTest::addColumn<bool>("groupKept");
        QTest::addColumn<bool>("listed");
        QTest::newRow("to another section") << "leave" << false << true << true;
        QTest::newRow("Settings again") << "stay" << true << true << true;
        QTest::newRow("another grouping") << "regroup" << true << false << true;
        QTest::newRow("another grouping, none listed") << "regroup" << true << true << false;
        QTest::newRow("the same grouping") << "sameGrouping" << true << true << true;
    }

    void settersKeepTheirRules()
    {
        QFETCH(QString, change);
        QFETCH(bool, advancedOpen);
        QFETCH(bool, groupKept);
        QFETCH(bool, listed);
        Fixture f;
        AppModel &model = f.start();
        if (listed) {
            InstalledExtension sharing;
            sharing.id = QStringLiteral("com.example.Share");
            sharing.extensionBundleID = sharing.id;
            sharing.typeLabel = QStringLiteral("Sharing");
            model.extensions()->setExtensions({sharing});
        }
        model.selection()->setViewMode(SidebarItem::settings);
        model.selection()->setIsShowingAdvanced(true);
        const std::optional<QString> group = QStringLiteral("type|Sharing");
        model.extensions()->setSelectedExtensionGroupID(group);

        if (change == QLatin1String("leave"))
            model.selection()->setViewMode(SidebarItem::apps);
        else if (change == QLatin1String("stay"))
            model.selection()->setViewMode(SidebarItem::settings);
        else if (change == QLatin1String("regroup"))
            model.extensions()->setExtensionGrouping(ExtensionGrouping::byApp);
        else
            model.extensions()->setExtensionGrouping(ExtensionGrouping::byExtension);

        QCOMPARE(model.selection()->isShowingAdvanced(), advancedOpen);
        QCOMPARE(model.extensions()->selectedExtensionGroupID(), groupKept ? group : std::nullopt);
    }

    void privacySettingsFallbacks()
    {
        Fixture f;
        AppModel &model = f.start();
        model.grantActions()->openPrivacyPane(QStringLiteral("Privacy LocalNetwork"));
        QCOMPARE(f.workspace->opened.size(), 2);
        QCOMPARE(f.workspace->opened.at(0).toString(),
                 QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy"));
        QCOMPARE(f.workspace->opened.at(1).toLocalFile(), QStringLiteral("/System/Applications/System Settings.app"));

        f.workspace->opened.clear();
        f.workspace->accepted.insert(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_LocalNetwork"));
        model.grantActions()->openPrivacyPane(QStringLiteral("Privacy_LocalNetwork"));
        QCOMPARE(f.workspace->opened.size(), 1);
    }

    // Two copies running on one settings file: what each marks or unmarks
    // is kept by the other's later writes, shows in the other once it
    // writes, and is all there at the next launch.
    void twoRunningCopiesKeepEachOthersMarks()
    {
        Fixture f1;
        Fixture f2;
        f2.defaults = std::make_shared<PlistUserDefaults>(f1.defaultsPath());
        QList<Grant> grants;
        for (const QString &name : {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")})
            grants.append(TestGrant(QStringLiteral("kTCCServiceCamera"), name.toLower()).at(f1.app(name)));
        AppModel &one = f1.startScanned(grants);
        AppModel &two = f2.startScanned(grants);

        one.trust()->toggleTrust(QStringLiteral("x"));
        one.trust()->toggleFullyTrust(QStringLiteral("fx"));
        one.trust()->toggleSecurityTrust(QStringLiteral("sx"));
        two.trust()->toggleTrust(QStringLiteral("y"));
        two.trust()->toggleFullyTrust(QStringLiteral("fy"));
        two.trust()->toggleSecurityTrust(QStringLiteral("sy"));
        const PlistUserDefaults stored(f1.defaultsPath());
        const auto snapshots = TrustedAppsRecord::decode(stored.dataForKey(AppTrust::trustedAppsKey).value_or(QByteArray()));
        QVERIFY(snapshots);
        QCOMPARE(QSet<QString>(snapshots->keyBegin(), snapshots->keyEnd()), (QSet<QString>{"x", "y"}));
        QCOMPARE(stored.stringArrayForKey(AppTrust::fullyTrustedAppsKey), std::optional<QStringList>({"fx", "fy"}));
        QCOMPARE(stored.stringArrayForKey(AppTrust::securityTrustedAppsKey), std::optional<QStringList>({"sx", "sy"}));
        QVERIFY(two.trust()->isTrusted(QStringLiteral("x")));
        QVERIFY(two.trust()->isFullyTrusted(QStringLiteral("fx")));
        QCOMPARE(two.trust()->securityTrustedApps(), (QSet<QString>{"sx", "sy"}));

        // The first unmarks what it marked; the second, that never touched
        // those, adds marks of its own.
        one.trust()->toggleTrust(QStringLiteral("x"));
        one.trust()->removeFullyTrust(QStringLiteral("fx"));
        one.trust()->toggleSecurityTrust(QStringLiteral("sx"));
        QVERIFY(one.trust()->isTrusted(QStringLiteral("y")));
        QVERIFY(one.trust()->isFullyTrusted(QStringLiteral("fy")));
        QCOMPARE(one.trust()->securityTrustedApps(), QSet<QString>{"sy"});
        two.trust()->toggleTrust(QStringLiteral("z"));
        two.trust()->toggleFullyTrust(QStringLiteral("fz"));
        two.trust()->toggleSecurityTrust(QStringLiteral("sz"));
        QCOMPARE(QSet<QString>(two.trust()->trustedApps().keyBegin(), two.trust()->trustedApps().keyEnd()), (QSet<QString>{"y", "z"}));

        Fixture relaunched;
        relaunched.defaults = std::make_shared<PlistUserDefaults>(f1.defaultsPath());
        AppModel &three = relaunched.startScanned(grants);
        QCOMPARE(QSet<QString>(three.trust()->trustedApps().keyBegin(), three.trust()->trustedApps().keyEnd()), (QSet<QString>{"y", "z"}));
        QCOMPARE(three.trust()->trustedApps().value(QStringLiteral("y")), QSet<QString>{grants.at(1).journalKey()});
        QCOMPARE(three.trust()->fullyTrustedAppKeys(), (QSet<QString>{"fy", "fz"}));
        QCOMPARE(three.trust()->securityTrustedApps(), (QSet<QString>{"sy", "sz"}));
        QVERIFY(three.trust()->isTrusted(QStringLiteral("y")));
        QVERIFY(!three.trust()->isTrusted(QStringLiteral("x")));
    }

    void securityMarks()
    {
        Fixture f;
        AppModel &model = f.start();
        const InstalledApp one{QStringLiteral("E"), QStringLiteral("com.example.e"), QStringLiteral("/a/E.app"), {}};
        const InstalledApp copy{QStringLiteral("E"), QStringLiteral("com.example.e"), QStringLiteral("/b/E.app"), {}};
        const InstalledApp noId{QStringLiteral("T"), std::nullopt, QStringLiteral("/a/T.app"), {}};
        model.trust()->toggleSecurityTrust(one.securityKey());
        QVERIFY(model.trust()->isSecurityTrusted(copy));
        model.trust()->toggleSecurityTrust(noId.securityKey());
        QVERIFY(model.trust()->isSecurityTrusted(noId));
        QVERIFY(!model.trust()->isSecurityTrusted(InstalledApp{QStringLiteral("T"), std::nullopt, QStringLiteral("/b/T.app"), {}}));
        model.trust()->toggleSecurityTrust(noId.securityKey());
        QCOMPARE(PlistUserDefaults(f.defaultsPath()).stringArrayForKey(AppTrust::securityTrustedAppsKey),
                 std::optional<QStringList>(QStringList{QStringLiteral("com.example.e")}));
    }

    void installedAppsAndSignatures()
    {
        Fixture f({false, true, true, false});
        AppModel &model = f.start();
        model.scan()->scanInstalledApps(false);
        QCOMPARE(f.work->tasks.size(), 1);
        model.scan()->scanInstalledApps(false); // one is running
        QCOMPARE(f.work->tasks.size(), 1);
        f.work->runAll();
        QCoreApplication::processEvents();
        QCOMPARE(f.appScanFolders.last(), (QStringList{QStringLiteral("/System/Applications"),
                                                      QStringLiteral("/System/Applications/Utilities")}));
        QCOMPARE(model.scan()->installedApps().size(), 1);
        model.scan()->scanInstalledApps(false); // already scanned
        QVERIFY(f.work->tasks.isEmpty());

        model.signatures()->load(QStringLiteral("/x/A.app"));
        model.signatures()->load(QStringLiteral("/x/A.app"));
        model.signatures()->load(QStringLiteral("/x/throws.app"));
        model.signatures()->load(QString());
        QCOMPARE(f.work->tasks.size(), 2);
        f.work->runAll();
        QCoreApplication::processEvents();
        QVERIFY(model.signatures()->verdicts().contains(QStringLiteral("/x/A.app")));
        QVERIFY(model.signatures()->pending().isEmpty()); // also after the failed check
        model.signatures()->load(QStringLiteral("/x/A.app"));
        QVERIFY(f.work->tasks.isEmpty());
    }

    // A check that throws leaves a failure, not a wait: the path is not
    // checked again by every row that looks, but Refresh asks again.
    void failedSignatureCheckIsAnsweredAndRetriedByRefresh()
    {
        Fixture f;
        AppModel &model = f.startScanned();
        const QString path = QStringLiteral("/x/throws.app");
        QSignalSpy changed(model.signatures(), &Signatures::verdictsChanged);
        model.signatures()->load(path);
        f.finishWork();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.signatures()->failed(), QSet<QString>{path});
        QVERIFY(model.signatures()->pending().isEmpty() && model.signatures()->verdicts().isEmpty());
        model.signatures()->load(path);
        QVERIFY(f.work->tasks.isEmpty());

        // Refresh drops the failure with the verdicts, and the path is checked anew.
        model.scan()->refresh(true);
        QCOMPARE(changed.size(), 2);
        QVERIFY(model.signatures()->failed().isEmpty());
        f.finishScan(); // the next Refresh does not wait behind this one's scan
        model.signatures()->load(path);
        // A failure from before a drop is not kept.
        model.signatures()->load(QStringLiteral("/x/throws-too.app"));
        model.scan()->refresh(true);
        QVERIFY(model.signatures()->pending().isEmpty());
        f.finishWork();
        QVERIFY(model.signatures()->failed().isEmpty());
        model.signatures()->load(path);
        f.finishWork();
        QCOMPARE(model.signatures()->failed(), QSet<QString>{path});
        QCOMPARE(f.signatureChecks.count(path), 3);
    }

    void defaultMacApps_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<bool>("expected");
        QTest::newRow("system app") << "/System/Applications/Notes.app" << "com.example.x" << true;
        QTest::newRow("core services") << "/System/Library/CoreServices/Finder.app" << "" << true;
        QTest::newRow("apple id elsewhere") << "/Applications/Xcode.app" << "com.apple.dt.Xcode" << false;
        QTest::newRow("apple id elsewhere 2") << "/Applications/Pages.app" << "com.apple.Pages" << false;
        QTest::newRow("id only") << "" << "com.apple.Safari" << true;
        QTest::newRow("developer tools") << "" << "com.apple.dt.Xcode" << false;
        QTest::newRow("imovie") << "" << "com.apple.iMovieApp" << false;
        QTest::newRow("case matters") << "" << "com.Apple.Safari" << false;
        QTest::newRow("nothing") << "" << "" << false;
    }
    void defaultMacApps()
    {
        QFETCH(QString, path);
        QFETCH(QString, bundleID);
        const AppIdentity identity{std::nullopt, bundleID.isEmpty() ? std::nullopt : std::optional<QString>(bundleID),
                                   path.isEmpty() ? std::nullopt : std::optional<QString>(path)};
        QTEST(DefaultMacApps::isDefaultMacIdentity(identity), "expected");
    }

    void defaultMacAppsOnlyFiltersGrants()
    {
        Fixture f({false, true, true, false});
        AppModel &model = f.start();
        Grant system = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.apple.x")).at(QStringLiteral("/System/Applications/X.app"));
        Grant other = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("y")).at(f.app("Y"));
        Grant automation = system;
        automation.service = QStringLiteral("kTCCServiceAppleEvents");
        automation.automationTarget = other.app;
        f.nextScan.grants = {system, other, automation};
        f.finishScan();
        QCOMPARE(model.scan()->displayGrants().size(), 1);
        QCOMPARE(model.scan()->displayGrants().first().journalKey(), system.journalKey());
    }

    void listsSearchAndOrders()
    {
        Fixture f;
        AppModel &model = f.start();
        Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.zeta")).at(f.app("Zeta")).named(QStringLiteral("zeta"));
        camera.riskRank = 70;
        camera.lastModified = QStringLiteral("2026-01-01T00:00:00Z");
        Grant post = TestGrant(QStringLiteral("kTCCServicePostEvent"), QStringLiteral("com.example.alpha")).at(f.app("Alpha")).named(QStringLiteral("Alpha"));
        post.riskRank = 88;
        Grant denied = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.beta")).withState(QStringLiteral("denied")).named(QStringLiteral("Beta"));
        denied.riskRank = 70;
        denied.lastModified = QStringLiteral("2026-02-01T00:00:00Z");
        Grant automation = TestGrant(QStringLiteral("kTCCServiceAppleEvents"), QStringLiteral("com.example.gamma")).at(f.app("Gamma")).withState(QStringLiteral("limited")).named(QStringLiteral("Gamma"));
        automation.automationTarget = AppIdentity{QStringLiteral("Finder"), QStringLiteral("com.apple.finder"), std::nullopt};
        automation.riskRank = 80;
        f.nextScan.grants = {camera, post, denied, automation};
        f.finishScan();

        QCOMPARE(model.scan()->grantedGrants().size(), 3);
        QCOMPARE(permissionAuditGrants(model.scan()->grantedGrants(), model.settings()->showAllPermissions(), model.settings()->hideDeletedApps(), [&model](const Grant &g) { return model.scan()->isMissingAppOrFile(g); }).size(), 2); // PostEvent has no pane of its own
        model.settings()->setShowAllPermissions(true);
        QCOMPARE(permissionAuditGrants(model.scan()->grantedGrants(), model.settings()->showAllPermissions(), model.settings()->hideDeletedApps(), [&model](const Grant &g) { return model.scan()->isMissingAppOrFile(g); }).size(), 3);

        auto ids = [](const QList<Grant> &grants) {
            QStringList names;
            for (const Grant &g : grants)
                names << g.app.bestDisplayName();
            return names.join(QLatin1Char(','));
        };
        QCOMPARE(ids(ShownLists(model).reported()), QStringLiteral("Alpha,Gamma,Beta,zeta"));
        model.selection()->setSelectedSort(GrantSort::recent);
        QCOMPARE(ids(ShownLists(model).reported()), QStringLiteral("Beta,zeta,Alpha,Gamma"));
        model.selection()->setSelectedSort(GrantSort::app);
        QCOMPARE(ids(ShownLists(model).reported()), QStringLiteral("Alpha,Beta,Gamma,zeta"));

        model.selection()->setSearchText(QStringLiteral("  finder \n"));
        QCOMPARE(ids(ShownLists(model).reported()), QStringLiteral("Gamma"));
        model.selection()->setSearchText(QStringLiteral("ZET"));
        QCOMPARE(ids(ShownLists(model).reported()), QStringLiteral("zeta"));
        model.selection()->setSearchText(QString());
        model.selection()->setSelectedFilter(GrantFilter::missingApp);
        QCOMPARE(ids(ShownLists(model).reported()), QStringLiteral("Beta")); // no path counts as missing
        model.selection()->setSelectedFilter(GrantFilter::highRisk);
        QCOMPARE(ids(ShownLists(model).reported()), QStringLiteral("Alpha,Gamma"));
    }
};

QTEST_GUILESS_MAIN(AppModelTest)
#include "tst_appmodel.moc"
