/*
 * Tests what ExtensionScanner reports for a made-up Mac disk tree. The tests write bundles and
 * property lists below a fixture root, hand the scanner that root's folders instead of the
 * system's, and compare the resulting InstalledExtension rows with expected ones. Single steps
 * (owner, extension point, user folder, registry lines, Dock tiles, Spotlight) are tested alone
 * first; the last tests run whole scans, with scripts posing as the command line tools. The paths
 * shared by the helpers are set anew before every test row, so helpers that use them work only
 * inside a running test.
 */
#include "BundleBuilder.h"
#include "BundleInfo.h"
#include "ExtensionPrinting.h"
#include "ExtensionScanner.h"
#include "FakePlatform.h"
#include "FakeTool.h"
#include "FileAge.h"
#include "PropertyList.h"
#include "TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>

using namespace qm;
using namespace qm::test;

namespace {

// Gives just the nested dictionary an Info.plist needs to declare its extension point. It is a
// plain map, so tests can also merge it into other entries or wrap it in a list.
QVariantMap extensionInfo(const QString &point)
{
    return {{QStringLiteral("NSExtension"), QVariantMap{{QStringLiteral("NSExtensionPointIdentifier"), point}}}};
}

// Lets a text column of a data table express "no value": "-" becomes nullopt, while an empty text
// stays a present, empty value.
std::optional<QString> opt(const QString &text)
{
    if (text == QLatin1String("-"))
        return std::nullopt;
    return text;
}

// One pluginkit line as the registry prints it.
QString registryLine(const QString &flag, const QString &bundleID, const QString &path)
{
    // All three values go into one arg() call, which fills the places in a single pass, so a path
    // that happens to contain "%1" would not be expanded again.
    return QStringLiteral("%1    %2(1.0)\t00000000-0000-0000-0000-000000000000\t2024-05-01 10:00:00 +0000\t%3")
        .arg(flag, bundleID, path);
}

} // namespace

