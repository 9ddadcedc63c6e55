/*
 * Draws the grant lists, the detail pane, the row menus, the app icons and the journal editor in a
 * real Qt Quick scene and compares what shows with the model, the disk and the journal file. Tests
 * that need a model take a fixture with a home folder of its own, put bundles there, hand grants
 * to the scan and then show a section. A test then changes one thing, such as the disk, a setting,
 * the markers or the typed text, lets the window catch up and looks again. Reading an item before
 * the window has settled can see the old state. The helpers at the top build icon files byte by
 * byte and turn drawn items into lists of strings, so a failed comparison prints what was on
 * screen.
 */
#include "JournalSaving.h"
#include "UiHarness.h"
#include "UiScenes.h"

#include "AppIconCache.h"
#include "BundleBuilder.h"
#include "ContextMenus.h"
#include "MenuEntryList.h"
#include "DemoScreenshotData.h"
#include "ExtensionRecords.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QtEndian>

using namespace qm;
using namespace qm::test;

namespace {

// An .icns file with one PNG entry, written by hand.
QByteArray icnsWithColour(const QColor &colour, int side = 128)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The lengths in an .icns file are big-endian whatever the host is. The array gets its four
    // bytes first, because qToBigEndian writes into existing storage and does not grow it.
    const auto be32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    // An entry is a four-byte type, a four-byte length and the data, and the length counts its own
    // 8-byte header: a PNG of 500 bytes gives 508. The type stays the same for every side, so only
    // the PNG's own header tells the real size.
    const QByteArray entry = QByteArray("ic07") + be32(quint32(8 + png.size())) + png;
    // The file header has the same form and also counts itself, so the 508-byte entry makes a file
    // of 516. The offsets that follow from this, file length at 4, entry length at 12 and PNG at
    // 16, are what hostileIcons_data patches; a change of layout here must be carried over there.
    return QByteArray("icns") + be32(quint32(8 + entry.size())) + entry;
}

// An app bundle with an icon, in the test's home.
QString bundleWithIcon(const TestHome &home, const QString &name, const QVariantMap &info = {
                                                                      {QStringLiteral("CFBundleIconFile"),
                                                                       QStringLiteral("AppIcon")}})
{
    // The identifier is built from the name, so the name Viewer gives com.example.Viewer. Tests
    // that match a grant or an installed app to the bundle depend on that form.
    const QString path = makeBundle(home.filePath(QStringLiteral("Applications")), name,
                                    QStringLiteral("com.example.") + name, info);
    // The file name is the CFBundleIconFile value with its extension added. Blue is part of the
    // contract: the cache test reads single pixels back and expects exactly this colour.
    writeFile(path + QStringLiteral("/Contents/Resources/AppIcon.icns"), icnsWithColour(Qt::blue));
    return path;
}

// What the app icons for `path` inside the visible items named `place` (a
// trailing * stands for any text) show, one entry per icon.
QStringList iconsShowing(const Ui &ui, const QString &place, const QString &path)
{
    // Runs a frame before looking, so callers can ask straight after a tick without settling the
    // window themselves.
    ui.frame();
    // A place ending in * is matched by prefix: grantRow-* is cut to grantRow- and finds the row
    // of whichever grant is listed. Without the star the whole object name must match.
    const QList<QQuickItem *> places = ui.items([&place](QQuickItem *item) {
        return item->isVisible()
            && (place.endsWith(u'*') ? item->objectName().startsWith(place.chopped(1)) : item->objectName() == place);
    });
    // An icon is recognised by having a valid shows property, not by its type or name. The filter
    // runs over icons and asks whether at least one place holds them, so an icon inside two nested
    // matching places is still counted once.
    const QList<QQuickItem *> icons = ui.items([&](QQuickItem *item) {
        return item->isVisible() && item->property("shows").isValid() && item->property("path").toString() == path
            && std::any_of(places.cbegin(), places.cend(), [item](QQuickItem *p) { return isInside(item, p); });
    });
    // One string per icon lets a caller check the number of icons and their state in a single
    // comparison; an empty list means that the place, or the icon in it, is not visible.
    QStringList shows;
    for (QQuickItem *icon : icons)
        shows << icon->property("shows").toString();
    return shows;
}

QStringList titles(const QList<MenuEntry> &menu)
{
    // Dividers become a dash, so one list comparison covers the titles, their order and where the
    // dividers stand.
    QStringList list;
    for (const MenuEntry &entry : menu)
        list << (entry.divider ? QStringLiteral("-") : entry.title);
    return list;
}

