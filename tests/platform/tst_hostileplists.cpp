// Property lists that libplist 2.2 parses but then aborts on when a text is
// read: a NUL inside a key or string. Such files are refused at parse time.
#include "HostilePlists.h"
#include "PropertyList.h"
#include "TestHome.h"

#include <QDir>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// A binary list of the given objects, object 0 at the top, one-byte offsets
// and references; the offset table may name the last object again and again.
QByteArray binaryList(const QList<QByteArray> &objects, int lastRepeated = 0)
{
    QByteArray bytes("bplist00");
    QByteArray table;
    for (const QByteArray &object : objects) {
        table.append(char(bytes.size()));
        bytes.append(object);
    }
    table.append(QByteArray(lastRepeated, table.back()));
    const auto tableOffset = char(bytes.size());
    bytes.append(table);
    QByteArray trailer(32, '\0');
    trailer[6] = 1; // offset width
    trailer[7] = 1; // reference width
    trailer[15] = char(table.size());
    trailer[31] = tableOffset;
    return bytes + trailer;
}

QByteArray bytes(const char *text, qsizetype size)
{
    return QByteArray(text, size);
}

const QByteArray trueObject("\x09", 1);
// A one-entry dictionary: key object 1, value object 2.
const QByteArray dictObject("\xd1\x01\x02", 3);

} // namespace

class HostilePlistsTest : public QObject {
    Q_OBJECT

private slots:
    void nulInTextIsRefused_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("parses");

