/*
 * Drives the app list, the app detail pane and the permission link rows in shown windows and
 * checks what they draw against the model behind them. Most tests put app bundles in the fixture's
 * home, build grants for them, start a ModelFixture with those grants as its scan result and open
 * a section; items are then found by object name and read through their properties. Changes come
 * in from both ends, as clicks and keys in the window or as calls on the model, and are read back
 * at the other end. Order matters: the window must draw, through settle or frame, between a change
 * and the reading of it, and queued scans and signature checks give their results when finishScan
 * or finishWork is called.
 */
#include "UiHarness.h"
#include "UiScenes.h"

#include "BundleBuilder.h"
#include "ExtensionRecords.h"
#include "DemoScreenshotData.h"
#include "PermissionIconName.h"
#include "SymbolTable.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QQmlContext>
#include <QQmlProperty>
#include <QGlyphRun>
#include <QSignalSpy>
#include <QTextLayout>

#include <algorithm>
#include <stdexcept>

using namespace qm;
using namespace qm::test;

namespace {

// Callers take a null result as an answer and not just as an error: marks and seals may not be
// created for rows that have no use for them, so an absent item counts the same as a hidden one in
// those checks.
QQuickItem *childNamed(QQuickItem *root, const QString &name)
{
    return SnippetHost::itemNamed(root, name);
}

// Both link rows over the model's high-risk list, each reporting its navigations.
const QByteArray linkRowsQml = R"(
    required property QtObject appModel
    // The picked app's refused grants, as its pane lists them.
    property bool denied: false
    property string navigated: ""
    Column {
        width: 620
        Repeater {
            model: win.denied ? win.appModel.selectedAppDetail.refused : win.appModel.lists.highRiskGrantsModel
            delegate: PermissionLinkRow {
                width: 620
                onNavigate: win.navigated += "permission:" + service + ";"
                onDisableRequested: win.appModel.confirmedActions.requestResetPermission(grantID)
                onSettingsRequested: win.appModel.links.openPermissionSettings(service)
            }
        }
        Repeater {
            model: win.appModel.lists.highRiskGrantsModel
            delegate: AppLinkRow {
                width: 620
                onNavigate: win.navigated += "app:" + appIdentifier + ";"
                onDisableRequested: win.appModel.confirmedActions.requestResetPermission(grantID)
                onSettingsRequested: win.appModel.links.openPermissionSettings(service)
            }
        }
    }
)";

