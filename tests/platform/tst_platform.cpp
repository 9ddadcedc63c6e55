/*
 * Exercises the platform layer against real files: reading and writing property lists, capped file
 * reads, bundle identifiers, display names, huge-page sizing and the Linux paths. A slot ending in
 * _data fills a table, and the slot it is named after then runs once for each row, fetching its
 * columns by name. Tests that create files do so under a TestHome built in the same call, so no
 * row sees what another left behind and the slots share no state. Expected failures are checked as
 * exact statuses or empty optionals, because callers can act differently on a missing file, an odd
 * one and a malformed one.
 */
#include "BundleBuilder.h"
#include "BundleInfo.h"
#include "DisplayName.h"
#include "MemoryHint.h"
#include "Paths.h"
#include "PropertyList.h"
#include "TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cstdint>
#include <sys/stat.h>

using namespace qm;
using namespace qm::test;

// Test tables hold their cells type-erased, so the enums used as column types are made known to
// the meta-type system. The macro specialises a global template, which is why it stands outside
// any namespace and spells the names in full.
Q_DECLARE_METATYPE(qm::test::PlistFormat)
Q_DECLARE_METATYPE(qm::FileReadStatus)

class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    void plistRoundTrip_data()
    {
        QTest::addColumn<PlistFormat>("format");
        QTest::newRow("xml") << PlistFormat::xml;
        QTest::newRow("binary") << PlistFormat::binary;
    }
    // Writes one map to disk in the row's format and reads it back through the typed getters, so
    // both formats must give the same values. The getters return optionals, and the expected sides
    // are optionals too: a missing or mistyped value then fails the comparison instead of passing
    // as a default.
    void plistRoundTrip()
    {
        QFETCH(PlistFormat, format);
        TestHome home;
        const QDateTime when(QDate(2024, 5, 1), QTime(12, 0, 30), Qt::UTC);
        // Each value has a way to go wrong. "negative" would turn into a huge number if read as
        // unsigned, "huge" would be rounded if it passed through a double, and "text" needs its
        // encoding kept. The blob gives its length explicitly, because its first byte is NUL and
        // would otherwise end it at zero bytes.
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
        // Eight entries went in, so eight must come out: this catches a member dropped or added
        // that the lookups by key would not notice.
        QCOMPARE(root.members().size(), 8);
        QCOMPARE(root.toVariant().toMap().value(QStringLiteral("negative")).toLongLong(), -5);
    }

    // A getter answers only for its own type: the integer 3 is not offered as text, as a truth
    // value or as data. Stepping into something that is not a container, or asking for a key that
    // is not there, gives a null node that can itself be queried. A chain such as root, "missing",
    // toInteger therefore needs a check only at its end.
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
        // Ten bytes: the eight-byte header, the marker of a one-entry dictionary and a single
        // reference. The length is passed so that exactly these bytes are parsed. The header alone
        // looks right, so a parser that trusted it would go on to look for a trailer that is not
        // there.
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
        // The parent here is a regular file, so the system reports "not a directory" rather than
        // "no such file". Both mean that nothing exists at the path, and both must come out as
        // notFound.
        QCOMPARE(PropertyList::readFile(home.filePath(QStringLiteral("file/below"))).status, FileReadStatus::notFound);
        QCOMPARE(PropertyList::readFile(home.path()).status, FileReadStatus::notRegularFile);

        // Nobody has the other end of this FIFO open, so an ordinary blocking open for reading
        // would wait without end.
        const QString fifo = home.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(PropertyList::readFile(fifo).status, FileReadStatus::notRegularFile); // must not hang
        // A device that never reaches its end. Expecting notRegularFile rather than tooLarge shows
        // that it is refused for its kind, not after reading up to the cap.
        QCOMPARE(readRegularFile(QStringLiteral("/dev/zero"), 1024).status, FileReadStatus::notRegularFile);

        // 2048 spaces are no property list either, yet the answer must be tooLarge: the cap of
        // 1024 is applied before the content is judged.
        const QString big = home.filePath(QStringLiteral("big.plist"));
        QVERIFY(writeFile(big, QByteArray(2048, ' ')));
        QCOMPARE(PropertyList::readFile(big, 1024).status, FileReadStatus::tooLarge);

        const QString junk = home.filePath(QStringLiteral("junk.plist"));
        QVERIFY(writeFile(junk, "not a plist"));
        // Reading and parsing are reported separately. The bytes were read, so status is ok, but
        // they did not parse, so malformed is set and ok() is false. Code that looks at status
        // alone would miss this case.
        const auto result = PropertyList::readFile(junk);
        QCOMPARE(result.status, FileReadStatus::ok);
        QVERIFY(result.malformed);
        QVERIFY(!result.ok());
    }

    // A file read whole comes whole at any size up to the cap, and one byte
    // over it is refused.
    void readWholeFile_data()
    {
        QTest::addColumn<int>("fileSize");
        QTest::newRow("empty") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("a round size") << 65536;
        QTest::newRow("an odd size") << 70001;
    }
    void readWholeFile()
    {
        QFETCH(int, fileSize);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("file"));
        // The buffer starts uninitialised and the loop sets each byte. The letters repeat every 26
        // bytes, and 65536 leaves a remainder of 16 when divided by 26, so a block of that size
        // lost or read twice shifts the letters after it and the comparison fails.
        QByteArray content(fileSize, Qt::Uninitialized);
        for (int i = 0; i < fileSize; ++i)
            content[i] = char('a' + i % 26);
        QVERIFY(writeFile(path, content));

        // The cap is inclusive: 65536 bytes pass with a cap of 65536 and are refused with 65535.
        // An empty file must be readable with a cap of 0, and it skips the refusal check below,
        // whose cap would be -1.
        const FileReadResult atCap = readRegularFile(path, fileSize);
        QCOMPARE(atCap.status, FileReadStatus::ok);
        QCOMPARE(atCap.bytes, content);
        QCOMPARE(readRegularFile(path, 1 << 20).bytes, content);
        if (fileSize > 0)
            QCOMPARE(readRegularFile(path, fileSize - 1).status, FileReadStatus::tooLarge);
    }

    // A file longer than its status says (the system's own files say 0) is
    // still read to its end, and still refused past the cap.
    void readWholeFileLongerThanItsSize()
    {
        const QString status = QStringLiteral("/proc/self/status");
        const FileReadResult result = readRegularFile(status, 1 << 20);
        QCOMPARE(result.status, FileReadStatus::ok);
        // Confirms the premise of the test. With a reported size of 0, a reader that sized its
        // buffer from the status would return nothing, and one that checked the cap only against
        // that size would let the cap of 16 below pass. The refusal has to come from counting the
        // bytes actually read.
        QCOMPARE(QFileInfo(status).size(), 0);
        QVERIFY(result.bytes.startsWith("Name:"));
        QVERIFY(result.bytes.endsWith('\n'));
        QVERIFY(result.bytes.contains("\nVmRSS:"));
        QCOMPARE(readRegularFile(status, 16).status, FileReadStatus::tooLarge);
    }

    // A file read in pieces comes in pieces of the size asked, the last one
    // shorter, and whole; a reader that has had enough stops the read.
    void readFileInPieces_data()
    {
        QTest::addColumn<int>("fileSize");
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<QList<int>>("pieces");
        QTest::newRow("empty") << 0 << 4 << QList<int>{};
        QTest::newRow("shorter than a piece") << 3 << 4 << QList<int>{3};
        QTest::newRow("whole pieces") << 8 << 4 << QList<int>{4, 4};
        // 70001 bytes in pieces of 65536 leave 4465 for the last one. In the row above, 8 bytes
        // divide evenly, and no empty piece may follow the second 4.
        QTest::newRow("a short last piece") << 70001 << 65536 << QList<int>{65536, 4465};
    }
    void readFileInPieces()
    {
        QFETCH(int, fileSize);
        QFETCH(int, pieceSize);
        QFETCH(QList<int>, pieces);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("file"));
        QByteArray content(fileSize, Qt::Uninitialized);
        for (int i = 0; i < fileSize; ++i)
            content[i] = char('a' + i % 26);
        QVERIFY(writeFile(path, content));

        QByteArray read;
        QList<int> sizes;
        // The callback returns true to go on. The bytes go to it alone, so result.bytes stays
        // empty. For the empty file it is not called at all, which leaves sizes equal to the row's
        // empty list.
        const FileReadResult result = readRegularFile(path, 1 << 20, pieceSize, [&](QByteArrayView piece) {
            sizes.append(int(piece.size()));
            read.append(piece);
            return true;
        });
        QCOMPARE(result.status, FileReadStatus::ok);
        QVERIFY(result.bytes.isEmpty());
        QCOMPARE(sizes, pieces);
        QCOMPARE(read, content);

        // The callback counts itself to 1 and returns 1 < 1, which is false, so the read must stop
        // there and still report ok: stopping early is no failure. With one piece or none the
        // count would prove nothing, hence the condition.
        if (pieces.size() > 1) {
            int calls = 0;
            QCOMPARE(readRegularFile(path, 1 << 20, pieceSize, [&calls](QByteArrayView) { return ++calls < 1; }).status,
                     FileReadStatus::ok);
            QCOMPARE(calls, 1);
        }
        // The cap holds for a file read in pieces too.
        if (fileSize > 0)
            QCOMPARE(readRegularFile(path, fileSize - 1, pieceSize, [](QByteArrayView) { return true; }).status,
                     FileReadStatus::tooLarge);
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

        // The identifier is the number 7. It must count as not declared rather than be turned into
        // the text "7".
        const QString wrongType = makeBundle(home.path(), QStringLiteral("Wrong.app"), QString(),
                                             {{QStringLiteral("CFBundleIdentifier"), 7}});
        QVERIFY(!BundleInfo::bundleIdentifier(wrongType));

        // This list parses, but its top level is an array, so a lookup by key finds nothing and
        // has to yield an empty optional.
        const QString arrayRoot = home.filePath(QStringLiteral("Array.app"));
        QVERIFY(writePlist(arrayRoot + QStringLiteral("/Contents/Info.plist"), QVariantList{1}));
        QVERIFY(!BundleInfo::bundleIdentifier(arrayRoot));

        // A plain file is no bundle, and neither is a missing path.
        QVERIFY(writeFile(home.filePath(QStringLiteral("Plain.app")), "x"));
        QVERIFY(!BundleInfo::bundleIdentifier(home.filePath(QStringLiteral("Plain.app"))));
        QVERIFY(!BundleInfo::bundleIdentifier(home.filePath(QStringLiteral("Gone.app"))));
    }

    // Each entry builds one item of the bundle: "plist:path=identifier",
    // "file:path=bytes", "link:path=target" ("@" stands for the test home),
    // "fifo:path". A plist declaring "com.example.outside" lies outside the
    // bundle, at Outside/Resources/Info.plist.
    void bundleLayouts_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("identifier"); // empty: none declared
        // Two links in a row: Resources leads to Versions/Current/Resources and Current leads to
        // A, so Resources/Info.plist ends at Versions/A/Resources/Info.plist. Links that stay
        // inside the bundle must be followed, or frameworks would have no identifier.
        const QStringList framework{QStringLiteral("plist:Versions/A/Resources/Info.plist=com.example.kit"),
                                    QStringLiteral("link:Versions/Current=A"),
                                    QStringLiteral("link:Resources=Versions/Current/Resources")};
        QTest::newRow("framework through Versions/Current") << framework << "com.example.kit";
        QTest::newRow("flat bundle") << QStringList{QStringLiteral("plist:Info.plist=com.example.flat")}
                                     << "com.example.flat";
        QTest::newRow("app layout first")
            << QStringList{QStringLiteral("plist:Contents/Info.plist=com.example.app"),
                           QStringLiteral("plist:Resources/Info.plist=com.example.kit"),
                           QStringLiteral("plist:Info.plist=com.example.flat")}
            << "com.example.app";
        // A file that is there but does not parse ends the search, so the sound flat plist beside
        // it is not used. Compare the escape row below, where a path that leaves the bundle counts
        // as absent and the search goes on.
        QTest::newRow("first layout there decides")
            << QStringList{QStringLiteral("file:Contents/Info.plist=junk"), QStringLiteral("plist:Info.plist=com.example.flat")}
            << "";
        QTest::newRow("relative link out of the bundle")
            << QStringList{QStringLiteral("link:Resources=../../Outside/Resources")} << "";
        QTest::newRow("absolute link out of the bundle")
            << QStringList{QStringLiteral("link:Resources=@/Outside/Resources")} << "";
        QTest::newRow("plist linked from outside")
            << QStringList{QStringLiteral("link:Resources/Info.plist=../../../Outside/Resources/Info.plist")} << "";
        QTest::newRow("escape falls through to the next layout")
            << QStringList{QStringLiteral("link:Contents=../../Outside"), QStringLiteral("link:Resources=Contents/Resources"),
                           QStringLiteral("plist:Info.plist=com.example.flat")}
            << "com.example.flat";
        QTest::newRow("Current links to itself")
            << QStringList{QStringLiteral("link:Versions/Current=Current"),
                           QStringLiteral("link:Resources=Versions/Current/Resources")}
            << "";
        QTest::newRow("two versions link to each other")
            << QStringList{QStringLiteral("link:Versions/A=B"), QStringLiteral("link:Versions/B=../Versions/A"),
                           QStringLiteral("link:Resources=Versions/A/Resources")}
            << "";
        QTest::newRow("Resources is a FIFO")
            << QStringList{QStringLiteral("fifo:Resources"), QStringLiteral("plist:Info.plist=com.example.flat")}
            << "com.example.flat";
        QTest::newRow("Info.plist is a FIFO")
            << QStringList{QStringLiteral("fifo:Versions/A/Resources/Info.plist"), QStringLiteral("link:Versions/Current=A"),
                           QStringLiteral("link:Resources=Versions/Current/Resources")}
            << "";
    }
    void bundleLayouts()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, identifier);
        TestHome home;
        const auto plist = [](const QString &identifier) {
            return QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier}};
        };
        // Written for each row, so that a link leading out has a real plist to find. If one were
        // followed, the result would be "com.example.outside", not a miss that looks like a
        // refusal.
        QVERIFY(writePlist(home.filePath(QStringLiteral("Outside/Resources/Info.plist")),
                           plist(QStringLiteral("com.example.outside"))));
        const QString bundle = home.filePath(QStringLiteral("Bundles/Kit.framework"));
        QVERIFY(QDir().mkpath(bundle));
        for (const QString &entry : std::as_const(entries)) {
            // For example, "link:Versions/Current=A" splits into the kind "link", the path
            // Versions/Current and the value "A". A FIFO entry has no "=", and value(1) then gives
            // an empty string where indexing would be out of range.
            const qsizetype colon = entry.indexOf(QLatin1Char(':'));
            const QString kind = entry.left(colon);
            const QStringList pathAndValue = entry.mid(colon + 1).split(QLatin1Char('='));
            const QString path = bundle + QLatin1Char('/') + pathAndValue.first();
            QString value = pathAndValue.value(1);
            value.replace(QLatin1Char('@'), home.path());
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            if (kind == QLatin1String("plist"))
                QVERIFY(writePlist(path, plist(value)));
            else if (kind == QLatin1String("file"))
                QVERIFY(writeFile(path, value.toUtf8()));
            else if (kind == QLatin1String("link"))
                QVERIFY(makeSymlink(value, path));
            else if (kind == QLatin1String("fifo"))
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            else
                QFAIL(qPrintable(entry));
        }
        QCOMPARE(BundleInfo::bundleIdentifier(bundle),
                 identifier.isEmpty() ? std::nullopt : std::optional<QString>(identifier));
    }

    // The walk below a folder on its own: a path that ends at a folder, climbs
    // out, or runs through a file is refused; one that stays inside is read.
    void readsStayInsideTheFolder_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<FileReadStatus>("status");
        QTest::newRow("inside, through a link") << "Current/file" << FileReadStatus::ok;
        QTest::newRow("dot-dot inside") << "A/../A/./file" << FileReadStatus::ok;
        // The path ends at a file inside the folder, but steps out on the way. It is refused for
        // the step itself, not for where it would arrive.
        QTest::newRow("dot-dot out and back") << "../Folder/A/file" << FileReadStatus::notFound;
        QTest::newRow("absolute") << "/etc/hostname" << FileReadStatus::notFound;
        QTest::newRow("a folder") << "Current/" << FileReadStatus::notRegularFile;
        QTest::newRow("through a file") << "A/file/more" << FileReadStatus::notFound;
        QTest::newRow("missing") << "A/none" << FileReadStatus::notFound;
        QTest::newRow("a few links") << "A/self/self/file" << FileReadStatus::ok;
        QTest::newRow("a long path of links") << QString(QStringLiteral("A/") + QStringLiteral("self/").repeated(5000)
                                                         + QStringLiteral("file"))
                                              << FileReadStatus::notFound;
    }
    void readsStayInsideTheFolder()
    {
        QFETCH(QString, relativePath);
        QFETCH(FileReadStatus, status);
        TestHome home;
        const QString folder = home.filePath(QStringLiteral("Folder"));
        // The layout behind the rows: Current leads to A, and A/self leads back to A, so
        // A/self/self/file is again A/file. The row with 5000 repeats names that same file and
        // must still be refused.
        QVERIFY(writeFile(folder + QStringLiteral("/A/file"), "bytes"));
        QVERIFY(makeSymlink(QStringLiteral("A"), folder + QStringLiteral("/Current")));
        QVERIFY(makeSymlink(QStringLiteral("."), folder + QStringLiteral("/A/self")));
        const FileReadResult result = readRegularFileWithin(folder, relativePath, 1024);
        QCOMPARE(result.status, status);
        if (status == FileReadStatus::ok)
            QCOMPARE(result.bytes, QByteArray("bytes"));
    }

    // The ".app" ending is dropped only for a folder that exists, with or without a trailing
    // slash. A plain file or a missing path keeps its full last component, and "/", which has
    // none, is returned as it is.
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

    // A block asked to fill huge pages ends just short of a huge page
    // boundary, by less than one element beyond the headers' room.
    void fillHugePages_data()
    {
        QTest::addColumn<qulonglong>("count");
        QTest::addColumn<qulonglong>("elementSize");
        QTest::addColumn<qulonglong>("filled");
        const qulonglong huge = 2 << 20;
        QTest::newRow("under one huge page stays") << 100ULL << 600ULL << 100ULL;
        // 3496 elements of 600 bytes take 2,097,600 bytes, just over one huge page of 2,097,152.
        // Two pages less 256 bytes are 4,194,048, which hold 6990 elements.
        QTest::newRow("just over one huge page") << (huge / 600 + 1) << 600ULL << ((2 * huge - 256) / 600);
        QTest::newRow("fifty thousand grants") << 50000ULL << 600ULL << ((15 * huge - 256) / 600);
        // 262,144 elements of 8 bytes fill one huge page exactly and leave no room for the 256
        // bytes, so the count grows to fill two pages: 524,256.
        QTest::newRow("already whole pages but for the headers") << (huge / 8) << 8ULL << ((2 * huge - 256) / 8);
        QTest::newRow("no element size") << 5ULL << 0ULL << 5ULL;
        // Multiplying this count by 600 would wrap around, so it must come back unchanged, as it
        // does for an element size of 0, which cannot be divided by.
        QTest::newRow("would overflow") << qulonglong(SIZE_MAX / 16) << 600ULL << qulonglong(SIZE_MAX / 16);
    }
    void fillHugePages()
    {
        QFETCH(qulonglong, count);
        QFETCH(qulonglong, elementSize);
        QFETCH(qulonglong, filled);
        // The qualifier is needed: inside the class, the slot of the same name hides the free
        // function.
        QCOMPARE(qulonglong(qm::fillHugePages(count, elementSize)), filled);
    }

    void linuxPathsFollowTheEnvironment()
    {
        TestHome home;
        // Built after TestHome, so that the test's home is already in place whenever the paths are
        // looked up.
        LinuxPaths paths;
        QCOMPARE(paths.homeDirectory(), home.path());
        QCOMPARE(paths.applicationSupportDirectory(), home.path() + QStringLiteral("/.local/share"));
    }
};

// Runs the slots under a core application, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(PlatformTest)
#include "tst_platform.moc"
