/*
 * Drives the real window with clicks, keys and drags, then compares what is drawn with what the
 * model holds. A test usually fills a ModelFixture, starts a scanned AppModel from it, opens a
 * section through showSection and looks items up by object name. Extra frame and settle calls let
 * bindings and layout catch up before geometry or focus is read. The helpers at the top build long
 * values, a fixture with content for several panes, and the split drag. Since items are found by
 * name, renaming one in QML breaks the tests that look for it.
 */
#include "UiHarness.h"
#include "UiScenes.h"

#include "BundleBuilder.h"
#include "Catalog.h"
#include "ExtensionRecords.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlProperty>
#include <QSignalSpy>

using namespace qm;
using namespace qm::test;

// The window as a user meets it: the keyboard, the date grid near the
// window's edge, long values, a narrow detail pane, export and notices.

namespace {



// A name of exactly 120 characters, a bundle 300 characters deep below the
// test's home, and a long identifier: one app with every long value.
struct LongApp {
    QString name;
    QString identifier;
    QString path;
};

// Each text is grown past its target and then cut back, so the lengths hold wherever the test's
// home lies. The name piece has 46 characters, so three rounds give 138; the cut to 119 plus the
// closing X makes 120 and keeps the name from ending in a space.
LongApp makeLongApp(const TestHome &home)
{
    LongApp app;
    while (app.name.size() < 120)
        app.name += QStringLiteral("Extraordinarily Long Named Productivity Suite ");
    app.name = app.name.left(119) + QLatin1Char('X');
    app.identifier = QStringLiteral("com.example.an.identifier.that.goes.on.and.on.for.a.very.long.time.indeed");
    QString folder = home.filePath(QStringLiteral("Applications"));
    const QString bundle = QStringLiteral("/Long App.app");
    // The folder grows until folder and bundle together reach 300. The bundle part has 13
    // characters with its slash, so the folder is cut to 287. This needs a home path well below
    // that length, otherwise the cut would run into the home itself.
    while (folder.size() + bundle.size() < 300)
        folder += QStringLiteral("/Nested Folder");
    folder = folder.left(300 - bundle.size());
    app.path = makeBundle(folder, bundle.mid(1), app.identifier);
    return app;
}

// Drags the handle left of `detail` to `x` in the window, as a user would.
void dragSplitTo(const Ui &ui, QQuickItem *detail, int x)
{
    // Three pixels left of the pane's own edge lies on the split handle, and half the height keeps
    // clear of the corners. Mapping to the scene gives the window coordinates that the mouse
    // events need.
    const QPoint from = detail->mapToScene(QPointF(-3, detail->height() / 2)).toPoint();
    const QPoint to(x, from.y());
    QTest::mousePress(ui.window(), Qt::LeftButton, {}, from);
    // Ten small moves let the handle take the drag as a real one and follow it. From x 600 to 1000
    // the pointer goes through 640, 680 and so on, and the tenth step lands exactly on the target.
    // Callers may aim beyond what the split allows; the pane then stops at its limit.
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(ui.window(), from + (to - from) * i / 10);
    QTest::mouseRelease(ui.window(), Qt::LeftButton, {}, to);
    ui.frame();
}

// Whether a text item (a label, or a ValueText) shows less than its text.
bool isShortened(const QQuickItem *item)
{
    // Labels and cut values report shortening under different property names. Asking an item for a
    // property it lacks gives an invalid value that reads as false, so one test serves both kinds.
    return item->property("truncated").toBool() || item->property("isCut").toBool();
}

// Every pane's material: three apps with high-risk grants (one with two
// permissions), two of them trusted, their extensions and installed copies.
AppModel &startWithEveryPane(ModelFixture &f)
{
    QList<Grant> grants = threeGrants(f.home);
    // A second permission for the first app, at that app's path, so that its client holds two
    // grants. The path is an optional that is read without a check, so the first grant must have
    // one.
    grants.append(TestGrant(camera, grants.at(0).client).at(*grants.at(0).app.path).withRank(90));
    for (const Grant &g : std::as_const(grants)) {
        f.installedApps.append(InstalledApp{g.app.displayName.value_or(QString()), g.client, *g.app.path,
                                            CodeSignature{CodeSignature::Trust::unsigned_, std::nullopt}});
    }
    // The loop above adds one installed app per grant, four in all, and the fourth repeats the
    // first app. Dropping the last leaves three different apps; this works only while the extra
    // grant stays at the end of the list.
    f.installedApps.removeLast();
    f.nextExtensions = {
        makeExtension(QStringLiteral("Alpha"), QStringLiteral("Sharing"), 11, grants.at(0).app.path, grants.at(0).client),
        makeExtension(QStringLiteral("Bravo"), QStringLiteral("Actions"), 1, grants.at(1).app.path, grants.at(1).client),
        makeExtension(QStringLiteral("Charlie"), QStringLiteral("Quick Look"), 10, grants.at(2).app.path, grants.at(2).client),
    };
    AppModel &model = f.startScanned(grants);
    // A toggle flips the present state, so these calls count on a fresh fixture in which nobody is
    // trusted yet. They also come after the scan, when the clients are already known to the model.
    model.trust()->toggleTrust(grants.at(0).client);
    model.trust()->toggleTrust(grants.at(1).client);
    return model;
}

} // namespace

