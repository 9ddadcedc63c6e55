/*
 * Checks the security checkup section, which sorts installed apps into three sections by their
 * code signature and the user's own safe marks. Typically a test fills the fixture's
 * installedApps, opens the section and runs f.work by hand, since the scan is only queued and
 * nothing is listed before it has run. After that, input goes through the Ui, and results are read
 * from the drawn items as well as from the model. Rows are named after the app's path, which ties
 * an item to its app. The list follows its data a frame later, so the row and title helpers draw a
 * frame before they look.
 */
#include "UiHarness.h"
#include "UiScenes.h"

#include <QSignalSpy>

using namespace qm;
using namespace qm::test;

namespace {

using Trust = CodeSignature::Trust;

// Builds an app whose path follows from its name: "Editor" gives "/Applications/Editor.app". The
// path names the app's row and is the key of its safe mark when it has no bundle identifier, so
// names within one test must differ. Nothing is created on disk.
InstalledApp installed(const QString &name, const std::optional<QString> &bundleID, Trust trust,
                       const std::optional<QString> &signer = std::nullopt)
{
    return InstalledApp{name, bundleID, QStringLiteral("/Applications/") + name + QStringLiteral(".app"),
                        CodeSignature{trust, signer}};
}

// A missing item reads as empty text. That lets a caller compare an optional item directly with an
// expected empty string, but it also means a missing item and an empty one look the same.
QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

// The list lays out its latest rows at its next frame.
QQuickItem *rowOf(const Ui &ui, const InstalledApp &app)
{
    ui.frame();
    // Null when there is no such row; in a long list that can also mean the list has not made it
    // because it is out of view.
    return ui.named(QStringLiteral("securityRow-") + app.path);
}

// The section a row stands in: needingLook, trustedByYou or identified.
QString sectionOf(const Ui &ui, const InstalledApp &app)
{
    // The row's parent is the list's delegate, whose object name ends in the section. Taking what
    // follows the first dash turns "securitySection-identified" into "identified". A missing row
    // gives an empty string.
    QQuickItem *row = rowOf(ui, app);
    return row ? row->parentItem()->objectName().section(QLatin1Char('-'), 1) : QString();
}

// Reads the heading as drawn, not as the model holds it. Like rowOf it draws a frame first, or the
// heading from before the latest change could be read.
QString sectionTitle(const Ui &ui, const QString &section)
{
    ui.frame();
    return textOf(ui, QStringLiteral("securitySectionTitle-") + section);
}

// Types key by key, so the field handles the input as it would a user's. The text is added to what
// the field holds, which is why callers select everything first when they want to replace it. Each
// character goes through toLatin1, so the text must stay within Latin-1. A failed QVERIFY leaves
// this function only, and the calling test goes on.
void typeInto(const Ui &ui, const QString &searchField, const QString &text)
{
    QQuickItem *input = visibleChild(ui.named(searchField), QStringLiteral("searchInput"));
    QVERIFY(input);
    input->forceActiveFocus();
    for (const QChar c : text)
        QTest::keyClick(ui.window(), c.toLatin1());
    ui.settle();
}

} // namespace