QStringList visibleStateBadges(const Ui &ui)
{
    // Hidden badges are left out because a badge with nothing to flag still exists as an item,
    // merely invisible.
    QList<QQuickItem *> badges = ui.items([](QQuickItem *item) {
        return item->objectName() == QLatin1String("stateBadge") && item->isVisible();
    });
    // The item tree need not be in screen order, so the badges are sorted by their top edge in the
    // scene. The result reads from the top row down, which the expected lists rely on.
    std::sort(badges.begin(), badges.end(),
              [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
    QStringList texts;
    for (QQuickItem *badge : badges)
        texts << badge->property("text").toString();
    return texts;
}

} // namespace

// Each private slot is a test that Qt Test finds through the meta-object, and a slot with the
// suffix _data feeds rows to the slot of the same name. A test builds its own fixture or snippet,
// so tests share no model and can run singly.
class GrantViewsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test.
    void initTestCase() { initUiTests(); }
    // Runs after each test function and again after each data row, so a warning is reported
    // against the row that caused it.
    void cleanup() { QM_VERIFY_NO_WARNINGS(); }

    // The badge shows the standing it is handed, in its tone's colour
    // (which standing applies is standingBadge's rule); none takes no space.
    void stateBadgeShowsItsStanding_data()
    {
        // The last row has neither text nor tone: it stands for a row with nothing to flag, where
        // the badge must hide instead of drawing an empty pill.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tone");
        QTest::newRow("red") << "Missing" << "red";
        QTest::newRow("green") << "New" << "green";
        QTest::newRow("orange") << "Review due" << "orange";
        QTest::newRow("blue") << "Review later" << "blue";
        QTest::newRow("nothing to flag") << "" << "";
    }

    void stateBadgeShowsItsStanding()
    {
        QFETCH(QString, text);
        QFETCH(QString, tone);
        const QByteArray toneName = tone.isEmpty() ? QByteArray("secondary") : tone.toUtf8();
        // The second statement adds a palette property to the snippet's root, next to the badge.
        // The expected colours are thereby read from the same Theme in the same scene, and the
        // test holds no colour values that would go stale when the theme changes.
        SnippetHost w("StateBadge { objectName: 'badge'; standing: '" + text.toUtf8() + "'; tone: Tones.Tone." + toneName
                      + " }\n"
                      + "readonly property var palette: ({ red: Theme.red, green: Theme.green, orange: "
                        "Theme.orange, blue: Theme.blue })");
        QVERIFY(w.isShown());
        QObject *badge = w.object(QStringLiteral("badge"));
        QVERIFY(badge);
        // Visibility follows the text alone: empty text means a hidden badge, which takes no room
        // in a row's layout.
        QCOMPARE(badge->property("visible").toBool(), !text.isEmpty());
        QCOMPARE(badge->property("text").toString(), text);
        if (!tone.isEmpty()) {
            // The palette was declared on the item that holds the badge, so it is read through the
            // badge's parent. Its keys are the tone names of the data rows.
            const QVariantMap palette = badge->parent()->property("palette").toMap();
            QCOMPARE(badge->property("tint").value<QColor>(), palette.value(tone).value<QColor>());
        }
    }

    void riskBadgeAndSectionLabel()
    {
        // All three items share one scene because none of them affects the others; the enum values
        // are written in QML, so the snippet also proves that those names resolve there.
        SnippetHost w("Column {\n"
                        "RiskBadge { objectName: 'unknownRisk'; band: Risk.RiskBand.unknown }\n"
                        "RiskBadge { objectName: 'highRisk'; band: Risk.RiskBand.high }\n"
                        "SectionLabel { objectName: 'heading'; text: 'Granted permissions' } }");
        QVERIFY(w.isShown());
        QObject *unknown = w.object(QStringLiteral("unknownRisk"));
        QCOMPARE(unknown->property("text").toString(), QStringLiteral("Unknown"));
        // The tint is taken from the badge itself, and the background is then checked against it.
        // The test fixes how the two relate, not which colour the theme gives.
        const QColor purple = unknown->property("tint").value<QColor>();
        // The tint at 0.18 laid on white, opaque, so a selected row shows through nowhere.
        QColor background = unknown->property("color").value<QColor>();
        // A background with an alpha below 255 would let the selection colour of the row mix into
        // the badge.
        QCOMPARE(background.alpha(), 255);
        // Lays one channel at 18 percent over white: c * 0.18 + 0.82, scaled to 255. A channel of
        // 0 gives 209, one of 0.5 gives 232 and one of 1 stays 255. The checks below allow a
        // difference of 1 because the two sides may round differently.
        const auto onWhite = [](float c) { return qRound((c * 0.18f + 0.82f) * 255); };
        QVERIFY(qAbs(background.red() - onWhite(purple.redF())) <= 1);
        QVERIFY(qAbs(background.green() - onWhite(purple.greenF())) <= 1);
        QVERIFY(qAbs(background.blue() - onWhite(purple.blueF())) <= 1);
        QCOMPARE(w.object(QStringLiteral("highRisk"))->property("text").toString(), QStringLiteral("High"));
        // Capitals are a display transform; the text stays as written.
        QObject *heading = w.object(QStringLiteral("heading"));
        QCOMPARE(heading->property("text").toString(), QStringLiteral("Granted permissions"));
        QCOMPARE(heading->property("font").value<QFont>().capitalization(), QFont::AllUppercase);
    }

    void demoIconGeometry_data()
    {
        // The expected numbers follow from the shorter side s: radius 0.22 s but at least 5,
        // outline 0.035 s but at least 1, symbol 0.48 s but at least 10. For 44 that is 9.68, 1.54
        // and 21.12. A change of a factor or a minimum in the icon has to be worked through these
        // rows.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("outline");
        QTest::addColumn<double>("symbol");

        // Here all three minimums apply: with a side of 20 the factors alone would give 4.4, 0.7
        // and 9.6. At 26 only the outline is still held up, since 0.035 times 26 is 0.91.
        QTest::newRow("40 by 20 frame") << 40 << 20 << 20.0 << 5.0 << 1.0 << 10.0;
        QTest::newRow("26") << 26 << 26 << 26.0 << 5.72 << 1.0 << 12.48;
        QTest::newRow("30") << 30 << 30 << 30.0 << 6.6 << 1.05 << 14.4;
        QTest::newRow("44") << 44 << 44 << 44.0 << 9.68 << 1.54 << 21.12;
    }

    void demoIconGeometry()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, side);
        QFETCH(double, radius);
        QFETCH(double, outline);
        QFETCH(double, symbol);
        // The size goes into the QML text as the item's width and height, so the geometry is
        // computed by the item's own bindings.
        SnippetHost w("DemoAppIcon { objectName: 'demo'; width: " + QByteArray::number(width) + "; height: "
                        + QByteArray::number(height) + "; symbol: 'keyboard'; colorName: 'purple' }");
        QVERIFY(w.isShown());
        QObject *demo = w.object(QStringLiteral("demo"));
        QCOMPARE(demo->property("side").toDouble(), side);
        // The three derived sizes are floating-point products, so they are compared with a
        // relative tolerance.
        QVERIFY(qFuzzyCompare(demo->property("cornerRadius").toDouble(), radius));
        QVERIFY(qFuzzyCompare(demo->property("outlineWidth").toDouble(), outline));
        QVERIFY(qFuzzyCompare(demo->property("symbolSize").toDouble(), symbol));
        // The coloured square is a child with a name of its own, because its size differs from the
        // item's when the frame is not square.
        auto *square = qobject_cast<QQuickItem *>(w.object(QStringLiteral("demoSquare")));
        QCOMPARE(square->width(), side);
        // The square is centred along both axes. In the 40 by 20 frame its side is 20, so x is 10
        // and y is 0; in the square frames both are 0.
        QCOMPARE(square->x(), (width - side) / 2);
        QCOMPARE(square->y(), (height - side) / 2);
    }

    // An .icns file whose sizes cannot be true gives no icon (and neither
    // gigabytes of memory nor seconds of decoding); a 1024-pixel one reads.
    void hostileIcons_data()
    {
        QTest::addColumn<QByteArray>("icns");
        QTest::addColumn<bool>("shown");
        // The variants below start as copies of this one sound file. QByteArray detaches when a
        // copy is changed, so each variant carries exactly one false number.
        const QByteArray sound = icnsWithColour(Qt::blue);
        QByteArray wide = sound;
        // The first 16 covers the file header and the entry header, 8 bytes each. The second
        // covers the PNG's 8-byte signature, the chunk length and the chunk name. The four bytes
        // there are the big-endian width, and the new value reads as 553648129.
        wide.replace(16 + 16, 4, QByteArray("\x21\x00\x00\x01", 4)); // the PNG header's width
        QByteArray longEntry = sound;
        // The entry's length field, right after its type. The value is 2147483647, the largest
        // signed 32-bit number, so adding even a small offset to it in 32 bits would overflow.
        longEntry.replace(12, 4, QByteArray("\x7f\xff\xff\xff", 4));
        QByteArray longFile = sound;
        // The length field of the file header, with the same extreme value, while the entry inside
        // stays sound. The file is refused for its header alone.
        longFile.replace(4, 4, QByteArray("\x7f\xff\xff\xff", 4));
        QTest::newRow("a PNG half a billion pixels wide") << wide << false;
        QTest::newRow("an entry longer than the file") << longEntry << false;
        QTest::newRow("a file claiming more than it holds") << longFile << false;
        // Entries past the declared length are still read by the image plugin.
        QTest::newRow("an entry after the declared end") << sound + wide.mid(8) << false;
        // Shows the other side of the limit: large but true sizes must still load, so a check made
        // too strict fails here.
        QTest::newRow("the largest icon size") << icnsWithColour(Qt::red, 1024) << true;
        // Neither the magic nor any entry is there, and the file is shorter than the two headers
        // an entry needs.
        QTest::newRow("no icns at all") << QByteArray("GIF89a") << false;
    }
    void hostileIcons()
    {
        QFETCH(QByteArray, icns);
        QFETCH(bool, shown);
        TestHome home;
        // The bundle is first made whole, with a good icon, and only its .icns is then
        // overwritten. The bundle is otherwise complete, so a missing image can be put down to the
        // icon bytes.
        const QString bundle = bundleWithIcon(home, QStringLiteral("Odd"));
        QVERIFY(writeFile(bundle + QStringLiteral("/Contents/Resources/AppIcon.icns"), icns));
        // Calls the loader directly, with no scene and no placeholder in between; a null image is
        // how it reports that there is no icon.
        QCOMPARE(!AppIconCache::loadBundleIcon(bundle).isNull(), shown);
    }

    // The icon of a bundle with an .icns file, cached per path text; the
    // placeholder when nothing is at the path.
    void appIconsAndTheirCache()
    {
        // Goes through one life of an icon: loaded, shown, missing from the disk and back again.
        // The later steps depend on the earlier ones, since the image that returns at the end is
        // the one stored when the row was first shown.
        TestHome home;
        const QString bundle = bundleWithIcon(home, QStringLiteral("Painter"));
        const QString gone = home.filePath(QStringLiteral("Applications/Gone.app"));
        // This app is on the disk but has no icon file from bundleWithIcon, so it covers a path
        // that exists and still ends in the placeholder.
        const QString noIcon = presentApp(home, QStringLiteral("Plain"));

        // The corner pixel is checked at the end and the centre here; the whole picture is one
        // flat colour, so either point tells whether it is the right image.
        const QImage icon = AppIconCache::loadBundleIcon(bundle);
        QCOMPARE(icon.size(), QSize(128, 128));
        QCOMPARE(icon.pixelColor(64, 64), QColor(Qt::blue));

        // The row puts every case side by side: an icon, a path with nothing there, no path at
        // all, a bundle without an icon, and a demonstration app twice.
        SnippetHost w("Row {\n"
                        "AppIcon { objectName: 'present'; width: 22; height: 22; path: '" + bundle.toUtf8() + "' }\n"
                        "AppIcon { objectName: 'gone'; width: 22; height: 22; path: '" + gone.toUtf8() + "' }\n"
                        "AppIcon { objectName: 'none'; width: 22; height: 22 }\n"
                        "AppIcon { objectName: 'noIcon'; width: 22; height: 22; path: '" + noIcon.toUtf8() + "' }\n"
                        "AppIcon { objectName: 'styledOutside'; width: 22; height: 22; path: '"
                            + DemoScreenshotData::demoPath(QStringLiteral("Backup Vault")).toUtf8() + "' }\n"
                        "AppIcon { objectName: 'styled'; width: 22; height: 22; path: '"
                            + DemoScreenshotData::demoPath(QStringLiteral("Backup Vault")).toUtf8() + "' } }");
        QVERIFY(w.isShown());
        // Looks the item up on every call and reads its present state, so the same line can be
        // used before and after a recheck.
        const auto shows = [&w](const char *name) { return w.object(QString::fromLatin1(name))->property("shows").toString(); };
        QCOMPARE(shows("present"), QStringLiteral("icon"));
        QCOMPARE(shows("gone"), QStringLiteral("placeholder"));
        QCOMPARE(shows("none"), QStringLiteral("placeholder"));
        QCOMPARE(shows("noIcon"), QStringLiteral("placeholder"));
        // Without drawn icons a demonstration app's path is a path like any
        // other; with them, a recheck draws its icon.
        QCOMPARE(shows("styledOutside"), QStringLiteral("placeholder"));
        QCOMPARE(shows("styled"), QStringLiteral("placeholder"));
        // Setting the style function is followed by a recheck before the icon is read; the icon
        // that showed a placeholder a moment ago must now be drawn, without its path having
        // changed.
        w.icons()->setDrawnIcons(&DemoScreenshotData::iconStyle);
        w.icons()->recheckAll();
        QCOMPARE(shows("styled"), QStringLiteral("demo"));
        // The style function is taken away again, so the rechecks further down decide by the disk
        // alone.
        w.icons()->setDrawnIcons({});
        QVERIFY(AppIconCache::contains(bundle));
        // Nothing is looked up for a path where nothing exists, nor for a
        // drawn demonstration icon.
        QVERIFY(!AppIconCache::contains(gone));
        QVERIFY(!AppIconCache::contains(DemoScreenshotData::demoPath(QStringLiteral("Backup Vault"))));
        // Another text for the same bundle is another entry.
        QVERIFY(!AppIconCache::contains(bundle + u'/'));

        // Removed: the placeholder; back again: the stored image, not a new lookup.
        QObject *present = w.object(QStringLiteral("present"));
        // The whole bundle goes, icon file included, yet its image stays in the cache. The
        // placeholder therefore has to come from a look at the disk and not from an absent cache
        // entry.
        QVERIFY(QDir(bundle).removeRecursively());
        w.icons()->recheckAll();
        QCOMPARE(present->property("shows").toString(), QStringLiteral("placeholder"));
        // Only an empty folder comes back, with no .icns inside. If the icon shows again, its
        // image can only be the stored one, which is what the pixel check below confirms.
        QVERIFY(QDir().mkpath(bundle));
        w.icons()->recheckAll();
        QCOMPARE(present->property("shows").toString(), QStringLiteral("icon"));
        QCOMPARE(AppIconCache::icon(bundle).pixelColor(1, 1), QColor(Qt::blue));
    }

    // A row's icon follows the disk: a scan that finds the app gone shows
    // the placeholder.
    void rowIconFollowsTheDisk()
    {
        // The bundle is made before the scan, because the first comparison needs the icon to be
        // there; the second scan then meets the same grant with its app deleted.
        ModelFixture f;
        const QString bundle = bundleWithIcon(f.home, QStringLiteral("Viewer"));
        const Grant grant = TestGrant(camera, QStringLiteral("com.example.Viewer")).at(bundle).withRank(90);
        AppModel &model = f.startScanned({grant});
        // The window is declared after the fixture. C++ destroys locals in reverse order, so the
        // window goes before the model it shows; the other tests keep this order too.
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("highRisk"));
        QQuickItem *icon = ui->named(QStringLiteral("appIcon"));
        QVERIFY(icon);
        QCOMPARE(icon->property("shows").toString(), QStringLiteral("icon"));

        QVERIFY(QDir(bundle).removeRecursively());
        // Starts a rescan and completes it through the fixture. The grant itself is unchanged, so
        // only the state of the disk can alter the row.
        model.scanning()->refresh();
        f.finishScan();
        ui->settle();
        // The pointer from before the scan is used again, so the row has to be updated in place. A
        // row built anew would leave this pointer dangling.
        QCOMPARE(icon->property("shows").toString(), QStringLiteral("placeholder"));
        // The same scan that swaps the icon must also flag the row, and the list shows that one
        // badge and no other.
        QCOMPARE(visibleStateBadges(*ui), QStringList{"Missing"});
    }

    // Every place that shows an app's icon asks the disk again on the tick
    // that finds the app deleted, and on the one that finds it back, whether
    // or not anything else in that place changed; the picker, which offers
    // only apps on the disk, lets the app go and takes it back.
    void everyAppIconFollowsTheDisk_data()
    {
        // The scene picks the section and the preparation, the place names the item that holds the
        // icon, and the last column says whether that item stays when the app is gone.
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("listedWhileGone");
        QTest::newRow("Apps list row") << "apps" << "appRow-com.example.Viewer.app" << true;
        QTest::newRow("app detail header") << "apps" << "appDetailHeader" << true;
        QTest::newRow("grant row") << "highRisk" << "grantRow-*" << true;
        QTest::newRow("grant detail header") << "highRisk" << "detailView" << true;
        QTest::newRow("permission's app row") << "permissions" << "appLinkRow-*" << true;
        QTest::newRow("App Security row") << "securityCheckup" << "securityRow-*" << true;
        QTest::newRow("fully trusted list") << "fullyTrusted" << "fullyTrustedRow" << true;
        // The one row that expects no icon after the deletion. The others keep their entry with a
        // placeholder, because a grant or a mark outlives the app, while the picker offers
        // candidates to add.
        QTest::newRow("picker row") << "picker" << "fullyTrustCandidate" << false;
        QTest::newRow("extension group row") << "extensionsByApp" << "extensionGroupRow-app|*" << true;
        QTest::newRow("extension detail header") << "extensionsByApp" << "extensionDetailPane" << true;
        QTest::newRow("extension row") << "extensionsByType" << "extensionRow-*" << true;
    }
    void everyAppIconFollowsTheDisk()
    {
        QFETCH(QString, scene);
        QFETCH(QString, place);
        QFETCH(bool, listedWhileGone);
        ModelFixture f;
        // The key ends in .app because the helper builds the identifier from the name given to it:
        // com.example. plus Viewer.app. Grant, installed app, extension and bundle all have to
        // agree on it to be taken for the same app.
        const QString key = QStringLiteral("com.example.Viewer.app");
        const QString bundle = bundleWithIcon(f.home, QStringLiteral("Viewer.app"));
        // One app is fed in by three routes, as an installed app, as the owner of an extension and
        // as the client of a grant, so the same setup serves all the scenes.
        f.installedApps = {InstalledApp{QStringLiteral("Viewer"), key, bundle, CodeSignature{}}};
        f.nextExtensions = {makeExtension(QStringLiteral("Viewer"), QStringLiteral("Sharing"), 11, bundle, key, true)};
        AppModel &model = f.startScanned({TestGrant(camera, key).at(bundle).withRank(90)});
        // App, grant and permission are selected before the window is made, whichever scene runs.
        // The detail panes then have something to show as soon as their section opens, and scenes
        // without a pane are not disturbed.
        model.selection()->setSelectedAppKey(key);
        model.selection()->setSelectedGrantID(model.scan()->displayGrants().first().id());
        model.selection()->setSelectedPermissionService(camera);
        // Only the extensionsByType scene groups by extension; the rest take the grouping by app.
        model.extensions()->setExtensionGrouping(scene == QLatin1String("extensionsByType") ? ExtensionGrouping::byExtension
                                                                                           : ExtensionGrouping::byApp);
        // The group's id has to fit the grouping chosen above: type| with the extension kind, or
        // app| with the bundle path. An id of the other form would match no group, and the
        // extension pane would stay empty.
        model.extensions()->setSelectedExtensionGroupID(scene == QLatin1String("extensionsByType")
                                                            ? QStringLiteral("type|Sharing")
                                                            : QStringLiteral("app|") + bundle);
        // The fully trusted list needs an entry. The picker scene must not have it, since the app
        // is to be offered there as one that can still be added.
        if (scene == QLatin1String("fullyTrusted"))
            model.trust()->toggleFullyTrust(key);
        // Both scenes lie in the advanced part of Settings, which has to be open before their
        // items exist.
        const bool advanced = scene == QLatin1String("fullyTrusted") || scene == QLatin1String("picker");
        if (advanced)
            model.selection()->setIsShowingAdvanced(true);
        std::unique_ptr<Ui> ui;
        // Scene names are mapped to sections: the two advanced scenes go to settings,
        // extensionsByApp and extensionsByType both to extensions, and the other names are section
        // names already.
        showSection(model, ui, advanced ? QStringLiteral("settings") : scene.startsWith(QLatin1String("extensions"))
                                   ? QStringLiteral("extensions") : scene);
        f.finishWork(); // App Security's scan of the installed apps
        if (scene == QLatin1String("picker"))
            ui->click(ui->visibleText(QStringLiteral("Add an app…")));
        // The first look may have to wait for rows and images to appear, so it retries. The
        // comparisons after each tick do not: one tick must be enough.
        QTRY_COMPARE(iconsShowing(*ui, place, bundle), QStringList{QStringLiteral("icon")});

        QVERIFY(QDir(bundle).removeRecursively());
        f.tick();
        // Either one placeholder or an empty list. In both cases the blue icon must be gone, so a
        // picture left over from before the deletion fails the row.
        QCOMPARE(iconsShowing(*ui, place, bundle),
                 listedWhileGone ? QStringList{QStringLiteral("placeholder")} : QStringList());

        // As in the cache test, an empty folder is enough to bring the icon back, because its
        // image was stored while the bundle was whole.
        QVERIFY(QDir().mkpath(bundle));
        f.tick();
        QCOMPARE(iconsShowing(*ui, place, bundle), QStringList{QStringLiteral("icon")});
    }

    void rawRowsInCodePointOrder()
    {
        // An empty path is set and then removed altogether, and the client type is absent. Both
        // facts must still get a row, with an empty value.
        Grant grant = TestGrant(camera, QStringLiteral("com.example.App")).at(QString()).withRank(90).withClientType(std::nullopt);
        grant.app.path.reset();
        // The last two keys tell the orders apart. In UTF-16 the emoji starts with the surrogate
        // D83D, which is below FF01, so comparing QString units would put it first; by code point
        // 1F600 is above FF01 and comes last. BundleId precedes client because capital letters
        // have lower codes.
        grant.raw = {{QStringLiteral("client"), QStringLiteral("com.example.App")},
                     {QStringLiteral("BundleId"), QString()},
                     {QStringLiteral("\U0001F600key"), QStringLiteral("emoji")},
                     {QStringLiteral("\uFF01key"), QStringLiteral("wide")}};
        QStringList labels;
        QStringList values;
        for (const RawDetailRow &row : SelectedGrantDetail::detailRows(grant)) {
            labels << row.label;
            values << row.value;
        }
        // Six fixed rows come first in a set order, then the raw columns sorted. The label client
        // occurs twice, once as a fixed row and once as a raw column, so labels are no unique key.
        QCOMPARE(labels, (QStringList{"source", "service", "client", "client_type", "identity_kind", "app_path",
                                      "BundleId", "client", "\uFF01key", "\U0001F600key"}));
        // Index 3 is client_type and index 5 is app_path: the two facts this grant lacks. They are
        // kept as empty rows, so the positions of the rows after them do not shift.
        QCOMPARE(values.at(3), QString());
        QCOMPARE(values.at(5), QString());

        grant.automationTarget = AppIdentity{QStringLiteral("Finder"), QStringLiteral("com.apple.finder"), std::nullopt};
        // The target row goes in at index 6, after the fixed rows and before the raw ones, and
        // appears only when the grant has a target. It holds the target's identifier, not its
        // display name.
        const auto withTarget = SelectedGrantDetail::detailRows(grant);
        QCOMPARE(withTarget.at(6), (RawDetailRow{"automation_target", "com.apple.finder"}));
    }

    // The entries of the three menus: only those whose condition holds.
    void contextMenus_data()
    {
        // Each row gives the conditions and then the complete contents of three menus. Comparing
        // whole lists means that an entry which should be absent is noticed as well as one that is
        // missing.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("app");    // present, gone, nopath
        QTest::addColumn<bool>("appStore");
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<QString>("trust"); // none, trusted, fully
        QTest::addColumn<QStringList>("grantMenu");
        QTest::addColumn<QStringList>("appMenu");
        QTest::addColumn<QStringList>("permissionMenu");

        // The titles are written out here and not taken from the menu code, so a changed wording
        // fails until this table is changed with it.
        const QString disable = QStringLiteral("Disable Permission…");
        const QString settings = QStringLiteral("Open in Privacy Settings");
        const QString finder = QStringLiteral("Show in Finder");
        const QString identifier = QStringLiteral("Copy Identifier");
        const QString path = QStringLiteral("Copy Path");
        const QString summary = QStringLiteral("Copy Permission Summary");
        const QString mark = QStringLiteral("Mark as Trusted");

        // The base case that the following rows vary: the three menus with everything available
        // except the advanced actions and without any mark.
        QTest::newRow("allowed, present")
            << "allowed" << "present" << false << false << "none"
            << QStringList{disable, settings, finder, "-", identifier, path, summary}
            << QStringList{mark, "-", finder, identifier, path} << QStringList{disable, settings, summary};
        // The grant menu offers the reset for a denied permission too, while the permission menu
        // leaves it out. The two menus decide by different conditions, and merging them would
        // break this row.
        QTest::newRow("denied: grant menu resets, permission menu does not")
            << "denied" << "present" << false << false << "none"
            << QStringList{disable, settings, finder, "-", identifier, path, summary}
            << QStringList{mark, "-", finder, identifier, path} << QStringList{settings, summary};
        QTest::newRow("limited counts as granted")
            << "limited" << "present" << false << false << "none"
            << QStringList{disable, settings, finder, "-", identifier, path, summary}
            << QStringList{mark, "-", finder, identifier, path} << QStringList{disable, settings, summary};
        QTest::newRow("unknown does not") << "unknown" << "present" << false << false << "none"
                                          << QStringList{disable, settings, finder, "-", identifier, path, summary}
                                          << QStringList{mark, "-", finder, identifier, path}
                                          << QStringList{settings, summary};
        // The entries that act on the app on disk are gone, and so is the reset. Advanced actions
        // are switched on here, which shows that the setting alone does not bring up the Trash
        // entry.
        QTest::newRow("app gone: path still copied")
            << "allowed" << "gone" << false << true << "none"
            << QStringList{settings, "-", identifier, path, summary} << QStringList{mark, "-", identifier, path}
            << QStringList{settings, summary};
        // Differs from the row above in one entry per menu: with no path recorded there is nothing
        // to copy, so Copy Path goes while Copy Identifier stays.
        QTest::newRow("no path") << "allowed" << "nopath" << false << true << "none"
                                 << QStringList{settings, "-", identifier, summary}
                                 << QStringList{mark, "-", identifier} << QStringList{settings, summary};
        // In this edition the reset entry is missing from both menus although the app is present
        // and the permission allowed. The entries that only copy, reveal or open Settings remain.
        QTest::newRow("App Store edition") << "allowed" << "present" << true << false << "none"
                                           << QStringList{settings, finder, "-", identifier, path, summary}
                                           << QStringList{mark, "-", finder, identifier, path}
                                           << QStringList{settings, summary};
        // The Trash entry needs both the setting and the app on the disk, and it brings its own
        // divider. The permission menu does not change, since it acts on the permission and not on
        // the app.
        QTest::newRow("advanced actions")
            << "allowed" << "present" << false << true << "trusted"
            << QStringList{disable, settings, finder, "-", identifier, path, summary, "-", "Move App/File to Trash…"}
            << QStringList{"Remove Trusted mark", "-", finder, identifier, path, "-", "Move App to Trash…"}
            << QStringList{disable, settings, summary};
        // The first entry of the app menu becomes a statement instead of an action; the test
        // checks separately that it is disabled.
        QTest::newRow("fully trusted") << "allowed" << "present" << false << false << "fully"
                                       << QStringList{disable, settings, finder, "-", identifier, path, summary}
                                       << QStringList{"Fully trusted ✓", "-", finder, identifier, path}
                                       << QStringList{disable, settings, summary};
    }

    void contextMenus()
    {
        QFETCH(QString, state);
        QFETCH(QString, app);
        QFETCH(bool, appStore);
        QFETCH(bool, advanced);
        QFETCH(QString, trust);
        QFETCH(QStringList, grantMenu);
        QFETCH(QStringList, appMenu);
        QFETCH(QStringList, permissionMenu);

        // The edition is passed to the fixture's constructor, so it has to be filled in before the
        // fixture exists.
        AppConfigValues edition;
        edition.appStoreMode = appStore;
        ModelFixture f(edition);
        // For every value but present, the path names a place where no bundle was made. In the
        // nopath case the path is then removed from the grant as well, further down.
        const QString path = app == QLatin1String("present") ? presentApp(f.home, QStringLiteral("Cam"))
                                                             : f.home.filePath(QStringLiteral("Applications/Cam.app"));
        // The App Store row takes its grant from the system database and the others from the
        // user's, so that row varies the edition and the source together.
        Grant grant = TestGrant(camera, QStringLiteral("com.example.Cam")).at(path).withRank(90).in(appStore ? systemDb : userDb);
        // The state is set on the finished grant before the scan, so the model sees it from the
        // first scan on.
        grant.state = state;
        if (app == QLatin1String("nopath"))
            grant.app.path.reset();
        AppModel &model = f.startScanned({grant});
        model.settings()->setAdvancedActionsEnabled(advanced);
        // The mark is made under the same identifier the menus look up. A fully trusted app gets
        // the plain mark first and the full one after it, so the last row goes through both
        // toggles.
        if (trust != QLatin1String("none"))
            model.trust()->toggleTrust(grant.app.bestIdentifier());
        if (trust == QLatin1String("fully"))
            model.trust()->toggleFullyTrust(grant.app.bestIdentifier());

        // The menu functions take just the parts of the model they read. They are called here
        // directly, without a window, so a failure concerns the contents and not how a menu is
        // drawn.
        const ShownScan &shown = *model.scan();
        const ConfirmedActions &actions = *model.confirmedActions();
        const Links &links = *model.links();
        const AppSettings &settings = *model.settings();
        const AppTrust &marks = *model.trust();
        QCOMPARE(titles(ContextMenus::grantMenu(shown, actions, links, settings, grant)), grantMenu);
        QCOMPARE(titles(ContextMenus::appMenu(marks, actions, links, settings, grant)), appMenu);
        QCOMPARE(titles(ContextMenus::permissionMenu(shown, actions, camera, grant)), permissionMenu);
        // Without a grant: no app menu, only the settings link.
        QVERIFY(ContextMenus::appMenu(marks, actions, links, settings, std::nullopt).isEmpty());
        QCOMPARE(titles(ContextMenus::permissionMenu(shown, actions, camera, std::nullopt)),
                 QStringList{"Open in Privacy Settings"});
        // The first entry is the trust entry in every row of the table. It must be disabled
        // exactly when the app is fully trusted, which a comparison of titles alone would not
        // show.
        const auto fullyEntry = ContextMenus::appMenu(marks, actions, links, settings, grant).first();
        QCOMPARE(fullyEntry.enabled, trust != QLatin1String("fully"));
        // Each entry that can be chosen runs an action.
        for (const MenuEntry &entry : ContextMenus::grantMenu(shown, actions, links, settings, grant)) {
            // Dividers are left out of the check, as they are not there to be chosen. The title is
            // printed on failure because the loop gives no other hint which entry it was.
            if (!entry.divider)
                QVERIFY2(entry.action != MenuAction::none, qPrintable(entry.title));
        }
    }

    // A menu's entries are made of the objects the row menus are handed
    // alone: a kind of menu shows nothing while one it reads is missing,
    // follows a change of them while it is shown, and runs its entries
    // through them.
    void menuEntriesFollowTheObjectsTheyAreGiven()
    {
        ModelFixture f;
        const Grant grant = TestGrant(camera, QStringLiteral("com.example.Cam")).at(presentApp(f.home, "Cam")).withRank(90);
        AppModel &model = f.startScanned({grant});
        const QString key = grant.app.bestIdentifier();
        // The menus object is declared before the list that refers to it, so it is destroyed after
        // it.
        RowMenus menus;
        MenuEntryList menu;
        // The tester watches the list model for the whole test and checks its signals and row
        // counts at every change, so a menu that changes its entries without announcing it fails
        // here.
        QAbstractItemModelTester tester(&menu);
        // Linked while the menus object is still empty. The objects are set one by one afterwards,
        // so the list has to react to each of them and cannot rely on having been given everything
        // at the start.
        menu.setMenus(&menus);
        menus.setScan(model.scan());
        menus.setActions(model.confirmedActions());
        menus.setLinks(model.links());
        menu.showAppMenu(grant.id());
        QCOMPARE(menu.count(), 0); // the app menu also reads the trust marks and the settings
        // One object is still missing after this, so the count must stay 0: a menu made from part
        // of its objects would show entries that cannot run.
        menus.setTrust(model.trust());
        QCOMPARE(menu.count(), 0);
        // With the last object in place the entries appear by themselves; showAppMenu is not
        // called a second time.
        menus.setSettings(model.settings());
        QCOMPARE(titles(menu.entries()).constFirst(), QStringLiteral("Mark as Trusted"));

        // The setting changes while the menu is up. The entry is added at the end, so index 0 is
        // still the trust entry when it is triggered below.
        model.settings()->setAdvancedActionsEnabled(true);
        QCOMPARE(titles(menu.entries()).constLast(), QStringLiteral("Move App to Trash…"));
        // Running the entry changes the trust mark, and that change comes back to the list: the
        // entry at index 0 now offers the opposite. An entry is addressed by its position at the
        // moment it is triggered.
        menu.trigger(0);
        QVERIFY(model.trust()->isTrusted(key));
        QCOMPARE(titles(menu.entries()).constFirst(), QStringLiteral("Remove Trusted mark"));

        // A scan without the grant empties the menu.
        f.scanWith({});
        // The list remembers the grant by its id, so once no scan result has that id there is
        // nothing to build entries from. The check waits, as the new scan may take a while to
        // arrive.
        QTRY_COMPARE(menu.count(), 0);

        // The permission menu reads no trust marks: without them it is made.
        menus.setTrust(nullptr);
        // The empty id stands for no grant. What is left is the entry that depends on the
        // permission alone, the same result as passing no grant to ContextMenus::permissionMenu.
        menu.showPermissionMenu(camera, QString());
        QCOMPARE(titles(menu.entries()), QStringList{QStringLiteral("Open in Privacy Settings")});

        // Without its row menus a list shows nothing.
        menu.setMenus(nullptr);
        QCOMPARE(menu.count(), 0);
    }

    // A change of markers alone edits the rows it touches: the list keeps its
    // current row, the ring on it and its place. In Recent changes the rows
    // whose marker went leave, their neighbours staying where they were, and
    // land in their places again when the markers come back; in High risk
    // they stay, their badge changed.
    void markerChangeKeepsTheListsPlace_data()
    {
        QTest::addColumn<QString>("section");
        QTest::newRow("recent changes") << "recentChanges";
        QTest::newRow("high risk") << "highRisk";
    }

    void markerChangeKeepsTheListsPlace()
    {
        QFETCH(QString, section);
        // The two sections share all the steps and differ in what a lost marker means: in one the
        // row leaves, in the other it only loses its badge.
        const bool recent = section == QLatin1String("recentChanges");
        ModelFixture f;
        QList<Grant> grants;
        QMap<QString, GrantChangeKind> all;
        // Sixty rows make the list longer than its view, so there is a place to lose. The names
        // are padded, so 7 gives App07 and text order equals number order; grants 29, 30 and 31
        // are therefore neighbours. Every grant starts with a marker, or Recent changes would not
        // list it.
        for (int i = 0; i < 60; ++i) {
            const QString name = QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'));
            grants << TestGrant(camera, QStringLiteral("com.example.") + name).at(presentApp(f.home, name)).withRank(90);
            all.insert(grants.last().journalKey(), GrantChangeKind::new_);
        }
        AppModel &model = f.startScanned(grants);
        f.showBaselineChanges({all, {}});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, section);
        auto *list = qobject_cast<QQuickItem *>(ui->named(QStringLiteral("grantList")));
        QVERIFY(list);
        // The model is kept as well as the drawn list, to compare the current index with the row's
        // real position and to count resets.
        KeyedListModel *rows = model.lists()->grantsOf(recent ? SidebarItem::recentChanges : SidebarItem::highRisk);
        QCOMPARE(rows->count(), 60);
        const Grant &picked = grants.at(30);
        const int pickedRow = rows->indexOf(picked.id());
        // The picked row is brought to the middle, so rows on both sides of it are drawn. Near an
        // edge, one of the neighbours might not exist as an item.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, pickedRow), Q_ARG(int, 1 /* Center */));
        ui->frame();
        // Looks the row up by the grant's id each time, because a row that left and came back is a
        // different item.
        const auto rowOf = [&](const Grant &grant) { return ui->named(QStringLiteral("grantRow-") + grant.id()); };
        // Whether a visible text inside the row reads `text`.
        const std::function<bool(QQuickItem *, const QString &)> showsText = [&](QQuickItem *item, const QString &text) {
            // Accepts null, since a lookup may find no row. An invisible item ends the search of
            // its whole branch, so a hidden badge that still holds its text does not count.
            if (!item || !item->isVisible())
                return false;
            // The text item's class is not public in Qt, so it is recognised by its class name
            // through the meta-object.
            if (item->inherits("QQuickText") && item->property("text").toString() == text)
                return true;
            const QList<QQuickItem *> children = item->childItems();
            return std::any_of(children.cbegin(), children.cend(),
                               [&](QQuickItem *child) { return showsText(child, text); });
        };
        // A click is what makes the row current and gives the list the focus, and the ring is
        // drawn from those two.
        ui->click(rowOf(picked));
        QVERIFY(list->hasActiveFocus());
        // The rows drawn, top to bottom.
        const auto shown = [&] {
            ui->frame();
            QList<QQuickItem *> drawn = ui->items([](QQuickItem *item) {
                return item->objectName().startsWith(QLatin1String("grantRow-")) && item->isVisible();
            });
            // Rows are created and reused in no fixed order, so they are sorted by position before
            // they are compared.
            std::sort(drawn.begin(), drawn.end(),
                      [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
            const QRectF frame = sceneRect(list);
            QStringList ids;
            for (QQuickItem *row : std::as_const(drawn)) {
                // A list view can keep rows just outside its view alive and visible, so only rows
                // that overlap the list's frame count as shown. The prefix grantRow- is nine
                // characters long, and what follows it is the grant's id.
                if (frame.intersects(sceneRect(row)))
                    ids << row->objectName().mid(9);
            }
            return ids;
        };
        // Gives the id of the row under the ring's centre. An empty string means there is no ring
        // and the text no row means it lies elsewhere, so a failure tells the two apart.
        const auto ringOn = [&]() -> QString {
            QQuickItem *ring = ui->named(QStringLiteral("focusRing"));
            if (!ring)
                return QString();
            const QPointF centre = sceneRect(ring).center();
            for (const QString &id : shown()) {
                if (sceneRect(ui->named(QStringLiteral("grantRow-") + id)).contains(centre))
                    return id;
            }
            return QStringLiteral("no row");
        };
        const QStringList shownBefore = shown();
        QVERIFY(shownBefore.contains(picked.id()));
        QCOMPARE(ringOn(), picked.id());
        // Measured in scene coordinates, so a jump of the scroll position shows up as well as a
        // change of the row's order.
        const qreal pickedTop = sceneRect(rowOf(picked)).top();
        // A model reset would make the view drop its current row and its place. The count is taken
        // now and compared at the very end, so both marker changes are covered.
        const int resets = rows->resetCount();
        // The drawn rows next to the picked one.
        const Grant &above = grants.at(29);
        const Grant &below = grants.at(31);
        // If the neighbours were not drawn at the start, their absence later would prove nothing.
        QVERIFY(shownBefore.contains(above.id()) && shownBefore.contains(below.id()));
        QMap<QString, GrantChangeKind> fewer = all;
        fewer.remove(above.journalKey());
        fewer.remove(below.journalKey());

        f.showBaselineChanges({fewer, {}});
        ui->frame();
        QVERIFY(list->hasActiveFocus());
        QCOMPARE(list->property("currentIndex").toInt(), rows->indexOf(picked.id()));
        QCOMPARE(ringOn(), picked.id());
        // In Recent changes one row above the picked one has left and the scroll position has not
        // moved, so the picked row rises by one height: from 300 to 250 if rows are 50 high. The
        // row that left below it has no effect. In High risk nothing moves.
        QCOMPARE(sceneRect(rowOf(picked)).top(), recent ? pickedTop - rowOf(picked)->height() : pickedTop);
        if (recent) {
            // Sixty rows less the two whose marker went.
            QCOMPARE(rows->count(), 58);
            QVERIFY(!shown().contains(above.id()));
            QVERIFY(!shown().contains(below.id()));
        } else {
            QCOMPARE(shown(), shownBefore);
            // The neighbours stay in place without the word New, while the picked row, whose
            // marker was not touched, keeps it.
            QVERIFY(!showsText(rowOf(above), QStringLiteral("New")));
            QVERIFY(!showsText(rowOf(below), QStringLiteral("New")));
            QVERIFY(showsText(rowOf(picked), QStringLiteral("New")));
        }

        // Restoring the markers must undo everything: the same rows drawn, the same offset and the
        // same current index as before, which also shows that the returned rows were inserted at
        // their old places and not appended.
        f.showBaselineChanges({all, {}});
        ui->frame();
        QCOMPARE(shown(), shownBefore);
        QCOMPARE(sceneRect(rowOf(picked)).top(), pickedTop);
        QCOMPARE(list->property("currentIndex").toInt(), pickedRow);
        QVERIFY(list->hasActiveFocus());
        QCOMPARE(ringOn(), picked.id());
        QCOMPARE(rows->resetCount(), resets);
    }

    // A menu opened from the keyboard on a row that a search then hides
    // still opens later, on a right-click on another row.
    void menuOpensAfterTheRowThatOpenedItWent()
    {
        ModelFixture f;
        const QList<Grant> grants = threeGrants(f.home);
        AppModel &model = f.startScanned(grants);
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("highRisk"));
        // A QPointer turns null when its item is destroyed, which is how the test learns that the
        // row which opened the menu is really gone.
        QPointer<QQuickItem> first = ui->named(QStringLiteral("grantRow-") + grants.at(0).id());
        ui->click(first);
        ui->key(Qt::Key_Menu);
        // The menu is found as a popup of the window. The same object is used to the end, so the
        // test holds only if the menu does not belong to the row.
        QObject *menu = ui->popup(QStringLiteral("grantContextMenu"));
        QVERIFY(menu && menu->property("opened").toBool());
        ui->key(Qt::Key_Escape);
        // Waits for visible and not for opened, so that a closing animation, if there is one, is
        // over before the row is taken away.
        QTRY_VERIFY(!menu->property("visible").toBool());

        // The search text matches the second grant and hides the row of the first, the one the
        // menu was last opened from.
        model.selection()->setSearchText(QStringLiteral("Bravo"));
        ui->settle();
        // Destruction of a row can be deferred, so this waits. Going on earlier would test a menu
        // whose opener is merely hidden.
        QTRY_VERIFY(!first);
        QQuickItem *other = ui->named(QStringLiteral("grantRow-") + grants.at(1).id());
        QVERIFY(other);
        // Mouse events take window coordinates, so the row's centre is mapped to the scene first.
        const QPointF centre = other->mapToScene(QPointF(other->width() / 2, other->height() / 2));
        QTest::mouseClick(ui->window(), Qt::RightButton, {}, centre.toPoint());
        ui->settle();
        QVERIFY(menu->property("opened").toBool());
        // An open but empty menu would pass the check above, so its first title is read too.
        QCOMPARE(menuTitles(menu).constFirst(), QStringLiteral("Disable Permission…"));
    }

    // A right-click on a row opens the grant menu; an entry runs its operation.
    void grantMenuOnARow()
    {
        ModelFixture f;
        const Grant grant = TestGrant(camera, QStringLiteral("com.example.Cam")).at(presentApp(f.home, "Cam")).withRank(90);
        AppModel &model = f.startScanned({grant});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("highRisk"));
        // The scan reported one grant, so there is exactly one row to click and the expected
        // titles are those of a present, allowed app.
        QQuickItem *row = ui->named(QStringLiteral("grantRow-") + grant.id());
        QVERIFY(row);
        const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
        QTest::mouseClick(ui->window(), Qt::RightButton, {}, centre.toPoint());
        ui->settle();
        QObject *menu = ui->popup(QStringLiteral("grantContextMenu"));
        QVERIFY(menu && menu->property("opened").toBool());
        QStringList shown = menuTitles(menu);
        QCOMPARE(shown,
                 (QStringList{"Disable Permission…", "Open in Privacy Settings", "Show in Finder", "-",
                              "Copy Identifier", "Copy Path", "Copy Permission Summary"}));

        // Its items outlive a garbage collection, and can be made again after one.
        ui->collectGarbage();
        ui->settle();
        model.settings()->setAdvancedActionsEnabled(true);
        ui->settle();
        shown = menuTitles(menu);
        // The seven lines from above plus a divider and the Trash entry make nine.
        QCOMPARE(shown.size(), 9);
        QCOMPARE(shown.last(), QStringLiteral("Move App/File to Trash…"));
        model.settings()->setAdvancedActionsEnabled(false);
        ui->settle();

        // A rescan that changes nothing keeps the list and the open menu.
        auto *list = qobject_cast<QQuickItem *>(ui->named(QStringLiteral("grantList")));
        // A rescan with the same result must be recognised as such. A reset would rebuild the rows
        // and could close the menu under the user's pointer.
        const int resets = model.lists()->highRiskGrantsModel()->resetCount();
        model.scanning()->refresh();
        f.finishScan();
        ui->settle();
        QCOMPARE(model.lists()->highRiskGrantsModel()->resetCount(), resets);
        // Compares addresses: it must be the very same list item, not an equal one made again.
        QCOMPARE(ui->named(QStringLiteral("grantList")), list);
        QVERIFY(menu->property("opened").toBool());

        // The open menu follows the model.
        model.settings()->setAdvancedActionsEnabled(true);
        ui->settle();
        shown = menuTitles(menu);
        QCOMPARE(shown.last(), QStringLiteral("Move App/File to Trash…"));
        QVERIFY(menu->property("opened").toBool());

        bool ran = false;
        // The entry is chosen by its title, so the test does not depend on its position, which the
        // Trash entry and its divider may alter.
        ran = triggerMenuEntry(menu, QStringLiteral("Show in Finder"));
        QVERIFY(ran);
        // The fixture's workspace records the paths it was asked to reveal. Comparing the whole
        // list shows that the entry ran once and with the grant's own path.
        QCOMPARE(f.workspace->revealed, QStringList{*grant.app.path});
        ui->settle();
        QVERIFY(!menu->property("opened").toBool());
    }

    // Which buttons and facts the detail pane shows for the selected grant.
    void detailPane_data()
    {
        QTest::addColumn<QString>("app"); // present, gone, nopath
        QTest::addColumn<bool>("appStore");
        QTest::addColumn<bool>("showInFinder");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("file");

        // Of these rows only this one offers the direct reset. A missing app, a missing path and
        // the App Store edition each lead to the button that sends the user to Settings instead.
        QTest::newRow("present, resettable") << "present" << false << true << "Disable this permission" << "Present";
        QTest::newRow("deleted app") << "gone" << false << false << "Remove in Settings" << "Missing";
        QTest::newRow("no path") << "nopath" << false << false << "Remove in Settings" << "Missing";
        QTest::newRow("App Store edition") << "present" << true << true << "Remove in Settings" << "Present";
    }

    void detailPane()
    {
        QFETCH(QString, app);
        QFETCH(bool, appStore);
        QFETCH(bool, showInFinder);
        QFETCH(QString, primary);
        QFETCH(QString, file);

        AppConfigValues edition;
        edition.appStoreMode = appStore;
        ModelFixture f(edition);
        const QString path = app == QLatin1String("present") ? presentApp(f.home, QStringLiteral("Cam"))
                                                             : f.home.filePath(QStringLiteral("Applications/Cam.app"));
        Grant grant = TestGrant(camera, QStringLiteral("com.example.Cam")).at(path).withRank(90).in(appStore ? systemDb : userDb);
        if (app == QLatin1String("nopath"))
            grant.app.path.reset();
        // A state outside the granted ones keeps the grant out of the section's list. It also
        // checks the display: the first letter is capitalised and the rest, with the number, is
        // kept.
        grant.state = QStringLiteral("unknown(7)");
        grant.riskRank = 90;
        grant.explanation = QStringLiteral("Can see you.");
        AppModel &model = f.startScanned({grant});
        std::unique_ptr<Ui> ui;
        // Not in the list (its state is not granted): the pane shows it anyway.
        // The App Store edition has no High risk section: there the grant
        // listed beside it is one of an app that is gone.
        showSection(model, ui, appStore ? QStringLiteral("needsAttention") : QStringLiteral("highRisk"));
        // With the ungranted grant alone the section is empty, and the sentence proves that it is
        // not listed. Without this check, the pane could be showing an ordinary selected row.
        QVERIFY(ui->visibleText(appStore ? QStringLiteral("Nothing needs attention right now.\n\nThings worth a second look "
                                                          "collect here — for example, an app that was removed but still "
                                                          "holds a permission.")
                                         : QStringLiteral("No high-risk permissions are granted.")));

        // A second grant is added so that the section has a list and a pane; emptyTexts shows that
        // an empty section has no split at all. In the App Store edition its app must be missing,
        // or Needs attention would not list it.
        const QString otherPath = appStore ? f.home.filePath(QStringLiteral("Applications/Other.app")) : presentApp(f.home, "Other");
        Grant listed = TestGrant(screen, QStringLiteral("com.example.Other")).at(otherPath).withRank(90);
        f.nextScan.grants = {grant, listed};
        model.scanning()->refresh();
        f.finishScan();
        ui->settle();
        QVERIFY(ui->visibleText(QStringLiteral("No selection")));
        // Selecting goes by id through the model, since the grant has no row to click.
        model.selection()->setSelectedGrantID(grant.id());
        ui->settle();

        QVERIFY(!ui->visibleText(QStringLiteral("No selection")));
        // The lookup returns a null pointer when the text is not visible, so turning it into a
        // bool compares presence with the expected value.
        QCOMPARE(bool(ui->visibleText(QStringLiteral("Show app in Finder"))), showInFinder);
        QQuickItem *button = ui->named(QStringLiteral("detailPrimaryAction"));
        QCOMPARE(button->property("label").toString(), primary);
        QCOMPARE(textOf(*ui, QStringLiteral("infoValue-File")), file);
        QCOMPARE(textOf(*ui, QStringLiteral("infoValue-State")), QStringLiteral("Unknown(7)"));
        QCOMPARE(textOf(*ui, QStringLiteral("infoValue-Risk")), QStringLiteral("High"));
        // This grant has no modification date, and textOf gives an empty string for it.
        QCOMPARE(textOf(*ui, QStringLiteral("infoValue-Modified")), QString());
        // The path row depends on whether a path is recorded, not on whether something exists
        // there: an app that is gone still shows where it was.
        QCOMPARE(bool(ui->named(QStringLiteral("infoRow-Path"))), app != QLatin1String("nopath"));
        QVERIFY(!ui->named(QStringLiteral("infoRow-Target")));
        QCOMPARE(textOf(*ui, QStringLiteral("detailExplanation")), QStringLiteral("Can see you."));

        // The two kinds of button act differently. Disabling only sets a pending action that has
        // to be confirmed, while Remove in Settings asks for nothing and opens something through
        // the workspace at once.
        ui->click(button);
        if (primary == QLatin1String("Disable this permission")) {
            QVERIFY(model.confirmedActions()->pendingAction().has_value());
        } else {
            QVERIFY(!model.confirmedActions()->pendingAction().has_value());
            QVERIFY(!f.workspace->opened.isEmpty());
        }

        // The selection goes with the grant.
        f.nextScan.grants = {listed};
        model.scanning()->refresh();
        f.finishScan();
        ui->settle();
        // The id is no longer in the scan, so the pane returns to its empty text by itself; the
        // test does not clear the selection.
        QVERIFY(ui->visibleText(QStringLiteral("No selection")));
    }

    void detailTargetAndRawBlock()
    {
        ModelFixture f;
        Grant grant = TestGrant(QStringLiteral("kTCCServiceAppleEvents"), QStringLiteral("com.example.Runner")).at(presentApp(f.home, "Runner")).withRank(90).withClientType(std::nullopt);
        // The target carries a name and an identifier: the fact in the pane shows the name,
        // Finder, and the raw block further down the identifier.
        grant.automationTarget = AppIdentity{QStringLiteral("Finder"), QStringLiteral("com.apple.finder"), std::nullopt};
        // The pane keeps only the date of this timestamp and drops the time.
        grant.lastModified = QStringLiteral("2026-03-01T09:30:00Z");
        // An empty value in a raw column and an absent client type must both read as a dash once
        // the block is open, so that an empty cell is not taken for a drawing error.
        grant.raw = {{QStringLiteral("auth_value"), QString()}};
        AppModel &model = f.startScanned({grant});
        model.selection()->setSelectedGrantID(grant.id());
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("highRisk"));

        QCOMPARE(textOf(*ui, QStringLiteral("infoValue-Target")), QStringLiteral("Finder"));
        QCOMPARE(textOf(*ui, QStringLiteral("infoValue-Modified")), QStringLiteral("2026-03-01"));
        // The raw block starts closed; opened, empty values read "-".
        QVERIFY(!ui->named(QStringLiteral("rawValue-client_type")));
        QQuickItem *raw = ui->named(QStringLiteral("rawGrantDetails"));
        QVERIFY(raw);
        QVERIFY(!raw->property("expanded").toBool());
        // Set through the property, so the test does not depend on how the heading reacts to a
        // click.
        raw->setProperty("expanded", true);
        ui->settle();
        QCOMPARE(textOf(*ui, QStringLiteral("rawValue-client_type")), QStringLiteral("-"));
        QCOMPARE(textOf(*ui, QStringLiteral("rawValue-auth_value")), QStringLiteral("-"));
        QCOMPARE(textOf(*ui, QStringLiteral("rawValue-automation_target")), QStringLiteral("com.apple.finder"));
        // The block has a height limit of its own and scrolls beyond it, so a grant with many
        // columns cannot push the rest of the pane away.
        QVERIFY(ui->named(QStringLiteral("rawScroll"))->height() <= 180);
    }

    // The journal editor writes status, date and note through the model, and
    // nothing when a grant is only selected.
    void journalEditor()
    {
        ModelFixture f;
        // Two grants of different apps, so that switching between them later can show whether text
        // or status leaks from one to the other.
        const Grant first = TestGrant(camera, QStringLiteral("com.example.Cam")).at(presentApp(f.home, "Cam")).withRank(90);
        const Grant second = TestGrant(screen, QStringLiteral("com.example.Rec")).at(presentApp(f.home, "Rec")).withRank(90);
        AppModel &model = f.startScanned({first, second});
        const QString journalFile = f.home.filePath(QStringLiteral(".local/share/Quillmere/Journal.json"));
        model.selection()->setSelectedGrantID(first.id());
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("highRisk"));
        // Counts the announcements that make lists rebuild, not the saves. The count is checked
        // after the status, the date and the note have been changed.
        QSignalSpy writes(model.journal(), &Journal::journalEntriesChanged);

        QVERIFY(ui->named(QStringLiteral("notePlaceholder")));
        QVERIFY(!ui->named(QStringLiteral("reviewDate")));
        QObject *picker = ui->named(QStringLiteral("statusPicker"));
        // A grant without a journal entry shows Unknown and no date field, and its note field
        // shows the placeholder.
        QCOMPARE(picker->property("currentText").toString(), QStringLiteral("Unknown"));

        // Review later: the date field appears on the date 90 days ahead.
        QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, 2));
        ui->settle();
        // The index 2 sent above is Review later, and further down 0 is Expected. Sending the
        // picker's signal does what a user's choice does; setting its index alone would not.
        QCOMPARE(model.journal()->entry(first).status, JournalStatus::reviewLater);
        QCOMPARE(picker->property("currentText").toString(), QStringLiteral("Review later"));
        QVERIFY(ui->named(QStringLiteral("reviewDate")));
        const QDateTime ahead = *model.journal()->entry(first).reviewDate;
        // The fixture's clock stands at 10 March 2026, and 90 days on from there is 8 June: 21
        // days to the end of March, 30 in April, 31 in May and 8 more. The date is read in UTC so
        // the machine's zone does not matter.
        QCOMPARE(ahead.toUTC().date(), QDate(2026, 6, 8));

        // Picking a day in the month grid stores that day.
        ui->click(ui->named(QStringLiteral("dateFieldButton")));
        // The month grid shows local days, so the stored moment is converted before the day to
        // click is worked out.
        const QDate localAhead = ahead.toLocalTime().date();
        // Moves three days towards the middle of the month, so the picked day is in the month on
        // display whatever it is: the 8th gives the 11th and the 30th gives the 27th.
        const QDate pick = localAhead.addDays(localAhead.day() < 15 ? 3 : -3);
        // The day's name is made from plain numbers without padding, so 8 June is day-2026-6-8.
        QQuickItem *day = ui->named(QStringLiteral("day-%1-%2-%3").arg(pick.year()).arg(pick.month()).arg(pick.day()));
        QVERIFY(day);
        ui->click(day);
        QCOMPARE(model.journal()->entry(first).reviewDate->toLocalTime().date(), pick);

        // Typing writes the whole note at each change; the placeholder goes.
        auto *editor = qobject_cast<QQuickItem *>(ui->named(QStringLiteral("noteEditor")));
        // The keys go to the window, which passes them to the focused item; without the focus the
        // letters would be lost.
        editor->forceActiveFocus();
        QTest::keyClick(ui->window(), Qt::Key_H);
        QTest::keyClick(ui->window(), Qt::Key_I);
        ui->settle();
        QCOMPARE(model.journal()->entry(first).note, QStringLiteral("hi"));
        QVERIFY(!ui->named(QStringLiteral("notePlaceholder")));
        // With this fixture the save has reached the file by the time the window has settled.
        // typingWaitsForNoSave covers the case where saves are held back.
        QVERIFY(QFile::exists(journalFile));
        QVERIFY(readAll(journalFile).contains("\"note\": \"hi\""));
        // The status; a note, or a review date still to come, changes nothing
        // a list shows.
        QCOMPARE(writes.size(), 1);

        // Expected hides the date field.
        QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, 0));
        ui->settle();
        QVERIFY(!ui->named(QStringLiteral("reviewDate")));
        QCOMPARE(picker->property("currentText").toString(), QStringLiteral("Expected"));

        // Switching between grants shows each one's note and writes nothing.
        writes.clear();
        model.selection()->setSelectedGrantID(second.id());
        ui->settle();
        // The same editor item serves every grant, so its text has to be replaced on a switch, and
        // that replacement must not be taken for typing.
        QCOMPARE(editor->property("text").toString(), QString());
        QVERIFY(ui->named(QStringLiteral("notePlaceholder")));
        model.selection()->setSelectedGrantID(first.id());
        ui->settle();
        QCOMPARE(editor->property("text").toString(), QStringLiteral("hi"));
        QCOMPARE(writes.size(), 0);
        // Looking at a grant must not leave an empty entry behind in the journal, so the key
        // itself has to be absent.
        QVERIFY(!model.journal()->journalEntries().contains(second.journalKey()));

        // A note of blanks hides the placeholder too.
        model.selection()->setSelectedGrantID(second.id());
        ui->settle();
        editor->forceActiveFocus();
        QTest::keyClick(ui->window(), Qt::Key_Space);
        ui->settle();
        // The note is kept as typed, without trimming, and the placeholder depends on whether the
        // text is empty and not on whether something can be seen.
        QCOMPARE(model.journal()->entry(second).note, QStringLiteral(" "));
        QVERIFY(!ui->named(QStringLiteral("notePlaceholder")));
    }

    // A note longer than the journal can hold is refused at its field: the
    // text stays as typed with the reason below it, and the note saved
    // before stays in the journal and on disk; a shorter one saves again.
    void noteTooLongIsRefusedAtTheField()
    {
        // A fixture with a journal of 4096 bytes, so the limit is reached with a short text. The
        // rest of the fixture is left as it is.
        struct SmallJournal : ModelFixture {
            AppModelServices services() override
            {
                AppModelServices services = ModelFixture::services();
                // Replaces the store by one for the same file with the fixture's clock and the
                // small limit. The lambda keeps a pointer to the fixture, so the store must not
                // ask for the time after the fixture is gone.
                services.journalStore = std::make_shared<JournalStore>(
                    services.journalStore->fileURL(), [this] { return clock; }, 4096);
                return services;
            }
        } f;
        const Grant grant = TestGrant(camera, QStringLiteral("com.example.Cam")).at(presentApp(f.home, "Cam")).withRank(90);
        AppModel &model = f.startScanned({grant});
        model.selection()->setSelectedGrantID(grant.id());
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("highRisk"));
        auto *editor = qobject_cast<QQuickItem *>(ui->named(QStringLiteral("noteEditor")));
        QVERIFY(editor);
        // Setting the text property changes the whole note at once, as a paste would.
        editor->setProperty("text", QStringLiteral("Needed for calls"));
        ui->settle();
        QCOMPARE(model.journal()->entry(grant).note, QStringLiteral("Needed for calls"));
        const QString file = f.home.filePath(QStringLiteral(".local/share/Quillmere/Journal.json"));
        // The file's bytes are kept as the reference: after the refusal they must be identical,
        // which also rules out a rewrite with a truncated note.
        const QByteArray saved = readAll(file);
        QVERIFY(saved.contains("Needed for calls"));
        QVERIFY(!ui->named(QStringLiteral("noteRefusalLine")));

        // A paste far past what the journal holds.
        const QString pasted = QStringLiteral("Needed for calls ") + QString(8000, QLatin1Char('x'));
        editor->setProperty("text", pasted);
        ui->settle();
        // The refused text stays in the editor, so the user can shorten it instead of losing it.
        // Editor and journal differ on purpose from here until the next save.
        QCOMPARE(editor->property("text").toString(), pasted);
        QCOMPARE(textOf(*ui, QStringLiteral("noteRefusalLine")),
                 QStringLiteral("This note is too long to save: the journal holds at most 4 kB of notes in all. The "
                                "note saved before is kept."));
        QCOMPARE(model.journal()->entry(grant).note, QStringLiteral("Needed for calls"));
        QCOMPARE(readAll(file), saved);
        // The refusal belongs to the field. The journal itself is not in error, since what it
        // holds is sound and saved.
        QCOMPARE(model.journal()->journalError(), std::nullopt);

        // Cut back, it saves, and the reason goes.
        editor->setProperty("text", QStringLiteral("Needed for video calls"));
        ui->settle();
        QCOMPARE(model.journal()->entry(grant).note, QStringLiteral("Needed for video calls"));
        QVERIFY(!ui->named(QStringLiteral("noteRefusalLine")));
        QVERIFY(readAll(file).contains("Needed for video calls"));
    }

    // A review date the journal cannot keep, picked in the month grid, is
    // refused beside the field with a sentence; the stored date stays, and
    // the note typed next is saved and clears the sentence.
    void anUnstorableReviewDateIsRefusedAtTheField()
    {
        ModelFixture f;
        const Grant grant = TestGrant(camera, QStringLiteral("com.example.Cam")).at(presentApp(f.home, "Cam")).withRank(90);
        AppModel &model = f.startScanned({grant});
        const QString journalFile = f.home.filePath(QStringLiteral(".local/share/Quillmere/Journal.json"));
        model.selection()->setSelectedGrantID(grant.id());
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("highRisk"));
        QMetaObject::invokeMethod(ui->named(QStringLiteral("statusPicker")), "activated", Q_ARG(int, 2));
        ui->settle();
        // The moment stored by choosing Review later, kept to show that the refused date does not
        // replace it.
        const std::optional<QDateTime> stored = model.journal()->entry(grant).reviewDate;
        QVERIFY(stored);
        QVERIFY(!ui->named(QStringLiteral("reviewDateRefusal")));
        const QByteArray before = readAll(journalFile);

        // Ten thousand years of PageDown, at once.
        ui->click(ui->named(QStringLiteral("dateFieldButton")));
        QQuickItem *grid = ui->named(QStringLiteral("monthGrid"));
        QVERIFY(grid);
        // The grid's cursor is placed directly on a day in the year 10001, and Return below picks
        // the day under it. The refusal so meets a date that a user could reach only by a very
        // long way.
        grid->setProperty("cursor", QDateTime(QDate(10001, 1, 15), QTime(12, 0)));
        grid->forceActiveFocus();
        QTest::keyClick(ui->window(), Qt::Key_Return);
        ui->settle();
        QCOMPARE(textOf(*ui, QStringLiteral("reviewDateRefusal")),
                 QStringLiteral("The journal cannot keep a review date in the year 10001: pick one from the year 1 "
                                "to 9999."));
        // Model, error state and file are all checked: the refusal must stop before any of them is
        // touched.
        QCOMPARE(model.journal()->entry(grant).reviewDate, stored);
        QCOMPARE(model.journal()->journalError(), std::nullopt);
        QCOMPARE(readAll(journalFile), before);

        auto *editor = qobject_cast<QQuickItem *>(ui->named(QStringLiteral("noteEditor")));
        // A note is a separate edit. It must save although the last edit was refused, and a
        // successful edit takes the sentence away.
        editor->forceActiveFocus();
        QTest::keyClick(ui->window(), Qt::Key_O);
        ui->settle();
        QVERIFY(!ui->named(QStringLiteral("reviewDateRefusal")));
        QCOMPARE(model.journal()->entry(grant).note, QStringLiteral("o"));
        QVERIFY(readAll(journalFile).contains("\"note\": \"o\""));
    }

    // Typing a note changes the journal part of the detail alone: the Raw
    // section keeps its rows (the very same items) and where it was scrolled.
    void typingKeepsTheRawSection()
    {
        ModelFixture f;
        Grant grant = TestGrant(camera, QStringLiteral("com.example.Cam")).at(presentApp(f.home, "Cam")).withRank(90);
        // Thirty extra columns make the raw block higher than its limited view, so it can scroll.
        // The padded numbers make column_29 the last of them.
        for (int i = 0; i < 30; ++i)
            grant.raw.insert(QStringLiteral("column_%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("value"));
        AppModel &model = f.startScanned({grant});
        model.selection()->setSelectedGrantID(grant.id());
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("highRisk"));
        ui->named(QStringLiteral("rawGrantDetails"))->setProperty("expanded", true);
        ui->settle();
        QQuickItem *rawScroll = ui->named(QStringLiteral("rawScroll"));
        QVERIFY(rawScroll);
        // The scroll view's contentItem is the flickable that holds the real scroll position.
        auto *flick = qvariant_cast<QQuickItem *>(rawScroll->property("contentItem"));
        QVERIFY(flick);
        // The furthest offset is the content's height less the view's: 600 in a view of 180 gives
        // 420. It has to be above 0, or the unchanged position at the end would prove nothing.
        const qreal bottom = flick->property("contentHeight").toReal() - flick->height();
        QVERIFY(bottom > 0);
        flick->setProperty("contentY", bottom);
        QPointer<QQuickItem> row = ui->named(QStringLiteral("rawValue-column_29"));
        QVERIFY(row);

        SelectedGrantDetail *detail = model.selectedGrantDetail();
        // Three signals are watched apart: one for the facts of the grant, one for its journal
        // part and one for a reset of the raw rows. Only the journal signal may fire when a note
        // is typed.
        QSignalSpy facts(detail, &SelectedGrantDetail::grantChanged);
        QSignalSpy journal(detail, &SelectedGrantDetail::journalChanged);
        QSignalSpy rowsReset(detail->rawRows(), &QAbstractItemModel::modelReset);
        auto *editor = qobject_cast<QQuickItem *>(ui->named(QStringLiteral("noteEditor")));
        editor->forceActiveFocus();
        QTest::keyClick(ui->window(), Qt::Key_O);
        QTest::keyClick(ui->window(), Qt::Key_K);
        ui->settle();

        QCOMPARE(model.journal()->entry(grant).note, QStringLiteral("ok"));
        QCOMPARE(detail->note(), QStringLiteral("ok"));
        // The number of journal signals is left open, since two keys may be announced together or
        // one by one.
        QVERIFY(journal.size() >= 1);
        QCOMPARE(facts.size(), 0);
        QCOMPARE(rowsReset.size(), 0);
        QVERIFY(row);
        // The row must not merely exist: its address has to be the same. The pointer was checked
        // for null just before, so a destroyed row fails there first.
        QCOMPARE(ui->named(QStringLiteral("rawValue-column_29")), row.data());
        QCOMPARE(flick->property("contentY").toReal(), bottom);
    }

    // The note field over saves that have not run yet: what is typed stays
    // on screen and in the model, nothing reaches the file until the
    // journal's thread saves it, and then all of it does, in one save. A
    // note another window saved meanwhile is kept before the typed text,
    // and the field says so until its note saves with nothing laid in.
    void typingWaitsForNoSave()
    {
        // A fixture whose journal saves wait in a queue until the test runs them, so the state
        // between typing and saving can be looked at.
        struct HeldSaves : ModelFixture {
            // Shared between the fixture, which runs the tasks, and the services, which queue
            // them.
            std::shared_ptr<ManualTaskRunner> saves = std::make_shared<ManualTaskRunner>();
            AppModelServices services() override
            {
                AppModelServices services = ModelFixture::services();
                services.journalRunner = saves;
                return services;
            }
            void save()
            {
                // A round runs the queued tasks and then delivers the events they posted, and
                // handling those may queue further tasks. Several rounds let such a chain come to
                // its end.
                for (int i = 0; i < 4; ++i) {
                    saves->runAll();
                    QCoreApplication::processEvents();
                }
            }
        } f;
        const Grant grant = TestGrant(camera, QStringLiteral("com.example.Cam")).at(presentApp(f.home, "Cam")).withRank(90);
        AppModel &model = f.startScanned({grant});
        // Runs what the start of the model may have queued, so that only the typing is waiting
        // afterwards.
        f.save();
        model.selection()->setSelectedGrantID(grant.id());
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("highRisk"));
        auto *editor = qobject_cast<QQuickItem *>(ui->named(QStringLiteral("noteEditor")));
        QVERIFY(editor);
        editor->forceActiveFocus();
        for (char key : {'a', 'b', 'c'})
            QTest::keyClick(ui->window(), key);
        ui->settle();
        QCOMPARE(editor->property("text").toString(), QStringLiteral("abc"));
        QCOMPARE(model.journal()->entry(grant).note, QStringLiteral("abc"));
        // Model and screen already hold the note while the file has not even been created, so the
        // typing did not wait for a save.
        QVERIFY(!QFile::exists(f.journalPath()));
        f.save();
        ui->settle();
        QCOMPARE(editor->property("text").toString(), QStringLiteral("abc"));
        QVERIFY(readAll(f.journalPath()).contains("\"note\": \"abc\""));
        QVERIFY(model.journal()->isSaved());
        QVERIFY(!ui->named(QStringLiteral("noteMergedLine")));

        // Another window saves a note; this one types before reading it.
        JournalStore other(f.journalPath());
        // A second store on the same file plays the other window. It loads first, so its edit
        // builds on the saved note abc.
        other.load();
        saveEdit(other, grant, JournalEdit{QStringLiteral("from the other window"), std::nullopt, ReviewDateEdit::leave()});
        // The letter is typed before this window has read the other's change, so both have altered
        // the note since the last common version, and the save has to join them.
        QTest::keyClick(ui->window(), 'd');
        f.save();
        ui->settle();
        // The other window's text comes first, then a blank line, then everything typed here: abc
        // from before and the new d.
        const QString both = QStringLiteral("from the other window\n\nabcd");
        QCOMPARE(model.journal()->entry(grant).note, both);
        QCOMPARE(editor->property("text").toString(), both);
        QVERIFY(ui->named(QStringLiteral("noteMergedLine")));
        // A fresh store reads the file from scratch, so this checks the disk and not what one of
        // the two windows remembers.
        JournalStore saved(f.journalPath());
        saved.load();
        QCOMPARE(saved.entries().value(grant.journalKey()).note, both);

        // The caret stayed where the user was typing, and once the note saves
        // with nothing laid into it the notice goes.
        QTest::keyClick(ui->window(), 'e');
        // The new letter lands at the very end, so the caret moved along with the text when the
        // other note was laid in before it. A caret left at its old offset would have put the
        // letter in the middle.
        f.save();
        ui->settle();
        QCOMPARE(editor->property("text").toString(), both + QStringLiteral("e"));
        QVERIFY(!ui->named(QStringLiteral("noteMergedLine")));

        // The other window saves again, beside a note of another grant; this
        // one, typing nothing, shows it once it reads the file again.
        const Grant elsewhere = TestGrant(screen, QStringLiteral("com.example.Rec"));
        saveEdit(other, elsewhere, JournalEdit{QStringLiteral("kept as it is"), std::nullopt, ReviewDateEdit::leave()});
        // Checking the file goes through the held runner as well, so it needs a round of save()
        // before the model shows anything new.
        model.journal()->reloadIfChanged();
        f.save();
        // Nothing typed here is waiting to be saved, so this text replaces the joined note instead
        // of being added to it.
        saveEdit(other, grant, JournalEdit{QStringLiteral("the other window's last word"), std::nullopt,
                                           ReviewDateEdit::leave()});
        model.journal()->reloadIfChanged();
        f.save();
        ui->settle();
        QCOMPARE(editor->property("text").toString(), QStringLiteral("the other window's last word"));
        QCOMPARE(model.journal()->journalEntries().value(elsewhere.journalKey()).note, QStringLiteral("kept as it is"));
        QCOMPARE(model.journal()->journalError(), std::nullopt);
    }

    void sectionsAndCounts_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("missing");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("note");

        const QString bannerTail = QStringLiteral(
            " takes a few manual steps — macOS doesn't let an app do it for you.");
        // One permission needs the singular throughout (belongs to an app, Removing it) and two
        // the plural (belong to apps, Removing these), so both counts have a row. The removed
        // grant in this row must not bring up the note, which belongs to Recent changes.
        QTest::newRow("needs attention, one")
            << "needsAttention" << 1 << 1
            << "1 permission belongs to an app no longer on this Mac. Removing it" + bannerTail << "";
        QTest::newRow("needs attention, two")
            << "needsAttention" << 2 << 0
            << "2 permissions belong to apps no longer on this Mac. Removing these" + bannerTail << "";
        QTest::newRow("recent changes, one removed")
            << "recentChanges" << 1 << 1 << "" << "1 permission removed since your last review";
        QTest::newRow("recent changes, two removed")
            << "recentChanges" << 0 << 2 << "" << "2 permissions removed since your last review";
        // Both counts are 2 here, yet neither text appears: the section decides, not the numbers.
        QTest::newRow("high risk never") << "highRisk" << 2 << 2 << "" << "";
    }

    void sectionsAndCounts()
    {
        QFETCH(QString, section);
        QFETCH(int, missing);
        QFETCH(int, removed);
        QFETCH(QString, banner);
        QFETCH(QString, note);

        ModelFixture f;
        QList<Grant> grants;
        // The paths lie in the test's home, but no bundle is made there, so each of these apps
        // counts as missing.
        for (int i = 0; i < missing; ++i)
            grants << TestGrant(camera, QStringLiteral("com.example.Gone%1").arg(i)).at(f.home.filePath(QStringLiteral("Applications/Gone%1.app").arg(i))).withRank(90);
        AppModel &model = f.startScanned(grants);
        // Removed grants come from the baseline and not from the scan, so they are described by
        // snapshot entries and have no row in a list.
        QList<GrantSnapshotEntry> gone;
        for (int i = 0; i < removed; ++i)
            gone << GrantSnapshotEntry{QStringLiteral("k%1").arg(i), QStringLiteral("f"), QStringLiteral("Old App"),
                                       QStringLiteral("com.example.old%1").arg(i), QStringLiteral("Camera"),
                                       QStringLiteral("allowed"), std::nullopt};
        f.showBaselineChanges({{}, gone});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, section);
        // The search hides every row; banner and note stay.
        model.selection()->setSearchText(QStringLiteral("nothing matches this"));
        ui->settle();

        // Gives an empty string when there is no banner, so the same line covers the rows that
        // expect none.
        QCOMPARE(textOf(*ui, QStringLiteral("deletedAppsText")), banner);
        QCOMPARE(bool(ui->named(QStringLiteral("removedGrantsNote"))), !note.isEmpty());
        if (!note.isEmpty()) {
            QVERIFY(ui->visibleText(note));
            // Collapsed: the explanation shows, the rows do not.
            QVERIFY(!ui->visibleText(QStringLiteral("com.example.old0")));
            ui->click(ui->visibleText(note));
            QVERIFY(ui->visibleText(QStringLiteral("com.example.old0")));
            QVERIFY(ui->visibleText(QStringLiteral("Camera — Old App")));
        }
        QVERIFY(ui->named(QStringLiteral("emptySelection")));
        if (!banner.isEmpty()) {
            // The link only switches on the help in the model; that flag is what is checked.
            ui->click(ui->visibleText(QStringLiteral("How to remove…")));
            QVERIFY(model.selection()->isShowingCleanupHelp());
        }
    }

    // Thousands of grants can go at once (a store reset, a system update):
    // folded, the note makes no row; open, it makes those in view, keeps to a
    // part of the page so the section's list stays usable, and scrolls by
    // keyboard to the last entry.
    void manyRemovedGrantsScroll_data()
    {
        // The open note may take at most a third of the window, which is about 213 pixels in the
        // small window and 366 in the large one.
        QTest::addColumn<QSize>("size");
        QTest::newRow("smallest window") << QSize(1040, 640);
        QTest::newRow("large window") << QSize(1600, 1100);
    }

    void manyRemovedGrantsScroll()
    {
        QFETCH(QSize, size);
        const int count = 5000;
        ModelFixture f;
        // One grant with a marker gives the section a list of its own, which must stay visible
        // beside the note.
        const Grant changed = TestGrant(camera, QStringLiteral("com.example.Cam")).at(presentApp(f.home, "Cam")).withRank(90);
        AppModel &model = f.startScanned({changed});
        const QMap<QString, GrantChangeKind> markers{{changed.journalKey(), GrantChangeKind::new_}};
        QList<GrantSnapshotEntry> gone;
        for (int i = 0; i < count; ++i)
            gone << GrantSnapshotEntry{QStringLiteral("k%1").arg(i), QStringLiteral("f"), QStringLiteral("Old App %1").arg(i),
                                       QStringLiteral("com.example.old%1").arg(i), QStringLiteral("Camera"),
                                       QStringLiteral("allowed"), std::nullopt};
        const QString longName = QStringLiteral("Очень длинное имя приложения ").repeated(12).trimmed();
        // The second entry gets the long name so that it is made as soon as the note opens, next
        // to a short one to compare heights with.
        gone[1].appName = longName;
        f.showBaselineChanges({markers, gone});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("recentChanges"));
        ui->window()->resize(size);
        ui->frame();

        // Counts the text items that exist, visible or not. That measures how many rows were
        // built, which is what costs time and memory with thousands of entries.
        const auto madeRows = [&] {
            return ui->items([](QQuickItem *item) {
                return item->inherits("QQuickText") && item->property("text").toString().startsWith(QLatin1String("com.example.old"));
            }).size();
        };
        const QString title = QString::number(count) + QStringLiteral(" permissions removed since your last review");
        QVERIFY(ui->visibleText(title));
        QCOMPARE(madeRows(), 0);

        QQuickItem *toggle = ui->named(QStringLiteral("removedGrantsToggle"));
        QVERIFY(toggle);
        // The note is opened by keyboard: focus on the disclosure, then Space.
        toggle->forceActiveFocus();
        ui->key(Qt::Key_Space);
        ui->frame();
        QQuickItem *rows = ui->named(QStringLiteral("removedGrantsRows"));
        QVERIFY(rows);
        QVERIFY(ui->visibleText(QStringLiteral("com.example.old0")));
        QVERIFY(madeRows() > 1);
        // A long name wraps inside the note.
        QQuickItem *shortRow = ui->visibleText(QStringLiteral("Camera — Old App 0"));
        QQuickItem *longRow = ui->visibleText(QStringLiteral("Camera — ") + longName);
        QVERIFY(shortRow && longRow);
        QVERIFY(longRow->height() > shortRow->height());
        // The right edge of the name, in the coordinates of the note, must not pass its width;
        // being higher alone would not show that the text stays inside.
        QVERIFY(longRow->mapToItem(rows, QPointF(longRow->width(), 0)).x() <= rows->width());
        QVERIFY(madeRows() < 200);
        // The section's own list keeps most of the page.
        QVERIFY(rows->height() <= ui->window()->height() / 3.0);
        QQuickItem *split = ui->named(QStringLiteral("grantSplit"));
        QVERIFY(split);
        QVERIFY(split->height() > rows->height());
        QQuickItem *row = ui->named(QStringLiteral("grantRow-") + changed.id());
        QVERIFY(row);
        // The bottom of the grant's row must still lie within the window while the note is open.
        QVERIFY(row->mapToScene(QPointF(0, row->height())).y() <= ui->window()->height());

        // Tab from the disclosure reaches the list, and End shows the last entry.
        ui->key(Qt::Key_Tab);
        QCOMPARE(ui->window()->activeFocusItem(), rows);
        // Goes back and forth once, so the list is shown to be a proper stop in the tab order in
        // both directions and not a trap for the focus.
        QTest::keyClick(ui->window(), Qt::Key_Backtab);
        ui->settle();
        QCOMPARE(ui->window()->activeFocusItem(), toggle);
        ui->key(Qt::Key_Tab);
        QCOMPARE(ui->window()->activeFocusItem(), rows);
        // Makes sure that the last entry is not there yet, so that finding it afterwards is the
        // work of the End key.
        QVERIFY(!ui->visibleText(QStringLiteral("com.example.old%1").arg(count - 1)));
        ui->key(Qt::Key_End);
        ui->frame();
        QVERIFY(ui->visibleText(QStringLiteral("com.example.old%1").arg(count - 1)));
        QVERIFY(ui->visibleText(QStringLiteral("Camera — Old App %1").arg(count - 1)));
        // After the jump to the end the rows passed over must not pile up; the same limit holds as
        // at the top.
        QVERIFY(madeRows() < 200);

        // Folded again, the rows are gone.
        toggle->forceActiveFocus();
        ui->key(Qt::Key_Space);
        ui->frame();
        QCOMPARE(madeRows(), 0);
    }

    void emptyTexts_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("text");
        QTest::newRow("recent") << "recentChanges" << "No changes since your last review.";
        QTest::newRow("attention") << "needsAttention"
                                   << "Nothing needs attention right now.\n\nThings worth a second look collect "
                                      "here — for example, an app that was removed but still holds a permission.";
        QTest::newRow("high risk") << "highRisk" << "No high-risk permissions are granted.";
    }

    void emptyTexts()
    {
        QFETCH(QString, section);
        QFETCH(QString, text);
        ModelFixture f;
        // Started without grants, so each section is empty from the first frame.
        AppModel &model = f.startScanned();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, section);
        QCOMPARE(textOf(*ui, QStringLiteral("emptySelection")), text);
        // An empty section has neither list nor pane, only the sentence; detailPane adds a second
        // grant for that reason.
        QVERIFY(!ui->named(QStringLiteral("grantSplit")));
    }

    // Rows show their badges, and the selection is one for the window.
    void rowsAndSelectionAcrossSections()
    {
        ModelFixture f;
        const Grant due = TestGrant(camera, QStringLiteral("com.example.Due")).at(presentApp(f.home, "Due")).withRank(90);
        const Grant later = TestGrant(screen, QStringLiteral("com.example.Later")).at(presentApp(f.home, "Later")).withRank(90);
        Grant plain = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.Plain")).at(presentApp(f.home, "Plain")).withRank(90);
        // A slightly lower rank than the other two, still high enough for High risk. This grant
        // gets no review date and must show no badge.
        plain.riskRank = 85;
        AppModel &model = f.startScanned({due, later, plain});
        // Today (at another time of day) is due; tomorrow is not.
        model.journal()->updateReviewDate(QDateTime(QDate(2026, 3, 10), QTime(0, 0)), due.id());
        // The clock stands on 10 March 2026. Days are compared, not hours: midnight at the start
        // of that day is due, while 23:00 on the next day is later.
        model.journal()->updateReviewDate(QDateTime(QDate(2026, 3, 11), QTime(23, 0)), later.id());
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("highRisk"));
        QCOMPARE(visibleStateBadges(*ui), (QStringList{"Review due", "Review later"}));

        ui->click(ui->named(QStringLiteral("grantRow-") + plain.id()));
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(plain.id()));
        QVERIFY(ui->named(QStringLiteral("grantRow-") + plain.id())->property("selected").toBool());
        // Control-click on the chosen row clears the selection; the pane says so.
        QQuickItem *chosen = ui->named(QStringLiteral("grantRow-") + plain.id());
        // The same row is clicked again with Control held, which takes the selection away instead
        // of setting it anew.
        QTest::mouseClick(ui->window(), Qt::LeftButton, Qt::ControlModifier,
                          chosen->mapToScene(QPointF(chosen->width() / 2, chosen->height() / 2)).toPoint());
        ui->settle();
        QCOMPARE(model.selection()->selectedGrantID(), std::nullopt);
        QVERIFY(ui->visibleText(QStringLiteral("No selection")));
        // Selected again, since the next step needs a selection to carry over to another section.
        ui->click(chosen);

        // Needs attention lists the due grant only; the pane still shows the selection.
        showSection(model, ui, QStringLiteral("needsAttention"));
        QVERIFY(ui->named(QStringLiteral("grantRow-") + due.id()));
        QVERIFY(!ui->named(QStringLiteral("grantRow-") + plain.id()));
        // The pane follows the selection held by the model, which changing the section does not
        // touch, even though this grant has no row here.
        QCOMPARE(textOf(*ui, QStringLiteral("detailAppName")), QStringLiteral("com.example.Plain"));
    }
};

// Supplies main() with an application object and runs the slots. The class with Q_OBJECT is
// defined in this source file and not in a header, so the generated meta-object code has to be
// included after it.
QTEST_MAIN(GrantViewsTest)
#include "tst_grantviews.moc"