// Every member path hangs below m_root, which itself lies inside the TestHome.
class ExtensionScannerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    QString m_root; // stands in for "/"
    QString m_apps; // /Applications
    QString m_userHome; // the user's home folder
    QString m_userApps; // ~/Applications
    // Starts out empty, so a scan finds no tool at all unless the test writes one here first.
    QString m_tools;

    // Names tool files whether or not they exist. Tests rely on that: a missing file here is how
    // an absent tool is played.
    ExtensionScannerOptions options() const
    {
        ExtensionScannerOptions o;
        o.pluginkitPath = m_tools + QStringLiteral("/pluginkit");
        o.systemExtensionsCtlPath = m_tools + QStringLiteral("/systemextensionsctl");
        o.defaultsPath = m_tools + QStringLiteral("/defaults");
        o.applicationsDirectory = m_apps;
        o.spotlightDirectory = m_root + QStringLiteral("/Library/Spotlight");
        return o;
    }

    // Each call builds a new scanner, so nothing learned by one call's scanner reaches the next.
    // That makes it the yardstick for the scanner that keeps facts between scans.
    ExtensionScanner scanner(std::shared_ptr<const ToolRunner> runner = nullptr) const
    {
        // Twenty seconds leave room for a slow machine; a test with a tool that hangs passes its
        // own runner with a shorter limit.
        if (!runner)
            runner = std::make_shared<LinuxToolRunner>(LinuxToolRunner::Limits{std::chrono::seconds(20)});
        return ExtensionScanner(options(), runner, std::make_shared<FakePaths>(m_userHome, m_userHome + "/support"));
    }

    // Scans that count the Info.plist files they read.
    ExtensionScanner countingScanner(std::shared_ptr<std::atomic<int>> reads) const
    {
        // The lambda holds its own copy of the shared pointer, so the counter lives as long as the
        // scanner does, and the atomic keeps the count right should plists be read on several
        // threads. There is no tool runner, so results match scanner() only while m_tools is
        // empty.
        return ExtensionScanner(options(), nullptr, std::make_shared<FakePaths>(m_userHome, m_userHome + "/support"),
            [reads](const QString &bundle) {
                ++*reads;
                return BundleInfo::readInfoPlist(bundle);
            });
    }

    // Whatever below the fixture root was written lately is set back a
    // minute, as in a home nobody touched since; the rest is left alone, its
    // status-change time too.
    void ageRecent() const
    {
        // Links are listed but not descended into; a link's target gets its turn only because it,
        // too, lies below the root. The root folder itself is not visited.
        QDirIterator it(m_root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The 30 seconds make a second call harmless: an entry set back by the first call is
            // at least 60 seconds old and is skipped. Touching it again would move its
            // status-change time and make an unchanged file look changed. A failed check leaves
            // only this helper, not the calling test.
            if (QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) < 30)
                QVERIFY(ageFolder(path));
        }
    }

    // An empty path stays empty instead of turning into the root folder with a slash.
    QString at(const QString &relative) const { return relative.isEmpty() ? QString() : m_root + '/' + relative; }

    QString appex(const QString &folder, const QString &name, const QString &bundleID, const QString &point)
    {
        return makeBundle(folder, name, bundleID, extensionInfo(point));
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so every row
    // starts from a new tree and must build all it needs.
    void init()
    {
        // Has to come first, since every other path is derived from this object's folder.
        m_home = std::make_unique<TestHome>();
        m_root = m_home->filePath(QStringLiteral("mac"));
        m_apps = m_root + QStringLiteral("/Applications");
        m_userHome = m_root + QStringLiteral("/Users/me");
        m_userApps = m_userHome + QStringLiteral("/Applications");
        m_tools = m_root + QStringLiteral("/tools");
        // Only these two folders exist at the start. The user's Applications folder appears when a
        // test puts a bundle there, so tests without one also cover its absence.
        QDir().mkpath(m_apps);
        QDir().mkpath(m_tools);
    }
    // Qt Test calls this even after a failed check, so no row's TestHome lives on into the next.
    void cleanup() { m_home.reset(); }

    void owners_data()
    {
        QTest::addColumn<QString>("path"); // under the fixture root
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("appPath"); // "-": none
        QTest::addColumn<QString>("bundleID"); // "-": none
        // Two .app folders enclose the extension, and the deeper one has to win: Inner, not Outer.
        QTest::newRow("innermost app")
            << "Applications/Outer.app/Contents/Library/LoginItems/Inner.app/Contents/PlugIns/X.appex"
            << "com.example.x"
            << "Inner"
            << "Applications/Outer.app/Contents/Library/LoginItems/Inner.app"
            << "com.example.inner";
        // The owner keeps its name and path when its Info.plist has no identifier; only bundleID
        // is left without a value.
        QTest::newRow("app without identifier") << "Applications/NoId.app/Contents/PlugIns/X.appex"
                                                << "com.example.x"
                                                << "NoId"
                                                << "Applications/NoId.app"
                                                << "-";
        // Gone.app is never created, so name and path have to come from the text of the path
        // alone.
        QTest::newRow("app that is not there") << "Applications/Gone.app/Contents/PlugIns/X.appex"
                                               << "com.example.x"
                                               << "Gone"
                                               << "Applications/Gone.app"
                                               << "-";
        // With no enclosing app, the extension's own plist supplies the name. This bundle carries
        // a display name and a bundle name, and the display name comes first.
        QTest::newRow("own display name") << "Library/Ext/Shown.appex"
                                          << "com.example.shown"
                                          << "Shown Name"
                                          << "-"
                                          << "-";
        // CFBundleDisplayName holds the number 7 here. It has to be passed over, not turned into
        // the text "7".
        QTest::newRow("bundle name when display name is no text") << "Library/Ext/Named.appex"
                                                                  << "com.example.named"
                                                                  << "Bundle Name"
                                                                  << "-"
                                                                  << "-";
        // The bundle declares com.example.declared, but the name comes from the fallback: the
        // piece after the last dot of com.example.Bare.
        QTest::newRow("no names: last piece of the fallback") << "Library/Ext/Bare.appex"
                                                              << "com.example.Bare"
                                                              << "Bare"
                                                              << "-"
                                                              << "-";
        QTest::newRow("fallback without dots") << "Library/Ext/Bare.appex"
                                               << "Bare"
                                               << "Bare"
                                               << "-"
                                               << "-";
        // Tells the fallback apart from the folder name, which the two rows before cannot do, as
        // both would give "Bare". After the last dot of "com.example." nothing is left, so the
        // name is empty.
        QTest::newRow("fallback ending in a dot") << "Library/Ext/Bare.appex"
                                                  << "com.example."
                                                  << ""
                                                  << "-"
                                                  << "-";
        QTest::newRow("no bundle at all") << "Library/Ext/Missing.appex"
                                          << "com.example.Missing"
                                          << "Missing"
                                          << "-"
                                          << "-";
    }
    // Creates the bundles of all rows each time and then looks up just one. The rows for Gone.app
    // and Missing.appex depend on those two not being created here.
    void owners()
    {
        QFETCH(QString, path);
        QFETCH(QString, fallback);
        QFETCH(QString, name);
        QFETCH(QString, appPath);
        QFETCH(QString, bundleID);
        const QString loginItems = m_apps + QStringLiteral("/Outer.app/Contents/Library/LoginItems");
        makeBundle(m_apps, QStringLiteral("Outer.app"), QStringLiteral("com.example.outer"));
        makeBundle(loginItems, QStringLiteral("Inner.app"), QStringLiteral("com.example.inner"));
        appex(loginItems + QStringLiteral("/Inner.app/Contents/PlugIns"), QStringLiteral("X.appex"), "com.example.x",
            "p");
        makeBundle(m_apps, QStringLiteral("NoId.app"));
        const QString ext = at(QStringLiteral("Library/Ext"));
        makeBundle(ext, QStringLiteral("Shown.appex"), {},
            {{"CFBundleDisplayName", "Shown Name"}, {"CFBundleName", "Shown Bundle"}});
        makeBundle(
            ext, QStringLiteral("Named.appex"), {}, {{"CFBundleDisplayName", 7}, {"CFBundleName", "Bundle Name"}});
        makeBundle(ext, QStringLiteral("Bare.appex"), QStringLiteral("com.example.declared"));

        const ExtensionScanner::Owner owner = ExtensionScanner::resolveOwner(at(path), fallback);
        QCOMPARE(owner.name, name);
        // opt() does not fit here, because a present path still has to be moved below the fixture
        // root by at().
        QCOMPARE(owner.appPath, appPath == QLatin1String("-") ? std::nullopt : std::optional<QString>(at(appPath)));
        QCOMPARE(owner.bundleID, opt(bundleID));
    }

    void ownerPathIsRebuiltFromComponents()
    {
        makeBundle(m_apps, QStringLiteral("Editor.app"), QStringLiteral("com.example.editor"));
        // The doubled slashes and the slash at the end must not show up in the result: appPath has
        // to equal the plain m_apps + "/Editor.app", or the same app could get two different row
        // ids. The fallback "x" goes unused, as an app encloses the extension.
        const auto owner = ExtensionScanner::resolveOwner(
            m_apps + QStringLiteral("//Editor.app//Contents/PlugIns/X.appex/"), QStringLiteral("x"));
        QCOMPARE(owner, (ExtensionScanner::Owner{QStringLiteral("Editor"), m_apps + QStringLiteral("/Editor.app"),
                            QStringLiteral("com.example.editor")}));
    }

    void extensionPoints_data()
    {
        QTest::addColumn<QVariant>("info"); // invalid: no Info.plist
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QString>("point"); // "-": none
        // The base for the variants below. Its point differs from the one under NSExtension, so
        // the result shows which of the two dictionaries was read.
        const QVariantMap ex{
            {"EXAppExtensionAttributes", QVariantMap{{"EXExtensionPointIdentifier", "com.example.ex"}}}};
        QVariantMap both = ex;
        // Merges the map's entries, so this plist ends up with both dictionaries.
        both.insert(extensionInfo(QStringLiteral("com.example.ns")));
        // Here NSExtension is a bare text instead of a dictionary. The lookup has to move on to
        // the EX attributes, not stop without a point.
        QVariantMap wrongNs = ex;
        wrongNs.insert("NSExtension", "com.example.ns");
        // The dictionary has the right shape but its identifier is the number 3, which also has to
        // lead on to the EX attributes.
        QVariantMap wrongPoint = ex;
        wrongPoint.insert("NSExtension", QVariantMap{{"NSExtensionPointIdentifier", 3}});

        QTest::newRow("NSExtension") << QVariant(extensionInfo("com.example.ns")) << false << "com.example.ns";
        QTest::newRow("binary property list") << QVariant(extensionInfo("com.example.ns")) << true << "com.example.ns";
        QTest::newRow("EX attributes") << QVariant(ex) << false << "com.example.ex";
        QTest::newRow("NSExtension first") << QVariant(both) << false << "com.example.ns";
        QTest::newRow("NSExtension not a dictionary") << QVariant(wrongNs) << false << "com.example.ex";
        QTest::newRow("point not text") << QVariant(wrongPoint) << false << "com.example.ex";
        QTest::newRow("neither") << QVariant(QVariantMap{{"CFBundleName", "X"}}) << false << "-";
        // The list holds a dictionary that would be valid by itself, so a reader that looked
        // inside the list would wrongly find com.example.ns.
        QTest::newRow("top level not a dictionary")
            << QVariant(QVariantList{extensionInfo("com.example.ns")}) << false << "-";
        QTest::newRow("no Info.plist") << QVariant() << false << "-";
    }
    void extensionPoints()
    {
        QFETCH(QVariant, info);
        QFETCH(bool, binary);
        QFETCH(QString, point);
        const QString bundle = m_root + QStringLiteral("/X.appex");
        QDir().mkpath(bundle + QStringLiteral("/Contents"));
        // An invalid QVariant skips the write. The Contents folder is there all the same, so that
        // row covers a missing file, not a missing bundle.
        if (info.isValid())
            QVERIFY(writePlist(bundle + QStringLiteral("/Contents/Info.plist"), info,
                binary ? PlistFormat::binary : PlistFormat::xml));
        QCOMPARE(ExtensionScanner::extensionPoint(bundle), opt(point));
    }

    void userAppFolders_data()
    {
        // None of the extensions named here is created, so the answer has to come from the path
        // alone.
        QTest::addColumn<QString>("path"); // "~" stands for the user's home
        QTest::addColumn<bool>("isUserApp");
        QTest::newRow("in an app in Applications") << "Applications/Foo.app/Contents/PlugIns/Bar.appex" << true;
        QTest::newRow("any depth") << "Applications/Utilities/Foo.app/Contents/PlugIns/Bar.appex" << true;
        QTest::newRow("home Applications") << "~/Applications/Foo.app/Contents/PlugIns/Bar.appex" << true;
        // The folder itself is not inside an app; something has to lie below it.
        QTest::newRow("the folder alone") << "Applications" << false;
        QTest::newRow("home folder alone") << "~/Applications" << false;
        QTest::newRow("letter case") << "applications/Foo.app/Contents/PlugIns/Bar.appex" << false;
        QTest::newRow("system apps") << "System/Applications/Foo.app/Contents/PlugIns/Bar.appex" << false;
        // The text begins with "Applications" too, so comparing prefixes without the slash behind
        // the folder name would wrongly accept it.
        QTest::newRow("similar name") << "ApplicationsOld/Foo.app/Contents/PlugIns/Bar.appex" << false;
        QTest::newRow("library") << "Library/QuickLook/Bar.appex" << false;
    }
    void userAppFolders()
    {
        QFETCH(QString, path);
        QFETCH(bool, isUserApp);
        // mid(1) drops the "~" but keeps the slash: "~/Applications" becomes m_userHome +
        // "/Applications".
        const QString full = path.startsWith('~') ? m_userHome + path.mid(1) : at(path);
        QCOMPARE(scanner().isUserApp(full), isUserApp);
    }

    // Feeds one listing with every case at once and compares complete rows. Extensions left out
    // are as much part of the test as those kept, since a surplus row makes the lists differ.
    void pluginRegistry()
    {
        const QString ql = QStringLiteral("com.apple.quicklook.preview");
        const QString viewer = makeBundle(m_apps, QStringLiteral("Viewer.app"), QStringLiteral("com.example.viewer"));
        const QString q1 = appex(viewer + "/Contents/PlugIns", "Q1.appex", "com.example.viewer.q1", ql);
        const QString q2 = appex(viewer + "/Contents/PlugIns", "Q2.appex", "com.example.viewer.q2", ql);
        const QString widget
            = appex(viewer + "/Contents/PlugIns", "W.appex", "com.example.viewer.w", "com.apple.widgetkit-extension");
        const QString util = makeBundle(m_apps + "/Utilities", "Util.app", "com.example.util");
        const QString utilQl = appex(util + "/Contents/PlugIns", "Q.appex", "com.example.util.q", ql);
        const QString homeApp = makeBundle(m_userApps, "Home.app", "com.example.home");
        const QString homeQl = appex(homeApp + "/Contents/PlugIns", "Q.appex", "com.example.home.q", ql);
        // This extension and the framework's lie outside both Applications folders. They have the
        // same Quick Look point as the kept ones, so their place alone rules them out.
        const QString sysApp = makeBundle(at("System/Applications"), "Sys.app", "com.example.sys");
        const QString sysQl = appex(sysApp + "/Contents/PlugIns", "Q.appex", "com.example.sys.q", ql);
        const QString frameworkQl
            = appex(at("System/Library/Frameworks/F.framework/PlugIns"), "Q.appex", "com.example.f.q", ql);
        // Has no identifier, which is why its row below expects no parent. The two extensions with
        // com.apple identifiers in it yield no row, even though the app lies in Applications;
        // com.example.fp, with the same point as one of them, does.
        const QString cloud = makeBundle(m_apps, "Cloud.app");
        const QString appleFp
            = appex(cloud + "/Contents/PlugIns", "A.appex", "com.apple.fp", "com.apple.fileprovider-nonui");
        const QString appleSync
            = appex(cloud + "/Contents/PlugIns", "S.appex", "com.apple.sync", "com.apple.FinderSync");
        const QString ownFp
            = appex(cloud + "/Contents/PlugIns", "F.appex", "com.example.fp", "com.apple.fileprovider-nonui");
        // Built without appex(), since that writes NSExtension and this point must come from the
        // EX attributes. It lies outside the Applications folders and is still expected, unlike
        // the Quick Look extensions in such places.
        const QString tunnel = makeBundle(at("Library/Ext"), "T.appex", {},
            {{"EXAppExtensionAttributes",
                QVariantMap{{"EXExtensionPointIdentifier", "com.apple.networkextension.dns-proxy"}}}});
        const QString share = appex(makeBundle(m_apps, "Share.app", "com.example.share") + "/Contents/PlugIns",
            "S.appex", "com.example.share.s", "com.apple.share-services");
        // This path is listed in the registry but never created, so no extension point can be read
        // and no row may result.
        const QString noInfo = m_apps + "/Viewer.app/Contents/PlugIns/None.appex";

        // Two pairs share one app and label, and each pair folds into one row. For Viewer the
        // disabled q1 comes first and the enabled q2 still wins; for Share the enabled line comes
        // first and the disabled one must not replace it. Taking simply the first or the last line
        // would fail one of them. The blank line and the CRLF endings have to be tolerated.
        const QString output = QStringList{
            registryLine("-", "com.example.viewer.q1", q1),
            registryLine("+", "com.example.viewer.q2", q2),
            registryLine("+", "com.example.viewer.w", widget),
            registryLine("+", "com.example.util.q", utilQl),
            registryLine("+", "com.example.home.q", homeQl),
            registryLine("+", "com.example.sys.q", sysQl),
            registryLine("+", "com.example.f.q", frameworkQl),
            registryLine("+", "com.apple.fp", appleFp),
            registryLine("+", "com.apple.sync", appleSync),
            registryLine("-", "com.example.fp", ownFp),
            registryLine("+", "com.example.tunnel", tunnel),
            registryLine("+", "com.example.share.s", share),
            QString(),
            registryLine("-", "com.example.share.s", share),
            registryLine("+", "com.example.none", noInfo),
        }.join(QStringLiteral("\r\n"));

        const auto row = [](const QString &label, std::int64_t order, const QString &bundleID, const QString &name,
                             const std::optional<QString> &app, const std::optional<QString> &parent, bool enabled,
                             const QString &path) {
            // The id joins the label with the app's path, or with the bundle identifier when there
            // is no app: the tunnel becomes "Network Extensions|com.example.tunnel". This is what
            // makes two extensions of one app share a row.
            return InstalledExtension{
                label + '|' + app.value_or(bundleID), bundleID, name, label, order, app, parent, enabled, path};
        };
        // Rows stand in the order their ids first appear in the listing, not by order number: 10,
        // 10, 10, 5, 8, 11. A disabled extension with no enabled partner, such as com.example.fp,
        // is kept as disabled.
        const QList<InstalledExtension> expected{
            row("Quick Look", 10, "com.example.viewer.q2", "Viewer", viewer, "com.example.viewer", true, q2),
            row("Quick Look", 10, "com.example.util.q", "Util", util, "com.example.util", true, utilQl),
            row("Quick Look", 10, "com.example.home.q", "Home", homeApp, "com.example.home", true, homeQl),
            row("File Providers", 5, "com.example.fp", "Cloud", cloud, std::nullopt, false, ownFp),
            row("Network Extensions", 8, "com.example.tunnel", "tunnel", std::nullopt, std::nullopt, true, tunnel),
            row("Sharing", 11, "com.example.share.s", "Share", m_apps + "/Share.app", "com.example.share", true, share),
        };
        QCOMPARE(scanner().pluginRegistryRows(output), expected);
    }

    void dockTiles()
    {
        const QVariantMap tile{{"NSDockTilePlugIn", "Tile.docktileplugin"}};
        makeBundle(m_apps, "Clock.app", "com.example.clock", tile);
        // Covers two things: an empty NSDockTilePlugIn still counts as a tile, and the identifier
        // 42 is not text, so the app's path takes its place in both bundleID and parent.
        makeBundle(m_apps, "Odd.app", {}, {{"NSDockTilePlugIn", ""}, {"CFBundleIdentifier", 42}});
        makeBundle(m_apps, "Plain.app", "com.example.plain");
        // Neither this app nor Deep.app below is expected: the .app ending is matched with its
        // letter case, and subfolders of Applications are not searched for Dock tiles.
        makeBundle(m_apps, "Upper.APP", "com.example.upper", tile);
        makeBundle(m_apps + "/Utilities", "Deep.app", "com.example.deep", tile);
        // A plist cut off in the middle of a key must only cost this app its row, not the whole
        // scan.
        QVERIFY(writeFile(m_apps + "/Broken.app/Contents/Info.plist", "<plist><dict><key>NSDockTilePlugIn"));
        // Same identifier as the Clock.app in the other folder, yet both get a row, because the id
        // is built from the path. The tile's value is an empty dictionary, so having the key is
        // enough.
        makeBundle(
            m_userApps, "Clock.app", "com.example.clock", {{"NSDockTilePlugIn", QVariantMap{}}}, PlistFormat::binary);
        // Names as the disk has them, decomposed or not Latin at all.
        const QString cafe = QString::fromUtf8("Cafe\u0301.app");
        const QString tokei = QString::fromUtf8("\u6642\u8a08.app");
        makeBundle(m_apps, cafe, "com.example.cafe", tile);
        makeBundle(m_userApps, tokei, "com.example.tokei", tile);

        const auto row = [](const QString &app, const QString &bundleID, const QString &name) {
            return InstalledExtension{
                "Dock Tiles|" + app, bundleID, name, "Dock Tiles", 3, app, bundleID, true, QString()};
        };
        // The rows of /Applications come before those of the user's folder, and within each folder
        // they are sorted by name.
        QCOMPARE(scanner().scanDockTiles(),
            (QList<InstalledExtension>{row(m_apps + "/" + cafe, "com.example.cafe", QString::fromUtf8("Cafe\u0301")),
                row(m_apps + "/Clock.app", "com.example.clock", "Clock"),
                row(m_apps + "/Odd.app", m_apps + "/Odd.app", "Odd"),
                row(m_userApps + "/Clock.app", "com.example.clock", "Clock"),
                row(m_userApps + "/" + tokei, "com.example.tokei", QString::fromUtf8("\u6642\u8a08"))}));
    }

    void spotlightImporters()
    {
        const QString multi = makeBundle(m_apps, "Multi.app", "com.example.multi");
        makeBundle(multi + "/Contents/Library/Spotlight", "A.mdimporter", "com.example.a");
        // Two importers in one app give one row, and its path is that of the last by name, B. The
        // row takes its identifier and name from the app, not from either importer.
        const QString later = makeBundle(multi + "/Contents/Library/Spotlight", "B.mdimporter", "com.example.b");
        QVERIFY(touchFile(multi + "/Contents/Library/Spotlight/Notes.txt"));
        const QString noId = makeBundle(m_apps, "NoId.app");
        // The app has no identifier, so the row uses the importer's file name without its ending,
        // "Own.Importer". The name still comes from the app.
        const QString noIdImporter = makeBundle(noId + "/Contents/Library/Spotlight", "Own.Importer.mdimporter");
        makeBundle(m_apps, "Empty.app", "com.example.empty");
        // Expected to give no row: importers are looked up in apps directly inside an Applications
        // folder, not in those of a subfolder.
        const QString util = makeBundle(m_apps + "/Utilities", "Util.app", "com.example.util");
        makeBundle(util + "/Contents/Library/Spotlight", "U.mdimporter", "com.example.u");
        const QString homeApp = makeBundle(m_userApps, "Home.app", "com.example.home");
        const QString homeImporter = makeBundle(homeApp + "/Contents/Library/Spotlight", "H.mdimporter");
        const QString library = options().spotlightDirectory;
        const QString dotted = makeBundle(library, "com.example.Dotted.mdimporter");
        // The identifier declared here is not what the row shows. For importers outside apps it
        // comes from the file name, "Named", while the plist does supply the name.
        const QString named
            = makeBundle(library, "Named.mdimporter", "com.example.named", {{"CFBundleName", "Named Importer"}});
        makeBundle(library, "Other.bundle");
        // Has the same file name as the importer in the other library folder. Both rows stay, as
        // their ids contain the full path.
        const QString homeDotted = makeBundle(m_userHome + "/Library/Spotlight", "com.example.Dotted.mdimporter");

        const auto row = [](const QString &owner, const QString &bundleID, const QString &name,
                             const std::optional<QString> &app, const std::optional<QString> &parent,
                             const QString &path) {
            return InstalledExtension{"Spotlight|" + owner, bundleID, name, "Spotlight", 12, app, parent, true, path};
        };
        // Named comes before com.example.Dotted because file names are compared with letter case,
        // and "N" (78) is below "c" (99).
        QCOMPARE(scanner().scanSpotlightImporters(),
            (QList<InstalledExtension>{
                row(multi, "com.example.multi", "Multi", multi, "com.example.multi", later),
                row(noId, "Own.Importer", "NoId", noId, std::nullopt, noIdImporter),
                row(homeApp, "com.example.home", "Home", homeApp, "com.example.home", homeImporter),
                row(named, "Named", "Named Importer", std::nullopt, std::nullopt, named),
                row(dotted, "com.example.Dotted", "Dotted", std::nullopt, std::nullopt, dotted),
                row(homeDotted, "com.example.Dotted", "Dotted", std::nullopt, std::nullopt, homeDotted),
            }));
    }

    void missingFoldersGiveNoRows()
    {
        // No apps, no Spotlight folders, no tools: nothing, and no failure.
        QDir(m_apps).removeRecursively();
        QCOMPARE(scanner().scan(), QList<InstalledExtension>{});
    }

    // A scanner that keeps Info.plist facts between scans finds what a fresh
    // one finds after each kind of change, also one that leaves size and
    // modification time as they were; an untouched home reads no plist.
    void keptInfoFollowsChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("unchanged") << "unchanged";
        QTest::newRow("rewritten in place, same size and time") << "rewritten";
        QTest::newRow("tile added to an app") << "tile added";
        QTest::newRow("app added") << "app added";
        QTest::newRow("app removed") << "app removed";
        QTest::newRow("app replaced by another folder, same size and time") << "app replaced";
        QTest::newRow("importer added inside an app") << "importer added";
        QTest::newRow("importer removed from an app") << "importer removed";
        QTest::newRow("app is a link, its target rewritten in place") << "linked app rewritten";
    }
    void keptInfoFollowsChanges()
    {
        QFETCH(QString, change);
        const QVariantMap tile{{"NSDockTilePlugIn", "Tile.docktileplugin"}};
        const QString clock = makeBundle(m_userApps, "Clock.app", "com.example.clock", tile);
        makeBundle(m_userApps, "Plain.app", "com.example.plain");
        const QString multi = makeBundle(m_apps, "Multi.app", "com.example.multi");
        makeBundle(multi + "/Contents/Library/Spotlight", "A.mdimporter", "com.example.a");
        // Lies outside both Applications folders, so a scan can reach it only through the link
        // made next.
        const QString linked = makeBundle(m_root + "/Elsewhere", "Linked.app", "com.example.linked", tile);
        QVERIFY(QFile::link(linked, m_userApps + "/Linked.app"));
        // Must run before the first scan: the unchanged row below demands that a scan of settled
        // files reads nothing.
        ageRecent();

        auto reads = std::make_shared<std::atomic<int>>(0);
        // The same object does the scans before and after the change, so whatever it keeps carries
        // over from one to the other.
        const ExtensionScanner kept = countingScanner(reads);
        const QList<InstalledExtension> before = kept.scan();
        // The three are the tiles of Clock and Linked and the importer of Multi; Plain has
        // neither.
        QCOMPARE(before.size(), 3);
        // Proves that the counter is wired up. Without this, a count of zero after the second scan
        // would say nothing.
        QVERIFY(*reads > 0);

        const QString clockInfo = (change == "linked app rewritten" ? linked : clock) + "/Contents/Info.plist";
        struct stat old {};
        // Taken before any change, because its modification time is put back after the rewrite.
        QCOMPARE(::stat(QFile::encodeName(clockInfo).constData(), &old), 0);
        // Same bytes but one letter, same modification time: only the status-change time moves.
        const auto sameSizeAndTime = [&] {
            // A failed check in here returns from the lambda only, and the test carries on.
            QFile file(clockInfo);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray bytes = file.readAll();
            file.close();
            const QByteArray id = change == "linked app rewritten" ? "com.example.linked" : "com.example.clock";
            QVERIFY(bytes.contains(id));
            // Swaps the last letter, so com.example.clock becomes com.example.clocx, 17 characters
            // before and after. With the length unchanged, the write covers the old contents
            // exactly and leaves no remainder.
            bytes.replace(id, id.chopped(1) + 'x');
            QVERIFY(file.open(QIODevice::ReadWrite)); // in place: the file keeps its inode
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
            file.close();
            // Has to follow close(), since flushing the written bytes would set a new modification
            // time. The first entry leaves the access time alone, the second restores the old
            // modification time; the call itself moves the status-change time.
            const timespec times[2] = {{0, UTIME_OMIT}, old.st_mtim};
            QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(clockInfo).constData(), times, 0), 0);
        };
        if (change == "rewritten") {
            sameSizeAndTime();
        } else if (change == "tile added") {
            makeBundle(m_userApps, "Plain.app", "com.example.plain", tile);
        } else if (change == "app added") {
            makeBundle(m_userApps, "Second.app", "com.example.second", tile);
        } else if (change == "app removed") {
            QVERIFY(QDir(clock).removeRecursively());
        } else if (change == "app replaced") {
            // The old folder is moved aside and deleted only after the new one exists, so the new
            // one cannot be given the same inode number. Old.app must then go, as its tile would
            // add a row of its own.
            QVERIFY(QDir().rename(clock, m_userApps + "/Old.app"));
            makeBundle(m_userApps, "Clock.app", "com.example.clock", tile);
            QVERIFY(QDir(m_userApps + "/Old.app").removeRecursively());
            // The new app also needs a different identifier, or its row would equal the old one
            // and the check for a visible change would fail.
            sameSizeAndTime();
        } else if (change == "importer added") {
            // The number of rows stays at three, but the path in Multi's row moves from A to B,
            // the later name.
            makeBundle(multi + "/Contents/Library/Spotlight", "B.mdimporter", "com.example.b");
        } else if (change == "importer removed") {
            QVERIFY(QDir(multi + "/Contents/Library/Spotlight/A.mdimporter").removeRecursively());
        } else if (change == "linked app rewritten") {
            // Rewrites the target by its real path, so neither the link nor the folder holding it
            // changes.
            sameSizeAndTime();
        }
        // Settled again, so that only the stamps can tell.
        ageRecent();

        *reads = 0;
        const QList<InstalledExtension> after = kept.scan();
        // The fresh scanner does not use the counter, so its own reads do not disturb the check
        // for zero below.
        QCOMPARE(after, scanner().scan());
        if (change == "unchanged") {
            QCOMPARE(after, before);
            QCOMPARE(reads->load(), 0);
        } else {
            // Makes sure that the change shows in the rows at all; otherwise outdated facts could
            // pass the comparison above unnoticed.
            QVERIFY(after != before);
        }
    }

    // Each broken tool may cost only the rows that it alone supplies; missingIds names them, and
    // the others must stay in place.
    void wholeScan_data()
    {
        QTest::addColumn<QString>("broken"); // which tool misbehaves
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("missingIds");
        QTest::newRow("all tools work") << QString() << QByteArray() << QStringList{};
        // An empty body means the tool is removed and nothing put in its place. The tunnel is not
        // among the missing rows, because systemextensionsctl reports it too.
        QTest::newRow("pluginkit missing")
            << "pluginkit" << QByteArray()
            << QStringList{"Actions|alpha", "Actions|Beta", "Quick Look|Viewer", "Audio Plug-ins|Synth"};
        QTest::newRow("pluginkit hangs") << "pluginkit" << QByteArray("sleep 30")
                                         << QStringList{"Actions|alpha", "Actions|Beta", "Quick Look|Viewer",
                                                "Audio Plug-ins|Synth"};
        // Octal 377 is the byte 0xFF, which never occurs in UTF-8. Only the camera disappears; the
        // tunnel is still known from the registry.
        QTest::newRow("systemextensionsctl not UTF-8") << "systemextensionsctl" << QByteArray("printf '\\377'")
                                                       << QStringList{"Camera Extensions|com.example.cam"};
        QTest::newRow("defaults fails") << "defaults" << QByteArray("echo 'Domain pbs does not exist' >&2; exit 1")
                                        << QStringList{"Finder|com.apple.finder.MarkupQuickAction",
                                               "Finder|com.example.tools.Resize"};
    }
    void wholeScan()
    {
        QFETCH(QString, broken);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, missingIds);

        const QString actions = QStringLiteral("com.apple.services");
        QStringList registry;
        // Created in the opposite order of what is expected, and with mixed case: alpha has to
        // sort before Beta, so case must not count here.
        for (const QString &name : {QStringLiteral("Beta"), QStringLiteral("alpha")}) {
            const QString app = makeBundle(m_apps, name + ".app", "com.example." + name.toLower());
            registry << registryLine("+", "com.example.x." + name,
                appex(app + "/Contents/PlugIns", "X.appex", "com.example.x." + name, actions));
        }
        const QString viewer = makeBundle(m_apps, "Viewer.app", "com.example.viewer");
        registry << registryLine("+", "com.example.viewer.q",
            appex(viewer + "/Contents/PlugIns", "Q.appex", "com.example.viewer.q", "com.apple.quicklook.preview"));
        const QString synth = makeBundle(m_apps, "Synth.app", "com.example.synth");
        registry << registryLine("+", "com.example.synth.au",
            appex(synth + "/Contents/PlugIns", "AU.appex", "com.example.synth.au", "com.apple.AudioUnit"));
        registry << registryLine("+", "com.example.tunnel",
            appex(at("Library/Ext"), "T.appex", "com.example.tunnel", "com.apple.networkextension.packet-tunnel"));
        makeBundle(m_apps, "Dock.app", "com.example.dock", {{"NSDockTilePlugIn", "D.docktileplugin"}});
        makeBundle(viewer + "/Contents/Library/Spotlight", "V.mdimporter", "com.example.viewer.importer");
        makeBundle(options().spotlightDirectory, "com.example.Dotted.mdimporter");

        // Lists com.example.tunnel, which the registry also has, in a terminated state, and a
        // camera extension that appears nowhere else. The tests at the end use the first to see
        // which source wins.
        const QByteArray systemExtensions
            = "1 extension(s)\n"
              "--- com.apple.system_extension.network_extension\n"
              "enabled\tactive\tteamID\tbundleID (version)\tname\t[state]\n"
              "\t\tTEAM\tcom.example.tunnel (1.0/1)\tTunnel\t[terminated waiting to uninstall on reboot]\n"
              "--- com.apple.system_extension.cmio\n"
              "*\t*\tTEAM\tcom.example.cam (2.0/2)\tCamera\t[activated enabled]\n";
        // Each dictionary holds one extension that the other lacks, so both have to be read. The
        // APPEXTENSION- prefix must be stripped from the first key, and the second counts by its
        // key, even with the value 0.
        const QByteArray preferences = PropertyList::fromVariant(
            QVariantMap{
                {"FinderActive", QVariantMap{{"APPEXTENSION-com.apple.finder.MarkupQuickAction", true}}},
                {"FinderOrdering", QVariantMap{{"com.example.tools.Resize", 0}}},
            })
                                           .toXml();

        const QString pluginkit = writeFakeTool(m_tools, "pluginkit", registry.join('\n').toUtf8() + '\n');
        const QString ctl = writeFakeTool(m_tools, "systemextensionsctl", systemExtensions);
        const QString defaults = writeFakeTool(m_tools, "defaults", preferences);
        // All tools are written in working order first, then the one under test is taken away or
        // replaced by its faulty script.
        if (!broken.isEmpty()) {
            QFile::remove(m_tools + '/' + broken);
            if (!body.isEmpty())
                QVERIFY(!writeScript(m_tools, broken, body).isEmpty());
        }

        // A short limit keeps the hung tool to a fraction of a second.
        const auto runner = std::make_shared<LinuxToolRunner>(LinuxToolRunner::Limits{std::chrono::milliseconds(1500)});
        const QList<InstalledExtension> rows = scanner(runner).scan();

        // Groups follow their order number, not their label, which is why Audio Plug-ins stands at
        // the end. Inside a group names decide: Dotted precedes Viewer although its id begins with
        // "com".
        const QStringList allIds{
            "Actions|alpha",
            "Actions|Beta",
            "Camera Extensions|com.example.cam",
            "Dock Tiles|Dock",
            "Finder|com.apple.finder.MarkupQuickAction",
            "Finder|com.example.tools.Resize",
            "Network Extensions|com.example.tunnel",
            "Quick Look|Viewer",
            "Spotlight|com.example.Dotted.mdimporter",
            "Spotlight|Viewer",
            "Audio Plug-ins|Synth",
        };
        QStringList expectedIds;
        for (const QString &id : allIds) {
            if (!missingIds.contains(id))
                expectedIds << id;
        }
        // Owner paths shortened to their file names, to read the order at a glance.
        QStringList ids;
        for (const InstalledExtension &row : rows) {
            // Takes everything after the first bar, so a further bar in a path would not cut it
            // short.
            QString owner = row.id.section('|', 1);
            if (owner.startsWith(m_root)) {
                owner = QFileInfo(owner).fileName();
                // Only .app is removed. The importer in the library folder therefore keeps its
                // ending and reads com.example.Dotted.mdimporter, and owners that are plain
                // identifiers are not touched at all.
                if (owner.endsWith(".app"))
                    owner.chop(4);
            }
            ids << row.typeLabel + '|' + owner;
        }
        QCOMPARE(ids, expectedIds);

        // A removed or replaced tool has left no record of its arguments, so the check is left out
        // for the broken one.
        if (broken != QLatin1String("pluginkit"))
            QCOMPARE(recordedArguments(pluginkit), std::optional<QStringList>({"-m", "-A", "-v"}));
        if (broken != QLatin1String("defaults"))
            QCOMPARE(recordedArguments(defaults), std::optional<QStringList>({"export", "pbs", "-"}));
        // Without its output there is neither a record to check nor an entry to replace the
        // registry's tunnel row, so the rest does not apply.
        if (broken == QLatin1String("systemextensionsctl"))
            return;
        QCOMPARE(recordedArguments(ctl), std::optional<QStringList>(QStringList{"list"}));

        // The system extension came later and replaced the registry's row whole.
        const auto tunnel = std::find_if(rows.cbegin(), rows.cend(),
            [](const InstalledExtension &r) { return r.id == QLatin1String("Network Extensions|com.example.tunnel"); });
        // Stops the test here when the row is absent, before the end iterator would be
        // dereferenced.
        QVERIFY(tunnel != rows.cend());
        // All three values differ from what the registry alone would give: the name "tunnel" from
        // the identifier, enabled because of the "+", and the path of T.appex.
        QCOMPARE(tunnel->displayName, QStringLiteral("Tunnel"));
        QVERIFY(!tunnel->isEnabled);
        QCOMPARE(tunnel->appexPath, QString());
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ExtensionScannerTest)
#include "tst_extensionscanner.moc"