// The app keys of the listed rows, top to bottom, and the one shown as selected.
QStringList listedApps(const Ui &ui, QString *selected = nullptr)
{
    // Rows are created and placed when a frame is drawn, so reading straight after a model change
    // could still find the rows from before it. The search tests rely on this single frame being
    // enough for the list to be right.
    ui.frame();
    // Hidden items are left out because a row that is out of use can still sit in the item tree
    // with its object name, and would then be reported as listed.
    QList<QQuickItem *> rows = ui.items([](QQuickItem *item) {
        return item->objectName().startsWith(QLatin1String("appRow-")) && item->isVisible();
    });
    // The item tree gives no promise that rows come in the order they are seen, so they are
    // ordered by where they stand in the window. Callers compare the result with an ordered list
    // of keys.
    std::sort(rows.begin(), rows.end(),
              [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
    QStringList keys;
    for (QQuickItem *row : rows) {
        // The first 7 characters are the prefix "appRow-", so "appRow-com.example.Cam" gives
        // "com.example.Cam".
        const QString key = row->objectName().mid(7);
        keys << key;
        // Keys are added to what the string already holds, so a caller that reads twice must clear
        // it in between. Two rows drawn as selected give "com.example.A+com.example.B", which
        // matches no single key and so fails a comparison instead of hiding the second row.
        if (selected && row->property("selected").toBool())
            *selected = selected->isEmpty() ? key : *selected + QLatin1Char('+') + key;
    }
    return keys;
}

// The name of the app the detail shows (on screen it may be cut to fit).
QString shownDetailName(const Ui &ui)
{
    // With no detail shown the result is an empty string, so a comparison fails with a readable
    // message and nothing is dereferenced. The "value" property is read because "text" may hold
    // the shortened form.
    QQuickItem *name = ui.named(QStringLiteral("appDetailName"));
    return name ? name->property("value").toString() : QString();
}

// What the link rows of the snippet reported, in order.
QStringList navigations(const SnippetHost &w)
{
    // The snippet ends each report with a semicolon, so a plain split would leave an empty last
    // part. "permission:X;app:Y;" gives the two entries "permission:X" and "app:Y", and a row that
    // reported twice would show up as an extra entry.
    return w.property("navigated").toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The window at this size showing the Apps section, its detail pane given
// `paneWidth` (the pane's ideal 440 or its minimum 360).
QQuickItem *sizedAppDetail(Ui &ui, QSize size, qreal paneWidth = 440)
{
    // The window takes its size and draws first, so that the pane is looked up and given its width
    // in the layout it will be measured in.
    ui.window()->resize(size);
    ui.frame();
    QQuickItem *pane = ui.named(QStringLiteral("appDetailPane"));
    if (!pane)
        return nullptr;
    // An attached property can't be set by setProperty under this name. QQmlProperty resolves
    // "SplitView" through the imports of a QML context, which is why the pane's own context is
    // passed along.
    QQmlProperty preferred(pane, QStringLiteral("SplitView.preferredWidth"), qmlContext(pane));
    if (!preferred.write(paneWidth))
        return nullptr;
    // The split view applies a new preferred width when it next lays out. The width is a wish that
    // the view may limit, so callers that depend on it compare pane->width() with what they asked
    // for.
    ui.frame();
    return pane;
}

// The visible text item with this object name showing `value` (whole or cut).
QQuickItem *valueTextShowing(const Ui &ui, const QString &objectName, const QString &value)
{
    // Several items can share an object name, such as the name label in every row of a list, so
    // the text is picked by its whole value. Comparing the drawn text would miss the very case the
    // callers look for, a name that has been cut.
    for (QQuickItem *item : visibleNamed(ui, objectName)) {
        if (item->property("value").toString() == value)
            return item;
    }
    return nullptr;
}

} // namespace

// A slot with a partner ending in _data runs once for each row added there and takes its columns
// with QFETCH, by the same names and types; the other test slots run once. Tests that need a model
// build a fixture of their own, so none depends on what an earlier one left behind or on the order
// they run in.
class AppViewsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initUiTests(); }
    // Qt Test calls this after every test function and after every data row, so a warning is
    // charged to the row that caused it. A test whose own checks all pass can still fail here.
    void cleanup() { QM_VERIFY_NO_WARNINGS(); }

    void permissionSymbols_data()
    {
        // Services with a symbol of their own come first, and those that get the fallback
        // "lock.shield" come last. The table covers the ways the lookup could go wrong: several
        // services sharing a symbol, names that look alike, known services with no entry, and text
        // that is not quite a service name.
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("camera") << "kTCCServiceCamera" << "camera";
        QTest::newRow("screen") << "kTCCServiceScreenCapture" << "rectangle.on.rectangle";
        QTest::newRow("desktop") << "kTCCServiceSystemPolicyDesktopFolder" << "menubar.dock.rectangle";
        QTest::newRow("location") << "kTCCServiceLocation" << "location";
        // Three different services lead to the same contacts symbol, so the mapping can't be
        // turned round to get a service back from its symbol.
        QTest::newRow("contacts full") << "kTCCServiceContactsFull" << "person.crop.circle";
        QTest::newRow("contacts limited") << "kTCCServiceContactsLimited" << "person.crop.circle";
        QTest::newRow("address book") << "kTCCServiceAddressBook" << "person.crop.circle";
        QTest::newRow("file provider presence") << "kTCCServiceFileProviderPresence" << "folder.badge.gearshape";
        QTest::newRow("vm networking") << "kTCCServiceVirtualMachineNetworking" << "network";
        QTest::newRow("developer files") << "kTCCServiceSystemPolicyDeveloperFiles" << "hammer";
        QTest::newRow("photos add") << "kTCCServicePhotosAdd" << "photo.badge.plus";
        // The name differs from kTCCServiceSystemPolicyDeveloperFiles, which gives "hammer" above.
        // A lookup by a part of the name, such as "Developer", would wrongly give the hammer here
        // as well.
        QTest::newRow("developer tool is not developer files") << "kTCCServiceDeveloperTool" << "lock.shield";
        QTest::newRow("catalogue service outside the table") << "kTCCServiceBluetoothAlways" << "lock.shield";
        QTest::newRow("notifications") << "Notifications" << "lock.shield";
        // From here on the text is close to a known service without being one: another letter
        // case, a space before or after, the bare prefix, nothing at all. The lookup is exact, so
        // a version that trimmed its input or ignored case would still pass the rows above and
        // fail on these.
        QTest::newRow("letter case") << "kTCCServicecamera" << "lock.shield";
        QTest::newRow("leading space") << " kTCCServiceCamera" << "lock.shield";
        QTest::newRow("trailing space") << "kTCCServiceCamera " << "lock.shield";
        QTest::newRow("prefix only") << "kTCCService" << "lock.shield";
        QTest::newRow("empty") << "" << "lock.shield";
    }

    void permissionSymbols()
    {
        QFETCH(QString, service);
        QFETCH(QString, symbol);
        QCOMPARE(permissionIconName(service), symbol);
        // Every answer draws from the icon font, never as a missing-glyph box.
        QVERIFY2(SymbolTable::codepoint(symbol).has_value(), qPrintable(symbol));
    }

    // These services are held to a weaker rule than those in the table above: which symbol they
    // get is left open, but it must not be the fallback and it must exist in the icon font. A
    // changed symbol passes as long as it can be drawn.
    void everyPermissionSymbolHasAGlyph()
    {
        for (const char *service :
             {"kTCCServiceMicrophone", "kTCCServiceAccessibility", "kTCCServiceListenEvent", "kTCCServiceAppleEvents",
              "kTCCServiceSystemPolicyAllFiles", "kTCCServiceSystemPolicyDocumentsFolder",
              "kTCCServiceSystemPolicyDownloadsFolder", "kTCCServiceSystemPolicyNetworkVolumes",
              "kTCCServiceSystemPolicyRemovableVolumes", "kTCCServicePhotos", "kTCCServiceCalendar",
              "kTCCServiceReminders", "kTCCServiceSystemPolicyAppData", "kTCCServiceSystemPolicyAppBundles",
              "kTCCServiceAudioCapture", "kTCCServiceRemoteDesktop", "kTCCServicePasteboard",
              "kTCCServiceFinancialData", "kTCCServiceSiri", "kTCCServiceFileProviderDomain"}) {
            // The service name is the failure message in both checks, since the loop is a single
            // test case and the message alone tells which service failed.
            const QString symbol = permissionIconName(QString::fromLatin1(service));
            QVERIFY2(symbol != QLatin1String("lock.shield"), service);
            QVERIFY2(SymbolTable::codepoint(symbol).has_value(), service);
        }
    }

    // Which action button a link row offers, and that a click on it runs
    // only its own action while a click elsewhere navigates.
    void linkRowButtons_data()
    {
        QTest::addColumn<QString>("app"); // present, gone, nopath, nobundle
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("appStore");
        QTest::addColumn<bool>("denied");
        QTest::addColumn<QString>("button");

        // "Disable" needs several things at once: an app on disk at a known path, a bundle
        // identifier, a service that can be reset by name, and an edition other than the App Store
        // one. This row has them all, and the "Remove in Settings" rows each lack one. A refused
        // grant gets "Enable in Settings" whatever else is missing, as the rows combining it with
        // a deleted app and with the App Store edition show.
        QTest::newRow("resettable") << "present" << camera << false << false << "Disable";
        QTest::newRow("refused") << "present" << camera << false << true << "Enable in Settings";
        QTest::newRow("deleted app") << "gone" << camera << false << false << "Remove in Settings";
        QTest::newRow("deleted app, refused") << "gone" << camera << false << true << "Enable in Settings";
        QTest::newRow("no path") << "nopath" << camera << false << false << "Remove in Settings";
        QTest::newRow("App Store edition") << "present" << camera << true << false << "Remove in Settings";
        QTest::newRow("App Store edition, refused") << "present" << camera << true << true << "Enable in Settings";
        QTest::newRow("no reset name") << "present" << "kTCCServiceLocation" << false << false << "Remove in Settings";
        QTest::newRow("no bundle identifier") << "nobundle" << camera << false << false << "Remove in Settings";
    }

    // Builds one grant in the shape the data row names and hosts both kinds of link row over it.
    // The label is checked first, then a click beside the button, then one on the button; what the
    // snippet reported, the pending action and the opened addresses are compared after each click,
    // so an effect shows up at the click that caused it.
    void linkRowButtons()
    {
        QFETCH(QString, app);
        QFETCH(QString, service);
        QFETCH(bool, appStore);
        QFETCH(bool, denied);
        QFETCH(QString, button);

        AppConfigValues edition;
        edition.appStoreMode = appStore;
        ModelFixture f(edition);
        // A "gone" app still has a path, inside the home's Applications folder, but no bundle is
        // made there. That differs from "nopath", where the bundle exists on disk and the grant
        // simply doesn't say where.
        const QString path = app == QLatin1String("gone") ? f.home.filePath(QStringLiteral("Applications/Cam.app"))
                                                          : presentApp(f.home, QStringLiteral("Cam"));
        Grant grant = TestGrant(service, QStringLiteral("com.example.Cam")).at(path).withRank(90).in(appStore ? systemDb : userDb);
        if (app == QLatin1String("nopath"))
            grant.app.path.reset();
        // Without a bundle identifier the client is identified by its path, so the client text,
        // its type and the identity kind are changed together. Changing only some of them would
        // leave a grant that contradicts itself.
        if (app == QLatin1String("nobundle")) {
            grant.app.bundleIdentifier.reset();
            grant.client = path;
            grant.clientType = 1;
            grant.identityKind = QStringLiteral("path");
        }
        QList<Grant> grants{grant};
        if (denied) {
            // The list holds its own copy, so `grant` itself stays allowed. That copy is what
            // `held` is made from below, and grant.id() is still used to find the refused row,
            // which works because the id doesn't change with the state.
            grants.first().state = QStringLiteral("denied");
            // Its app is listed for a permission it holds.
            Grant held = grant;
            held.service = QStringLiteral("kTCCServiceMicrophone");
            grants.append(held);
        }
        AppModel &model = f.startScanned(grants);
        model.settings()->setShowAllPermissions(true);
        // The snippet's refused list comes from the selected app's detail, so the app must be
        // picked before the window is built; otherwise a denied run would have no permission row
        // to find.
        model.selection()->setSelectedAppKey(grant.app.bestIdentifier());
        SnippetHost w(linkRowsQml, {{QStringLiteral("appModel"), QVariant::fromValue(&model)}});
        QVERIFY(w.isShown());
        // This switches the first Repeater from the high-risk list to the refused list, which
        // replaces its rows. They are looked up after settle, because a row found earlier could be
        // one that the switch destroyed.
        w.window()->setProperty("denied", denied);
        w.settle();

        QQuickItem *permissionRow = w.find(QStringLiteral("permissionLinkRow-") + grant.id());
        QVERIFY(permissionRow);
        QQuickItem *permissionAction = childNamed(permissionRow, QStringLiteral("linkRowAction"));
        QCOMPARE(permissionAction->property("label").toString(), button);
        // A permission's app rows list granted grants alone, so they have no refused form.
        QQuickItem *appRow = w.find(QStringLiteral("appLinkRow-") + grant.id());
        QCOMPARE(appRow != nullptr, !denied);
        if (appRow) {
            QCOMPARE(childNamed(appRow, QStringLiteral("linkRowAction"))->property("label").toString(), button);
            // An unknown path counts as not installed, just like a path with nothing at it. The
            // "nobundle" app is on disk at its path and so carries no tag, though its button is
            // "Remove in Settings" too: the tag and the button follow different conditions.
            QCOMPARE(childNamed(appRow, QStringLiteral("notInstalledTag"))->isVisible(),
                     app == QLatin1String("gone") || app == QLatin1String("nopath"));
        }

        // A click beside the button navigates, once.
        QStringList navigated{QStringLiteral("permission:") + service};
        // The rows are 620 wide, so 40 percent of the width is x = 248, which lies on the row but
        // off its action button. A click in the middle of a row could reach the button once a
        // longer label widens it.
        w.click(permissionRow, Qt::LeftButton, QPointF(permissionRow->width() * 0.4, permissionRow->height() / 2));
        if (appRow) {
            w.click(appRow, Qt::LeftButton, QPointF(appRow->width() * 0.4, appRow->height() / 2));
            navigated << QStringLiteral("app:") + grant.app.bestIdentifier();
        }
        // The whole list is compared, so a click that navigated twice, or a click on one row that
        // also reached the other, fails here. The two checks after it make sure that navigating
        // started no action.
        QCOMPARE(navigations(w), navigated);
        QVERIFY(!model.confirmedActions()->pendingAction().has_value());
        QVERIFY(f.workspace->opened.isEmpty());

        // The button runs its own action and does not navigate.
        w.click(permissionAction);
        // The expected list is unchanged from before this click: the button takes the click, and
        // the row beneath it must not report it as a navigation as well.
        QCOMPARE(navigations(w), navigated);
        // "Disable" doesn't change the grant at once. It leaves a pending action that still has to
        // be confirmed, and that action must carry the clicked row's grant. The other labels leave
        // nothing pending and open a System Settings address straight away.
        if (button == QLatin1String("Disable")) {
            QVERIFY(model.confirmedActions()->pendingAction().has_value());
            QCOMPARE(model.confirmedActions()->pendingAction()->grant.id(), grant.id());
            QVERIFY(f.workspace->opened.isEmpty());
        } else {
            QVERIFY(!model.confirmedActions()->pendingAction().has_value());
            QVERIFY(!f.workspace->opened.isEmpty());
            QVERIFY(f.workspace->opened.first().toString().startsWith(QLatin1String("x-apple.systempreferences:")));
        }
    }

    // The app row's tags follow the trust lists and the disk; the permission
    // row shows the "Automatic" mark and the permission's symbol.
    void linkRowTagsAndMarks()
    {
        ModelFixture f;
        const QString gone = f.home.filePath(QStringLiteral("Applications/Gone.app"));
        Grant automatic = TestGrant(QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("com.example.Gone")).at(gone).withRank(90);
        // In these tests a grant with the reason 11 is drawn with the "Automatic" mark and one
        // with 2 is not. Setting both by hand keeps the pair independent of whatever reason a
        // TestGrant starts with.
        automatic.authReason = 11;
        Grant chosen = TestGrant(camera, QStringLiteral("com.example.Cam")).at(presentApp(f.home, QStringLiteral("Cam"))).withRank(90);
        chosen.authReason = 2;
        AppModel &model = f.startScanned({automatic, chosen});
        SnippetHost w(linkRowsQml, {{QStringLiteral("appModel"), QVariant::fromValue(&model)}});
        QVERIFY(w.isShown());

        // Gives false both when the mark was never created and when it exists but is hidden, so
        // the checks don't depend on which way a row leaves a mark out. The row itself is taken to
        // exist, as both grants are in the listed model.
        const auto visibleChild = [&](const QString &row, const Grant &grant, const QString &name) {
            QQuickItem *item = childNamed(w.find(row + grant.id()), name);
            return item && item->isVisible();
        };
        const QString appRow = QStringLiteral("appLinkRow-");
        const QString permissionRow = QStringLiteral("permissionLinkRow-");
        QVERIFY(visibleChild(permissionRow, automatic, QStringLiteral("automaticMark")));
        QVERIFY(!visibleChild(permissionRow, chosen, QStringLiteral("automaticMark")));
        QCOMPARE(childNamed(w.find(permissionRow + chosen.id()), QStringLiteral("permissionSymbol"))->property("name"),
                 QVariant(QStringLiteral("camera")));

        // Nothing is trusted yet, so this is the state the trust changes below are measured
        // against. The tag for the missing bundle is there already and has to survive those
        // changes.
        QVERIFY(!visibleChild(appRow, automatic, QStringLiteral("trustedTag")));
        QVERIFY(visibleChild(appRow, automatic, QStringLiteral("notInstalledTag")));
        // Trust changes are no scans: the gone app keeps its mark until two
        // scans in a row find it missing.
        model.trust()->toggleFullyTrust(QStringLiteral("com.example.Cam"));
        model.trust()->toggleTrust(QStringLiteral("com.example.Gone"));
        // The list models are updated by hand after both trust changes, so the rows read next
        // reflect the two together, not just the first.
        model.lists()->updateListModels();
        w.settle();
        // A trusted app that is gone shows both tags; a fully trusted one is trusted too.
        QVERIFY(visibleChild(appRow, automatic, QStringLiteral("trustedTag")));
        QVERIFY(visibleChild(appRow, automatic, QStringLiteral("notInstalledTag")));
        QVERIFY(visibleChild(appRow, chosen, QStringLiteral("trustedTag")));
        QVERIFY(!visibleChild(appRow, chosen, QStringLiteral("notInstalledTag")));
    }


    // The filters and the search act together on the list and its count;
    // the permission count of a row is singular for one.
    void appListFilters_data()
    {
        QTest::addColumn<bool>("highRiskOnly");
        QTest::addColumn<bool>("hideTrusted");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("rows");

        // Expected rows are in the list's order, by highest risk and not by name: Cam has 90, Rec
        // 85 through its screen grant, and Mic 60. By name Mic would come before Rec. Cam is the
        // trusted app, so "hide trusted" takes away just that row, and "high risk" drops Mic
        // alone.
        QTest::newRow("all") << false << false << "" << QStringList{"com.example.Cam", "com.example.Rec", "com.example.Mic"};
        QTest::newRow("high risk") << true << false << "" << QStringList{"com.example.Cam", "com.example.Rec"};
        QTest::newRow("hide trusted") << false << true << "" << QStringList{"com.example.Rec", "com.example.Mic"};
        QTest::newRow("both") << true << true << "" << QStringList{"com.example.Rec"};
        // The spaces around the text and its letter case don't matter. Rec holds a microphone
        // grant too but is not found, so this search looks at what the app is called and not at
        // its permissions.
        QTest::newRow("search") << false << false << "  mic " << QStringList{"com.example.Mic"};
        // Mic is the one app the text finds, but its rank of 60 is not high risk, so nothing is
        // left. This row covers the empty list, its count of "0 apps" and the empty detail.
        QTest::newRow("all three") << true << true << "mic" << QStringList{};
    }

    void appListFilters()
    {
        QFETCH(bool, highRiskOnly);
        QFETCH(bool, hideTrusted);
        QFETCH(QString, search);
        QFETCH(QStringList, rows);

        ModelFixture f;
        const Grant cam = TestGrant(camera, QStringLiteral("com.example.Cam")).at(presentApp(f.home, QStringLiteral("Cam"))).withRank(90);
        const QString recPath = presentApp(f.home, QStringLiteral("Rec"));
        Grant recScreen = TestGrant(QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("com.example.Rec")).at(recPath).withRank(90);
        // The rank is lowered after the builder has set 90. Rec ends up with one grant at 85 and
        // one at 60, which makes it an app that counts as high risk through one of its grants
        // while its row still counts both.
        recScreen.riskRank = 85;
        Grant recMic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.Rec")).at(recPath).withRank(90);
        recMic.riskRank = 60;
        Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.Mic")).at(presentApp(f.home, QStringLiteral("Mic"))).withRank(90);
        mic.riskRank = 60;
        AppModel &model = f.startScanned({cam, recScreen, recMic, mic});
        // Marked before the window opens, so the list is right from its first frame and the "Hide
        // trusted" click is the one thing that removes Cam.
        model.trust()->toggleTrust(QStringLiteral("com.example.Cam"));
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        QVERIFY(ui->named(QStringLiteral("pane-apps")));

        // The filters are set by clicking their controls, which flips them from off, and the model
        // is asked about them below. That way the test also covers the path from the control to
        // the setting, not just the effect of the setting on the list.
        if (highRiskOnly)
            ui->click(ui->named(QStringLiteral("highRiskOnly")));
        if (hideTrusted)
            ui->click(ui->named(QStringLiteral("hideTrusted")));
        model.selection()->setSearchText(search);
        ui->settle();
        QCOMPARE(model.selection()->appsHighRiskOnly(), highRiskOnly);
        QCOMPARE(model.settings()->hideTrustedApps(), hideTrusted);

        QString selected;
        QCOMPARE(listedApps(*ui, &selected), rows);
        // One app gives "1 app", and any other number, zero included, takes the plural.
        QCOMPARE(textOf(*ui, QStringLiteral("appCount")),
                 QString::number(rows.size()) + (rows.size() == 1 ? QStringLiteral(" app") : QStringLiteral(" apps")));
        // Nothing picked: the first row shows as selected and in the detail.
        QCOMPARE(selected, rows.value(0));
        QQuickItem *identifier = ui->named(QStringLiteral("appDetailIdentifier"));
        // For an empty list value(0) gives an empty string, so the same two comparisons serve both
        // cases: with rows, the first is selected and shown; without, no row is selected and no
        // identifier is on screen.
        QCOMPARE(identifier ? identifier->property("value").toString() : QString(), rows.value(0));
        QCOMPARE(bool(ui->named(QStringLiteral("appDetailEmpty"))), rows.isEmpty());
        // The row is looked at only in the data rows that list it. Rec stands for an app with
        // several grants and no trust mark, and Cam further down for one with a single grant and a
        // seal.
        if (rows.contains(QStringLiteral("com.example.Rec"))) {
            QQuickItem *rec = ui->named(QStringLiteral("appRow-com.example.Rec"));
            QCOMPARE(childNamed(rec, QStringLiteral("appRowCount"))->property("text").toString(),
                     QStringLiteral("2 permissions"));
            // An untrusted app's row shows no seal (it makes none).
            const QQuickItem *seal = childNamed(rec, QStringLiteral("trustSeal"));
            QVERIFY(!seal || !seal->isVisible());
        }
        if (rows.contains(QStringLiteral("com.example.Cam"))) {
            QQuickItem *camRow = ui->named(QStringLiteral("appRow-com.example.Cam"));
            QCOMPARE(childNamed(camRow, QStringLiteral("appRowCount"))->property("text").toString(),
                     QStringLiteral("1 permission"));
            QVERIFY(childNamed(camRow, QStringLiteral("trustSeal"))->isVisible());
        }
    }

    // A picked app stays picked (and shown) while a filter hides it; clearing
    // the pick brings back the first-row rule.
    void appListSelection()
    {
        ModelFixture f;
        const Grant cam = TestGrant(camera, QStringLiteral("com.example.Cam")).at(presentApp(f.home, QStringLiteral("Cam"))).withRank(90);
        Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.Mic")).at(presentApp(f.home, QStringLiteral("Mic"))).withRank(90);
        mic.riskRank = 60;
        AppModel &model = f.startScanned({cam, mic});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));

        // Mic is the second row, below Cam, which has the higher rank. Picking the first row would
        // prove nothing, since that one is shown as selected even when there is no pick.
        ui->click(ui->named(QStringLiteral("appRow-com.example.Mic")));
        QCOMPARE(model.selection()->selectedAppKey(), std::optional<QString>(QStringLiteral("com.example.Mic")));
        QString selected;
        listedApps(*ui, &selected);
        QCOMPARE(selected, QStringLiteral("com.example.Mic"));
        QCOMPARE(shownDetailName(*ui), QStringLiteral("com.example.Mic"));

        // Hidden by a filter: no row is highlighted, the detail keeps the app.
        ui->click(ui->named(QStringLiteral("highRiskOnly")));
        // listedApps adds to the string it is given, so the key from the read before has to be
        // cleared or the result would join both.
        selected.clear();
        QCOMPARE(listedApps(*ui, &selected), QStringList{QStringLiteral("com.example.Cam")});
        QCOMPARE(selected, QString());
        QCOMPARE(shownDetailName(*ui), QStringLiteral("com.example.Mic"));

        // Shown again and cleared with Control-click: the first row is back.
        ui->click(ui->named(QStringLiteral("highRiskOnly")));
        listedApps(*ui); // lays out the row that came back
        QQuickItem *row = ui->named(QStringLiteral("appRow-com.example.Mic"));
        QVERIFY(row);
        // The click is sent directly because it needs the Control modifier. The position is mapped
        // from the row's middle to the window, as mouse events are given in window coordinates.
        QTest::mouseClick(ui->window(), Qt::LeftButton, Qt::ControlModifier,
                          row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        ui->settle();
        // The model now holds no pick at all. That Cam is shown as selected below is a rule for
        // displaying the list; it is not written back as a pick.
        QCOMPARE(model.selection()->selectedAppKey(), std::nullopt);
        selected.clear();
        listedApps(*ui, &selected);
        QCOMPARE(selected, QStringLiteral("com.example.Cam"));
        QCOMPARE(shownDetailName(*ui), QStringLiteral("com.example.Cam"));

        // The Apps and Trusted sections keep separate picks.
        model.trust()->toggleTrust(QStringLiteral("com.example.Mic"));
        // Both apps are marked so that the Trusted list has two rows and Mic is not its first one.
        // The click below therefore makes a pick that the first-row rule alone would not have
        // given.
        model.trust()->toggleTrust(QStringLiteral("com.example.Cam"));
        showSection(model, ui, QStringLiteral("trusted"));
        ui->click(ui->named(QStringLiteral("appRow-com.example.Mic")));
        // The pick lands in the Trusted section's own key. The Apps key was cleared by the
        // Control-click above and must stay empty, which would fail if the two sections shared
        // one.
        QCOMPARE(model.selection()->selectedTrustedAppKey(), std::optional<QString>(QStringLiteral("com.example.Mic")));
        QCOMPARE(model.selection()->selectedAppKey(), std::nullopt);
    }

    // A click takes the focus; the arrow, Home and End keys move the pick.
    void appListKeyboard()
    {
        ModelFixture f;
        QList<Grant> grants;
        for (const char *name : {"A", "B", "C", "D"}) {
            Grant g = TestGrant(camera, QStringLiteral("com.example.") + QLatin1String(name)).at(presentApp(f.home, QLatin1String(name))).withRank(90);
            grants << g;
        }
        AppModel &model = f.startScanned(grants);
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        ui->click(ui->named(QStringLiteral("appRow-com.example.A")));
        // The keys below are sent to the window and go to whichever item has the focus, so without
        // this every later step would fail for a reason that is hard to see.
        QVERIFY(ui->named(QStringLiteral("appList"))->hasActiveFocus());
        const auto key = [&model] { return model.selection()->selectedAppKey().value_or(QString()); };
        ui->key(Qt::Key_Down);
        QCOMPARE(key(), QStringLiteral("com.example.B"));
        ui->key(Qt::Key_End);
        QCOMPARE(key(), QStringLiteral("com.example.D"));
        // At the last row Down stays where it is. It neither wraps round to A nor clears the pick.
        ui->key(Qt::Key_Down);
        QCOMPARE(key(), QStringLiteral("com.example.D"));
        ui->key(Qt::Key_Up);
        QCOMPARE(key(), QStringLiteral("com.example.C"));
        ui->key(Qt::Key_Home);
        QCOMPARE(key(), QStringLiteral("com.example.A"));
        // Four rows fit within one page, so a single Page Down goes from the first row to the
        // last.
        ui->key(Qt::Key_PageDown);
        QCOMPARE(key(), QStringLiteral("com.example.D"));
        QVERIFY(ui->named(QStringLiteral("focusRing")));
        // The keys moved the list's pick and nothing else: a key that leaked through to the
        // sidebar would have changed the section.
        QCOMPARE(model.selection()->viewMode(), SidebarItem::apps);
    }

    // The App Store edition shows no high-risk filter above the list but keeps "Hide trusted" and
    // the count. The edition is passed to the fixture's constructor, so it is set before the model
    // exists.
    void appStoreHeader()
    {
        AppConfigValues edition;
        edition.appStoreMode = true;
        ModelFixture f(edition);
        AppModel &model = f.startScanned({TestGrant(camera, QStringLiteral("com.example.Cam")).at(presentApp(f.home, QStringLiteral("Cam"))).withRank(90).in(systemDb)});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        QVERIFY(!ui->named(QStringLiteral("highRiskOnly")));
        QVERIFY(ui->named(QStringLiteral("hideTrusted")));
        QCOMPARE(textOf(*ui, QStringLiteral("appCount")), QStringLiteral("1 app"));
    }

    // A rescan that changes nothing keeps the list, its scroll position, the
    // pick and an open context menu; the menu is the app menu of the row's
    // first granted grant.
    void rescanKeepsTheAppList()
    {
        ModelFixture f;
        QList<Grant> grants;
        // The number is padded to two digits, giving App00 to App39. Grants of equal risk are
        // listed by name, and without the zero App10 would come before App2.
        for (int i = 0; i < 40; ++i)
            grants << TestGrant(camera, QStringLiteral("com.example.App%1").arg(i, 2, 10, QLatin1Char('0'))).at(presentApp(f.home, QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0')))).withRank(90);
        AppModel &model = f.startScanned(grants);
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        QQuickItem *list = ui->named(QStringLiteral("appList"));
        QVERIFY(list);
        list->setProperty("contentY", 200);
        ui->settle();
        // The position is read back after settling instead of being taken as 200, because the list
        // may correct what it was given. This value is what the rescan must leave untouched.
        const qreal scrolled = list->property("contentY").toReal();
        QVERIFY(scrolled > 0);
        QQuickItem *row = ui->named(QStringLiteral("appRow-com.example.App12"));
        QVERIFY(row);
        ui->click(row);
        QTest::mouseClick(ui->window(), Qt::RightButton, {},
                          row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        ui->settle();
        QObject *menu = ui->popup(QStringLiteral("appContextMenu"));
        QVERIFY(menu && menu->property("opened").toBool());
        QCOMPARE(menuTitles(menu),
                 (QStringList{"Mark as Trusted", "-", "Show in Finder", "Copy Identifier", "Copy Path"}));

        // A model reset makes a view throw its rows away and build them again, which would lose
        // the scroll position and the row the menu belongs to. An unchanged count shows that the
        // rescan went through without one.
        const int resets = model.lists()->filteredAppGroupsModel()->resetCount();
        model.scanning()->refresh();
        f.finishScan();
        ui->settle();
        QCOMPARE(model.lists()->filteredAppGroupsModel()->resetCount(), resets);
        // The items themselves are compared, not their names. A list or row that had been
        // destroyed and made again would have the same object name and contents but a different
        // address.
        QCOMPARE(ui->named(QStringLiteral("appList")), list);
        QCOMPARE(ui->named(QStringLiteral("appRow-com.example.App12")), row);
        QCOMPARE(list->property("contentY").toReal(), scrolled);
        QVERIFY(menu->property("opened").toBool());
        QCOMPARE(model.selection()->selectedAppKey(), std::optional<QString>(QStringLiteral("com.example.App12")));

        bool ran = false;
        // The entry is run after the rescan, from the menu opened before it. It must still act on
        // App12, so the menu can't have been left tied to data that the scan replaced.
        ran = triggerMenuEntry(menu, QStringLiteral("Mark as Trusted"));
        QVERIFY(ran);
        ui->settle();
        QVERIFY(model.trust()->isTrusted(QStringLiteral("com.example.App12")));
        QVERIFY(childNamed(row, QStringLiteral("trustSeal"))->isVisible());
    }

    // A rescan that brings new rows above the selected app keeps it in view
    // when it was in view, and leaves the list where the user scrolled it
    // when it was not.
    void rescanWithNewRowsKeepsTheView_data()
    {
        QTest::addColumn<bool>("scrolledAway");
        QTest::newRow("the pick in view") << false;
        QTest::newRow("scrolled away from the pick") << true;
    }

    void rescanWithNewRowsKeepsTheView()
    {
        QFETCH(bool, scrolledAway);
        ModelFixture f;
        // The range takes in `first` and leaves out `last`. grantsOf(20, 80) gives the 60 apps
        // App20 to App79, and grantsOf(0, 80) the same ones with App00 to App19 above them.
        const auto grantsOf = [&f](int first, int last) {
            QList<Grant> grants;
            for (int i = first; i < last; ++i) {
                const QString name = QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'));
                grants << TestGrant(camera, QStringLiteral("com.example.") + name).at(presentApp(f.home, name)).withRank(90);
            }
            return grants;
        };
        AppModel &model = f.startScanned(grantsOf(20, 80));
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        QQuickItem *list = ui->named(QStringLiteral("appList"));
        QVERIFY(list);
        // App22 stands at row 2 in the first scan and at row 22 in the second. The index is
        // therefore no use for recognising it, and the test follows it by key.
        const QString picked = QStringLiteral("com.example.App22");
        ui->click(ui->named(QStringLiteral("appRow-") + picked));
        const auto inView = [&] {
            QQuickItem *row = ui->named(QStringLiteral("appRow-") + picked);
            // Touching the list's frame is enough here, so a row partly out of view still counts
            // as in view. A row that the list has dropped altogether gives a null item and counts
            // as out of view.
            return row && row->isVisible() && sceneRect(list).intersects(sceneRect(row));
        };
        QVERIFY(inView());
        if (scrolledAway) {
            // This method belongs to the QML list view and not to a C++ class the test can call,
            // so it is invoked by name. The check that follows makes sure the list was long enough
            // for the pick to leave the view.
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            ui->settle();
            QVERIFY(!inView());
        }
        const qreal before = list->property("contentY").toReal();

        f.scanWith(grantsOf(0, 80));
        ui->settle();
        QCOMPARE(model.lists()->filteredAppGroupsModel()->indexOf(picked), 22);
        QCOMPARE(inView(), !scrolledAway);
        // Having the pick out of view is not enough when the user had scrolled away: the list must
        // not have moved to some third place either, so the position itself is compared.
        if (scrolledAway)
            QCOMPARE(list->property("contentY").toReal(), before);
        QCOMPARE(model.selection()->selectedAppKey(), std::optional<QString>(picked));
    }

    // A letter typed in the search and taken back leaves the list as it was:
    // its rows, the selected one and the current row on it, in view; while
    // the search hides the selected app no row is current or shown as selected. Rows
    // the search takes away and brings back are never left behind on screen.
    void searchTakenBackKeepsTheList_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<bool>("keptBySearch");
        // The search text is "q". App31 has none in its name or in "com.example.", while Quail and
        // Quince do, so the first pick disappears during the search and the second one stays.
        QTest::newRow("the search hides the pick") << "com.example.App31" << false;
        QTest::newRow("the search keeps the pick") << "com.example.Quince" << true;
    }

    void searchTakenBackKeepsTheList()
    {
        QFETCH(QString, picked);
        QFETCH(bool, keptBySearch);
        ModelFixture f;
        QList<Grant> grants;
        QStringList names;
        for (int i = 0; i < 60; ++i)
            names << QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'));
        // Sixty numbered apps come first and these two after them, 62 rows in all. App31 is then
        // at row 31 and Quince at row 61, the last one.
        names << QStringLiteral("Quail") << QStringLiteral("Quince");
        for (const QString &name : std::as_const(names))
            grants << TestGrant(camera, QStringLiteral("com.example.") + name).at(presentApp(f.home, name)).withRank(90);
        AppModel &model = f.startScanned(grants);
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        QQuickItem *list = ui->named(QStringLiteral("appList"));
        QVERIFY(list);
        KeyedListModel *apps = model.lists()->filteredAppGroupsModel();
        const int pickedRow = apps->indexOf(picked);
        // The pick has to lie well down the list, so that the view must have scrolled to reach it.
        // With a pick near the top, a list that fell back to its start would look the same as one
        // that returned to its place.
        QVERIFY(pickedRow > 20);
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, pickedRow), Q_ARG(int, 1 /* Center */));
        ui->frame();
        ui->click(ui->named(QStringLiteral("appRow-") + picked));
        QCOMPARE(list->property("currentIndex").toInt(), pickedRow);
        // Reads the keys from the model, whether or not a row is drawn for them. The drawn rows
        // come from `shown` below, and comparing the two tells a wrong model from a wrong view.
        const auto rows = [&] {
            QStringList keys;
            for (int row = 0; row < apps->count(); ++row)
                keys << apps->idAt(row);
            return keys;
        };
        const QStringList rowsBefore = rows();
        // The rows drawn inside the list's frame, top to bottom, and the one
        // shown as selected.
        const auto shown = [&](QString *selected) {
            // A list view can keep rows just beyond its edges, and these count as visible items.
            // Only rows that touch the list's own frame are taken, so the result is what a user
            // would see.
            const QRectF frame = sceneRect(list);
            QStringList keys;
            for (const QString &key : listedApps(*ui)) {
                QQuickItem *row = ui->named(QStringLiteral("appRow-") + key);
                if (!frame.intersects(sceneRect(row)))
                    continue;
                keys << key;
                // Keys are added with nothing between them, so two rows drawn as selected give a
                // joined text that equals neither key.
                if (row->property("selected").toBool())
                    *selected += key;
            }
            return keys;
        };
        QString selected;
        QVERIFY(shown(&selected).contains(picked));
        QCOMPARE(selected, picked);

        ui->click(ui->named(QStringLiteral("searchInput")));
        typeText(ui->window(), "q");
        ui->frame();
        selected.clear();
        QCOMPARE(shown(&selected), (QStringList{"com.example.Quail", "com.example.Quince"}));
        QCOMPARE(selected, keptBySearch ? picked : QString());
        // During the search the list holds Quail at 0 and Quince at 1. If the pick is kept, its
        // index moves from 61 to 1; if it is hidden, -1 says that no row is current, and row 0
        // must not take over.
        QCOMPARE(list->property("currentIndex").toInt(), keptBySearch ? 1 : -1);

        ui->key(Qt::Key_Backspace);
        ui->frame();
        QCOMPARE(model.selection()->searchText(), QString());
        // The model is checked before the view: if the rows or their order had not come back, the
        // checks on drawn rows below would fail in more confusing ways.
        QCOMPARE(rows(), rowsBefore);
        selected.clear();
        const QStringList shownAfter = shown(&selected);
        QVERIFY(!shownAfter.isEmpty());
        // Drawn rows are consecutive rows of the list, each drawn once.
        const int first = rowsBefore.indexOf(shownAfter.first());
        // The drawn rows must equal a run of the same length cut from the full list. A row left
        // over from the search, one drawn twice or one left out would each break the run.
        QCOMPARE(shownAfter, rowsBefore.mid(first, shownAfter.size()));
        // They fill the list's frame, with no gap: the rows around the one
        // that came back are there by the first frame.
        const QRectF frame = sceneRect(list);
        // `reached` is how far down the frame is covered so far. It starts at the top edge plus
        // the list's margin, and each row must begin no lower than that, give or take half a
        // pixel. With rows covering down to 120, a next row starting at 160 fails and is named in
        // the message.
        qreal reached = frame.top() + list->property("topMargin").toReal();
        for (const QString &key : shownAfter) {
            const QRectF row = sceneRect(ui->named(QStringLiteral("appRow-") + key));
            QVERIFY2(row.top() <= reached + 0.5, qPrintable(key));
            // The larger value is kept, so a row that overlaps the one before it and ends higher
            // can't lower the mark.
            reached = std::max(reached, row.bottom());
        }
        // The last row must reach the bottom edge less the margin. The list has 62 rows, enough to
        // fill its frame wherever it is scrolled, so an uncovered part at the end means rows that
        // have not been drawn yet.
        QVERIFY2(reached >= frame.bottom() - list->property("bottomMargin").toReal() - 0.5,
                 qPrintable(QStringLiteral("rows end at %1 in a frame ending at %2").arg(reached).arg(frame.bottom())));
        // The selected row is in view again, drawn as selected.
        QVERIFY2(shownAfter.contains(picked), qPrintable(shownAfter.join(u' ')));
        QCOMPARE(selected, picked);
        QCOMPARE(list->property("currentIndex").toInt(), pickedRow);
        // The index could be right while the item behind it is stale. The current item is
        // therefore asked for its own key and its own selected state as well.
        auto *current = list->property("currentItem").value<QQuickItem *>();
        QVERIFY(current);
        QCOMPARE(current->property("appKey").toString(), picked);
        QVERIFY(current->property("selected").toBool());
        QCOMPARE(model.selection()->selectedAppKey(), std::optional<QString>(picked));
        // And it stays in view once every frame the update causes is drawn.
        ui->settle();
        selected.clear();
        QVERIFY(shown(&selected).contains(picked));
        QCOMPARE(selected, picked);
    }


    // The keyboard's current row and its focus ring stay on the picked app
    // through a letter typed and taken back, in view, in a short list and a
    // long one: a search that keeps the app keeps both on it; one that hides
    // it leaves no row current and no ring on a row, and taking it back
    // brings both back on the app.
    void searchKeepsTheCurrentRowAndItsRing_data()
    {
        QTest::addColumn<int>("others");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<bool>("keptBySearch");
        // "others" is the number of filler apps, numbered with four digits so that they sort by
        // number. Quince comes after them at row others + 1, which is 41 or 1501. App0030 and
        // App1200 stand at rows 30 and 1200 and contain no "q", so the search hides them.
        QTest::newRow("short list, kept") << 40 << "com.example.Quince" << true;
        QTest::newRow("short list, hidden") << 40 << "com.example.App0030" << false;
        QTest::newRow("long list, kept") << 1500 << "com.example.Quince" << true;
        QTest::newRow("long list, hidden") << 1500 << "com.example.App1200" << false;
    }

    void searchKeepsTheCurrentRowAndItsRing()
    {
        QFETCH(int, others);
        QFETCH(QString, picked);
        QFETCH(bool, keptBySearch);
        ModelFixture f;
        QList<Grant> grants;
        for (int i = 0; i < others; ++i) {
            // No bundle is made on disk for these apps, which would be slow for 1500 of them. The
            // two that the search finds do get one.
            grants << TestGrant(camera, QStringLiteral("com.example.App%1").arg(i, 4, 10, QLatin1Char('0')))
                          .withRank(90);
        }
        for (const QString &name : {QStringLiteral("Quail"), QStringLiteral("Quince")})
            grants << TestGrant(camera, QStringLiteral("com.example.") + name).at(presentApp(f.home, name)).withRank(90);
        AppModel &model = f.startScanned(grants);
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        QQuickItem *list = ui->named(QStringLiteral("appList"));
        QVERIFY(list);
        KeyedListModel *apps = model.lists()->filteredAppGroupsModel();
        // One row for each app and nothing filtered out. The row numbers used further down depend
        // on it.
        QCOMPARE(apps->count(), others + 2);
        const int pickedRow = apps->indexOf(picked);
        QVERIFY(pickedRow > 20);
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, pickedRow), Q_ARG(int, 1 /* Center */));
        ui->frame();
        ui->click(ui->named(QStringLiteral("appRow-") + picked));
        QVERIFY(list->hasActiveFocus());
        // Kept as a list of keys from before the search, because the model itself changes while
        // the search is on. The drawn rows are compared with it at the end.
        const QStringList rowsBefore = [&] {
            QStringList keys;
            for (int row = 0; row < apps->count(); ++row)
                keys << apps->idAt(row);
            return keys;
        }();
        // The row the ring is drawn on, if any.
        const auto ringOn = [&]() -> QString {
            // An empty result covers both a missing ring and a ring that is drawn on something
            // other than a row. That is enough here, as the test expects either the picked key or
            // nothing.
            QQuickItem *ring = ui->named(QStringLiteral("focusRing"));
            if (!ring)
                return QString();
            // The ring's middle is used and not its whole outline, since a ring drawn slightly
            // larger than its row would also touch the rows above and below.
            const QPointF centre = sceneRect(ring).center();
            for (const QString &key : listedApps(*ui)) {
                if (sceneRect(ui->named(QStringLiteral("appRow-") + key)).contains(centre))
                    return key;
            }
            return QString();
        };
        // Whole inside the list's frame.
        const auto inView = [&](const QString &key) {
            // This is stricter than touching the frame: the row must lie completely inside it, as
            // a current row cut by the edge would have part of its ring hidden.
            QQuickItem *row = ui->named(QStringLiteral("appRow-") + key);
            return row && sceneRect(list).contains(sceneRect(row));
        };
        // The keyboard back on the list, as Tab or a click brings it.
        const auto backToList = [&] {
            // Typing needed the focus in the search field, so the list has to be given it back
            // before the ring can be looked for on a row.
            list->forceActiveFocus(Qt::TabFocusReason);
            ui->frame();
        };
        QCOMPARE(ringOn(), picked);

        ui->click(ui->named(QStringLiteral("searchInput")));
        typeText(ui->window(), "q");
        ui->frame();
        QCOMPARE(listedApps(*ui), (QStringList{"com.example.Quail", "com.example.Quince"}));
        backToList();
        // The same two things are checked in both cases, the current index and the ring. They must
        // agree, because a ring on one row while another is current would mislead whoever uses the
        // keyboard.
        if (keptBySearch) {
            QCOMPARE(list->property("currentIndex").toInt(), 1);
            QCOMPARE(ringOn(), picked);
            QVERIFY(inView(picked));
        } else {
            QCOMPARE(list->property("currentIndex").toInt(), -1);
            QCOMPARE(ringOn(), QString());
        }

        ui->click(ui->named(QStringLiteral("searchInput")));
        ui->key(Qt::Key_Backspace);
        ui->frame();
        QCOMPARE(model.selection()->searchText(), QString());
        backToList();
        QCOMPARE(list->property("currentIndex").toInt(), pickedRow);
        QCOMPARE(ringOn(), picked);
        QVERIFY(inView(picked));
        // Drawn rows are consecutive rows of the list, each drawn once.
        const QStringList shown = listedApps(*ui);
        QVERIFY(!shown.isEmpty());
        // A run of consecutive keys from the list before the search, starting at whichever row is
        // drawn first. It fails for a gap, for a repeated row and for one left over from the
        // search.
        QCOMPARE(shown, rowsBefore.mid(rowsBefore.indexOf(shown.first()), shown.size()));
        QCOMPARE(model.selection()->selectedAppKey(), std::optional<QString>(picked));
    }

    // A search typed over one section filters another section's list as it
    // opens, with only what the search finds; taken back there, the first
    // section shows its whole list again when opened.
    void sectionOpenedAfterASearchShowsItsRows_data()
    {
        QTest::addColumn<QString>("section");
        QTest::newRow("permissions") << "permissions";
        QTest::newRow("high risk") << "highRisk";
    }

    // Types a search over the Apps list, opens the other section, takes the search back there and
    // returns to Apps. After each switch the rows are read with one frame drawn, so a section that
    // first shows its old rows and corrects itself later does not pass.
    void sectionOpenedAfterASearchShowsItsRows()
    {
        QFETCH(QString, section);
        ModelFixture f;
        // Camera is held by Alpha and Quince, microphone by Bravo alone, and screen by Quail
        // alone. A search for "q" therefore leaves two of the three permissions and two of the
        // four grants, so both sections have something to hide and something to keep.
        const Grant alpha = TestGrant(camera, QStringLiteral("com.example.Alpha")).at(presentApp(f.home, "Alpha")).withRank(90);
        const Grant bravo =
            TestGrant(microphone, QStringLiteral("com.example.Bravo")).at(presentApp(f.home, "Bravo")).withRank(90);
        const Grant quail = TestGrant(screen, QStringLiteral("com.example.Quail")).at(presentApp(f.home, "Quail")).withRank(90);
        const Grant quince =
            TestGrant(camera, QStringLiteral("com.example.Quince")).at(presentApp(f.home, "Quince")).withRank(90);
        AppModel &model = f.startScanned({alpha, bravo, quail, quince});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        const QStringList allApps{"com.example.Alpha", "com.example.Bravo", "com.example.Quail", "com.example.Quince"};
        QCOMPARE(listedApps(*ui), allApps);

        // The rows the section's list draws, by key, sorted.
        const auto drawn = [&] {
            // The permissions section names its rows by service and the high-risk section by grant
            // id, so both the prefix and the keys to expect depend on the section.
            const QString prefix = section == QLatin1String("permissions") ? QStringLiteral("permissionRow-")
                                                                           : QStringLiteral("grantRow-");
            ui->frame();
            QStringList keys;
            for (QQuickItem *row : ui->items([&](QQuickItem *item) {
                     return item->isVisible() && item->objectName().startsWith(prefix);
                 }))
                keys << row->objectName().mid(prefix.size());
            // This test is about which rows are there and not about their order, so the drawn and
            // the expected keys are both sorted before they are compared.
            keys.sort();
            return keys;
        };
        const auto sorted = [](QStringList keys) {
            keys.sort();
            return keys;
        };
        // Quail holds screen and Quince holds camera, so those two services remain. Microphone
        // goes, as its one holder, Bravo, doesn't match.
        const QStringList found = section == QLatin1String("permissions")
            ? sorted({camera, screen})
            : sorted({quail.id(), quince.id()});
        const QStringList all = section == QLatin1String("permissions")
            ? sorted({camera, microphone, screen})
            : sorted({alpha.id(), bravo.id(), quail.id(), quince.id()});

        ui->click(ui->named(QStringLiteral("searchInput")));
        typeText(ui->window(), "q");
        ui->frame();
        QCOMPARE(listedApps(*ui), (QStringList{"com.example.Quail", "com.example.Quince"}));
        // The section is switched through the model while the search text stands. The new section
        // has not been shown before in this window, so its list has to come up filtered from the
        // start.
        model.selection()->setProperty("viewMode", section);
        QCOMPARE(drawn(), found);
        // The placeholder for having no permission must not show beside a list that has rows.
        if (section == QLatin1String("permissions"))
            QVERIFY(!ui->named(QStringLiteral("permissionNone")));

        ui->click(ui->named(QStringLiteral("searchInput")));
        ui->key(Qt::Key_Backspace);
        QCOMPARE(drawn(), all);
        // The search was taken back while Apps was out of sight. Its list must have followed, and
        // not still hold the two rows it showed when it was left.
        model.selection()->setProperty("viewMode", QStringLiteral("apps"));
        ui->frame();
        QCOMPARE(listedApps(*ui), allApps);
    }

    // With trusted apps hidden, an app trusted and untrusted while another
    // section shows the search leaves the Apps list and comes back to it, in
    // its place, when Apps is next opened with that search and without it.
    void trustedAppHiddenWhileAnotherSectionIsSearched()
    {
        // The trust mark of Quince is changed three times, and the Apps list is opened after each
        // change. What it shows depends on two filters together, the search and the hiding of
        // trusted apps, and part of the changes happen while another section is on screen.
        ModelFixture f;
        QList<Grant> grants;
        for (const QString &name : {QStringLiteral("Alpha"), QStringLiteral("Quail"), QStringLiteral("Quince"),
                                    QStringLiteral("Quokka")})
            grants << TestGrant(camera, QStringLiteral("com.example.") + name).at(presentApp(f.home, name)).withRank(90);
        AppModel &model = f.startScanned(grants);
        model.settings()->setHideTrustedApps(true);
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("permissions"));
        ui->click(ui->named(QStringLiteral("searchInput")));
        typeText(ui->window(), "q");
        ui->frame();
        const QString quince = QStringLiteral("com.example.Quince");

        model.trust()->toggleTrust(quince);
        ui->frame();
        model.selection()->setProperty("viewMode", QStringLiteral("apps"));
        // Alpha is missing because of the search and Quince because it is now trusted. Nothing in
        // the Apps section was touched to bring this about.
        QCOMPARE(listedApps(*ui), (QStringList{"com.example.Quail", "com.example.Quokka"}));

        model.selection()->setProperty("viewMode", QStringLiteral("permissions"));
        ui->frame();
        model.trust()->toggleTrust(quince);
        ui->frame();
        model.selection()->setProperty("viewMode", QStringLiteral("apps"));
        // Quince returns between Quail and Quokka, its place by name. Being put back at the end of
        // the list would be the easy mistake.
        QCOMPARE(listedApps(*ui), (QStringList{"com.example.Quail", quince, "com.example.Quokka"}));

        // Marked again with Apps on screen this time, and then the search is cleared from the
        // other section. With the search gone Alpha is back, and Quince stays hidden by its mark
        // alone.
        model.trust()->toggleTrust(quince);
        model.selection()->setProperty("viewMode", QStringLiteral("permissions"));
        ui->click(ui->named(QStringLiteral("searchInput")));
        ui->key(Qt::Key_Backspace);
        model.selection()->setProperty("viewMode", QStringLiteral("apps"));
        QCOMPARE(listedApps(*ui), (QStringList{"com.example.Alpha", "com.example.Quail", "com.example.Quokka"}));
        // A count of zero over the whole test means that these changes reached the list as single
        // rows coming and going, not by the model being rebuilt.
        QCOMPARE(model.lists()->filteredAppGroupsModel()->resetCount(), 0);
    }

    // A trust mark changes its app's row where it stands: the list keeps its
    // place, its current row and the ring on it. With trusted apps hidden the
    // row leaves, its neighbours staying where they were, and comes back in
    // its place, current and ringed again, when the mark is taken back.
    void trustMarkKeepsTheListsPlace_data()
    {
        QTest::addColumn<bool>("hideTrusted");
        QTest::newRow("trusted apps shown") << false;
        QTest::newRow("trusted apps hidden") << true;
    }

    // Marks the picked app as trusted and takes the mark back, reading the drawn rows, their
    // positions, the current index, the focus and the ring after each step. Positions are compared
    // exactly, since the rows around the pick should not move at all.
    void trustMarkKeepsTheListsPlace()
    {
        QFETCH(bool, hideTrusted);
        ModelFixture f;
        QList<Grant> grants;
        for (int i = 0; i < 60; ++i) {
            const QString name = QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'));
            grants << TestGrant(camera, QStringLiteral("com.example.") + name).at(presentApp(f.home, name)).withRank(90);
        }
        AppModel &model = f.startScanned(grants);
        // Set before the window opens, so that the toggle below is the one change the list sees.
        model.settings()->setHideTrustedApps(hideTrusted);
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        QQuickItem *list = ui->named(QStringLiteral("appList"));
        QVERIFY(list);
        KeyedListModel *apps = model.lists()->filteredAppGroupsModel();
        const QString picked = QStringLiteral("com.example.App30");
        const int pickedRow = apps->indexOf(picked);
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, pickedRow), Q_ARG(int, 1 /* Center */));
        ui->frame();
        ui->click(ui->named(QStringLiteral("appRow-") + picked));
        QVERIFY(list->hasActiveFocus());
        const QStringList shownBefore = listedApps(*ui);
        const auto ringOn = [&]() -> QString {
            QQuickItem *ring = ui->named(QStringLiteral("focusRing"));
            if (!ring)
                return QString();
            const QRectF at = sceneRect(ring);
            for (const QString &key : listedApps(*ui)) {
                if (sceneRect(ui->named(QStringLiteral("appRow-") + key)).contains(at.center()))
                    return key;
            }
            // Unlike an empty result, which means that no ring is drawn, this says there is a ring
            // but it lies on no row. A failure message then tells the two cases apart.
            return QStringLiteral("no row");
        };
        QCOMPARE(ringOn(), picked);
        // Gives a row's top edge in window coordinates, so it changes when the list scrolls as
        // well as when rows above it come or go. Comparing this one number covers both.
        const auto rowTop = [&](const QString &key) { return sceneRect(ui->named(QStringLiteral("appRow-") + key)).top(); };
        const QString next = QStringLiteral("com.example.App31");
        const qreal pickedTop = rowTop(picked);

        // The mark is set through the model and not with a click, because a click elsewhere would
        // take the focus from the list, and the test needs to see that the list keeps it.
        model.trust()->toggleTrust(picked);
        ui->frame();
        QVERIFY(list->hasActiveFocus());
        if (hideTrusted) {
            QVERIFY(!listedApps(*ui).contains(picked));
            // The next row takes its place; the rows above stay.
            QCOMPARE(rowTop(next), pickedTop);
            QCOMPARE(listedApps(*ui).first(), shownBefore.first());
            // The row has left, so no row is current, but the pick itself stays in the model. That
            // is what lets the list make App30 current again when its row comes back.
            QCOMPARE(list->property("currentIndex").toInt(), -1);
            QCOMPARE(model.selection()->selectedAppKey(), std::optional<QString>(picked));
        } else {
            QCOMPARE(listedApps(*ui), shownBefore);
            QVERIFY(visibleChild(ui->named(QStringLiteral("appRow-") + picked), QStringLiteral("trustSeal")));
            QCOMPARE(list->property("currentIndex").toInt(), pickedRow);
            QCOMPARE(ringOn(), picked);
        }

        model.trust()->toggleTrust(picked);
        ui->frame();
        QCOMPARE(listedApps(*ui), shownBefore);
        // The row must return to the very spot it left. Being somewhere in view would not be
        // enough.
        QCOMPARE(rowTop(picked), pickedTop);
        QVERIFY(!visibleChild(ui->named(QStringLiteral("appRow-") + picked), QStringLiteral("trustSeal")));
        QCOMPARE(list->property("currentIndex").toInt(), pickedRow);
        QVERIFY(list->hasActiveFocus());
        QCOMPARE(ringOn(), picked);
        QCOMPARE(apps->resetCount(), 0);
    }

    // The detail pane of a present app, a deleted one and one without a path:
    // trust control, Finder button, signature or missing row, the sections.
    void appDetail_data()
    {
        QTest::addColumn<QString>("app"); // present, gone, nopath
        QTest::addColumn<QString>("button");
        QTest::newRow("present") << "present" << "Disable";
        QTest::newRow("deleted") << "gone" << "Remove in Settings";
        QTest::newRow("no path") << "nopath" << "Remove in Settings";
    }

    // One app with three grants: one allowed, one denied with a recorded change, and one denied
    // without. The test checks which section each falls into, then the menus of the rows, and last
    // a click that leaves the Apps section, which has to come at the end as the detail pane is
    // gone after it.
    void appDetail()
    {
        QFETCH(QString, app);
        QFETCH(QString, button);
        ModelFixture f;
        const QString path = app == QLatin1String("present") ? presentApp(f.home, QStringLiteral("Cam"))
                                                             : f.home.filePath(QStringLiteral("Applications/Cam.app"));
        const auto grantOf = [&](const QString &service, const QString &state) {
            Grant g = TestGrant(service, QStringLiteral("com.example.Cam")).at(path).withRank(90);
            if (app == QLatin1String("nopath"))
                g.app.path.reset();
            g.state = state;
            return g;
        };
        const Grant granted = grantOf(camera, QStringLiteral("allowed"));
        const Grant turnedOff = grantOf(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("denied"));
        const Grant refused = grantOf(QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("denied"));
        AppModel &model = f.startScanned({granted, turnedOff, refused});
        // Both microphone and screen are simply denied. This recorded change is what sets the
        // first apart as turned off, so it goes into the turned-off section and not in with the
        // refused ones.
        f.showBaselineChanges({{{turnedOff.journalKey(), GrantChangeKind::disabled}}, {}});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));

        const bool present = app == QLatin1String("present");
        QCOMPARE(shownDetailName(*ui), QStringLiteral("com.example.Cam"));
        // A deleted app and one without a path are treated alike here: no Finder button and no
        // signature row, but the row saying that the app is missing. A present app has it exactly
        // the other way round.
        QCOMPARE(bool(ui->named(QStringLiteral("showInFinder"))), present);
        QCOMPARE(bool(ui->named(QStringLiteral("signatureRow"))), present);
        QCOMPARE(bool(ui->named(QStringLiteral("missingRow"))), !present);
        QVERIFY(!ui->named(QStringLiteral("fullyTrustedLabel")));
        QCOMPARE(ui->named(QStringLiteral("trustButton"))->property("label").toString(), QStringLiteral("Mark Trusted"));

        // Each denied grant in exactly one section, drawn refused.
        const auto actionOf = [&](const Grant &g) {
            // A row that isn't there gives an empty label, which matches none of the expected
            // ones, so a missing row fails as a plain comparison.
            QQuickItem *row = ui->named(QStringLiteral("permissionLinkRow-") + g.id());
            return row ? childNamed(row, QStringLiteral("linkRowAction"))->property("label").toString() : QString();
        };
        QCOMPARE(actionOf(granted), button);
        QCOMPARE(actionOf(turnedOff), QStringLiteral("Enable in Settings"));
        QCOMPARE(actionOf(refused), QStringLiteral("Enable in Settings"));
        // Looks for the row inside the section item, which is more than finding it somewhere in
        // the window. The check on the refused section after it makes sure the turned-off grant
        // isn't listed a second time there.
        QVERIFY(childNamed(ui->named(QStringLiteral("turnedOffSection")),
                           QStringLiteral("permissionLinkRow-") + turnedOff.id()));
        QVERIFY(childNamed(ui->named(QStringLiteral("refusedSection")), QStringLiteral("permissionLinkRow-") + refused.id()));
        QVERIFY(!childNamed(ui->named(QStringLiteral("refusedSection")),
                            QStringLiteral("permissionLinkRow-") + turnedOff.id()));

        // The refused row's menu cannot disable; the granted row's can, when the app is here.
        QQuickItem *refusedRow = ui->named(QStringLiteral("permissionLinkRow-") + refused.id());
        // On the name: a row too narrow for its button beside the name has it below.
        QTest::mouseClick(ui->window(), Qt::RightButton, {}, refusedRow->mapToScene(QPointF(20, 16)).toPoint());
        ui->settle();
        QObject *menu = ui->popup(QStringLiteral("permissionContextMenu"));
        QVERIFY(menu && menu->property("opened").toBool());
        QCOMPARE(menuTitles(menu), (QStringList{"Open in Privacy Settings", "Copy Permission Summary"}));
        // The menu is closed before going on, since the next click would otherwise meet an open
        // popup and not the row below it.
        QMetaObject::invokeMethod(menu, "close");
        ui->settle();

        // A right-click on a row's button opens the row's menu, as one on its name does.
        for (const Grant &g : {granted, refused}) {
            QQuickItem *row = ui->named(QStringLiteral("permissionLinkRow-") + g.id());
            QQuickItem *action = childNamed(row, QStringLiteral("linkRowAction"));
            // Opens the menu from a point on an item, reads its titles and closes it again, so
            // that it can be called several times in a row. The result is empty when no menu
            // opened, and the caller checks for that first: two empty lists would otherwise count
            // as equal.
            const auto menuFrom = [&](QQuickItem *item, QPointF at) {
                QTest::mouseClick(ui->window(), Qt::RightButton, {}, item->mapToScene(at).toPoint());
                ui->settle();
                QObject *menu = ui->popup(QStringLiteral("permissionContextMenu"));
                const QStringList titles = menu && menu->property("opened").toBool() ? menuTitles(menu) : QStringList();
                if (menu)
                    QMetaObject::invokeMethod(menu, "close");
                ui->settle();
                return titles;
            };
            const QStringList onName = menuFrom(row, QPointF(20, 16));
            QVERIFY(!onName.isEmpty());
            // The middle of the button is the spot most clearly its own. A button that swallowed
            // the right-click would give an empty list here.
            QCOMPARE(menuFrom(action, QPointF(action->width() / 2, action->height() / 2)), onName);
            // Only the menu: the button's own action is not run.
            QVERIFY(!ui->popup(QStringLiteral("confirmationDialog"))->property("visible").toBool());
        }

        // A click on a permission row shows that permission.
        QQuickItem *grantedRow = ui->named(QStringLiteral("permissionLinkRow-") + granted.id());
        // The point is near the row's left end, on the permission's name and away from the button,
        // for the same reason as in the menu checks above.
        QTest::mouseClick(ui->window(), Qt::LeftButton, {},
                          grantedRow->mapToScene(QPointF(30, 16)).toPoint());
        ui->settle();
        QCOMPARE(model.selection()->viewMode(), SidebarItem::permissions);
        QCOMPARE(model.selection()->selectedPermissionService(), std::optional<QString>(camera));
    }

    // Going from app to app, the detail pane's sections show exactly the
    // shown app's grants, in the model's order, each row with its own name,
    // mark and button: rows the pane keeps for the next app show nothing of
    // the last one, however many rows each app has.
    void detailFollowsTheAppShown_data()
    {
        // Both window sizes run the full round of apps and pane widths, as the space for the
        // detail pane depends on the window too.
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x820") << QSize(1280, 820);
        QTest::newRow("1040x640") << QSize(1040, 640);
    }

    // Walks through five apps with different numbers of rows at five pane widths and compares the
    // sections, row by row, with the model. The second half does the same for the keyboard focus,
    // which must neither stay behind on a row of the last app nor get lost on a row that is still
    // there.
    void detailFollowsTheAppShown()
    {
        QFETCH(QSize, size);
        ModelFixture f;
        const QString camPath = presentApp(f.home, QStringLiteral("Cam"));
        const QString micPath = presentApp(f.home, QStringLiteral("Mic"));
        const QString gonePath = f.home.filePath(QStringLiteral("Applications/Gone.app"));
        const QString shortPath = presentApp(f.home, QStringLiteral("Short"));
        const QString longerPath = presentApp(f.home, QStringLiteral("Longer"));
        // Names short and long, so that a row kept for another grant may
        // need its button below where it had it beside, or the other way.
        const QHash<QString, QString> names{
            {camera, QStringLiteral("Cam")},
            {QStringLiteral("kTCCServiceSystemPolicyAllFiles"), QStringLiteral("Full Disk Access")},
            {QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("Microphone")},
            {QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("Screen & System Audio Recording")},
            {QStringLiteral("kTCCServiceAccessibility"),
             QStringLiteral("Accessibility: control of this computer through other apps and devices")},
            {QStringLiteral("kTCCServiceAddressBook"), QStringLiteral("Contacts")},
        };
        const auto grantOf = [&names](const QString &service, const QString &app, const QString &path, bool allowed,
                                      bool automatic) {
            Grant g = TestGrant(service, QStringLiteral("com.example.") + app).at(path).withRank(90);
            // The permission names are set here so that the test knows how long they are. For one
            // row a short name may follow a long one, which is what moves the button between
            // beside and below.
            g.permission = names.value(service);
            g.state = allowed ? QStringLiteral("allowed") : QStringLiteral("denied");
            g.authReason = automatic ? 11 : 2;
            return g;
        };
        const QString mic = QStringLiteral("kTCCServiceMicrophone");
        const QString screen = QStringLiteral("kTCCServiceScreenCapture");
        const QString accessibility = QStringLiteral("kTCCServiceAccessibility");
        const QString contacts = QStringLiteral("kTCCServiceAddressBook");
        // The order in this list is not what the pane is expected to show; rows are compared with
        // the order of the model's own lists. Gone is the app without a bundle, and it has more
        // refused grants than granted ones, the opposite of Cam.
        const QList<Grant> grants{
            grantOf(camera, QStringLiteral("Cam"), camPath, true, true),
            grantOf(mic, QStringLiteral("Cam"), camPath, true, false),
            grantOf(screen, QStringLiteral("Cam"), camPath, true, false),
            grantOf(contacts, QStringLiteral("Cam"), camPath, false, false),
            grantOf(screen, QStringLiteral("Gone"), gonePath, true, false),
            grantOf(camera, QStringLiteral("Gone"), gonePath, false, false),
            grantOf(mic, QStringLiteral("Gone"), gonePath, false, true),
            grantOf(accessibility, QStringLiteral("Mic"), micPath, true, true),
            grantOf(mic, QStringLiteral("Mic"), micPath, true, false),
            grantOf(camera, QStringLiteral("Short"), shortPath, true, false),
            grantOf(QStringLiteral("kTCCServiceSystemPolicyAllFiles"), QStringLiteral("Longer"), longerPath, true, false),
        };
        AppModel &model = f.startScanned(grants);
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));

        // Gives a copy of the grant, or nothing when the id is not one of this test's grants.
        // `expected` turns that second case into a text that can't match.
        const auto grantWithId = [&](const QString &id) {
            const auto it = std::find_if(grants.cbegin(), grants.cend(), [&](const Grant &g) { return g.id() == id; });
            return it == grants.cend() ? std::optional<Grant>() : std::optional<Grant>(*it);
        };
        // What a section shows, top to bottom: one line per row.
        const auto shown = [&](const QString &section) {
            QStringList lines;
            QQuickItem *pane = ui->named(section);
            // A section that isn't there counts as one without rows. That is the right answer for
            // an app such as Mic, which has no refused grants.
            if (!pane || !pane->isVisible())
                return lines;
            // Both sections use the same name prefix for their rows, so a row is taken only when
            // it sits inside the section asked for.
            QList<QQuickItem *> rows = ui->items([pane](QQuickItem *item) {
                return item->objectName().startsWith(QLatin1String("permissionLinkRow-")) && item->isVisible()
                    && pane->isAncestorOf(item);
            });
            std::sort(rows.begin(), rows.end(),
                      [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
            for (QQuickItem *row : rows) {
                QQuickItem *mark = childNamed(row, QStringLiteral("automaticMark"));
                // One line joins the id, the name, the mark and the button, as in
                // "id|Microphone||Disable" for a grant without the mark. The first 18 characters
                // of the object name are the prefix "permissionLinkRow-". A row that kept just one
                // of these parts from the last app makes its line differ.
                lines << row->objectName().mid(18) + QLatin1Char('|')
                             + childNamed(row, QStringLiteral("permissionName"))->property("text").toString()
                             + QLatin1Char('|') + (mark && mark->isVisible() ? QStringLiteral("Automatic") : QString())
                             + QLatin1Char('|')
                             + childNamed(row, QStringLiteral("linkRowAction"))->property("label").toString();
            }
            return lines;
        };
        // What it should show: the model's rows in order, each marked and
        // acted on as its grant is.
        const auto expected = [&](KeyedListModel *list, const QString &app) {
            QStringList lines;
            for (int row = 0; row < list->count(); ++row) {
                const std::optional<Grant> g = grantWithId(list->idAt(row));
                // A grant belonging to another app ends the comparison with a single line naming
                // it. No drawn row has that form, so the check fails and the message says which
                // grant was out of place.
                if (!g || g->app.bundleIdentifier != QStringLiteral("com.example.") + app)
                    return QStringList{QStringLiteral("not this app's grant: ") + list->idAt(row)};
                // A grant that isn't allowed comes first in the choice, whichever app it belongs
                // to. Only an allowed grant then depends on the app being there, and Gone is the
                // one app here that isn't.
                const QString action = g->state != QLatin1String("allowed") ? QStringLiteral("Enable in Settings")
                    : app == QLatin1String("Gone")                          ? QStringLiteral("Remove in Settings")
                                                                            : QStringLiteral("Disable");
                lines << g->id() + QLatin1Char('|')
                             + list->data(list->index(row), list->roleNames().key("permission")).toString()
                             + QLatin1Char('|')
                             + (g->authReason == 11 ? QStringLiteral("Automatic") : QString()) + QLatin1Char('|')
                             + action;
            }
            return lines;
        };
        // Granted and refused rows for each app. The drawn lines are compared with lines made from
        // the model, so if both were empty they would agree; these fixed numbers rule that out.
        const auto appCounts = QMap<QString, QPair<int, int>>{
            {QStringLiteral("Cam"), {3, 1}}, {QStringLiteral("Gone"), {1, 2}}, {QStringLiteral("Mic"), {2, 0}},
            {QStringLiteral("Short"), {1, 0}}, {QStringLiteral("Longer"), {1, 0}}};
        // At widths where a row's button stands beside a short name and goes
        // below a longer one: a row that takes another grant is laid out
        // again once (a layout that went round would be warned of).
        for (const qreal paneWidth : {440.0, 420.0, 400.0, 380.0, 360.0}) {
            QVERIFY(sizedAppDetail(*ui, size, paneWidth));
            // The order makes sections grow and shrink, for instance from three granted rows for
            // Cam to two for Mic and one for Gone. The last three steps go between apps with one
            // granted row each, so the same row is given a short name, a longer one and the short
            // one again.
            for (const QString app : {"Cam", "Gone", "Mic", "Cam", "Mic", "Gone", "Short", "Longer", "Short"}) {
                ui->click(ui->named(QStringLiteral("appRow-com.example.") + app));
                ui->settle();
                QCOMPARE(shownDetailName(*ui), QStringLiteral("com.example.") + app);
                // Fetched anew after each click, because the detail belongs to the app that is
                // selected now.
                AppGroupDetail *detail = model.selectedAppDetail();
                QCOMPARE(detail->granted()->count(), appCounts.value(app).first);
                QCOMPARE(detail->refused()->count(), appCounts.value(app).second);
                QCOMPARE(shown(QStringLiteral("grantedSection")), expected(detail->granted(), app));
                QCOMPARE(shown(QStringLiteral("refusedSection")), expected(detail->refused(), app));
                // Checked at each step and not left to the cleanup alone, so a warning about a
                // layout going round stops the test at the app and width that caused it.
                QM_VERIFY_NO_WARNINGS();
            }
        }

        // The keyboard on a granted row when another app is shown: the row at
        // that place keeps it, with its ring, now the other app's grant; a row
        // that leaves takes the focus with it, and no row of the last app
        // holds it.
        const auto focusRow = [&](int place) {
            // The place counts from the top of the granted section, starting at 0. The caller must
            // name a place the shown app really has; there is no check for one beyond the end.
            QList<QQuickItem *> rows = ui->items([&](QQuickItem *item) {
                return item->objectName().startsWith(QLatin1String("permissionLinkRow-")) && item->isVisible()
                    && ui->named(QStringLiteral("grantedSection"))->isAncestorOf(item);
            });
            std::sort(rows.begin(), rows.end(),
                      [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
            rows.at(place)->forceActiveFocus(Qt::TabFocusReason);
            ui->settle();
            return rows.at(place);
        };
        ui->click(ui->named(QStringLiteral("appRow-com.example.Cam")));
        ui->settle();
        QQuickItem *row = focusRow(0);
        QVERIFY(row->hasActiveFocus());
        // The next app is chosen through the model. A click on its row in the list would move the
        // focus there, and there would be nothing left to follow.
        model.selection()->setSelectedAppKey(QStringLiteral("com.example.Mic"));
        ui->settle();
        AppGroupDetail *detail = model.selectedAppDetail();
        QQuickItem *now = ui->window()->activeFocusItem();
        QVERIFY(now);
        // What matters is the place: the first row was Cam's and is now Mic's first granted row,
        // and the focused item must carry the new grant's name. A ring that was drawn but belonged
        // to a row out of use would fail the visibility check below.
        QCOMPARE(now->objectName(), QStringLiteral("permissionLinkRow-") + detail->granted()->idAt(0));
        QCOMPARE(now->property("border").value<QObject *>()->property("width").toReal(), 2.0);
        QVERIFY(now->isVisible());

        model.selection()->setSelectedAppKey(QStringLiteral("com.example.Cam"));
        ui->settle();
        // The third granted row of Cam has no counterpart in Short, which has one. The focused row
        // therefore has to go away.
        focusRow(2);
        model.selection()->setSelectedAppKey(QStringLiteral("com.example.Short"));
        ui->settle();
        now = ui->window()->activeFocusItem();
        // Three outcomes are accepted: nothing has the focus, something other than a permission
        // row has it, or Short's own row does. What is ruled out is a focused row that still
        // belongs to Cam.
        QVERIFY(!now || !now->objectName().startsWith(QLatin1String("permissionLinkRow-"))
                || now->objectName() == QStringLiteral("permissionLinkRow-") + model.selectedAppDetail()->granted()->idAt(0));
        QM_VERIFY_NO_WARNINGS();
    }

    // A name in Chinese, Japanese or Korean is drawn with real glyphs (a font
    // installed for them is found), never the empty box of a missing one.
    void eastAsianNamesHaveGlyphs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Chinese") << QStringLiteral("微信读书");
        QTest::newRow("Japanese") << QStringLiteral("ファイル転送");
        QTest::newRow("Korean") << QStringLiteral("카카오톡");
    }

    void eastAsianNamesHaveGlyphs()
    {
        QFETCH(QString, name);
        ModelFixture f;
        Grant g = TestGrant(camera, QStringLiteral("com.example.Reader")).at(presentApp(f.home, QStringLiteral("Reader"))).withRank(90);
        // The identifier stays in Latin letters and only the display name changes, so the rows can
        // be found in the usual way while the labels show the name under test.
        g.app.displayName = name;
        AppModel &model = f.startScanned({g});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        for (const QString &shown : {QStringLiteral("appRowName"), QStringLiteral("appDetailName")}) {
            QQuickItem *label = ui->named(shown);
            QVERIFY2(label, qPrintable(shown));
            QCOMPARE(label->property("text").toString(), name);
            // The name is laid out again here with the label's own font, as the drawn item doesn't
            // tell which glyphs it used. Using the same font lets Qt look for the same substitutes
            // when that font lacks a character.
            QTextLayout layout(name, label->property("font").value<QFont>());
            layout.beginLayout();
            // Without at least one line the layout holds no glyphs, and the loops below would find
            // nothing to check.
            layout.createLine();
            layout.endLayout();
            int glyphs = 0;
            // There is one run for each font that took part, so a name drawn from two fonts is
            // checked in full. Index 0 is the glyph that a font uses for a character it doesn't
            // have.
            for (const QGlyphRun &run : layout.glyphRuns()) {
                for (quint32 index : run.glyphIndexes()) {
                    QVERIFY2(index != 0, qPrintable(shown + QLatin1String(": no glyph in ")
                                                    + run.rawFont().familyName()));
                    ++glyphs;
                }
            }
            // Each character of these names is one code unit and one glyph: 4 for the Chinese
            // name, 6 for the Japanese and 4 for the Korean. A smaller number would mean that
            // characters were dropped, which the check on the index can't see.
            QCOMPARE(glyphs, int(name.size()));
        }
    }

    // A demonstration app's symbol is drawn anew in the next app's colour when
    // the detail pane moves to that app, at either window size.
    void demoIconTakesTheNewColour_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280 by 820") << QSize(1280, 820);
        QTest::newRow("1040 by 640") << QSize(1040, 640);
    }

    void demoIconTakesTheNewColour()
    {
        QFETCH(QSize, size);
        ModelFixture f(AppConfigValues{false, true, false, true});
        // The data set and the path check are part of what the model is started with, so both are
        // set before start. The demonstration apps have no bundles on disk, and this path check is
        // what makes them count as present.
        f.screenshotData = &DemoScreenshotData::dataSet;
        f.pathExists = &DemoScreenshotData::pathExists;
        AppModel &model = f.start();
        f.finishScan();
        Ui ui(model, &DemoScreenshotData::iconStyle);
        QVERIFY(ui.isLoaded());
        ui.window()->resize(size);
        model.selection()->setViewMode(SidebarItem::apps);
        ui.settle();
        // The square's left middle, inside its outline and beside the symbol.
        const auto hue = [&ui] {
            QQuickItem *header = ui.named(QStringLiteral("appDetailHeader"));
            QQuickItem *square = header ? visibleChild(header, QStringLiteral("demoSquare")) : nullptr;
            // -1 stands for no square on screen. QColor gives the same value for greys, which have
            // no hue, and `near` turns down both.
            if (!square)
                return -1;
            const QImage shot = ui.window()->grabWindow();
            // The grabbed image is measured in device pixels and the item in logical ones. On a
            // display with a ratio of 2, the point (100, 50) is found at (200, 100) in the image.
            const QPointF at = square->mapToScene(QPointF(square->width() * 0.15, square->height() * 0.5))
                * shot.devicePixelRatio();
            return shot.pixelColor(at.toPoint()).hsvHue();
        };
        // The hue may be off by up to 12 degrees, which allows for blending at edges and in the
        // square's shading. The blue #007aff has the hue 211 and the green #34c759 the hue 135, so
        // the two can't be taken for each other.
        const auto near = [](int hue, int expected) { return hue >= 0 && qAbs(hue - expected) <= 12; };
        // Screen Lens is blue, Backup Vault green, Key View purple.
        QTRY_VERIFY2(near(hue(), QColor(QStringLiteral("#007aff")).hsvHue()), qPrintable(QString::number(hue())));
        // The first colour has to be on screen before the app is changed; otherwise an icon that
        // was just slow to appear would pass without having been recoloured. The check is tried
        // again for a while, as the icon may be drawn some frames later.
        model.selection()->setSelectedAppKey(DemoScreenshotData::backupVaultKey());
        QTRY_VERIFY2(near(hue(), QColor(QStringLiteral("#34c759")).hsvHue()), qPrintable(QString::number(hue())));
    }

    // Screenshot mode's apps are present by the same path check everywhere:
    // the detail panes of Apps and Trusted offer Show in Finder and show the
    // signature row, as the grant detail says "Present". The row says the
    // data set's verdict, as App Security does, not a check of a bundle that
    // is not on this disk; and Show in Finder, finding nothing there, says so
    // rather than asking the file manager.
    void demoAppsArePresent_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("shownApp");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        // No app is picked, so the detail shows the first one of the section, and the names in
        // this table are those first rows.
        QTest::newRow("Apps") << "apps" << "ScreenLens Preview" << "Invalid signature"
                              << "The code signature failed verification — this app may have been tampered with";
        QTest::newRow("Trusted") << "trusted" << "Backup Vault" << "Sample Backup Co."
                                 << "Identified developer (Developer ID)";
    }
    void demoAppsArePresent()
    {
        QFETCH(QString, section);
        QFETCH(QString, shownApp);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        ModelFixture f(AppConfigValues{false, true, false, true});
        f.screenshotData = &DemoScreenshotData::dataSet;
        f.pathExists = &DemoScreenshotData::pathExists;
        AppModel &model = f.start();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, section);
        QCOMPARE(shownDetailName(*ui), shownApp);
        QVERIFY(ui->named(QStringLiteral("showInFinder")));
        QVERIFY(ui->named(QStringLiteral("signatureRow")));
        QVERIFY(!ui->named(QStringLiteral("missingRow")));
        // The signature answer is a queued task, which runs here. Until then the row has no
        // verdict to compare.
        f.finishWork();
        ui->settle();
        QCOMPARE(textOf(*ui, QStringLiteral("signatureTitle")), title);
        QCOMPARE(textOf(*ui, QStringLiteral("signatureSubtitle")), subtitle);

        // Makes sure of the ground the rest stands on: the data set calls this path present, while
        // the disk has nothing there. Only then does the click below show that the Finder button
        // asks the disk itself.
        QVERIFY(!QFileInfo::exists(DemoScreenshotData::demoPath(shownApp)));
        ui->click(ui->named(QStringLiteral("showInFinder")));
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("This app is no longer on this Mac.")));
        QVERIFY(f.workspace->revealed.isEmpty());
    }

    // A search that leaves one app counts it in the singular.
    void oneAppListed()
    {
        ModelFixture f(AppConfigValues{false, true, false, true});
        f.screenshotData = &DemoScreenshotData::dataSet;
        f.pathExists = &DemoScreenshotData::pathExists;
        AppModel &model = f.start();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        // The full count first, so that the single app afterwards is known to come from the
        // search.
        QCOMPARE(textOf(*ui, QStringLiteral("appCount")), QStringLiteral("7 apps"));
        model.selection()->setSearchText(QStringLiteral("ClipTap"));
        ui->settle();
        // Tried again for a while, since the count may follow the search text a little later. The
        // list is read after the count has settled.
        QTRY_COMPARE(textOf(*ui, QStringLiteral("appCount")), QStringLiteral("1 app"));
        QCOMPARE(listedApps(*ui), QStringList{DemoScreenshotData::clipTapKey()});
    }

    // The trust control and the buttons that leave the pane.
    void appDetailActions()
    {
        ModelFixture f;
        const QString path = presentApp(f.home, QStringLiteral("Cam"));
        AppModel &model = f.startScanned({TestGrant(camera, QStringLiteral("com.example.Cam")).at(path).withRank(90)});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));

        // The trust button works as a switch, so a second click takes the mark away again. Its
        // label is compared in between, and the model after each click.
        ui->click(ui->named(QStringLiteral("trustButton")));
        QVERIFY(model.trust()->isTrusted(QStringLiteral("com.example.Cam")));
        QCOMPARE(ui->named(QStringLiteral("trustButton"))->property("label").toString(), QStringLiteral("Trusted"));
        ui->click(ui->named(QStringLiteral("trustButton")));
        QVERIFY(!model.trust()->isTrusted(QStringLiteral("com.example.Cam")));

        model.trust()->toggleFullyTrust(QStringLiteral("com.example.Cam"));
        ui->settle();
        // A fully trusted app has a plain label where the button was, so the mark can't be taken
        // away from here.
        QVERIFY(!ui->named(QStringLiteral("trustButton")));
        QVERIFY(ui->named(QStringLiteral("fullyTrustedLabel")));

        ui->click(ui->named(QStringLiteral("showInFinder")));
        QCOMPARE(f.workspace->revealed, QStringList{path});

        QCOMPARE(ui->named(QStringLiteral("coverageLink"))->property("label").toString(),
                 QStringLiteral("Local Network & login items aren't shown here — what's covered?"));
        ui->click(ui->named(QStringLiteral("coverageLink")));
        QVERIFY(model.selection()->isShowingCoverage());
        // The coverage panel is closed again before the test goes on, as the clicks further down
        // are meant for the pane behind it.
        model.selection()->setIsShowingCoverage(false);
        ui->settle();

        // The app goes away: the next scan shows the missing row, whose button leads to Settings.
        QVERIFY(QDir(path).removeRecursively());
        // Removing the bundle changes nothing on screen by itself; the app's presence is looked at
        // again with a scan. One scan is enough for the pane to change.
        model.scanning()->refresh();
        f.finishScan();
        ui->settle();
        QVERIFY(!ui->named(QStringLiteral("showInFinder")));
        QVERIFY(ui->named(QStringLiteral("missingRow")));
        // The entry leads to the Settings section and doesn't hide the app itself, so the section
        // is what gets compared.
        ui->click(ui->visibleText(QStringLiteral("Hide deleted apps…")));
        QCOMPARE(model.selection()->viewMode(), SidebarItem::settings);
    }

    // The trust control shows the mark of the app shown: picked with the
    // mouse among apps trusted and not, and clicked while another is trusted.
    void trustControlFollowsTheAppShown()
    {
        ModelFixture f;
        AppModel &model = f.startScanned(
            {TestGrant(camera, QStringLiteral("com.example.Cam")).at(presentApp(f.home, QStringLiteral("Cam"))).withRank(90),
             TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.Mic"))
                 .at(presentApp(f.home, QStringLiteral("Mic")))
                 .withRank(60)});
        model.trust()->toggleTrust(QStringLiteral("com.example.Mic"));
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        // The button is looked up at every call, because it may be replaced when another app is
        // shown and a pointer kept from before would then be stale.
        const auto label = [&] { return ui->named(QStringLiteral("trustButton"))->property("label").toString(); };

        // Goes from a trusted app to an untrusted one and back, so the label has to change in both
        // directions. Staying right in one direction only would pass a shorter list.
        for (const auto &[app, shown] : {std::pair{"Mic", "Trusted"}, {"Cam", "Mark Trusted"}, {"Mic", "Trusted"}}) {
            ui->click(ui->named(QStringLiteral("appRow-com.example.") + QLatin1String(app)));
            QCOMPARE(shownDetailName(*ui), QStringLiteral("com.example.") + QLatin1String(app));
            QCOMPARE(label(), QLatin1String(shown));
        }
        ui->click(ui->named(QStringLiteral("appRow-com.example.Cam")));
        // The click changes Cam while Mic is trusted already. If the button kept the state of its
        // last click for itself, it would go on showing that state for the next app, and the pairs
        // of checks below would come out wrong.
        ui->click(ui->named(QStringLiteral("trustButton")));
        QCOMPARE(label(), QStringLiteral("Trusted"));
        ui->click(ui->named(QStringLiteral("appRow-com.example.Mic")));
        QCOMPARE(label(), QStringLiteral("Trusted"));
        ui->click(ui->named(QStringLiteral("trustButton")));
        QCOMPARE(label(), QStringLiteral("Mark Trusted"));
        ui->click(ui->named(QStringLiteral("appRow-com.example.Cam")));
        // Mic's mark was taken away last, and Cam must not have been touched by it.
        QCOMPARE(label(), QStringLiteral("Trusted"));
    }

    // The extensions of the shown app, collapsed until opened; none when the
    // edition has no extensions.
    void appDetailExtensions_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("extensions on") << true;
        QTest::newRow("extensions off") << false;
    }

    void appDetailExtensions()
    {
        QFETCH(bool, enabled);
        AppConfigValues edition;
        edition.extensionsEnabled = enabled;
        ModelFixture f(edition);
        const QString path = presentApp(f.home, QStringLiteral("Cam"));
        AppModel &model = f.startScanned({TestGrant(camera, QStringLiteral("com.example.Cam")).at(path).withRank(90),
                                          TestGrant(camera, QStringLiteral("com.example.Other"))
                                              .at(presentApp(f.home, QStringLiteral("Other")))});
        // Makes an extension belonging to the Cam app through its parent path. The id joins the
        // type label and the bundle identifier, so the same extension listed under two types would
        // count as two entries.
        const auto ext = [&](const QString &label, std::int64_t order, const QString &id, bool on) {
            InstalledExtension e;
            e.id = label + QLatin1Char('|') + id;
            e.extensionBundleID = id;
            e.displayName = QStringLiteral("Cam");
            e.typeLabel = label;
            e.typeOrder = order;
            e.parentAppPath = path;
            e.isEnabled = on;
            return e;
        };
        // Given in the order 11, 10, 12, so that the rows can come out right only by sorting on
        // the type order. Quick Look must end up above Sharing.
        f.nextExtensions = {ext(QStringLiteral("Sharing"), 11, QStringLiteral("com.example.Cam.share"), false),
                            ext(QStringLiteral("Quick Look"), 10, QStringLiteral("com.example.Cam.look"), true),
                            ext(QStringLiteral("Odd Kind"), 12, QStringLiteral("com.example.Cam.odd"), true)};
        f.scanExtensions();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        QCOMPARE(ui->named(QStringLiteral("coverageLink"))->property("label").toString(),
                 enabled ? QStringLiteral("Local Network & login items aren't shown here — what's covered?")
                         : QStringLiteral("Local Network, extensions & login items aren't shown here — what's covered?"));
        QQuickItem *group = ui->named(QStringLiteral("extensionsGroup"));
        QCOMPARE(bool(group), enabled);
        // Without extensions there is no group to open, and the sentence about coverage has named
        // them as not shown. Nothing further applies.
        if (!enabled)
            return;
        // The title counts the disabled extension too, 3 in all.
        QCOMPARE(group->property("title").toString(), QStringLiteral("Extensions (3)"));
        // The group starts closed, so its rows must not be on screen before the title has been
        // clicked.
        QVERIFY(!ui->named(QStringLiteral("extensionRow-com.example.Cam.share")));
        ui->click(ui->named(QStringLiteral("disclosureTitle")));
        QQuickItem *share = ui->named(QStringLiteral("extensionRow-com.example.Cam.share"));
        QQuickItem *look = ui->named(QStringLiteral("extensionRow-com.example.Cam.look"));
        QVERIFY(share && look);
        QVERIFY(look->mapToScene({}).y() < share->mapToScene({}).y());
        QVERIFY(ui->visibleText(QStringLiteral("Disabled")));
        QVERIFY(ui->visibleText(QStringLiteral("Odd Kind")));
        // The label "Odd Kind" is not a known type. It is still shown under its own name and gets
        // the general puzzle piece symbol.
        QCOMPARE(ui->named(QStringLiteral("extensionRow-com.example.Cam.odd"))->property("symbol").toString(),
                 QStringLiteral("puzzlepiece.extension"));

        // Left open, the group is open again when the app comes back after one without extensions.
        ui->click(ui->named(QStringLiteral("appRow-com.example.Other")));
        // Other has no extensions, so the group is gone and can't hold its open state by simply
        // staying alive. That the rows are there again for Cam shows the state is kept elsewhere.
        QVERIFY(!ui->named(QStringLiteral("extensionsGroup")));
        ui->click(ui->named(QStringLiteral("appRow-com.example.Cam")));
        QVERIFY(ui->named(QStringLiteral("extensionRow-com.example.Cam.share")));
    }

    // What the signature row shows while waiting and for each verdict.
    void signatureRow_data()
    {
        QTest::addColumn<QString>("trust");
        QTest::addColumn<QString>("signer");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");

        // The signer is given but must not be shown: for Apple and the App Store the title is
        // fixed by the verdict. The names "Somebody" and "x" would stand out if they came through.
        QTest::newRow("apple") << "apple" << "Somebody" << "checkmark.seal.fill" << "Apple" << "Apple system software";
        QTest::newRow("developer ID") << "developerID" << "Jane Dev (AB12)" << "checkmark.seal.fill"
                                      << "Jane Dev (AB12)" << "Identified developer (Developer ID)";
        // With no signer name the title falls back to a general one, while the line below it stays
        // the same as for a named developer. The other signed kind does likewise further down.
        QTest::newRow("developer ID, no name") << "developerID" << "" << "checkmark.seal.fill"
                                               << "Identified developer" << "Identified developer (Developer ID)";
        QTest::newRow("App Store") << "appStore" << "x" << "checkmark.seal.fill" << "Mac App Store"
                                   << "Distributed through the Mac App Store";
        QTest::newRow("other") << "otherSigned" << "Local Cert" << "seal" << "Local Cert"
                               << "Signed, but not a recognized distribution certificate";
        QTest::newRow("other, no name") << "otherSigned" << "" << "seal" << "Signed"
                                        << "Signed, but not a recognized distribution certificate";
        QTest::newRow("unsigned") << "unsigned" << "" << "exclamationmark.triangle.fill" << "Unsigned"
                                  << "The developer can't be verified — be cautious granting it powerful access";
        QTest::newRow("invalid") << "invalid" << "" << "xmark.seal.fill" << "Invalid signature"
                                 << "The code signature failed verification — this app may have been tampered with";
    }

    void signatureRow()
    {
        QFETCH(QString, trust);
        QFETCH(QString, signer);
        QFETCH(QString, symbol);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        ModelFixture f;
        const QString path = presentApp(f.home, QStringLiteral("Cam"));
        // The raw value is used without a check, so the table may only name kinds that
        // CodeSignature knows. An empty signer is turned into no signer at all, which is the case
        // the "no name" rows are about.
        const CodeSignature verdict{*CodeSignature::trustFromRawValue(trust),
                                    signer.isEmpty() ? std::nullopt : std::optional<QString>(signer)};
        f.signatureCheck = [verdict](const QString &) { return verdict; };
        AppModel &model = f.startScanned({TestGrant(camera, QStringLiteral("com.example.Cam")).at(path).withRank(90)});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));

        // Waiting: the check was asked for once, and its row says so.
        QCOMPARE(model.signatures()->pending(), QSet<QString>{path});
        // The check is queued but not yet run, so the row can be seen in its waiting state. It
        // must show its progress and must not yet claim anything in a second line.
        QCOMPARE(textOf(*ui, QStringLiteral("signatureTitle")), QStringLiteral("Checking developer…"));
        QCOMPARE(ui->named(QStringLiteral("signatureSymbol"))->property("name").toString(), QStringLiteral("hourglass"));
        QVERIFY(!ui->named(QStringLiteral("signatureSubtitle")));
        QVERIFY(ui->named(QStringLiteral("signatureProgress")));

        // The verdict arrives without any user action.
        f.finishWork();
        ui->settle();
        QCOMPARE(textOf(*ui, QStringLiteral("signatureTitle")), title);
        QCOMPARE(textOf(*ui, QStringLiteral("signatureSubtitle")), subtitle);
        QCOMPARE(ui->named(QStringLiteral("signatureSymbol"))->property("name").toString(), symbol);
        QVERIFY(!ui->named(QStringLiteral("signatureProgress")));
        const QColor tone = ui->named(QStringLiteral("signatureTitle"))->property("color").value<QColor>();
        const QColor box = ui->named(QStringLiteral("signatureRow"))->property("color").value<QColor>();
        // Invalid, unsigned and Developer ID each have a colour of their own, and the remaining
        // verdicts share a neutral grey. The row's box takes the same colour for the two warnings,
        // but for Developer ID only the title is green and the box stays grey.
        const QString expectedTone = trust == QLatin1String("developerID") ? QStringLiteral("#1b682e")
                                   : trust == QLatin1String("unsigned")    ? QStringLiteral("#964300")
                                   : trust == QLatin1String("invalid")     ? QStringLiteral("#af0011")
                                                                           : QStringLiteral("#4e4e52");
        QCOMPARE(tone.name(), expectedTone);
        QCOMPARE(box.name(), expectedTone == QLatin1String("#1b682e") ? QStringLiteral("#4e4e52") : expectedTone);
    }

    // Refresh while the row waits for its first verdict: the check in flight
    // is dropped with the cache, and the row asks again, so its verdict comes.
    void signatureRowAfterRefreshGetsItsVerdict()
    {
        ModelFixture f;
        const QString path = presentApp(f.home, QStringLiteral("Cam"));
        AppModel &model = f.startScanned({TestGrant(camera, QStringLiteral("com.example.Cam")).at(path).withRank(90)});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        QCOMPARE(model.signatures()->pending(), QSet<QString>{path});
        QVERIFY(model.signatures()->verdicts().isEmpty());

        // Called with true, unlike the plain refresh in the other tests; this is the form that
        // drops the signature cache as well. The path must be pending again before any work has
        // run.
        model.scanning()->refresh(true);
        ui->settle();
        QCOMPARE(model.signatures()->pending(), QSet<QString>{path}); // asked again at once
        f.finishScan();
        ui->settle();
        // Exactly one verdict, for this path. The check that was dropped must not add an answer of
        // its own next to the new one.
        QCOMPARE(model.signatures()->verdicts().keys(), QStringList{path});
        QCOMPARE(textOf(*ui, QStringLiteral("signatureTitle")), QStringLiteral("Unsigned"));
        QVERIFY(!ui->named(QStringLiteral("signatureProgress")));
    }

    // A check that fails says so rather than waiting for ever, and Refresh
    // checks again.
    void signatureRowSaysWhenTheCheckFailed()
    {
        // Replaces just the signature check and keeps the rest of the services as the base class
        // makes them. The check reads `fails` through the object when it runs, so the test can
        // turn the failure off later without building the model again.
        struct FailingChecks : ModelFixture {
            bool fails = true;
            AppModelServices services() override
            {
                AppModelServices services = ModelFixture::services();
                services.signatureCheck = [this](const QString &) {
                    if (fails)
                        throw std::runtime_error("no answer");
                    return CodeSignature{};
                };
                return services;
            }
        } f;
        const QString path = presentApp(f.home, QStringLiteral("Cam"));
        AppModel &model = f.startScanned({TestGrant(camera, QStringLiteral("com.example.Cam")).at(path).withRank(90)});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        QCOMPARE(model.signatures()->pending(), QSet<QString>{path});

        f.finishWork();
        ui->settle();
        QCOMPARE(textOf(*ui, QStringLiteral("signatureTitle")), QStringLiteral("Could not check the signature"));
        QCOMPARE(textOf(*ui, QStringLiteral("signatureSubtitle")), QStringLiteral("Refresh to check it again"));
        QCOMPARE(ui->named(QStringLiteral("signatureSymbol"))->property("name").toString(),
                 QStringLiteral("exclamationmark.triangle"));
        QVERIFY(!ui->named(QStringLiteral("signatureProgress")));
        // An empty queue shows that the failure was final. A row that asked again on each failure
        // would keep the queue going without end.
        QVERIFY(f.work->tasks.isEmpty()); // the row does not ask again by itself

        f.fails = false;
        // The failed answer is cleared by this refresh, after which the row goes back to waiting
        // and then takes the new verdict like any first one.
        model.scanning()->refresh(true);
        ui->settle();
        QCOMPARE(model.signatures()->pending(), QSet<QString>{path});
        QCOMPARE(textOf(*ui, QStringLiteral("signatureTitle")), QStringLiteral("Checking developer…"));
        f.finishScan();
        ui->settle();
        QCOMPARE(textOf(*ui, QStringLiteral("signatureTitle")), QStringLiteral("Unsigned"));
    }

    // The Trusted section: its empty text, its count and seal, and the pane
    // following the trust lists.
    void trustedPane()
    {
        // Follows the section from no trusted app to one, to two and back to none. The empty text
        // and the split view exclude each other, so both are checked at either end.
        ModelFixture f;
        const Grant cam = TestGrant(camera, QStringLiteral("com.example.Cam")).at(presentApp(f.home, QStringLiteral("Cam"))).withRank(90);
        const Grant gone = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.Gone")).at(f.home.filePath(QStringLiteral("Applications/Gone.app"))).withRank(90);
        AppModel &model = f.startScanned({cam, gone});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("trusted"));
        QCOMPARE(textOf(*ui, QStringLiteral("emptySelection")),
                 QStringLiteral("No trusted apps yet.\nMark an app Trusted from the Apps view or its right-click menu."));
        QVERIFY(!ui->named(QStringLiteral("trustedSplit")));
        QVERIFY(!ui->named(QStringLiteral("appDetailPane")));

        // A search, the Apps filters and hide deleted apps play no part here.
        model.selection()->setSearchText(QStringLiteral("nothing"));
        // Both settings would hide apps from the Apps list: Cam and Gone once they are trusted,
        // and Gone for its missing bundle. Together with a search that matches nothing they would
        // leave it empty, so the rows that show here prove that this section ignores them.
        model.settings()->setHideTrustedApps(true);
        model.settings()->setHideDeletedApps(true);
        // Fully trusted first: each trust change counts towards the model's
        // two-strikes rule for a trusted app whose bundle is gone.
        model.trust()->toggleFullyTrust(QStringLiteral("com.example.Cam"));
        ui->settle();
        QCOMPARE(textOf(*ui, QStringLiteral("trustedCount")), QStringLiteral("1"));
        QCOMPARE(shownDetailName(*ui), QStringLiteral("com.example.Cam"));
        model.trust()->toggleTrust(QStringLiteral("com.example.Gone"));
        ui->settle();
        QCOMPARE(textOf(*ui, QStringLiteral("trustedCount")), QStringLiteral("2"));
        QCOMPARE(listedApps(*ui), (QStringList{QStringLiteral("com.example.Cam"), QStringLiteral("com.example.Gone")}));
        QQuickItem *goneRow = ui->named(QStringLiteral("appRow-com.example.Gone"));
        QVERIFY(childNamed(goneRow, QStringLiteral("trustSeal"))->isVisible());
        // With no bundle at its path there is no icon to load, so the row shows the placeholder
        // instead of an empty space.
        QCOMPARE(childNamed(goneRow, QStringLiteral("appIcon"))->property("shows").toString(), QStringLiteral("placeholder"));

        // A fully trusted app's menu shows the fully trusted entry.
        QQuickItem *camRow = ui->named(QStringLiteral("appRow-com.example.Cam"));
        QTest::mouseClick(ui->window(), Qt::RightButton, {},
                          camRow->mapToScene(QPointF(camRow->width() / 2, camRow->height() / 2)).toPoint());
        ui->settle();
        QObject *menu = ui->popup(QStringLiteral("trustedContextMenu"));
        QVERIFY(menu && menu->property("opened").toBool());
        // Only the first entry is compared, as that is the one that differs with the kind of
        // trust.
        QCOMPARE(menuTitles(menu).first(), QStringLiteral("Fully trusted ✓"));
        QMetaObject::invokeMethod(menu, "close");

        // Unmarking the last one while shown brings back the empty text.
        model.trust()->toggleFullyTrust(QStringLiteral("com.example.Cam"));
        // Cam's mark was taken away just before, so this removes the last one. The section has no
        // row left and must not keep the detail of the app it showed.
        model.trust()->toggleTrust(QStringLiteral("com.example.Gone"));
        ui->settle();
        QVERIFY(ui->named(QStringLiteral("emptySelection")));
        QVERIFY(!ui->named(QStringLiteral("trustedSplit")));
    }

    // A name too long for its place stays on one line, cut at its end, in the
    // Apps list and detail, the Trusted list and a permission's apps, at either
    // window size; the identifiers beside it keep their start and end.
    void appNamesAreCutAtTheirEnd_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("identifierItem");
        for (const QSize size : {QSize(1280, 820), QSize(1040, 640)}) {
            const QByteArray at = ", " + QByteArray::number(size.width()) + " by " + QByteArray::number(size.height());
            // An empty last column means that this place shows no identifier beside the name, and
            // the test stops after the name.
            QTest::newRow("app list" + at) << size << "apps" << "appRowName" << "";
            QTest::newRow("app detail" + at) << size << "apps" << "appDetailName" << "appDetailIdentifier";
            QTest::newRow("trusted list" + at) << size << "trusted" << "appRowName" << "";
            QTest::newRow("trusted detail" + at) << size << "trusted" << "appDetailName" << "appDetailIdentifier";
            QTest::newRow("permission's apps" + at) << size << "permissions" << "appLinkName" << "appLinkIdentifier";
        }
    }

    void appNamesAreCutAtTheirEnd()
    {
        QFETCH(QSize, size);
        QFETCH(QString, section);
        QFETCH(QString, item);
        QFETCH(QString, identifierItem);
        ModelFixture f;
        const QString name = QStringLiteral("Northwind Screen Capture and Annotation Studio for Distributed Teams "
                                            "with Cloud Sync / Professional Edition, 2026 Release");
        const QString identifier = QStringLiteral("com.example.northwind.screen-capture.annotation-studio.teams."
                                                  "cloud-sync.professional-edition.release");
        Grant grant = TestGrant(camera, identifier).at(presentApp(f.home, QStringLiteral("Northwind"))).withRank(90);
        grant.app.displayName = name;
        AppModel &model = f.startScanned({grant});
        // The app is trusted so that the Trusted section lists it, and picked both as an app and
        // through its permission. One set-up then brings the name on screen in whichever section
        // the data row opens.
        model.trust()->toggleTrust(identifier);
        model.selection()->setSelectedAppKey(identifier);
        model.selection()->setSelectedPermissionService(camera);
        std::unique_ptr<Ui> ui;
        showSection(model, ui, section);
        ui->window()->resize(size);
        ui->frame();

        QQuickItem *text = valueTextShowing(*ui, item, name);
        QVERIFY2(text, qPrintable(item));
        const QString shown = text->property("text").toString();
        QVERIFY2(text->property("isCut").toBool(), qPrintable(shown));
        // At least one letter must be left before the ellipsis, and what stands before it must be
        // the beginning of the full name. "Northwind Scr…" passes, while a name cut in the middle
        // or at its start does not.
        QVERIFY2(shown.size() > 1 && shown.endsWith(QChar(0x2026)) && name.startsWith(shown.chopped(1)), qPrintable(shown));
        QVERIFY(sceneRect(text).right() <= ui->window()->width());
        // The whole name stays at hand in the tooltip.
        QCOMPARE(accessibleName(text), name);

        if (identifierItem.isEmpty())
            return;
        QQuickItem *id = valueTextShowing(*ui, identifierItem, identifier);
        QVERIFY2(id, qPrintable(identifierItem));
        const QString cutID = id->property("text").toString();
        QVERIFY2(id->property("isCut").toBool(), qPrintable(cutID));
        // For the identifier the ellipsis has to lie inside: the text must still begin with "com"
        // and end with "ase", the first and last three characters.
        QVERIFY2(cutID.contains(QChar(0x2026)) && cutID.startsWith(identifier.left(3))
                     && cutID.endsWith(identifier.right(3)),
                 qPrintable(cutID));
    }

    // Every place that shows an app's name cuts it as the name reads: a
    // display name at its end, in any script; a client no app claims is
    // named by its bundle identifier, cut in the middle so that its end tells
    // it apart; a client without a bundle by its path, which keeps its last
    // component whenever that fits. Every name stands beside its icon, at
    // its leading edge, also when it reads right to left. One table over the
    // places a name is shown and the kinds of name each can show.
    void appNamesAreCutByKind_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("kind");
        // Each pair is a scene and the object name of the text that shows an app's name there. Two
        // of the scenes are not sections of their own; "advanced" and "extensionsByApp" are turned
        // into a section and a setting by the test.
        const QList<std::pair<const char *, const char *>> places = {
            {"apps", "appRowName"},           {"apps", "appDetailName"},          {"permissions", "appLinkName"},
            {"highRisk", "grantRowAppName"},  {"highRisk", "detailAppName"},      {"advanced", "fullyTrustedName"},
            {"extensions", "extensionPrimaryText"},
            {"extensionsByApp", "extensionGroupName"},
            {"securityCheckup", "securityAppName"},
        };
        for (const auto &[scene, item] : places) {
            // Extensions and installed apps always have a display name.
            const bool named = QByteArray(scene).startsWith("extensions") || QByteArray(scene) == "securityCheckup";
            for (const char *kind : {"app name", "bundle identifier", "path", "right-to-left name"}) {
                // A place whose apps have a display name gets just the two kinds ending in "name".
                // That makes four rows for each of the first six places and two for each of the
                // last three, 30 in all.
                if (!named || QByteArray(kind).endsWith("name"))
                    QTest::addRow("%s, %s, %s", scene, item, kind) << scene << item << kind;
            }
        }
    }

    void appNamesAreCutByKind()
    {
        QFETCH(QString, scene);
        QFETCH(QString, item);
        QFETCH(QString, kind);
        ModelFixture f;
        const QString name = QStringLiteral("Northwind Screen Capture and Annotation Studio for Distributed Teams");
        const QString rtlName = QStringLiteral("מקליט המסך המקצועי לצוותים מבוזרים עם סנכרון ענן");
        const QString unclaimed = QStringLiteral("com.example.ordinary.app.client042");
        const QString toolPath = QStringLiteral("/opt/tools/build-helpers/very-long-folder-name-for-tools/bin/capture-helper");
        const bool rtl = kind == QLatin1String("right-to-left name");
        const QString identifier = rtl ? QStringLiteral("com.example.rtl") : QStringLiteral("com.example.northwind");
        const QString appPath = presentApp(f.home, rtl ? QStringLiteral("Rtl") : QStringLiteral("Northwind"));
        // Three clients are put into the model whatever the row is about: one with a display name,
        // one known by its path and one known by its bundle identifier. `shown` picks the one to
        // look at, and the others stand around it as they would in a real list.
        const Grant app = TestGrant(camera, identifier).at(appPath).named(rtl ? rtlName : name).withRank(90);
        const Grant tool = TestGrant(camera, toolPath).unnamed().noBundleIdentifier().withClientType(1).at(toolPath).withRank(90);
        const Grant loose = TestGrant(camera, unclaimed).unnamed().withRank(90);
        f.nextExtensions = {makeExtension(rtl ? rtlName : name, QStringLiteral("Sharing"), 11, appPath, identifier, true)};
        f.installedApps = {InstalledApp{rtl ? rtlName : name, identifier, appPath,
                                        CodeSignature{CodeSignature::Trust::unsigned_, std::nullopt}}};
        AppModel &model = f.startScanned({app, tool, loose});
        const Grant &shown = kind == QLatin1String("path") ? tool : kind == QLatin1String("bundle identifier") ? loose : app;
        const QString key = shown.app.bestIdentifier();
        const QString value = shown.app.bestDisplayName();
        // The app, the permission and the grant are all picked beforehand, so the detail of
        // whichever section is opened belongs to this client. Without it a pane would show the
        // first row, which may be another client.
        model.selection()->setSelectedAppKey(key);
        model.selection()->setSelectedPermissionService(camera);
        model.selection()->setSelectedGrantID(shown.id());
        // This list holds fully trusted apps alone, so the client has to be marked before it can
        // appear there.
        if (scene == QLatin1String("advanced")) {
            model.trust()->toggleFullyTrust(key);
            model.selection()->setIsShowingAdvanced(true);
        }
        if (scene == QLatin1String("extensionsByApp"))
            model.extensions()->setExtensionGrouping(ExtensionGrouping::byApp);
        const QString section = scene == QLatin1String("advanced")  ? QStringLiteral("settings")
            : scene == QLatin1String("extensionsByApp")             ? QStringLiteral("extensions")
                                                                    : scene;
        auto ui = showSection(model, section);
        QVERIFY(ui->isLoaded());
        // The results are brought in after the window is open, so the sections that show
        // extensions and installed apps fill while they are on screen.
        f.finishScan();
        ui->settle();

        QQuickItem *text = nullptr;
        const auto showing = [&]() -> QQuickItem * {
            for (QQuickItem *found : visibleNamed(*ui, item)) {
                // Some places show the name in an item that keeps it whole in "value", others in a
                // plain text item. The plain ones have no such property and are read by their
                // "text".
                const QVariant shownValue = found->property(found->property("value").isValid() ? "value" : "text");
                if (shownValue.toString() == value)
                    return found;
            }
            return nullptr;
        };
        // The assignment sits inside the check on purpose: it is carried out again at each try,
        // and the item found last is the one used from here on.
        QTRY_VERIFY2((text = showing()), qPrintable(item));

        // Beside the icon: the drawn text keeps to the leading edge of its place.
        QQuickItem *drawn = text;
        // If the found item only wraps the text, the first text or text input item inside it is
        // taken, since the alignment belongs to the item that draws.
        if (!drawn->inherits("QQuickText")) {
            const QList<QQuickItem *> inside = text->findChildren<QQuickItem *>();
            const auto it = std::find_if(inside.cbegin(), inside.cend(), [](QQuickItem *child) {
                return child->inherits("QQuickText") || child->inherits("QQuickTextInput");
            });
            QVERIFY(it != inside.cend());
            drawn = *it;
        }
        // The effective alignment is what counts after the writing direction is taken into
        // account. A right-to-left name would move to the right by default, away from its icon.
        QCOMPARE(drawn->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));

        const bool identifierName = kind == QLatin1String("bundle identifier") || kind == QLatin1String("path");
        // Places without a cut method stop here: they have been checked for their alignment, and
        // the rules for shortening can't be asked of them.
        if (text->metaObject()->indexOfMethod("cut(QVariant,QVariant)") < 0)
            return;
        QCOMPARE(text->property("elide").toInt(), int(identifierName ? Qt::ElideMiddle : Qt::ElideRight));
        // Cut, in the place's own font, to a width that takes a part of it.
        const QFontMetricsF metrics(text->property("font").value<QFont>());
        // Asks the item itself how it would shorten the name for a given width, so the rule can be
        // tested at widths the window doesn't happen to have. A call that fails gives an empty
        // text, which the checks below turn down.
        const auto cutTo = [&](qreal width) {
            QVariant cut;
            if (!QMetaObject::invokeMethod(text, "cut", Q_RETURN_ARG(QVariant, cut), Q_ARG(QVariant, value),
                                           Q_ARG(QVariant, width)))
                return QString();
            return cut.toString();
        };
        // What the place shows and what it would show narrower follow the same rule.
        QStringList cuts{cutTo(metrics.horizontalAdvance(value) / 2)};
        // The name may be whole on screen, and then there is just the one computed cut to check.
        // If it is cut, the drawn text must follow the same rule.
        if (text->property("isCut").toBool())
            cuts << text->property("text").toString();
        for (const QString &cutText : std::as_const(cuts)) {
            QVERIFY2(cutText.contains(QChar(0x2026)) && cutText.size() < value.size(), qPrintable(cutText));
            // The path must still begin with a slash and end with "/capture-helper", so both its
            // start and the tool's own name can be read. For an identifier the end "042" is what
            // tells it from others with the same beginning.
            if (kind == QLatin1String("path"))
                QVERIFY2(cutText.startsWith(QLatin1Char('/')) && cutText.endsWith(QLatin1String("/capture-helper")),
                         qPrintable(cutText));
            else if (identifierName)
                QVERIFY2(cutText.startsWith(QLatin1String("com.ex")) && cutText.endsWith(QLatin1String("042")),
                         qPrintable(cutText));
            else
                QVERIFY2(cutText.endsWith(QChar(0x2026)) && value.startsWith(cutText.chopped(1)), qPrintable(cutText));
        }
        if (kind == QLatin1String("path")) {
            // Only just room for the last component: it is kept whole.
            const QString kept = QStringLiteral("…/capture-helper");
            // One unit more than the text needs, so that rounding in the measured width doesn't
            // take the last letter away. At this width the folders are gone and just the last
            // component is left behind the ellipsis.
            const QString tight = cutTo(metrics.horizontalAdvance(kept) + 1);
            QVERIFY2(tight.endsWith(kept), qPrintable(tight));
        }
    }

    // The detail header: icon, name over identifier, the trust control and
    // "Show in Finder". The buttons stand beside the name only where it is
    // whole there; otherwise they go under it, so that a name is cut (at its
    // end) only when the pane's whole width is too short for it. Under the
    // name the buttons stay side by side unless even there they do not fit.
    // Nothing ever passes the pane's edge.
    void appDetailHeaderRow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("paneWidth");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<bool>("below");
        const QString kitchen = QStringLiteral("Kitchen Sink Everything");
        const QString kanji = QStringLiteral("写真と画面収録の管理ツール");
        const QString tooLong = QStringLiteral("Retired Capture Tool Professional Studio Edition for Teams");
        for (const QSize size : {QSize(1280, 820), QSize(1040, 640)}) {
            const QByteArray at = ", " + QByteArray::number(size.width()) + " by " + QByteArray::number(size.height());
            // "fits" says that the name is shown whole, and "below" that the buttons stand under
            // it. There are rows for three of the combinations: whole beside the buttons, whole
            // above them, and cut above them. Cut beside the buttons is not among them, because a
            // name that is too long there is first given the full width.
            QTest::newRow("gone app" + at) << size << 440.0 << "Retired Capture" << false << true << false;
            QTest::newRow("present app, short name" + at) << size << 440.0 << "Snip" << true << true << false;
            QTest::newRow("present app, name whole only above the buttons" + at)
                << size << 440.0 << "Capture Tool" << true << true << true;
            QTest::newRow("present app, long name" + at) << size << 440.0 << kitchen << true << true << true;
            // The same name is whole at 440 and cut at 360, with the buttons below in both cases.
            // This pair shows that moving the buttons comes before cutting.
            QTest::newRow("present app, long name, narrowest pane" + at) << size << 360.0 << kitchen << true << false << true;
            QTest::newRow("present app, long non-Latin name" + at) << size << 440.0 << kanji << true << true << true;
            QTest::newRow("present app, long non-Latin name, narrowest pane" + at)
                << size << 360.0 << kanji << true << true << true;
            QTest::newRow("gone app, long name" + at) << size << 440.0 << kitchen << false << true << true;
            QTest::newRow("present app, name too long for the pane" + at) << size << 440.0 << tooLong << true << false << true;
            QTest::newRow("present app, name too long, narrowest pane" + at)
                << size << 360.0 << tooLong << true << false << true;
        }
    }

    void appDetailHeaderRow()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, paneWidth);
        QFETCH(QString, name);
        QFETCH(bool, present);
        QFETCH(bool, fits);
        QFETCH(bool, below);
        ModelFixture f;
        const QString path = present ? presentApp(f.home, QStringLiteral("Capture"))
                                     : f.home.filePath(QStringLiteral("Applications/Capture.app"));
        Grant grant = TestGrant(camera, QStringLiteral("com.example.Capture")).at(path).withRank(90);
        grant.app.displayName = name;
        AppModel &model = f.startScanned({grant});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        QQuickItem *pane = sizedAppDetail(*ui, size, paneWidth);
        QVERIFY(pane);
        // Makes sure that the pane really got the width asked for. If the split view had limited
        // it, the results below would be about some other width.
        QCOMPARE(pane->width(), paneWidth);

        QQuickItem *header = ui->named(QStringLiteral("appDetailHeader"));
        QQuickItem *text = ui->named(QStringLiteral("appDetailName"));
        QQuickItem *trust = ui->named(QStringLiteral("trustButton"));
        QVERIFY(header && text && trust);
        // The content ends 18 before the pane's edge, and nothing in the header may pass that
        // line. A pane 440 wide therefore leaves 404 between its two insets.
        const qreal paneRight = sceneRect(pane).right() - 18;
        const QStringList past = pastTheEdge(header, paneRight);
        QVERIFY2(past.isEmpty(), qPrintable(past.join(QLatin1Char('\n'))));
        // A layout that is short of space may squeeze an item below the width it needs. The half
        // pixel allows for rounding.
        QVERIFY(trust->width() >= trust->implicitWidth() - 0.5);

        const QRectF nameRect = sceneRect(text);
        const QRectF trustRect = sceneRect(trust);
        qreal buttonsLeft = trustRect.left();
        QQuickItem *finder = ui->named(QStringLiteral("showInFinder"));
        QCOMPARE(bool(finder), present);
        if (finder) {
            const QRectF finderRect = sceneRect(finder);
            QVERIFY(finder->width() >= finder->implicitWidth() - 0.5);
            // The leftmost of the two buttons marks where the group begins, whichever comes first.
            // The checks below measure the name against this edge.
            buttonsLeft = qMin(buttonsLeft, finderRect.left());
            // Side by side wherever they stand, as they fit at both sizes.
            QVERIFY2(qAbs(finderRect.center().y() - trustRect.center().y()) < 1,
                     qPrintable(QStringLiteral("%1 against %2").arg(finderRect.center().y()).arg(trustRect.center().y())));
            QVERIFY(finderRect.left() >= trustRect.right() + 12 - 0.5);
        }

        const QString shown = text->property("text").toString();
        if (below) {
            // Under the name and its identifier, at the name's leading edge.
            QVERIFY2(trustRect.top() >= nameRect.bottom(), qPrintable(shown));
            // Under the name the buttons start where the name starts, and not at the icon.
            QVERIFY(qAbs(buttonsLeft - nameRect.left()) < 1);
        } else {
            QVERIFY2(qAbs(trustRect.center().y() - sceneRect(header).center().y()) < 1, qPrintable(shown));
            // A gap of 12 stays between the name and the first button, the same as between the two
            // buttons above.
            QVERIFY(nameRect.right() <= buttonsLeft - 12 + 0.5);
        }
        QCOMPARE(text->property("isCut").toBool(), !fits);
        if (fits) {
            QCOMPARE(shown, name);
        } else {
            // Cut at its end only at the pane's edge, with no space left beside it.
            QVERIFY2(nameRect.right() >= paneRight - 1, qPrintable(QString::number(nameRect.right())));
            // The cut name must have used the space up to the inset first, which is checked above;
            // after that the usual rule holds, the beginning of the name followed by an ellipsis.
            QVERIFY2(shown.endsWith(QChar(0x2026)) && name.startsWith(shown.chopped(1)), qPrintable(shown));
        }
        // Trusting the app changes the button's label; the layout follows at
        // once and stays put.
        model.trust()->toggleTrust(QStringLiteral("com.example.Capture"));
        ui->settle();
        // The label goes from "Mark Trusted" to "Trusted", which changes the button's width. The
        // name must stay whole or cut as it was, and the layout must not go back and forth between
        // the two arrangements.
        QTRY_COMPARE(text->property("isCut").toBool(), !fits);
    }

    // A permission row with the "Automatic" mark fits the detail pane at its
    // ideal and its minimum width: the button whole, the chevron shown.
    void automaticRowFitsThePane_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("paneWidth");
        for (const QSize size : {QSize(1280, 820), QSize(1040, 640)}) {
            for (const qreal width : {440.0, 360.0}) {
                // The row's name is made from its numbers, as in "1280x820, pane 440", so a
                // failure says at which size it happened.
                QTest::addRow("%dx%d, pane %d", size.width(), size.height(), int(width)) << size << width;
            }
        }
    }

    void automaticRowFitsThePane()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, paneWidth);
        ModelFixture f;
        const QString path = presentApp(f.home, QStringLiteral("Cam"));
        // Three rows with different needs share the pane: an allowed grant with the mark, a
        // refused one with the mark and the longer "Enable in Settings" button, and a plain one to
        // compare with. The permission names are set by hand so that their length is known.
        Grant granted = TestGrant(QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("com.example.Cam")).at(path).withRank(90);
        granted.permission = QStringLiteral("Screen Recording");
        granted.authReason = 11;
        Grant refused = TestGrant(QStringLiteral("kTCCServiceAccessibility"), QStringLiteral("com.example.Cam")).at(path).withRank(90);
        refused.permission = QStringLiteral("Accessibility");
        refused.state = QStringLiteral("denied");
        refused.authReason = 11;
        Grant plain = TestGrant(camera, QStringLiteral("com.example.Cam")).at(path).withRank(90);
        plain.permission = QStringLiteral("Camera");
        AppModel &model = f.startScanned({granted, refused, plain});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("apps"));
        QQuickItem *pane = sizedAppDetail(*ui, size, paneWidth);
        QVERIFY(pane);
        QCOMPARE(pane->width(), paneWidth);

        const qreal left = sceneRect(pane).left() + 18;
        const qreal right = sceneRect(pane).right() - 18;
        for (const Grant &g : {granted, refused, plain}) {
            QQuickItem *row = ui->named(QStringLiteral("permissionLinkRow-") + g.id());
            QVERIFY2(row, qPrintable(g.permission));
            // Checks the row and everything visible inside it. The items found are listed in the
            // message together with where they end.
            const QStringList past = pastTheEdge(row, right);
            QVERIFY2(past.isEmpty(), qPrintable(g.permission + QLatin1Char('\n') + past.join(QLatin1Char('\n'))));

            QQuickItem *action = childNamed(row, QStringLiteral("linkRowAction"));
            QQuickItem *chevron = childNamed(row, QStringLiteral("linkRowChevron"));
            QVERIFY(action && action->isVisible() && chevron && chevron->isVisible());
            // A button that is visible may still be squeezed and its label shortened, so its width
            // is compared with what it needs.
            QVERIFY2(action->width() >= action->implicitWidth() - 0.5,
                     qPrintable(QStringLiteral("%1 of %2").arg(action->width()).arg(action->implicitWidth())));
            QVERIFY(sceneRect(action).left() >= left && sceneRect(action).right() <= right + 0.5);
            QVERIFY(chevron->width() > 0 && sceneRect(chevron).right() <= right + 0.5);

            // Made only for an automatic grant.
            QQuickItem *mark = childNamed(row, QStringLiteral("automaticMark"));
            // A mark that was not created and one that is hidden both count as no mark, and the
            // result must agree with what the grant says of itself.
            QCOMPARE(mark && mark->isVisible(), g.isAutomaticGrant());
            if (mark && mark->isVisible()) {
                QVERIFY(mark->width() >= mark->implicitWidth() - 0.5);
                // In the narrow pane the three compete for the same line, so the mark is held
                // against the button and the chevron separately. Fitting inside the pane alone
                // would allow them to lie on top of each other.
                QVERIFY(!sceneRect(mark).intersects(sceneRect(action)));
                QVERIFY(!sceneRect(mark).intersects(sceneRect(chevron)));
            }
            QQuickItem *permission = childNamed(row, QStringLiteral("permissionName"));
            // The text item reports for itself when it had to shorten its name. The message gives
            // the width it had and the width it wanted.
            QVERIFY2(!permission->property("truncated").toBool(),
                     qPrintable(g.permission + QStringLiteral(" in %1 of %2").arg(permission->width()).arg(permission->implicitWidth())));
        }
    }

    // Return on a focused row navigates, as a click does.
    void linkRowKeyboard()
    {
        ModelFixture f;
        const Grant grant = TestGrant(camera, QStringLiteral("com.example.Cam")).at(presentApp(f.home, QStringLiteral("Cam"))).withRank(90);
        AppModel &model = f.startScanned({grant});
        SnippetHost w(linkRowsQml, {{QStringLiteral("appModel"), QVariant::fromValue(&model)}});
        QVERIFY(w.isShown());
        QQuickItem *row = w.find(QStringLiteral("permissionLinkRow-") + grant.id());
        // The row must also be reachable by the Tab key; the focus given by force on the next line
        // would work without that and hide its loss.
        QVERIFY(row->activeFocusOnTab());
        row->forceActiveFocus();
        QTest::keyClick(w.window(), Qt::Key_Return);
        w.settle();
        // One entry, in the same form as a click gives: the key must not navigate twice or set off
        // the row's button.
        QCOMPARE(navigations(w), QStringList{QStringLiteral("permission:") + camera});
    }
};

// Writes the main function that runs the class's slots. The class is declared in a source file and
// not in a header, so the code that moc generates for it is included after it, where the full
// declaration is known.
QTEST_MAIN(AppViewsTest)
#include "tst_appviews.moc"
