// The notices of new grants, following a scan state as the model wires
// them: what counts as new across stores that fail, move or are read late,
// a first scan given up, and a click on a notice.
#include "AppTrust.h"
#include "NewGrantNotices.h"
#include "ObjectFixture.h"

#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

const QString userDb = ObjectFixture::userDb;
const QString systemDb = QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");

// The scan state with the trust and the notices, following each applied
// scan in the model's order: the trust before the notices, which read it.
struct Fixture : ObjectFixture {
    std::unique_ptr<AppTrust> trust;
    std::unique_ptr<NewGrantNotices> grantNotices;

    void build() override
    {
        ObjectFixture::build();
        trust = std::make_unique<AppTrust>(settingsSavedAtOnce(defaults), scan.get());
        grantNotices = std::make_unique<NewGrantNotices>(
            notifications, NewGrantNotices::Sources{scan.get(), settings.get(), trust.get()});
        QObject::connect(scan.get(), &ShownScan::scanApplied, trust.get(), &AppTrust::rebuildTrustCache);
        QObject::connect(scan.get(), &ShownScan::scanApplied, grantNotices.get(), &NewGrantNotices::noteScan);
        QObject::connect(scan.get(), &ShownScan::unchangedScanApplied, trust.get(), &AppTrust::followUnchangedScan);
        QObject::connect(scanning.get(), &Scanning::firstScanGivenUp, grantNotices.get(), &NewGrantNotices::forgetFirstScan);
        QObject::connect(grantNotices.get(), &NewGrantNotices::grantChosen, selection.get(),
                         &Selection::setSelectedGrantID);
        grantNotices->start();
    }

    QStringList postedKeys() const
    {
        QStringList keys;
        for (const NotificationRequest &request : notices->posted)
            keys << request.userInfo.value(QStringLiteral("grantKey")).toString();
        return keys;
    }
};

} // namespace

