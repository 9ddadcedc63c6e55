// The settings file holds values the app does not own, or not of the kind it
// reads: every save writes them back exactly as they were read, whatever
// their kind, year or size, and a list keeps its other elements beside the
// texts the app reads and changes.
#include "PropertyList.h"
#include "TestHome.h"
#include "UserDefaults.h"

#include <QTest>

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
