// The settings file holds values the app does not own, or not of the kind it
// reads: every save writes them back exactly as they were read, whatever
// their kind, year or size, and a list keeps its other elements beside the
// texts the app reads and changes.
#include "PropertyList.h"
#include "TestHome.h"
#include "TestLocale.h"
#include "UserDefaults.h"

#include <QTest>

#include <plist/plist.h>

#include <cstdint>
#include <functional>
#include <limits>

using namespace qm;
using namespace qm::test;

namespace {

QByteArray plistWith(const QByteArray &members)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + members
        + "\n</dict>\n</plist>\n";
}

// A value as libplist writes it: the same text for the same value.
QByteArray rendered(PlistNode node)
{
    return PropertyList::copyOf(node).toXml();
}

void addValues()
{
    QTest::addColumn<QByteArray>("element");
    // The text the written file holds for it; empty where libplist writes it
    // in a form of its own (a real's digits, data's lines), compared whole.
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("date in 1900") << QByteArray("<date>1900-06-01T12:00:00Z</date>")
                                  << QByteArray("<date>1900-06-01T12:00:00Z</date>");
    QTest::newRow("date before 1970") << QByteArray("<date>1969-07-20T20:17:40Z</date>")
                                      << QByteArray("<date>1969-07-20T20:17:40Z</date>");
    QTest::newRow("date past 2038") << QByteArray("<date>2040-02-29T23:59:59Z</date>")
                                    << QByteArray("<date>2040-02-29T23:59:59Z</date>");
    QTest::newRow("date past 2069") << QByteArray("<date>2070-01-01T00:00:00Z</date>")
                                    << QByteArray("<date>2070-01-01T00:00:00Z</date>");
    QTest::newRow("date in 2100") << QByteArray("<date>2100-01-01T00:00:00Z</date>")
                                  << QByteArray("<date>2100-01-01T00:00:00Z</date>");
    QTest::newRow("least signed 64-bit") << QByteArray("<integer>-9223372036854775808</integer>")
                                         << QByteArray("<integer>-9223372036854775808</integer>");
    QTest::newRow("greatest signed 64-bit") << QByteArray("<integer>9223372036854775807</integer>")
                                            << QByteArray("<integer>9223372036854775807</integer>");
    QTest::newRow("least unsigned past signed") << QByteArray("<integer>9223372036854775808</integer>")
                                                << QByteArray("<integer>9223372036854775808</integer>");
    QTest::newRow("greatest unsigned 64-bit") << QByteArray("<integer>18446744073709551615</integer>")
                                              << QByteArray("<integer>18446744073709551615</integer>");
    QTest::newRow("minus one") << QByteArray("<integer>-1</integer>") << QByteArray("<integer>-1</integer>");
    QTest::newRow("zero") << QByteArray("<integer>0</integer>") << QByteArray("<integer>0</integer>");
    QTest::newRow("real") << QByteArray("<real>0.1</real>") << QByteArray();
    QTest::newRow("huge real") << QByteArray("<real>-1.5e300</real>") << QByteArray();
    QTest::newRow("data") << QByteArray("<data>AAECAwQFBgcICQ==</data>") << QByteArray();
    QTest::newRow("text") << QByteArray("<string>caf\xc3\xa9 &amp; \xe2\x9c\x93</string>")
                          << QByteArray("<string>caf\xc3\xa9 &amp; \xe2\x9c\x93</string>");
    QTest::newRow("false") << QByteArray("<false/>") << QByteArray("<false/>");
    QTest::newRow("nested") << QByteArray("<dict><key>z</key><array><date>2100-01-01T00:00:00Z</date>"
                                          "<integer>18446744073709551615</integer><dict><key>y</key><true/>"
                                          "<key>b</key><real>2.5</real></dict><array/></array>"
                                          "<key>a</key><data>AA==</data></dict>")
                            << QByteArray();
}

// A tree libplist made, freed with it.
struct Tree {
    plist_t node = nullptr;
    explicit Tree(plist_t n = nullptr) : node(n) {}
    ~Tree() { if (node) plist_free(node); }
    Tree(const Tree &) = delete;
    Tree &operator=(const Tree &) = delete;
};

plist_t fromXmlElement(const QByteArray &element)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + element + "</plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
    return node;
}

