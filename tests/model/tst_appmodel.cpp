/*
 * Runs a whole AppModel on fakes and checks what its parts show and what they leave on disk. A
 * test usually fills f.nextScan, starts the model and then finishes the scan by hand, so it can
 * look at the state before, during and after each step. What was stored is read back through a new
 * PlistUserDefaults or as raw bytes, so it is the file that is checked and not the model's memory.
 * Scans, installed-apps work and extension scans are queued on runners of the fixture, and their
 * results reach the model through the event loop. What has to be in place at start-up, such as
 * stored settings, the edition or an extension runner, is therefore set before start().
 */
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
#include "StoreSaver.h"
#include "TaskRunner.h"
#include "TestHome.h"
#include "TrustedAppsRecord.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace qm;
using namespace qm::test;

namespace {

// Serves only as the database named in a scan issue; no test here opens it.
const QString userDb = QStringLiteral("/Users/me/Library/Application Support/com.apple.TCC/TCC.db");

// The shared model fixture with this test's scans: one extension is always
// found, the extensions may follow from a runner of the test's own, and the
// folders each installed-apps scan looks in are recorded.
struct Fixture : BaseModelFixture {
    // Gains one entry for each call of the installed-apps scan, in call order, so last() holds the
    // folders of the newest one.
    QList<QStringList> appScanFolders;
    // Has to be set before the model starts, because services() passes it on only when it is
    // filled by then.
    std::shared_ptr<TaskRunner> extensionRunner; // none: the services' default

    // Gives each test one extension to find without asking, so an empty extension list means that
    // no extension scan was applied. A test that needs another one overwrites nextExtensions.
    explicit Fixture(AppConfigValues edition = {})
        : BaseModelFixture(edition)
    {
        InstalledExtension extension;
        extension.id = QStringLiteral("Sharing|x");
        nextExtensions = {extension};
    }

    // Starts from the base fixture's services and replaces only what these tests look into. The
    // scan function captures this, so it must not run after the fixture is gone.
    AppModelServices services() override
    {
        AppModelServices services = BaseModelFixture::services();
        // Finds the same single app whatever folders it is given. Tests of the folders read
        // appScanFolders instead of the result.
        services.scan.installedAppsScan = [this](const QStringList &folders) {
            appScanFolders.append(folders);
            return QList<InstalledApp>{InstalledApp{QStringLiteral("Editor"), QStringLiteral("com.example.editor"),
                                                    appsFolder + QStringLiteral("/Editor.app"), {}}};
        };
        if (extensionRunner)
            services.extensionRunner = extensionRunner;
        return services;
    }
};

// The model watches the stores once its watch timer exists.
bool isWatching(const AppModel &model)
{
    // A timer that exists but is stopped counts as well, so tests that care whether it runs also
    // ask isActive().
    return model.findChild<QTimer *>(QStringLiteral("watchTimer")) != nullptr;
}

} // namespace

// Each private slot is a test of its own, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests share no members: each builds its own fixtures, so their order
// does not matter.
class AppModelTest : public QObject {
    Q_OBJECT
private slots:
    // Checks the start in two halves: up to finishScan() the first scan is only queued, so
    // defaults, onboarding and the scanning flag can be seen before any result arrives.
    void firstStartWithNothingStored()
    {
        Fixture f;
        // The shared fixture otherwise holds the timer still; here the running timer is what is
        // examined.
        f.watchTimerRuns = true;
        AppModel &model = f.start();
        QCOMPARE(model.selection()->viewMode(), SidebarItem::apps);
        QVERIFY(model.selection()->isShowingOnboarding());
        QVERIFY(!model.settings()->notifyOnNewGrants() && !model.settings()->hideDeletedApps() && !model.settings()->showAllPermissions());
        QVERIFY(model.trust()->fullyTrustedAppKeys().isEmpty() && model.trust()->securityTrustedApps().isEmpty());
        QVERIFY(model.scanning()->isScanning());
        QVERIFY(!model.scan()->hasScanned());
        QVERIFY(isWatching(model));
        const auto *watch = model.findChild<QTimer *>(QStringLiteral("watchTimer"));
        QVERIFY(watch && watch->isActive() && !watch->isSingleShot());
        // In milliseconds, so the stores are looked at every 15 seconds.
        QCOMPARE(watch->interval(), 15000);
        QCOMPARE(watch->timerType(), Qt::PreciseTimer); // no coarse timer's slack
        QCOMPARE(f.scans->tasks.size(), 1);
        QCOMPARE(f.scans->tasks.first().priority, TaskRunner::Priority::userInitiated);
        QCOMPARE(f.notices->authorizationRequests.size(), 1);
        QVERIFY(!QFile::exists(f.defaultsPath())); // start-up writes nothing back

        f.nextScan.grants = {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"))};
        f.finishScan();
        QVERIFY(model.scan()->hasScanned());
        QVERIFY(!model.scanning()->isScanning());
        // The one extension that the fixture's constructor put there.
        QCOMPARE(model.extensions()->extensions().size(), 1);
        QVERIFY(QFile::exists(f.baselinePath())); // the first scan ever stores the baseline
        // One grant was found, yet nothing is marked: the first scan becomes the baseline itself,
        // so there is nothing older for it to differ from.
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
        // Counted only after startScanned(), which scans once itself, so the difference is the
        // tick's own scan.
        const int scans = f.scanCount;
        f.tick();
        QCOMPARE(f.scanCount, scans + 1);
        QVERIFY(!model.scanning()->isScanning());
    }

    // Covers a settings file with good, partly readable and unreadable values, and then how single
    // settings are written. The file is compared byte by byte, so storing even the same values in
    // another form at start-up would fail.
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
        // A new store over the file just written, put in place before start() so that the model
        // begins with these values.
        f.defaults = std::make_shared<PlistUserDefaults>(f.defaultsPath());
        const QByteArray before = readAll(f.defaultsPath());
        AppModel &model = f.start();
        QVERIFY(!model.selection()->isShowingOnboarding());
        QVERIFY(model.settings()->hideDeletedApps());
        // One number among texts: the texts read, the number skipped without
        // a word; only the record that could not be read at all is said.
        QCOMPARE(model.trust()->fullyTrustedAppKeys(), QSet<QString>{QStringLiteral("a")});
        QVERIFY(model.trust()->trustedApps().isEmpty());
        QCOMPARE(model.settings()->settingsError(),
                 std::optional(QStringLiteral("The settings\u2019 record of trusted apps (\u201CtrustedApps\u201D) could "
                                              "not be read, so no app is trusted by it; the next trust mark replaces it.")));
        // The unreadable trust record does not spoil its neighbours: the other two lists are still
        // taken over.
        QCOMPARE(model.trust()->securityTrustedApps(), QSet<QString>{QStringLiteral("com.example.editor")});
        QCOMPARE(readAll(f.defaultsPath()), before);

        // A Boolean setting is written on every assignment, also an unchanged one.
        QSignalSpy spy(model.settings(), &AppSettings::hideDeletedAppsChanged);
        model.settings()->setHideDeletedApps(false);
        QVERIFY(!PlistUserDefaults(f.defaultsPath()).boolForKey(AppSettings::hideDeletedAppsKey));
        // The value is false already, so only the key turning up in the file shows that this
        // assignment was written too.
        model.settings()->setShowAllPermissions(false);
        // Saving one setting must leave the other keys in the file alone; the list of fully
        // trusted apps was never assigned here.
        QVERIFY(PlistUserDefaults(f.defaultsPath()).arrayForKey(AppTrust::fullyTrustedAppsKey).has_value());
        QVERIFY(readAll(f.defaultsPath()).contains("showAllPermissions"));
        // The spy hears hideDeletedApps only, and that went once from true to false.
        QCOMPARE(spy.count(), 1);
    }

