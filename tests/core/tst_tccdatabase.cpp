/*
 * Checks, end to end, how TCC SQLite databases turn into grants and issues. A slot builds a store
 * in a fixture folder of its own, gets a TCCScanner for that path from the fixture, scans, and
 * compares the ScanResult: rows become grants, and a store that cannot be read becomes an issue
 * beside whatever the other stores gave. The _data slots supply the cases that QFETCH reads back,
 * while onlyGrant and scanWithin guard against unexpected counts and against a scan that blocks.
 * Slots that lock a store or take permissions away undo that before they compare the result,
 * because a failed QCOMPARE returns at once.
 */
#include "ScanSnapshotStore.h"
#include "ScannerFixture.h"
#include "Unprivileged.h"

#include <QFileInfo>
#include <QTest>

#include <sqlite3.h>

#include <atomic>

#include <cerrno>
#include <chrono>
#include <limits>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

using Row = QVariantMap;
// A default-constructed QVariant is invalid as well as null. permissionStates relies on isValid()
// to tell this cell from a number, and automationTargets on isNull().
const QVariant null; // a NULL cell

// Returns a reference into the result's own list. Callers pass a temporary ScanResult, so they
// copy the Grant or use it within the same expression; binding the return value to a reference
// would leave it dangling.
const Grant &onlyGrant(const ScanResult &result)
{
    // Issues count as a mismatch too, so a test that goes through here also proves that its scan
    // reported none. qFatal ends the whole process: QCOMPARE expands to a plain return, which a
    // function with a return value cannot use.
    if (result.grants.size() != 1 || !result.issues.isEmpty())
        qFatal("expected one grant and no issue, got %lld grants, %lld issues", qlonglong(result.grants.size()),
               qlonglong(result.issues.size()));
    return result.grants.first();
}

// Scans on a thread of its own. A scan still waiting after a generous bound
// fails the test rather than hanging it: each FIFO it may wait on is then
// opened for writing, which lets its open go, and none is returned.
std::optional<ScanResult> scanWithin(TCCScanner &scanner, const QStringList &fifos)
{
    // Written by the scanning thread and read here only after join(), so it needs no lock of its
    // own. The atomic flag beside it exists for polling and is set after the result is stored.
    std::optional<ScanResult> result;
    std::atomic<bool> done = false;
    std::thread thread([&] {
        result = scanner.scan();
        done = true;
    });
    // The outcome is fixed here, before any FIFO is opened. A scan that ends only because the loop
    // below let it go therefore still counts as unfinished and gives nullopt.
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 30000);
    // Repeats until the thread ends, since one round may come too early: the scan may not have
    // reached its open yet, or may go on to block on another path. The thread holds references to
    // this function's locals, so leaving without it having ended is not an option.
    while (!done) {
        for (const QString &fifo : fifos) {
            // With O_NONBLOCK, opening a FIFO for writing fails at once with ENXIO while nobody
            // has it open for reading, so this loop cannot block itself. When a reader is waiting,
            // the open succeeds and wakes it, and the close that follows gives it end of file.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        QTest::qWait(10);
    }
    thread.join();
    if (!finished)
        return std::nullopt;
    return result;
}

} // namespace

// Qt Test calls init and cleanup around each data row, so no two rows share files. A _data slot
// runs once before its rows, when f is null. Expected texts that contain a path therefore use a
// marker that the test slot fills in later.
class TccDatabaseTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScannerFixture> f;