// 2030-01-01T00:00:00Z in seconds from 2001.
constexpr int32_t in2030 = 915148800;

// The values of the table, each made by libplist itself.
const QHash<QString, std::function<plist_t()>> &madeValues()
{
    static const QHash<QString, std::function<plist_t()>> values{
        {QStringLiteral("milliseconds"), [] { return plist_new_date(0, 250000); }},
        {QStringLiteral("microseconds"), [] { return plist_new_date(0, 123456); }},
        {QStringLiteral("before 2001"), [] { return plist_new_date(-1, 250000); }},
        {QStringLiteral("in 2030"), [] { return plist_new_date(in2030, 500000); }},
        {QStringLiteral("unsigned max"), [] { return fromXmlElement("<integer>18446744073709551615</integer>"); }},
        {QStringLiteral("signed min"),
         [] { return plist_new_uint(uint64_t(std::numeric_limits<int64_t>::min())); }},
        {QStringLiteral("dictionary"),
         [] {
             plist_t dict = plist_new_dict();
             plist_dict_set_item(dict, "zulu", plist_new_bool(1));
             plist_dict_set_item(dict, "alpha", plist_new_uint(7));
             plist_t list = plist_new_array();
             plist_array_append_item(list, plist_new_date(0, 123456));
             plist_array_append_item(list, plist_new_string("m"));
             plist_dict_set_item(dict, "mike", list);
             plist_dict_set_item(dict, "bravo", plist_new_real(0.1));
             return dict;
         }},
        {QStringLiteral("data"), [] { return plist_new_data("\0\1\2\3", 4); }},
    };
    return values;
}

void addMadeValues()
{
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QString>("value");
    // The text each date with a fraction has in XML, in order: libplist
    // writes whole seconds, so the test puts these in its place.
    QTest::addColumn<QByteArrayList>("xmlDates");
    const QList<std::pair<QString, QByteArrayList>> rows{
        {QStringLiteral("milliseconds"), {"2001-01-01T00:00:00.250Z"}},
        {QStringLiteral("microseconds"), {"2001-01-01T00:00:00.123456Z"}},
        {QStringLiteral("before 2001"), {"2000-12-31T23:59:59.250Z"}},
        {QStringLiteral("in 2030"), {"2030-01-01T00:00:00.500Z"}},
        {QStringLiteral("unsigned max"), {}},
        {QStringLiteral("signed min"), {}},
        {QStringLiteral("dictionary"), {"2001-01-01T00:00:00.123456Z"}},
        {QStringLiteral("data"), {}},
    };
    for (const bool binary : {true, false}) {
        for (const auto &[value, dates] : rows)
            QTest::addRow("%s, %s", binary ? "binary" : "XML", qPrintable(value)) << binary << value << dates;
    }
}

QByteArray writtenBy(plist_t root, bool binary)
{
    char *bytes = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(root, &bytes, &length);
    else
        plist_to_xml(root, &bytes, &length);
    const QByteArray written(bytes, qsizetype(length));
    binary ? plist_to_bin_free(bytes) : plist_to_xml_free(bytes);
    return written;
}

// A node exactly: libplist's binary form of it holds each double, integer
// width and member order as they are.
QByteArray exactly(plist_t node)
{
    Tree copy(plist_copy(node));
    return writtenBy(copy.node, true);
}

// The file's dates in XML with their fractions, put where libplist wrote whole seconds.
QByteArray withDates(QByteArray xml, const QByteArrayList &dates)
{
    qsizetype at = 0;
    for (const QByteArray &date : dates) {
        at = xml.indexOf("<date>", at) + 6;
        const qsizetype end = xml.indexOf("</date>", at);
        xml.replace(at, end - at, date);
    }
    return xml;
}


// Each spelling of a value a foreign writer may use: the value it stands for
// (made by libplist's own calls, so never through our reading of it), and
// the text a save writes for it.
struct Spelling {
    QByteArray element;
    QByteArray written;
    std::function<plist_t()> value;
    // Whether a binary list holds it too: a spelling is only XML's.
    bool binary = true;
};