    // Checks the scanner's paths for two editions without a model, and then the model itself in
    // the narrower one.
    void scannerOptionsByEdition()
    {
        const TCCScannerOptions full = AppModelServices::scannerOptions({}, QStringLiteral("/Users/me"));
        QCOMPARE(full.databasePaths, TCCDatabasePaths::defaults(QStringLiteral("/Users/me")));
        QCOMPARE(full.locationClientsPaths, TCCDatabasePaths::locationDefaults());
        QCOMPARE(full.notificationPrefsPaths, TCCDatabasePaths::notificationDefaults(QStringLiteral("/Users/me")));
        QVERIFY(full.includeDenied);
        // With the first flag set, only the system-wide database is left: no database in the home
        // folder, no location clients and no notification preferences. Denied entries are read in
        // both editions.
        const TCCScannerOptions store = AppModelServices::scannerOptions({true, false, false, false}, QStringLiteral("/Users/me"));
        QCOMPARE(store.databasePaths, QStringList{QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db")});
        QVERIFY(store.locationClientsPaths.isEmpty() && store.notificationPrefsPaths.isEmpty());
        QVERIFY(store.includeDenied);

        Fixture f({true, false, false, false});
        AppModel &model = f.start();
        // The start section depends on the edition too: with nothing stored, the full one opens on
        // the apps.
        QCOMPARE(model.selection()->viewMode(), SidebarItem::securityCheckup);
        f.finishScan();
        QVERIFY(model.extensions()->extensions().isEmpty()); // no extension scan in this edition
    }

    // The grants are applied as soon as they are read; the extensions follow
    // from their own runner, and a slow extension scan holds back no rescan.
    void extensionsFollowTheGrants()
    {
        Fixture f;
        auto extensionRunner = std::make_shared<ManualTaskRunner>();
        // Assigned before start(), as services() reads it when the model is built. The manual
        // runner keeps its tasks until runAll(), which plays the part of a slow extension scan.
        f.extensionRunner = extensionRunner;
        AppModel &model = f.start();
        f.nextScan.grants = {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"))};
        f.finishScan();
        QCOMPARE(model.scan()->result().grants.size(), 1);
        QVERIFY(model.scan()->hasScanned() && !model.scanning()->isScanning());
        QVERIFY(model.extensions()->extensions().isEmpty());
        // The extension scan is waiting in its queue while the grants are already applied and
        // scanning has ended.
        QCOMPARE(extensionRunner->tasks.size(), 1);

        f.scanWith({}); // the extension tools still run: the grants update all the same
        QVERIFY(model.scan()->result().grants.isEmpty() && !model.scanning()->isScanning());
        // Still one task: a rescan does not queue a second extension scan while the first is
        // unfinished.
        QCOMPARE(extensionRunner->tasks.size(), 1);

        extensionRunner->runAll();
        // The extensions found are handed back through the event loop, so they show only after it
        // has run.
        QCoreApplication::processEvents();
        QCOMPARE(model.extensions()->extensions().size(), 1);
        f.scanWith({});
        // The earlier task has been run, so the one counted here is new.
        QCOMPARE(extensionRunner->tasks.size(), 1); // the next scan asks again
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
        // Two apps hold grants but only one is listed, because the second has just the PostEvent
        // permission and not all permissions are shown yet.
        QCOMPARE(model.scan()->appGroups().size(), 1);

        f.nextScan.grants = {camera, mic, posting, other};
        model.scanning()->refresh(false);
        // Does the scan's work without applying it: the result waits for the event loop, which
        // first runs after the three changes below.
        f.scans->runAll();
        model.settings()->setShowAllPermissions(true);
        // Works because the scan applied before already granted something to b. Trusting an app
        // without grants does nothing, so c could not be used here.
        model.trust()->toggleTrust(QStringLiteral("b"));
        model.journal()->updateStatus(JournalStatus::removeSoon, camera.id());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        // Four instead of two grants show that the second scan has been applied, so the checks
        // below are about its result.
        QCOMPARE(model.scan()->result().grants.size(), 4);
        QStringList apps;
        for (const AppGroup &group : model.scan()->appGroups())
            apps << group.id;
        // Only which apps are listed matters here, not their order.
        apps.sort();
        // App b is there only because all permissions are shown, and c only because of the new
        // scan; a stays one group although it now holds two grants.
        QCOMPARE(apps, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(model.lists()->filteredAppGroupsModel()->count(), 3);
        QVERIFY(model.lists()->permissionListModel()->rowOfService(QStringLiteral("kTCCServicePostEvent")) >= 0);
        QCOMPARE(model.trust()->trustedAppKeys(), QSet<QString>{QStringLiteral("b")});
        QCOMPARE(model.lists()->trustedAppGroupsModel()->count(), 1);
        // The journal status set in between puts the camera grant first among those that need
        // attention.
        QCOMPARE(model.lists()->needsAttentionGrantsModel()->indexOf(camera.id()), 0);
        QCOMPARE(model.journal()->entry(camera).status, JournalStatus::removeSoon);
    }

    // The edition that shows only the default apps looks for installed apps
    // in the system's folders alone.
    void appFoldersFollowTheEdition()
    {
        // The third flag limits this edition to the default apps.
        Fixture f({false, true, true, false});
        AppModel &model = f.start();
        model.scanning()->scanInstalledApps(false);
        f.finishWork();
        QCOMPARE(f.appScanFolders.last(), (QStringList{QStringLiteral("/System/Applications"),
                                                      QStringLiteral("/System/Applications/Utilities")}));
        QCOMPARE(model.scan()->installedApps().size(), 1);
    }

    // The journal shares the support folder with the baseline: where that
    // folder cannot be, its failure, if any, is its own.
    void journalBesideAnUnusableSupportFolder()
    {
        Fixture f;
        // A plain file occupies the folder's path, so the folder cannot be made and nothing can be
        // stored below it.
        QVERIFY(writeFile(f.supportFolder(), "a file where the folder should be"));
        AppModel &model = f.startScanned({TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"))});
        QVERIFY(model.baseline()->snapshotError().has_value());
        // Having no error is allowed. An error must begin with the journal's own words, so the
        // baseline's message showing up here would fail.
        QVERIFY(model.journal()->journalError() == std::nullopt || model.journal()->journalError()->startsWith(QStringLiteral("Journal load failed: ")));
    }

    // What Mark Reviewed has to say is told where the actions tell theirs.
    void markReviewedIsToldAsAnActionMessage_data()
    {
        QTest::addColumn<bool>("withIssue");
        QTest::addColumn<QString>("message");
        QTest::newRow("scan with an issue") << true << QStringLiteral("Resolve scan issues before marking this scan reviewed.");
        QTest::newRow("clean scan") << false << QStringLiteral("Current scan marked reviewed.");
    }
    // Tries the same call with and without a scan issue. An issue stops the marking, and either
    // way the outcome is read from the model's common status message.
    void markReviewedIsToldAsAnActionMessage()
    {
        QFETCH(bool, withIssue);
        QFETCH(QString, message);
        Fixture f;
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        QList<ScanIssue> issues;
        if (withIssue)
            issues = {ScanIssue{userDb, QStringLiteral("Authorization denied while reading TCC.db."), std::nullopt, ScanIssue::Kind::accessDenied}};
        AppModel &model = f.startScanned({camera}, issues);
        model.baseline()->markReviewed();
        // Saving runs apart from this call, so the check is repeated while events are processed;
        // the message is read only once no save is under way.
        QTRY_VERIFY(!model.baseline()->isSaving());
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(message));
    }

    // A selected grant that a scan finds denied is still displayed, and its
    // detail still shows it.
    void selectedDeniedGrantKeepsItsDetail()
    {
        Fixture f;
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        Grant denied = camera;
        // Only the state differs from the selected grant, so the selection can find it again by
        // its id.
        denied.state = QStringLiteral("denied");
        AppModel &model = f.startScanned({camera});
        model.selection()->setSelectedGrantID(camera.id());
        // The grant is still in the scan, only refused, so it does not count as gone and the
        // selection stays.
        f.scanWith({denied});
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(camera.id()));
        QVERIFY(model.selectedGrantDetail()->hasGrant());
    }

    // Each object follows the scans by itself: the selection ends with its
    // grant, and a forced rescan of the apps drops the signature verdicts,
    // which a first look at the apps keeps.
    void objectsFollowTheScansThemselves()
    {
        Fixture f;
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        const Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("a")).at(f.app("A"));
        AppModel &model = f.startScanned({camera, mic});
        model.selection()->setSelectedGrantID(camera.id());
        // The same grants in another order: the selection holds on to the id and not to a row.
        f.scanWith({mic, camera});
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(camera.id()));
        // The selected grant is no longer found, and the selection ends without moving on to the
        // grant that is left.
        f.scanWith({mic});
        QCOMPARE(model.selection()->selectedGrantID(), std::nullopt);

        const QString path = f.app("B");
        model.signatures()->load(path);
        // The signature is checked on the work queue, so there is no verdict before this.
        f.finishWork();
        QVERIFY(model.signatures()->verdicts().contains(path));
        model.scanning()->scanInstalledApps(false);
        f.finishWork();
        QVERIFY(model.signatures()->verdicts().contains(path));
        model.scanning()->scanInstalledApps(true);
        // Checked before the work is finished: the verdicts go as soon as the forced rescan is
        // asked for, not when its result arrives.
        QVERIFY(model.signatures()->verdicts().isEmpty());
        f.finishWork();
        QVERIFY(!model.scanning()->isScanningApps());
    }

    // Trusting an app records the grants it has at that moment. Afterwards the app counts as
    // trusted while it has at least one grant and none outside that record. The record stays while
    // trust is only suspended, and goes when the app's bundle is missing in two scans running.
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
        // Not even an empty trust record is written when nothing happened.
        QVERIFY(!QFile::exists(f.defaultsPath()));

        // The recorded set is now camera and microphone; the steps below are measured against it.
        model.trust()->toggleTrust(QStringLiteral("a"));
        QVERIFY(model.trust()->isTrusted(QStringLiteral("a")));
        const Grant screen = TestGrant(QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("a")).at(path);
        // Screen capture is not among the two recorded grants, so one addition is enough to
        // suspend the trust.
        f.scanWith({camera, mic, screen});
        QVERIFY(!model.trust()->isTrusted(QStringLiteral("a"))); // suspended by a new permission
        f.scanWith({camera});
        QVERIFY(model.trust()->isTrusted(QStringLiteral("a"))); // lost one: still covered
        // An empty set of grants would lie within any record, but it does not count as covered.
        f.scanWith({});
        QVERIFY(!model.trust()->isTrusted(QStringLiteral("a"))); // nothing granted now
        // The record outlives the suspension, and so the trust can come back further down without
        // another click.
        QVERIFY(model.trust()->trustedApps().contains(QStringLiteral("a")));

        // The stored snapshot round-trips through the user defaults.
        const auto data = PlistUserDefaults(f.defaultsPath()).dataForKey(AppTrust::trustedAppsKey);
        QVERIFY(data.has_value());
        // The stored form is a JSON object with the app's key as name and an array as its value.
        QVERIFY(data->startsWith("{\"a\":["));

        // Missing in two rebuilds running ends the trust for good.
        f.scanWith({camera});
        QVERIFY(model.trust()->isTrusted(QStringLiteral("a")));
        // Removes the bundle on disk while the scans go on reporting its grant, so what is missing
        // is the app and not the permission.
        QVERIFY(QDir(path).removeRecursively());
        f.scanWith({camera});
        QVERIFY(model.trust()->trustedApps().contains(QStringLiteral("a")));
        // The first miss is stored as well as remembered. The record itself is still there at this
        // point.
        QCOMPARE(PlistUserDefaults(f.defaultsPath()).stringArrayForKey(AppTrust::missingTrustedLastScanKey),
                 std::optional<QStringList>(QStringList{QStringLiteral("a")}));
        f.scanWith({camera});
        QVERIFY(!model.trust()->trustedApps().contains(QStringLiteral("a")));
        // Creates the bundle again. The app and its grant are as before, but the mark itself was
        // removed, so trust does not return by itself.
        f.app("A");
        f.scanWith({camera});
        QVERIFY(!model.trust()->isTrusted(QStringLiteral("a")));
    }

    // Each scan's own grants decide the trust, wherever in the list the app's
    // grants stand and whoever's stand between them; a refused one counts for
    // nothing.
    void trustFollowsTheAppsGrantsWhereverTheyStand()
    {
        Fixture f;
        AppModel &model = f.start();
        const QString path = f.app("A");
        const QString a = QStringLiteral("a");
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), a).at(path);
        const Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), a).at(path);
        // The same app and service as mic, but refused, so the two can stand in for each other
        // from scan to scan.
        Grant refusedMic = mic;
        refusedMic.state = QStringLiteral("denied");
        const Grant b = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("b"));
        const Grant c = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("c"));
        // The app's two grants are kept apart by another app's, so code that expects them side by
        // side would miss one.
        f.nextScan.grants = {b, camera, c, refusedMic};
        f.finishScan();

        model.trust()->toggleTrust(a);
        // Only the camera is recorded. Had the refused microphone gone in, granting it later would
        // not suspend the trust.
        QCOMPARE(model.trust()->trustedApps().value(a), QSet<QString>{camera.journalKey()});
        QVERIFY(model.trust()->isTrusted(a));
        // The microphone is now granted, so the app has camera and microphone against a record of
        // the camera alone.
        f.scanWith({mic, b, camera});
        QVERIFY(!model.trust()->isTrusted(a)); // the microphone, granted now
        f.scanWith({c, b, camera, refusedMic});
        QVERIFY(model.trust()->isTrusted(a)); // moved, and refused again
        f.scanWith({b, c});
        QVERIFY(!model.trust()->isTrusted(a)); // nothing granted
        // The trust returns from the record made at the first toggle; no second click was needed.
        f.scanWith({camera});
        QVERIFY(model.trust()->isTrusted(a));

        // Untrusted and trusted again over this scan: its snapshot is this scan's.
        model.trust()->toggleTrust(a);
        QVERIFY(!model.trust()->isTrusted(a));
        f.scanWith({refusedMic, b, camera, c});
        model.trust()->toggleTrust(a);
        // The microphone was granted in an earlier scan but is refused in this one, so the new
        // record again holds the camera only.
        QCOMPARE(model.trust()->trustedApps().value(a), QSet<QString>{camera.journalKey()});
        QVERIFY(model.trust()->isTrusted(a));
    }

    // Only applied scans look at the disk for the two-scans rule: a trust
    // change in between neither counts as a scan nor reads a stale answer.
    void trustChangeIsNoLookAtTheDisk_data()
    {
        // Both kinds of mark are tried, because neither may count as a scan for the apps trusted
        // already.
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
        // Given no path, unlike the other two; it is used at the end as an app that each scan
        // finds missing.
        const Grant c = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("c"));
        const QList<Grant> grants{a, b, c};
        f.nextScan.grants = grants;
        f.finishScan();
        model.trust()->toggleTrust(QStringLiteral("b"));

        // B is gone at one scan and back before the click.
        QVERIFY(QDir(pathB).removeRecursively());
        f.scanWith(grants);
        // This is b's first miss; a second one would end its trust.
        QCOMPARE(model.trust()->missingTrustedLastScan(), QSet<QString>{QStringLiteral("b")});
        f.app("B");
        if (fully)
            model.trust()->toggleFullyTrust(QStringLiteral("a"));
        else
            model.trust()->toggleTrust(QStringLiteral("a"));
        QVERIFY(model.trust()->isTrusted(QStringLiteral("a")));
        // The click on a must not count as b's second miss. If it did, b would lose its trust here
        // although no scan came in between.
        QVERIFY(model.trust()->isTrusted(QStringLiteral("b")));
        QVERIFY(model.trust()->trustedApps().contains(QStringLiteral("b")));
        // A scan that finds b again sets the count back, so the two misses have to follow each
        // other directly.
        f.scanWith(grants);
        QVERIFY(model.trust()->isTrusted(QStringLiteral("b")));
        QVERIFY(model.trust()->missingTrustedLastScan().isEmpty());
        // An emptied list is stored as an empty list; the key does not vanish from the file.
        QCOMPARE(PlistUserDefaults(f.defaultsPath()).stringArrayForKey(AppTrust::missingTrustedLastScanKey),
                 std::optional<QStringList>(QStringList{}));

        // C has no path, so every scan finds it missing; marking it is not
        // the first of its two scans.
        model.trust()->toggleTrust(QStringLiteral("c"));
        QVERIFY(model.trust()->isTrusted(QStringLiteral("c")));
        QVERIFY(model.trust()->missingTrustedLastScan().isEmpty());
        // The first scan after the mark, and so the first miss: c is noted but keeps its trust.
        f.scanWith(grants);
        QVERIFY(model.trust()->isTrusted(QStringLiteral("c")));
        QCOMPARE(model.trust()->missingTrustedLastScan(), QSet<QString>{QStringLiteral("c")});
        // The second miss running. Had the mark itself counted, c would have been dropped one scan
        // earlier.
        f.scanWith(grants);
        QVERIFY(!model.trust()->isTrusted(QStringLiteral("c")));
        QVERIFY(!model.trust()->trustedApps().contains(QStringLiteral("c")));
        // App b is present throughout and is not touched by the removal of c.
        QVERIFY(model.trust()->isTrusted(QStringLiteral("b")));
    }

    // Full trust takes the place of the snapshot: it is tied to no set of grants and is not ended
    // by the two-scans rule, only by removing it.
    void fullTrust()
    {
        Fixture f;
        AppModel &model = f.start();
        // Without a path the app is missing in each scan, which would end ordinary trust after two
        // of them.
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a"));
        f.nextScan.grants = {camera};
        f.finishScan();
        model.trust()->toggleTrust(QStringLiteral("a"));
        model.trust()->toggleFullyTrust(QStringLiteral("a"));
        QVERIFY(model.trust()->isFullyTrusted(QStringLiteral("a")));
        // The snapshot is dropped when full trust is given, so the app is never in both records.
        QVERIFY(!model.trust()->trustedApps().contains(QStringLiteral("a")));
        f.scanWith({camera});
        f.scanWith({camera}); // missing twice, but fully trusted stays
        QVERIFY(model.trust()->isTrusted(QStringLiteral("a")));
        model.trust()->removeFullyTrust(QStringLiteral("a"));
        // Nothing is left to fall back on, since the earlier snapshot went when full trust was
        // given; the app does not return to ordinary trust.
        QVERIFY(!model.trust()->isTrusted(QStringLiteral("a")));
        QCOMPARE(PlistUserDefaults(f.defaultsPath()).stringArrayForKey(AppTrust::fullyTrustedAppsKey),
                 std::optional<QStringList>(QStringList{}));
    }

    // In this mode changes still work in memory, but neither the settings, the journal nor the
    // baseline reach the disk, and no scan is queued.
    void screenshotModeWritesNothing()
    {
        Fixture f({false, true, false, true});
        // A stored value that differs from the default, so that reading it would show: the model
        // must still report false below.
        QVERIFY(writePlist(f.defaultsPath(), QVariantMap{{AppSettings::hideTrustedAppsKey, true}}));
        f.defaults = std::make_shared<PlistUserDefaults>(f.defaultsPath());
        const QByteArray before = readAll(f.defaultsPath());
        // The fixture would allow a running timer, so its absence below is due to the mode alone.
        f.watchTimerRuns = true;
        AppModel &model = f.start();
        // The data set is shown at once: no scan and no timer.
        QVERIFY(model.scan()->hasScanned());
        QVERIFY(!model.scanning()->isScanning());
        QVERIFY(!model.findChild<QTimer *>(QStringLiteral("watchTimer")));
        QCOMPARE(f.scanCount, 0);
        QVERIFY(!model.selection()->isShowingOnboarding());
        QVERIFY(!model.settings()->hideTrustedApps());
        QVERIFY(f.scans->tasks.isEmpty());
        QVERIFY(f.notices->authorizationRequests.isEmpty());

        // From here on each setting, trust mark and action is used once; the checks after them
        // look for any trace on disk or in the queues.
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
        QTRY_VERIFY(!model.baseline()->isSaving());
        // Even forced scans are ignored: both queues are still empty afterwards.
        model.scanning()->refresh(true);
        model.scanning()->scanInstalledApps(true);
        QVERIFY(f.work->tasks.isEmpty());
        // The change is kept for this run, so the comparison of the file below does not pass
        // merely because the setters did nothing.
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
        // In this mode the permissions section opens with a service already chosen; otherwise none
        // is selected.
        QCOMPARE(model.selection()->selectedPermissionService(), std::optional<QString>(QStringLiteral("kTCCServiceAccessibility")));
    }

    // A section the edition does not show cannot be chosen, by any door:
    // the section stays, and nothing announces an assignment.
    void sectionsOutsideTheEditionAreRefused_data()
    {
        QTest::addColumn<AppConfigValues>("edition");
        QTest::addColumn<SidebarItem>("section");
        QTest::addColumn<bool>("shown");
        AppConfigValues noExtensions;
        noExtensions.extensionsEnabled = false;
        const AppConfigValues appStore{true, false, false, false};
        QTest::newRow("extensions, shown") << AppConfigValues{} << SidebarItem::extensions << true;
        QTest::newRow("extensions, switched off") << noExtensions << SidebarItem::extensions << false;
        QTest::newRow("high risk, App Store edition") << appStore << SidebarItem::highRisk << false;
        QTest::newRow("extensions, App Store edition") << appStore << SidebarItem::extensions << false;
        QTest::newRow("trusted, App Store edition") << appStore << SidebarItem::trusted << true;
    }

    // Tries three ways to choose a section, the setter, the property and selectSection(), and goes
    // back to permissions between them so that each starts from the same place.
    void sectionsOutsideTheEditionAreRefused()
    {
        QFETCH(AppConfigValues, edition);
        QFETCH(SidebarItem, section);
        QFETCH(bool, shown);
        Fixture f(edition);
        Selection &selection = *f.start().selection();
        QCOMPARE(selection.shownSections(), Sidebar::visibleCases(edition));
        selection.setViewMode(SidebarItem::permissions);
        const SidebarItem expected = shown ? section : SidebarItem::permissions;
        const QString raw = Sidebar::rawValue(section);
        // Attached after the first move to permissions, so that one is not counted.
        QSignalSpy assigned(&selection, &Selection::viewModeAssigned);

        selection.setViewMode(section);
        QCOMPARE(selection.viewMode(), expected);
        selection.setViewMode(SidebarItem::permissions);
        // Succeeds also for a section that is refused: the name is a known one and can be
        // converted, and only afterwards does the setter turn it down. An unknown name makes
        // setProperty() return false.
        QVERIFY(selection.setProperty("viewMode", raw));
        QCOMPARE(selection.viewMode(), expected);
        selection.setViewMode(SidebarItem::permissions);
        selection.selectSection(section);
        QCOMPARE(selection.viewMode(), expected);
        // A shown section is announced three times and the two returns to permissions once each,
        // which makes five. For a refused one only the two returns remain, and they count although
        // the section was permissions already, since an assignment is announced even when nothing
        // changes.
        QCOMPARE(assigned.count(), shown ? 5 : 2);
    }

    // Views name the kinds as the enums' meta-objects do, and the raw values
    // are those names: a case renamed on one side only fails here.
    void kindsReachQmlByTheirRawNames()
    {
        const QMetaEnum sections = QMetaEnum::fromType<SidebarItem>();
        // Equal counts make sure that no section was left out of allCases(), which the loop below
        // would not notice.
        QCOMPARE(sections.keyCount(), Sidebar::allCases().size());
        for (const SidebarItem item : Sidebar::allCases())
            QCOMPARE(QString::fromLatin1(sections.valueToKey(int(item))), Sidebar::rawValue(item));
        const QMetaEnum filters = QMetaEnum::fromType<GrantFilter>();
        // Goes through the enum's own keys, so a new filter is covered here without changing the
        // test; the sorts are done likewise.
        for (int i = 0; i < filters.keyCount(); ++i)
            QCOMPARE(grantFilterRawValue(GrantFilter(filters.value(i))), QString::fromLatin1(filters.key(i)));
        const QMetaEnum sorts = QMetaEnum::fromType<GrantSort>();
        for (int i = 0; i < sorts.keyCount(); ++i)
            QCOMPARE(grantSortRawValue(GrantSort(sorts.value(i))), QString::fromLatin1(sorts.key(i)));
    }

    // The counterpart to the screenshot mode: a section switch keeps the search text and selects
    // no permission. It also covers the section property read and written by name, and the end of
    // the onboarding.
    void viewModeOutsideScreenshotMode()
    {
        Fixture f;
        AppModel &model = f.start();
        model.selection()->setSearchText(QStringLiteral("cam"));
        model.selection()->setViewMode(SidebarItem::permissions);
        QCOMPARE(model.selection()->searchText(), QStringLiteral("cam"));
        QCOMPARE(model.selection()->selectedPermissionService(), std::nullopt);
        // The property holds the enum, and its conversion to text gives the raw name that views
        // use.
        QCOMPARE(model.selection()->property("viewMode").toString(), QStringLiteral("permissions"));
        QVERIFY(model.selection()->setProperty("viewMode", QStringLiteral("trusted")));
        QCOMPARE(model.selection()->viewMode(), SidebarItem::trusted);
        QCOMPARE(model.selection()->property("viewMode").value<SidebarItem>(), SidebarItem::trusted);
        // An unknown name cannot be converted, so the call returns false and the section chosen
        // before stays.
        QVERIFY(!model.selection()->setProperty("viewMode", QStringLiteral("nothing")));
        QCOMPARE(model.selection()->viewMode(), SidebarItem::trusted);
        model.selection()->showOnboarding();
        QVERIFY(model.selection()->isShowingOnboarding());
        model.selection()->completeOnboarding();
        QVERIFY(!model.selection()->isShowingOnboarding());
        // Unlike in the screenshot mode, finishing the onboarding is stored, so the next start
        // does not show it again.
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
        // With no extensions listed there is no first group to go to, so the chosen one is kept.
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
        // Otherwise the list stays empty: start() leaves the scan queued, and the fixture's own
        // extension is never applied.
        if (listed) {
            InstalledExtension sharing;
            sharing.id = QStringLiteral("com.example.Share");
            sharing.extensionBundleID = sharing.id;
            // This label makes the group type|Sharing, which is selected below, a group that
            // really exists in the list.
            sharing.typeLabel = QStringLiteral("Sharing");
            f.nextExtensions = {sharing};
            f.scanExtensions();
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
        // No value means that no group is chosen explicitly any more; the new grouping then starts
        // at its first one.
        QCOMPARE(model.extensions()->selectedExtensionGroupID(), groupKept ? group : std::nullopt);
    }

    void privacySettingsFallbacks()
    {
        Fixture f;
        AppModel &model = f.start();
        // The space keeps this name from being used as a pane, so the general privacy page is
        // tried first. The fake accepts no address yet, and System Settings itself is the last
        // resort.
        model.links()->openPrivacyPane(QStringLiteral("Privacy LocalNetwork"));
        // The fake lists attempts, including those it refuses.
        QCOMPARE(f.workspace->opened.size(), 2);
        QCOMPARE(f.workspace->opened.at(0).toString(),
                 QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy"));
        QCOMPARE(f.workspace->opened.at(1).toLocalFile(), QStringLiteral("/System/Applications/System Settings.app"));

        f.workspace->opened.clear();
        // Once this address is accepted, the first attempt succeeds and neither fallback is tried.
        f.workspace->accepted.insert(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_LocalNetwork"));
        model.links()->openPrivacyPane(QStringLiteral("Privacy_LocalNetwork"));
        QCOMPARE(f.workspace->opened.size(), 1);
    }

    // Two copies running on one settings file: what each marks or unmarks
    // is kept by the other's later writes, shows in the other once it
    // writes, and is all there at the next launch.
    void twoRunningCopiesKeepEachOthersMarks()
    {
        Fixture f1;
        Fixture f2;
        // A second store object on the first fixture's file, as a second running copy would have;
        // only the file connects the two.
        f2.defaults = std::make_shared<PlistUserDefaults>(f1.defaultsPath());
        QList<Grant> grants;
        for (const QString &name : {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")})
            grants.append(TestGrant(QStringLiteral("kTCCServiceCamera"), name.toLower()).at(f1.app(name)));
        AppModel &one = f1.startScanned(grants);
        AppModel &two = f2.startScanned(grants);

        one.trust()->toggleTrust(QStringLiteral("x"));
        // Full trust and security marks need no grant, so keys that no scan reports will do here.
        one.trust()->toggleFullyTrust(QStringLiteral("fx"));
        one.trust()->toggleSecurityTrust(QStringLiteral("sx"));
        two.trust()->toggleTrust(QStringLiteral("y"));
        two.trust()->toggleFullyTrust(QStringLiteral("fy"));
        two.trust()->toggleSecurityTrust(QStringLiteral("sy"));
        // Each copy's saves handed back: the second has laid its marks over the first's.
        QTRY_COMPARE(two.trust()->securityTrustedApps(), (QSet<QString>{"sx", "sy"}));
        // Read by a third store object, so neither model's memory can hide what is missing from
        // the file.
        const PlistUserDefaults stored(f1.defaultsPath());
        const auto snapshots = TrustedAppsRecord::decode(stored.dataForKey(AppTrust::trustedAppsKey).value_or(QByteArray()));
        // Stops the test here if the record cannot be read; the next line would otherwise use an
        // empty result.
        QVERIFY(snapshots);
        QCOMPARE(QSet<QString>(snapshots->keyBegin(), snapshots->keyEnd()), (QSet<QString>{"x", "y"}));
        QCOMPARE(stored.stringArrayForKey(AppTrust::fullyTrustedAppsKey), std::optional<QStringList>({"fx", "fy"}));
        QCOMPARE(stored.stringArrayForKey(AppTrust::securityTrustedAppsKey), std::optional<QStringList>({"sx", "sy"}));
        // Ticked only in the other copy; this one learned of it when it saved its own marks.
        QVERIFY(two.trust()->isTrusted(QStringLiteral("x")));
        QVERIFY(two.trust()->isFullyTrusted(QStringLiteral("fx")));
        QCOMPARE(two.trust()->securityTrustedApps(), (QSet<QString>{"sx", "sy"}));

        // The first unmarks what it marked; the second, that never touched
        // those, adds marks of its own.
        one.trust()->toggleTrust(QStringLiteral("x"));
        one.trust()->removeFullyTrust(QStringLiteral("fx"));
        one.trust()->toggleSecurityTrust(QStringLiteral("sx"));
        // The first copy had marked sx alone. Its own write removes that and brings in sy from the
        // file, which leaves just sy.
        QTRY_COMPARE(one.trust()->securityTrustedApps(), QSet<QString>{"sy"});
        QVERIFY(one.trust()->isTrusted(QStringLiteral("y")));
        QVERIFY(one.trust()->isFullyTrusted(QStringLiteral("fy")));
        QCOMPARE(one.trust()->securityTrustedApps(), QSet<QString>{"sy"});
        // The second copy has seen x as trusted, but it never marked x itself, so its next write
        // must not bring x back.
        two.trust()->toggleTrust(QStringLiteral("z"));
        two.trust()->toggleFullyTrust(QStringLiteral("fz"));
        two.trust()->toggleSecurityTrust(QStringLiteral("sz"));
        // Expected are y and z: the second copy's own marks without the x that the first has
        // withdrawn.
        QTRY_COMPARE(QSet<QString>(two.trust()->trustedApps().keyBegin(), two.trust()->trustedApps().keyEnd()), (QSet<QString>{"y", "z"}));

        Fixture relaunched;
        relaunched.defaults = std::make_shared<PlistUserDefaults>(f1.defaultsPath());
        // A third model on the same file stands for the next launch and has only the stored marks
        // to go by.
        AppModel &three = relaunched.startScanned(grants);
        QCOMPARE(QSet<QString>(three.trust()->trustedApps().keyBegin(), three.trust()->trustedApps().keyEnd()), (QSet<QString>{"y", "z"}));
        // The grant at index 1 is the one for Y. Its recorded grants, not just its name, came
        // through the writes of both copies.
        QCOMPARE(three.trust()->trustedApps().value(QStringLiteral("y")), QSet<QString>{grants.at(1).journalKey()});
        QCOMPARE(three.trust()->fullyTrustedAppKeys(), (QSet<QString>{"fy", "fz"}));
        QCOMPARE(three.trust()->securityTrustedApps(), (QSet<QString>{"sy", "sz"}));
        QVERIFY(three.trust()->isTrusted(QStringLiteral("y")));
        QVERIFY(!three.trust()->isTrusted(QStringLiteral("x")));
    }

    // A security mark belongs to the bundle id where there is one and to the path otherwise.
    void securityMarks()
    {
        Fixture f;
        AppModel &model = f.start();
        const InstalledApp one{QStringLiteral("E"), QStringLiteral("com.example.e"), QStringLiteral("/a/E.app"), {}};
        // The same id in another folder, so the mark on the first app covers this copy as well.
        const InstalledApp copy{QStringLiteral("E"), QStringLiteral("com.example.e"), QStringLiteral("/b/E.app"), {}};
        const InstalledApp noId{QStringLiteral("T"), std::nullopt, QStringLiteral("/a/T.app"), {}};
        model.trust()->toggleSecurityTrust(one.securityKey());
        QVERIFY(model.trust()->isSecurityTrusted(copy));
        model.trust()->toggleSecurityTrust(noId.securityKey());
        QVERIFY(model.trust()->isSecurityTrusted(noId));
        // The same name without an id but at another path is a different app, so a mark on one
        // does not reach the other.
        QVERIFY(!model.trust()->isSecurityTrusted(InstalledApp{QStringLiteral("T"), std::nullopt, QStringLiteral("/b/T.app"), {}}));
        // The second toggle takes the mark away, and just the app with an id remains in the file.
        model.trust()->toggleSecurityTrust(noId.securityKey());
        QCOMPARE(PlistUserDefaults(f.defaultsPath()).stringArrayForKey(AppTrust::securityTrustedAppsKey),
                 std::optional<QStringList>(QStringList{QStringLiteral("com.example.e")}));
    }

    // Where there is a path it decides alone: a foreign id below /System/Applications counts, and
    // an Apple id below /Applications does not. The id is used only without a path, and then some
    // Apple apps are left out by name.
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
        // Empty cells become absent values, so the rows test a path or id that is not known rather
        // than one that is an empty text.
        const AppIdentity identity{std::nullopt, bundleID.isEmpty() ? std::nullopt : std::optional<QString>(bundleID),
                                   path.isEmpty() ? std::nullopt : std::optional<QString>(path)};
        QTEST(DefaultMacApps::isDefaultMacIdentity(identity), "expected");
    }

    // In this edition a grant is displayed only if its app is a default one and, for automation,
    // the app it controls is one too.
    void defaultMacAppsOnlyFiltersGrants()
    {
        Fixture f({false, true, true, false});
        AppModel &model = f.start();
        Grant system = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.apple.x")).at(QStringLiteral("/System/Applications/X.app"));
        Grant other = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("y")).at(f.app("Y"));
        Grant automation = system;
        automation.service = QStringLiteral("kTCCServiceAppleEvents");
        // The controlling app is a default one but its target is not, and that alone keeps this
        // grant out.
        automation.automationTarget = other.app;
        f.nextScan.grants = {system, other, automation};
        f.finishScan();
        // Of three grants one is left: one went for its own app, the other for its automation
        // target.
        QCOMPARE(model.scan()->displayGrants().size(), 1);
        QCOMPARE(model.scan()->displayGrants().first().journalKey(), system.journalKey());
    }

    // Puts four grants with chosen ranks, dates, states and paths through the sorts, searches and
    // filters, and compares the names that are shown.
    void listsSearchAndOrders()
    {
        Fixture f;
        AppModel &model = f.start();
        Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.zeta")).at(f.app("Zeta")).named(QStringLiteral("zeta"));
        camera.riskRank = 70;
        camera.lastModified = QStringLiteral("2026-01-01T00:00:00Z");
        Grant post = TestGrant(QStringLiteral("kTCCServicePostEvent"), QStringLiteral("com.example.alpha")).at(f.app("Alpha")).named(QStringLiteral("Alpha"));
        post.riskRank = 88;
        // Has no path, unlike the other three, and is refused; both matter to the filters below.
        Grant denied = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.beta")).withState(QStringLiteral("denied")).named(QStringLiteral("Beta"));
        denied.riskRank = 70;
        denied.lastModified = QStringLiteral("2026-02-01T00:00:00Z");
        Grant automation = TestGrant(QStringLiteral("kTCCServiceAppleEvents"), QStringLiteral("com.example.gamma")).at(f.app("Gamma")).withState(QStringLiteral("limited")).named(QStringLiteral("Gamma"));
        automation.automationTarget = AppIdentity{QStringLiteral("Finder"), QStringLiteral("com.apple.finder"), std::nullopt};
        automation.riskRank = 80;
        f.nextScan.grants = {camera, post, denied, automation};
        f.finishScan();

        // The limited automation grant counts as granted, the denied one does not.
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
        // By risk first: 88, 80, and then the two with 70.
        QCOMPARE(ids(ShownLists(model).reported()), QStringLiteral("Alpha,Gamma,Beta,zeta"));
        model.selection()->setSelectedSort(GrantSort::recent);
        // The newest date comes first, February before January; the two grants without a date
        // follow.
        QCOMPARE(ids(ShownLists(model).reported()), QStringLiteral("Beta,zeta,Alpha,Gamma"));
        model.selection()->setSelectedSort(GrantSort::app);
        QCOMPARE(ids(ShownLists(model).reported()), QStringLiteral("Alpha,Beta,Gamma,zeta"));

        // Spaces and the line break around the text are ignored, as is the case. The match comes
        // from the target of the automation, since no app in the list is called Finder.
        model.selection()->setSearchText(QStringLiteral("  finder \n"));
        QCOMPARE(ids(ShownLists(model).reported()), QStringLiteral("Gamma"));
        model.selection()->setSearchText(QStringLiteral("ZET"));
        QCOMPARE(ids(ShownLists(model).reported()), QStringLiteral("zeta"));
        model.selection()->setSearchText(QString());
        model.selection()->setSelectedFilter(GrantFilter::missingApp);
        QCOMPARE(ids(ShownLists(model).reported()), QStringLiteral("Beta")); // no path counts as missing
        model.selection()->setSelectedFilter(GrantFilter::highRisk);
        // Ranks 88 and 80 pass the filter, while the two grants with 70 do not.
        QCOMPARE(ids(ShownLists(model).reported()), QStringLiteral("Alpha,Gamma"));
    }

    // Quit right after changes in each store, every store saving on a thread
    // of its own as in the app: the model's finishSaving waits for them all,
    // and a relaunch shows the fully trusted app, the hidden trusted apps and
    // the review.
    void quitRightAfterChangesSavesEveryStore()
    {
        // Gives the settings and the baseline a runner each with a single thread, so saves really
        // are under way when the wait begins. Built on Fixture::services(), it keeps the fixture's
        // scans.
        struct Threaded : Fixture {
            AppModelServices services() override
            {
                AppModelServices services = Fixture::services();
                services.settingsRunner = std::make_shared<ThreadPoolTaskRunner>(1);
                services.baselineRunner = std::make_shared<ThreadPoolTaskRunner>(1);
                return services;
            }
        } f;
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        const Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("a")).at(f.app("A"));
        // The first scan becomes the baseline with the camera alone; the next one adds the
        // microphone, which is the single change marker.
        f.startScanned({camera});
        f.scanWith({camera, mic});
        QCOMPARE(f.model->baseline()->changeMarkers().size(), 1);

        f.model->trust()->toggleFullyTrust(QStringLiteral("a"));
        f.model->settings()->setHideTrustedApps(true);
        f.model->baseline()->markReviewed();
        // Called straight after the changes, with no events processed in between, so it has to
        // wait for saves that have only just begun. True means that all of them ended in time.
        QVERIFY(f.model->finishSaving(SaveRetry::quitWaitMs));
        QCOMPARE(f.model->settings()->settingsError(), std::nullopt);
        QCOMPARE(f.model->baseline()->snapshotError(), std::nullopt);
        // In the files before the model ends, which waits for its threads
        // where the app's end does not.
        QVERIFY(PlistUserDefaults(f.defaultsPath()).boolForKey(AppSettings::hideTrustedAppsKey));
        const auto stored = ScanSnapshotStore(f.baselinePath()).compareWithStoredBaseline(f.model->scan()->grantedGrants());
        // Comparing the granted grants with the stored baseline finds nothing new and nothing
        // gone, so the microphone is part of it now.
        QVERIFY(stored && stored->markers.isEmpty() && stored->removed.isEmpty());

        // The old model ends before another starts in the same fixture, so the new one can know
        // only what the files hold.
        f.model.reset();
        AppModel &relaunched = f.startScanned({camera, mic});
        QVERIFY(relaunched.trust()->isFullyTrusted(QStringLiteral("a")));
        QVERIFY(relaunched.settings()->hideTrustedApps());
        // Had the new baseline been lost, the microphone would be marked as a change again.
        QVERIFY(relaunched.baseline()->changeMarkers().isEmpty());
        QVERIFY(relaunched.baseline()->removedGrants().isEmpty());
    }
};

// Runs the tests with a core application: there is an event loop, which the handed-back results
// need, but no window system. The moc file has to be included below because the test class is
// declared in this source and not in a header.
QTEST_GUILESS_MAIN(AppModelTest)
#include "tst_appmodel.moc"
