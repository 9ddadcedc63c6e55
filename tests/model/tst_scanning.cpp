// The life of the scans, over the fake scans of the shared object fixture:
// one scan in flight, a Refresh that waits for it, the time limit, the
// installed apps, and the selection a scan may end.
#include "ObjectFixture.h"

#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

using Fixture = ObjectFixture;
const QString userDb = ObjectFixture::userDb;

} // namespace

class ScanningTest : public QObject {
    Q_OBJECT
private slots:
    void atMostOneScanInFlight()
    {
        Fixture f;
        f.start();
        f.scanning->backgroundRefresh(); // a tick that finds a scan in flight does nothing
        QCOMPARE(f.scans->tasks.size(), 1);
        QVERIFY(f.work->tasks.isEmpty());
        f.finishScan();

        f.scanning->backgroundRefresh();
        QCOMPARE(f.scans->tasks.size(), 1);
        QCOMPARE(f.scans->tasks.first().priority, TaskRunner::Priority::utility);
        QVERIFY(f.scanning->isScanning());
        f.scanning->backgroundRefresh();
        QCOMPARE(f.scans->tasks.size(), 1);
        f.finishScan();

        f.scanning->refresh(true);
        QCOMPARE(f.scans->tasks.size(), 1);
        QCOMPARE(f.work->tasks.size(), 1); // the forced app scan
        f.finishScan();
        QCOMPARE(f.scanCount, 3);
        QVERIFY(!f.scanning->isScanning());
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
        ShownScan &scan = f.start();
        f.finishScan();
        f.scanning->backgroundRefresh();
        QCOMPARE(f.scans->tasks.size(), 1);
        QCOMPARE(f.scans->tasks.first().priority, TaskRunner::Priority::utility);

        f.scanning->refresh(rescanApps);
        f.scanning->refresh(false);
        QCOMPARE(f.scans->tasks.size(), 1); // still one scan in flight
        QVERIFY(f.work->tasks.isEmpty());   // and no app scan beside it
        QVERIFY(!f.scanning->isScanningApps());
        QVERIFY(f.scanning->isShowingScanProgress()); // somebody waits for it now

        f.scanThrows = tickFails;
        f.finishScan();
        QCOMPARE(f.scanCount, 2);
        QVERIFY(f.scanning->isScanning());
        QCOMPARE(f.scans->tasks.size(), 1);
        QCOMPARE(f.scans->tasks.first().priority, TaskRunner::Priority::userInitiated);
        QVERIFY(f.scanning->isShowingScanProgress());
        QCOMPARE(f.work->tasks.size(), rescanApps ? 1 : 0); // the forced app scan, once
        QCOMPARE(f.scanning->isScanningApps(), rescanApps);

        f.scanThrows = false;
        f.nextScan.grants = {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"))};
        f.finishScan();
        QCOMPARE(f.scanCount, 3);
        QCOMPARE(scan.displayGrants().size(), 1);
        QVERIFY(!f.scanning->isScanning());
        QVERIFY(f.scans->tasks.isEmpty()); // one follow-up, never more
    }

    // The installed apps are scanned once, in the folders given, unless a
    // rescan is forced; a request while one runs waits for it.
    void installedAppsScannedOnce()
    {
        Fixture f;
        ShownScan &scan = f.start();
        f.scanning->scanInstalledApps(false);
        QCOMPARE(f.work->tasks.size(), 1);
        QVERIFY(f.scanning->isScanningApps());
        f.scanning->scanInstalledApps(false); // one is running
        QCOMPARE(f.work->tasks.size(), 1);
        f.finishWork();
        QCOMPARE(f.appScanFolders, QList<QStringList>{f.scanServices().appDirectories});
        QCOMPARE(scan.installedApps().size(), 1);
        QVERIFY(!f.scanning->isScanningApps());
        f.scanning->scanInstalledApps(false); // already scanned
        QVERIFY(f.work->tasks.isEmpty());
        f.scanning->scanInstalledApps(true);
        QCOMPARE(f.work->tasks.size(), 1);
    }

    // Two installed-apps scans in flight (a forced rescan over one still
    // running): the indicator stays until the newer ends, and the older one's
    // list never replaces the newer one's, in whichever order they end.
    void olderAppScanNeverReplacesNewer()
    {
        Fixture f;
        ShownScan &scan = f.start();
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
        f.scanning->scanInstalledApps(true);
        f.scanning->scanInstalledApps(true);
        QCOMPARE(f.work->tasks.size(), 2);
        deliver(f.work->tasks.takeFirst(), apps(QStringLiteral("Older")));
        QVERIFY(f.scanning->isScanningApps());
        deliver(f.work->tasks.takeFirst(), apps(QStringLiteral("Newer")));
        QVERIFY(!f.scanning->isScanningApps());
        QCOMPARE(scan.installedApps(), apps(QStringLiteral("Newer")));

        // The newer ends first.
        f.scanning->scanInstalledApps(true);
        f.scanning->scanInstalledApps(true);
        deliver(f.work->tasks.takeLast(), apps(QStringLiteral("Latest")));
        QVERIFY(!f.scanning->isScanningApps());
        QCOMPARE(scan.installedApps(), apps(QStringLiteral("Latest")));
        deliver(f.work->tasks.takeFirst(), apps(QStringLiteral("Stale")));
        QVERIFY(!f.scanning->isScanningApps());
        QCOMPARE(scan.installedApps(), apps(QStringLiteral("Latest")));
    }

    void failedScanStillHandsBack()
    {
        Fixture f;
        ShownScan &scan = f.start();
        f.nextScan.grants = {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"))};
        f.finishScan();
        const ScanResult previous = scan.result();

        f.scanThrows = true;
        f.scanning->refresh(false);
        f.finishScan();
        QVERIFY(!f.scanning->isScanning());
        QCOMPARE(scan.result(), previous);

        f.scanThrows = false;
        f.scanning->refresh(false);
        QVERIFY(f.scanning->isScanning()); // scanning did not stop for good
    }

    void resultAfterTheModelIsGoneIsDropped()
    {
        Fixture f;
        f.start();
        f.scanning.reset();
        f.scan.reset();
        f.scans->runAll();
        QCoreApplication::processEvents(); // must not touch the deleted scan state
        QCOMPARE(f.scanCount, 1);
    }

    // A scan held up past its time limit (its task here never runs until the
    // test lets it) is given up: scanning stops, the store it was reading is
    // an issue and shows no grants, a late result is dropped, and a later
    // tick reads every store again.
    void overlongScanIsGivenUp()
    {
        Fixture f;
        f.scanTimeLimitMs = 100;
        ShownScan &scan = f.start();
        const QString systemDb = QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        Grant screen = TestGrant(QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("b")).at(f.app("B"));
        screen.sourceDatabase = systemDb;
        f.nextScan = ScanResult{QStringLiteral("2026-03-10T12:00:00Z"), {userDb, systemDb}, {camera, screen}, {}};
        f.finishScan();
        QCOMPARE(scan.result().grants.size(), 2);

        f.storeBeingScanned = systemDb;
        f.scanning->refresh(false);
        QVERIFY(f.scanning->isScanning());
        QTRY_VERIFY(!f.scanning->isScanning());
        QVERIFY(!f.scanning->isShowingScanProgress());
        const ScanIssue gaveUp{systemDb,
                               QStringLiteral("Reading this store took too long, so the scan gave up on it. It is "
                                              "read again on the next scan."),
                               std::nullopt};
        QCOMPARE(scan.result().issues, QList<ScanIssue>{gaveUp});
        QCOMPARE(scan.result().grants, QList<Grant>{camera});

        // While it still runs, a tick queues no second scan behind it.
        f.scanning->backgroundRefresh();
        QCOMPARE(f.scans->tasks.size(), 1);
        QVERIFY(!f.scanning->isScanning());

        // Its result comes at last and is dropped: it is no longer what the window waits for.
        f.nextScan.grants = {camera};
        f.finishScan();
        QCOMPARE(scan.result().issues, QList<ScanIssue>{gaveUp});

        f.nextScan.grants = {camera, screen};
        f.scanning->backgroundRefresh();
        QCOMPARE(f.scans->tasks.size(), 1);
        f.finishScan();
        QCOMPARE(scan.result().issues, QList<ScanIssue>{});
        QCOMPARE(scan.result().grants.size(), 2);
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
        ShownScan &scan = f.startScanned();
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));

        f.scanning->backgroundRefresh();
        f.scanning->refresh(true);
        QVERIFY(f.scanning->isShowingScanProgress());
        QTRY_VERIFY(!f.scanning->isScanning()); // given up
        QCOMPARE(f.scans->tasks.size(), 1); // nothing queued behind the held-up task
        if (refreshedAfterGivingUp) {
            f.scanning->refresh(false);
            QCOMPARE(f.scans->tasks.size(), 2);
        }

        // The held-up task ends at last: its own result is dropped.
        const int scansBefore = f.scanCount;
        f.scans->tasks.takeFirst().work();
        QCoreApplication::processEvents();
        QCOMPARE(f.scans->tasks.size(), 1);
        QVERIFY(f.scanning->isScanning() && f.scanning->isShowingScanProgress());
        QCOMPARE(f.scans->tasks.first().priority, TaskRunner::Priority::userInitiated);

        f.setNextScan({camera});
        f.finishScan();
        QCOMPARE(f.scanCount, scansBefore + 2);
        QCOMPARE(scan.result().grants, QList<Grant>{camera});
        QVERIFY(scan.result().issues.isEmpty());
        QVERIFY(!f.scanning->isScanning());
        QVERIFY(f.scans->tasks.isEmpty()); // never more than one
    }

