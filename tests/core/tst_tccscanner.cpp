/*
 * Builds small property lists and TCC databases on disk, runs a real scan over them and compares
 * the grants, issues and source lists that come back. The first tests feed one location register
 * or one notification preferences file alone, to pin how its entries are read; the later ones mix
 * sources, to pin merging, sorting, fallback and error reports. Paths, databases and scanners come
 * from one fixture, made anew before each data row, so a test must write its files before it asks
 * for a scan. Refusals are simulated by a callback that gives an errno for a path.
 */
#include "IsoDate.h"
#include "ScannerFixture.h"
#include "TextOrder.h"

#include <QTest>

#include <cerrno>
#include <random>
#include <sys/stat.h>

using namespace qm;
using namespace qm::test;

namespace {

using Row = QVariantMap;
// Passed as the default when a raw field is looked up, so that a field left out of the map can be
// told from one present with an empty text.
const QString none = QStringLiteral("<none>");

// The suggestion expected once a refusal is involved, be it of the location register or of a
// database in the same scan.
const QString protectedText = QStringLiteral(
    "This locationd file looks protected on your macOS \u2014 grant Quillmere Full Disk Access and reopen.");
// The suggestion expected when the register is missing or malformed and nothing in the scan was
// refused.
const QString locationdText = QStringLiteral(
    "Location is read from locationd (no special access needed where the file exists); it may not be present on "
    "this macOS version.");

// All 64 bits set. The scan's text for it is "-1", the same bits read as a signed number, so the
// rows that use it also pin that a value beyond the signed range is neither dropped nor clamped.
QVariant huge()
{
    return QVariant::fromValue<quint64>(Q_UINT64_C(0xFFFFFFFFFFFFFFFF));
}

// An invalid QVariant leaves the flags key out altogether, which is how a row asks for an entry
// without flags. The bundle id is written even when it is empty, so absent ids need a map written
// by hand.
QVariantMap notificationEntry(const QString &bundleId, const QVariant &flags)
{
    QVariantMap entry{{QStringLiteral("bundle-id"), bundleId}};
    if (flags.isValid())
        entry.insert(QStringLiteral("flags"), flags);
    return entry;
}

// Wraps the entries in the outer dictionary under the one key the scan is expected to look in.
// Tests of other shapes build their contents without it.
QVariantMap ncprefs(const QVariantList &apps)
{
    return {{QStringLiteral("apps"), apps}};
}

// Bit 25, that is 1 << 25 or 33554432. An entry gives a grant only with this bit set; the other
// bits merely describe how its notifications appear.
constexpr qint64 allowedBit = 0x2000000;

} // namespace

// Qt Test calls the private slots by name and pairs each test with the slot of the same name
// ending in _data. Fixed file names such as clients.plist can be used over and over because no two
// data rows share a fixture.
class TccScannerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScannerFixture> f;

    // Reads one location register alone.
    ScanResult scanLocation(const QVariant &contents, PlistFormat format = PlistFormat::xml)
    {
        // The path is the same on each call, so a test that scans in two formats replaces the
        // first file with the second. It is also the path that locationClients expects in
        // sourceDatabase.
        const QString file = f->path(QStringLiteral("clients.plist"));
        // QVERIFY leaves the function with a bare return, which can't be used in one that returns
        // a value, so a failed write ends the run instead.
        if (!writePlist(file, contents, format))
            qFatal("fixture: clients.plist");
        // With no databases and no notification files in the scan, whatever grants and issues come
        // back belong to this register.
        return f->scanner({}, {file}).scan();
    }

    // Works as scanLocation does, but hands the file over as the third argument, the notification
    // preferences.
    ScanResult scanNotifications(const QVariant &contents, PlistFormat format = PlistFormat::xml)
    {
        const QString file = f->path(QStringLiteral("ncprefs.plist"));
        if (!writePlist(file, contents, format))
            qFatal("fixture: ncprefs.plist");
        return f->scanner({}, {}, {file}).scan();
    }

