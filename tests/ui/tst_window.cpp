/*
 * Drives the application's Qt Quick window against a scripted model and checks that view and model
 * stay in step. Each window test builds a ModelFixture, starts a model from it and puts a Ui over
 * that model, then alternates between changing something (a click, a key press or a model call)
 * and settling the window before it looks up items by object name or visible text. The fixture is
 * declared before the Ui and so is destroyed after it, which keeps the model alive for as long as
 * the window uses it. Scans and background work wait in runners held by the fixture until a test
 * releases them, so the states in between can be examined. Data-driven tests repeat one body over
 * several editions, sections or scan issues.
 */
#include "UiHarness.h"

#include <QPointer>
#include <QSignalSpy>

using namespace qm;
using namespace qm::test;

namespace {

// This text and deniedAdvice also serve as a lookup key: issueBarRows rebuilds a row's object name
// from the two, joined by '|'.
const QString deniedMessage = QStringLiteral("Authorization denied while reading TCC.db.");
const QString deniedAdvice = QStringLiteral("Grant Full Disk Access in System Settings.");

// Only the source differs between two issues made here. That lets issueBarRows pass one for each
// database and expect them to be told in a single row.
ScanIssue denied(const QString &source)
{
    return ScanIssue{source, deniedMessage, deniedAdvice, ScanIssue::Kind::accessDenied};
}

// Changes two settings at once, so a test using it covers both together. The rows called
// noExtensions further down switch extensions off alone.
AppConfigValues appStoreEdition()
{
    AppConfigValues config;
    config.appStoreMode = true;
    config.extensionsEnabled = false;
    return config;
}

// Returns the titles of the visible sidebar rows from top to bottom. The rows are sorted by y so
// that the result does not depend on the order in which the item search finds them. As y is
// relative to an item's parent, the comparison holds only while the rows share one parent.
QStringList sidebarTitles(const Ui &ui)
{
    QList<QQuickItem *> rows = ui.items([](QQuickItem *item) {
        return item->objectName().startsWith(QLatin1String("sidebarRow-")) && item->isVisible();
    });
    std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    QStringList titles;
    for (QQuickItem *row : rows)
        titles << row->property("title").toString();
    return titles;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named after another with _data supplies the
// rows that the other is run with, once per row. Every test makes its own fixture and window, so
// none of them relies on what an earlier one left in a model.
class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initUiTests(); }
    // Qt Test calls this after each test function and after each data row, so the check on
    // warnings falls on the row that has just run rather than on the suite as a whole.
    void cleanup() { QM_VERIFY_NO_WARNINGS(); }

    void windowFrame()
    {
        ModelFixture f;
        Ui ui(f.startScanned());
        QVERIFY(ui.isLoaded());
        QCOMPARE(ui.window()->width(), 1280);
        QCOMPARE(ui.window()->height(), 820);
        QCOMPARE(ui.window()->minimumSize(), QSize(1040, 640));
    }

    void progressUntilTheFirstScanIsApplied()
    {
        ModelFixture f;
        // start() leaves the first scan pending until finishScan(), while startScanned(), used by
        // most tests, returns a model that has already applied one.
        AppModel &model = f.start();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QVERIFY(ui.visibleText(QStringLiteral("Scanning permissions…")));
        QVERIFY(!ui.visibleText(QStringLiteral("Refresh")));
        QVERIFY(!ui.named(QStringLiteral("sidebar")));
        // The first launch's onboarding sheet opens over the progress state.
        QVERIFY(popupOpen(ui, QStringLiteral("onboardingSheet")));

        f.finishScan();
        ui.settle();
        QVERIFY(!ui.visibleText(QStringLiteral("Scanning permissions…")));
        QVERIFY(ui.visibleText(QStringLiteral("Refresh")));
        QVERIFY(ui.named(QStringLiteral("sidebar")));
        QVERIFY(!ui.named(QStringLiteral("issueBar")));
    }