    // A scan that throws still starts the Refresh asked for while it ran.
    void refreshQueuedBehindAFailedScanRuns()
    {
        Fixture f;
        f.startScanned();
        f.scanThrows = true;
        f.scanning->backgroundRefresh();
        f.scanning->refresh(false);
        f.scans->runAll();
        QCoreApplication::processEvents();
        QVERIFY(f.scanning->isScanning());
        QCOMPARE(f.scans->tasks.size(), 1);
        QCOMPARE(f.scans->tasks.first().priority, TaskRunner::Priority::userInitiated);
        f.scanThrows = false;
        f.finishScan();
        QVERIFY(!f.scanning->isScanning());
        QVERIFY(f.scans->tasks.isEmpty());
    }

    // A selected grant stays selected while it is displayed, denied or not,
    // and the scan that no longer finds it ends the selection.
    void selectionSurvivesUntilTheGrantIsGone()
    {
        Fixture f;
        ShownScan &scan = f.start();
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        Grant denied = camera;
        denied.state = QStringLiteral("denied");
        f.nextScan.grants = {camera};
        f.finishScan();
        f.selection->setSelectedGrantID(camera.id());
        f.scanWith({denied});
        QCOMPARE(f.selection->selectedGrantID(), std::optional<QString>(camera.id()));
        QCOMPARE(scan.displayedGrant(camera.id()), std::optional<Grant>(denied));
        f.scanWith({});
        QCOMPARE(f.selection->selectedGrantID(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(ScanningTest)
#include "tst_scanning.moc"