        QTest::newRow("binary, plain key and text")
            << binaryList({dictObject, "\x51k", bytes("\x53xyz", 4)}) << true;
        QTest::newRow("binary, zero bytes inside data")
            << binaryList({dictObject, "\x51k", bytes("\x43\x00\x01\x00", 4)}) << true;
        QTest::newRow("binary, UTF-16 text with zero high bytes")
            << binaryList({dictObject, "\x51k", bytes("\x62\x00x\x00y", 5)}) << true;
        QTest::newRow("binary, UTF-16 text with a zero byte pair across units")
            << binaryList({dictObject, "\x51k", bytes("\x62\x78\x00\x00\x79", 5)}) << true;
        QTest::newRow("binary, NUL in an ASCII key")
            << binaryList({dictObject, bytes("\x53" "a\0b", 4), trueObject}) << false;
        QTest::newRow("binary, NUL in an ASCII text")
            << binaryList({dictObject, "\x51k", bytes("\x53x\0y", 4)}) << false;
        QTest::newRow("binary, U+0000 in a UTF-16 text")
            << binaryList({dictObject, "\x51k", bytes("\x62\x00x\x00\x00", 5)}) << false;
        QTest::newRow("binary, NUL in a text with a long length")
            << binaryList({dictObject, "\x51k", bytes("\x5f\x10\x10" "abcdefgh\0ijklmno", 19)}) << false;
        QTest::newRow("binary, NUL in a text in an array")
            << binaryList({bytes("\xa2\x01\x02", 3), "\x51k", bytes("\x52\0\0", 3)}) << false;
        // Sound objects never overlap; this also keeps the check linear in the file size.
        QTest::newRow("binary, one text named more often than the file could hold")
            << binaryList({dictObject, "\x51k", bytes("\x5f\x10\x20" "abcdefghijklmnopqrstuvwxyz012345", 35)}, 12)
            << false;
        QTest::newRow("XML, NUL in a text")
            << bytes("<plist><dict><key>k</key><string>x\0y</string></dict></plist>", 61) << false;
        QTest::newRow("XML, NUL in a key")
            << bytes("<plist><dict><key>k\0</key><true/></dict></plist>", 48) << false;
    }

    void nulInTextIsRefused()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, parses);
        const PropertyList plist = PropertyList::parse(input);
        QCOMPARE(!plist.isNull(), parses);
        // Every text of what did parse reads without aborting.
        if (parses)
            QVERIFY(plist.root().toVariant().toMap().contains(QStringLiteral("k")));
    }

    // libplist parses and frees recursively: a deep list would overflow the
    // stack (and a deep binary one parses in quadratic time), so lists nested
    // past the limit are refused before it sees them. Real lists nest a few levels.
    void nestingBombs_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("parses");
        const int limit = PropertyList::maxNesting;

        QTest::newRow("XML, 150,000 levels") << xmlNestedPlist(150'000) << false;
        QTest::newRow("XML, at the limit") << xmlNestedPlist(limit) << true;
        QTest::newRow("XML, one past the limit") << xmlNestedPlist(limit + 1) << false;
        QTest::newRow("XML, dictionaries past the limit")
            << "<plist>" + QByteArray("<dict><key>k</key>").repeated(limit) + "<true/>"
                   + QByteArray("</dict>").repeated(limit) + "</plist>"
            << false;
        QTest::newRow("XML, wide and shallow")
            << "<plist><array>" + QByteArray("<array><true/><string>x</string><array/></array>").repeated(5000)
                   + "</array></plist>"
            << true;
        QTest::newRow("XML, tags inside a comment and CDATA do not nest")
            << "<plist><array><!-- " + QByteArray("<array>").repeated(2 * limit) + " --><string><![CDATA["
                   + QByteArray("<array>").repeated(2 * limit) + "]]></string></array></plist>"
            << true;
        QTest::newRow("XML, a closing tag hidden in a comment still counts its opening")
            << "<plist>" + QByteArray("<array><!-- </array> -->").repeated(limit) + QByteArray("</array>").repeated(limit)
                   + "</plist>"
            << false;
        QTest::newRow("XML, a self-closing look inside quotes opens")
            << "<plist>" + QByteArray("<array a=\"/>\">").repeated(limit) + QByteArray("</array>").repeated(limit)
                   + "</plist>"
            << false;

        QTest::newRow("binary, 150,000 levels") << binaryNestedPlist(150'000) << false;
        QTest::newRow("binary, 40,000 levels") << binaryNestedPlist(40'000) << false;
        QTest::newRow("binary, at the limit") << binaryNestedPlist(limit) << true;
        QTest::newRow("binary, one past the limit") << binaryNestedPlist(limit + 1) << false;
        // Each level names the next twice: 2^40 nodes once every reference is followed.
        QList<QList<quint32>> doubling;
        for (quint32 i = 0; i < 40; ++i)
            doubling.append(QList<quint32>{i + 1, i + 1});
        doubling.append(QList<quint32>());
        QTest::newRow("binary, shared arrays that multiply") << binaryArraysPlist(doubling) << false;
        QTest::newRow("binary, an array that holds itself") << binaryArraysPlist({{1}, {1}}) << false;
        QList<quint32> many;
        for (quint32 i = 1; i <= 3000; ++i)
            many.append(i % 2 ? 1 : 2);
        QTest::newRow("binary, shared empty arrays named many times")
            << binaryArraysPlist({many, {}, {}}) << true;
    }

    void nestingBombs()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, parses);
        const PropertyList plist = PropertyList::parse(input);
        QCOMPARE(!plist.isNull(), parses);
        if (parses)
            QVERIFY(plist.root().toVariant().isValid());
    }

    // The inputs the fuzzer found, read as files the way every reader reads them.
    void foundInputsAreMalformed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("binary key") << QStringLiteral("binary-key-with-nul.plist");
        QTest::newRow("location register") << QStringLiteral("xml-location-string-with-nul.plist");
        QTest::newRow("notification preferences") << QStringLiteral("xml-notifications-string-with-nul.plist");
    }

    void foundInputsAreMalformed()
    {
        QFETCH(QString, name);
        const QString path = QFINDTESTDATA(QStringLiteral("data/hostile/") + name);
        QVERIFY2(!path.isEmpty(), qPrintable(name));
        const PropertyList::FileResult file = PropertyList::readFile(path);
        QCOMPARE(file.status, FileReadStatus::ok);
        QVERIFY(file.malformed);
        QVERIFY(file.plist.isNull());
    }
};

QTEST_GUILESS_MAIN(HostilePlistsTest)
#include "tst_hostileplists.moc"
