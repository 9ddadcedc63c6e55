#include "BundleBuilder.h"
#include "BundleInfo.h"
#include "DisplayName.h"
#include "Paths.h"
#include "PropertyList.h"
#include "TestHome.h"

#include <QDir>
#include <QTest>

#include <sys/stat.h>

using namespace qm;
using namespace qm::test;

Q_DECLARE_METATYPE(qm::test::PlistFormat)

class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    void plistRoundTrip_data()
    {
        QTest::addColumn<PlistFormat>("format");
        QTest::newRow("xml") << PlistFormat::xml;
        QTest::newRow("binary") << PlistFormat::binary;
    }
    void plistRoundTrip()
    {
        QFETCH(PlistFormat, format);
        TestHome home;
        const QDateTime when(QDate(2024, 5, 1), QTime(12, 0, 30), Qt::UTC);
        const QVariantMap value{
            {QStringLiteral("text"), QStringLiteral("caf\u00e9")},
            {QStringLiteral("negative"), qint64(-5)},
            {QStringLiteral("huge"), std::numeric_limits<qint64>::max()},
            {QStringLiteral("flag"), true},
            {QStringLiteral("real"), 2.5},
            {QStringLiteral("blob"), QByteArray("\x00\x01", 2)},
            {QStringLiteral("when"), when},
            {QStringLiteral("list"), QVariantList{1, QStringLiteral("two")}},
        };
        const QString path = home.filePath(QStringLiteral("a.plist"));
        QVERIFY(writePlist(path, value, format));

        auto file = PropertyList::readFile(path);
        QVERIFY(file.ok());
        const PlistNode root = file.plist.root();
        QVERIFY(root.isDictionary());
        QCOMPARE(root.value("text").toString(), std::optional<QString>(QStringLiteral("caf\u00e9")));
        QCOMPARE(root.value("negative").toInteger(), std::optional<std::int64_t>(-5));
        QCOMPARE(root.value("huge").toInteger(), std::optional<std::int64_t>(std::numeric_limits<qint64>::max()));
        QCOMPARE(root.value("flag").toBool(), std::optional<bool>(true));
        QCOMPARE(root.value("real").toReal(), std::optional<double>(2.5));
        QCOMPARE(root.value("blob").toData(), std::optional<QByteArray>(QByteArray("\x00\x01", 2)));
        QCOMPARE(root.value("when").toDate(), std::optional<QDateTime>(when));
        QCOMPARE(root.value("list").count(), 2);
        QCOMPARE(root.value("list").at(1).toString(), std::optional<QString>(QStringLiteral("two")));
        QCOMPARE(root.members().size(), 8);
        QCOMPARE(root.toVariant().toMap().value(QStringLiteral("negative")).toLongLong(), -5);
    }

    void typedGettersRefuseOtherTypes()
    {
        const PropertyList plist = PropertyList::fromVariant(QVariantMap{{QStringLiteral("n"), 3}});
        const PlistNode n = plist.root().value("n");
        QVERIFY(!n.toString());
        QVERIFY(!n.toBool());
        QVERIFY(!n.toData());
        QVERIFY(n.value("x").isNull());
        QVERIFY(n.at(0).isNull());
        QCOMPARE(n.count(), 0);
        QVERIFY(plist.root().value("missing").isNull());
        QVERIFY(!plist.root().value("missing").toInteger());
        QVERIFY(plist.root().at(0).isNull());
    }

    void parseRejectsNonsense_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("hello world");
        QTest::newRow("truncated binary") << QByteArray("bplist00\xd1\x01", 10);
        QTest::newRow("truncated xml") << QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key>");
    }
    void parseRejectsNonsense()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(PropertyList::parse(bytes).isNull());
    }

    void readFileKeepsFailuresApart()
    {
        TestHome home;
        QCOMPARE(PropertyList::readFile(home.filePath(QStringLiteral("missing.plist"))).status,
                 FileReadStatus::notFound);
        QVERIFY(writeFile(home.filePath(QStringLiteral("file")), "x"));
        QCOMPARE(PropertyList::readFile(home.filePath(QStringLiteral("file/below"))).status, FileReadStatus::notFound);
        QCOMPARE(PropertyList::readFile(home.path()).status, FileReadStatus::notRegularFile);

        const QString fifo = home.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(PropertyList::readFile(fifo).status, FileReadStatus::notRegularFile); // must not hang
        QCOMPARE(readRegularFile(QStringLiteral("/dev/zero"), 1024).status, FileReadStatus::notRegularFile);

        const QString big = home.filePath(QStringLiteral("big.plist"));
        QVERIFY(writeFile(big, QByteArray(2048, ' ')));
        QCOMPARE(PropertyList::readFile(big, 1024).status, FileReadStatus::tooLarge);

        const QString junk = home.filePath(QStringLiteral("junk.plist"));
        QVERIFY(writeFile(junk, "not a plist"));
        const auto result = PropertyList::readFile(junk);
        QCOMPARE(result.status, FileReadStatus::ok);
        QVERIFY(result.malformed);
        QVERIFY(!result.ok());
    }

    void bundleInfo()
    {
        TestHome home;
        const QString app = makeBundle(home.path(), QStringLiteral("Tool.app"), QStringLiteral("com.example.tool"),
                                       {{QStringLiteral("CFBundleName"), QStringLiteral("Tool")}},
                                       PlistFormat::binary);
        QCOMPARE(BundleInfo::bundleIdentifier(app), std::optional<QString>(QStringLiteral("com.example.tool")));
        QCOMPARE(BundleInfo::bundleIdentifier(app + QLatin1Char('/')),
                 std::optional<QString>(QStringLiteral("com.example.tool")));
        QCOMPARE(BundleInfo::stringValue(app, "CFBundleName"), std::optional<QString>(QStringLiteral("Tool")));

        const QString noId = makeBundle(home.path(), QStringLiteral("NoId.app"));
        QVERIFY(!BundleInfo::bundleIdentifier(noId));

        const QString wrongType = makeBundle(home.path(), QStringLiteral("Wrong.app"), QString(),
                                             {{QStringLiteral("CFBundleIdentifier"), 7}});
        QVERIFY(!BundleInfo::bundleIdentifier(wrongType));

        const QString arrayRoot = home.filePath(QStringLiteral("Array.app"));
        QVERIFY(writePlist(arrayRoot + QStringLiteral("/Contents/Info.plist"), QVariantList{1}));
        QVERIFY(!BundleInfo::bundleIdentifier(arrayRoot));

        // A plain file is no bundle, and neither is a missing path.
        QVERIFY(writeFile(home.filePath(QStringLiteral("Plain.app")), "x"));
        QVERIFY(!BundleInfo::bundleIdentifier(home.filePath(QStringLiteral("Plain.app"))));
        QVERIFY(!BundleInfo::bundleIdentifier(home.filePath(QStringLiteral("Gone.app"))));
    }

    void displayNames()
    {
        TestHome home;
        const QString app = makeBundle(home.path(), QStringLiteral("Editor.app"), QStringLiteral("x"));
        QCOMPARE(displayNameAtPath(app), QStringLiteral("Editor"));
        QCOMPARE(displayNameAtPath(app + QLatin1Char('/')), QStringLiteral("Editor"));
        QVERIFY(writeFile(home.filePath(QStringLiteral("file.app")), "x"));
        QCOMPARE(displayNameAtPath(home.filePath(QStringLiteral("file.app"))), QStringLiteral("file.app"));
        QCOMPARE(displayNameAtPath(QStringLiteral("/no/such/Thing.app")), QStringLiteral("Thing.app"));
        QCOMPARE(displayNameAtPath(QStringLiteral("/usr/bin/tool")), QStringLiteral("tool"));
        QCOMPARE(displayNameAtPath(QStringLiteral("/")), QStringLiteral("/"));
    }

    void linuxPathsFollowTheEnvironment()
    {
        TestHome home;
        LinuxPaths paths;
        QCOMPARE(paths.homeDirectory(), home.path());
        QCOMPARE(paths.applicationSupportDirectory(), home.path() + QStringLiteral("/.local/share"));
    }
};

QTEST_GUILESS_MAIN(PlatformTest)
#include "tst_platform.moc"