    // The window draws its progress state first; only then is the first scan
    // asked for, and the window waits for it with "Scanning permissions…".
    void firstScanStartsOnceTheWindowIsDrawn()
    {
        ModelFixture f;
        // Set before start(), so the model comes up still awaiting its first scan, with nothing
        // queued in the runner.
        f.firstScanWhenShown = true;
        f.nextScan = ScanResult{QStringLiteral("2026-03-10T12:00:00Z"), {userDb},
                                {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.cam")).at(QStringLiteral("/Applications/Cam.app")).withRank(90)},
                                {}};
        AppModel &model = f.start();
        // The sheet of a first launch would otherwise open over the window here too.
        model.selection()->setIsShowingOnboarding(false);
        QVERIFY(model.scanning()->awaitsFirstScan());
        Ui ui(model);
        QVERIFY(ui.window());
        // Creating the window is not enough to ask for the scan. This has to be checked before the
        // event loop gets the chance to draw a frame.
        QVERIFY(f.scans->tasks.isEmpty());

        // The first frame asks for the scan, which the runner holds.
        QTRY_VERIFY(!f.scans->tasks.isEmpty());
        QVERIFY(!model.scanning()->awaitsFirstScan());
        QCOMPARE(f.scans->tasks.size(), 1);
        ui.frame();
        // scanCount counts scans that have run, not scans asked for: with one task held it is
        // still 0, and it becomes 1 after finishScan().
        QCOMPARE(f.scanCount, 0);
        QVERIFY(ui.visibleText(QStringLiteral("Scanning permissions…")));
        QVERIFY(!ui.named(QStringLiteral("sidebar")));
        // Later frames ask for nothing more.
        ui.frame();
        QCOMPARE(f.scans->tasks.size(), 1);

        f.finishScan();
        ui.settle();
        QCOMPARE(f.scanCount, 1);
        QVERIFY(!ui.visibleText(QStringLiteral("Scanning permissions…")));
        QVERIFY(ui.named(QStringLiteral("sidebar")));
        // findChild searches the model's whole object tree, so this holds only while the timer has
        // the model as an ancestor and carries this object name.
        QVERIFY(model.findChild<QObject *>(QStringLiteral("watchTimer")));
    }

    void sheetClosedByEscapeWritesItsFlagBack()
    {
        ModelFixture f;
        AppModel &model = f.start();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QVERIFY(popupOpen(ui, QStringLiteral("onboardingSheet")));
        ui.key(Qt::Key_Escape);
        // The key press closes the sheet in the view, and the flag in the model has to follow. If
        // it stayed true, the model would still call for a sheet that is no longer there.
        QVERIFY(!model.selection()->isShowingOnboarding());
        QVERIFY(!popupOpen(ui, QStringLiteral("onboardingSheet")));

        // The model opens and closes the sheets; the view follows.
        model.selection()->showCleanupHelp();
        ui.settle();
        QVERIFY(popupOpen(ui, QStringLiteral("cleanupHelpSheet")));
        model.selection()->setIsShowingCleanupHelp(false);
        ui.settle();
        QVERIFY(!popupOpen(ui, QStringLiteral("cleanupHelpSheet")));
    }

    // Every row is scanned with the user database refused. The full page appears only when nothing
    // was found and the edition is not the App Store one; the issue bar appears only when there
    // are grants to show beside it. The App Store row expects neither, just the ordinary layout.
    void windowState_data()
    {
        // The names and types given here must match the QFETCH lines in windowState(), which look
        // each column up by name at run time.
        QTest::addColumn<AppConfigValues>("config");
        QTest::addColumn<bool>("withGrant");
        QTest::addColumn<bool>("fullDiskAccessPage");
        QTest::addColumn<bool>("issueBar");

        QTest::newRow("refused, nothing found") << AppConfigValues{} << false << true << false;
        QTest::newRow("refused, grants found") << AppConfigValues{} << true << false << true;
        QTest::newRow("App Store edition, refused, nothing found") << appStoreEdition() << false << false << false;
    }

    void windowState()
    {
        QFETCH(AppConfigValues, config);
        QFETCH(bool, withGrant);
        QFETCH(bool, fullDiskAccessPage);
        QFETCH(bool, issueBar);

        ModelFixture f(config);
        const QList<Grant> grants{TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(QStringLiteral("/x")).withRank(90)};
        // The empty list spells out its type because both branches of the conditional need a
        // common one, and bare braces have none.
        Ui ui(f.startScanned(withGrant ? grants : QList<Grant>{}, {denied(userDb)}));
        QVERIFY(ui.isLoaded());
        ui.settle();
        // The lookups return null when nothing matches, so comparing with nullptr gives a bool to
        // set against the row. For "refused, grants found" the page is expected to be absent,
        // hence the sidebar, the action bar and the issue bar are all expected to be present.
        QCOMPARE(ui.visibleText(QStringLiteral("Full Disk Access needed")) != nullptr, fullDiskAccessPage);
        QCOMPARE(ui.named(QStringLiteral("sidebar")) != nullptr, !fullDiskAccessPage);
        QCOMPARE(ui.named(QStringLiteral("actionBar")) != nullptr, !fullDiskAccessPage);
        QCOMPARE(ui.named(QStringLiteral("issueBar")) != nullptr, issueBar);
    }

    void scanAgainRescansOnlyPermissions()
    {
        ModelFixture f;
        AppModel &model = f.startScanned({}, {denied(userDb)});
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        // startScanned() has already run scans, so the counts are remembered here and only the
        // difference is checked: one more permission scan and no further app scan. Refresh differs
        // in starting both, as actionBarFollowsScans shows.
        const int scans = f.scanCount;
        const int appScans = f.appScanCount;
        ui.click(ui.visibleText(QStringLiteral("Scan Again")));
        QVERIFY(model.scanning()->isScanning());
        // The click has only queued the scan. The test relies on the held task taking up nextScan
        // when finishScan() runs it, so the issues must be cleared between the two.
        f.nextScan.issues.clear();
        f.finishScan();
        ui.settle();
        QCOMPARE(f.scanCount, scans + 1);
        QCOMPARE(f.appScanCount, appScans);
        // Access given: the next applied scan brings the main layout.
        QVERIFY(!ui.visibleText(QStringLiteral("Full Disk Access needed")));
        QVERIFY(ui.named(QStringLiteral("sidebar")));
    }

    // Three issues go in: two refusals with the same text but different sources, and one unrelated
    // problem without advice. Two summaries are expected to come out.
    void issueBarRows()
    {
        ModelFixture f;
        const QList<Grant> grants{TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(QStringLiteral("/x")).withRank(90)};
        const ScanIssue location{QStringLiteral("/var/db/locationd/clients.plist"),
                                 QStringLiteral("Location data couldn't be read."), std::nullopt};
        AppModel &model = f.startScanned(grants, {denied(userDb), denied(systemDb), location});
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();

        QQuickItem *bar = ui.named(QStringLiteral("issueBar"));
        QVERIFY(bar);
        QVERIFY(ui.named(QStringLiteral("accessRow")));
        QVERIFY(ui.visibleText(QStringLiteral("Open Full Disk Access")));
        // The tolerance leaves room for rounding of the stored colour: in 8 bits, 0.16 becomes
        // 41/255, about 0.161. With store errors alone the bar is opaque instead, as
        // issueBarForStoreErrorsAlone checks.
        QVERIFY(qAbs(bar->property("color").value<QColor>().alphaF() - 0.16) < 0.01);

        // Both refused databases are told once, with the advice about this app.
        const auto deniedRows = ui.items([](QQuickItem *item) {
            // The name is made of message and advice without the source, so both refusals would
            // match it; finding one row therefore proves that they were merged. The name keeps the
            // advice as the scan gave it, although the row displays a different sentence.
            return item->isVisible() && item->objectName() == QStringLiteral("issue-") + deniedMessage + u'|' + deniedAdvice;
        });
        QCOMPARE(deniedRows.size(), 1);
        QVERIFY(ui.visibleText(QStringLiteral("Grant Full Disk Access to Quillmere, then quit and reopen it.")));
        QVERIFY(!ui.visibleText(deniedAdvice));
        const auto tips = ui.items([](QQuickItem *item) { return item->objectName() == QLatin1String("sourcesTip"); });
        // One tip belongs to the merged refusals and one to the location issue. The first lists
        // systemDb before userDb although the issues were passed the other way round, so the order
        // of the sources does not follow the order of arrival.
        QCOMPARE(tips.size(), 2);
        QCOMPARE(tips.first()->property("text").toString(), systemDb + u'\n' + userDb);
        QVERIFY(ui.visibleText(QStringLiteral("Location data couldn't be read.")));

        ui.click(ui.visibleText(QStringLiteral("Open Full Disk Access")));
        // The fixture's workspace records what was opened. Only the fact that something was opened
        // is checked, not which address.
        QVERIFY(!f.workspace->opened.isEmpty());

        // Store errors follow the summaries, journal first.
        // A journal file that cannot be read, read again.
        QVERIFY(QDir().mkpath(f.supportFolder()));
        QFile journalFile(f.journalPath());
        // A lone brace is unfinished JSON, so the file exists but cannot be parsed. write()
        // returns the number of bytes taken, which is 1 here. The support folder is created first
        // because QFile does not create missing directories.
        QVERIFY(journalFile.open(QIODevice::WriteOnly) && journalFile.write("{") == 1);
        // Closing flushes the buffered byte to disk. Without it, load() could find an empty file.
        journalFile.close();
        model.journal()->load();
        QVERIFY(model.journal()->journalError().has_value());
        ui.settle();
        QQuickItem *journal = ui.named(QStringLiteral("journalErrorLine"));
        QVERIFY(journal);
        // A scan with issues is not compared with the baseline: no baseline error beside them.
        QVERIFY(!ui.named(QStringLiteral("snapshotErrorLine")));
        // The two items may sit in different parents, so their positions are compared in scene
        // coordinates. The check is retried because the layout may need more frames to place the
        // new line.
        QTRY_VERIFY(tips.last()->mapToScene({}).y() < journal->mapToScene({}).y());
    }

    // Without scan issues, a baseline that cannot be read is said below the journal's error.
    void journalErrorAboveBaselineError()
    {
        ModelFixture f;
        AppModel &model = f.startScanned();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        QVERIFY(QDir().mkpath(f.supportFolder()));
        for (const QString &path : {f.journalPath(), f.baselinePath()}) {
            // The file goes out of scope at the end of each pass, which closes and flushes it, so
            // both files are complete before the stores read them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("{") == 1);
        }
        model.journal()->load();
        model.baseline()->compare();
        QVERIFY(model.journal()->journalError().has_value());
        // The journal's error is there as soon as load() returns, but the comparison may report
        // later, so this one is waited for.
        QTRY_VERIFY(model.baseline()->snapshotError().has_value());
        ui.settle();
        QQuickItem *journal = ui.named(QStringLiteral("journalErrorLine"));
        QQuickItem *snapshot = ui.named(QStringLiteral("snapshotErrorLine"));
        QVERIFY(journal && snapshot);
        QTRY_VERIFY(journal->mapToScene({}).y() < snapshot->mapToScene({}).y());
    }

    void issueBarForStoreErrorsAlone()
    {
        ModelFixture f;
        AppModel &model = f.startScanned();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        // Shows that the bar found later is there because of the store error and not because of
        // the scan.
        QVERIFY(!ui.named(QStringLiteral("issueBar")));
        // A baseline that cannot be read.
        QVERIFY(QDir().mkpath(f.supportFolder()));
        QFile baseline(f.baselinePath());
        QVERIFY(baseline.open(QIODevice::WriteOnly) && baseline.write("{") == 1);
        baseline.close();
        model.baseline()->compare();
        QTRY_VERIFY(model.baseline()->snapshotError().has_value());
        ui.settle();
        QQuickItem *bar = ui.named(QStringLiteral("issueBar"));
        QVERIFY(bar);
        QVERIFY(!ui.named(QStringLiteral("accessRow")));
        QVERIFY(ui.named(QStringLiteral("snapshotErrorLine")));
        QVERIFY(!ui.named(QStringLiteral("journalErrorLine")));
        // Opaque, unlike the translucent bar of issueBarRows, which has the row about access in
        // it. The float literal matches the type of alphaF().
        QCOMPARE(bar->property("color").value<QColor>().alphaF(), 1.0f);
        // Mark Reviewed writes a baseline that can be read.
        model.baseline()->markReviewed();
        // The baseline is saved in the background. Looking at the error before the save has ended
        // could still show the old one.
        QTRY_VERIFY(!model.baseline()->isSaving());
        QVERIFY(!model.baseline()->snapshotError().has_value());
        ui.settle();
        // The baseline error was the bar's only line, so the whole bar goes with it.
        QVERIFY(!ui.named(QStringLiteral("issueBar")));
    }

    void actionBarFollowsScans()
    {
        ModelFixture f;
        AppModel &model = f.startScanned();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QQuickItem *refresh = ui.named(QStringLiteral("refreshButton"));
        QVERIFY(refresh && refresh->isEnabled());
        QVERIFY(!ui.named(QStringLiteral("scanIndicator")));
        // Remembered so that the export button can be shown not to move when the scan indicator
        // appears.
        const qreal exportX = ui.named(QStringLiteral("exportButton"))->x();

        ui.click(refresh);
        QVERIFY(model.scanning()->isScanning());
        // Refresh starts a permission scan and an app scan. They wait in separate runners, f.scans
        // and f.work, so the test can end one while the other is still going.
        QVERIFY(model.scanning()->isScanningApps());
        QVERIFY(!refresh->isEnabled());
        QVERIFY(ui.named(QStringLiteral("scanIndicator")));
        QCOMPARE(ui.named(QStringLiteral("exportButton"))->x(), exportX);
        QVERIFY(ui.named(QStringLiteral("exportButton"))->isEnabled());

        // Either scan alone keeps it disabled.
        f.scans->runAll();
        // Results that the finished tasks post back to the main thread reach the model only when
        // its events are processed.
        QCoreApplication::processEvents();
        ui.settle();
        QVERIFY(!model.scanning()->isScanning());
        QVERIFY(model.scanning()->isScanningApps());
        QVERIFY(!refresh->isEnabled());
        f.work->runAll();
        QCoreApplication::processEvents();
        ui.settle();
        QVERIFY(refresh->isEnabled());
        // Gone, not hidden: a hidden indicator still fading out draws frames.
        QVERIFY(!ui.named(QStringLiteral("scanIndicator"), false));
    }

    void exportGoesThroughTheSaveDialog()
    {
        ModelFixture f;
        AppModel &model = f.startScanned();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        // The dialog can be found before it is opened, so one lookup serves both rounds below.
        QObject *dialog = ui.popup(QStringLiteral("saveDialog"));
        QVERIFY(dialog);

        ui.click(ui.named(QStringLiteral("exportButton")));
        QVERIFY(f.savePanel->isOpen());
        QVERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("chosenFile").toUrl(),
                 QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/Quillmere Report.md")));
        // cancel and save are called by name through the meta-object, so the compiler does not
        // check the spelling. It is the assertions after each call that show it took effect.
        QMetaObject::invokeMethod(dialog, "cancel");
        ui.settle();
        QVERIFY(!f.savePanel->isOpen());
        // Cancelling is silent, whereas saving posts a message and so opens the alert.
        QVERIFY(!model.statusMessage()->message().has_value());

        ui.click(ui.named(QStringLiteral("exportButton")));
        const QString target = QDir::homePath() + QStringLiteral("/Quillmere Report.md");
        QMetaObject::invokeMethod(dialog, "save");
        ui.settle();
        QVERIFY(QFile::exists(target));
        // The expected value is wrapped in an optional to give QCOMPARE the same type on both
        // sides.
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("Report exported.")));
        QVERIFY(popupOpen(ui, QStringLiteral("actionAlert")));
    }

    void confirmingRunsThePendingAction()
    {
        ModelFixture f;
        const QString app = f.home.filePath(QStringLiteral("Applications/Old.app"));
        // The app is a real directory in the fixture's home, so confirming has something on disk
        // to act on. Tests that cancel never get that far and make do with /x.
        QVERIFY(QDir().mkpath(app));
        const Grant grant = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("old")).at(app).withRank(90);
        AppModel &model = f.startScanned({grant});
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        model.confirmedActions()->requestMoveToTrash(grant.id());
        ui.settle();
        QVERIFY(popupOpen(ui, QStringLiteral("confirmationDialog")));
        ui.click(ui.visibleText(QStringLiteral("Move to Trash")));
        // Confirming takes the pending action away, and the dialog goes with it.
        QVERIFY(!model.confirmedActions()->pendingAction().has_value());
        QVERIFY(!popupOpen(ui, QStringLiteral("confirmationDialog")));
        // Whatever the outcome, it is told in the alert.
        QVERIFY(model.statusMessage()->message().has_value());
        QVERIFY(popupOpen(ui, QStringLiteral("actionAlert")));
    }

    // The button depends on the list of issues as the scan delivered it, not on what the issue bar
    // shows. The second row uses an issue that is not a refusal, to show that any issue disables
    // the button. The third also expects the export button to be absent in the App Store edition.
    void markReviewedFollowsTheRawIssues_data()
    {
        QTest::addColumn<AppConfigValues>("config");
        QTest::addColumn<QList<ScanIssue>>("issues");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("exportShown");

        QTest::newRow("clean scan") << AppConfigValues{} << QList<ScanIssue>{} << true << true;
        QTest::newRow("any issue") << AppConfigValues{}
                                   << QList<ScanIssue>{{userDb, QStringLiteral("Database not found."), std::nullopt}}
                                   << false << true;
        // The issue bar leaves this one out, yet it still disables the button.
        QTest::newRow("App Store edition, refused") << appStoreEdition() << QList<ScanIssue>{denied(systemDb)}
                                                    << false << false;
    }

    void markReviewedFollowsTheRawIssues()
    {
        QFETCH(AppConfigValues, config);
        QFETCH(QList<ScanIssue>, issues);
        QFETCH(bool, enabled);
        QFETCH(bool, exportShown);

        ModelFixture f(config);
        const QList<Grant> grants{TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(QStringLiteral("/x")).withRank(90)};
        Ui ui(f.startScanned(grants, issues));
        QVERIFY(ui.isLoaded());
        ui.settle();
        QCOMPARE(ui.named(QStringLiteral("markReviewedButton"))->isEnabled(), enabled);
        QCOMPARE(ui.named(QStringLiteral("exportButton")) != nullptr, exportShown);
        // Confirms for the App Store row that the refusal really is left out of the bar, so the
        // disabled button can only come from the unfiltered issues.
        if (config.appStoreMode)
            QVERIFY(!ui.named(QStringLiteral("issueBar")));
    }

    // The lists are compared as a whole, so order counts as much as content: ten sections in full,
    // nine without extensions, eight in the App Store edition. That edition also lacks "High risk"
    // and puts "App Security" first, which makes it the section expected to be selected.
    void sidebarSectionsPerEdition_data()
    {
        QTest::addColumn<AppConfigValues>("config");
        QTest::addColumn<QStringList>("titles");

        const QString apps = QStringLiteral("Apps"), permissions = QStringLiteral("Permissions"),
                      security = QStringLiteral("App Security"), extensions = QStringLiteral("Extensions"),
                      recent = QStringLiteral("Recent changes"), attention = QStringLiteral("Needs attention"),
                      high = QStringLiteral("High risk"), trusted = QStringLiteral("Trusted"),
                      learn = QStringLiteral("Learn"), settings = QStringLiteral("Settings");
        AppConfigValues noExtensions;
        noExtensions.extensionsEnabled = false;
        QTest::newRow("full") << AppConfigValues{}
                              << QStringList{apps, permissions, security, extensions, recent, attention, high, trusted,
                                             learn, settings};
        QTest::newRow("without extensions")
            << noExtensions
            << QStringList{apps, permissions, security, recent, attention, high, trusted, learn, settings};
        QTest::newRow("App Store") << appStoreEdition()
                                   << QStringList{security, apps, permissions, recent, attention, trusted, learn, settings};
    }

    void sidebarSectionsPerEdition()
    {
        QFETCH(AppConfigValues, config);
        QFETCH(QStringList, titles);
        ModelFixture f(config);
        Ui ui(f.startScanned());
        QVERIFY(ui.isLoaded());
        ui.settle();
        QCOMPARE(sidebarTitles(ui), titles);
        // The first section of the edition is the selected one.
        const auto selected = ui.items([](QQuickItem *item) {
            // Visibility is not asked for here, unlike in sidebarTitles(), so a hidden row still
            // marked as selected would raise the count above one.
            return item->objectName().startsWith(QLatin1String("sidebarRow-")) && item->property("selected").toBool();
        });
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first()->property("title").toString(), titles.first());
    }

    void sidebarSelection()
    {
        ModelFixture f;
        AppModel &model = f.startScanned();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        ui.click(ui.named(QStringLiteral("sidebarRow-permissions")));
        QCOMPARE(model.selection()->viewMode(), SidebarItem::permissions);

        // Picking the current row again writes nothing.
        QSignalSpy spy(model.selection(), &Selection::viewModeChanged);
        ui.click(ui.named(QStringLiteral("sidebarRow-permissions")));
        QCOMPARE(spy.count(), 0);

        // The sidebar follows a change made elsewhere.
        model.selection()->setViewMode(SidebarItem::learn);
        ui.settle();
        QVERIFY(ui.named(QStringLiteral("sidebarRow-learn"))->property("selected").toBool());
        QVERIFY(!ui.named(QStringLiteral("sidebarRow-permissions"))->property("selected").toBool());
    }

    void searchFieldOverItsSections_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("searchable");
        // Covers ten sections, half of them searchable. The names are the raw values that
        // Sidebar::fromRawValue() accepts, and they also form the end of each pane's object name.
        const std::pair<const char *, bool> rows[] = {
            {"apps", true}, {"permissions", true}, {"recentChanges", true}, {"needsAttention", true},
            {"highRisk", true}, {"securityCheckup", false}, {"extensions", false}, {"trusted", false},
            {"learn", false}, {"settings", false},
        };
        for (const auto &[section, searchable] : rows)
            QTest::newRow(section) << QString::fromLatin1(section) << searchable;
    }

    void searchFieldOverItsSections()
    {
        QFETCH(QString, section);
        QFETCH(bool, searchable);
        ModelFixture f;
        AppModel &model = f.startScanned();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        // The result is dereferenced at once, so every name in the table must be one that
        // fromRawValue() knows.
        model.selection()->setViewMode(*Sidebar::fromRawValue(section));
        ui.settle();
        QCOMPARE(ui.named(QStringLiteral("sharedSearch")) != nullptr, searchable);
        QVERIFY(ui.named(QStringLiteral("pane-") + section));
    }

    void searchTextStaysWithTheModel()
    {
        ModelFixture f;
        AppModel &model = f.startScanned();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QQuickItem *input = ui.named(QStringLiteral("searchInput"));
        QVERIFY(!ui.named(QStringLiteral("searchClear")));
        // keyClick() sends its keys to the window, which hands them to the item with active focus.
        // Without this line the text would not be sure to reach the field.
        input->forceActiveFocus();
        QTest::keyClick(ui.window(), Qt::Key_Space);
        ui.settle();
        // One space is text: the clear button shows, and nothing is trimmed.
        QCOMPARE(model.selection()->searchText(), QStringLiteral(" "));
        QVERIFY(ui.named(QStringLiteral("searchClear")));
        // Typed one key at a time after the space already entered, so the model ends up with "
        // cam", its leading space kept.
        for (const char c : {'c', 'a', 'm'})
            QTest::keyClick(ui.window(), c);
        ui.settle();
        QCOMPARE(model.selection()->searchText(), QStringLiteral(" cam"));

        model.selection()->setViewMode(SidebarItem::learn);
        ui.settle();
        QVERIFY(!ui.named(QStringLiteral("sharedSearch")));
        model.selection()->setViewMode(SidebarItem::apps);
        ui.settle();
        // The field was gone while Learn was shown, so it is looked up again instead of using the
        // earlier pointer. The text it shows now has come back from the model.
        QCOMPARE(ui.named(QStringLiteral("searchInput"))->property("text").toString(), QStringLiteral(" cam"));

        ui.click(ui.named(QStringLiteral("searchClear")));
        QCOMPARE(model.selection()->searchText(), QString());
        QVERIFY(!ui.named(QStringLiteral("searchClear")));
    }

    void eachSectionGetsAFreshPane()
    {
        ModelFixture f;
        AppModel &model = f.startScanned();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        // A QPointer turns null when its item is deleted, so it can be tested later even if the
        // pane is gone by then.
        QPointer<QQuickItem> first = ui.named(QStringLiteral("pane-apps"));
        QVERIFY(first);
        model.selection()->setViewMode(SidebarItem::learn);
        ui.settle();
        model.selection()->setViewMode(SidebarItem::apps);
        ui.settle();
        QQuickItem *second = ui.named(QStringLiteral("pane-apps"));
        QVERIFY(second);
        // Either the first pane has been deleted or it still exists and is a different object.
        // Comparing plain addresses would not do, since a new item may be given the memory of a
        // deleted one.
        QVERIFY(first.isNull() || first.data() != second);
    }

    // A pane the window leaves is deleted once the next one is drawn, and the
    // backdrop under it with it: whatever sections were shown, one backdrop
    // is left, exactly under the pane shown.
    void aLeftPaneGoesWithItsBackdrop()
    {
        ModelFixture f;
        AppModel &model = f.startScanned();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        const auto backdrops = [&ui] {
            return ui.items([](QQuickItem *item) { return item->objectName() == QLatin1String("paneBackdrop"); });
        };
        QPointer<QQuickItem> firstPane = ui.named(QStringLiteral("pane-apps"));
        // value(0) gives null for an empty list, where first() may not be called, so a missing
        // backdrop ends in the check below.
        QPointer<QQuickItem> firstBackdrop = backdrops().value(0);
        QVERIFY(firstPane && firstBackdrop);
        // The route passes through Apps again and ends on another section. Starting from Apps,
        // four switches show five panes in all, so if backdrops stayed behind there would be five
        // of them instead of one.
        for (SidebarItem section : {SidebarItem::learn, SidebarItem::settings, SidebarItem::apps, SidebarItem::trusted}) {
            model.selection()->setViewMode(section);
            ui.settle();
        }
        // The pane is deleted some time after the switch, so its end is waited for rather than
        // expected at once.
        QTRY_VERIFY(firstPane.isNull());
        QTRY_VERIFY(firstBackdrop.isNull());
        const QList<QQuickItem *> left = backdrops();
        QCOMPARE(left.size(), 1);
        QQuickItem *pane = ui.named(QStringLiteral("pane-trusted"));
        QVERIFY(pane);
        // Both rectangles are taken to scene coordinates, so they can be compared whatever parents
        // the two items have.
        QCOMPARE(left.first()->mapRectToScene(left.first()->boundingRect()), pane->mapRectToScene(pane->boundingRect()));
        QVERIFY(left.first()->z() < pane->z());
    }

    // A section the edition leaves out is never shown, however it is asked
    // for: the pane shown stays, and none is made for it even for a moment.
    void sectionOutsideTheEditionShowsNoPane_data()
    {
        QTest::addColumn<AppConfigValues>("config");
        QTest::addColumn<QString>("section");
        AppConfigValues noExtensions;
        noExtensions.extensionsEnabled = false;
        QTest::newRow("extensions switched off") << noExtensions << QStringLiteral("extensions");
        QTest::newRow("high risk, App Store edition") << appStoreEdition() << QStringLiteral("highRisk");
    }

    void sectionOutsideTheEditionShowsNoPane()
    {
        QFETCH(AppConfigValues, config);
        QFETCH(QString, section);
        ModelFixture f(config);
        AppModel &model = f.startScanned();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.click(ui.named(QStringLiteral("sidebarRow-permissions")));
        ui.settle();
        QVERIFY(ui.named(QStringLiteral("pane-permissions")));
        QQuickItem *paneLoader = ui.named(QStringLiteral("sectionPane"));
        QVERIFY(paneLoader);
        // Uses the string form of the signal because the loader is held as a plain QQuickItem,
        // which does not declare itemChanged. The spy is in place before the attempt, so a pane
        // that was made and dropped again would still be counted.
        QSignalSpy replaced(paneLoader, SIGNAL(itemChanged()));

        QVERIFY(!ui.named(QStringLiteral("sidebarRow-") + section));
        // Goes through the property system with the section's raw name, not through setViewMode(),
        // so the refusal has to hold on this path too.
        model.selection()->setProperty("viewMode", section);
        ui.settle();
        // The write leaves no trace: the model still names the section chosen by the click above.
        QCOMPARE(model.selection()->property("viewMode").toString(), QStringLiteral("permissions"));
        QCOMPARE(replaced.count(), 0);
        QVERIFY(ui.named(QStringLiteral("pane-permissions")));
        QVERIFY(!ui.named(QStringLiteral("pane-") + section));
    }

    void confirmationDialogCancelledRunsNothing_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("Cancel") << false;
    }

    void confirmationDialogCancelledRunsNothing()
    {
        QFETCH(bool, byEscape);
        ModelFixture f;
        const Grant grant = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(QStringLiteral("/x")).withRank(90);
        AppModel &model = f.startScanned({grant});
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        // Compared again after the dialog closes, to show that cancelling started no new scan.
        const int scans = f.scanCount;

        model.confirmedActions()->requestMoveToTrash(grant.id());
        ui.settle();
        QVERIFY(popupOpen(ui, QStringLiteral("confirmationDialog")));
        // Title and button differ only by the question mark, so each is looked up by its own text.
        QVERIFY(ui.visibleText(QStringLiteral("Move to Trash?")));
        QVERIFY(ui.visibleText(QStringLiteral("Move to Trash")));
        if (byEscape)
            ui.key(Qt::Key_Escape);
        else
            ui.click(ui.visibleText(QStringLiteral("Cancel")));
        // Both ways out must end the same: the pending action is dropped, the dialog is closed and
        // no message is posted, since nothing was done.
        QVERIFY(!model.confirmedActions()->pendingAction().has_value());
        QVERIFY(!popupOpen(ui, QStringLiteral("confirmationDialog")));
        QCOMPARE(f.scanCount, scans);
        QVERIFY(!model.statusMessage()->message().has_value());
    }

    // While tccutil runs the confirmation stays open, says so, and cannot be
    // dismissed; its outcome then replaces it in the alert.
    void confirmationWaitsForTheReset()
    {
        ModelFixture f;
        const Grant grant = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(QStringLiteral("/x")).withRank(90);
        AppModel &model = f.startScanned({grant});
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();

        model.confirmedActions()->requestResetPermission(grant.id());
        ui.settle();
        // The click only queues the reset in f.work. It stays there until runAll() below, which
        // keeps the dialog in its waiting state for the checks in between.
        ui.click(ui.visibleText(QStringLiteral("Disable")));
        ui.settle();
        QVERIFY(model.confirmedActions()->isResetting());
        QVERIFY(popupOpen(ui, QStringLiteral("confirmationDialog")));
        QVERIFY(ui.visibleText(QStringLiteral("Disabling\u2026")));
        // The same key cancels this dialog in confirmationDialogCancelledRunsNothing; here it must
        // change nothing while the reset is pending.
        ui.key(Qt::Key_Escape);
        ui.settle();
        QVERIFY(popupOpen(ui, QStringLiteral("confirmationDialog")));

        f.work->runAll();
        QCoreApplication::processEvents();
        ui.settle();
        QVERIFY(!model.confirmedActions()->isResetting());
        QVERIFY(!popupOpen(ui, QStringLiteral("confirmationDialog")));
        QVERIFY(popupOpen(ui, QStringLiteral("actionAlert")));
    }

    void alertShowsTheMessageAsPlainText()
    {
        ModelFixture f;
        AppModel &model = f.startScanned();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        // The tags and the ampersand would be read as markup by a text item that detects rich
        // text. The message must be shown character for character, since it may contain file or
        // app names.
        const QString message = QStringLiteral("<b>Saved</b> to a & b");
        model.statusMessage()->post(message);
        ui.settle();
        QVERIFY(popupOpen(ui, QStringLiteral("actionAlert")));
        QVERIFY(ui.visibleText(QStringLiteral("Quillmere")));
        QQuickItem *text = ui.visibleText(message);
        QVERIFY(text);
        QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
        ui.click(ui.visibleText(QStringLiteral("OK")));
        QVERIFY(!model.statusMessage()->message().has_value());
        QVERIFY(!popupOpen(ui, QStringLiteral("actionAlert")));

        // Any other close clears it too.
        model.statusMessage()->post(QStringLiteral("Copied"));
        ui.settle();
        ui.key(Qt::Key_Escape);
        QVERIFY(!model.statusMessage()->message().has_value());
    }
};

// The test class is declared in this source file and not in a header, so the code moc generates
// for it has to be included below.
QTEST_MAIN(WindowTest)
#include "tst_window.moc"