private slots:
    void init() { f = std::make_unique<ScannerFixture>(); }
    void cleanup() { f.reset(); }

    // The rows pin which column decides. A present auth_value wins even where allowed contradicts
    // it: 0 with allowed 1 is denied, and 2 with allowed 0 is allowed. Only a NULL auth_value lets
    // allowed speak, and then exactly 1 grants, so 2 reads as denied. With both NULL the state is
    // unknown.
    void permissionStates_data()
    {
        QTest::addColumn<QVariant>("authValue");
        QTest::addColumn<QVariant>("allowed");
        QTest::addColumn<QString>("state");
        QTest::newRow("0 denied") << QVariant(0) << QVariant(1) << "denied";
        QTest::newRow("1 unknown") << QVariant(1) << null << "unknown";
        QTest::newRow("2 allowed") << QVariant(2) << QVariant(0) << "allowed";
        QTest::newRow("3 limited") << QVariant(3) << null << "limited";
        // A number outside 0 to 3 is kept inside the state text instead of being folded into plain
        // "unknown". The largest 64-bit value below shows that it is not narrowed to 32 bits on
        // the way.
        QTest::newRow("unlisted") << QVariant(5) << QVariant(1) << "unknown(5)";
        QTest::newRow("negative unlisted") << QVariant(-7) << null << "unknown(-7)";
        QTest::newRow("huge unlisted") << QVariant(Q_INT64_C(9223372036854775807)) << null
                                       << "unknown(9223372036854775807)";
        QTest::newRow("no auth value, allowed 1") << null << QVariant(1) << "allowed";
        QTest::newRow("no auth value, allowed 0") << null << QVariant(0) << "denied";
        QTest::newRow("no auth value, allowed 2") << null << QVariant(2) << "denied";
        QTest::newRow("neither") << null << null << "unknown";
    }
    void permissionStates()
    {
        QFETCH(QVariant, authValue);
        QFETCH(QVariant, allowed);
        QFETCH(QString, state);
        // The two zeros are client_type and auth_value. insert() replaces the value under an
        // existing key, so the auth_value given here is only a placeholder for the fetched one.
        Row row = tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.cam"), 0, 0);
        row.insert(QStringLiteral("auth_value"), authValue);
        row.insert(QStringLiteral("allowed"), allowed);
        const QString db = f->database(QStringLiteral("TCC.db"), {row});
        const Grant g = onlyGrant(f->scanner({db}).scan());
        QCOMPARE(g.state, state);
        QCOMPARE(g.rawFields().value(QStringLiteral("auth_value"), QStringLiteral("<none>")),
                 authValue.isValid() ? authValue.toString() : QStringLiteral("<none>"));
    }

    // With the fourth scanner argument false, the five rows shrink to those with auth_value 2 and
    // 3. Besides 0 (denied), the states unknown and unknown(5) go too, so the filter keeps what is
    // known to be granted and does not merely drop denials. The last scan uses the default and
    // returns all five rows, which shows that the filter removed the others.
    void stateFilterKeepsOnlyGrantedWhenDeniedAreExcluded()
    {
        QList<Row> rows;
        const QList<qint64> values{0, 1, 2, 3, 5};
        for (qint64 v : values)
            rows.append(tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("c%1").arg(v), 0, v));
        const QString db = f->database(QStringLiteral("TCC.db"), rows);

        QStringList kept;
        for (const Grant &g : f->scanner({db}, {}, {}, false).scan().grants)
            kept.append(g.state);
        // Sorting makes the comparison independent of scan order, which other slots cover.
        kept.sort();
        QCOMPARE(kept, (QStringList{QStringLiteral("allowed"), QStringLiteral("limited")}));
        QCOMPARE(f->scanner({db}).scan().grants.size(), 5);
    }

    void rowMapsToAFullGrant()
    {
        // Bundles with these identifiers have to exist under the fixture's apps folder for
        // g.app.path and the automation target's path to be filled in. The other slots create no
        // bundles, so their clients stay unresolved.
        const QString editor = makeBundle(f->apps, QStringLiteral("Editor.app"), QStringLiteral("com.example.Editor"));
        const QString finder = makeBundle(f->apps, QStringLiteral("Finder.app"), QStringLiteral("com.example.finder"));
        // Fills in every column that the scan is expected to carry, plus two blobs, so that a
        // column swapped or dropped in the mapping shows up. The numbers differ where they can:
        // auth_value 2, auth_reason 3, auth_version 1.
        const QString db = f->database(
            QStringLiteral("TCC.db"),
            {tccRow(QStringLiteral("kTCCServiceAppleEvents"), QStringLiteral("com.example.Editor"), 0, 2,
                    {{QStringLiteral("auth_reason"), 3},
                     {QStringLiteral("auth_version"), 1},
                     {QStringLiteral("indirect_object_identifier_type"), 0},
                     {QStringLiteral("indirect_object_identifier"), QStringLiteral("com.example.finder")},
                     {QStringLiteral("indirect_object_code_identity"), QByteArray("\xfa\xde", 2)},
                     {QStringLiteral("csreq"), QByteArray("req")},
                     {QStringLiteral("flags"), 0},
                     {QStringLiteral("last_modified"), 1700000000},
                     {QStringLiteral("allowed"), 1}})});
        const Grant g = onlyGrant(f->scanner({db}).scan());

        QCOMPARE(g.sourceDatabase, db);
        QCOMPARE(g.service, QStringLiteral("kTCCServiceAppleEvents"));
        QCOMPARE(g.permission, QStringLiteral("Automation"));
        QCOMPARE(g.riskRank, 80);
        QCOMPARE(g.explanation, QStringLiteral("Can send commands to other apps you approved."));
        QCOMPARE(g.state, QStringLiteral("allowed"));
        QCOMPARE(g.client, QStringLiteral("com.example.Editor"));
        QCOMPARE(g.clientType, std::optional<std::int64_t>(0));
        QCOMPARE(g.identityKind, QStringLiteral("bundleIdentifier"));
        QCOMPARE(g.app.path, std::optional<QString>(editor));
        QVERIFY(g.automationTarget.has_value());
        QCOMPARE(g.automationTarget->path, std::optional<QString>(finder));
        QCOMPARE(g.lastModified, std::optional<QString>(QStringLiteral("2023-11-14T22:13:20Z")));
        QCOMPARE(g.authReason, std::optional<std::int64_t>(3));

        // The map holds the cells as text under their column names. csreq and
        // indirect_object_code_identity were inserted above but are missing here: the blob columns
        // do not reach the raw fields. Comparing the whole map also catches an extra key.
        const QMap<QString, QString> raw{
            {QStringLiteral("service"), QStringLiteral("kTCCServiceAppleEvents")},
            {QStringLiteral("client"), QStringLiteral("com.example.Editor")},
            {QStringLiteral("client_type"), QStringLiteral("0")},
            {QStringLiteral("auth_value"), QStringLiteral("2")},
            {QStringLiteral("allowed"), QStringLiteral("1")},
            {QStringLiteral("last_modified"), QStringLiteral("1700000000")},
            {QStringLiteral("auth_reason"), QStringLiteral("3")},
            {QStringLiteral("auth_version"), QStringLiteral("1")},
            {QStringLiteral("indirect_object_identifier_type"), QStringLiteral("0")},
            {QStringLiteral("indirect_object_identifier"), QStringLiteral("com.example.finder")},
            {QStringLiteral("flags"), QStringLiteral("0")},
        };
        QCOMPARE(g.rawFields(), raw);
    }

    // What a row becomes in the reviewed baseline and in the detail pane.
    // Stored baselines compare the fingerprint text, so it must not drift:
    // "^" stands for the unit separator, "{db}" for the database.
    void rowsKeepTheirFingerprintAndRawFields_data()
    {
        QTest::addColumn<QString>("schema"); // empty: the standard columns
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<QStringList>("rawFields"); // in name order

        // The accented letters take two bytes each in UTF-8, and the last character lies beyond
        // U+FFFF, so it is a surrogate pair in a QString and four bytes in UTF-8. Text cut or
        // converted by units of the wrong size would change the fingerprint.
        const QString emoji = QStringLiteral("com.caf\u00e9.\u00c9moji") + QString::fromUcs4(U"\U0001F600");
        // arg() replaces every %1, so the client lands in three places: its own slot, the second
        // app slot, and the raw field. State 3 gives "limited", and neither of the two blobs
        // leaves a mark in the fingerprint or the raw fields.
        QTest::newRow("automation, non-ASCII client, every column")
            << QString()
            << tccRow(QStringLiteral("kTCCServiceAppleEvents"), emoji, 0, 3,
                      {{QStringLiteral("auth_reason"), 11},
                       {QStringLiteral("auth_version"), 1},
                       {QStringLiteral("csreq"), QByteArray("\x00\xff", 2)},
                       {QStringLiteral("indirect_object_identifier_type"), 0},
                       {QStringLiteral("indirect_object_identifier"), QStringLiteral("com.example.finder")},
                       {QStringLiteral("indirect_object_code_identity"), QByteArray("\xfa\xde", 2)},
                       {QStringLiteral("flags"), -5},
                       {QStringLiteral("last_modified"), 1700000000}})
            << QStringLiteral("{db}^kTCCServiceAppleEvents^Automation^limited^%1^0^bundleIdentifier^^%1^^"
                              "com.example.finder^2023-11-14T22:13:20Z^auth_reason=11^auth_value=3^auth_version=1^"
                              "client=%1^client_type=0^flags=-5^indirect_object_identifier=com.example.finder^"
                              "indirect_object_identifier_type=0^last_modified=1700000000^service=kTCCServiceAppleEvents")
                   .arg(emoji)
            << QStringList{QStringLiteral("auth_reason=11"),
                           QStringLiteral("auth_value=3"),
                           QStringLiteral("auth_version=1"),
                           QStringLiteral("client=") + emoji,
                           QStringLiteral("client_type=0"),
                           QStringLiteral("flags=-5"),
                           QStringLiteral("indirect_object_identifier=com.example.finder"),
                           QStringLiteral("indirect_object_identifier_type=0"),
                           QStringLiteral("last_modified=1700000000"),
                           QStringLiteral("service=kTCCServiceAppleEvents")};
        // 253402300800 is the first second of year 10000, so the time slot stays empty while the
        // raw field keeps the number. For a path client the text goes into the third app slot,
        // where a bundle identifier would use the second.
        QTest::newRow("path client, allowed only, a time past year 9999")
            << QString()
            << Row{{QStringLiteral("service"), QStringLiteral("kTCCServiceCamera")},
                   {QStringLiteral("client"), QStringLiteral("/opt/tool")},
                   {QStringLiteral("client_type"), 1},
                   {QStringLiteral("allowed"), 1},
                   {QStringLiteral("last_modified"), Q_INT64_C(253402300800)}}
            << QStringLiteral("{db}^kTCCServiceCamera^Camera^allowed^/opt/tool^1^path^^^/opt/tool^^^allowed=1^"
                              "client=/opt/tool^client_type=1^last_modified=253402300800^service=kTCCServiceCamera")
            << QStringList{QStringLiteral("allowed=1"), QStringLiteral("client=/opt/tool"),
                           QStringLiteral("client_type=1"), QStringLiteral("last_modified=253402300800"),
                           QStringLiteral("service=kTCCServiceCamera")};
        // Every other column is NULL. The client is the exception among NULL cells, since it still
        // appears as "client=", while client_type and the rest have no raw field at all.
        QTest::newRow("service alone")
            << QString() << Row{{QStringLiteral("service"), QStringLiteral("kTCCServiceMicrophone")}}
            << QStringLiteral("{db}^kTCCServiceMicrophone^Microphone^unknown^^^unknown^^^^^^client=^"
                              "service=kTCCServiceMicrophone")
            << QStringList{QStringLiteral("client="), QStringLiteral("service=kTCCServiceMicrophone")};
        // An unlisted service gets its name from the key: the kTCCService prefix goes and the
        // words are split, so OddOne becomes "Odd One". Client type 5 has no known kind, so none
        // of the three app slots is filled even though a client is present. -62135596800 is the
        // first second of year 1 and still formats.
        QTest::newRow("unknown service, state and type; extreme numbers; empty target")
            << QString()
            << tccRow(QStringLiteral("kTCCServiceOddOne"), QStringLiteral("x"), 5, 7,
                      {{QStringLiteral("auth_reason"), 0},
                       {QStringLiteral("indirect_object_identifier_type"), -1},
                       {QStringLiteral("indirect_object_identifier"), QString(QLatin1String(""))},
                       {QStringLiteral("flags"), std::numeric_limits<qint64>::max()},
                       {QStringLiteral("last_modified"), Q_INT64_C(-62135596800)}})
            << QStringLiteral("{db}^kTCCServiceOddOne^Odd One^unknown(7)^x^5^unknown^^^^^0001-01-01T00:00:00Z^"
                              "auth_reason=0^auth_value=7^client=x^client_type=5^flags=9223372036854775807^"
                              "indirect_object_identifier=^indirect_object_identifier_type=-1^"
                              "last_modified=-62135596800^service=kTCCServiceOddOne")
            << QStringList{QStringLiteral("auth_reason=0"),
                           QStringLiteral("auth_value=7"),
                           QStringLiteral("client=x"),
                           QStringLiteral("client_type=5"),
                           QStringLiteral("flags=9223372036854775807"),
                           QStringLiteral("indirect_object_identifier="),
                           QStringLiteral("indirect_object_identifier_type=-1"),
                           QStringLiteral("last_modified=-62135596800"),
                           QStringLiteral("service=kTCCServiceOddOne")};
        const QString replaced = QStringLiteral("\uFFFD\uFFFDabc");
        // Each of the two invalid bytes turns into one U+FFFD, and the valid rest survives. The
        // literal is split in two because "abc" consists of hex digits and would otherwise be read
        // as part of the \xfe escape. A last_modified of 0 is a real time, the epoch, and not an
        // absent one.
        QTest::newRow("client stored as a blob of invalid UTF-8")
            << QString()
            << Row{{QStringLiteral("service"), QStringLiteral("kTCCServiceCamera")},
                   {QStringLiteral("client"), QByteArray("\xff\xfe" "abc")},
                   {QStringLiteral("client_type"), 0},
                   {QStringLiteral("auth_value"), 2},
                   {QStringLiteral("last_modified"), 0}}
            << QStringLiteral("{db}^kTCCServiceCamera^Camera^allowed^%1^0^bundleIdentifier^^%1^^^"
                              "1970-01-01T00:00:00Z^auth_value=2^client=%1^client_type=0^last_modified=0^"
                              "service=kTCCServiceCamera")
                   .arg(replaced)
            << QStringList{QStringLiteral("auth_value=2"), QStringLiteral("client=") + replaced,
                           QStringLiteral("client_type=0"), QStringLiteral("last_modified=0"),
                           QStringLiteral("service=kTCCServiceCamera")};
        // SQLite columns may hold text where a number is declared, and its integer conversion
        // takes the leading digits: "abc" becomes 0, "12abc" becomes 12, and 1700000000.7 loses
        // its fraction. So auth_value reads as 0 and the state is denied, and client_type reads as
        // 0 and the kind is bundleIdentifier. The raw fields show the converted numbers, not the
        // stored text.
        QTest::newRow("text and a fraction in number columns")
            << QString()
            << Row{{QStringLiteral("service"), QStringLiteral("kTCCServiceScreenCapture")},
                   {QStringLiteral("client"), QStringLiteral("com.example.Texty")},
                   {QStringLiteral("client_type"), QStringLiteral("abc")},
                   {QStringLiteral("auth_value"), QStringLiteral("abc")},
                   {QStringLiteral("flags"), QStringLiteral("12abc")},
                   {QStringLiteral("last_modified"), 1700000000.7}}
            << QStringLiteral("{db}^kTCCServiceScreenCapture^Screen Recording^denied^com.example.Texty^0^"
                              "bundleIdentifier^^com.example.Texty^^^2023-11-14T22:13:20Z^auth_value=0^"
                              "client=com.example.Texty^client_type=0^flags=12^last_modified=1700000000^"
                              "service=kTCCServiceScreenCapture")
            << QStringList{QStringLiteral("auth_value=0"), QStringLiteral("client=com.example.Texty"),
                           QStringLiteral("client_type=0"), QStringLiteral("flags=12"),
                           QStringLiteral("last_modified=1700000000"),
                           QStringLiteral("service=kTCCServiceScreenCapture")};
        // This table has no auth_value, last_modified or indirect columns, so the state has to
        // come from allowed, here 0 for denied. prompt_count is stored as 3 but is not among the
        // raw fields: the scan carries a fixed set of columns and not whatever the table holds.
        const QString oldSchema = QStringLiteral(
            "CREATE TABLE access (service TEXT NOT NULL, client TEXT NOT NULL, client_type INTEGER NOT NULL,"
            " allowed INTEGER NOT NULL, prompt_count INTEGER NOT NULL, csreq BLOB,"
            " CONSTRAINT key PRIMARY KEY (service, client, client_type))");
        const QString oldTool = QStringLiteral("/Applications/Old Tool.app/Contents/MacOS/tool");
        QTest::newRow("old schema")
            << oldSchema
            << Row{{QStringLiteral("service"), QStringLiteral("kTCCServiceAddressBook")},
                   {QStringLiteral("client"), oldTool},
                   {QStringLiteral("client_type"), 1},
                   {QStringLiteral("allowed"), 0},
                   {QStringLiteral("prompt_count"), 3},
                   {QStringLiteral("csreq"), QByteArray("\x01")}}
            << QStringLiteral("{db}^kTCCServiceAddressBook^Contacts^denied^%1^1^path^^^%1^^^allowed=0^client=%1^"
                              "client_type=1^service=kTCCServiceAddressBook")
                   .arg(oldTool)
            << QStringList{QStringLiteral("allowed=0"), QStringLiteral("client=") + oldTool,
                           QStringLiteral("client_type=1"), QStringLiteral("service=kTCCServiceAddressBook")};
    }
    void rowsKeepTheirFingerprintAndRawFields()
    {
        QFETCH(QString, schema);
        QFETCH(Row, row);
        QFETCH(QString, fingerprint);
        QFETCH(QStringList, rawFields);
        const QString db = f->path(QStringLiteral("TCC.db"));
        {
            // The inner scope ends the builder's life before the scan opens the same file. A
            // failed insert prints SQLite's text, which helps when a new data row does not suit
            // its schema.
            TccDbBuilder builder(db);
            QVERIFY(schema.isEmpty() ? builder.createAccessTable() : builder.exec(schema));
            QVERIFY2(builder.insert(row), qPrintable(builder.lastError()));
        }
        const Grant g = onlyGrant(f->scanner({db}).scan());

        // The fingerprint is taken after a save and a load, so the text compared is what a later
        // run would read back from disk, including any loss in writing or parsing.
        ScanSnapshotStore store(f->path(QStringLiteral("LastScan.json")));
        store.saveBaseline(QList<Grant>{g});
        const auto baseline = store.load();
        QVERIFY(baseline && baseline->grants.size() == 1);
        // The data rows write "^" because the separator, U+001F, cannot be seen in a source file.
        // The copy made by QString(fingerprint) is needed because replace() edits in place and the
        // fetched value is const.
        QCOMPARE(baseline->grants.first().fingerprint,
                 QString(fingerprint).replace(QLatin1String("{db}"), db).replace(QLatin1Char('^'), QChar(0x1F)));

        QStringList fields;
        const QMap<QString, QString> raw = g.rawFields();
        // QMap iterates in ascending key order, so the list can be compared directly with the
        // expected fields, which are written in name order.
        for (auto it = raw.cbegin(); it != raw.cend(); ++it)
            fields.append(it.key() + QLatin1Char('=') + it.value());
        QCOMPARE(fields, rawFields);
    }

    void nullCellsLeaveNoTrace()
    {
        // Only service present: NULL client reads as "", every other key is left out.
        Row row{{QStringLiteral("service"), QStringLiteral("kTCCServiceCamera")}};
        const QString db = f->database(QStringLiteral("TCC.db"), {row});
        const Grant g = onlyGrant(f->scanner({db}).scan());
        // QString compares null and empty as equal, so this pins the text and not which of the two
        // it is. The optionals below do make the difference: nullopt is not the same as 0.
        QCOMPARE(g.client, QString());
        QCOMPARE(g.clientType, std::nullopt);
        QCOMPARE(g.identityKind, QStringLiteral("unknown"));
        QCOMPARE(g.state, QStringLiteral("unknown"));
        QCOMPARE(g.lastModified, std::nullopt);
        QCOMPARE(g.authReason, std::nullopt);
        QCOMPARE(g.app, AppIdentity{});
        QCOMPARE(g.rawFields(), (QMap<QString, QString>{{QStringLiteral("service"), QStringLiteral("kTCCServiceCamera")},
                                                {QStringLiteral("client"), QString()}}));
    }

    // The client is the path-like "/opt/tool" in every row, so the kind has to follow client_type
    // and not the look of the text. Type 0 therefore gives bundleIdentifier in spite of the slash,
    // and type 2 or NULL gives unknown without a guess.
    void identityKinds_data()
    {
        QTest::addColumn<QVariant>("clientType");
        QTest::addColumn<QString>("kind");
        QTest::newRow("0") << QVariant(0) << "bundleIdentifier";
        QTest::newRow("1") << QVariant(1) << "path";
        QTest::newRow("2") << QVariant(2) << "unknown";
        QTest::newRow("NULL") << null << "unknown";
    }
    void identityKinds()
    {
        QFETCH(QVariant, clientType);
        QFETCH(QString, kind);
        Row row = tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("/opt/tool"), 0, 2);
        row.insert(QStringLiteral("client_type"), clientType);
        const Grant g = onlyGrant(f->scanner({f->database(QStringLiteral("TCC.db"), {row})}).scan());
        QCOMPARE(g.identityKind, kind);
    }

    // A target needs both the AppleEvents service and an identifier that names something. UNUSED
    // and com.apple.private.tcc.allow are reserved words in that column, so showing either as an
    // app would mislead. The last row has a good identifier with the camera service and still gets
    // no target.
    void automationTargets_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QVariant>("indirect");
        QTest::addColumn<QString>("targetIdentifier"); // empty: no target
        QTest::newRow("bundle target") << "kTCCServiceAppleEvents" << QVariant(QStringLiteral("com.example.t"))
                                       << "com.example.t";
        QTest::newRow("path target") << "kTCCServiceAppleEvents" << QVariant(QStringLiteral("/opt/t")) << "/opt/t";
        QTest::newRow("UNUSED") << "kTCCServiceAppleEvents" << QVariant(QStringLiteral("UNUSED")) << "";
        QTest::newRow("policy sentinel") << "kTCCServiceAppleEvents"
                                         << QVariant(QStringLiteral("com.apple.private.tcc.allow")) << "";
        QTest::newRow("empty") << "kTCCServiceAppleEvents" << QVariant(QString()) << "";
        QTest::newRow("NULL") << "kTCCServiceAppleEvents" << null << "";
        QTest::newRow("other service never") << "kTCCServiceCamera" << QVariant(QStringLiteral("com.example.t"))
                                             << "";
    }
    void automationTargets()
    {
        QFETCH(QString, service);
        QFETCH(QVariant, indirect);
        QFETCH(QString, targetIdentifier);
        Row row = tccRow(service, QStringLiteral("com.example.src"), 0, 2);
        row.insert(QStringLiteral("indirect_object_identifier"), indirect);
        const Grant g = onlyGrant(f->scanner({f->database(QStringLiteral("TCC.db"), {row})}).scan());
        // QCOMPARE is wrapped as a single statement, so it can stand in an unbraced if and else.
        // value_or turns a missing target into an empty identity, which makes the comparison fail
        // with a message instead of reading an empty optional.
        if (targetIdentifier.isEmpty())
            QCOMPARE(g.automationTarget, std::nullopt);
        else
            QCOMPARE(g.automationTarget.value_or(AppIdentity{}).bestIdentifier(), targetIdentifier);
        // The raw map keeps the cell whatever the service.
        QCOMPARE(g.rawFields().contains(QStringLiteral("indirect_object_identifier")), !indirect.isNull());
    }

    // The readable form covers times up to the last second with a four-digit year; one second more
    // and it is absent. The two extremes would overflow 64 bits if multiplied by 1000 for
    // milliseconds, so they check that the range is tested before any such conversion. The raw
    // field keeps the number in all cases.
    void lastModifiedTimes_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("iso"); // empty: absent
        QTest::newRow("epoch") << qint64(0) << "1970-01-01T00:00:00Z";
        QTest::newRow("before epoch") << qint64(-86400) << "1969-12-31T00:00:00Z";
        QTest::newRow("last four-digit second") << qint64(253402300799) << "9999-12-31T23:59:59Z";
        QTest::newRow("year 10000") << qint64(253402300800) << "";
        QTest::newRow("far future") << std::numeric_limits<qint64>::max() << "";
        QTest::newRow("far past") << std::numeric_limits<qint64>::min() << "";
    }
    void lastModifiedTimes()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, iso);
        const Row row = tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("c"), 0, 2,
                               {{QStringLiteral("last_modified"), seconds}});
        const Grant g = onlyGrant(f->scanner({f->database(QStringLiteral("TCC.db"), {row})}).scan());
        QCOMPARE(g.lastModified, iso.isEmpty() ? std::nullopt : std::optional<QString>(iso));
        QCOMPARE(g.rawFields().value(QStringLiteral("last_modified")), QString::number(seconds));
    }

    // A column that a table lacks behaves like a NULL cell, so an unfamiliar layout gives weaker
    // grants and not an issue. The expected raw keys list only client and service, since a missing
    // auth_value must not appear even as an empty entry.
    void missingAndMiscasedColumnsReadAsNull_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<Row>("row");
        QTest::addColumn<int>("grants");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("rawKeys");
        QTest::newRow("only service and client")
            << QStringList{QStringLiteral("service"), QStringLiteral("client")}
            << Row{{QStringLiteral("service"), QStringLiteral("kTCCServiceCamera")},
                   {QStringLiteral("client"), QStringLiteral("c")}}
            << 1 << "unknown" << QStringList{QStringLiteral("client"), QStringLiteral("service")};
        QTest::newRow("no allowed, NULL auth value")
            << QStringList{QStringLiteral("service"), QStringLiteral("client"), QStringLiteral("auth_value")}
            << Row{{QStringLiteral("service"), QStringLiteral("kTCCServiceCamera")},
                   {QStringLiteral("client"), QStringLiteral("c")},
                   {QStringLiteral("auth_value"), null}}
            << 1 << "unknown" << QStringList{QStringLiteral("client"), QStringLiteral("service")};
        // SQLite itself ignores case in column names, so a query for auth_value would find this
        // cell and report 2 as allowed. The expected "unknown" shows that the scan matches names
        // exactly. For Service, further down, the same rule costs the whole row.
        QTest::newRow("Auth_Value differs in case")
            << QStringList{QStringLiteral("service"), QStringLiteral("client"), QStringLiteral("Auth_Value")}
            << Row{{QStringLiteral("service"), QStringLiteral("kTCCServiceCamera")},
                   {QStringLiteral("client"), QStringLiteral("c")},
                   {QStringLiteral("Auth_Value"), 2}}
            << 1 << "unknown" << QStringList{QStringLiteral("client"), QStringLiteral("service")};
        // Without a usable service every row is skipped, silently.
        QTest::newRow("no service column")
            << QStringList{QStringLiteral("client"), QStringLiteral("auth_value")}
            << Row{{QStringLiteral("client"), QStringLiteral("c")}, {QStringLiteral("auth_value"), 2}} << 0 << ""
            << QStringList{};
        QTest::newRow("Service differs in case")
            << QStringList{QStringLiteral("Service"), QStringLiteral("client")}
            << Row{{QStringLiteral("Service"), QStringLiteral("kTCCServiceCamera")},
                   {QStringLiteral("client"), QStringLiteral("c")}}
            << 0 << "" << QStringList{};
    }
    void missingAndMiscasedColumnsReadAsNull()
    {
        QFETCH(QStringList, columns);
        QFETCH(Row, row);
        QFETCH(int, grants);
        QFETCH(QString, state);
        QFETCH(QStringList, rawKeys);
        const QString db = f->path(QStringLiteral("TCC.db"));
        {
            TccDbBuilder builder(db);
            QVERIFY2(builder.createAccessTable(columns) && builder.insert(row), qPrintable(builder.lastError()));
        }
        const ScanResult result = f->scanner({db}).scan();
        QCOMPARE(result.issues, QList<ScanIssue>{});
        QCOMPARE(result.grants.size(), grants);
        // first() must not be called on an empty list, and the cases without a usable service
        // expect no grants.
        if (grants) {
            QCOMPARE(result.grants.first().state, state);
            QCOMPARE(result.grants.first().rawFields().keys(), rawKeys);
        }
    }

    // One row has an empty service and one leaves the cell NULL. Both also have a client, which is
    // not enough to keep them. onlyGrant proves in addition that skipping them raised no issue.
    void emptyOrNullServiceRowsAreSkipped()
    {
        const QString db = f->database(
            QStringLiteral("TCC.db"),
            {tccRow(QString(), QStringLiteral("a"), 0, 2), Row{{QStringLiteral("client"), QStringLiteral("b")}},
             tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("c"), 0, 2)});
        QCOMPARE(onlyGrant(f->scanner({db}).scan()).client, QStringLiteral("c"));
    }

    void rowsComeInServiceThenClientOrder()
    {
        // Inserted as b, then a, so that reading in storage order would fail the test.
        const QString db = f->database(QStringLiteral("TCC.db"),
                                       {tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("b"), 0, 2),
                                        tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a"), 0, 2)});
        const ScanResult result = f->scanner({db}).scan();
        QCOMPARE(result.grants.size(), 2);
        // Same rank, permission and (unresolved) app name: the statement's order stands.
        QCOMPARE(result.grants.at(0).client, QStringLiteral("a"));
        QCOMPARE(result.grants.at(1).client, QStringLiteral("b"));
    }

    // The scan sizes its list from the table's row numbers; however they run,
    // or if there are none, every row is read and nothing else.
    void rowNumbersOnlyHint_data()
    {
        QTest::addColumn<QString>("sql");
        // The client type and auth value follow each client, so c and a are allowed camera clients
        // and b is a denied microphone client. They are listed out of order on purpose, and the
        // test expects a, c, b for each layout.
        const QString values = QStringLiteral(" ('kTCCServiceCamera', 'c', 0, 2), ('kTCCServiceCamera', 'a', 0, 2),"
                                              " ('kTCCServiceMicrophone', 'b', 1, 0)");
        // The numbers run from 7 to the largest 64-bit integer for just three rows. Taking that
        // span as a row count would ask for an impossible amount of memory, and adding one to it
        // would overflow.
        QTest::newRow("far apart") << QStringLiteral(
                                          "CREATE TABLE access (service TEXT, client TEXT, client_type INTEGER,"
                                          " auth_value INTEGER);"
                                          "INSERT INTO access (rowid, service, client, client_type, auth_value)"
                                          " VALUES (4611686018427387904, 'kTCCServiceCamera', 'c', 0, 2),"
                                          " (9223372036854775807, 'kTCCServiceCamera', 'a', 0, 2),"
                                          " (7, 'kTCCServiceMicrophone', 'b', 1, 0)");
        // The highest row number is -1, so a count derived from it would be negative.
        QTest::newRow("negative") << QStringLiteral("CREATE TABLE access (service TEXT, client TEXT, client_type"
                                                    " INTEGER, auth_value INTEGER);"
                                                    "INSERT INTO access (rowid, service, client, client_type,"
                                                    " auth_value) VALUES (-5, 'kTCCServiceCamera', 'c', 0, 2),"
                                                    " (-9, 'kTCCServiceCamera', 'a', 0, 2),"
                                                    " (-1, 'kTCCServiceMicrophone', 'b', 1, 0)");
        // A WITHOUT ROWID table has no row numbers at all, and SQLite rejects a query that asks
        // for them. That failure has to stay a lost hint and not become an issue.
        QTest::newRow("none") << QStringLiteral("CREATE TABLE access (service TEXT, client TEXT, client_type INTEGER,"
                                                " auth_value INTEGER, PRIMARY KEY (service, client)) WITHOUT ROWID;"
                                                "INSERT INTO access VALUES")
                + values;
        // A declared column called rowid hides the built-in one, so the query succeeds but yields
        // the text 'many' in place of a number.
        QTest::newRow("a column named rowid") << QStringLiteral(
                                                     "CREATE TABLE access (rowid TEXT, service TEXT, client TEXT,"
                                                     " client_type INTEGER, auth_value INTEGER);"
                                                     "INSERT INTO access (service, client, client_type, auth_value)"
                                                     " VALUES")
                + values + QStringLiteral("; UPDATE access SET rowid = 'many'");
    }
    void rowNumbersOnlyHint()
    {
        QFETCH(QString, sql);
        const QString db = f->path(QStringLiteral("TCC.db"));
        {
            TccDbBuilder builder(db);
            QVERIFY2(builder.exec(sql), qPrintable(builder.lastError()));
        }
        // An empty issue list matters as much as the rows do: whatever goes wrong with the hint
        // may not be reported.
        const ScanResult result = f->scanner({db}).scan();
        QCOMPARE(result.issues, QList<ScanIssue>{});
        QStringList clients;
        for (const Grant &g : result.grants)
            clients.append(g.client + QLatin1Char(':') + g.state);
        QCOMPARE(clients, (QStringList{QStringLiteral("a:allowed"), QStringLiteral("c:allowed"),
                                       QStringLiteral("b:denied")}));
    }

    // Each unreadable database becomes one issue with SQLite's or our text; the
    // other database still reads.
    void unreadableDatabases_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a database") << "garbage" << "file is not a database";
        // SQLite takes a file of zero length for a valid empty database, so opening succeeds and
        // the lack of a table is what gets reported. The 4096 bytes in the row above have no
        // SQLite header and fail earlier, with SQLite's own text.
        QTest::newRow("zero bytes") << "empty" << "TCC database does not contain an access table.";
        QTest::newRow("no access table") << "other table" << "TCC database does not contain an access table.";
        QTest::newRow("fails half-way") << "step error" << "This database holds a value longer than 64 KB, more than any "
                                                            "permission record has, and was not read.";
        // A store that is no file says so: a FIFO, device or socket would
        // otherwise read as SQLite's bare "unable to open database file".
        const QString notRegular = QStringLiteral("TCC.db is not a regular file, so it was not read.");
        QTest::newRow("FIFO") << "fifo" << notRegular;
        QTest::newRow("link to a device") << "device link" << notRegular;
        QTest::newRow("link to a FIFO") << "fifo link" << notRegular;
        QTest::newRow("socket") << "socket" << notRegular;
        // A folder, or a link to nothing or to a folder, holds no store.
        QTest::newRow("folder") << "folder" << "Database not found.";
        QTest::newRow("link to a folder") << "folder link" << "Database not found.";
        QTest::newRow("dangling link") << "dangling link" << "Database not found.";
        // The view would produce rows without end, so it has to be refused by what it is before
        // any row is fetched. A virtual table is trickier: SQLite's schema lists it with type
        // "table", so a check of the type alone would let it through.
        QTest::newRow("access is an endless view") << "endless view" << "TCC database does not contain an access table.";
        QTest::newRow("access is a virtual table") << "virtual table"
                                                   << "TCC database does not contain an access table.";
        QTest::newRow("a cell over the cap")
            << "long cell" << "This database holds a value longer than 64 KB, more than any permission record has, "
                              "and was not read.";
    }
    void unreadableDatabases()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString bad = f->path(QStringLiteral("bad/TCC.db"));
        QDir().mkpath(f->path(QStringLiteral("bad")));
        if (kind == QLatin1String("garbage")) {
            QVERIFY(writeFile(bad, QByteArray(4096, 'x')));
        } else if (kind == QLatin1String("empty")) {
            QVERIFY(touchFile(bad));
        } else if (kind == QLatin1String("other table")) {
            TccDbBuilder builder(bad);
            QVERIFY(builder.exec(QStringLiteral("CREATE TABLE policies (id INTEGER)")));
        } else if (kind == QLatin1String("step error")) {
            // Rows come in index order, and the third one holds a value over
            // the cap: the rows before it must not survive.
            TccDbBuilder builder(bad);
            // printf gives a cell of 70000 characters, above the 64 KB limit. The first two rows
            // read well before the third fails, yet the test expects one grant in total, the one
            // from the good store. A store's grants count only once its read has come to the end.
            QVERIFY(builder.exec(QStringLiteral(
                "CREATE TABLE access (service TEXT, client TEXT, auth_value INTEGER, indirect_object_identifier TEXT);"
                "CREATE INDEX access_order ON access (service, client);"
                "INSERT INTO access VALUES ('kTCCServiceCamera','a',2,NULL), ('kTCCServiceCamera','b',2,NULL),"
                " ('kTCCServiceCamera','c',2,printf('%.*c', 70000, 'x'))")));
        } else if (kind == QLatin1String("endless view")) {
            TccDbBuilder builder(bad);
            QVERIFY(builder.exec(QStringLiteral(
                "CREATE VIEW access AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)"
                " SELECT 'kTCCServiceCamera' AS service, 'c' || i AS client, 0 AS client_type, 2 AS auth_value"
                " FROM n")));
        } else if (kind == QLatin1String("virtual table")) {
            TccDbBuilder builder(bad);
            QVERIFY(builder.exec(QStringLiteral("CREATE VIRTUAL TABLE access USING fts5(service, client);"
                                                "INSERT INTO access VALUES ('kTCCServiceCamera', 'v')")));
        } else if (kind == QLatin1String("long cell")) {
            // No client is this long; copying such cells around cost seconds and memory.
            TccDbBuilder builder(bad);
            QVERIFY(builder.createAccessTable());
            // "fits" sorts before the run of x characters, so a good row is read first here too
            // and must be dropped with the rest. The long client is one character over the cap,
            // the smallest length that has to fail.
            QVERIFY(builder.insert(tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("fits"), 0, 2)));
            QVERIFY(builder.insert(tccRow(QStringLiteral("kTCCServiceCamera"),
                                          QString(TCCScanner::maxCellBytes + 1, QLatin1Char('x')), 0, 2)));
        } else if (kind == QLatin1String("device link")) {
            // QFile::link takes the target first and the name of the new link second. /dev/zero
            // never reaches end of file, so the refusal has to come from looking at the kind of
            // file and not from reading it.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), bad));
        } else if (kind == QLatin1String("fifo link")) {
            QCOMPARE(::mkfifo(QFile::encodeName(bad + QStringLiteral(".fifo")).constData(), 0600), 0);
            QVERIFY(QFile::link(bad + QStringLiteral(".fifo"), bad));
        } else if (kind == QLatin1String("socket")) {
            QVERIFY(makeSocket(bad));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(bad));
        } else if (kind == QLatin1String("folder link")) {
            // The link points at the folder that contains it, which is enough for a link whose
            // target is a folder.
            QVERIFY(QFile::link(f->path(QStringLiteral("bad")), bad));
        } else if (kind == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(f->path(QStringLiteral("nowhere/TCC.db")), bad));
        } else {
            // Handles "fifo", the one kind in the table without a branch above. A kind added to
            // the data without its own branch would end up here as well.
            QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
        }
        const QString good = f->database(QStringLiteral("good/TCC.db"),
                                         {tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("ok"), 0, 2)});

        // The bad store comes first, so a grant from the good one shows that the scan went on
        // after the failure.
        TCCScanner scanner = f->scanner({bad, good});
        // Both FIFO paths are passed whatever the kind. Where a path does not exist, the release
        // loop's open just fails and changes nothing.
        const std::optional<ScanResult> scanned = scanWithin(scanner, {bad, bad + QStringLiteral(".fifo")});
        QVERIFY2(scanned, "the scan waited on a file");
        const ScanResult &result = *scanned;
        // Compares the whole list, so a second issue for the same store fails, as does a recovery
        // suggestion: none of these failures is a matter of permission.
        QCOMPARE(result.issues, (QList<ScanIssue>{{bad, message, std::nullopt}}));
        QCOMPARE(result.grants.size(), 1);
        QCOMPARE(result.grants.first().client, QStringLiteral("ok"));
    }

    // A long value just under the cap still reads.
    void longCellUnderTheCapReads()
    {
        const QString client(TCCScanner::maxCellBytes - 1024, QLatin1Char('c'));
        const QString db = f->database(QStringLiteral("TCC.db"),
                                       {tccRow(QStringLiteral("kTCCServiceCamera"), client, 1, 2)});
        // Comparing the full text also catches a long value that was read but cut short.
        QCOMPARE(onlyGrant(f->scanner({db}).scan()).client, client);
    }

    // A read that outlasts its time limit is stopped and reported for that
    // store alone; the next store still reads.
    void slowReadIsStopped()
    {
        QList<Row> rows;
        for (int i = 0; i < 2000; ++i)
            rows.append(tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("c%1").arg(i), 0, 2));
        const QString slow = f->database(QStringLiteral("slow/TCC.db"), rows);
        // The fixture hands out a finished scanner, so its options are copied, one field is
        // changed, and a new scanner is built over the same environment. lockedDatabase does the
        // same for the lock wait.
        TCCScanner scanner = f->scanner({slow});
        TCCScannerOptions options = scanner.options();
        // A limit of 0 ms is over as soon as it starts, so the test does not have to make a read
        // truly slow. The final scan reads the same file with the usual limit and gets all 2000
        // rows, which puts the failure down to the limit and not to the store. The rows already
        // read are dropped.
        options.databaseTimeLimitMs = 0;
        const ScanResult result = TCCScanner(options, f->environment()).scan();
        QCOMPARE(result.issues,
                 (QList<ScanIssue>{{slow, QStringLiteral("Reading this database took too long and was stopped."),
                                    std::nullopt}}));
        QCOMPARE(result.grants.size(), 0);
        QCOMPARE(f->scanner({slow}).scan().grants.size(), 2000);
    }

    // A writer holding the lock for a moment does not cost a scan its grants;
    // one that keeps it past the wait makes an issue, not a hang.
    void lockedDatabase_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("busyTimeoutMs");
        QTest::addColumn<bool>("read");
        QTest::newRow("released while waiting") << 200 << 5000 << true;
        QTest::newRow("held past the wait") << 1000 << 50 << false;
    }
    void lockedDatabase()
    {
        QFETCH(int, holdMs);
        QFETCH(int, busyTimeoutMs);
        QFETCH(bool, read);
        const QString db = f->database(QStringLiteral("TCC.db"),
                                       {tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("c"), 0, 2)});
        TccDbBuilder writer(db);
        // The lock has to be held before the scan starts, so this runs on the test's own thread
        // first. BEGIN EXCLUSIVE keeps readers out as well as writers while the store uses a
        // rollback journal.
        QVERIFY(writer.exec(QStringLiteral("BEGIN EXCLUSIVE; INSERT INTO access (service, client, client_type,"
                                           " auth_value) VALUES ('kTCCServiceMicrophone', 'm', 0, 2)")));
        // The thread uses writer by reference, and nothing else touches that connection until the
        // join. No QVERIFY or QCOMPARE may stand between here and join(): on failure it would
        // return and destroy a running std::thread, which ends the process.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            writer.exec(QStringLiteral("COMMIT"));
        });
        TCCScannerOptions options = f->scanner({db}).options();
        options.databaseBusyTimeoutMs = busyTimeoutMs;
        const ScanResult result = TCCScanner(options, f->environment()).scan();
        release.join();
        if (read) {
            QCOMPARE(result.issues, QList<ScanIssue>{});
            QCOMPARE(result.grants.size(), 2);
        } else {
            QCOMPARE(result.issues, (QList<ScanIssue>{{db, QStringLiteral("database is locked"), std::nullopt}}));
            QCOMPARE(result.grants.size(), 0);
        }
    }

    // This SQLite reads a name that begins "file:" as a URI; ours never does.
    void relativeNamesAreNeverUris()
    {
        const QString old = QDir::currentPath();
        // The name is only relative, and so only open to being read as a URI, if the scan runs
        // from the folder that holds the file. As a URI, "file:TCC.db" would mean a file named
        // TCC.db, which this test does not create.
        QVERIFY(QDir::setCurrent(f->path(QString())));
        f->database(QStringLiteral("file:TCC.db"),
                    {tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("literal"), 0, 2)});
        const ScanResult result = f->scanner({QStringLiteral("file:TCC.db")}).scan();
        // Put back before the comparisons, because one that fails would return and leave later
        // tests in this folder, which goes away with the fixture.
        QDir::setCurrent(old);
        QCOMPARE(result.issues, QList<ScanIssue>{});
        QCOMPARE(result.grants.size(), 1);
    }

    // SQLite opens a rollback journal, a write-ahead log and a shared-memory
    // index beside a store. Whatever stands in one of those places that is no
    // regular file makes the store an issue with the same sentence, at once:
    // a FIFO there used to hold the open for ever, and a socket failed with
    // SQLite's own words.
    void companionFilesMustBeRegular_data()
    {
        QTest::addColumn<bool>("wal");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("kind");
        const struct {
            const char *name;
            bool wal;
            const char *suffix;
        } places[] = {{"journal", false, "-journal"},
                      {"journal beside a WAL store", true, "-journal"},
                      {"log", true, "-wal"},
                      {"index", true, "-shm"}};
        const char *kinds[] = {"fifo", "socket", "folder", "device link", "file link", "dangling link"};
        // Four places times six kinds give 24 rows, with names such as "log: fifo". The journal is
        // tried beside a WAL store too, so the check may not depend on the store's current mode.
        for (const auto &place : places) {
            for (const char *kind : kinds)
                QTest::addRow("%s: %s", place.name, kind) << place.wal << place.suffix << kind;
        }
    }
    void companionFilesMustBeRegular()
    {
        QFETCH(bool, wal);
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        QDir().mkpath(f->path(QStringLiteral("bad")));
        const QString bad = f->database(QStringLiteral("bad/TCC.db"),
                                        {tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("c"), 0, 2)});
        // WAL mode is recorded in the database file, so it outlasts this connection. The scan then
        // expects a log and an index beside the store.
        if (wal) {
            TccDbBuilder builder(bad);
            QVERIFY(builder.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        }
        const QString companion = bad + suffix;
        const QByteArray native = QFile::encodeName(companion);
        // Clears the name in case SQLite left a file there, since mkfifo, symlink and the others
        // fail on an existing name. There is often nothing to remove, so the result is not
        // checked.
        QFile::remove(companion);
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == QLatin1String("socket")) {
            QVERIFY(makeSocket(companion));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(companion));
        } else if (kind == QLatin1String("device link")) {
            QCOMPARE(::symlink("/dev/zero", native.constData()), 0);
        } else if (kind == QLatin1String("file link")) {
            // The link leads to an ordinary empty file and is still refused, so the check looks at
            // the entry itself and does not follow it. linkedStoreReads covers the contrast, a
            // link in place of the store.
            QVERIFY(writeFile(companion + QStringLiteral(".real"), QByteArray()));
            QVERIFY(QFile::link(companion + QStringLiteral(".real"), companion));
        } else {
            QVERIFY(QFile::link(companion + QStringLiteral(".gone"), companion));
        }
        const QString good = f->database(QStringLiteral("good/TCC.db"),
                                         {tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("ok"), 0, 2)});

        TCCScanner scanner = f->scanner({bad, good});
        const std::optional<ScanResult> result = scanWithin(scanner, {companion});
        QVERIFY2(result, "the scan waited on a file");
        // The issue is filed under the store's path, and the message names the companion, for
        // example "TCC.db-wal beside this database". The expected text is the same for all six
        // kinds.
        QCOMPARE(result->issues,
                 (QList<ScanIssue>{{bad,
                                    QStringLiteral("TCC.db%1 beside this database is not a regular file, so it "
                                                   "was not read.")
                                        .arg(suffix),
                                    std::nullopt}}));
        QCOMPARE(result->grants.size(), 1);
        QCOMPARE(result->grants.first().client, QStringLiteral("ok"));
    }

    // Refusing links applies to the files beside a store: a store reached
    // through a link, and its write-ahead log, read as before.
    void linkedStoreReads()
    {
        const QString real = f->database(QStringLiteral("real/TCC.db"),
                                         {tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("c"), 0, 2)});
        // This connection stays open across the scan. When the last connection to a WAL store
        // closes, SQLite moves the log into the database and deletes it, and then there would be
        // no log left to test.
        sqlite3 *writer = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(real).constData(), &writer), SQLITE_OK);
        QCOMPARE(sqlite3_exec(writer,
                              "PRAGMA journal_mode=WAL; INSERT INTO access (service, client, client_type, auth_value)"
                              " VALUES ('kTCCServiceMicrophone', 'd', 0, 2)",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // Confirms that the log exists, since without it the scan would read the second row from
        // the main file and prove nothing. The log stands beside the real file and not beside the
        // link, so a count of two shows that it was looked for in the right folder.
        QVERIFY(QFileInfo::exists(real + QStringLiteral("-wal")));
        const QString link = f->path(QStringLiteral("TCC.db"));
        QVERIFY(QFile::link(real, link));
        const ScanResult result = f->scanner({link}).scan();
        sqlite3_close(writer);
        QCOMPARE(result.issues, QList<ScanIssue>{});
        QCOMPARE(result.grants.size(), 2);
    }

    // A real refusal by the system, not the seam: SQLite's "unable to open
    // database file" becomes the refusal text. Root is never refused, so as
    // root the scan runs in a child that has given up root.
    void systemRefusalIsAuthorizationDenied()
    {
        const QString db = f->database(QStringLiteral("private/TCC.db"),
                                       {tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("c"), 0, 2)});
        const QString location = f->path(QStringLiteral("private/clients.plist"));
        QVERIFY(writePlist(location, QVariantMap{{"k", QVariantMap{{"Authorized", true}}}}));
        // Read and write without execute on a folder means that nothing inside can be reached by
        // path, so opening either file fails with EACCES. The clients file shares the folder, and
        // so the test expects two issues.
        QVERIFY(QFile::setPermissions(f->path(QStringLiteral("private")), QFile::ReadOwner | QFile::WriteOwner));
        TCCScanner scanner = f->scanner({db}, {location});

        // Flattens the result into bytes, because a forked child can hand it back only through the
        // pipe. It has one line per issue, "message|suggestion", and a last line with the number
        // of grants. The direct path uses the same form, so one expected text serves both.
        auto describe = [](const ScanResult &result) {
            QStringList lines;
            for (const ScanIssue &issue : result.issues)
                lines.append(issue.message + QLatin1Char('|') + issue.recoverySuggestion.value_or(QString()));
            lines.append(QString::number(result.grants.size()));
            return lines.join(QLatin1Char('\n')).toUtf8();
        };
        QByteArray seen;
        if (::geteuid() != 0) {
            seen = describe(scanner.scan());
        } else {
            int pipeEnds[2];
            QCOMPARE(::pipe(pipeEnds), 0);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                ::close(pipeEnds[0]);
                int status = 1;
                // The group goes first: once the user id has been given up, the process may no
                // longer change its group. The child uses no QCOMPARE and leaves through _exit, so
                // it neither returns into the test runner nor runs destructors that would delete
                // the parent's fixture folder. Its exit status carries the only verdict.
                if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
                    const QByteArray text = describe(scanner.scan());
                    status = ::write(pipeEnds[1], text.constData(), size_t(text.size())) == text.size() ? 0 : 1;
                }
                ::_exit(status);
            }
            ::close(pipeEnds[1]);
            char buffer[4096];
            // Reads to the end before waiting for the child. The other way round, a child blocked
            // on a full pipe would never exit and both would hang. The end comes only because the
            // parent has closed its own copy of the write end.
            for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
                seen.append(buffer, n);
            ::close(pipeEnds[0]);
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // Gives the folder its execute bit back before the comparison, so that the fixture can
        // delete what is inside even if the test fails.
        QFile::setPermissions(f->path(QStringLiteral("private")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(QString::fromUtf8(seen),
                 QStringLiteral("Authorization denied while reading TCC.db.|Grant Full Disk Access to the app running "
                                "this command, quit and reopen it, then run the scanner again.\n"
                                "Location data couldn't be read.|This locationd file looks protected on your macOS "
                                "\u2014 grant Quillmere Full Disk Access and reopen.\n"
                                "0"));
    }

    // Stores a read-only reader cannot read until a program allowed to write
    // them has been at them: one whose writer stopped mid-change (its
    // rollback journal is "hot"), and one in write-ahead-log mode without its
    // shared index, in a folder we may not write. Each says why in our words,
    // never SQLite's "attempt to write a readonly database" or "unable to
    // open database file", which sound as if we had tried to write it.
    void storesOnlyAWriterCanMakeReadable_data()
    {
        QTest::addColumn<bool>("wal");
        QTest::addColumn<QString>("message");
        QTest::newRow("a writer stopped mid-change")
            << false
            << "TCC.db was left part-way through a change by a program that stopped while writing it, and "
               "TCC.db-journal beside it holds what undoes that change. Only a program allowed to write the store "
               "can undo it, and this app only reads, so it was not read.";
        QTest::newRow("write-ahead log without its index, in a folder we may not write")
            << true
            << "TCC.db keeps its latest changes in a write-ahead log whose shared index, TCC.db-shm, is missing, and "
               "this app may not make it in the store's folder, so it was not read. It can be read once the system "
               "opens the store again.";
    }
    void storesOnlyAWriterCanMakeReadable()
    {
        QFETCH(bool, wal);
        QFETCH(QString, message);
        QList<Row> rows;
        // The rows have to fill several pages, or the update further down would fit into the small
        // cache and never reach the file before its commit.
        for (int i = 0; i < 200; ++i)
            rows.append(tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("c%1").arg(i), 0, 2));
        const QString original = f->database(QStringLiteral("original/TCC.db"), {});
        const QString folder = f->path(QStringLiteral("stuck"));
        const QString copy = folder + QStringLiteral("/TCC.db");
        QVERIFY(QDir().mkpath(folder));
        {
            // The files as a writer leaves them at this moment, copied while
            // it still holds its transaction or its log.
            TccDbBuilder writer(original);
            if (wal) {
                // With automatic checkpoints off, the inserted rows stay in the log, and the main
                // file does not have them. Copying both while the writer is still open matters,
                // because closing it would fold the log into the file and remove it.
                QVERIFY(writer.exec(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0")));
                QVERIFY(writer.insertAll(rows));
                QVERIFY(QFile::copy(original, copy));
                QVERIFY(QFile::copy(original + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
            } else {
                QVERIFY(writer.insertAll(rows));
                // A small cache spills the change into the file, as a large one does.
                QVERIFY(writer.exec(QStringLiteral("PRAGMA cache_size = 1; BEGIN;"
                                                   " UPDATE access SET auth_value = 0, client = client || 'x'")));
                QVERIFY(QFile::exists(original + QStringLiteral("-journal")));
                QVERIFY(QFile::copy(original, copy));
                QVERIFY(QFile::copy(original + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
                QVERIFY(writer.exec(QStringLiteral("ROLLBACK")));
            }
        }
        // The copy must lack the index, which exists beside the first store while its writer is
        // open. With an index present, the WAL case would not be the one described.
        QVERIFY(!QFile::exists(copy + QStringLiteral("-shm")));
        // Readable by anyone, in a folder no one else may write.
        for (const QString &path : {f->path(QString()), folder})
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0755) == 0);
        for (const QString &file : QDir(folder).entryList(QDir::Files))
            QVERIFY(::chmod(QFile::encodeName(folder + QLatin1Char('/') + file).constData(), 0644) == 0);

        // Write permission goes last, after the files are in place. Without it, no index can be
        // created here and no journal deleted, which is the situation both messages describe.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        std::optional<ScanResult> result;
        {
            // The inner scope limits this guard to the scan itself, and the result is declared
            // outside so that it survives. The chmod that follows it gives the folder its write
            // permission back before anything is compared.
            Unprivileged nobody;
            QVERIFY(nobody.isValid());
            result = f->scanner({copy}).scan();
        }
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QCOMPARE(result->issues, (QList<ScanIssue>{{copy, message, std::nullopt}}));
        QCOMPARE(result->grants.size(), 0);
        // Nothing beside the store was changed or made.
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 wal ? QStringList({"TCC.db", "TCC.db-wal"}) : QStringList({"TCC.db", "TCC.db-journal"}));
    }

    // EACCES and EPERM are the two refusals and lead to the authorization text with a suggestion.
    // EIO is a failure that more access would not cure, so SQLite's words stay and no suggestion
    // is given.
    void refusedOpenIsAuthorizationDenied_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("suggested");
        QTest::newRow("EACCES") << EACCES << "Authorization denied while reading TCC.db." << true;
        QTest::newRow("EPERM") << EPERM << "Authorization denied while reading TCC.db." << true;
        QTest::newRow("EIO is no refusal") << EIO << "unable to open database file" << false;
    }
    void refusedOpenIsAuthorizationDenied()
    {
        QFETCH(int, error);
        QFETCH(QString, message);
        QFETCH(bool, suggested);
        const QString db = f->database(QStringLiteral("TCC.db"),
                                       {tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("c"), 0, 2)});
        const ScanResult result =
            f->scanner({db}, {}, {}, true, [&](const QString &path) { return path == db ? error : 0; }).scan();
        QCOMPARE(result.grants.size(), 0);
        QCOMPARE(result.issues.size(), 1);
        QCOMPARE(result.issues.first().message, message);
        QCOMPARE(result.issues.first().recoverySuggestion.has_value(), suggested);
        // The refusal is carried as a kind, so that nothing after the scan reads its words.
        QCOMPARE(result.issues.first().isAccessDenied(), suggested);
        if (suggested)
            QCOMPARE(*result.issues.first().recoverySuggestion,
                     QStringLiteral("Grant Full Disk Access to the app running this command, quit and reopen it, "
                                    "then run the scanner again."));
    }
};

// Starts a QCoreApplication without any GUI, so the tests run where there is no display. The moc
// output has to be included after the class because a class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TccDatabaseTest)
#include "tst_tccdatabase.moc"
