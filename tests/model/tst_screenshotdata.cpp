/*
 * Checks the mode in which a fixed data set takes the place of scans, first as plain data, then
 * through the services it is plugged into, and last in a started model. The model tests prepare an
 * ActionFixture with screenshotFixture and then start it. The data arrives without queued tasks,
 * so the results can be read straight after start() or a Refresh, and several tests require the
 * fixture's scan and work queues to stay empty. Others change settings, trust, notes or the
 * baseline, and then expect the data set back, the files on disk untouched, or both.
 */
#include "ActionFixture.h"
#include "AppSettings.h"
#include "AppTrust.h"
#include "DemoScreenshotData.h"
#include "JournalStore.h"
#include "ScanSnapshotStore.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qm;
using namespace qm::test;
namespace demo = qm::DemoScreenshotData;

namespace {

// Call this before start(), because it only fills in fields of the fixture. It returns the address
// of the caller's own fixture so that start() can be chained onto it; nothing is allocated or
// handed over.
ActionFixture *screenshotFixture(ActionFixture &f)
{
    f.config.demoScreenshotData = true;
    // The data set is built from the time it is given, so the journal's dates follow the fixture's
    // clock and can be compared exactly.
    f.screenshotData = [](const QDateTime &now) { return demo::dataSet(now); };
    // The fictitious apps have no files on this Mac, so the data set's own path check has to
    // answer for them; with a check of the real disk they would count as missing.
    f.pathExists = &demo::pathExists;
    return &f;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot it is named after. No state is shared: each test builds its own fixture or
// services, so a test can be moved or run alone.
class ScreenshotDataTest : public QObject {
    Q_OBJECT
private slots:
    // Checks that the data agrees with itself, then calls useIn on two sets of services: one
    // nearly empty, to see what is filled in, and one with stores on files, to see that they are
    // replaced.
    void theDataSet()
    {
        const QList<Grant> &grants = demo::grants();
        QCOMPARE(grants.size(), 8);
        QCOMPARE(demo::scanResult().grants, grants);
        QCOMPARE(demo::scanResult().databases, QStringList{QStringLiteral("Screenshot demo data")});
        // A set drops duplicates, so two grants with the same journal key would leave fewer than 8
        // entries here and fail the size check after the loop.
        QSet<QString> journalKeys;
        for (const Grant &g : grants) {
            journalKeys.insert(g.journalKey());
            // The bundle identifier is read without a check, here and for lastModified below, so a
            // grant added to the data set needs both.
            QCOMPARE(g.client, *g.app.bundleIdentifier);
            QCOMPARE(g.clientType, std::optional<std::int64_t>(0));
            // The raw values repeat the parsed fields and must be changed along with them. Only
            // the denied camera grant pairs "0" with "denied"; the other seven pair "2" with
            // "allowed".
            QCOMPARE(g.raw.value(QStringLiteral("client")), g.client);
            QCOMPARE(g.raw.value(QStringLiteral("last_modified")), *g.lastModified);
            QCOMPARE(g.raw.value(QStringLiteral("auth_value")),
                     g == demo::meetingCameraDenied() ? QStringLiteral("0") : QStringLiteral("2"));
            QCOMPARE(g.state, g == demo::meetingCameraDenied() ? QStringLiteral("denied") : QStringLiteral("allowed"));
        }
        QCOMPARE(journalKeys.size(), 8); // the two screen recordings differ by client
        QCOMPARE(demo::screenLensCapture().permission, QStringLiteral("Screen Recording"));
        QCOMPARE(demo::macroRunnerAutomation().automationTarget, std::optional<AppIdentity>(demo::finder()));
        QCOMPARE(demo::trustedPermissionSnapshots(),
                 (QHash<QString, QSet<QString>>{{demo::backupVaultKey(), {demo::backupVaultFullDisk().journalKey()}}}));
        // The retired app has a path, but one left out of the present paths. That is what makes
        // its grant count as missing in appliedAtStart.
        QVERIFY(!demo::presentPaths().contains(*demo::retiredCapture().path));
        QCOMPARE(demo::presentPaths().size(), 7);
        QVERIFY(demo::pathExists(*demo::clipTap().path));
        QVERIFY(!demo::pathExists(*demo::retiredCapture().path));
        QVERIFY(demo::pathExists(QStringLiteral("/")));

        // Icon styles exist only for the fictitious apps.
        QCOMPARE(demo::iconStyle(*demo::clipTap().path)->color, QStringLiteral("orange"));
        QCOMPARE(demo::iconStyle(*demo::retiredCapture().path)->symbol, QStringLiteral("video.slash"));
        QCOMPARE(demo::iconStyle(*demo::finder().path), std::nullopt);
        QCOMPARE(demo::iconStyle(demo::installedApps().last().path), std::nullopt);
        QCOMPARE(demo::iconStyle(QString()), std::nullopt);

        // The services of screenshot mode show the data set instead of
        // scanning, and bring the path check; nothing reads this Mac.
        AppModelServices services;
        // A fixed clock lets the journal entries below be compared exactly: the expected ones are
        // built from a second reading, which could differ with a running clock.
        services.clock = [] { return utc(2026, 3, 10, 12); };
        demo::useIn(services);
        QVERIFY(services.scanSchedule && services.scan.pathExists);
        QCOMPARE(services.scan.privacyScan(), demo::scanResult());
        QCOMPARE(services.scan.privacyRescan(), std::nullopt);
        // No folders are passed, yet the whole list comes back, so it does not depend on where
        // apps would be looked for.
        QCOMPARE(services.scan.installedAppsScan({}), demo::installedApps());
        QVERIFY(!services.extensionRunner);
        QVERIFY(services.scan.pathExists(*demo::keyView().path));
        QVERIFY(!services.scan.pathExists(*demo::retiredCapture().path));
        QCOMPARE(services.sectionPreselections, demo::preselections());
        QCOMPARE(services.journalStore->entries(), demo::journalEntries(services.clock()));
        // The data set's own grants are compared here, and the result still has markers and
        // removed grants: the differences come with the store and need no earlier scan.
        QCOMPARE(services.snapshotStore->compareWithBaseline(GrantsView(demo::grants())),
                 (ScanChanges{demo::changeMarkers(), demo::removedGrants()}));
        QCOMPARE(services.defaults->stringArrayForKey(AppTrust::securityTrustedAppsKey),
                 std::optional<QStringList>(QStringList{demo::macroRunnerKey()}));

        // ...and stores that keep nothing, with every app shown.
        QTemporaryDir dir;
        AppModelServices standard;
        // Switched on beforehand so that the check after useIn can tell that it was switched off.
        // The three stores get file paths for the same reason.
        standard.config.defaultMacAppsOnly = true;
        standard.defaults = std::make_shared<PlistUserDefaults>(dir.filePath(QStringLiteral("defaults.plist")));
        standard.journalStore = std::make_shared<JournalStore>(dir.filePath(QStringLiteral("journal.json")));
        standard.snapshotStore = std::make_shared<ScanSnapshotStore>(dir.filePath(QStringLiteral("baseline.json")));
        // This has to come after the stores are set, since it replaces them.
        demo::useIn(standard);
        QVERIFY(standard.defaults->isReadOnly());
        QVERIFY(standard.journalStore->isReadOnly() && standard.journalStore->fileURL().isEmpty());
        QVERIFY(standard.snapshotStore->isReadOnly() && standard.snapshotStore->fileURL().isEmpty());
        QVERIFY(!standard.config.defaultMacAppsOnly);
        standard.journalStore->saveEdits({{demo::deskNotesDocuments().journalKey(),
                                           JournalEdit{QStringLiteral("edited"), JournalStatus::expected,
                                                       ReviewDateEdit::clear()}}});
        // The store has no file, so an edit that survives this load was kept in memory.
        standard.journalStore->load();
        QCOMPARE(standard.journalStore->entries().value(demo::deskNotesDocuments().journalKey()).note,
                 QStringLiteral("edited"));
        standard.snapshotStore->saveBaseline(GrantsView(demo::grants()));
        // The settings behave differently from the journal store: a write is dropped at once and
        // the old value is still read, whereas the journal edit above stays readable.
        standard.defaults->setBool(AppSettings::hideDeletedAppsKey, true);
        QVERIFY(!standard.defaults->boolForKey(AppSettings::hideDeletedAppsKey));
        // An edit, a baseline and a setting have been saved by now, and none of the three files
        // named above may have appeared.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // The user's stored settings are read; four are replaced for the run,
    // and the trust lists are the data set's. Nothing is written back.
    void theSettings_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored on") << true;
        QTest::newRow("stored off") << false;
    }
    // Both stored values are needed to tell a replaced setting from one that merely matches. With
    // true stored, hideDeletedApps must still read false; with false stored,
    // hasCompletedOnboarding must still read true.
    void theSettings()
    {
        QFETCH(bool, stored);
        ActionFixture f;
        // The file must exist before the model starts. Both trust lists name an app that the data
        // set trusts in neither, so a stored list that got through would show below.
        QVERIFY(writePlist(f.defaultsPath(), QVariantMap{{AppSettings::notifyOnNewGrantsKey, stored},
                                                         {AppSettings::advancedActionsEnabledKey, stored},
                                                         {AppSettings::hasCompletedOnboardingKey, stored},
                                                         {AppSettings::hideDeletedAppsKey, stored},
                                                         {AppSettings::showAllPermissionsKey, stored},
                                                         {AppSettings::hideTrustedAppsKey, stored},
                                                         {AppTrust::fullyTrustedAppsKey, QStringList{demo::clipTapKey()}},
                                                         {AppTrust::securityTrustedAppsKey, QStringList{demo::clipTapKey()}}}));
        // Kept as raw bytes, so that even rewriting the same settings in another form would fail
        // the last check.
        const QByteArray before = readAll(f.defaultsPath());
        AppModel &model = screenshotFixture(f)->start();
        // Read as stored.
        QCOMPARE(model.settings()->notifyOnNewGrants(), stored);
        QCOMPARE(model.settings()->advancedActionsEnabled(), stored);
        // Replaced for this run.
        QVERIFY(model.settings()->hasCompletedOnboarding());
        QVERIFY(!model.selection()->isShowingOnboarding());
        QVERIFY(!model.settings()->hideDeletedApps());
        QVERIFY(!model.settings()->hideTrustedApps());
        QVERIFY(!model.settings()->showAllPermissions());
        QVERIFY(!model.selection()->appsHighRiskOnly());
        QVERIFY(model.trust()->fullyTrustedAppKeys().isEmpty());
        QCOMPARE(model.trust()->securityTrustedApps(), QSet<QString>{demo::macroRunnerKey()});
        QCOMPARE(model.settings()->settingsError(), std::nullopt);

        // A setter still takes effect in the running model, as the check of advancedActionsEnabled
        // shows, while the file stays the same byte for byte.
        model.settings()->setAdvancedActionsEnabled(!stored);
        model.settings()->setNotifyOnNewGrants(!stored);
        model.settings()->setHideDeletedApps(true);
        QCOMPARE(model.settings()->advancedActionsEnabled(), !stored);
        QCOMPARE(readAll(f.defaultsPath()), before);
    }

    void appliedAtStart()
    {
        ActionFixture f;
        // The timer is asked for, so its absence below is due to the mode and not to the fixture.
        f.watchTimerRuns = true;
        AppModel &model = screenshotFixture(f)->start();
        // Shown as the model starts: no scan, no timer, no progress.
        QVERIFY(model.scan()->hasScanned());
        QVERIFY(!model.scanning()->isScanning() && !model.scanning()->isShowingScanProgress());
        QVERIFY(!model.scanning()->isScanningApps());
        QVERIFY(!model.findChild<QTimer *>(QStringLiteral("watchTimer")));
        QVERIFY(f.scans->tasks.isEmpty() && f.work->tasks.isEmpty());
        QCOMPARE(model.scan()->result(), demo::scanResult());
        // App Security has its apps at once.
        QCOMPARE(model.scan()->installedApps(), demo::installedApps());
        // The first section picks its example from the start.
        QCOMPARE(model.selection()->selectedAppKey(), std::optional<QString>(demo::screenLensKey()));
        // Asking for the apps again must queue no work and leave the list as it is.
        model.scanning()->scanInstalledApps();
        QVERIFY(f.work->tasks.isEmpty() && !model.scanning()->isScanningApps());
        QCOMPARE(model.scan()->installedApps(), demo::installedApps());
        // Seven of the eight grants: the denied camera grant is not counted here, though it is a
        // row of the report below.
        QCOMPARE(model.scan()->grantedGrants().size(), 7);
        QCOMPARE(model.baseline()->changeMarkers().size(), 5);
        QCOMPARE(model.baseline()->removedGrants(), demo::removedGrants());
        QCOMPARE(model.trust()->trustedAppKeys(), QSet<QString>{demo::backupVaultKey()});
        QCOMPARE(model.trust()->securityTrustedApps(), QSet<QString>{demo::macroRunnerKey()});
        QVERIFY(model.extensions()->extensionGroups().isEmpty());

        // The fictitious apps count as present; the retired one does not.
        QVERIFY(!model.scan()->isMissingAppOrFile(demo::clipTapAccessibility()));
        QVERIFY(model.scan()->isMissingAppOrFile(demo::retiredCaptureScreen()));

        // KeyView's review was due yesterday; its entry moves with the clock.
        const JournalEntry keyView = model.journal()->entry(demo::keyViewInput());
        QCOMPARE(keyView.status, JournalStatus::reviewLater);
        QVERIFY(keyView.isReviewDue(f.clock, QTimeZone::utc()));
        QCOMPARE(model.journal()->entry(demo::retiredCaptureScreen()).status, JournalStatus::removeSoon);

        // Every displayed grant, the refused one included, is a report row.
        QVERIFY(model.reportExport()->markdownReport().contains(QLatin1String("- Rows: 8\n")));
        QVERIFY(model.reportExport()->markdownReport().contains(QLatin1String("| Old Webcam Utility | example.demo.OldWebcamUtility | Camera | 2026-06-10 |")));

        // A second showing yields the same lists; only the journal's dates move.
        const auto markers = model.baseline()->changeMarkers();
        // Entries left over from the start would now be an hour behind the clock. The checks at
        // the end therefore pass only if Refresh dates them anew, with the review date again one
        // day before the new time.
        f.clock = f.clock.addSecs(3600);
        model.scanning()->refresh(true);
        QVERIFY(f.scans->tasks.isEmpty() && f.work->tasks.isEmpty());
        QVERIFY(!model.scanning()->isScanning());
        QCOMPARE(model.baseline()->changeMarkers(), markers);
        QCOMPARE(model.baseline()->removedGrants(), demo::removedGrants());
        QCOMPARE(model.scan()->result(), demo::scanResult());
        QCOMPARE(model.scan()->installedApps(), demo::installedApps());
        QCOMPARE(model.journal()->entry(demo::keyViewInput()).updatedAt, f.clock);
        QCOMPARE(*model.journal()->entry(demo::keyViewInput()).reviewDate, f.clock.addDays(-1));
    }

    // Each Refresh shows the data set again and picks the shown section's
    // example, undoing whatever was changed since.
    void refreshDiscardsChanges_data()
    {
        QTest::addColumn<bool>("rescanApps");
        QTest::newRow("Refresh") << true;
        QTest::newRow("Scan Again, or after an action") << false;
    }
    void refreshDiscardsChanges()
    {
        QFETCH(bool, rescanApps);
        ActionFixture f;
        AppModel &model = screenshotFixture(f)->start();
        // The section comes first because choosing one empties the search and picks that section's
        // example, which would undo the next two lines.
        model.selection()->setViewMode(SidebarItem::highRisk);
        model.selection()->setSearchText(QStringLiteral("Desk"));
        // This is not the section's example, so the check after Refresh can see the selection move
        // to clipTapGrantID.
        model.selection()->setSelectedGrantID(demo::deskNotesDocuments().id());
        model.journal()->updateNote(QStringLiteral("edited"), demo::backupVaultFullDisk().id());
        model.baseline()->markReviewed();
        // The save ends later, in the event loop. Waiting for it here, and for the trust lists
        // below, keeps a late save from mixing with the Refresh.
        QTRY_VERIFY(!model.baseline()->isSaving());
        // The toggles go both ways: the first and third remove an app that is trusted from the
        // start, and the second adds one to an empty list. Refresh has to undo both kinds.
        model.trust()->toggleTrust(demo::backupVaultKey());
        model.trust()->toggleFullyTrust(demo::deskNotesKey());
        model.trust()->toggleSecurityTrust(demo::macroRunnerKey());
        QTRY_VERIFY(model.trust()->isSaved());
        model.lists()->securityCheckup()->setQuery(QStringLiteral("Desk"));
        // The markers must be gone first, or finding them again after Refresh would prove nothing.
        QVERIFY(model.baseline()->changeMarkers().isEmpty());

        model.scanning()->refresh(rescanApps);
        QVERIFY(f.scans->tasks.isEmpty() && f.work->tasks.isEmpty());
        QCOMPARE(model.selection()->viewMode(), SidebarItem::highRisk);
        QCOMPARE(model.selection()->searchText(), QString());
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(demo::clipTapGrantID()));
        // Polled because the baseline may settle only after refresh() has returned.
        QTRY_COMPARE(model.baseline()->changeMarkers(), demo::changeMarkers());
        QTRY_COMPARE(model.baseline()->removedGrants(), demo::removedGrants());
        QCOMPARE(model.journal()->journalEntries(), demo::journalEntries(f.clock));
        QCOMPARE(model.trust()->trustedAppKeys(), QSet<QString>{demo::backupVaultKey()});
        QVERIFY(model.trust()->fullyTrustedAppKeys().isEmpty());
        QCOMPARE(model.trust()->securityTrustedApps(), QSet<QString>{demo::macroRunnerKey()});
        QCOMPARE(model.scan()->installedApps(), demo::installedApps());
        // App Security's own search is emptied as the shared one is.
        QCOMPARE(model.lists()->securityCheckup()->query(), QString());
        // With the query emptied there is one row for each installed app. The cast is needed
        // because QCOMPARE wants both sides of the same type.
        QCOMPARE(model.lists()->securityCheckup()->rows()->rowCount(), int(demo::installedApps().size()));
    }

    // The signature of a data set's app is the data set's, wherever it is
    // asked for (App Security reads the apps, the detail panes the checks);
    // any other path is checked as the services check it.
    void signaturesAreTheDataSets()
    {
        ActionFixture f;
        // The text marks this verdict as the fixture's, so it would stand out if it turned up for
        // one of the data set's apps.
        const CodeSignature checked{CodeSignature::Trust::apple, QStringLiteral("Checked")};
        f.signatureCheck = [checked](const QString &) { return checked; };
        AppModel &model = screenshotFixture(f)->start();
        QHash<QString, CodeSignature> expected;
        for (const InstalledApp &app : demo::installedApps()) {
            model.signatures()->load(app.path);
            expected.insert(app.path, app.signature);
        }
        const QString other = QStringLiteral("/Applications/Elsewhere.app");
        model.signatures()->load(other);
        expected.insert(other, checked);
        // Runs the queued check before the verdicts are read. Comparing the whole hash also
        // catches a verdict for a path nobody asked about.
        f.finishWork();
        QCOMPARE(model.signatures()->verdicts(), expected);
        QCOMPARE(model.signatures()->verdicts().value(*demo::screenLens().path).trust, CodeSignature::Trust::invalid);
    }

    // The second column is the name of a Qt property of the selection, read by name, so the
    // compiler cannot catch a misspelling; it would read as an empty string and fail against the
    // value. An empty name means there is no example to check.
    void preselectionPerSection_data()
    {
        QTest::addColumn<SidebarItem>("section");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::newRow("apps") << SidebarItem::apps << "selectedAppKey" << demo::screenLensKey();
        QTest::newRow("permissions") << SidebarItem::permissions << "selectedPermissionService"
                                     << "kTCCServiceAccessibility";
        QTest::newRow("recent changes") << SidebarItem::recentChanges << "selectedGrantID" << demo::screenLensGrantID();
        QTest::newRow("needs attention") << SidebarItem::needsAttention << "selectedGrantID"
                                         << demo::retiredCaptureGrantID();
        QTest::newRow("high risk") << SidebarItem::highRisk << "selectedGrantID" << demo::clipTapGrantID();
        QTest::newRow("trusted") << SidebarItem::trusted << "selectedTrustedAppKey" << demo::backupVaultKey();
        // Sections without an example only empty the search.
        QTest::newRow("security checkup") << SidebarItem::securityCheckup << "" << "";
        QTest::newRow("settings") << SidebarItem::settings << "" << "";
    }
    void preselectionPerSection()
    {
        QFETCH(SidebarItem, section);
        QFETCH(QString, property);
        QFETCH(QString, value);
        ActionFixture f;
        AppModel &model = screenshotFixture(f)->start();
        // Gives the change of section something to empty; without it the search check would pass
        // by itself.
        model.selection()->setSearchText(QStringLiteral("typed"));
        model.selection()->setViewMode(section);
        if (!property.isEmpty())
            QCOMPARE(model.selection()->property(property.toLatin1()).toString(), value);
        QCOMPARE(model.selection()->searchText(), QString());
        // The preselected grant is one the model shows.
        if (property == QLatin1String("selectedGrantID"))
            QVERIFY(model.selectedGrantDetail()->hasGrant());
    }

    // Unlike theSettings, this starts with no settings file, so the test can ask that neither the
    // file nor the support folder is ever created.
    void writesNothing()
    {
        ActionFixture f;
        AppModel &model = screenshotFixture(f)->start();
        model.settings()->setAdvancedActionsEnabled(true);
        model.trust()->toggleTrust(demo::clipTapKey());
        model.trust()->toggleFullyTrust(demo::deskNotesKey());
        model.trust()->toggleSecurityTrust(demo::installedApps().first().securityKey());
        model.journal()->updateNote(QStringLiteral("edited"), demo::clipTapAccessibility().id());
        model.baseline()->markReviewed();
        QTRY_VERIFY(!model.baseline()->isSaving());
        // Shows that the edit reached the model, so the missing files below mean that it was not
        // written, not that nothing happened.
        QCOMPARE(model.journal()->entry(demo::clipTapAccessibility()).note, QStringLiteral("edited"));
        model.scanning()->refresh(true);
        QCOMPARE(model.journal()->entry(demo::clipTapAccessibility()).note, QString());
        QVERIFY(!QFile::exists(f.defaultsPath()));
        QVERIFY(!QFile::exists(f.supportFolder()));
        QVERIFY(f.notices->authorizationRequests.isEmpty() && f.notices->posted.isEmpty());
    }
};

// Runs with a QCoreApplication only: the waiting macros have their event loop, but code tested
// here must not need windows or pixmaps.
QTEST_GUILESS_MAIN(ScreenshotDataTest)
#include "tst_screenshotdata.moc"