// Each slot builds its own fixture and window, so no slot or row depends on what an earlier one
// left behind. In each body the fixture is declared before the window, and C++ destroys them in
// reverse order: the window goes first, while the model it shows still exists. Keep that order
// when adding a test.
class WindowUseTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initUiTests(); }
    // Qt Test runs cleanup after each data row, not once per slot, so a warning is reported
    // against the row that caused it.
    void cleanup() { QM_VERIFY_NO_WARNINGS(); }

    // --- keyboard ---------------------------------------------------------------------

    void arrowsMoveTheClickedList_data()
    {
        QTest::addColumn<QString>("section");
        QTest::newRow("high risk") << "highRisk";
        QTest::newRow("recent changes") << "recentChanges";
    }

    void arrowsMoveTheClickedList()
    {
        QFETCH(QString, section);
        ModelFixture f;
        const QList<Grant> grants = threeGrants(f.home);
        AppModel &model = f.startScanned(grants);
        // A plain scan gives the recent changes nothing to show, so each grant is marked as new
        // first. The markers are keyed by journalKey, not by the id that names the rows, and they
        // are set before the window opens so that the list starts with its three rows.
        if (section == QLatin1String("recentChanges")) {
            QMap<QString, GrantChangeKind> markers;
            for (const Grant &g : grants)
                markers.insert(g.journalKey(), GrantChangeKind::new_);
            f.showBaselineChanges({markers, {}});
        }
        auto ui = showSection(model, section);
        QVERIFY(ui->isLoaded());
        const QString pane = QStringLiteral("pane-") + section;
        QQuickItem *list = ui->named(QStringLiteral("grantList"));
        QVERIFY(list);

        // A real click has two effects that the keys below depend on: it selects the grant and it
        // gives the list the keyboard focus. Setting the selection in the model would do the first
        // alone.
        ui->click(ui->named(QStringLiteral("grantRow-") + grants.at(0).id()));
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(grants.at(0).id()));
        QVERIFY(list->hasActiveFocus());
        QQuickItem *ring = ui->named(QStringLiteral("focusRing"));
        // The ring must exist and lie within the list; a ring left around another control would
        // mislead a keyboard user even with the focus in the right place.
        QVERIFY(ring && isInside(ring, list));

        // The arrows move through the grants; the section stays.
        ui->key(Qt::Key_Down);
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(grants.at(1).id()));
        QCOMPARE(Sidebar::rawValue(model.selection()->viewMode()), section);
        // The list does not wrap. End goes to index 2, and another Down there must stay at 2
        // instead of returning to 0.
        ui->key(Qt::Key_End);
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(grants.at(2).id()));
        ui->key(Qt::Key_Down);
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(grants.at(2).id()));
        ui->key(Qt::Key_Home);
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(grants.at(0).id()));
        // Three rows fit into one page, so Page Down from index 0 stops at the last row, index 2.
        // Up then leads to index 1, which the rest of the test keeps as its selected grant.
        ui->key(Qt::Key_PageDown);
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(grants.at(2).id()));
        ui->key(Qt::Key_Up);
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(grants.at(1).id()));
        // The view's own index is checked beside the model's selection: if the two drifted apart,
        // the next arrow key would start from the wrong row.
        QCOMPARE(list->property("currentIndex").toInt(), 1);

        // Right goes into the detail pane, Left back to the list, Left again to the sidebar.
        ui->key(Qt::Key_Right);
        QVERIFY(isInside(focused(*ui), ui->named(QStringLiteral("detailView"))));
        ui->key(Qt::Key_Left);
        QVERIFY(list->hasActiveFocus());
        // Leaving for the sidebar moves the focus alone. The grant at index 1 stays selected, so
        // Right can come back to the list with the user's place intact.
        ui->key(Qt::Key_Left);
        QVERIFY(isInside(focused(*ui), ui->named(QStringLiteral("sidebar"))));
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(grants.at(1).id()));
        ui->key(Qt::Key_Right);
        QVERIFY(list->hasActiveFocus());

        // In the sidebar, the arrows pick sections.
        ui->key(Qt::Key_Left);
        // Down in the sidebar changes the section at once. The selected grant outlives the change,
        // the new section's pane exists, and the old pane can no longer be found by name, so a
        // pane that is merely hidden would fail here if the lookup still found it.
        ui->key(Qt::Key_Down);
        QVERIFY(Sidebar::rawValue(model.selection()->viewMode()) != section);
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(grants.at(1).id()));
        QVERIFY(ui->named(QStringLiteral("pane-") + Sidebar::rawValue(model.selection()->viewMode())));
        QVERIFY(!ui->named(pane));
    }


    // From the window's start in the sidebar, Right enters the pane's list
    // (not the search field or the pane's first button), Down moves its
    // selection, Right goes on into the detail and Left comes back each step.
    void arrowsReachEveryPanesList_data()
    {
        // The last column is the name of the property that holds the pane's selection. An empty
        // detail, as for App Security, means that there is no further pane to enter and the steps
        // into it are left out.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("selection");
        QTest::newRow("apps") << "apps" << "appList" << "appDetailPane" << "selectedAppKey";
        QTest::newRow("trusted") << "trusted" << "trustedList" << "appDetailPane" << "selectedTrustedAppKey";
        QTest::newRow("permissions") << "permissions" << "permissionList" << "permissionDetail"
                                     << "selectedPermissionService";
        QTest::newRow("extensions") << "extensions" << "extensionGroupList" << "extensionDetailPane"
                                    << "selectedExtensionGroupID";
        QTest::newRow("app security") << "securityCheckup" << "securityList" << "" << "currentPath";
        QTest::newRow("high risk") << "highRisk" << "grantList" << "detailView" << "selectedGrantID";
    }

    void arrowsReachEveryPanesList()
    {
        QFETCH(QString, section);
        QFETCH(QString, list);
        QFETCH(QString, detail);
        QFETCH(QString, selection);
        ModelFixture f;
        AppModel &model = startWithEveryPane(f);
        auto ui = showSection(model, section);
        QVERIFY(ui->isLoaded());
        // Completes what is still running once the pane is shown, so the rows are in place before
        // the keys are sent; a key sent to a list without rows would select nothing.
        f.finishScan();
        ui->frame();
        QQuickItem *sidebar = ui->named(QStringLiteral("sidebar"));
        QQuickItem *listItem = ui->named(list);
        QVERIFY(listItem);
        // The selection lives in a different object per section: on the list item for App
        // Security, on the extensions model for extensions, otherwise on the shared selection. The
        // cast gives both branches of the choice one common pointer type, and the byte array must
        // outlive the call that reads the property name from it.
        const auto selected = [&] {
            const QByteArray name = selection.toLatin1();
            if (section == QLatin1String("securityCheckup"))
                return listItem->property(name).toString();
            const QObject *owner = section == QLatin1String("extensions") ? static_cast<QObject *>(model.extensions())
                                                                          : model.selection();
            return owner->property(name).toString();
        };

        QVERIFY2(isInside(focused(*ui), sidebar), qPrintable(focused(*ui)->metaObject()->className()));
        ui->key(Qt::Key_Right);
        QVERIFY2(isInside(focused(*ui), listItem), qPrintable(focused(*ui)->objectName()));
        // Entering the list may or may not have selected a row already, so the value before Down
        // is kept and compared. The new one must be both filled and different: a first key that
        // merely selects passes when nothing was selected before.
        const QString first = selected();
        ui->key(Qt::Key_Down);
        QVERIFY(!selected().isEmpty());
        QVERIFY2(selected() != first, qPrintable(first));
        QCOMPARE(Sidebar::rawValue(model.selection()->viewMode()), section);
        QVERIFY(isInside(focused(*ui), listItem));
        // A list that hands the focus to its current row hands it to the selected one.
        if (focused(*ui) != listItem)
            QVERIFY2(focused(*ui)->property("selected").toBool(), qPrintable(accessibleName(focused(*ui))));
        if (!detail.isEmpty()) {
            ui->key(Qt::Key_Right);
            QVERIFY2(isInside(focused(*ui), ui->named(detail)), qPrintable(focused(*ui)->objectName()));
            ui->key(Qt::Key_Left);
            QVERIFY(isInside(focused(*ui), listItem));
        }
        // Walking back to the sidebar must not change the section; focus arriving there is not the
        // same as picking an entry.
        ui->key(Qt::Key_Left);
        QVERIFY(isInside(focused(*ui), sidebar));
        QCOMPARE(Sidebar::rawValue(model.selection()->viewMode()), section);
    }


    // Every stop of Tab, in each pane and sheet at the smallest window, tells
    // assistive technology its name.
    void everyTabStopHasAName_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("sheet");
        for (const char *section :
             {"apps", "trusted", "permissions", "securityCheckup", "extensions", "highRisk", "settings", "learn"})
            QTest::newRow(section) << QString::fromLatin1(section) << QString();
        // A sheet opens above a section, so these rows all use settings as the ground beneath.
        // Rows from the first loop leave the sheet empty, and none is opened for them.
        for (const char *sheet : {"advanced", "coverage", "cleanupHelp", "welcome"})
            QTest::newRow(sheet) << QStringLiteral("settings") << QString::fromLatin1(sheet);
    }

    void everyTabStopHasAName()
    {
        QFETCH(QString, section);
        QFETCH(QString, sheet);
        ModelFixture f;
        AppModel &model = startWithEveryPane(f);
        auto ui = showSection(model, section, QSize(1040, 640));
        QVERIFY(ui->isLoaded());
        f.finishScan();
        // The sheet is opened after the window has loaded its section, as it would be in use, and
        // the frame that follows gives its controls time to exist before the Tab stops are
        // gathered.
        if (sheet == QLatin1String("advanced"))
            model.selection()->setIsShowingAdvanced(true);
        else if (sheet == QLatin1String("coverage"))
            model.selection()->setIsShowingCoverage(true);
        else if (sheet == QLatin1String("cleanupHelp"))
            model.selection()->setIsShowingCleanupHelp(true);
        else if (sheet == QLatin1String("welcome"))
            model.selection()->setIsShowingOnboarding(true);
        ui->frame();
        const QList<QQuickItem *> stops = ui->tabCycle();
        // An empty cycle would let the loop below pass without checking a single control.
        QVERIFY(!stops.isEmpty());
        for (QQuickItem *item : stops) {
            // A control without a name is hard to find from a failure message, so the text gives
            // its class, its object name and its parent's. The parent is checked for null first,
            // since the message is built from whatever item failed.
            QVERIFY2(!accessibleName(item).isEmpty(),
                     qPrintable(QString::fromLatin1(item->metaObject()->className()) + QLatin1Char(' ') + item->objectName()
                                + QLatin1String(" in ") + (item->parentItem() ? item->parentItem()->objectName() : QString())));
        }
    }

    // The detail panes keep their rows inside their column, at the width they
    // open with and at the narrowest a user can drag them to: names that fit
    // are whole, and a button too wide beside the text goes below it.
    void detailRowsFitTheColumn_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("narrowest");
        for (const bool narrowest : {false, true}) {
            // The suffix makes the row names differ: "apps" and "apps narrowest" can then be run
            // one by one from the command line.
            const char *width = narrowest ? " narrowest" : "";
            QTest::newRow(QByteArray("apps") + width) << "apps" << "appDetailPane" << narrowest;
            QTest::newRow(QByteArray("permissions") + width) << "permissions" << "permissionDetail" << narrowest;
            QTest::newRow(QByteArray("extensions") + width) << "extensions" << "extensionDetailPane" << narrowest;
        }
    }

    void detailRowsFitTheColumn()
    {
        QFETCH(QString, section);
        QFETCH(QString, detail);
        QFETCH(bool, narrowest);
        ModelFixture f;
        const QString alpha = presentApp(f.home, QStringLiteral("Alpha"));
        // One app with a granted and a denied permission, both high in rank, plus an extension:
        // this puts several kinds of link rows into the detail panes, each with its own label
        // beside the name.
        Grant granted = TestGrant(screen, QStringLiteral("com.example.Alpha")).at(alpha).withRank(90);
        Grant refused = TestGrant(camera, QStringLiteral("com.example.Alpha")).at(alpha).withRank(90);
        refused.state = QStringLiteral("denied");
        f.nextExtensions = {makeExtension(QStringLiteral("Alpha"), QStringLiteral("Sharing"), 11, alpha,
                                          QStringLiteral("com.example.Alpha"), true)};
        AppModel &model = f.startScanned({granted, refused});
        // Picked ahead of the window, so that the permission pane has a detail to show in its
        // first frame. For the other sections it changes nothing that the test reads.
        model.selection()->setSelectedPermissionService(screen);
        auto ui = showSection(model, section, QSize(1040, 640));
        QVERIFY(ui->isLoaded());
        ui->frame();
        QQuickItem *pane = ui->named(detail);
        QVERIFY(pane);
        // The target, one pixel short of the window's right edge, asks for a pane far narrower
        // than allowed. The split view stops at its minimum, which makes this a check of the limit
        // too: 360 after the drag, 440 without one.
        if (narrowest)
            dragSplitTo(*ui, pane, ui->window()->width() - 1);
        QCOMPARE(pane->width(), narrowest ? 360.0 : 440.0);
        ui->frame();

        // Content has to end 18 pixels before the pane does. With a pane whose right edge is at
        // 1040, a row part reaching 1023 would already be past the edge at 1022.
        const qreal column = sceneRect(pane).right() - 18;
        // Hidden rows are left out because their geometry may be stale, and rows of the same name
        // elsewhere in the window are left out by the containment test. Names that carry an id are
        // matched by their beginning.
        const QList<QQuickItem *> rows = ui->items([&](QQuickItem *i) {
            const QString name = i->objectName();
            return i->isVisible() && isInside(i, pane)
                && (name.startsWith(QLatin1String("permissionLinkRow-")) || name.startsWith(QLatin1String("appLinkRow-"))
                    || name == QLatin1String("manageExtensions") || name.startsWith(QLatin1String("extensionRow-")));
        });
        QVERIFY(!rows.isEmpty());
        for (QQuickItem *row : rows) {
            const QStringList past = pastTheEdge(row, column);
            QVERIFY2(past.isEmpty(), qPrintable(row->objectName() + QLatin1Char('\n') + past.join(QLatin1Char('\n'))));
        }
        // Staying inside the column is not enough, since a name could do so by being shortened.
        // The names here are short, so at both widths they have to be shown whole.
        for (QQuickItem *name : ui->items([&](QQuickItem *i) {
                 return i->isVisible() && isInside(i, pane)
                     && (i->objectName() == QLatin1String("permissionName") || i->objectName() == QLatin1String("appLinkName"));
             }))
            QVERIFY2(!isShortened(name), qPrintable(name->property("text").toString()));
    }

    // Long identifiers and signers are cut in the middle, the whole text in the
    // tooltip; a non-ASCII name that fits is whole. (App names, wherever they
    // are shown, are cut at their end: tst_appviews.)
    void longTextsAreCutInTheMiddle_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("shows");
        // The last column picks which long value is expected, and the item column names the text
        // that should hold it. The final row is the counterpart: a long but fitting name in
        // several scripts that must not be cut.
        QTest::newRow("app detail identifier") << "apps" << "appDetailIdentifier" << "identifier";
        QTest::newRow("extension identifier") << "extensions" << "extensionSecondaryText" << "extension";
        QTest::newRow("signer") << "securityCheckup" << "securitySigner" << "signer";
        QTest::newRow("non-ASCII name, whole") << "apps" << "appRowName" << "unicode";
    }

    void longTextsAreCutInTheMiddle()
    {
        QFETCH(QString, section);
        QFETCH(QString, item);
        QFETCH(QString, shows);
        ModelFixture f;
        const LongApp app = makeLongApp(f.home);
        // Guards the helper's promise. If the lengths changed, the cuts checked further down might
        // no longer be needed and the test would lose its meaning.
        QCOMPARE(app.name.size(), 120);
        QCOMPARE(app.path.size(), 300);
        Grant grant = TestGrant(screen, app.identifier).at(app.path).withRank(90);
        // The bundle on disk has a short name, so the long one is set on the grant itself, where
        // the app lists read it.
        grant.app.displayName = app.name;
        const QString unicodeName = QStringLiteral("Ünïcødé Ëditor — Приложение");
        Grant unicode = TestGrant(camera, QStringLiteral("com.example.unicode")).at(presentApp(f.home, QStringLiteral("Unicode"))).withRank(90);
        unicode.app.displayName = unicodeName;
        const QString signer = QStringLiteral("Developer ID Application: ") + QString(60, QLatin1Char('N'))
            + QStringLiteral(" Incorporated (ABCDEFGHIJ)");
        f.installedApps = {InstalledApp{app.name, app.identifier, app.path,
                                        CodeSignature{CodeSignature::Trust::developerID, signer}}};
        const QString extension = app.identifier + QStringLiteral(".sharing.extension.with.a.long.tail.as.well");
        f.nextExtensions = {makeExtension(app.name, QStringLiteral("Sharing"), 11, app.path, app.identifier, true)};
        // Given after the extension is built, so that its identifier is even longer than the app's
        // and differs from it; a view that showed the app's identifier by mistake would then not
        // be matched.
        f.nextExtensions[0].extensionBundleID = extension;
        AppModel &model = f.startScanned({grant, unicode});
        // The panes need their choice before the window opens. For the non-ASCII row the other app
        // is selected, since its name is the one looked at there.
        model.trust()->toggleTrust(app.identifier);
        model.selection()->setSelectedAppKey(shows == QLatin1String("unicode") ? QStringLiteral("com.example.unicode") : app.identifier);
        model.selection()->setSelectedPermissionService(screen);
        if (item == QLatin1String("extensionGroupName"))
            model.extensions()->setExtensionGrouping(ExtensionGrouping::byApp);
        auto ui = showSection(model, section, QSize(1040, 640));
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();

        const QString whole = shows == QLatin1String("name") ? app.name
            : shows == QLatin1String("identifier")           ? app.identifier
            : shows == QLatin1String("extension")            ? extension
            : shows == QLatin1String("signer")               ? signer
                                                             : unicodeName;
        QQuickItem *text = nullptr;
        // Searches by the full value, because the displayed text is the shortened one and would
        // not match. Several items can share the object name, one per row, and the value tells
        // which of them belongs to this case.
        for (QQuickItem *i : visibleNamed(*ui, item)) {
            if (i->property("value").toString() == whole)
                text = i;
        }
        QVERIFY2(text, qPrintable(item));
        const QString shown = text->property("text").toString();
        // The name that fits takes a path of its own: displayed text equal to the value, no
        // shortening of either kind, and none of the checks for an ellipsis, which would fail on
        // it.
        if (shows == QLatin1String("unicode")) {
            QCOMPARE(shown, whole);
            QVERIFY(!isShortened(text));
            return;
        }
        QVERIFY2(text->property("isCut").toBool(), qPrintable(shown));
        // Character 0x2026 is the ellipsis. It must occur, but not first or last, which is what
        // sets a cut in the middle apart from one at either end.
        QVERIFY2(shown.contains(QChar(0x2026)) && !shown.startsWith(QChar(0x2026)) && !shown.endsWith(QChar(0x2026)),
                 qPrintable(shown));
        // Three characters at the start and two at the end have to survive. For the signer that
        // means "Dev" in front and "J)" behind, so the closing part of the team identifier remains
        // readable.
        QVERIFY(shown.startsWith(whole.left(3)) && shown.endsWith(whole.right(2)));
        QVERIFY(sceneRect(text).right() <= ui->window()->width());
        QQuickItem *tip = nullptr;
        // A text input among the children may carry the whole value for selecting and copying. It
        // is passed over, since finding it would not show that a tooltip exists.
        for (QQuickItem *child : text->childItems()) {
            if (child->property("text").toString() == whole && !child->inherits("QQuickTextInput"))
                tip = child;
        }
        QVERIFY2(tip, "no tooltip holds the whole text");
    }

    // At the narrowest list a user can drag to, the Apps list keeps its rows'
    // risk badges and its count inside the column.
    void narrowestAppListKeepsItsRows()
    {
        ModelFixture f;
        AppModel &model = f.startScanned(threeGrants(f.home));
        auto ui = showSection(model, QStringLiteral("apps"), QSize(1040, 640));
        QVERIFY(ui->isLoaded());
        QQuickItem *detail = ui->named(QStringLiteral("appDetailPane"));
        // Dragging to 0 asks for the widest detail pane and so leaves the list its least width;
        // the split view decides where the drag really ends.
        dragSplitTo(*ui, detail, 0);
        // The list column ends at the handle, not at the detail pane, so four pixels are taken
        // off. A detail pane starting at 600 puts the limit for the list, header and badges at
        // 596.
        const qreal edge = sceneRect(detail).left() - 4;
        QQuickItem *list = ui->named(QStringLiteral("appList"));
        QVERIFY(sceneRect(list).right() <= edge);
        const QStringList header = pastTheEdge(ui->named(QStringLiteral("appListHeader")), edge);
        QVERIFY2(header.isEmpty(), qPrintable(header.join(QLatin1Char('\n'))));
        const QList<QQuickItem *> badges = ui->items([&](QQuickItem *i) {
            return i->objectName() == QLatin1String("riskBadge") && i->isVisible() && isInside(i, list);
        });
        // One badge per app. The exact count matters: a badge hidden for want of space would drop
        // out of the filtered list, and the loop below would pass without it.
        QCOMPARE(badges.size(), 3);
        for (QQuickItem *badge : badges)
            QVERIFY2(sceneRect(badge).right() <= edge, qPrintable(QString::number(sceneRect(badge).right())));
    }


    // A popover opens beside its button and inside the window: the
    // extensions' info next to its button at the top right, the fully trusted
    // apps' picker above its button when that stands low in the sheet.
    void popoversOpenBesideTheirButton_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("popover");
        QTest::newRow("extensions info") << "extensions" << "extensionsInfoButton" << "extensionsInfoPopover";
        // The first button is known by its object name, this one by its visible text. The test
        // tries the name first and falls back to the text, so one column can hold either.
        QTest::newRow("fully trusted picker") << "settings" << "Add an app…" << "fullyTrustPopover";
    }

    void popoversOpenBesideTheirButton()
    {
        QFETCH(QString, section);
        QFETCH(QString, button);
        QFETCH(QString, popover);
        ModelFixture f;
        AppModel &model = startWithEveryPane(f);
        QList<Grant> more;
        // Sixteen more apps, App00 to App15, padded to two digits so that order by name equals
        // order by number. Fully trusted, they lengthen the form in the advanced sheet and push
        // its button down.
        for (int i = 0; i < 16; ++i) {
            const QString name = QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'));
            more.append(TestGrant(camera, QStringLiteral("com.example.") + name).at(presentApp(f.home, name)).withRank(90));
        }
        // The new grants go through a second scan, and the trust is toggled after it has finished,
        // when the model already has the apps.
        f.nextScan.grants += more;
        model.scanning()->refresh();
        f.finishScan();
        for (const Grant &g : std::as_const(more))
            model.trust()->toggleFullyTrust(g.client);
        auto ui = showSection(model, section, QSize(1040, 640));
        QVERIFY(ui->isLoaded());
        // The picker's button sits in the advanced sheet, so that sheet has to be open before the
        // button can be looked for.
        if (section == QLatin1String("settings"))
            model.selection()->setIsShowingAdvanced(true);
        ui->frame();
        QQuickItem *opener = ui->named(button);
        if (!opener)
            opener = ui->visibleText(button);
        QVERIFY(opener);
        // Scrolled into view, as Tab would.
        opener->forceActiveFocus(Qt::TabFocusReason);
        ui->frame();
        // Space presses the focused button, so the popover is opened from the keyboard. Its
        // position must follow from the button, not from a mouse pointer.
        ui->key(Qt::Key_Space);
        ui->frame();
        QObject *panel = ui->popup(popover);
        QVERIFY(panel && panel->property("opened").toBool());
        // A popup in Qt Quick Controls is not an item and has no scene geometry of its own. Its
        // background is one, and it marks the area the user sees.
        auto *background = panel->property("background").value<QQuickItem *>();
        const QRectF shown = sceneRect(background);
        const QRectF at = sceneRect(opener);
        const QRectF window(QPointF(0, 0), QSizeF(ui->window()->size()));
        const QString where = QStringLiteral("panel %1,%2 %3x%4, button %5,%6")
                                  .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                  .arg(at.x()).arg(at.y());
        QVERIFY2(window.contains(shown), qPrintable(where));
        // Whole, not squeezed into what is left below the button.
        QVERIFY2(shown.height() >= panel->property("implicitHeight").toReal() - 1, qPrintable(where));
        // The panel must span the button's centre horizontally, so that it is plainly attached to
        // it even where the window's edge has pushed it sideways.
        QVERIFY2(shown.left() <= at.center().x() && at.center().x() <= shown.right(), qPrintable(where));
        QVERIFY2(shown.top() >= at.bottom() || shown.bottom() <= at.top(), qPrintable(where));
        // Whichever side it is on, the gap may be 12 pixels at most. With a button from 500 to 530
        // and a panel from 200 to 494, the distances are 330 and 6; the smaller one counts, and it
        // passes.
        QVERIFY2(qMin(qAbs(shown.top() - at.bottom()), qAbs(at.top() - shown.bottom())) <= 12, qPrintable(where));
        // Escape has to close the popover.
        ui->key(Qt::Key_Escape);
        QVERIFY(!panel->property("opened").toBool());
    }

    // At the window's smallest, the fully trusted apps picker opens below
    // "Add an app…" where its rows fit there, above it where they fit only
    // there, and on the roomier side where they fit on neither, its list then
    // scrolling; it is as tall as its rows (up to its limit), and it keeps
    // inside its sheet, below the sheet's title bar.
    void fullyTrustPickerFitsItsRows_data()
    {
        QTest::addColumn<int>("trusted");
        QTest::addColumn<int>("candidates");
        QTest::addColumn<QString>("side");
        // The first number lengthens the form above the button, the second is the number of rows
        // the picker should offer. For "roomier" the side is worked out from the measured space,
        // not fixed in the table.
        QTest::newRow("room below for its rows") << 0 << 6 << "below";
        // The form scrolls to make the room below, where the picker opens.
        QTest::newRow("room above only, until the form scrolls") << 16 << 6 << "below";
        QTest::newRow("room for its rows on neither side") << 1 << 40 << "roomier";
    }

    void fullyTrustPickerFitsItsRows()
    {
        QFETCH(int, trusted);
        QFETCH(int, candidates);
        QFETCH(QString, side);
        ModelFixture f;
        QList<Grant> grants;
        // The first apps become fully trusted and the others remain as candidates: with 16 and 6
        // there are 22 bundles, App00 to App15 trusted and App16 to App21 offered.
        for (int i = 0; i < trusted + candidates; ++i) {
            const QString name = QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'));
            const QString key = QStringLiteral("com.example.") + name;
            // An app bundle on disk: one the picker offers.
            const QString path = makeBundle(f.home.filePath(QStringLiteral("Applications")), name + QStringLiteral(".app"), key);
            grants.append(TestGrant(camera, key).at(path).withRank(90));
        }
        AppModel &model = f.startScanned(grants);
        for (int i = 0; i < trusted; ++i)
            model.trust()->toggleFullyTrust(grants.at(i).client);
        auto ui = showSection(model, QStringLiteral("settings"), QSize(1040, 640));
        QVERIFY(ui->isLoaded());
        model.selection()->setIsShowingAdvanced(true);
        ui->frame();
        QQuickItem *opener = ui->visibleText(QStringLiteral("Add an app…"));
        QVERIFY(opener);
        // Scrolled into view, as Tab would.
        opener->forceActiveFocus(Qt::TabFocusReason);
        ui->frame();
        ui->key(Qt::Key_Space);
        ui->frame();
        QObject *popover = ui->popup(QStringLiteral("fullyTrustPopover"));
        QVERIFY(popover && popover->property("opened").toBool());
        QQuickItem *list = ui->named(QStringLiteral("fullyTrustCandidates"));
        QVERIFY(list);
        // The list may be filled a little after the popover opens, hence the waiting comparison.
        // The exact number also shows that apps already fully trusted are not offered again.
        QTRY_COMPARE(list->property("count").toInt(), candidates);
        ui->frame();

        auto *panel = popover->property("background").value<QQuickItem *>();
        QVERIFY(panel);
        QQuickItem *page = ui->named(QStringLiteral("advancedSettings"));
        QQuickItem *title = ui->visibleText(QStringLiteral("Advanced Settings"));
        QVERIFY(page && title);
        const QRectF shown = sceneRect(panel);
        const QRectF at = sceneRect(opener);
        const QRectF sheet = sceneRect(page);
        const QString where = QStringLiteral("panel %1,%2 %3x%4, button %5,%6 %7x%8, sheet %9,%10 %11x%12")
                                  .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                  .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                                  .arg(sheet.x()).arg(sheet.y()).arg(sheet.width()).arg(sheet.height());
        const QRectF window(QPointF(0, 0), QSizeF(ui->window()->size()));
        // Inside the window is not enough: the picker belongs to the sheet and must not stick out
        // of it, and the next check keeps it from covering the sheet's title.
        QVERIFY2(window.contains(shown) && sheet.contains(shown), qPrintable(where));
        QVERIFY2(shown.top() >= sceneRect(title).bottom(), qPrintable(where));
        // A panel overlapping the button is neither below nor above it, so the check after this
        // one has to rule that out before the side can be judged.
        const bool below = shown.top() >= at.bottom();
        QVERIFY2(below || shown.bottom() <= at.top(), qPrintable(where));
        // Room is measured to the sheet's foot and to the title's lower edge. With the title
        // ending at 80, the button from 400 to 430 and the sheet's foot at 600, there are 170
        // pixels below and 320 above, so a picker too long for both must open above.
        const qreal roomBelow = sheet.bottom() - at.bottom();
        const qreal roomAbove = at.top() - sceneRect(title).bottom();
        if (side == QLatin1String("roomier"))
            QVERIFY2(below == (roomBelow > roomAbove), qPrintable(where));
        else
            QVERIFY2(below == (side == QLatin1String("below")), qPrintable(where));

        // As tall as its rows: the last one ends just above the panel's foot;
        // or, cut by the room on its side, the list scrolls.
        const QList<QQuickItem *> rows = visibleNamed(*ui, QStringLiteral("fullyTrustCandidate"));
        QVERIFY(!rows.isEmpty());
        const qreal contentHeight = list->property("contentHeight").toReal();
        // Forty candidates cannot fit on either side, so the content must be taller than the view
        // by more than rounding. In the other rows each candidate is visible, and the last one
        // ends within 6 pixels of the panel's foot: no blank space and no cut row.
        if (side == QLatin1String("roomier")) {
            QVERIFY2(contentHeight > list->height() + 1, qPrintable(where));
        } else {
            QCOMPARE(rows.size(), candidates);
            QVERIFY2(qAbs(sceneRect(rows.last()).bottom() - shown.bottom()) <= 6,
                     qPrintable(QStringLiteral("%1, last row ends at %2").arg(where).arg(sceneRect(rows.last()).bottom())));
        }
        ui->key(Qt::Key_Escape);
        QVERIFY(!popover->property("opened").toBool());
    }

    // Tab runs sidebar, search field, list, detail pane; typing lands in the focused field.
    void tabOrderAndTyping()
    {
        ModelFixture f;
        const QList<Grant> grants = threeGrants(f.home);
        AppModel &model = f.startScanned(grants);
        // Tab can go on into the detail pane only when a grant is selected for it to show, so one
        // is chosen before the window opens.
        model.selection()->setSelectedGrantID(grants.at(0).id());
        auto ui = showSection(model, QStringLiteral("highRisk"));
        QVERIFY(ui->isLoaded());

        // A click gives the walk a fixed starting point in the sidebar. Each Tab below is counted
        // from here, so a new control between these stops would make the test fail.
        ui->click(ui->named(QStringLiteral("sidebarRow-highRisk")));
        QQuickItem *sidebar = ui->named(QStringLiteral("sidebar"));
        QVERIFY(isInside(focused(*ui), sidebar));
        ui->key(Qt::Key_Tab);
        QCOMPARE(focused(*ui), ui->named(QStringLiteral("searchInput")));
        ui->key(Qt::Key_Tab);
        QVERIFY(ui->named(QStringLiteral("grantList"))->hasActiveFocus());
        ui->key(Qt::Key_Tab);
        QVERIFY(isInside(focused(*ui), ui->named(QStringLiteral("detailView"))));
        ui->key(Qt::Key_Backtab);
        QVERIFY(ui->named(QStringLiteral("grantList"))->hasActiveFocus());
        // The way back has to mirror the way there. It also ends in the search field, which the
        // typing below needs.
        ui->key(Qt::Key_Backtab);
        QCOMPARE(focused(*ui), ui->named(QStringLiteral("searchInput")));

        typeText(ui->window(), "bra");
        ui->settle();
        QCOMPARE(model.selection()->searchText(), QStringLiteral("bra"));
        // Letters must reach the field alone: a list or sidebar that also took them as a jump to a
        // name would change the section or the selected grant.
        QCOMPARE(Sidebar::rawValue(model.selection()->viewMode()), QStringLiteral("highRisk"));
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(grants.at(0).id()));
    }

    // A rescan that brings a grant inserts its row and keeps the current one.
    void rescanKeepsTheCurrentRow()
    {
        ModelFixture f;
        const QList<Grant> grants = threeGrants(f.home);
        AppModel &model = f.startScanned(grants);
        auto ui = showSection(model, QStringLiteral("highRisk"));
        QVERIFY(ui->isLoaded());
        ui->click(ui->named(QStringLiteral("grantRow-") + grants.at(1).id()));
        auto *list = ui->named(QStringLiteral("grantList"));
        QCOMPARE(list->property("currentIndex").toInt(), 1);
        // The count is taken after the window is up, so that resets from the first filling do not
        // matter. What counts is that the rescan adds none: a reset would rebuild the rows and
        // lose the view's current row and scroll position.
        const int resets = model.lists()->highRiskGrantsModel()->resetCount();

        // The name sorts ahead of the others at equal rank, so the new row goes in at index 0.
        // That pushes the current row from 1 to 2, the case in which a view that keeps a bare
        // number would end up on the wrong grant.
        const Grant added = TestGrant(microphone, QStringLiteral("com.example.Aardvark")).at(presentApp(f.home, QStringLiteral("Aardvark"))).withRank(90);
        f.nextScan.grants = {added, grants.at(0), grants.at(1), grants.at(2)};
        model.scanning()->refresh();
        f.finishScan();
        ui->settle();
        QCOMPARE(model.lists()->highRiskGrantsModel()->resetCount(), resets);
        QCOMPARE(model.lists()->highRiskGrantsModel()->idAt(0), added.id());
        QCOMPARE(list->property("currentIndex").toInt(), 2);
        QVERIFY(list->hasActiveFocus());
        // From index 2 the next row is index 3, which holds the third grant. The key shows that
        // the view moves on from the shifted row, not from its former place.
        ui->key(Qt::Key_Down);
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(grants.at(2).id()));
    }

    // A selection made outside a list puts the list's current row in view:
    // from another section (App Security's Return on its last app, which
    // opens that app's permissions), from a notice or a link while the list
    // is shown scrolled to its top, and before the list has its rows. The
    // row picked is far down each list.
    void selectionMadeElsewhereIsInView_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QSize>("size");
        // The last field says how the pick is made, and the test branches on it. The table is kept
        // apart from the sizes so that both window sizes go through the same seven cases, fourteen
        // rows in all.
        const struct {
            const char *name, *section, *list, *how;
        } cases[] = {
            {"apps, from App Security", "apps", "appList", "security"},
            {"apps, while shown", "apps", "appList", "shown"},
            {"apps, before its rows", "apps", "appList", "beforeRows"},
            {"trusted, from another section", "trusted", "trustedList", "section"},
            {"high risk, from a notice", "highRisk", "grantList", "notice"},
            {"permissions, from another section", "permissions", "permissionList", "section"},
            {"extensions, from another section", "extensions", "extensionGroupList", "section"},
        };
        for (const QSize size : {QSize(1280, 820), QSize(1040, 640)}) {
            for (const auto &c : cases) {
                QTest::addRow("%s, %dx%d", c.name, size.width(), size.height())
                    << QString::fromLatin1(c.section) << QString::fromLatin1(c.list) << QString::fromLatin1(c.how)
                    << size;
            }
        }
    }

    void selectionMadeElsewhereIsInView()
    {
        QFETCH(QString, section);
        QFETCH(QString, list);
        QFETCH(QString, how);
        QFETCH(QSize, size);
        ModelFixture f;
        // A hundred and twenty apps, each with one high-risk grant of one of
        // the permissions the lists show (those of the privacy stores),
        // installed, trusted, each with an extension. Rows differ in height,
        // which a list only guesses for rows it has not made: some names are
        // Japanese, drawn in a taller font, and some permissions wrap.
        QStringList services = quillmerePaneBackedServices().values();
        // These two are taken out because they do not belong to the privacy stores that the
        // permission list is meant to show here.
        services.removeAll(QStringLiteral("Notifications"));
        services.removeAll(QStringLiteral("kTCCServiceLocation"));
        // With a fixed order, app number i gets the same service in every run, so a failure can be
        // repeated.
        services.sort();
        QList<Grant> grants;
        // Every fifth name is Japanese, 24 of the 120, and every seventh grant has the long
        // permission name, 18 of them. The differing steps spread tall rows unevenly, so an
        // estimate made from the first few rows is wrong further down.
        for (int i = 0; i < 120; ++i) {
            const QString name = (i % 5 == 0 ? QStringLiteral("写真ツール") : QStringLiteral("App"))
                + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            const QString key = QStringLiteral("com.example.app%1").arg(i);
            const QString path = presentApp(f.home, name);
            // The remainder deals the services out in turn, so that each permission gets apps as
            // long as there are no more than 120 of them.
            TestGrant grant(services.at(i % services.size()), key);
            grant.at(path).named(name).withRank(90);
            if (i % 7 == 0)
                grant.withPermission(QStringLiteral("A permission with a long name that wraps onto two lines or "
                                                    "three in a narrow list"));
            grants.append(grant);
            f.installedApps.append(
                InstalledApp{name, key, path, CodeSignature{CodeSignature::Trust::unsigned_, std::nullopt}});
            f.nextExtensions.append(makeExtension(name, QStringLiteral("Sharing"), 11, path, key));
        }
        AppModel &model = f.startScanned(grants);
        for (const Grant &g : std::as_const(grants))
            model.trust()->toggleTrust(g.client);
        model.extensions()->setExtensionGrouping(ExtensionGrouping::byApp);
        const QString elsewhere = section == QLatin1String("apps") ? QStringLiteral("highRisk") : QStringLiteral("apps");
        // Where the window starts depends on the case: in App Security, in another section, or in
        // the section under test, so that its list is already there when the pick is made.
        const QString start = how == QLatin1String("security") ? QStringLiteral("securityCheckup")
            : how == QLatin1String("section")                    ? elsewhere
                                                                 : section;
        auto ui = showSection(model, start, size);
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();

        // The list's rows, and the row picked: the last of each list, or
        // the app on the checkup's last row.
        KeyedListModel *rows = nullptr;
        QString picked;
        // Sets both the model whose rows are expected and the id to look for. The model must have
        // rows at this moment, since the last index is count minus one.
        const auto pickLast = [&](KeyedListModel *listed) {
            rows = listed;
            picked = listed->idAt(listed->count() - 1);
        };
        if (how == QLatin1String("security")) {
            // Into the checkup's list, on to its last app, and Return.
            ui->key(Qt::Key_Right);
            ui->key(Qt::Key_End);
            ui->frame();
            rows = model.lists()->filteredAppGroupsModel();
            // Read before Return is sent: Return leaves the checkup, and the focused row that
            // knows the app is then gone. The app list is the expected target, though the id comes
            // from the checkup's own order.
            picked = focused(*ui)->property("bundleID").toString();
            ui->key(Qt::Key_Return);
        } else if (how == QLatin1String("shown")) {
            pickLast(model.lists()->filteredAppGroupsModel());
            model.selection()->showApp(picked);
        } else if (how == QLatin1String("beforeRows")) {
            // The id has to be taken while there are rows. The empty scan then clears the list,
            // the app is chosen with nothing to point at, and the last scan brings the rows back;
            // the view has to find the chosen row once it arrives.
            pickLast(model.lists()->filteredAppGroupsModel());
            f.scanWith({});
            ui->frame();
            model.selection()->showApp(picked);
            ui->frame();
            f.scanWith(grants);
        } else if (how == QLatin1String("notice")) {
            pickLast(model.lists()->highRiskGrantsModel());
            // A notice identifies its grant by journalKey while the list uses id, so the grant is
            // looked up to translate one into the other.
            const auto grant =
                std::find_if(grants.cbegin(), grants.cend(), [&](const Grant &g) { return g.id() == picked; });
            QVERIFY(grant != grants.cend());
            model.notices()->selectGrant(grant->journalKey());
        } else if (section == QLatin1String("trusted")) {
            pickLast(model.lists()->trustedAppGroupsModel());
            model.selection()->setSelectedTrustedAppKey(picked);
        } else if (section == QLatin1String("permissions")) {
            // The last permission, above the note of a band no permission is in.
            rows = model.lists()->permissionListModel();
            // The permission list mixes permissions with other rows, and a role tells them apart.
            // Roles are found by name, with -1 for an unknown one, so a renamed role fails here
            // instead of silently picking a wrong row. The search then goes upwards from the end
            // until it meets a permission.
            const int isPermission = rows->roleNames().key("isPermission", -1);
            QVERIFY(isPermission >= 0);
            int row = rows->count() - 1;
            while (row > 0 && !rows->data(rows->index(row), isPermission).toBool())
                --row;
            picked = rows->idAt(row);
            model.selection()->setSelectedPermissionService(picked);
        } else if (section == QLatin1String("extensions")) {
            pickLast(model.extensions()->extensionGroupModel());
            model.extensions()->setSelectedExtensionGroupID(picked);
        }
        ui->frame();
        // In the "section" cases the window is still elsewhere: the selection is made first and
        // the pane shown afterwards, so a newly created list must bring a choice it did not see
        // happen into view.
        model.selection()->setProperty("viewMode", section);
        ui->frame();

        QQuickItem *view = nullptr;
        // The pane may be created some time after the section changes, so the lookup is repeated
        // until it succeeds. The inner parentheses keep the assignment as one condition and leave
        // the found item for the lines below.
        QTRY_VERIFY2((view = ui->named(list)), qPrintable(list));
        QCOMPARE(view->property("model").value<QObject *>(), rows);
        QTRY_COMPARE(view->property("currentIndex").toInt(), rows->indexOf(picked));
        // A row near the top would be visible without any scrolling, and the test would prove
        // nothing. An index above 20 makes sure the list has to move.
        QVERIFY2(rows->indexOf(picked) > 20, qPrintable(picked));
        // Draws a frame before each reading, because the view corrects its guessed row heights as
        // rows are made. The item is fetched anew each time, since the view may replace it while
        // it scrolls.
        const auto currentRow = [&] {
            ui->frame();
            return view->property("currentItem").value<QQuickItem *>();
        };
        QTRY_VERIFY(currentRow());
        const auto where = [&] {
            QQuickItem *row = currentRow();
            return QStringLiteral("row %1 to %2, list %3 to %4")
                .arg(sceneRect(row).top()).arg(sceneRect(row).bottom())
                .arg(sceneRect(view).top()).arg(sceneRect(view).bottom());
        };
        // The whole row must be in view, not just a part, with half a pixel allowed on each side
        // for rounding. It is tried repeatedly, as the position may need several corrections.
        QTRY_VERIFY2(sceneRect(view).adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(currentRow())),
                     qPrintable(where()));
        QCOMPARE(Sidebar::rawValue(model.selection()->viewMode()), section);
    }

    // At the smallest window, content taller than its pane says so before
    // any scrolling: the pane's scroll bar is drawn while it overflows. Every
    // other scroll bar in the window is drawn exactly while its own content
    // overflows (a short list's is not).
    void overflowingPanesShowTheirScrollBar_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("scroll");
        // The scene is either a sheet or a section, and the second value names the item that
        // scrolls in it.
        QTest::newRow("coverage sheet") << "coverage" << "coveragePoints";
        QTest::newRow("cleanup sheet") << "cleanupHelp" << "cleanupPoints";
        QTest::newRow("settings") << "settings" << "settingsScroll";
        QTest::newRow("advanced settings sheet") << "advanced" << "advancedForm";
        QTest::newRow("grant detail") << "highRisk" << "detailScroll";
        QTest::newRow("app list") << "apps" << "appList";
    }

    void overflowingPanesShowTheirScrollBar()
    {
        QFETCH(QString, scene);
        QFETCH(QString, scroll);
        ModelFixture f;
        QList<Grant> grants = threeGrants(f.home);
        // Forty apps of lower rank make the app list overflow. In the advanced case these and the
        // first three are all fully trusted, 43 entries that lengthen the form.
        for (int i = 0; i < 40; ++i) {
            const QString name = QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'));
            grants << TestGrant(microphone, QStringLiteral("com.example.") + name).at(presentApp(f.home, name)).withRank(50);
        }
        AppModel &model = f.startScanned(grants);
        model.selection()->setSelectedGrantID(grants.at(0).id());
        // The advanced settings list every fully trusted app.
        if (scene == QLatin1String("advanced")) {
            for (const Grant &g : std::as_const(grants))
                model.trust()->toggleFullyTrust(g.client);
        }
        // Maps a sheet to the setter that opens it, and at the same time decides where the window
        // starts: a scene found here is shown over settings, another one is itself the section.
        const QHash<QString, void (Selection::*)(bool)> sheets{
            {QStringLiteral("coverage"), &Selection::setIsShowingCoverage},
            {QStringLiteral("cleanupHelp"), &Selection::setIsShowingCleanupHelp},
            {QStringLiteral("advanced"), &Selection::setIsShowingAdvanced},
        };
        auto ui = showSection(model, sheets.contains(scene) ? QStringLiteral("settings") : scene, QSize(1040, 640));
        QVERIFY(ui->isLoaded());
        if (sheets.contains(scene))
            (model.selection()->*sheets.value(scene))(true);
        ui->frame();

        QQuickItem *area = nullptr;
        QTRY_VERIFY2((area = ui->named(scroll)), qPrintable(scroll));
        // Some panes are a flickable themselves, others wrap one as their content item. The
        // measurements below need the flickable, while the bar may hang on either.
        QQuickItem *flickable = area->inherits("QQuickFlickable") ? area : area->property("contentItem").value<QQuickItem *>();
        QVERIFY(flickable && flickable->inherits("QQuickFlickable"));
        QVERIFY2(flickable->property("contentHeight").toReal() > flickable->height(),
                 "the scene no longer overflows at the smallest window: make it taller");
        // Confirms that the view is still at its top. That is not always 0: with an origin of 0
        // and a top margin of 8, the resting position is -8.
        QCOMPARE(flickable->property("contentY").toReal(), flickable->property("originY").toReal()
                                                              - flickable->property("topMargin").toReal());

        // A vertical bar's thumb is drawn while its content is taller than its view.
        const auto bars = [&] {
            return ui->items([](QQuickItem *item) {
                return item->inherits("QQuickScrollBar") && item->property("orientation").toInt() == Qt::Vertical;
            });
        };
        // A bar can be visible while its thumb has faded out, which is how bars shown only during
        // scrolling behave. The thumb's opacity therefore counts as well.
        const auto drawn = [](QQuickItem *bar) {
            auto *thumb = bar->property("contentItem").value<QQuickItem *>();
            return bar->isVisible() && thumb && thumb->isVisible() && thumb->opacity() > 0;
        };
        // The pane's own bar: over its view, or in the margin beside it.
        QQuickItem *paneBar = nullptr;
        for (QQuickItem *bar : bars()) {
            QQuickItem *on = bar->parentItem();
            // Where a bar hangs depends on how the pane is built: on the scroll area, on the
            // flickable inside it, or on the item around both.
            if (on == area || on == flickable || on == flickable->parentItem())
                paneBar = bar;
        }
        QVERIFY(paneBar);
        QTRY_VERIFY(drawn(paneBar));
        int shown = 0;
        for (QQuickItem *bar : bars()) {
            if (!bar->parentItem() || !bar->parentItem()->isVisible())
                continue;
            // Of its view's height, the part in view (0 for a bar on no view).
            const qreal size = bar->property("size").toReal();
            // The size is the share of the content in view. A view of 400 over content of 1000
            // gives 0.4 and needs a bar; content that fits gives 1 and needs none.
            const bool overflows = size > 0 && size < 1;
            QVERIFY2(drawn(bar) == overflows, qPrintable(QStringLiteral("a bar of %1, size %2")
                                                             .arg(bar->parentItem()->objectName())
                                                             .arg(size)));
            // Adds 1 for a bar that overflows and 0 otherwise. The check after the loop needs at
            // least one, so that skipping every bar cannot pass as success.
            shown += overflows;
        }
        QVERIFY(shown > 0);
    }

    // --- review date ------------------------------------------------------------------

    void dateGridStaysInTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("default size") << QSize(1280, 820);
        QTest::newRow("minimum size") << QSize(1040, 640);
    }

    void dateGridStaysInTheWindow()
    {
        QFETCH(QSize, size);
        ModelFixture f;
        const QList<Grant> grants = threeGrants(f.home);
        AppModel &model = f.startScanned(grants);
        // "Review later" gives the entry the review date that this test reads and changes, so it
        // has to be set before the date field is used.
        model.journal()->updateStatus(JournalStatus::reviewLater, grants.at(0).id());
        model.selection()->setSelectedGrantID(grants.at(0).id());
        auto ui = showSection(model, QStringLiteral("highRisk"), size);
        QVERIFY(ui->isLoaded());
        // If the window system gave another size, the rectangle used for the bounds would be wrong
        // and the checks would mean little.
        QCOMPARE(ui->window()->size(), size);
        const QRectF window(QPointF(0, 0), QSizeF(size));

        ui->click(ui->named(QStringLiteral("dateFieldButton")));
        QObject *popup = ui->popup(QStringLiteral("datePopup"));
        QVERIFY(popup && popup->property("opened").toBool());
        QQuickItem *grid = ui->named(QStringLiteral("monthGrid"));
        QVERIFY(grid);
        QVERIFY2(window.contains(sceneRect(grid)), qPrintable(QStringLiteral("grid at %1,%2 %3x%4")
                                                                   .arg(sceneRect(grid).x())
                                                                   .arg(sceneRect(grid).y())
                                                                   .arg(grid->width())
                                                                   .arg(grid->height())));
        // The date is stored as a point in time, and the grid shows local days. Without the
        // conversion, a time near midnight could name the neighbouring day, or even another
        // month's cells.
        const QDate shown = model.journal()->entry(grants.at(0)).reviewDate->toLocalTime().date();
        // Each day is checked by itself: the grid's own rectangle could lie in the window while a
        // last row of days hangs out below it.
        for (int day = 1; day <= shown.daysInMonth(); ++day) {
            QQuickItem *cell =
                ui->named(QStringLiteral("day-%1-%2-%3").arg(shown.year()).arg(shown.month()).arg(day));
            QVERIFY(cell);
            QVERIFY(window.contains(sceneRect(cell)));
        }

        // The last day by mouse.
        const QDate last(shown.year(), shown.month(), shown.daysInMonth());
        ui->click(ui->named(QStringLiteral("day-%1-%2-%3").arg(last.year()).arg(last.month()).arg(last.day())));
        QVERIFY(!popup->property("opened").toBool());
        QCOMPARE(model.journal()->entry(grants.at(0)).reviewDate->toLocalTime().date(), last);

        // And by keyboard: back a week, a day, into the next month, its first day.
        ui->click(ui->named(QStringLiteral("dateFieldButton")));
        QVERIFY(popup->property("opened").toBool());
        // Up is seven days and Left one, so Return stores the date eight days before the last:
        // from the 31st to the 23rd. Even in a month of 28 days this stays in the same month.
        ui->key(Qt::Key_Up);
        ui->key(Qt::Key_Left);
        ui->key(Qt::Key_Return);
        QCOMPARE(model.journal()->entry(grants.at(0)).reviewDate->toLocalTime().date(), last.addDays(-8));
        ui->click(ui->named(QStringLiteral("dateFieldButton")));
        ui->key(Qt::Key_PageDown);
        ui->key(Qt::Key_Home);
        ui->key(Qt::Key_Space);
        // The day reached lies between 20 and 23, which exists in each month, so adding a month
        // needs no shortening. Page Down gives the month and Home the first day in it, and Space
        // confirms just as Return did.
        const QDate next = last.addDays(-8).addMonths(1);
        QCOMPARE(model.journal()->entry(grants.at(0)).reviewDate->toLocalTime().date(), QDate(next.year(), next.month(), 1));
        ui->click(ui->named(QStringLiteral("dateFieldButton")));
        // Escape closes the grid and leaves the stored date alone, which the last comparison
        // shows.
        ui->key(Qt::Key_Escape);
        QVERIFY(!popup->property("opened").toBool());
        QCOMPARE(model.journal()->entry(grants.at(0)).reviewDate->toLocalTime().date(), QDate(next.year(), next.month(), 1));
    }

    // --- the detail pane --------------------------------------------------------------

    void longValuesAreCutInTheMiddle()
    {
        ModelFixture f;
        const QString folder = f.home.filePath(
            QStringLiteral("Applications/A folder with a rather long name/And another one inside it/Deeper still"));
        const QString path = makeBundle(folder, QStringLiteral("Password Keeper Seven.app"),
                                        QStringLiteral("com.example.keeper"));
        Grant grant = TestGrant(screen, QStringLiteral("com.example.keeper")).at(path).withRank(90);
        // One name begins with the whole of the other. Cut at their end, the two could look the
        // same, so both have to be readable in full.
        grant.raw = {{QStringLiteral("indirect_object_identifier"), QStringLiteral("UNUSED")},
                     {QStringLiteral("indirect_object_identifier_type"), QStringLiteral("0")}};
        AppModel &model = f.startScanned({grant});
        model.selection()->setSelectedGrantID(grant.id());
        auto ui = showSection(model, QStringLiteral("highRisk"));
        QVERIFY(ui->isLoaded());

        QQuickItem *value = ui->named(QStringLiteral("infoValue-Path"));
        QVERIFY(value);
        const QString shown = value->property("text").toString();
        // The bundle's name says the most about a path, so it has to stay complete while the
        // folders in the middle give way. The first four characters of the home path must remain
        // too.
        QVERIFY2(shown.endsWith(QStringLiteral("Password Keeper Seven.app")), qPrintable(shown));
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(shown.startsWith(f.home.path().left(4)));
        QVERIFY(value->property("isCut").toBool());
        QVERIFY(sceneRect(value).right() <= sceneRect(ui->named(QStringLiteral("detailView"))).right());

        // Selecting it takes the whole value.
        auto *input = ui->named(QStringLiteral("infoValue-Path-input"));
        QVERIFY(input);
        input->forceActiveFocus();
        QMetaObject::invokeMethod(input, "selectAll");
        QCOMPARE(input->property("selectedText").toString(), path);
        // Once the focus is back in the list, the shortened text must return; otherwise the long
        // path would stay in place after the user has moved on.
        input->setFocus(false);
        ui->named(QStringLiteral("grantList"))->forceActiveFocus();
        ui->settle();
        QVERIFY(value->property("text").toString().contains(QChar(0x2026)));

        // Raw names wrap instead of being cut: the two long ones read differently.
        QQuickItem *raw = ui->named(QStringLiteral("rawGrantDetails"));
        // The raw details start folded and are opened through their property, followed by a settle
        // so that their labels are laid out before they are measured.
        raw->setProperty("expanded", true);
        ui->settle();
        for (const QString &name : {QStringLiteral("indirect_object_identifier"),
                                   QStringLiteral("indirect_object_identifier_type")}) {
            QQuickItem *label = ui->named(QStringLiteral("rawLabel-") + name);
            QVERIFY(label);
            QCOMPARE(label->property("text").toString(), name);
            QVERIFY(!label->property("truncated").toBool());
            QVERIFY(label->property("lineCount").toInt() >= 1);
        }
        QQuickItem *rawValue = ui->named(QStringLiteral("rawValue-app_path"));
        // The width arrives with the layout, after the section unfolds. Reading the text earlier
        // would show a cut made for a column that is still too narrow.
        QTRY_VERIFY(rawValue->width() > 100);
        const QString rawPath = rawValue->property("text").toString();
        // Too narrow for the last component: cut in the middle, keeping both ends.
        QVERIFY2(rawPath.endsWith(QStringLiteral("Seven.app")) && rawPath.contains(QChar(0x2026)), qPrintable(rawPath));
    }

    void newSelectionStartsAtTheTop()
    {
        ModelFixture f;
        const QList<Grant> grants = threeGrants(f.home);
        AppModel &model = f.startScanned(grants);
        model.selection()->setSelectedGrantID(grants.at(0).id());
        auto ui = showSection(model, QStringLiteral("highRisk"), QSize(1040, 640));
        QVERIFY(ui->isLoaded());
        ui->named(QStringLiteral("rawGrantDetails"))->setProperty("expanded", true);
        ui->settle();
        QQuickItem *scroll = ui->named(QStringLiteral("detailScroll"));
        QVERIFY(scroll);
        // The furthest the pane can scroll is content height less view height: 900 over 600 gives
        // 300. It must be above 0, since without room to scroll, staying and jumping back to the
        // top would look alike.
        const qreal bottom = scroll->property("contentHeight").toReal() - scroll->height();
        QVERIFY(bottom > 0);
        scroll->setProperty("contentY", bottom);

        // An edit keeps the place; another grant starts at the top.
        model.journal()->updateNote(QStringLiteral("kept"), grants.at(0).id());
        ui->settle();
        QCOMPARE(scroll->property("contentY").toReal(), bottom);
        ui->click(ui->named(QStringLiteral("grantRow-") + grants.at(1).id()));
        QCOMPARE(scroll->property("contentY").toReal(), 0.0);
        QVERIFY(ui->named(QStringLiteral("detailPrimaryAction")));
    }

    void narrowDetailPaneFitsItsWidth()
    {
        ModelFixture f;
        // Name, identifier and explanation are all long, and the status set below adds the review
        // date, so the pane has many rows that could run over its edge.
        Grant grant = TestGrant(screen, QStringLiteral("com.example.an.identifier.long.enough.to.need.cutting")).at(presentApp(f.home, QStringLiteral("An App With A Long Enough Name"))).withRank(90);
        grant.explanation = QStringLiteral("Can record everything on screen, including other apps' windows.");
        AppModel &model = f.startScanned({grant});
        model.journal()->updateStatus(JournalStatus::reviewLater, grant.id());
        model.selection()->setSelectedGrantID(grant.id());
        auto ui = showSection(model, QStringLiteral("highRisk"), QSize(1040, 640));
        QVERIFY(ui->isLoaded());
        QQuickItem *detail = ui->named(QStringLiteral("detailView"));
        // The preferred width is an attached property of the split view. It can be resolved by
        // name only in the item's own QML context, where the import is known; the validity check
        // tells a failed lookup from a failed write.
        QQmlProperty width(detail, QStringLiteral("SplitView.preferredWidth"), qmlContext(detail));
        QVERIFY(width.isValid());
        QVERIFY(width.write(360));
        // The split view applies the new width when it next lays itself out, so the test waits for
        // 360 before it measures what is inside.
        QTRY_COMPARE(detail->width(), 360.0);
        ui->settle();

        const QStringList past = pastTheEdge(detail, sceneRect(detail).right());
        QVERIFY2(past.isEmpty(), qPrintable(past.join(QLatin1Char('\n'))));
        QQuickItem *badge = nullptr;
        // Rows in the list have badges of the same name, so the one inside the detail pane has to
        // be picked out.
        for (QQuickItem *item : ui->items([](QQuickItem *i) { return i->objectName() == QLatin1String("riskBadge"); }))
            if (isInside(item, detail))
                badge = item;
        QVERIFY(badge);
        // A badge can stay inside the pane by being squeezed. Being at least as wide as it asks
        // for shows that its text still has its room.
        QVERIFY(badge->width() >= badge->implicitWidth());
    }

    // The status picker reads in the body size, like the labels around it.
    void statusPickerUsesTheTextSize()
    {
        ModelFixture f;
        const QList<Grant> grants = threeGrants(f.home);
        AppModel &model = f.startScanned(grants);
        model.selection()->setSelectedGrantID(grants.at(0).id());
        auto ui = showSection(model, QStringLiteral("highRisk"));
        QVERIFY(ui->isLoaded());
        QQuickItem *picker = ui->named(QStringLiteral("statusPicker"));
        // The picker draws its text through its content item, and the font has to be read there,
        // since that is the text compared with the label.
        auto *text = picker->property("contentItem").value<QQuickItem *>();
        QVERIFY(text);
        const QQuickItem *label = ui->visibleText(QStringLiteral("Status"));
        QVERIFY(label);
        QCOMPARE(text->property("font").value<QFont>().pointSizeF(), label->property("font").value<QFont>().pointSizeF());
    }

    // --- export and notices ------------------------------------------------------------

    void exportAsksWithTheMessageAndAddsTheExtension()
    {
        ModelFixture f;
        AppModel &model = f.startScanned();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        // The dialog object is there before it is opened, so it is fetched once and then asked for
        // its state throughout the test.
        QObject *dialog = ui.popup(QStringLiteral("saveDialog"));
        QVERIFY(dialog);

        ui.click(ui.named(QStringLiteral("exportButton")));
        QVERIFY(dialog->property("opened").toBool());
        QVERIFY(ui.visibleText(
            QStringLiteral("Save a Markdown report of the permissions Quillmere can see, plus your notes.")));
        QVERIFY(ui.visibleText(QStringLiteral("Save")));
        QVERIFY(!ui.visibleText(QStringLiteral("Open")));
        QQuickItem *name = ui.named(QStringLiteral("saveName"));
        QCOMPARE(name->property("text").toString(), QStringLiteral("Quillmere Report.md"));
        QVERIFY(name->hasActiveFocus());
        // The name is preselected without its ending, so typing replaces the stem and leaves ".md"
        // standing.
        QCOMPARE(name->property("selectedText").toString(), QStringLiteral("Quillmere Report"));

        // A name typed without the extension is saved with it; Return saves.
        typeText(ui.window(), "Mine");
        ui.key(Qt::Key_Return);
        QVERIFY(!dialog->property("opened").toBool());
        QVERIFY(QFile::exists(QDir::home().filePath(QStringLiteral("Mine.md"))));
        QVERIFY(!QFile::exists(QDir::home().filePath(QStringLiteral("Mine"))));
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("Report exported.")));

        // The same name again asks before replacing; Escape then saves nothing.
        QVERIFY(writeFile(QDir::home().filePath(QStringLiteral("Mine.md")), "mine"));
        // The message of the first export is cleared, otherwise the check after Escape could not
        // tell an old message from a new one.
        model.statusMessage()->dismiss();
        ui.settle();
        ui.click(ui.named(QStringLiteral("exportButton")));
        // Setting the text directly replaces the ending too. The question then names "Mine.md", so
        // the extension is added before the dialog looks for an existing file.
        name->setProperty("text", QStringLiteral("Mine"));
        ui.click(ui.named(QStringLiteral("saveConfirm")));
        QVERIFY(dialog->property("opened").toBool());
        QVERIFY(ui.visibleText(QStringLiteral("“Mine.md” already exists. Do you want to replace it?")));
        QVERIFY(ui.visibleText(QStringLiteral("Replace")));
        ui.key(Qt::Key_Escape);
        QVERIFY(!dialog->property("opened").toBool());
        // The save panel the model waits on must be closed as well, not just the dialog on the
        // screen, or the export would remain pending.
        QVERIFY(!f.savePanel->isOpen());
        QCOMPARE(readAll(QDir::home().filePath(QStringLiteral("Mine.md"))), QByteArray("mine"));
        QVERIFY(!model.statusMessage()->message().has_value());

        // Confirmed, it replaces.
        ui.click(ui.named(QStringLiteral("exportButton")));
        name->setProperty("text", QStringLiteral("Mine.md"));
        ui.click(ui.named(QStringLiteral("saveConfirm")));
        // The first click raises the question and the second, on the same button, confirms it. One
        // click alone would leave the dialog open and the old file in place.
        ui.click(ui.named(QStringLiteral("saveConfirm")));
        QVERIFY(!dialog->property("opened").toBool());
        QVERIFY(readAll(QDir::home().filePath(QStringLiteral("Mine.md"))).startsWith("# Quillmere Report"));
    }

    void clickedNoticeBringsTheWindowForward()
    {
        ModelFixture f;
        const QList<Grant> grants = threeGrants(f.home);
        AppModel &model = f.startScanned(grants);
        auto ui = showSection(model, QStringLiteral("highRisk"));
        QVERIFY(ui->isLoaded());
        // A second window takes the activation away first. If the main window were still active,
        // the test could not show that the notice brings it forward.
        QWindow other;
        other.resize(200, 200);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!ui->window()->isActive());

        // The notice carries the grant's journalKey under "grantKey", and the selection afterwards
        // holds the matching id. The third grant is used because a default choice of the first row
        // would not pass for it.
        f.notices->click({{QStringLiteral("grantKey"), grants.at(2).journalKey()}});
        QVERIFY(QTest::qWaitForWindowActive(ui->window()));
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(grants.at(2).id()));
        // Being active and holding the keyboard focus are asked for separately: the user should be
        // able to go on with the keys straight after the click.
        QCOMPARE(QGuiApplication::focusWindow(), ui->window());
    }
};

QTEST_MAIN(WindowUseTest)
#include "tst_windowuse.moc"