const QHash<QString, Spelling> &spellings()
{
    static const QHash<QString, Spelling> rows{
        {QStringLiteral("a half"), {"<real>0.5</real>", "<real>0.5</real>", [] { return plist_new_real(0.5); }}},
        {QStringLiteral("a tenth"),
         {"<real>0.1</real>", "<real>0.10000000000000001</real>", [] { return plist_new_real(0.1); }}},
        {QStringLiteral("three and a half"), {"<real>3.5</real>", "<real>3.5</real>", [] { return plist_new_real(3.5); }}},
        {QStringLiteral("least double"),
         {"<real>5e-324</real>", "<real>4.9406564584124654e-324</real>", [] { return plist_new_real(5e-324); }}},
        {QStringLiteral("many digits"),
         {"<real>-123456.789012345678</real>", "<real>-123456.78901234567</real>",
          [] { return plist_new_real(-123456.789012345678); }}},
        {QStringLiteral("largest order"), {"<real>1e308</real>", "<real>1e+308</real>", [] { return plist_new_real(1e308); }}},
        {QStringLiteral("infinity"),
         {"<real>-infinity</real>", "<real>-infinity</real>",
          [] { return plist_new_real(-std::numeric_limits<double>::infinity()); }}},
        {QStringLiteral("past a double"),
         {"<real>1e400</real>", "<real>+infinity</real>", [] { return plist_new_real(std::numeric_limits<double>::infinity()); },
          false}},
        {QStringLiteral("blanks and a sign"), {"<real> +2.5 </real>", "<real>2.5</real>", [] { return plist_new_real(2.5); }, false}},
        {QStringLiteral("below the least double"),
         {"<real>-1e-400</real>", "<real>-0.0</real>", [] { return plist_new_real(-0.0); }, false}},
        {QStringLiteral("hexadecimal"), {"<real>0x1.8p1</real>", "<real>3</real>", [] { return plist_new_real(3.0); }, false}},
        {QStringLiteral("a blank in the tag"), {"<real >7.25</real >", "<real>7.25</real>", [] { return plist_new_real(7.25); }, false}},
        {QStringLiteral("no number"), {"<real>one</real>", "<real>0.0</real>", [] { return plist_new_real(0.0); }, false}},
        {QStringLiteral("minus zero"), {"<real>-0.0</real>", "<real>-0.0</real>", [] { return plist_new_real(-0.0); }}},
        {QStringLiteral("zero"), {"<real>0</real>", "<real>0.0</real>", [] { return plist_new_real(0.0); }}},
        {QStringLiteral("leading zero"), {"<integer>010</integer>", "<integer>10</integer>", [] { return plist_new_uint(10); }, false}},
        {QStringLiteral("leading zero, not octal"),
         {"<integer>09</integer>", "<integer>9</integer>", [] { return plist_new_uint(9); }, false}},
        {QStringLiteral("negative, leading zero"),
         {"<integer>-010</integer>", "<integer>-10</integer>", [] { return plist_new_uint(uint64_t(-10)); }, false}},
        {QStringLiteral("file mode"), {"<integer>0755</integer>", "<integer>755</integer>", [] { return plist_new_uint(755); }, false}},
        {QStringLiteral("zeros only"), {"<integer>000</integer>", "<integer>0</integer>", [] { return plist_new_uint(0); }, false}},
        {QStringLiteral("date with blanks around"),
         {"<date> 2001-01-01T00:00:00.5Z </date>", "<date>2001-01-01T00:00:00.500Z</date>",
          [] { return plist_new_date(0, 500000); }, false}},
    };
    return rows;
}

} // namespace

class SettingsValuesTest : public QObject {
    Q_OBJECT
private slots:
    // A save of the app's own key leaves every other key as it was read.
    void valuesTheAppDoesNotOwnAreWrittenBackAsRead_data() { addValues(); }
    void valuesTheAppDoesNotOwnAreWrittenBackAsRead()
    {
        QFETCH(QByteArray, element);
        QFETCH(QByteArray, written);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("UserDefaults.plist"));
        const QByteArray original = plistWith("<key>other</key>" + element + "<key>hideDeletedApps</key><false/>");
        QVERIFY(writeFile(path, original));
        const PropertyList before = PropertyList::parse(original);
        QVERIFY(!before.isNull());