class NewGrantNoticesTest : public QObject {
    Q_OBJECT
private slots:
    void newGrantNotices()
    {
        Fixture f;
        f.start();
        const QString pathA = f.app("A"), pathB = f.app("B"), pathC = f.app("C");
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(pathA);
        const Grant micB = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("b")).at(pathB);
        const Grant camB = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("b")).at(pathB);
        const Grant camC = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("c")).at(pathC);
        Grant micBDenied = micB;
        micBDenied.state = QStringLiteral("denied");

        f.settings->setNotifyOnNewGrants(true);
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
        f.trust->toggleFullyTrust(QStringLiteral("c"));
        f.scanWith({camera, micB, camB, camC}); // fully trusted: silent, but known
        QVERIFY(f.notices->posted.isEmpty());
        f.trust->toggleFullyTrust(QStringLiteral("c"));
        f.scanWith({camera, micB, camB, camC});
        QVERIFY(f.notices->posted.isEmpty());

        f.settings->setNotifyOnNewGrants(false);
        f.scanWith({camera});
        f.settings->setNotifyOnNewGrants(true);
        f.scanWith({camera, micB}); // granted while notices were off: announced now
        QCOMPARE(f.postedKeys(), QStringList{micB.journalKey()});

        f.notices->posted.clear();
        f.grantNotices->sendTestNotification();
        QCOMPARE(f.postedKeys(), QStringList{QStringLiteral("test")});
        QCOMPARE(f.notices->posted.first().body, QStringLiteral("Test App was granted Camera."));
    }

    // A store that fails for one scan (locked by its writer, say) keeps its
    // grants known: they are not announced again when it reads once more.
    void failedStoreKeepsItsKnownGrants()
    {
        Fixture f;
        f.start();
        QList<Grant> userGrants;
        for (int i = 0; i < 5; ++i)
            userGrants.append(TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("app%1").arg(i)));
        Grant screen = TestGrant(QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("app0"));
        screen.sourceDatabase = systemDb;
        Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("app0"));
        mic.sourceDatabase = systemDb;
        const Grant newUserGrant = TestGrant(QStringLiteral("kTCCServicePhotos"), QStringLiteral("app1"));
        const ScanIssue locked{userDb, QStringLiteral("database is locked"), std::nullopt};

        f.settings->setNotifyOnNewGrants(true);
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
        f.start();
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("app0"));
        Grant moved = camera;
        moved.sourceDatabase = systemDb;
        Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("app0"));
        mic.sourceDatabase = systemDb;

        f.settings->setNotifyOnNewGrants(true);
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
        f.start();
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
            f.scanning->refresh(false);
            f.finishScan();
        };

        f.settings->setNotifyOnNewGrants(true);
        scan({camera}, true);
        scan({camera}, true); // still failing
        scan({camera, chat, mail}, false);
        QVERIFY(f.notices->posted.isEmpty());
        QCOMPARE(f.grantNotices->knownGrantKeys().size(), 3);

        scan({camera}, true); // failing again keeps what it held
        scan({camera, chat, mail, news}, false);
        QCOMPARE(f.postedKeys(), QStringList{news.journalKey()});
    }

    // A store whose read was given up past the time limit keeps its grants
    // known: when it reads again, none of them is announced.
    void storeGivenUpKeepsItsKnownGrants()
    {
        Fixture f;
        f.scanTimeLimitMs = 100;
        ShownScan &scan = f.start();
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        Grant screen = TestGrant(QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("b")).at(f.app("B"));
        screen.sourceDatabase = systemDb;
        f.settings->setNotifyOnNewGrants(true);
        f.nextScan = ScanResult{QStringLiteral("2026-03-10T12:00:00Z"), {userDb, systemDb}, {camera, screen}, {}};
        f.finishScan();

        f.storeBeingScanned = systemDb;
        f.scanning->refresh(false);
        QTRY_VERIFY(!f.scanning->isScanning());
        QCOMPARE(scan.result().grants, QList<Grant>{camera}); // the store given up shows none
        f.nextScan.grants = {camera};
        f.finishScan(); // the given-up scan's own result, dropped

        f.nextScan.grants = {camera, screen};
        f.scanning->backgroundRefresh();
        f.finishScan();
        QCOMPARE(scan.result().grants.size(), 2);
        QCOMPARE(f.postedKeys(), QStringList{}); // the store's grants were known all along
    }

    // The very first scan given up leaves nothing known: the first that
    // reads only records its grants, as any first scan does.
    void overlongFirstScanAnnouncesNothing()
    {
        Fixture f;
        f.scanTimeLimitMs = 100;
        ShownScan &scan = f.start();
        f.settings->setNotifyOnNewGrants(true);
        QTRY_VERIFY(!f.scanning->isScanning());
        QVERIFY(scan.hasScanned());
        QCOMPARE(scan.result().issues.size(), 1);
        f.nextScan.grants = {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"))};
        f.finishScan(); // the given-up scan's own result, dropped
        f.scanning->backgroundRefresh();
        f.finishScan();
        QCOMPARE(scan.result().grants.size(), 1);
        QCOMPARE(f.postedKeys(), QStringList{});
    }

    void tapSelectsTheGrant()
    {
        Fixture f;
        f.start();
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        f.nextScan.grants = {camera};
        f.finishScan();
        f.notices->click({{QStringLiteral("grantKey"), camera.journalKey()}});
        QCoreApplication::processEvents();
        QCOMPARE(f.selection->selectedGrantID(), std::optional<QString>(camera.id()));
        QCOMPARE(f.selection->viewMode(), SidebarItem::apps);
        f.selection->setSelectedGrantID(std::nullopt);
        f.notices->click({{QStringLiteral("grantKey"), QStringLiteral("test")}});
        QCoreApplication::processEvents();
        QCOMPARE(f.selection->selectedGrantID(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(NewGrantNoticesTest)
#include "tst_newgrantnotices.moc"
