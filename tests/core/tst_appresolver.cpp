/*
 * Checks how a client string and its type become an app identity, using bundles built in a private
 * home and a fake registry. An identifier (type 0) goes to the registry first and then to an index
 * scanned from the search roots, while a path (type 1) is followed up to the bundle that holds it.
 * The answers are cached, so the tests watch two counters, registry lookups and index builds, to
 * see which source was used. Each test makes its own resolver, because the cache and the index
 * live in it.
 */
#include "AppResolver.h"
#include "BundleBuilder.h"
#include "FakePlatform.h"
#include "TestHome.h"

#include <QDir>
#include <QTest>

using namespace qm;
using namespace qm::test;

class AppResolverTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    QString m_apps;     // first root
    QString m_userApps; // last root
    // Full path of Editor.app as makeBundle returned it, used both as a registry answer and as an
    // expected result.
    QString m_editor;

private slots:
    // Qt Test runs this before each test function and each data row, so every case starts from a
    // freshly built tree.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_apps = m_home->filePath(QStringLiteral("Applications"));
        m_userApps = m_home->filePath(QStringLiteral("home/Applications"));
        m_editor = makeBundle(m_apps, QStringLiteral("Editor.app"), QStringLiteral("com.example.Editor"));
        touchFile(m_editor + QStringLiteral("/Contents/MacOS/Editor"));
        makeBundle(m_apps + QStringLiteral("/Tools/Deep"), QStringLiteral("Deep.app"), QStringLiteral("com.example.deep"));
        makeBundle(m_apps + QStringLiteral("/.hidden"), QStringLiteral("Hidden.app"), QStringLiteral("com.example.hidden"));
        // The outer app has no identifier of its own, yet the scan must still stop at it and not
        // go on to index Inner.app.
        const QString outer = makeBundle(m_apps, QStringLiteral("NoId.app"));
        makeBundle(outer + QStringLiteral("/Contents"), QStringLiteral("Inner.app"), QStringLiteral("com.example.inner"));
        makeBundle(m_apps, QStringLiteral("Upper.App"), QStringLiteral("com.example.upper"));
        // The same identifier sits under two roots, so the path that comes back reveals which root
        // won.
        makeBundle(m_apps, QStringLiteral("Dup.app"), QStringLiteral("com.example.dup"));
        makeBundle(m_userApps, QStringLiteral("Dup.app"), QStringLiteral("com.example.dup"));
    }
    void cleanup() { m_home.reset(); }

    void bundleIdentifiersFromTheIndex_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("relativePath"); // empty: not found
        QTest::newRow("top level") << "com.example.Editor" << "Applications/Editor.app";
        QTest::newRow("any depth") << "com.example.deep" << "Applications/Tools/Deep/Deep.app";
        QTest::newRow("hidden folder skipped") << "com.example.hidden" << "";
        QTest::newRow("never inside an app") << "com.example.inner" << "";
        QTest::newRow("extension is case-sensitive") << "com.example.upper" << "";
        QTest::newRow("later root wins") << "com.example.dup" << "home/Applications/Dup.app";
        QTest::newRow("unknown") << "com.example.none" << "";
    }
    // The registry is empty here, so each answer has to come from the scanned index.
    void bundleIdentifiersFromTheIndex()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, relativePath);
        // The order of the roots matters: for com.example.dup the copy under m_userApps replaces
        // the one from m_apps. The folder in the middle does not exist and must not stop the scan
        // from reaching the last root.
        AppResolver resolver(QStringList{m_apps, m_home->filePath(QStringLiteral("missing")), m_userApps},
                             std::make_shared<FakeAppRegistry>());
        const AppIdentity identity = resolver.resolve(identifier, 0);
        // The identifier is handed back even when no app was found; only the path and the name
        // stay empty.
        QCOMPARE(identity.bundleIdentifier, std::optional<QString>(identifier));
        if (relativePath.isEmpty()) {
            QCOMPARE(identity.path, std::nullopt);
            QCOMPARE(identity.displayName, std::nullopt);
        } else {
            QCOMPARE(identity.path, std::optional<QString>(m_home->filePath(relativePath)));
            QVERIFY(identity.displayName.has_value());
        }
        // The count is 1 for the unfound identifiers too, since the index has to be built before a
        // miss is known.
        QCOMPARE(resolver.bundleIndexBuildCount(), 1);
    }

    void indexIsBuiltOnceAndAnswersAreCached()
    {
        auto registry = std::make_shared<FakeAppRegistry>();
        AppResolver resolver(QStringList{m_apps}, registry);
        resolver.resolve(QStringLiteral("com.example.nothing"), 0);
        // A second unknown identifier asks the registry again but reuses the index: two lookups,
        // one build.
        resolver.resolve(QStringLiteral("com.example.other"), 0);
        QCOMPARE(resolver.bundleIndexBuildCount(), 1);
        QCOMPARE(registry->lookups.load(), 2);
        // Misses are cached as well, so repeating this one leaves the lookup count at 2.
        resolver.resolve(QStringLiteral("com.example.other"), 0);
        QCOMPARE(registry->lookups.load(), 2); // from the cache

        // Absent or other client types resolve to nothing and are cached apart.
        QCOMPARE(resolver.resolve(QStringLiteral("com.example.Editor"), std::nullopt), AppIdentity{});
        // Editor.app exists and is indexed, so the empty identity comes from the type alone. Not
        // even the identifier is echoed, and the registry is not asked.
        QCOMPARE(resolver.resolve(QStringLiteral("com.example.Editor"), 2), AppIdentity{});
        QCOMPARE(registry->lookups.load(), 2);
    }

    void registryAnswerWinsAndDeclaredIdentifierWins()
    {
        // The registry knows the app under a lowercase key, while the bundle itself declares
        // com.example.Editor. The result must carry the declared spelling, not the one asked for.
        auto registry = std::make_shared<FakeAppRegistry>(
            QHash<QString, QString>{{QStringLiteral("com.example.editor"), m_editor}});
        AppResolver resolver(QStringList{m_apps}, registry);
        const AppIdentity identity = resolver.resolve(QStringLiteral("com.example.editor"), 0);
        QCOMPARE(identity, (AppIdentity{QStringLiteral("Editor"), QStringLiteral("com.example.Editor"), m_editor}));
        // The registry's answer was enough, so the folders were never scanned.
        QCOMPARE(resolver.bundleIndexBuildCount(), 0);
    }

    void paths_data()
    {
        QTest::addColumn<QString>("client");   // relative to the test home unless absolute or marked
        QTest::addColumn<QString>("name");
        // An empty name or identifier in a row stands for an absent value, not for an empty
        // string.
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("path");     // expected path
        QTest::newRow("executable in app") << "@/Applications/Editor.app/Contents/MacOS/Editor" << "Editor"
                                           << "com.example.Editor" << "@/Applications/Editor.app";
        QTest::newRow("the bundle itself") << "@/Applications/Editor.app" << "Editor" << "com.example.Editor"
                                           << "@/Applications/Editor.app";
        // The path is tidied before the search upwards: Tools/../Editor.app/Contents becomes
        // Editor.app/Contents, and the bundle is its parent.
        QTest::newRow("dot-dot into app") << "@/Applications/Tools/../Editor.app/Contents" << "Editor"
                                          << "com.example.Editor" << "@/Applications/Editor.app";
        // The search upwards stops at the nearest app, so Inner.app wins over NoId.app. The index
        // would not find it, as it does not look inside apps.
        QTest::newRow("nested app is the inner one") << "@/Applications/NoId.app/Contents/Inner.app/Contents/MacOS/x"
                                                     << "Inner" << "com.example.inner"
                                                     << "@/Applications/NoId.app/Contents/Inner.app";
        // A missing identifier does not send the client back to being a plain file: the app still
        // supplies the name and the path.
        QTest::newRow("app without identifier") << "@/Applications/NoId.app/Contents/MacOS/x" << "NoId" << ""
                                                << "@/Applications/NoId.app";
        QTest::newRow("plain tool") << "@/bin/tool" << "tool" << "" << "@/bin/tool";
        // Only .app is dropped from the name; other bundles keep their extension.
        QTest::newRow("non-app bundle") << "@/Frameworks/Kit.framework" << "Kit.framework" << "com.example.kit"
                                        << "@/Frameworks/Kit.framework";
        QTest::newRow("framework") << "@/Frameworks/Media.framework" << "Media.framework" << "com.example.media"
                                   << "@/Frameworks/Media.framework";
        QTest::newRow("flat bundle") << "@/Frameworks/Flat.bundle" << "Flat.bundle" << "com.example.flat"
                                     << "@/Frameworks/Flat.bundle";
        // Nothing exists at this path, so it comes back exactly as given, with its dot-dot still
        // in place and no name or identifier.
        QTest::newRow("missing path kept as given") << "@/gone/../nowhere/tool" << "" << "" << "@/gone/../nowhere/tool";
        // The path has the shape of an app, but no such bundle is on disk, so no name is guessed
        // from "Deleted.app".
        QTest::newRow("deleted app") << "@/Applications/Deleted.app/Contents/MacOS/Deleted" << "" << ""
                                     << "@/Applications/Deleted.app/Contents/MacOS/Deleted";
        QTest::newRow("relative path not resolved") << "Applications/Editor.app" << "" << ""
                                                    << "Applications/Editor.app";
        // The root has no last component to use as a name, so the whole path serves as one.
        QTest::newRow("root") << "/" << "/" << "" << "/";
    }
    void paths()
    {
        QFETCH(QString, client);
        QFETCH(QString, name);
        QFETCH(QString, identifier);
        QFETCH(QString, path);
        // Turns "@/bin/tool" into the home's path plus "/bin/tool". The home's location is not
        // known when the data rows are written, hence the marker; "/" and the relative path pass
        // through unchanged.
        const auto expand = [this](QString text) {
            return text.startsWith(QLatin1Char('@')) ? m_home->path() + text.mid(1) : text;
        };
        touchFile(m_home->filePath(QStringLiteral("bin/tool")));
        makeBundle(m_home->filePath(QStringLiteral("Frameworks")), QStringLiteral("Kit.framework"),
                   QStringLiteral("com.example.kit"));
        makeFramework(m_home->filePath(QStringLiteral("Frameworks")), QStringLiteral("Media.framework"),
                      QStringLiteral("com.example.media"));
        // The flat layout keeps Info.plist directly in the bundle folder, with no Contents folder
        // around it.
        writePlist(m_home->filePath(QStringLiteral("Frameworks/Flat.bundle/Info.plist")),
                   QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.flat")}});
        // The relative case must not pick up the bundle that exists relative to our own folder.
        QDir::setCurrent(m_home->path());

        // No search roots are given: a path is resolved from the disk alone, without the index.
        AppResolver resolver(QStringList{}, std::make_shared<FakeAppRegistry>());
        const AppIdentity identity = resolver.resolve(expand(client), 1);
        QCOMPARE(identity.displayName, name.isEmpty() ? std::nullopt : std::optional<QString>(name));
        QCOMPARE(identity.bundleIdentifier, identifier.isEmpty() ? std::nullopt : std::optional<QString>(identifier));
        QCOMPARE(identity.path, std::optional<QString>(expand(path)));
    }

    void automationTargets()
    {
        // With no search roots, the registry is the only way to find the app by its identifier.
        auto registry = std::make_shared<FakeAppRegistry>(
            QHash<QString, QString>{{QStringLiteral("com.example.Editor"), m_editor}});
        AppResolver resolver(QStringList{}, registry);
        // Absent, empty and these two marker values mean that there is no target. They must be
        // turned away before any lookup, which the zero count below confirms.
        for (const auto &sentinel : {std::optional<QString>(), std::optional<QString>(QString()),
                                     std::optional<QString>(QStringLiteral("UNUSED")),
                                     std::optional<QString>(QStringLiteral("com.apple.private.tcc.allow"))})
            QVERIFY(!resolver.resolveAutomationTarget(sentinel));
        QCOMPARE(registry->lookups.load(), 0);

        const auto byId = resolver.resolveAutomationTarget(QStringLiteral("com.example.Editor"));
        QVERIFY(byId);
        QCOMPARE(byId->path, std::optional<QString>(m_editor));
        // A client and an automation target with the same identifier share one cache entry, so
        // this resolve adds no second lookup.
        QCOMPARE(resolver.resolve(QStringLiteral("com.example.Editor"), 0), *byId);
        QCOMPARE(registry->lookups.load(), 1); // the client lookup came from the same cache

        // No client type is passed for a target, so the resolver has to tell a path from an
        // identifier by the text itself.
        const auto byPath = resolver.resolveAutomationTarget(m_editor + QStringLiteral("/Contents/MacOS/Editor"));
        QVERIFY(byPath);
        QCOMPARE(byPath->bundleIdentifier, std::optional<QString>(QStringLiteral("com.example.Editor")));
    }

    void defaultRoots()
    {
        // The order is part of the result. The user's own Applications folder comes last, and as a
        // later root wins in the index, a copy there takes precedence over a system-wide one.
        QCOMPARE(AppResolver::defaultSearchRoots(QStringLiteral("/home/me")),
                 (QStringList{QStringLiteral("/Applications"), QStringLiteral("/System/Applications"),
                              QStringLiteral("/System/Applications/Utilities"), QStringLiteral("/Applications/Utilities"),
                              QStringLiteral("/home/me/Applications")}));
    }
};

QTEST_GUILESS_MAIN(AppResolverTest)
#include "tst_appresolver.moc"