        PlistUserDefaults defaults(path);
        QCOMPARE(defaults.setBool(QStringLiteral("hideDeletedApps"), true), std::nullopt);
        const QByteArray bytes = readAll(path);
        const PropertyList after = PropertyList::parse(bytes);
        QVERIFY(!after.isNull());
        QCOMPARE(rendered(after.root().value("other")), rendered(before.root().value("other")));
        if (!written.isEmpty())
            QVERIFY2(bytes.contains(written), bytes.constData());
        QVERIFY(PlistUserDefaults(path).boolForKey(QStringLiteral("hideDeletedApps")));

        // Again, once the file is gone: the next save writes them as they were read.
        QVERIFY(QFile::remove(path));
        QCOMPARE(defaults.setBool(QStringLiteral("hideDeletedApps"), false), std::nullopt);
        QCOMPARE(rendered(PropertyList::parse(readAll(path)).root().value("other")),
                 rendered(before.root().value("other")));
    }

    // Read as Qt values and made back into a list, each value is the same:
    // so is any value kept inside a list the app changes.
    void qtValuesMakeTheSameValues_data() { addValues(); }
    void qtValuesMakeTheSameValues()
    {
        QFETCH(QByteArray, element);
        const PropertyList list = PropertyList::parse(plistWith("<key>v</key>" + element));
        const PlistNode node = list.root().value("v");
        const PropertyList made = PropertyList::fromVariant(node.toVariant());
        QCOMPARE(made.root().toVariant(), node.toVariant());
        // Qt's maps sort their keys: a dictionary's members may change places, never values.
        if (!element.contains("<dict>"))
            QCOMPARE(rendered(made.root()), rendered(node));
    }

    void datesAndUnsignedIntegersReadWhole()
    {
        const PropertyList list = PropertyList::parse(plistWith(
            "<key>d</key><date>2100-01-01T00:00:00Z</date><key>e</key><date>1900-06-01T12:00:00Z</date>"
            "<key>u</key><integer>18446744073709551615</integer><key>n</key><integer>-1</integer>"));
        QCOMPARE(list.root().value("d").toDate(), QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(list.root().value("e").toDate(), QDateTime(QDate(1900, 6, 1), QTime(12, 0), Qt::UTC));
        QCOMPARE(list.root().value("u").toVariant(), QVariant::fromValue<quint64>(18446744073709551615ULL));
        QVERIFY(list.root().value("u").isLargeUnsigned());
        QCOMPARE(list.root().value("n").toVariant(), QVariant::fromValue<qint64>(-1));
        QVERIFY(!list.root().value("n").isLargeUnsigned());
    }

    // A value the app does not own, under a key of its own and beside the
    // texts of a list the app changes, comes back node for node in the form
    // the file had: a fraction of a second, an integer past the signed
    // range, a dictionary's member order.
    void aSaveKeepsEachValueInTheFilesForm_data() { addMadeValues(); }
    void aSaveKeepsEachValueInTheFilesForm()
    {
        QFETCH(bool, binary);
        QFETCH(QString, value);
        QFETCH(QByteArrayList, xmlDates);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("UserDefaults.plist"));
        const auto make = madeValues().value(value);
        Tree root(plist_new_dict());
        plist_dict_set_item(root.node, "other", make());
        plist_t list = plist_new_array();
        plist_array_append_item(list, plist_new_string("com.example.a"));
        plist_array_append_item(list, make());
        plist_dict_set_item(root.node, "fullyTrustedApps", list);
        plist_dict_set_item(root.node, "hideDeletedApps", plist_new_bool(0));
        const QByteArray original =
            binary ? writtenBy(root.node, true) : withDates(writtenBy(root.node, false), xmlDates + xmlDates);
        QVERIFY(writeFile(path, original));

        PlistUserDefaults defaults(path);
        QCOMPARE(defaults.textsForKey(QStringLiteral("fullyTrustedApps"))->texts, QStringList{"com.example.a"});
        const auto updated = defaults.updateStringSet(QStringLiteral("fullyTrustedApps"), {QStringLiteral("com.example.a")},
                                                      {QStringLiteral("com.example.a"), QStringLiteral("com.example.b")});
        QCOMPARE(updated.failure, std::nullopt);
        QCOMPARE(defaults.setBool(QStringLiteral("hideDeletedApps"), true), std::nullopt);

        const QByteArray bytes = readAll(path);
        QCOMPARE(bytes.startsWith("bplist"), binary);
        Tree written;
        if (binary) {
            plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &written.node);
        } else {
            plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &written.node);
            // Each date's text, both times it stands, as it was.
            qsizetype at = 0;
            for (const QByteArray &date : xmlDates + xmlDates) {
                at = bytes.indexOf("<date>" + date + "</date>", at);
                QVERIFY2(at >= 0, bytes.constData());
                ++at;
            }
        }
        QVERIFY(written.node);
        // libplist's XML reader drops a date's fraction: the XML file is
        // compared with the original as it reads that, the dates' texts above.
        Tree made(make());
        Tree originalRead;
        if (!binary)
            plist_from_xml(original.constData(), uint32_t(original.size()), &originalRead.node);
        const plist_t expected = binary ? made.node : plist_dict_get_item(originalRead.node, "other");
        QCOMPARE(exactly(plist_dict_get_item(written.node, "other")), exactly(expected));
        plist_t stored = plist_dict_get_item(written.node, "fullyTrustedApps");
        QCOMPARE(plist_array_get_size(stored), 3u);
        QCOMPARE(exactly(plist_array_get_item(stored, 2)), exactly(expected));
        const auto reread = PlistUserDefaults(path).textsForKey(QStringLiteral("fullyTrustedApps"));
        QCOMPARE(reread->texts, QStringList({"com.example.a", "com.example.b"}));
        QVERIFY(PlistUserDefaults(path).boolForKey(QStringLiteral("hideDeletedApps")));
    }

    // Every spelling of a value is read as the value it stands for and
    // written back as that value, in the file's form, whatever the locale:
    // one that writes decimals with a comma, as millions of users' does,
    // reads and writes the same numbers as the C locale.
    void everySpellingKeepsItsValueInEveryLocale_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QString>("spelling");
        QStringList names = spellings().keys();
        names.sort();
        for (const QByteArray &locale : {QByteArray("C"), QByteArray("de_DE.UTF-8")}) {
            for (const bool binary : {false, true}) {
                for (const QString &name : std::as_const(names)) {
                    if (!binary || spellings().value(name).binary)
                        QTest::addRow("%s, %s, %s", locale.constData(), binary ? "binary" : "XML", qPrintable(name))
                            << locale << binary << name;
                }
            }
        }
    }
    void everySpellingKeepsItsValueInEveryLocale()
    {
        QFETCH(QByteArray, locale);
        QFETCH(bool, binary);
        QFETCH(QString, spelling);
        const Spelling row = spellings().value(spelling);
        const ScopedLocale inLocale(locale);
        if (!inLocale.isSet())
            QSKIP(qPrintable(inLocale.failure()));
        TestHome home;
        const QString path = home.filePath(QStringLiteral("UserDefaults.plist"));
        QByteArray original;
        if (binary) {
            Tree root(plist_new_dict());
            plist_dict_set_item(root.node, "other", row.value());
            plist_t list = plist_new_array();
            plist_array_append_item(list, plist_new_string("com.example.a"));
            plist_array_append_item(list, row.value());
            plist_dict_set_item(root.node, "fullyTrustedApps", list);
            plist_dict_set_item(root.node, "hideDeletedApps", plist_new_bool(0));
            original = writtenBy(root.node, true);
        } else {
            original = plistWith("<key>other</key>" + row.element + "<key>fullyTrustedApps</key><array>"
                                 "<string>com.example.a</string>" + row.element + "</array><key>hideDeletedApps</key><false/>");
        }
        QVERIFY(writeFile(path, original));
        Tree expected(row.value());
        // Read as the value it stands for.
        const PropertyList read = PropertyList::parse(original);
        QCOMPARE(exactly(read.root().value("other").handle()), exactly(expected.node));

        PlistUserDefaults defaults(path);
        const auto updated = defaults.updateStringSet(QStringLiteral("fullyTrustedApps"), {QStringLiteral("com.example.a")},
                                                      {QStringLiteral("com.example.a"), QStringLiteral("com.example.b")});
        QCOMPARE(updated.failure, std::nullopt);
        QCOMPARE(defaults.setBool(QStringLiteral("hideDeletedApps"), true), std::nullopt);

        // Written back as that value, under its key and inside the list the app changed.
        const QByteArray bytes = readAll(path);
        QCOMPARE(bytes.startsWith("bplist"), binary);
        if (!binary) {
            QCOMPARE(bytes.count(row.written), 2);
            // As libplist itself reads the file in the C locale.
            const ScopedLocale inC("C");
            Tree written;
            plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &written.node);
            if (!row.element.startsWith("<date>"))
                QCOMPARE(exactly(plist_dict_get_item(written.node, "other")), exactly(expected.node));
        }
        const PropertyList written = PropertyList::parse(bytes);
        QCOMPARE(exactly(written.root().value("other").handle()), exactly(expected.node));
        const PlistNode list = written.root().value("fullyTrustedApps");
        QCOMPARE(list.count(), 3);
        QCOMPARE(exactly(list.at(2).handle()), exactly(expected.node));
        QCOMPARE(PlistUserDefaults(path).textsForKey(QStringLiteral("fullyTrustedApps"))->texts,
                 QStringList({"com.example.a", "com.example.b"}));
    }

    // The limit is judged on the bytes written: a binary file that would be
    // past it as XML still takes a change, and stays binary.
    void aBinaryFileIsJudgedByItsOwnSize()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("UserDefaults.plist"));
        Tree root(plist_new_dict());
        plist_t numbers = plist_new_array();
        for (int i = 0; i < 4000; ++i)
            plist_array_append_item(numbers, plist_new_uint(uint64_t(i) * 7919));
        plist_dict_set_item(root.node, "numbers", numbers);
        const QByteArray original = writtenBy(root.node, true);
        const qsizetype asXml = writtenBy(root.node, false).size();
        QVERIFY(asXml > 2 * original.size());
        QVERIFY(writeFile(path, original));
        const qint64 limit = original.size() + 1024;

        PlistUserDefaults defaults(path, Clock(), limit);
        QCOMPARE(defaults.setBool(QStringLiteral("hideDeletedApps"), true), std::nullopt);
        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.startsWith("bplist"));
        QVERIFY(bytes.size() <= limit);
        Tree written;
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &written.node);
        QCOMPARE(exactly(plist_dict_get_item(written.node, "numbers")), exactly(numbers));
        QVERIFY(PlistUserDefaults(path, Clock(), limit).boolForKey(QStringLiteral("hideDeletedApps")));
    }

    // A list of texts with other values in it: the texts are read and
    // changed, the others kept where the list is written, as they were.
    void aListKeepsWhatIsNoText()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("UserDefaults.plist"));
        QVERIFY(writeFile(path, plistWith("<key>fullyTrustedApps</key><array><string>com.example.b</string>"
                                          "<integer>42</integer><string>com.example.a</string>"
                                          "<date>2100-01-01T00:00:00Z</date>"
                                          "<integer>18446744073709551615</integer></array>")));
        PlistUserDefaults defaults(path);
        QVERIFY(!defaults.stringArrayForKey(QStringLiteral("fullyTrustedApps")));
        const auto texts = defaults.textsForKey(QStringLiteral("fullyTrustedApps"));
        QVERIFY(texts);
        QCOMPARE(texts->texts, QStringList({"com.example.b", "com.example.a"}));
        QCOMPARE(texts->kept.size(), 3);

        const auto updated = defaults.updateStringSet(QStringLiteral("fullyTrustedApps"),
                                                      {QStringLiteral("com.example.a"), QStringLiteral("com.example.b")},
                                                      {QStringLiteral("com.example.a"), QStringLiteral("com.example.c")});
        QCOMPARE(updated.failure, std::nullopt);
        QCOMPARE(updated.values, QSet<QString>({"com.example.a", "com.example.c"}));
        const PropertyList written = PropertyList::parse(readAll(path));
        const PlistNode array = written.root().value("fullyTrustedApps");
        QCOMPARE(array.count(), 5);
        QCOMPARE(array.at(0).toString(), std::optional<QString>("com.example.a"));
        QCOMPARE(array.at(1).toString(), std::optional<QString>("com.example.c"));
        QCOMPARE(array.at(2).toInteger(), std::optional<std::int64_t>(42));
        QCOMPARE(array.at(3).toDate(), QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC));
        QVERIFY(array.at(4).isLargeUnsigned());
    }
};

QTEST_GUILESS_MAIN(SettingsValuesTest)
#include "tst_settingsvalues.moc"
