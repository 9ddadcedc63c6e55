/*
 * Opens the permissions section in a window and compares what it draws with the grants put into
 * the model. A test fills a ModelFixture, takes the model from startScanned, lets showSection fill
 * the Ui pointer, and then clicks or presses keys through that Ui. The helpers below find visible
 * items by object name and turn them into strings, so one comparison covers order, text and
 * counts. The fixture is declared before the Ui each time, so the window is destroyed first, while
 * the fixture behind it still stands.
 */
#include "UiHarness.h"
#include "UiScenes.h"

#include "BundleBuilder.h"

using namespace qm;
using namespace qm::test;

namespace {

// No test here grants this service, so choosing it stands for a chosen permission that has no row.
const QString location = QStringLiteral("kTCCServiceLocation");

// The list's rows from top to bottom: section headers as "[title]", "None"
// rows as "None", permissions as "name count".
QStringList listLines(const Ui &ui)
{
    // Hidden items are passed over, because a list view can keep delegates that it no longer shows
    // and they would come out as extra lines.
    QList<QQuickItem *> items = ui.items([](QQuickItem *item) {
        const QString name = item->objectName();
        return item->isVisible()
            && (name.startsWith(QLatin1String("listSection-")) || name == QLatin1String("permissionNone")
                || name.startsWith(QLatin1String("permissionRow-")));
    });
    // The order of items in the tree says nothing about their place on screen, so the rows are
    // sorted by their top edge in scene coordinates, which compares items with different parents
    // fairly.
    std::sort(items.begin(), items.end(),
              [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
    QStringList lines;
    for (QQuickItem *item : items) {
        const QString name = item->objectName();
        // A permission row must show both its name and its count, as the last branch reads the two
        // children directly: "ScreenCapture" and "2" become "ScreenCapture 2".
        if (name.startsWith(QLatin1String("listSection-")))
            lines << QLatin1Char('[') + item->property("text").toString() + QLatin1Char(']');
        else if (name == QLatin1String("permissionNone"))
            lines << QStringLiteral("None");
        else
            lines << visibleChild(item, QStringLiteral("permissionName"))->property("text").toString() + QLatin1Char(' ')
                    + visibleChild(item, QStringLiteral("permissionCount"))->property("text").toString();
    }
    return lines;
}

// Gives the service of the row drawn as selected, or an empty string when no visible row is. The
// tests use the empty result to tell that the chosen permission is filtered out or has no grant.
QString highlighted(const Ui &ui)
{
    const auto rows = ui.items([](QQuickItem *item) {
        return item->isVisible() && item->objectName().startsWith(QLatin1String("permissionRow-"))
            && item->property("selected").toBool();
    });
    // The row's object name is the prefix and then the service: cutting the 14 characters of
    // "permissionRow-" from "permissionRow-kTCCServiceLocation" leaves "kTCCServiceLocation".
    return rows.isEmpty() ? QString() : rows.first()->objectName().mid(int(qstrlen("permissionRow-")));
}

// Lists the detail pane's app rows from top to bottom as "name/action", the action being the label
// of the row's button, as in "Cam/Disable". It sees just the rows the list has made, so it suits
// short lists.
QStringList detailApps(const Ui &ui)
{
    QList<QQuickItem *> rows = ui.items([](QQuickItem *item) {
        return item->isVisible() && item->objectName().startsWith(QLatin1String("appLinkRow-"));
    });
    std::sort(rows.begin(), rows.end(),
              [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
    QStringList apps;
    for (QQuickItem *row : rows)
        apps << row->property("appName").toString() + QLatin1Char('/')
                + visibleChild(row, QStringLiteral("linkRowAction"))->property("label").toString();
    return apps;
}

} // namespace

// Each slot builds its own fixture and window, so a test does not depend on the ones before it.
class PermissionViewsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initUiTests(); }
    // Qt Test runs this after each test function and after each data row. The test's locals are
    // gone by then, so warnings raised while the window is taken down count too.
    void cleanup() { QM_VERIFY_NO_WARNINGS(); }

    // Bands in order with "None" for the empty ones; the first permission of
    // the unfiltered list is highlighted and shown until the user picks one.
    void listGroupsByBandAndSelectsTheFirstRow()
    {
        ModelFixture f;
        const QString cam = presentApp(f.home, QStringLiteral("Cam"));
        // Rank 60 falls in the medium band and 90 in the high one. ScreenCapture is given last and
        // expected first, so the band decides the order, not the input. Its two grants, from
        // different apps, must fold into one row with the count 2.
        AppModel &model = f.startScanned({
            TestGrant(camera, QStringLiteral("com.example.Cam")).at(cam).withRank(60),
            TestGrant(microphone, QStringLiteral("com.example.Cam")).at(cam).withRank(60),
            TestGrant(screen, QStringLiteral("com.example.Cam")).at(cam).withRank(90),
            TestGrant(screen, QStringLiteral("com.example.Other")).withRank(90),
        });
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("permissions"));
        QCOMPARE(listLines(*ui), (QStringList{"[High risk]", "ScreenCapture 2", "[Medium risk]", "Camera 1",
                                              "Microphone 1", "[Lower risk]", "None", "[Unrecognized — review]",
                                              "None"}));
        QCOMPARE(highlighted(*ui), screen);
        // The first row is drawn as selected while the model still holds no choice: the default is
        // shown without being stored as the user's pick.
        QVERIFY(!model.selection()->selectedPermissionService());
        QCOMPARE(ui->named(QStringLiteral("permissionDetailName"))->property("text").toString(),
                 QStringLiteral("ScreenCapture"));
        QCOMPARE(ui->named(QStringLiteral("permissionDetailSymbol"))->property("name").toString(),
                 QStringLiteral("rectangle.on.rectangle"));
        // Two apps take the plural here; Camera, with one, must give the singular after the click
        // below.
        QCOMPARE(ui->named(QStringLiteral("permissionAppCount"))->property("text").toString(),
                 QStringLiteral("2 apps with this permission"));

        // A click picks a row; the keyboard steps over section headers.
        ui->click(ui->named(QStringLiteral("permissionRow-") + camera));
        // QCOMPARE wants the same type on both sides, so the expected service is wrapped in an
        // optional too.
        QCOMPARE(model.selection()->selectedPermissionService(), std::optional<QString>(camera));
        QCOMPARE(highlighted(*ui), camera);
        QCOMPARE(ui->named(QStringLiteral("permissionAppCount"))->property("text").toString(),
                 QStringLiteral("1 app with this permission"));
        // From Camera, Up has to pass the "[Medium risk]" header to reach ScreenCapture. End stops
        // at Microphone, although "None" rows follow it, and Down from there stays put and does
        // not wrap round.
        ui->key(Qt::Key_Up);
        QCOMPARE(model.selection()->selectedPermissionService(), std::optional<QString>(screen));
        ui->key(Qt::Key_End);
        QCOMPARE(model.selection()->selectedPermissionService(), std::optional<QString>(microphone));
        ui->key(Qt::Key_Down);
        QCOMPARE(model.selection()->selectedPermissionService(), std::optional<QString>(microphone));
        ui->key(Qt::Key_Home);
        QCOMPARE(model.selection()->selectedPermissionService(), std::optional<QString>(screen));

        // A search that hides the chosen permission leaves the detail as it was.
        model.selection()->setSelectedPermissionService(camera);
        // Only the ScreenCapture grant of com.example.Other matches, so the count drops from 2 to
        // 1. The bands left empty go altogether, without the "None" rows they have in the
        // unfiltered list.
        model.selection()->setSearchText(QStringLiteral("Other"));
        ui->settle();
        QCOMPARE(listLines(*ui), (QStringList{"[High risk]", "ScreenCapture 1"}));
        QCOMPARE(highlighted(*ui), QString());
        QCOMPARE(ui->named(QStringLiteral("permissionDetailName"))->property("text").toString(),
                 QStringLiteral("Camera"));

        // A chosen permission that no longer has a grant: nothing to show.
        model.selection()->setSearchText(QString());
        // The search was emptied first, so a missing highlight can come only from the missing
        // grant and not from the filter.
        model.selection()->setSelectedPermissionService(location);
        ui->settle();
        QCOMPARE(highlighted(*ui), QString());
        QVERIFY(ui->visibleText(QStringLiteral("Select a permission")));
    }

    // Each app row offers "Disable" only when the model can reset the grant
    // of an app that is still there; a click outside the button opens the app.
    void detailRowsChooseTheirAction()
    {
        ModelFixture f;
        const QString cam = presentApp(f.home, QStringLiteral("Cam"));
        // Carries the same path as Cam's own grant, so a missing app is not what denies this row
        // its "Disable": it differs in having a path for its client and no bundle identifier.
        Grant noBundle = TestGrant(camera, QStringLiteral("/opt/tool")).at(cam).withRank(60);
        noBundle.clientType = 1;
        noBundle.app.bundleIdentifier.reset();
        noBundle.app.displayName = QStringLiteral("Tool");
        // Has a bundle identifier but is given no path from presentApp, which makes it the app
        // that is no longer there.
        Grant gone = TestGrant(camera, QStringLiteral("com.example.Gone")).withRank(60);
        gone.app.displayName = QStringLiteral("Gone");
        Grant here = TestGrant(camera, QStringLiteral("com.example.Cam")).at(cam).withRank(60);
        here.app.displayName = QStringLiteral("Cam");
        AppModel &model = f.startScanned({noBundle, gone, here});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("permissions"));
        // The grants went in as Tool, Gone, Cam and are expected in the order of their display
        // names.
        QCOMPARE(detailApps(*ui), (QStringList{"Cam/Disable", "Gone/Remove in Settings", "Tool/Remove in Settings"}));

        // Rows are named after the grant's id, so the row is found through the very grant that was
        // put in.
        QQuickItem *row = ui->named(QStringLiteral("appLinkRow-") + here.id());
        ui->click(visibleChild(row, QStringLiteral("linkRowAction")));
        QVERIFY(model.confirmedActions()->pendingAction().has_value()); // asks for a confirmation, nothing more
        QCOMPARE(model.selection()->viewMode(), SidebarItem::permissions);
        // Without this the confirmation would still be pending during the clicks that follow.
        model.confirmedActions()->cancelPendingAction();
        ui->settle();

        ui->click(ui->named(QStringLiteral("showInPrivacySettings")));
        // Checked before the next line, because first() needs a list that is not empty. The ending
        // of the address then ties the button to Camera, the permission on show.
        QVERIFY(!f.workspace->opened.isEmpty());
        QVERIFY(f.workspace->opened.first().toString().endsWith(QStringLiteral("Privacy_Camera")));

        // Looked up again, since the list may have made its delegates anew in the meantime and the
        // earlier pointer could be stale.
        row = ui->named(QStringLiteral("appLinkRow-") + here.id());
        // A point 8 pixels from the left edge and halfway down lies on the row itself, clear of
        // its button.
        QTest::mouseClick(ui->window(), Qt::LeftButton, {}, row->mapToScene(QPointF(8, row->height() / 2)).toPoint());
        ui->settle();
        QCOMPARE(model.selection()->viewMode(), SidebarItem::apps);
        QCOMPARE(model.selection()->selectedAppKey(), std::optional<QString>(QStringLiteral("com.example.Cam")));
    }