private slots:
    // Runs before each data row as well as before each test without data, so nothing written by
    // one row is there for the next.
    void init() { f = std::make_unique<ScannerFixture>(); }
    void cleanup() { f.reset(); }

    // ---- location register ------------------------------------------------------

    void locationClients_data()
    {
        // The rows set out how the client is chosen: a non-empty text in BundleId, else a
        // non-empty Executable, else the entry's own key. The first gives client type 0, the
        // second type 1, and a key gives whichever it looks like.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QString>("client");
        QTest::addColumn<int>("clientType");
        QTest::addColumn<QString>("rawBundleId");
        QTest::addColumn<QString>("rawExecutable");
        const QString id = QStringLiteral("com.example.maps");
        const QString exe = QStringLiteral("/usr/libexec/tool");
        // Both fields are usable here, so BundleId names the client while Executable is still kept
        // among the raw fields. The key "k" plays no part.
        QTest::newRow("bundle id") << "k" << QVariantMap{{"BundleId", id}, {"Executable", exe}} << id << 0 << id << exe;
        QTest::newRow("empty bundle id, executable")
            << "k" << QVariantMap{{"BundleId", QString()}, {"Executable", exe}} << exe << 1 << none << exe;
        // The number 7 is not turned into the text "7": it neither names the client nor appears in
        // the raw fields.
        QTest::newRow("bundle id not a text")
            << "k" << QVariantMap{{"BundleId", 7}, {"Executable", exe}} << exe << 1 << none << exe;
        // An empty Executable counts as absent, both in the choice and in the raw fields. The key
        // starts with a slash, so the client becomes a path of type 1.
        QTest::newRow("key as path") << "/opt/bin/x" << QVariantMap{{"Executable", QString()}} << "/opt/bin/x" << 1
                                     << none << none;
        QTest::newRow("key as identifier") << "com.example.key" << QVariantMap{} << "com.example.key" << 0 << none
                                           << none;
    }
    void locationClients()
    {
        QFETCH(QString, key);
        QFETCH(QVariantMap, entry);
        QFETCH(QString, client);
        QFETCH(int, clientType);
        QFETCH(QString, rawBundleId);
        QFETCH(QString, rawExecutable);
        // One entry must give exactly one grant. The size is checked before first() is called,
        // since first() on an empty list is undefined.
        const ScanResult result = scanLocation(QVariantMap{{key, entry}});
        QCOMPARE(result.issues, QList<ScanIssue>{});
        QCOMPARE(result.grants.size(), 1);
        const Grant &g = result.grants.first();
        QCOMPARE(g.service, QStringLiteral("kTCCServiceLocation"));
        QCOMPARE(g.permission, QStringLiteral("Location"));
        QCOMPARE(g.riskRank, 55);
        QCOMPARE(g.client, client);
        QCOMPARE(g.clientType, std::optional<std::int64_t>(clientType));
        // The kind is a second wording of the client type, so it is derived here rather than given
        // a column of its own.
        QCOMPARE(g.identityKind, clientType == 1 ? QStringLiteral("path") : QStringLiteral("bundleIdentifier"));
        QCOMPARE(g.sourceDatabase, f->path(QStringLiteral("clients.plist")));
        // A register entry has no automation target, modification time or reason, and the grant
        // must say so with nullopt rather than with a zero or an empty text.
        QCOMPARE(g.automationTarget, std::nullopt);
        QCOMPARE(g.lastModified, std::nullopt);
        QCOMPARE(g.authReason, std::nullopt);
        QCOMPARE(g.raw.value(QStringLiteral("client")), client);
        QCOMPARE(g.raw.value(QStringLiteral("client_type")), QString::number(clientType));
        QCOMPARE(g.raw.value(QStringLiteral("source")), QStringLiteral("locationd"));
        // Looking up with the marker as default makes these two lines fail also when an unusable
        // value was stored as an empty text instead of being left out.
        QCOMPARE(g.raw.value(QStringLiteral("BundleId"), none), rawBundleId);
        QCOMPARE(g.raw.value(QStringLiteral("Executable"), none), rawExecutable);
    }

    // A nested value among the raw fields is shown by its size, a count that
    // reads right for one.
    void locationRawCounts_data()
    {
        // The number and the noun are both part of the text: one element reads "(1 item)" and two
        // read "(2 items)", while dictionaries use braces and count entries.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty array") << QVariant(QVariantList{}) << "(0 items)";
        QTest::newRow("one item") << QVariant(QVariantList{1}) << "(1 item)";
        QTest::newRow("two items") << QVariant(QVariantList{1, 2}) << "(2 items)";
        QTest::newRow("one entry") << QVariant(QVariantMap{{"a", 1}}) << "{1 entry}";
        QTest::newRow("two entries") << QVariant(QVariantMap{{"a", 1}, {"b", 2}}) << "{2 entries}";
    }
    void locationRawCounts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        // The nested value goes under Authorized because that field is copied to the raw map
        // whatever its type, even when it can't decide the state.
        const ScanResult result = scanLocation(
            QVariantMap{{"k", QVariantMap{{"BundleId", QStringLiteral("com.example.maps")}, {"Authorized", value}}}});
        QCOMPARE(result.grants.size(), 1);
        QCOMPARE(result.grants.first().raw.value(QStringLiteral("Authorized")), text);
    }

    void locationStates_data()
    {
        // Authorized decides if it is a Boolean or an integer: zero is denied, anything else
        // allowed. Otherwise Authorization is asked: 2, 3 and 4 are allowed, 0 is unknown and
        // other integers are denied. With neither usable the state is unknown. The raw columns
        // show the text kept for each field, whether or not it was the one that decided.
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("rawAuthorized");
        QTest::addColumn<QString>("rawAuthorization");
        QTest::newRow("Authorized true") << QVariantMap{{"Authorized", true}} << "allowed" << "1" << none;
        QTest::newRow("Authorized false") << QVariantMap{{"Authorized", false}} << "denied" << "0" << none;
        QTest::newRow("Authorized 0") << QVariantMap{{"Authorized", 0}} << "denied" << "0" << none;
        QTest::newRow("Authorized 7") << QVariantMap{{"Authorized", 7}} << "allowed" << "7" << none;
        // Read as signed this is -1, which is still not zero and so still allowed. A test for
        // "greater than zero" would get this row wrong.
        QTest::newRow("Authorized huge") << QVariantMap{{"Authorized", huge()}} << "allowed" << "-1" << none;
        // A usable Authorized ends the search even when it is false. Without that rule the 2 in
        // Authorization would turn a denial into a grant.
        QTest::newRow("false beats Authorization 2")
            << QVariantMap{{"Authorized", false}, {"Authorization", 2}} << "denied" << "0" << "2";
        // The text "yes" can't decide, so the 3 in Authorization does, yet "yes" is still kept in
        // the raw fields.
        QTest::newRow("Authorized a text falls through")
            << QVariantMap{{"Authorized", QStringLiteral("yes")}, {"Authorization", 3}} << "allowed" << "yes" << "3";
        // 1.5 is not rounded or cut to 1, which would read as allowed. It is passed over, and as
        // there is no Authorization the state ends as unknown.
        QTest::newRow("Authorized a real falls through")
            << QVariantMap{{"Authorized", 1.5}} << "unknown" << "1.5" << none;
        QTest::newRow("Authorization 4") << QVariantMap{{"Authorization", 4}} << "allowed" << none << "4";
        QTest::newRow("Authorization 2") << QVariantMap{{"Authorization", 2}} << "allowed" << none << "2";
        // Zero differs between the two fields: here it means that nothing is known, while in
        // Authorized it means denied.
        QTest::newRow("Authorization 0") << QVariantMap{{"Authorization", 0}} << "unknown" << none << "0";
        QTest::newRow("Authorization 1") << QVariantMap{{"Authorization", 1}} << "denied" << none << "1";
        QTest::newRow("Authorization 5") << QVariantMap{{"Authorization", 5}} << "denied" << none << "5";
        QTest::newRow("Authorization negative") << QVariantMap{{"Authorization", qint64(-2)}} << "denied" << none
                                                << "-2";
        // The text "2" is not parsed as a number. The raw field looks just like that of the
        // integer 2 above, so only the state tells the two apart.
        QTest::newRow("Authorization a text") << QVariantMap{{"Authorization", QStringLiteral("2")}} << "unknown"
                                              << none << "2";
        QTest::newRow("neither") << QVariantMap{} << "unknown" << none << none;
    }
    void locationStates()
    {
        QFETCH(QVariantMap, entry);
        QFETCH(QString, state);
        QFETCH(QString, rawAuthorized);
        QFETCH(QString, rawAuthorization);
        // These two fields are added to each row's entry here: the first gives it a client, the
        // second checks that a text in Registered reaches the raw fields beside any state.
        entry.insert(QStringLiteral("BundleId"), QStringLiteral("com.example.maps"));
        entry.insert(QStringLiteral("Registered"), QStringLiteral("2024"));
        // Both encodings must give the same states and texts, so that the rules don't depend on
        // how a file happens to be stored.
        for (PlistFormat format : {PlistFormat::xml, PlistFormat::binary}) {
            const ScanResult result = scanLocation(QVariantMap{{QStringLiteral("k"), entry}}, format);
            QCOMPARE(result.grants.size(), 1);
            const Grant &g = result.grants.first();
            QCOMPARE(g.state, state);
            QCOMPARE(g.raw.value(QStringLiteral("Authorized"), none), rawAuthorized);
            QCOMPARE(g.raw.value(QStringLiteral("Authorization"), none), rawAuthorization);
            QCOMPARE(g.raw.value(QStringLiteral("Registered")), QStringLiteral("2024"));
        }
    }

    void locationRegisterShapes_data()
    {
        // These files are well-formed property lists of an unexpected shape. They are passed over
        // without an issue, unlike a file that can't be parsed, which locationFallback covers.
        QTest::addColumn<QVariant>("contents");
        QTest::addColumn<int>("grants");
        QTest::newRow("top-level list") << QVariant(QVariantList{QVariantMap{{"BundleId", "com.example.a"}}}) << 0;
        QTest::newRow("top-level text") << QVariant(QStringLiteral("clients")) << 0;
        // Entries are judged one by one: "a" is a number and "b" a list, so only "c" gives a
        // grant, and the two bad ones don't cost it.
        QTest::newRow("non-dictionary entries skipped")
            << QVariant(QVariantMap{{"a", 1}, {"b", QVariantList{}}, {"c", QVariantMap{{"Authorized", true}}}}) << 1;
        // A Registered that is not a text is dropped from the raw fields but the grant stays.
        // Authorized is treated differently: it is kept there whatever its type.
        QTest::newRow("Registered not a text")
            << QVariant(QVariantMap{{"c", QVariantMap{{"Registered", 5}}}}) << 1;
    }
    void locationRegisterShapes()
    {
        QFETCH(QVariant, contents);
        QFETCH(int, grants);
        const ScanResult result = scanLocation(contents);
        QCOMPARE(result.issues, QList<ScanIssue>{});
        QCOMPARE(result.grants.size(), grants);
        // The rows without grants have no first element to look at.
        if (grants)
            QVERIFY(!result.grants.first().raw.contains(QStringLiteral("Registered")));
    }

    // ---- notification preferences ------------------------------------------------

    void notificationFlags_data()
    {
        // The bits read besides bit 25 are 0x10 for alerts, 0x8 for banners, 0x1000 for hidden on
        // the lock screen, 0x2 for the badge and 0x4 for sound. The raw flags are expected in
        // decimal, so allowedBit | 0x4 is "33554436".
        QTest::addColumn<QVariant>("flags");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("alertStyle");
        QTest::addColumn<QString>("lockScreen");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("flagsText");
        QTest::newRow("allowed and alerts") << QVariant(allowedBit | 0x10) << true << "Alerts" << "shown" << "off"
                                            << "off" << QString::number(allowedBit | 0x10);
        // 0x18 sets the alert bit 0x10 and the banner bit 0x8 together, so the order in which they
        // are tested matters.
        QTest::newRow("alerts win over banners") << QVariant(allowedBit | 0x18) << true << "Alerts" << "shown"
                                                 << "off" << "off" << QString::number(allowedBit | 0x18);
        QTest::newRow("banners, hidden, badge, sound")
            << QVariant(allowedBit | 0x8 | 0x1000 | 0x2 | 0x4) << true << "Banners" << "hidden" << "on" << "on"
            << QString::number(allowedBit | 0x8 | 0x1000 | 0x2 | 0x4);
        // With only bit 25 set there is a grant all the same: the style is "None", which is not a
        // denial.
        QTest::newRow("allowed only") << QVariant(allowedBit) << true << "None" << "shown" << "off" << "off"
                                      << QString::number(allowedBit);
        // Each describing bit is set, so the stronger of the two styles is shown and every switch
        // is on, while the flags text takes the signed form.
        QTest::newRow("every bit") << huge() << true << "Alerts" << "hidden" << "on" << "on" << "-1";
        // 33554436 fits a double exactly, so no bit is lost on the way back to an integer.
        // Location's Authorized, by contrast, does not accept a real.
        QTest::newRow("a real counts as its integer") << QVariant(double(allowedBit | 0x4)) << true << "None"
                                                      << "shown" << "off" << "on" << QString::number(allowedBit | 0x4);
        // 0x101E is 0x1000 | 0x10 | 0x8 | 0x4 | 0x2, that is each describing bit but not bit 25,
        // so there is no grant. The empty columns that follow are placeholders that the test
        // doesn't compare.
        QTest::newRow("bit 25 clear") << QVariant(qint64(0x101E)) << false << "" << "" << "" << "" << "";
        QTest::newRow("no flags") << QVariant() << false << "" << "" << "" << "" << "";
        // The digits spell a value that would be granted as a number, so this row fails if texts
        // are ever converted.
        QTest::newRow("flags a text") << QVariant(QString::number(allowedBit)) << false << "" << "" << "" << ""
                                      << "";
        QTest::newRow("flags a Boolean") << QVariant(true) << false << "" << "" << "" << "" << "";
    }
    void notificationFlags()
    {
        QFETCH(QVariant, flags);
        QFETCH(bool, granted);
        QFETCH(QString, alertStyle);
        QFETCH(QString, lockScreen);
        QFETCH(QString, badge);
        QFETCH(QString, sound);
        QFETCH(QString, flagsText);
        // The bundle must be there before the scan, as the grant is expected to carry its path.
        const QString bundle = makeBundle(f->apps, QStringLiteral("Chat.app"), QStringLiteral("com.example.chat"));
        const ScanResult result =
            scanNotifications(ncprefs({notificationEntry(QStringLiteral("com.example.chat"), flags)}));
        QCOMPARE(result.issues, QList<ScanIssue>{});
        // An entry that isn't granted leaves no trace: it gives neither a denied grant nor an
        // issue.
        QCOMPARE(result.grants.size(), granted ? 1 : 0);
        if (!granted)
            return;
        const Grant &g = result.grants.first();
        QCOMPARE(g.service, QStringLiteral("Notifications"));
        QCOMPARE(g.permission, QStringLiteral("Notifications"));
        QCOMPARE(g.state, QStringLiteral("allowed"));
        QCOMPARE(g.clientType, std::optional<std::int64_t>(0));
        QCOMPARE(g.identityKind, QStringLiteral("bundleIdentifier"));
        QCOMPARE(g.app.path, std::optional<QString>(bundle));
        // The whole map is compared, so a raw field that is added, renamed or lost in the scan
        // fails this test and has to be changed here too.
        const QMap<QString, QString> raw{
            {QStringLiteral("service"), QStringLiteral("Notifications")},
            {QStringLiteral("client"), QStringLiteral("com.example.chat")},
            {QStringLiteral("client_type"), QStringLiteral("0")},
            {QStringLiteral("source"), QStringLiteral("ncprefs")},
            {QStringLiteral("flags"), flagsText},
            {QStringLiteral("alert_style"), alertStyle},
            {QStringLiteral("lock_screen"), lockScreen},
            {QStringLiteral("badge"), badge},
            {QStringLiteral("sound"), sound},
        };
        QCOMPARE(g.raw, raw);
    }

    void notificationEntries_data()
    {
        QTest::addColumn<QVariant>("contents");
        QTest::addColumn<QStringList>("flagsOfGrants"); // in order
        // The two values differ in one describing bit, giving "33554434" and "33554436", so the
        // flags text alone tells which entry a grant came from.
        const qint64 a = allowedBit | 0x2;
        const qint64 b = allowedBit | 0x4;
        // A bundle id gives one grant, from the first usable entry. Later entries of the same id
        // are ignored, not merged or preferred.
        QTest::newRow("first entry wins")
            << QVariant(ncprefs({notificationEntry("com.x", a), notificationEntry("com.x", b)}))
            << QStringList{QString::number(a)};
        // The check for bit 25 has to come before the id is noted as seen. Otherwise the first
        // entry, which gives no grant, would block the second.
        QTest::newRow("an entry without bit 25 is not seen")
            << QVariant(ncprefs({notificationEntry("com.x", 0x2), notificationEntry("com.x", b)}))
            << QStringList{QString::number(b)};
        // The prefix alone rules the entry out, although its flags would otherwise give a grant.
        QTest::newRow("system centre skipped")
            << QVariant(ncprefs({notificationEntry("_SYSTEM_CENTER_:com.x", a), notificationEntry("com.y", b)}))
            << QStringList{QString::number(b)};
        // Three ways for an id to be unusable: empty, absent and not a text. Each is skipped
        // alone, and the good entry after them still counts.
        QTest::newRow("unusable bundle ids skipped")
            << QVariant(ncprefs({notificationEntry(QString(), a), QVariantMap{{"flags", a}},
                                 QVariantMap{{"bundle-id", 5}, {"flags", a}}, notificationEntry("com.y", b)}))
            << QStringList{QString::number(b)};
        // The list is taken whole or not at all, so the good entry in front of the text is lost
        // too. The location register is more lenient and skips only the bad entry.
        QTest::newRow("one non-dictionary spoils the list")
            << QVariant(ncprefs({notificationEntry("com.x", a), QStringLiteral("junk")})) << QStringList{};
        // The dictionary is itself a usable entry, but it stands where a list is expected and is
        // not treated as a list of one.
        QTest::newRow("apps not a list") << QVariant(QVariantMap{{"apps", notificationEntry("com.x", a)}})
                                         << QStringList{};
        QTest::newRow("no apps") << QVariant(QVariantMap{{"other", 1}}) << QStringList{};
        QTest::newRow("top-level list") << QVariant(QVariantList{notificationEntry("com.x", a)}) << QStringList{};
    }
    void notificationEntries()
    {
        QFETCH(QVariant, contents);
        QFETCH(QStringList, flagsOfGrants);
        for (PlistFormat format : {PlistFormat::xml, PlistFormat::binary}) {
            const ScanResult result = scanNotifications(contents, format);
            QCOMPARE(result.issues, QList<ScanIssue>{});
            QStringList flags;
            for (const Grant &g : result.grants)
                flags.append(g.raw.value(QStringLiteral("flags")));
            // The lists are compared in order, so a surplus, missing or swapped grant fails.
            QCOMPARE(flags, flagsOfGrants);
        }
    }

    // ---- the whole scan ----------------------------------------------------------

    void missingDatabasesStillGiveTheOtherSources()
    {
        // A folder in the place of a database has to be reported like a path where nothing exists.
        QDir().mkpath(f->path(QStringLiteral("folder.db")));
        const QStringList databases{f->path(QStringLiteral("user/TCC.db")), f->path(QStringLiteral("folder.db"))};
        const QString location = f->path(QStringLiteral("clients.plist"));
        const QString prefs = f->path(QStringLiteral("ncprefs.plist"));
        QVERIFY(writePlist(location, QVariantMap{{"com.example.maps", QVariantMap{{"Authorized", true}}}}));
        QVERIFY(writePlist(prefs, ncprefs({notificationEntry("com.example.chat", allowedBit)}), PlistFormat::binary));

        // Both databases fail, yet the scan goes on to the register and the preferences. Each
        // failure is an issue of its own, in the order the paths were given and without a
        // suggestion.
        const ScanResult result = f->scanner(databases, {location}, {prefs}).scan();
        QCOMPARE(result.issues, (QList<ScanIssue>{{databases[0], QStringLiteral("Database not found."), std::nullopt},
                                                  {databases[1], QStringLiteral("Database not found."), std::nullopt}}));
        QCOMPARE(result.grants.size(), 2);
        // The list holds the database and location paths that were asked for, including those that
        // failed. The notification file isn't in it, though it gave a grant.
        QCOMPARE(result.databases, databases + QStringList{location});
        QVERIFY(IsoDate::parse(result.generatedAt).has_value());
    }

    // The same permission of the same client in both databases, whatever the order.
    void mergeKeepsTheStrongerState_data()
    {
        // In the service rows 0 is denied, 1 unknown, 2 allowed and 3 limited, and a value not
        // listed, such as 9, is kept as "unknown(9)". Allowed and limited are equally strong,
        // denied is weaker and the unknown ones weakest. The later row replaces the earlier only
        // if it is strictly stronger.
        QTest::addColumn<qint64>("userValue");
        QTest::addColumn<qint64>("systemValue");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("fromUser");
        QTest::newRow("allowed over denied") << qint64(2) << qint64(0) << "allowed" << true;
        QTest::newRow("denied under allowed") << qint64(0) << qint64(2) << "allowed" << false;
        QTest::newRow("both allowed: the first") << qint64(2) << qint64(2) << "allowed" << true;
        // Limited stays although the second database says allowed: they tie, and a tie goes to the
        // database scanned first.
        QTest::newRow("limited ties with allowed") << qint64(3) << qint64(2) << "limited" << true;
        // A definite denial says more than an unknown state, so the second database wins here.
        QTest::newRow("denied over unknown") << qint64(1) << qint64(0) << "denied" << false;
        QTest::newRow("unlisted ties with unknown") << qint64(9) << qint64(1) << "unknown(9)" << true;
    }
    void mergeKeepsTheStrongerState()
    {
        QFETCH(qint64, userValue);
        QFETCH(qint64, systemValue);
        QFETCH(QString, state);
        QFETCH(bool, fromUser);
        const QString user = f->database(QStringLiteral("user/TCC.db"),
                                         {tccRow(QStringLiteral("kTCCServiceCamera"), "com.x", 0, userValue)});
        const QString system = f->database(QStringLiteral("system/TCC.db"),
                                           {tccRow(QStringLiteral("kTCCServiceCamera"), "com.x", 0, systemValue)});
        // The order of this list is what "first" means in the rows above.
        const ScanResult result = f->scanner({user, system}).scan();
        QCOMPARE(result.grants.size(), 1);
        QCOMPARE(result.grants.first().state, state);
        // The source must change along with the state. A merge that copied only the state would
        // leave the grant pointing to the wrong file.
        QCOMPARE(result.grants.first().sourceDatabase, fromUser ? user : system);
    }

    // The merge works across kinds of source: the register's client matches the database row by
    // service, client and type, not by its key "k". The row says denied and the register allowed,
    // so the register's grant replaces it.
    void locationMergesWithADatabaseRowOfTheSameKey()
    {
        const QString db = f->database(QStringLiteral("TCC.db"),
                                       {tccRow(QStringLiteral("kTCCServiceLocation"), "com.example.maps", 0, 0)});
        const QString location = f->path(QStringLiteral("clients.plist"));
        QVERIFY(writePlist(location, QVariantMap{{"k", QVariantMap{{"BundleId", "com.example.maps"},
                                                                     {"Authorized", true}}}}));
        const ScanResult result = f->scanner({db}, {location}).scan();
        QCOMPARE(result.grants.size(), 1);
        QCOMPARE(result.grants.first().state, QStringLiteral("allowed"));
        QCOMPARE(result.grants.first().sourceDatabase, location);
    }

    // The fourth argument decides whether anything but granted states is returned. When it is
    // false, "c", whose state is unknown, goes as well as the denied "b".
    void locationFilterFollowsIncludeDenied()
    {
        const QString location = f->path(QStringLiteral("clients.plist"));
        QVERIFY(writePlist(location, QVariantMap{{"a", QVariantMap{{"Authorized", true}}},
                                                 {"b", QVariantMap{{"Authorized", false}}},
                                                 {"c", QVariantMap{}}}));
        QCOMPARE(f->scanner({}, {location}, {}, true).scan().grants.size(), 3);
        const ScanResult filtered = f->scanner({}, {location}, {}, false).scan();
        QCOMPARE(filtered.grants.size(), 1);
        QCOMPARE(filtered.grants.first().client, QStringLiteral("a"));
    }

    // Each location path is "ok", "missing", "malformed", "refused", "folder",
    // "fifo", "device link", "socket" or "dangling link"; the first that reads wins, and the last failure words the issue.
    void locationFallback_data()
    {
        // The message depends on the last path that failed, and so does the suggestion, save that
        // a refused database can change it. No row expects more than one location issue, however
        // many paths failed.
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("databaseRefused");
        QTest::addColumn<int>("grants");
        QTest::addColumn<QString>("message"); // empty: no location issue
        QTest::addColumn<QString>("suggestion");
        const QString absent = QStringLiteral("Location data isn't present on this Mac.");
        const QString unreadable = QStringLiteral("Location data couldn't be read.");
        QTest::newRow("no paths") << QStringList{} << false << 0 << "" << "";
        QTest::newRow("second reads") << QStringList{"missing", "ok"} << false << 1 << "" << "";
        QTest::newRow("first wins") << QStringList{"ok", "ok"} << false << 1 << "" << "";
        QTest::newRow("missing") << QStringList{"missing"} << false << 0 << absent << locationdText;
        // Nothing about the register itself differs from the row above. A refusal elsewhere in the
        // scan is enough to change the advice, though not the message.
        QTest::newRow("missing, database refused") << QStringList{"missing"} << true << 0 << absent << protectedText;
        QTest::newRow("refused") << QStringList{"refused"} << false << 0 << unreadable << protectedText;
        QTest::newRow("malformed") << QStringList{"malformed"} << false << 0 << unreadable << locationdText;
        QTest::newRow("malformed, database refused") << QStringList{"malformed"} << true << 0 << unreadable
                                                     << protectedText;
        // A register that is no file says so, whatever else was refused.
        const QString notRegular = QStringLiteral("clients.plist is not a regular file, so it was not read.");
        QTest::newRow("a folder") << QStringList{"folder"} << false << 0 << unreadable << notRegular;
        QTest::newRow("a FIFO") << QStringList{"fifo"} << false << 0 << unreadable << notRegular;
        // The link has to be followed to see what it leads to. Reading /dev/zero would never come
        // to an end, so the kind must be checked before the contents are read.
        QTest::newRow("a link to a device") << QStringList{"device link"} << false << 0 << unreadable << notRegular;
        // Shows which advice comes first: the refused database would call for the access text, but
        // the wrong kind of file outranks it.
        QTest::newRow("a socket, database refused") << QStringList{"socket"} << true << 0 << unreadable
                                                    << notRegular;
        // What counts is the target, not the link, so a link leading nowhere is absent rather than
        // unreadable.
        QTest::newRow("a dangling link") << QStringList{"dangling link"} << false << 0 << absent << locationdText;
        // The malformed file alone would say "couldn't be read", but the missing one was tried
        // after it and sets the wording.
        QTest::newRow("last failure words it") << QStringList{"malformed", "missing"} << false << 0 << absent
                                               << locationdText;
        QTest::newRow("last failure words it, refused") << QStringList{"missing", "refused"} << false << 0
                                                        << unreadable << protectedText;
    }
    void locationFallback()
    {
        QFETCH(QStringList, kinds);
        QFETCH(bool, databaseRefused);
        QFETCH(int, grants);
        QFETCH(QString, message);
        QFETCH(QString, suggestion);

        QStringList paths;
        QSet<QString> refused;
        for (int i = 0; i < kinds.size(); ++i) {
            // Each path has a folder of its own so that the files can share one name, which the
            // text about a file that isn't regular quotes.
            const QString path = f->path(QStringLiteral("loc%1/clients.plist").arg(i));
            QDir().mkpath(f->path(QStringLiteral("loc%1").arg(i)));
            const QString &kind = kinds[i];
            // A refused file is written in full and is readable on disk. Only the callback below
            // refuses it, so the result doesn't depend on the rights of the user who runs the
            // tests. For "missing" no branch applies and nothing is created.
            if (kind == QLatin1String("ok") || kind == QLatin1String("refused"))
                QVERIFY(writePlist(path, QVariantMap{{"com.example.maps", QVariantMap{{"Authorized", true}}}}));
            else if (kind == QLatin1String("malformed"))
                QVERIFY(writeFile(path, "<plist><dict><key>"));
            else if (kind == QLatin1String("folder"))
                QVERIFY(QDir().mkpath(path));
            else if (kind == QLatin1String("fifo"))
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            else if (kind == QLatin1String("device link"))
                QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
            else if (kind == QLatin1String("socket"))
                QVERIFY(makeSocket(path));
            else if (kind == QLatin1String("dangling link"))
                QVERIFY(QFile::link(path + QStringLiteral(".gone"), path));
            if (kind == QLatin1String("refused"))
                refused.insert(path);
            paths.append(path);
        }
        QStringList databases;
        if (databaseRefused) {
            // An empty database is enough, as it is refused before any row could matter.
            databases.append(f->database(QStringLiteral("TCC.db"), {}));
            refused.insert(databases.first());
        }

        // The callback returns the errno to pretend for a path, or 0 to let the read go ahead. It
        // looks only at the set filled above.
        const ScanResult result =
            f->scanner(databases, paths, {}, true, [&](const QString &p) { return refused.contains(p) ? EACCES : 0; })
                .scan();
        QCOMPARE(result.grants.size(), grants);
        QList<ScanIssue> locationIssues = result.issues;
        // The database's issue comes before the location issue, so it is checked and taken off to
        // leave the same list to compare in both cases.
        if (databaseRefused) {
            QCOMPARE(locationIssues.takeFirst().message, QStringLiteral("Authorization denied while reading TCC.db."));
        }
        if (message.isEmpty()) {
            QCOMPARE(locationIssues, QList<ScanIssue>{});
        } else {
            // The issue carries the first path even where the last one chose its words: for
            // malformed then missing it names the malformed file but says the data is absent.
            QCOMPARE(locationIssues, (QList<ScanIssue>{{paths.first(), message, suggestion}}));
        }
        // The location paths are listed even if they were never needed, as in the row where the
        // first of two good files wins.
        QCOMPARE(result.databases, databases + paths);
        // The issue names the first path; the fallbacks tried behind it failed too.
        QCOMPARE(result.unreadSources, message.isEmpty() ? QStringList{} : paths.mid(1));
    }

    // No issue, but the scan says which preferences it could not read, so
    // that their first read later is not taken for new grants.
    void unreadableNotificationsAddNothing()
    {
        // Three kinds of failure stand in front of one good file. Unlike the location paths, these
        // are not alternatives: each one that fails is noted, and reading goes on.
        const QString missing = f->path(QStringLiteral("missing.plist"));
        const QString malformed = f->path(QStringLiteral("a.plist"));
        QVERIFY(writeFile(malformed, "not a plist"));
        const QString refused = f->path(QStringLiteral("b.plist"));
        // The file holds a grant that would show up as com.x if the refusal were ignored, so the
        // count of one below proves something.
        QVERIFY(writePlist(refused, ncprefs({notificationEntry("com.x", allowedBit)})));
        const QString good = f->path(QStringLiteral("c.plist"));
        QVERIFY(writePlist(good, ncprefs({notificationEntry("com.y", allowedBit)})));

        const ScanResult result =
            f->scanner({}, {}, {missing, malformed, refused, good}, true,
                       [&](const QString &p) { return p == refused ? EPERM : 0; })
                .scan();
        QCOMPARE(result.issues, QList<ScanIssue>{});
        QCOMPARE(result.grants.size(), 1);
        QCOMPARE(result.grants.first().client, QStringLiteral("com.y"));
        // Notification files are not listed among the databases, whether they were read or not.
        QCOMPARE(result.databases, QStringList{});
        // The failures keep the order in which the paths were given, and the file that was read is
        // not among them.
        QCOMPARE(result.unreadSources, (QStringList{missing, malformed, refused}));
    }

    void grantsSortByRiskPermissionAndApp()
    {
        makeBundle(f->apps, QStringLiteral("beta.app"), QStringLiteral("com.b"));
        makeBundle(f->apps, QStringLiteral("Zeta.app"), QStringLiteral("com.z"));
        makeBundle(f->apps, QStringLiteral("\u00c9clair.app"), QStringLiteral("com.e"));
        // The rows are written in an order unlike the expected one. Camera and Microphone share a
        // rank, so the permission's name has to decide between them, and three apps share Camera,
        // so the app's name has to decide there.
        const QString db = f->database(
            QStringLiteral("TCC.db"),
            {
                tccRow(QStringLiteral("kTCCServiceCustomThing"), "com.b", 0, 2), // unlisted: rank -1
                tccRow(QStringLiteral("kTCCServiceMicrophone"), "com.b", 0, 2),  // 70
                tccRow(QStringLiteral("kTCCServiceCamera"), "com.b", 0, 2),      // 70
                tccRow(QStringLiteral("kTCCServiceCamera"), "com.z", 0, 2),
                tccRow(QStringLiteral("kTCCServiceCamera"), "com.e", 0, 2),
                tccRow(QStringLiteral("kTCCServiceSystemPolicyAllFiles"), "com.b", 0, 2), // 90
                tccRow(QStringLiteral("kTCCServicePhotosAdd"), "com.b", 0, 2),            // 20
            });
        QStringList order;
        // The name of an app is that of its bundle without the ".app".
        for (const Grant &g : f->scanner({db}).scan().grants)
            order.append(g.permission + QLatin1Char('/') + g.app.bestDisplayName());
        // Plain order: capitals before small letters, "É" after both.
        QCOMPARE(order, (QStringList{
                            QStringLiteral("Full Disk Access/beta"),
                            QStringLiteral("Camera/Zeta"),
                            QStringLiteral("Camera/beta"),
                            QStringLiteral("Camera/\u00c9clair"),
                            QStringLiteral("Microphone/beta"),
                            QStringLiteral("Add to Photos/beta"),
                            QStringLiteral("Custom Thing/beta"),
                        }));
    }

    // Two databases that overlap in part, with differing states and automation
    // targets: the scan's merge and sort agree with their plain definition
    // (journal keys, the first strongest wins, plain order), worked out here
    // from each row read on its own.
    void mergeAndSortAgreeWithTheirPlainDefinition_data()
    {
        QTest::addColumn<bool>("asTheSystemKeepsThem");
        QTest::newRow("plain table, rows in order") << false;
        // The real table's primary key, rows written in no order.
        QTest::newRow("primary key, rows in random order") << true;
    }
    void mergeAndSortAgreeWithTheirPlainDefinition()
    {
        QFETCH(bool, asTheSystemKeepsThem);
        // The rows are taken by value, so the shuffle leaves the caller's list alone. The expected
        // result is later worked out from that list in its first order.
        const auto database = [&](const QString &name, QList<Row> rows) {
            if (!asTheSystemKeepsThem)
                return f->database(name, rows);
            // The seed is fixed so that a failure comes back on the next run.
            std::shuffle(rows.begin(), rows.end(), std::mt19937(20261215));
            const QString file = f->path(name);
            TccDbBuilder builder(file);
            // Rows with the same four key columns would be rejected by this table, so the data
            // must not repeat a service and client within one database.
            if (!builder.createAccessTable(TccDbBuilder::standardColumns()
                                           << QStringLiteral("PRIMARY KEY (service, client, client_type,"
                                                             " indirect_object_identifier)"))
                || !builder.insertAll(rows))
                qFatal("fixture: %s", qPrintable(builder.lastError()));
            return file;
        };
        // The names include one accented letter written both as a single code point and as a
        // letter with a combining mark, besides capitals and small letters, on which a plain
        // comparison and a language-aware one can disagree.
        const QStringList names{QStringLiteral("Caf\u00e9"), QStringLiteral("Cafe\u0301"), QStringLiteral("cafe"),
                                QStringLiteral("Zed"), QStringLiteral("\u00c5ngstr\u00f6m")};
        for (int i = 0; i < names.size(); ++i)
            makeBundle(f->apps, names[i] + QStringLiteral(".app"), QStringLiteral("com.app%1").arg(i));
        const QStringList services{QStringLiteral("kTCCServiceCamera"), QStringLiteral("kTCCServiceMicrophone"),
                                   QStringLiteral("kTCCServiceAppleEvents"), QStringLiteral("kTCCServiceOddOne"),
                                   QStringLiteral("kTCCServiceSystemPolicyAllFiles")};
        // Only com.app0 to com.app4 have a bundle. The rest are identifiers without an app, or
        // paths, so sorting also has to cope with names that don't come from a bundle.
        const QStringList clients{QStringLiteral("com.app0"), QStringLiteral("com.app1"), QStringLiteral("com.app2"),
                                  QStringLiteral("com.app3"), QStringLiteral("com.app4"), QStringLiteral("com.gone"),
                                  QStringLiteral("/opt/tool"), QStringLiteral("/opt/other"),
                                  QStringLiteral("com.\u00e9t\u00e9.gone"), QStringLiteral("/opt/\u00fcber")};
        // One row per service and client in each database; the two overlap in part.
        QList<Row> user;
        QList<Row> system;
        // Five services by ten clients make 50 steps, and each pair comes up once: step 17 is
        // service 17 % 5 = 2 with client 17 / 5 = 3, that is Apple Events for com.app3.
        for (int i = 0; i < services.size() * clients.size(); ++i) {
            const QString &service = services[i % services.size()];
            const QString &client = clients[i / services.size()];
            const qint64 type = client.startsWith(QLatin1Char('/')) ? 1 : 0;
            // The step number is stored as the modification time, so a merged grant shows which
            // pair it came from. Both databases store the same number for a pair.
            auto row = [&](int target, qint64 authValue) {
                return tccRow(service, client, type, authValue,
                              {{QStringLiteral("indirect_object_identifier"), QStringLiteral("com.app%1").arg(target)},
                               {QStringLiteral("last_modified"), i}});
            };
            // Steps not divisible by 3 go to the first database, 33 rows, and even steps to the
            // second, 25 rows. Sixteen steps, such as 2 and 4, go to both, and there the targets
            // differ by one place.
            if (i % 3 != 0)
                user.append(row(i % 4, (i * 5) % 4));
            if (i % 2 == 0)
                system.append(row((i + 1) % 4, (i * 3) % 4));
        }
        const QString userDb = database(QStringLiteral("user/TCC.db"), user);
        const QString systemDb = database(QStringLiteral("system/TCC.db"), system);
        const ScanResult result = f->scanner({userDb, systemDb}).scan();

        // Mirrors the scan's ranking of states. Only the order of the three numbers matters, and
        // it must be changed together with the scan's own rule.
        auto strength = [](const QString &state) {
            return Grant::isGrantedState(state) ? 3 : state == QLatin1String("denied") ? 1 : 0;
        };
        QList<Grant> expected;
        // Maps a journal key to an index in the expected list. An index stays good while the list
        // grows, where a pointer or reference might not.
        QHash<QString, qsizetype> byKey;
        int n = 0;
        // The databases are walked in the order given to the scan, which is what lets the earlier
        // one win a tie.
        for (const auto &[db, rows] : {std::pair(userDb, user), std::pair(systemDb, system)}) {
            for (const Row &row : rows) {
                // A database with a single row leaves the scan nothing to merge or sort, so the
                // grant shows how that row alone is read. The running number keeps the file names
                // apart.
                const QString single = f->database(QStringLiteral("single/%1.db").arg(n++), {row});
                const QList<Grant> grants = f->scanner({single}).scan().grants;
                QCOMPARE(grants.size(), 1);
                Grant g = grants.first();
                // The grant names the single-row file as its source, so it has to be pointed back
                // to the database the row stands for, or no comparison could succeed.
                g.sourceDatabase = db;
                const auto it = byKey.constFind(g.journalKey());
                if (it == byKey.constEnd()) {
                    byKey.insert(g.journalKey(), expected.size());
                    expected.append(g);
                } else if (strength(g.state) > strength(expected[*it].state)) {
                    // Replaced in place and only when strictly stronger, so the index in the hash
                    // stays right and the first of equals remains.
                    expected[*it] = g;
                }
            }
        }
        // The expected list is in order of first appearance, not in display order. Sorting copies
        // of both by id compares the contents alone, and the loop below then checks the order.
        auto byId = [](QList<Grant> grants) {
            std::sort(grants.begin(), grants.end(), [](const Grant &a, const Grant &b) { return a.id() < b.id(); });
            return grants;
        };
        QVERIFY(expected.size() < user.size() + system.size()); // some did merge
        QCOMPARE(byId(result.grants), byId(expected));

        // Checking neighbours is enough to prove the whole list sorted. A lower rank settles a
        // pair, so the names are compared only within one rank, and the app names only within one
        // permission. Equal neighbours are accepted.
        for (qsizetype i = 1; i < result.grants.size(); ++i) {
            const Grant &a = result.grants[i - 1];
            const Grant &b = result.grants[i];
            QVERIFY(a.riskRank >= b.riskRank);
            if (a.riskRank != b.riskRank)
                continue;
            const int permission = TextOrder::plainCompare(a.permission, b.permission);
            QVERIFY(permission <= 0);
            if (permission == 0)
                QVERIFY(TextOrder::plainCompare(a.app.bestDisplayName(), b.app.bestDisplayName()) <= 0);
        }
    }

    void resolverCachesCarryOverBetweenScans()
    {
        const QString db = f->database(QStringLiteral("TCC.db"),
                                       {tccRow(QStringLiteral("kTCCServiceCamera"), "com.example.late", 0, 2)});
        // The same scanner is used for both scans, as the point is what it remembers from one to
        // the next.
        TCCScanner scanner = f->scanner({db});
        QCOMPARE(scanner.scan().grants.first().app.path, std::nullopt);
        // An app installed after the first scan is not seen until the next launch.
        makeBundle(f->apps, QStringLiteral("Late.app"), QStringLiteral("com.example.late"));
        // The failed lookup is remembered too, so the bundle that now exists is still not found.
        QCOMPARE(scanner.scan().grants.first().app.path, std::nullopt);
        // A new scanner over the same files does find it, which shows that the bundle is valid and
        // that the memory belongs to the scanner.
        QVERIFY(f->scanner({db}).scan().grants.first().app.path.has_value());
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The generated moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TccScannerTest)
#include "tst_tccscanner.moc"