// Each slot sets up its own fixture and window, and cleanup then checks for warnings, including
// those from taking the window down.
class SecurityViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initUiTests(); }
    void cleanup() { QM_VERIFY_NO_WARNINGS(); }

    // The first visit scans, showing both indicators until the list arrives;
    // later visits show the list held without scanning again.
    // The second row is the order a loaded machine can bring about: the
    // 15-second timer has started a scan by the time Refresh is clicked.
    void firstVisitScansOnce_data()
    {
        QTest::addColumn<bool>("tickInFlight");
        QTest::newRow("idle") << false;
        QTest::newRow("timer's scan in flight") << true;
    }
    void firstVisitScansOnce()
    {
        QFETCH(bool, tickInFlight);
        ModelFixture f;
        f.installedApps = {installed(QStringLiteral("Editor"), QStringLiteral("com.ex.editor"), Trust::developerID,
                                     QStringLiteral("Acme Labs"))};
        AppModel &model = f.startScanned();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("securityCheckup"));
        QCOMPARE(f.appScanCount, 0); // the scan runs on the work pool, not here
        // Opening the section is enough to mark the scan as running, though none of it has been
        // carried out yet. The summary and the search stay away until there is a list to sum up or
        // to search.
        QVERIFY(model.scanning()->isScanningApps());
        QVERIFY(ui->visibleText(QStringLiteral("Checking installed apps…")));
        QVERIFY(ui->named(QStringLiteral("securityScanIndicator")));
        QVERIFY(!ui->named(QStringLiteral("securitySummary")));
        QVERIFY(!ui->named(QStringLiteral("securitySearch")));

        // Carries out the queued scan; before this call the count is 0, after it 1.
        f.work->runAll();
        ui->settle();
        QCOMPARE(f.appScanCount, 1);
        QVERIFY(!ui->visibleText(QStringLiteral("Checking installed apps…")));
        QVERIFY(!ui->named(QStringLiteral("securityScanIndicator"), false));
        // The summary is checked in the model and then on screen, which tells a wrong text from
        // one that is not drawn.
        QCOMPARE(model.lists()->securityCheckup()->summary(), QStringLiteral("1 app has an identified developer"));
        QVERIFY(ui->visibleText(QStringLiteral("1 app has an identified developer")));
        QVERIFY(ui->named(QStringLiteral("securitySearch")));
        QCOMPARE(sectionTitle(*ui, QStringLiteral("identified")), QStringLiteral("Identified — 1 with a named developer"));
        QVERIFY(!ui->named(QStringLiteral("securitySection-needingLook")));
        QVERIFY(!ui->named(QStringLiteral("securitySection-trustedByYou")));

        // Leaves the section and comes back, which makes the second visit.
        model.selection()->setViewMode(SidebarItem::apps);
        ui->settle();
        model.selection()->setViewMode(SidebarItem::securityCheckup);
        ui->settle();
        QVERIFY(!model.scanning()->isScanningApps());
        // Would carry out a scan if the second visit had queued one, so the count staying at 1
        // shows that none was.
        f.work->runAll();
        QCOMPARE(f.appScanCount, 1);

        // A refresh from the action bar rescans over the list held: the list
        // stays and only the small indicator shows.
        if (tickInFlight)
            model.scanning()->backgroundRefresh();
        // With the timer's scan under way this request has to wait for it; otherwise it takes
        // effect at once.
        model.scanning()->refresh(true);
        ui->settle();
        if (tickInFlight) {
            // Refresh waits for the timer's scan: the apps too are rescanned
            // only once it has ended.
            QVERIFY(!model.scanning()->isScanningApps());
            // f.scans holds the timer's scan, apart from the app scans in f.work. Ending it lets
            // the waiting refresh begin, so from here on both data rows expect the same.
            f.scans->runAll();
            ui->settle();
        }
        QVERIFY(ui->named(QStringLiteral("securityScanIndicator")));
        QVERIFY(rowOf(*ui, f.installedApps.first()));
        QVERIFY(!ui->visibleText(QStringLiteral("Checking installed apps…")));
        // Finishes what the refresh started. The count becomes 2 in both cases, so the timer's own
        // scan adds no scan of the apps.
        f.finishScan();
        ui->settle();
        QCOMPARE(f.appScanCount, 2);
        QVERIFY(!ui->named(QStringLiteral("securityScanIndicator")));
    }

    void noAppsFoundScansAgainOnTheNextVisit()
    {
        // installedApps stays empty, so the scan ends normally with nothing found. Such a result
        // does not count as a list held: the first visit brings the scan count to 1 and the return
        // to 2.
        ModelFixture f;
        AppModel &model = f.startScanned();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("securityCheckup"));
        f.work->runAll();
        ui->settle();
        QVERIFY(ui->visibleText(QStringLiteral("No apps found to check.")));
        QVERIFY(!ui->named(QStringLiteral("securitySummary")));
        model.selection()->setViewMode(SidebarItem::learn);
        ui->settle();
        model.selection()->setViewMode(SidebarItem::securityCheckup);
        ui->settle();
        f.work->runAll();
        QCOMPARE(f.appScanCount, 2);
    }

    // What each trust class shows: signer line, button and badge, before and
    // after the user's mark, and the section the row stands in.
    void rowsByTrustClass()
    {
        ModelFixture f;
        // This list and the expected one below are matched by index, so an app added here needs
        // its entry at the same place there.
        const QList<InstalledApp> apps{
            installed(QStringLiteral("A Apple"), QStringLiteral("com.ex.a"), Trust::apple, QStringLiteral("Apple")),
            installed(QStringLiteral("B Dev"), QStringLiteral("com.ex.b"), Trust::developerID),
            installed(QStringLiteral("C Dev"), QStringLiteral("com.ex.c"), Trust::developerID, QStringLiteral("Acme")),
            installed(QStringLiteral("D Store"), QStringLiteral("com.ex.d"), Trust::appStore),
            installed(QStringLiteral("E Other"), QStringLiteral("com.ex.e"), Trust::otherSigned),
            installed(QStringLiteral("F Other"), QStringLiteral("com.ex.f"), Trust::otherSigned,
                      QStringLiteral("Some Cert")),
            installed(QStringLiteral("G Unsigned"), QStringLiteral("com.ex.g"), Trust::unsigned_),
            installed(QStringLiteral("H Invalid"), std::nullopt, Trust::invalid),
        };
        f.installedApps = apps;
        AppModel &model = f.startScanned();
        // A stale mark on an app that is identified by now.
        model.trust()->toggleSecurityTrust(QStringLiteral("com.ex.c"));
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("securityCheckup"));
        f.work->runAll();
        ui->settle();

        // The two marked fields are read only for a row that has a button, after it was clicked.
        // For the first four apps, which offer none, they are not compared.
        struct Expected {
            QString signer, button, badge, section, markedButton, markedBadge;
        };
        // A signer's name is shown where there is one, and a text for the trust class otherwise: B
        // Dev gives "Identified developer" but C Dev "Acme". C Dev must also stay identified and
        // without a button in spite of its stale mark.
        const QList<Expected> expected{
            {"Apple", "", "Identified", "identified", "", "Identified"},
            {"Identified developer", "", "Identified", "identified", "", "Identified"},
            {"Acme", "", "Identified", "identified", "", "Identified"},
            {"Mac App Store", "", "Identified", "identified", "", "Identified"},
            {"Signed (unrecognized certificate)", "Mark safe", "Unrecognized", "needingLook", "Unmark", "Marked safe"},
            {"Some Cert", "Mark safe", "Unrecognized", "needingLook", "Unmark", "Marked safe"},
            {"No code signature", "Mark safe", "Unsigned", "needingLook", "Unmark", "Marked safe"},
            {"Signature failed verification", "Mark safe", "Invalid", "needingLook", "Unmark", "Marked safe"},
        };
        // The Apple app, the two with a developer ID and the store app are identified. The two
        // otherSigned apps, the unsigned one and the invalid one make up the 4 of 8.
        QCOMPARE(model.lists()->securityCheckup()->summary(), QStringLiteral("4 of 8 apps macOS can't identify"));
        for (qsizetype i = 0; i < apps.size(); ++i) {
            const InstalledApp &app = apps.at(i);
            const Expected &e = expected.at(i);
            QQuickItem *row = rowOf(*ui, app);
            QVERIFY2(row, qPrintable(app.name));
            QCOMPARE(textOf(visibleChild(row, QStringLiteral("securitySigner"))), e.signer);
            // No button reads as an empty label, which is how the table says that an app cannot be
            // marked.
            QCOMPARE(visibleChild(row, QStringLiteral("markSafeButton")) ? visibleChild(row, QStringLiteral("markSafeButton"))
                                                                        ->property("label").toString()
                                                                  : QString(),
                     e.button);
            QCOMPARE(textOf(visibleChild(row, QStringLiteral("securityBadge"))), e.badge);
            QCOMPARE(sectionOf(*ui, app), e.section);
            if (!e.button.isEmpty()) {
                ui->click(visibleChild(row, QStringLiteral("markSafeButton")));
                // The mark moves the app to another section, and the list may show it in another
                // delegate, so the row is looked up again before anything more is read from it.
                row = rowOf(*ui, app);
                QCOMPARE(visibleChild(row, QStringLiteral("markSafeButton"))->property("label").toString(), e.markedButton);
                QCOMPARE(visibleChild(row, QStringLiteral("markSafeButton"))->property("tip").toString(),
                         QStringLiteral("Flag this app again"));
                QCOMPARE(textOf(visibleChild(row, QStringLiteral("securityBadge"))), e.markedBadge);
                QCOMPARE(sectionOf(*ui, app), QStringLiteral("trustedByYou"));
            }
        }
        // An app without a bundle identifier is marked under its path.
        QVERIFY(model.trust()->securityTrustedApps().contains(apps.last().path));
        // The last mark turned the capsule green, without calling marked apps identified.
        QCOMPARE(model.lists()->securityCheckup()->summary(), QStringLiteral("All 8 apps are identified or marked safe by you"));
        QVERIFY(ui->visibleText(QStringLiteral("All 8 apps are identified or marked safe by you")));
        QVERIFY(!model.lists()->securityCheckup()->summaryWarns());
        // Four and not five: C Dev carries a mark as well, but it stands among the identified apps
        // and is not counted here.
        QCOMPARE(sectionTitle(*ui, QStringLiteral("trustedByYou")), QStringLiteral("Marked safe by you — 4"));
        QVERIFY(!ui->named(QStringLiteral("securitySection-needingLook")));
        QCOMPARE(model.selection()->viewMode(), SidebarItem::securityCheckup); // the button never navigates
    }

    // A click on a row with permissions opens the app in the Apps section; a
    // row without them, or without a bundle identifier, does nothing.
    void rowClickOpensTheAppsPermissions()
    {
        ModelFixture f;
        // The three apps are all unsigned and differ in what a click needs: Cam has an identifier
        // and a grant, Idle has no grant, and Loose has no identifier.
        const InstalledApp holder = installed(QStringLiteral("Cam"), QStringLiteral("com.ex.cam"), Trust::unsigned_);
        const InstalledApp idle = installed(QStringLiteral("Idle"), QStringLiteral("com.ex.idle"), Trust::unsigned_);
        const InstalledApp loose = installed(QStringLiteral("Loose"), std::nullopt, Trust::unsigned_);
        f.installedApps = {holder, idle, loose};
        // Loose does hold a permission, under its path, so what keeps its row from linking
        // anywhere is the missing identifier and not a lack of grants.
        AppModel &model = f.startScanned({TestGrant(camera, QStringLiteral("com.ex.cam")).at(holder.path).withRank(90),
                                          TestGrant(camera, loose.path).at(loose.path).withRank(90)});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("securityCheckup"));
        f.work->runAll();
        ui->settle();

        QVERIFY(visibleChild(rowOf(*ui, holder), QStringLiteral("permissionsLink")));
        QVERIFY(!visibleChild(rowOf(*ui, idle), QStringLiteral("permissionsLink")));
        QVERIFY(!visibleChild(rowOf(*ui, loose), QStringLiteral("permissionsLink")));
        // Both rows are clicked before the view is checked, and neither click may leave the
        // section.
        ui->click(rowOf(*ui, idle));
        ui->click(rowOf(*ui, loose));
        QCOMPARE(model.selection()->viewMode(), SidebarItem::securityCheckup);

        QQuickItem *row = rowOf(*ui, holder);
        // A point 4 pixels from the left edge lies on the row itself, away from the link and the
        // button, so it is the row that navigates.
        QTest::mouseClick(ui->window(), Qt::LeftButton, {}, row->mapToScene(QPointF(4, row->height() / 2)).toPoint());
        ui->settle();
        QCOMPARE(model.selection()->viewMode(), SidebarItem::apps);
        QCOMPARE(model.selection()->selectedAppKey(), std::optional<QString>(QStringLiteral("com.ex.cam")));
    }

    // The pane's own search narrows the sections and their counts; the
    // capsule keeps counting everything, and the search starts empty on
    // every visit.
    void searchNarrowsTheSectionsOnly()
    {
        ModelFixture f;
        // "acme" occurs only in Editor's signer, not in a name or identifier, so the first search
        // shows that signers are searched and that case does not matter. The two tools share a
        // word, so one search can leave both.
        f.installedApps = {
            installed(QStringLiteral("Editor"), QStringLiteral("com.ex.editor"), Trust::developerID,
                      QStringLiteral("Acme Labs")),
            installed(QStringLiteral("Notes"), QStringLiteral("com.ex.notes"), Trust::apple, QStringLiteral("Apple")),
            installed(QStringLiteral("Tool"), QStringLiteral("com.ex.tool"), Trust::unsigned_),
            installed(QStringLiteral("Tool Two"), QStringLiteral("com.ex.tool2"), Trust::unsigned_),
        };
        AppModel &model = f.startScanned();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("securityCheckup"));
        f.work->runAll();
        ui->settle();
        // Two unsigned apps out of four. The same text is looked for after searches that leave one
        // app and none.
        const QString capsule = QStringLiteral("2 of 4 apps macOS can't identify");
        QCOMPARE(sectionTitle(*ui, QStringLiteral("needingLook")), QStringLiteral("Needs a look — 2 macOS can't identify"));

        typeInto(*ui, QStringLiteral("securitySearch"), QStringLiteral("acme"));
        QVERIFY(!ui->named(QStringLiteral("securitySection-needingLook")));
        // The heading counts what the search left: Editor alone, while Notes, also identified, is
        // filtered out.
        QCOMPARE(sectionTitle(*ui, QStringLiteral("identified")), QStringLiteral("Identified — 1 with a named developer"));
        QVERIFY(ui->visibleText(capsule));
        QCOMPARE(model.selection()->searchText(), QString()); // the shared search is not this one

        // Selects the field's text so that the next typing replaces it. Without this the second
        // search would read "acme  tool " and match nothing.
        QTest::keyClick(ui->window(), Qt::Key_A, Qt::ControlModifier);
        // The blanks at both ends must be ignored: taken literally, no app's text would contain
        // them, yet both tools are expected.
        typeInto(*ui, QStringLiteral("securitySearch"), QStringLiteral("  tool "));
        QCOMPARE(sectionTitle(*ui, QStringLiteral("needingLook")), QStringLiteral("Needs a look — 2 macOS can't identify"));
        QVERIFY(!ui->named(QStringLiteral("securitySection-identified")));

        QTest::keyClick(ui->window(), Qt::Key_A, Qt::ControlModifier);
        typeInto(*ui, QStringLiteral("securitySearch"), QStringLiteral("nothing like it"));
        // The list drops its rows at the next frame, so one is drawn before the sections are
        // looked for.
        ui->frame();
        for (const char *section : {"needingLook", "trustedByYou", "identified"})
            QVERIFY(!ui->named(QStringLiteral("securitySection-") + QLatin1String(section)));
        QVERIFY(ui->visibleText(capsule));

        model.selection()->setViewMode(SidebarItem::apps);
        ui->settle();
        model.selection()->setViewMode(SidebarItem::securityCheckup);
        ui->settle();
        // The query is empty and the heading is back from 1 to 2, so the list is unfiltered again
        // and not just the field.
        QCOMPARE(model.lists()->securityCheckup()->query(), QString());
        QCOMPARE(sectionTitle(*ui, QStringLiteral("identified")), QStringLiteral("Identified — 2 with a named developer"));
    }

    // In screenshot mode Refresh empties the pane's own search, field and
    // list alike, as it empties the shared one.
    void screenshotRefreshEmptiesTheSearch()
    {
        ModelFixture f(AppConfigValues{false, true, false, true});
        // The demo set supplies the data and also answers whether a path exists, so the two agree
        // with each other.
        f.screenshotData = &DemoScreenshotData::dataSet;
        f.pathExists = &DemoScreenshotData::pathExists;
        // No queued work is run in this test: the demo apps are listed as soon as the section is
        // shown.
        AppModel &model = f.start();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("securityCheckup"));
        const InstalledApp &clipTap = DemoScreenshotData::installedApps().first();
        QVERIFY(rowOf(*ui, clipTap));
        // The first demo app does not match this term, so its row going away shows that the search
        // took hold before Refresh is tried.
        typeInto(*ui, QStringLiteral("securitySearch"), QStringLiteral("desk"));
        QVERIFY(!rowOf(*ui, clipTap));

        model.scanning()->refresh(true);
        ui->settle();
        // The model's query, the field's text and the list are checked one by one. Emptying the
        // query alone would leave a term standing in the field above an unfiltered list.
        QCOMPARE(model.lists()->securityCheckup()->query(), QString());
        QCOMPARE(textOf(visibleChild(ui->named(QStringLiteral("securitySearch")), QStringLiteral("searchInput"))),
                 QString());
        QVERIFY(rowOf(*ui, clipTap));
    }

    // Many apps make only the rows on screen; End takes the cursor to the
    // last app, which the list makes and scrolls into view.
    void manyAppsMakeOnlyTheRowsOnScreen()
    {
        ModelFixture f;
        // Padding the names to three digits makes the order by name the order of creation, so that
        // App149, the last one added, is also the last row.
        for (int i = 0; i < 150; ++i)
            f.installedApps.append(installed(QStringLiteral("App%1").arg(i, 3, 10, QLatin1Char('0')),
                                             QStringLiteral("com.ex.app%1").arg(i), Trust::unsigned_));
        AppModel &model = f.startScanned();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("securityCheckup"));
        f.work->runAll();
        ui->settle();
        // Counts every row item that exists, visible or not, since the test is about how many the
        // list creates.
        const auto made = [&] {
            return ui->items([](QQuickItem *item) { return item->objectName().startsWith(QLatin1String("securityRow-")); });
        };
        // The list takes the rows at a later frame.
        QTRY_VERIFY(!made().isEmpty());
        QVERIFY2(made().size() < 100, qPrintable(QString::number(made().size())));
        // The heading counts all 150 apps, though fewer than 100 rows have been made.
        QCOMPARE(sectionTitle(*ui, QStringLiteral("needingLook")), QStringLiteral("Needs a look — 150 macOS can't identify"));

        QQuickItem *list = ui->named(QStringLiteral("securityList"));
        list->forceActiveFocus();
        ui->key(Qt::Key_End);
        const InstalledApp &last = f.installedApps.last();
        // The cursor is held as an app's path, so it can be checked before the row it points to
        // has been made.
        QCOMPARE(list->property("currentPath").toString(), last.path);
        QQuickItem *row = nullptr;
        // The last row is made only after the list has scrolled, so the lookup is repeated, each
        // try drawing a frame. The assignment inside the condition keeps the row found for the
        // check below.
        QTRY_VERIFY((row = rowOf(*ui, last)) != nullptr);
        const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        // contains asks for the whole row, so a last row cut off at the lower edge fails.
        QVERIFY(shown.contains(row->mapRectToScene(QRectF(0, 0, row->width(), row->height()))));
        // Jumping to the end must not leave so many of the earlier rows behind that the list holds
        // more than it needs.
        QVERIFY2(made().size() < 100, qPrintable(QString::number(made().size())));
    }

    // The rows a search leaves take over the delegates of those it took
    // away: each row shows its own app (name, signer, badge, button, the
    // heading of its section's first row), the keyboard's row keeps its app
    // and alone carries the ring, in view, as the search is typed and taken
    // back.
    void reusedRowsShowTheirOwnApps()
    {
        ModelFixture f;
        // Taken in turn by i % 5 while the names alternate by i % 2. As 5 and 2 share no factor,
        // both kinds of name get all five trust classes, and a search still leaves rows of
        // differing looks.
        const Trust trusts[] = {Trust::unsigned_, Trust::developerID, Trust::invalid, Trust::apple, Trust::otherSigned};
        for (int i = 0; i < 80; ++i) {
            // Names of two kinds, so that a search keeps every other row.
            const QString name = QStringLiteral("%1 %2").arg(i % 2 ? QStringLiteral("Kite") : QStringLiteral("Lamp"))
                                     .arg(i, 2, 10, QLatin1Char('0'));
            // Every third app has no signer: number 0 is "Lamp 00", unsigned and without one, and
            // number 1 is "Kite 01", with a developer ID and the signer "Maker 1". A signer line
            // left over from another app would therefore stand out.
            f.installedApps.append(installed(name, QStringLiteral("com.ex.app%1").arg(i), trusts[i % 5],
                                             i % 3 ? std::optional<QString>(QStringLiteral("Maker %1").arg(i)) : std::nullopt));
        }
        AppModel &model = f.startScanned();
        // Some marked safe: three sections, each with its heading.
        for (int i = 0; i < 80; i += 10)
            model.trust()->toggleSecurityTrust(f.installedApps.at(i).securityKey());
        // The eight marks above fall on apps 0, 10 and so on to 70. These are unsigned, as 10 is a
        // multiple of 5, so they can be marked. They are also even and thus Lamps, so the search
        // for "kite" takes the whole marked section away.
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("securityCheckup"));
        f.work->runAll();
        ui->settle();
        QQuickItem *list = ui->named(QStringLiteral("securityList"));
        QVERIFY(list);
        InstalledAppListModel *rows = model.lists()->securityCheckup()->rows();
        // Reads a value from the model by role name, as the counterpart to the text drawn in a
        // row.
        const auto role = [&](int row, const char *name) { return rows->index(row).data(rows->roleFor(name)); };
        // Every row drawn shows the app its path names, as the model holds it.
        const auto checkRows = [&] {
            // Draws the frame at which the list takes over its latest rows. A check that fails
            // below leaves this lambda only, and the test goes on to its next step.
            ui->frame();
            // These are the delegates around the cards; each carries its section in its name and
            // its app in its path. Delegates kept hidden for reuse are passed over.
            const QList<QQuickItem *> drawn = ui->items([&](QQuickItem *item) {
                return item->isVisible() && item->objectName().startsWith(QLatin1String("securitySection-"))
                    && isInside(item, list);
            });
            // Without this an empty list would pass, since the loop would have nothing to check.
            QVERIFY(!drawn.isEmpty());
            for (QQuickItem *item : drawn) {
                const QString path = item->property("path").toString();
                const int row = rows->indexOf(path);
                // A path the model does not hold means the delegate still belongs to an app that
                // the search took away.
                QVERIFY2(row >= 0, qPrintable(path));
                // The card is looked for under the delegate's path, so one still named after its
                // former app is not found.
                QQuickItem *card = visibleChild(item, QStringLiteral("securityRow-") + path);
                QVERIFY2(card, qPrintable(path));
                QCOMPARE(textOf(visibleChild(card, QStringLiteral("securityAppName"))), role(row, "name").toString());
                QCOMPARE(textOf(visibleChild(card, QStringLiteral("securitySigner"))), role(row, "signerText").toString());
                QCOMPARE(textOf(visibleChild(card, QStringLiteral("securityBadge"))), role(row, "badgeText").toString());
                QQuickItem *button = visibleChild(card, QStringLiteral("markSafeButton"));
                // The button must be there exactly when the model says the app can be marked,
                // which catches one left over from the row's former app.
                QCOMPARE(button != nullptr, role(row, "canMarkSafe").toBool());
                if (button)
                    QCOMPARE(button->property("label").toString(),
                             role(row, "isSecurityTrusted").toBool() ? QStringLiteral("Unmark") : QStringLiteral("Mark safe"));
                QQuickItem *heading = visibleChild(item, QStringLiteral("securitySectionTitle-") + role(row, "section").toString());
                // Only a section's first row has a heading. For the others the model's text is
                // empty and so is what textOf gives for a missing item, so one comparison covers
                // both. The position check after it allows half a pixel for rounding.
                QCOMPARE(textOf(heading), role(row, "heading").toString());
                // The heading stands above the card, never over it.
                if (heading)
                    QVERIFY(sceneRect(heading).bottom() <= sceneRect(card).top() + 0.5);
            }
        };
        // The rows with a ring, each said to be out of the list's view when it is.
        const auto ringed = [&] {
            // A card has a ring when its border is wider than 0. The result holds the paths of
            // those cards, so comparing it with a single path checks both that the right card has
            // the ring and that no other has.
            QStringList paths;
            for (QQuickItem *item : ui->items([&](QQuickItem *i) { return i->isVisible() && isInside(i, list); })) {
                if (item->objectName().startsWith(QLatin1String("securityRow-"))
                    && item->property("border").value<QObject *>()->property("width").toReal() > 0) {
                    // Half a pixel of slack on each side keeps rounding from calling a row at the
                    // very edge out of view.
                    const bool inView = sceneRect(list).adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(item));
                    // Drops the 12 characters of "securityRow-" and leaves the path.
                    paths << item->objectName().mid(12) + (inView ? QString() : QStringLiteral(" (out of view)"));
                }
            }
            return paths;
        };
        checkRows();

        // The keyboard on a Kite row well down the list.
        list->forceActiveFocus();
        ui->key(Qt::Key_Home);
        // At least 25 steps down, then on to the next Kite, because only a Kite row outlives the
        // search that follows. The limit of 60 ends the loop if none turns up, and the check of
        // current below then fails.
        for (int i = 0; i < 60 && (i < 25 || !list->property("currentPath").toString().contains(QLatin1String("Kite"))); ++i)
            QTest::keyClick(ui->window(), Qt::Key_Down);
        ui->settle();
        const QString current = list->property("currentPath").toString();
        QVERIFY(current.contains(QLatin1String("Kite")));
        QCOMPARE(ringed(), QStringList{current});

        // First the search that removes every Lamp, then the empty one that brings them back, so
        // rows are taken over in both directions.
        for (const QString &query : {QStringLiteral("kite"), QString()}) {
            QQuickItem *input = visibleChild(ui->named(QStringLiteral("securitySearch")), QStringLiteral("searchInput"));
            QVERIFY(input);
            input->forceActiveFocus();
            // The text is selected and deleted here, not just typed over, because the second query
            // is empty and would leave "kite" standing.
            QTest::keyClick(ui->window(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(ui->window(), Qt::Key_Backspace);
            for (const QChar c : query)
                QTest::keyClick(ui->window(), c.toLatin1());
            ui->settle();
            QCOMPARE(model.lists()->securityCheckup()->query(), query);
            checkRows();
            QVERIFY(ringed().isEmpty()); // the field has the focus
            // Back into the list: the same app, ringed and in view.
            ui->key(Qt::Key_Down);
            QVERIFY(list->hasActiveFocus());
            // The cursor's row has changed its index, as the Lamps above it have gone or come
            // back, but it must still be on the same app.
            QCOMPARE(list->property("currentPath").toString(), current);
            ui->frame();
            QCOMPARE(ringed(), QStringList{current});
            checkRows();
        }
    }

    // Apps that arrive while the pane is open show all at once: until their
    // list is whole the pane shows the scan, never the summary or the search
    // without the list, nor a list without its first rows.
    void arrivingAppsShowWithTheirWholeList()
    {
        ModelFixture f;
        for (int i = 0; i < 60; ++i)
            f.installedApps.append(installed(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0')),
                                             QStringLiteral("com.ex.app%1").arg(i), Trust::unsigned_));
        AppModel &model = f.startScanned();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("securityCheckup"));
        QVERIFY(ui->visibleText(QStringLiteral("Checking installed apps…")));
        // Only the scan is finished here, and the window is deliberately not settled: the states
        // between the scan's end and the complete list are what this test looks at.
        f.work->runAll();

        QStringList seen;
        // Tells whether the list is there, and notes in seen any state in which the parts
        // disagree. The summary and the search must come and go with the list, and a list must
        // have its first row and no scan text beside it. The scan text with none of the others is
        // a proper state.
        const auto shownWhole = [&] {
            const bool list = ui->named(QStringLiteral("securityList")) != nullptr;
            const bool summary = ui->named(QStringLiteral("securitySummary")) != nullptr;
            const bool search = ui->named(QStringLiteral("securitySearch")) != nullptr;
            const bool checking = ui->visibleText(QStringLiteral("Checking installed apps…")) != nullptr;
            const bool firstRow = ui->named(QStringLiteral("securityRow-") + f.installedApps.first().path) != nullptr;
            if (summary != list || search != list || (list && (checking || !firstRow)))
                seen.append(QStringLiteral("list %1, summary %2, search %3, checking %4, first row %5")
                                .arg(list).arg(summary).arg(search).arg(checking).arg(firstRow));
            return list;
        };
        // Each step of the list's making, as a frame between two would show it.
        ui->incubateInSteps([&] { shownWhole(); });
        // Goes on looking until the list has come up; each try also records a mixed state, should
        // it meet one.
        QTRY_VERIFY(shownWhole());
        // The mixed states are reported together at the end, each with its five values, so a
        // failure shows the whole course and not only its first step.
        QVERIFY2(seen.isEmpty(), qPrintable(seen.join(QStringLiteral("; "))));
        QVERIFY(!ui->named(QStringLiteral("securityScanIndicator")));
        QCOMPARE(sectionTitle(*ui, QStringLiteral("needingLook")), QStringLiteral("Needs a look — 60 macOS can't identify"));

        // The list made late takes the keyboard as one made with the pane.
        typeInto(*ui, QStringLiteral("securitySearch"), QString());
        // Typing an empty text above does no more than put the focus in the search field. Down
        // must then hand it to the list, with the cursor on the first app.
        QTest::keyClick(ui->window(), Qt::Key_Down);
        ui->settle();
        QQuickItem *list = ui->named(QStringLiteral("securityList"));
        QVERIFY(list->hasActiveFocus());
        QCOMPARE(list->property("currentPath").toString(), f.installedApps.first().path);
    }

    // One ring at a time: while Tab is on a row's button, whether on the
    // current row or another, the current row's ring gives way to the
    // button's; Shift+Tab back to the list brings it back.
    void oneRingAtATime_data()
    {
        // The label alone says which button is meant, as the two apps of the test show different
        // ones.
        QTest::addColumn<QString>("button");
        QTest::newRow("the current row's own Mark safe") << "Mark safe";
        QTest::newRow("another row's Unmark") << "Unmark";
    }

    void oneRingAtATime()
    {
        QFETCH(QString, button);
        ModelFixture f;
        const InstalledApp first = installed(QStringLiteral("Cam"), QStringLiteral("com.ex.cam"), Trust::unsigned_);
        const InstalledApp second = installed(QStringLiteral("Mic"), QStringLiteral("com.ex.mic"), Trust::unsigned_);
        f.installedApps = {first, second};
        AppModel &model = f.startScanned();
        // The mark puts Mic in a later section with an "Unmark" button, while Cam stays the first
        // row and keeps "Mark safe".
        model.trust()->toggleSecurityTrust(QStringLiteral("com.ex.mic"));
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("securityCheckup"));
        f.work->runAll();
        ui->settle();
        QQuickItem *list = ui->named(QStringLiteral("securityList"));
        QVERIFY(list);
        // Collects both kinds of ring inside the list: a card whose border is wider than 0, and a
        // button's visible focus ring, reported with the label of its button. Comparing the result
        // with a single entry therefore also rules out a second ring.
        const auto rings = [&] {
            QStringList shown;
            for (QQuickItem *item : ui->items([&](QQuickItem *i) { return i->isVisible() && isInside(i, list); })) {
                if (item->objectName().startsWith(QLatin1String("securityRow-")) && item->property("border").value<QObject *>()
                    && item->property("border").value<QObject *>()->property("width").toReal() > 0)
                    shown << item->objectName();
                else if (item->objectName() == QLatin1String("buttonFocusRing"))
                    shown << QStringLiteral("ring of ") + item->parentItem()->property("label").toString();
            }
            return shown;
        };

        // The click puts the keyboard in the sidebar and Right takes it into the pane. Home then
        // sets the cursor on the first row, whatever it was on before.
        ui->click(ui->named(QStringLiteral("sidebarRow-securityCheckup")));
        ui->key(Qt::Key_Right);
        ui->key(Qt::Key_Home);
        QVERIFY(list->hasActiveFocus());
        QCOMPARE(list->property("currentPath").toString(), first.path);
        QCOMPARE(rings(), QStringList{QStringLiteral("securityRow-") + first.path});

        // The presses are counted so that the same number of Shift+Tab leads back to the list. The
        // limit of 10 ends the search if the button is never reached, and the comparison after the
        // loop then fails.
        int tabs = 0;
        for (; tabs < 10 && focused(*ui)->property("label").toString() != button; ++tabs)
            ui->key(Qt::Key_Tab);
        QCOMPARE(focused(*ui)->property("label").toString(), button);
        // The label could be right on the wrong row, so the button's place is checked as well.
        QVERIFY(isInside(focused(*ui), rowOf(*ui, button == QLatin1String("Unmark") ? second : first)));
        // Tab moves the focus and not the cursor: the current row stays Cam's even while Mic's
        // button has the focus.
        QCOMPARE(list->property("currentPath").toString(), first.path);
        QCOMPARE(rings(), QStringList{QStringLiteral("ring of ") + button});

        for (int i = 0; i < tabs; ++i)
            ui->key(Qt::Key_Backtab);
        QVERIFY(list->hasActiveFocus());
        QCOMPARE(rings(), QStringList{QStringLiteral("securityRow-") + first.path});
    }

    // A row and its context menu offer the same: the permissions of an app
    // that holds some, a safe mark (or its undoing) for one macOS cannot
    // identify.
    void rowAndMenuOfferAlike_data()
    {
        QTest::addColumn<int>("trust");
        QTest::addColumn<bool>("holds");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QStringList>("entries");
        // The entries are compared as a whole list, so their order counts: the permissions first
        // if there are any, then "Show in Finder", and a mark or its undoing last if the app is
        // not identified.
        QTest::newRow("identified, holding permissions")
            << int(Trust::developerID) << true << false << QStringList{"Show its permissions", "Show in Finder"};
        QTest::newRow("unsigned, holding none") << int(Trust::unsigned_) << false << false
                                                << QStringList{"Show in Finder", "Mark as safe"};
        QTest::newRow("marked safe") << int(Trust::unsigned_) << true << true
                                     << QStringList{"Show its permissions", "Show in Finder", "Unmark as safe"};
    }
    void rowAndMenuOfferAlike()
    {
        QFETCH(int, trust);
        QFETCH(bool, holds);
        QFETCH(bool, marked);
        QFETCH(QStringList, entries);
        ModelFixture f;
        const InstalledApp app = installed(QStringLiteral("Cam"), QStringLiteral("com.ex.cam"), Trust(trust));
        f.installedApps = {app};
        QList<Grant> grants;
        // The grant carries the app's own identifier and path, which is what links it to the
        // installed app.
        if (holds)
            grants.append(TestGrant(camera, QStringLiteral("com.ex.cam")).at(app.path).withRank(90));
        AppModel &model = f.startScanned(grants);
        // The mark is set before the section is opened, so the row is drawn as marked from the
        // start.
        if (marked)
            model.trust()->toggleSecurityTrust(app.securityKey());
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("securityCheckup"));
        f.work->runAll();
        ui->settle();

        QQuickItem *row = rowOf(*ui, app);
        QVERIFY(row);
        // An item can exist in the row and be hidden, so both its presence and its visibility are
        // asked for.
        const auto shown = [row](const char *name) {
            auto *item = row->findChild<QQuickItem *>(QString::fromLatin1(name));
            return item && item->isVisible();
        };
        QCOMPARE(shown("permissionsLink"), entries.contains(QStringLiteral("Show its permissions")));
        // Both "Mark as safe" and "Unmark as safe" end this way, while an identified app's menu
        // closes with "Show in Finder". The last entry thus tells whether the row must have the
        // button.
        QCOMPARE(shown("markSafeButton"), entries.last().endsWith(QStringLiteral("as safe")));
        QTest::mouseClick(ui->window(), Qt::RightButton, {}, row->mapToScene(QPointF(4, row->height() / 2)).toPoint());
        ui->settle();
        QObject *menu = ui->popup(QStringLiteral("securityContextMenu"));
        QVERIFY(menu && menu->property("opened").toBool());
        QCOMPARE(menuTitles(menu), entries);
    }

    // The context menu, and the keyboard's cursor: Down moves it, Space marks
    // the app, Return opens its permissions.
    void menuAndKeyboard()
    {
        ModelFixture f;
        const InstalledApp first = installed(QStringLiteral("Cam"), QStringLiteral("com.ex.cam"), Trust::unsigned_);
        const InstalledApp second = installed(QStringLiteral("Mic"), QStringLiteral("com.ex.mic"), Trust::unsigned_);
        f.installedApps = {first, second};
        // Only Mic holds a permission, so its menu offers the permissions entry, and Return on its
        // row has somewhere to go at the end.
        AppModel &model = f.startScanned({TestGrant(camera, QStringLiteral("com.ex.mic")).at(second.path).withRank(90)});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("securityCheckup"));
        f.work->runAll();
        ui->settle();

        QQuickItem *row = rowOf(*ui, second);
        // A right-click on the row's button opens the row's menu, as elsewhere
        // on the row, and marks nothing.
        QQuickItem *markSafe = row->findChild<QQuickItem *>(QStringLiteral("markSafeButton"));
        QVERIFY(markSafe && markSafe->isVisible());
        QTest::mouseClick(ui->window(), Qt::RightButton, {},
                          markSafe->mapToScene(QPointF(markSafe->width() / 2, markSafe->height() / 2)).toPoint());
        ui->settle();
        QObject *menu = ui->popup(QStringLiteral("securityContextMenu"));
        QVERIFY(menu && menu->property("opened").toBool());
        QCOMPARE(menuTitles(menu), (QStringList{"Show its permissions", "Show in Finder", "Mark as safe"}));
        // The right-click landed on the button, and the list of marks still being empty shows that
        // it did not press it.
        QVERIFY(model.trust()->securityTrustedApps().isEmpty());
        // Closed first so that the opened property, checked again after the next right-click,
        // tells of that click and not of this one. The menu is known here only as a QObject, so
        // close is called by name.
        QMetaObject::invokeMethod(menu, "close");
        ui->settle();

        // This time on the row's left edge, away from the button; the same entries are expected.
        QTest::mouseClick(ui->window(), Qt::RightButton, {}, row->mapToScene(QPointF(4, row->height() / 2)).toPoint());
        ui->settle();
        QVERIFY(menu->property("opened").toBool());
        QCOMPARE(menuTitles(menu), (QStringList{"Show its permissions", "Show in Finder", "Mark as safe"}));
        bool ran = false;
        // The app exists only in the test's data and not on disk, so the entry runs but ends in a
        // message and reveals nothing.
        ran = triggerMenuEntry(menu, QStringLiteral("Show in Finder"));
        QVERIFY(ran);
        QVERIFY(f.workspace->revealed.isEmpty()); // nothing is there to show
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("This app is no longer on this Mac.")));
        model.statusMessage()->dismiss();
        ui->settle();

        QQuickItem *list = ui->named(QStringLiteral("securityList"));
        QVERIFY(list->hasActiveFocus()); // the right-click took focus
        // The right-click also moved the cursor to the row it hit, which is why Home is needed to
        // get to the first one.
        QCOMPARE(list->property("currentPath").toString(), second.path);
        ui->key(Qt::Key_Home);
        QCOMPARE(list->property("currentPath").toString(), first.path);
        // Marks Cam, the row under the cursor. Cam moves to the marked section, which leaves Mic
        // alone in the section above it.
        ui->key(Qt::Key_Space);
        QVERIFY(model.trust()->isSecurityTrusted(first));
        QCOMPARE(sectionOf(*ui, first), QStringLiteral("trustedByYou"));
        // The cursor follows the app into its new section.
        QCOMPARE(list->property("currentPath").toString(), first.path);
        ui->key(Qt::Key_Up); // Mic is first now, in the section above
        QCOMPARE(list->property("currentPath").toString(), second.path);
        // Mic holds a permission, so Return leads to the Apps section with Mic selected there.
        ui->key(Qt::Key_Return);
        QCOMPARE(model.selection()->viewMode(), SidebarItem::apps);
        QCOMPARE(model.selection()->selectedAppKey(), std::optional<QString>(QStringLiteral("com.ex.mic")));
    }
};

// Supplies main for this test program. The include below brings in the moc output that the
// Q_OBJECT class in this source file needs in order to link.
QTEST_MAIN(SecurityViewTest)
#include "tst_securityview.moc"