    void manyAppsMakeOnlyTheRowsOnScreen_data()
    {
        // The window's height decides how many rows fit and how far a step has to scroll, so the
        // whole test is repeated for each size.
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x820") << QSize(1280, 820);
        QTest::newRow("smallest") << QSize(1040, 640);
        QTest::newRow("1111x701") << QSize(1111, 701);
    }

    // A permission held by many apps makes only the rows on screen; the
    // move keys, Tab and Shift+Tab step the focus through all of them,
    // scrolling as they go, at any window height, and Return on the last
    // opens that app.
    void manyAppsMakeOnlyTheRowsOnScreen()
    {
        QFETCH(QSize, size);
        ModelFixture f;
        QList<Grant> grants;
        for (int i = 0; i < 200; ++i) {
            // The number is padded to three digits, 7 giving "App007", so that the order of the
            // names is also the order of the numbers. Unpadded, "App10" would sort before "App2"
            // and the walk below would expect the wrong rows.
            Grant g = TestGrant(camera, QStringLiteral("com.example.App%1").arg(i, 3, 10, QLatin1Char('0'))).withRank(60);
            g.app.displayName = QStringLiteral("App%1").arg(i, 3, 10, QLatin1Char('0'));
            grants.append(g);
        }
        AppModel &model = f.startScanned(grants);
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("permissions"));
        ui->window()->resize(size);
        ui->settle();
        QCOMPARE(ui->named(QStringLiteral("permissionAppCount"))->property("text").toString(),
                 QStringLiteral("200 apps with this permission"));
        // Counts the row items that exist, shown or not. Unlike detailApps it does not ask for
        // visibility, because the point is how many the list creates.
        const auto made = [&] {
            return ui->items([](QQuickItem *item) { return item->objectName().startsWith(QLatin1String("appLinkRow-")); });
        };
        // The list takes the rows at a later frame.
        QTRY_VERIFY(!made().isEmpty());
        // The bound leaves room for rows kept ready beyond the visible ones, yet fails if the list
        // makes all 200. The number is passed as the message, as a plain QVERIFY would not print
        // it.
        QVERIFY2(made().size() < 100, qPrintable(QString::number(made().size())));

        QQuickItem *list = ui->named(QStringLiteral("permissionAppList"));
        QVERIFY(list);
        made().first()->forceActiveFocus(Qt::TabFocusReason);
        ui->key(Qt::Key_Down);
        QCOMPARE(ui->window()->activeFocusItem()->property("appName").toString(), QStringLiteral("App001"));
        ui->key(Qt::Key_End);
        QQuickItem *last = ui->window()->activeFocusItem();
        QCOMPARE(last->property("appName").toString(), QStringLiteral("App199"));
        // The list's own rectangle in the scene. Scrolling moves the content and not the list, so
        // it is taken once and serves the walk below as well. contains asks for the whole row, so
        // one cut off at the edge fails.
        const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        QVERIFY(shown.contains(last->mapRectToScene(QRectF(0, 0, last->width(), last->height()))));
        // The jump to the far end must not leave the rows from the top behind.
        QVERIFY2(made().size() < 100, qPrintable(QString::number(made().size())));

        // Tab walks the rows (each row, then its button) from the first to
        // the last, and Shift+Tab back, each in view as it takes the focus:
        // the walk tells where it ended, or what went wrong.
        const auto walk = [&](Qt::Key key, int from, int step) -> QString {
            // next is the row still to be reached. A press that lands on a button leaves it alone;
            // one that lands on a row must find the name due there and moves it on by step.
            int next = from + step;
            // Each row has two stops, so going from row 0 to row 199 takes 2 * 199 = 398 presses.
            // The limit of 400 covers that and also ends the walk if the focus gets stuck, in
            // which case the result names a row short of the end.
            for (int press = 0; press < 2 * 200 && next >= 0 && next < 200; ++press) {
                ui->key(key);
                QQuickItem *focused = ui->window()->activeFocusItem();
                if (!focused)
                    return QStringLiteral("no focus at row %1").arg(next);
                const QRectF at = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
                // The focus may have left the list for another part of the window, or be on an
                // item in the list that was not scrolled fully into view; either ends the walk
                // with a message.
                if (!isInside(focused, list) || !shown.contains(at))
                    return QStringLiteral("%1 out of view at row %2").arg(focused->objectName()).arg(next);
                if (focused->objectName().startsWith(QLatin1String("appLinkRow-"))) {
                    const QString name = focused->property("appName").toString();
                    // A row skipped or visited twice shows up here at once, by its name.
                    if (name != QStringLiteral("App%1").arg(next, 3, 10, QLatin1Char('0')))
                        return QStringLiteral("%1 where row %2 was due").arg(name).arg(next);
                    next += step;
                }
            }
            return QStringLiteral("reached %1").arg(next);
        };
        ui->key(Qt::Key_Home);
        QCOMPARE(ui->window()->activeFocusItem()->property("appName").toString(), QStringLiteral("App000"));
        QCOMPARE(walk(Qt::Key_Tab, 0, 1), QStringLiteral("reached 200"));
        // The first walk ends as soon as App199's row has the focus, so the way back can start
        // from 199 without another key.
        QCOMPARE(walk(Qt::Key_Backtab, 199, -1), QStringLiteral("reached -1"));
        QVERIFY2(made().size() < 100, qPrintable(QString::number(made().size())));
        ui->key(Qt::Key_End);
        ui->key(Qt::Key_Return);
        QCOMPARE(model.selection()->viewMode(), SidebarItem::apps);
        QCOMPARE(model.selection()->selectedAppKey(), std::optional<QString>(QStringLiteral("com.example.App199")));
    }

    // A step to another permission shows that permission's apps, each row
    // with its own name, identifier, tags and action, and a step back shows
    // the first again. The detail's list is settled at its first frame: its
    // current row and the view's highlight already agree.
    void stepShowsEachPermissionsOwnRows()
    {
        ModelFixture f;
        const QString cam = presentApp(f.home, QStringLiteral("Cam"));
        const QString mic = presentApp(f.home, QStringLiteral("Mic"));
        Grant gone = TestGrant(camera, QStringLiteral("com.example.Gone")).withRank(60);
        gone.app.displayName = QStringLiteral("Gone");
        // Cam holds both permissions, Gone and Mic one each. Details carried over from one
        // permission's rows to the other's would therefore show as a wrong name, tag or action.
        AppModel &model = f.startScanned({
            TestGrant(camera, QStringLiteral("com.example.Cam")).at(cam).withRank(60),
            gone,
            TestGrant(microphone, QStringLiteral("com.example.Mic")).at(mic).withRank(60),
            TestGrant(microphone, QStringLiteral("com.example.Cam")).at(cam).withRank(60),
        });
        // The mark belongs to the app and not to a single grant, so Cam is expected with its
        // trustedTag under both permissions.
        model.trust()->toggleTrust(QStringLiteral("com.example.Cam"));
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("permissions"));
        ui->click(ui->named(QStringLiteral("permissionRow-") + camera));
        // One frame and not settle: the rows and the highlight must be right at the first frame,
        // and a longer wait could hide a late correction.
        ui->frame();
        // Name/action, identifier, and the tags shown.
        const auto rows = [&] {
            QList<QQuickItem *> items = ui->items([](QQuickItem *item) {
                return item->isVisible() && item->objectName().startsWith(QLatin1String("appLinkRow-"));
            });
            std::sort(items.begin(), items.end(),
                      [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
            QStringList lines;
            for (QQuickItem *row : items) {
                QString line = row->property("appName").toString() + QLatin1Char('/')
                    + visibleChild(row, QStringLiteral("linkRowAction"))->property("label").toString() + QLatin1Char('/')
                    + visibleChild(row, QStringLiteral("appLinkIdentifier"))->property("value").toString();
                // A tag counts only while it is visible, so a tag item that is merely hidden in
                // the row is not reported.
                for (const char *tag : {"trustedTag", "notInstalledTag"}) {
                    if (visibleChild(row, QString::fromLatin1(tag)))
                        line += QLatin1Char('/') + QString::fromLatin1(tag);
                }
                lines << line;
            }
            return lines;
        };
        // Cam's grants are given no display name here, and its row shows the identifier as its
        // name as well.
        const QStringList cameraRows{"com.example.Cam/Disable/com.example.Cam/trustedTag",
                                     "Gone/Remove in Settings/com.example.Gone/notInstalledTag"};
        QCOMPARE(rows(), cameraRows);
        QQuickItem *list = ui->named(QStringLiteral("permissionAppList"));
        QVERIFY(list);
        // A missing current row or highlight counts as not settled. The position and size are
        // compared exactly, so a highlight still moving or growing towards its row fails.
        const auto settled = [&] {
            auto *current = list->property("currentItem").value<QQuickItem *>();
            auto *highlight = list->property("highlightItem").value<QQuickItem *>();
            return current && highlight && highlight->y() == current->y() && highlight->width() == current->width()
                && highlight->height() == current->height();
        };
        QVERIFY(settled());

        // The click above left the keyboard with the permission list, where Microphone follows
        // Camera in the same band.
        ui->key(Qt::Key_Down);
        QCOMPARE(model.selection()->selectedPermissionService(), std::optional<QString>(microphone));
        ui->frame();
        QCOMPARE(rows(), (QStringList{"com.example.Cam/Disable/com.example.Cam/trustedTag",
                                      "com.example.Mic/Disable/com.example.Mic"}));
        QVERIFY(settled());
        ui->key(Qt::Key_Up);
        ui->frame();
        QCOMPARE(rows(), cameraRows);
    }

    // A permission's menu holds only "Open in Privacy Settings".
    void permissionMenu()
    {
        ModelFixture f;
        AppModel &model = f.startScanned({TestGrant(camera, QStringLiteral("com.example.Cam")).withRank(60)});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("permissions"));
        QQuickItem *row = ui->named(QStringLiteral("permissionRow-") + camera);
        QTest::mouseClick(ui->window(), Qt::RightButton, {}, row->mapToScene(QPointF(8, row->height() / 2)).toPoint());
        ui->settle();
        QObject *menu = ui->popup(QStringLiteral("permissionContextMenu"));
        // The popup object can exist while closed, so its opened property is checked too.
        QVERIFY(menu && menu->property("opened").toBool());
        QCOMPARE(menuTitles(menu), QStringList{QStringLiteral("Open in Privacy Settings")});
        QVERIFY(triggerMenuEntry(menu, QStringLiteral("Open in Privacy Settings")));
        QVERIFY(f.workspace->opened.first().toString().endsWith(QStringLiteral("Privacy_Camera")));
    }

    // The App Store edition: no "None" rows and a closing note; with the
    // system database refused, the Full Disk Access prompt alone.
    void appStoreFaces()
    {
        AppConfigValues edition;
        edition.appStoreMode = true;
        edition.extensionsEnabled = false;
        {
            // The braces take down this fixture and its window before the second case sets up its
            // own.
            ModelFixture f(edition);
            // With one high-risk grant the other bands are empty, and here they must leave neither
            // a header nor a "None" row.
            AppModel &model = f.startScanned({TestGrant(screen, QStringLiteral("com.example.Cam")).withRank(90)});
            std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("permissions"));
            QCOMPARE(listLines(*ui), (QStringList{"[High risk]", "ScreenCapture 1"}));
            QVERIFY(ui->named(QStringLiteral("appStoreNote")));
            QVERIFY(!ui->named(QStringLiteral("fullDiskAccessPrompt")));
        }
        {
            ModelFixture f(edition);
            // An empty result together with a refusal on the system database is enough for the
            // model to ask for Full Disk Access.
            AppModel &model = f.startScanned(
                {}, {ScanIssue{systemDb, QStringLiteral("authorization denied"), std::nullopt, ScanIssue::Kind::accessDenied}});
            // The model's answer is checked before the window is made, which tells a wrong state
            // from a wrong drawing.
            QVERIFY(model.scan()->appStoreNeedsFDA());
            std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("permissions"));
            QVERIFY(ui->named(QStringLiteral("fullDiskAccessPrompt")));
            QVERIFY(!ui->named(QStringLiteral("appStoreNote")));
            QCOMPARE(listLines(*ui), QStringList());
            ui->click(ui->named(QStringLiteral("openFullDiskAccess")));
            QVERIFY(f.workspace->opened.first().toString().endsWith(QStringLiteral("Privacy_AllFiles")));
        }
    }
};

// Supplies main, which runs the slots. The include after it is needed because a class with
// Q_OBJECT is defined in this source file, so its moc output has to be compiled along with it.
QTEST_MAIN(PermissionViewsTest)
#include "tst_permissionviews.moc"
