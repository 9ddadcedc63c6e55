/*
 * Checks how the snapshot store writes, reads and compares the baseline of grants, and that the
 * piecewise reader agrees with a JSON document. Store tests save grants under a fresh TestHome,
 * then examine the bytes, load them back, or compare a second list of grants and look at the
 * markers and removed entries. Reader tests feed the same text in pieces of several sizes and set
 * the outcome against readAsDocument(). zoomCamera(), toolMicrophone() and the two baseline texts
 * describe the same two grants, so they must change together. Tests share no mutable state, so
 * they do not depend on the order they run in.
 */
#include "BaselineReader.h"
#include "FixedClock.h"
#include "TestGrant.h"
#include "ScanSnapshotStore.h"
#include "StoreError.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

using namespace qm;
using namespace qm::test;

using GrantEdit = std::function<void(Grant &)>;
// Lets a std::function travel through a QtTest data column. It has to stand at global scope and
// before the first addColumn<GrantEdit>().
Q_DECLARE_METATYPE(GrantEdit)

namespace {

// First field of the fingerprints written out in the baseline texts, so a change here breaks those
// literals.
const QString userDatabase = QStringLiteral("/db/user/TCC.db");

// Permission bits of the path, with the file type masked off so that the result compares directly
// with 0600 or 0700. A failed stat gives -1, which no mode can equal, so a missing file fails the
// comparison instead of passing by chance.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Builds an app's grant from two names: "Camera" and "Zed" give service kTCCServiceCamera, client
// com.example.zed and path /Applications/Zed.app. The client is lowercased but the app name is
// not, which the ordering test relies on when it mixes "Zed" and "apple".
Grant grant(const QString &permission, const QString &appName, const QString &state = QStringLiteral("allowed"))
{
    const QString client = QStringLiteral("com.example.") + appName.toLower();
    return qm::test::TestGrant(QStringLiteral("kTCCService") + permission, client)
        .in(userDatabase)
        .withState(state)
        .withRank(-1)
        .named(appName)
        .at(QStringLiteral("/Applications/") + appName + QStringLiteral(".app"));
}

// The fully filled fixture: its date and its two raw pairs end the first fingerprint in
// canonicalBaseline. The explanation and rank are set here too, yet appear nowhere in that text,
// so the exact comparison also shows that they are not stored.
Grant zoomCamera()
{
    Grant g = grant(QStringLiteral("Camera"), QStringLiteral("Zoom"));
    g.explanation = QStringLiteral("Can use the camera.");
    g.riskRank = 70;
    g.lastModified = QStringLiteral("2025-02-01T10:00:00Z");
    g.raw = {{QStringLiteral("service"), QStringLiteral("kTCCServiceCamera")}, {QStringLiteral("auth_value"), QStringLiteral("2")}};
    return g;
}

// The sparse fixture: a bare executable with no display name and no bundle identifier. Its
// fingerprint therefore has empty fields where the name and identifier would be, its stored
// appName falls back to the path, and lastModified is left out of the file.
Grant toolMicrophone()
{
    const QString tool = QStringLiteral("/usr/local/bin/tool");
    Grant g = qm::test::TestGrant(QStringLiteral("kTCCServiceMicrophone"), tool)
                  .in(userDatabase)
                  .withRank(-1)
                  .withClientType(1)
                  .unnamed()
                  .noBundleIdentifier()
                  .at(tool);
    // Appears in the fingerprint right after the client type, giving "1" and then "path" in the
    // second canonical entry.
    g.identityKind = QStringLiteral("path");
    return g;
}

const QByteArray canonicalBaseline = R"({
    "grants": [
        {
            "appName": "Zoom",
            "fingerprint": "/db/user/TCC.db\u001fkTCCServiceCamera\u001fCamera\u001fallowed\u001fcom.example.zoom\u001f0\u001fbundleIdentifier\u001fZoom\u001fcom.example.zoom\u001f/Applications/Zoom.app\u001f\u001f2025-02-01T10:00:00Z\u001fauth_value=2\u001fservice=kTCCServiceCamera",
            "identifier": "com.example.zoom",
            "key": "a1RDQ1NlcnZpY2VDYW1lcmE=.YnVuZGxlSWRlbnRpZmllcg==.Y29tLmV4YW1wbGUuem9vbQ==.",
            "lastModified": "2025-02-01T10:00:00Z",
            "permission": "Camera",
            "state": "allowed"
        },
        {
            "appName": "/usr/local/bin/tool",
            "fingerprint": "/db/user/TCC.db\u001fkTCCServiceMicrophone\u001fMicrophone\u001fallowed\u001f/usr/local/bin/tool\u001f1\u001fpath\u001f\u001f\u001f/usr/local/bin/tool\u001f\u001f\u001f",
            "identifier": "/usr/local/bin/tool",
            "key": "a1RDQ1NlcnZpY2VNaWNyb3Bob25l.cGF0aA==.L3Vzci9sb2NhbC9iaW4vdG9vbA==.",
            "permission": "Microphone",
            "state": "allowed"
        }
    ],
    "scannedAt": "2025-03-01T09:41:07Z"
}
)";

// The same baseline as another writer might leave it: compact, extra members, a null lastModified.
const QByteArray looseBaseline = R"({"version":2,"scannedAt":"2025-03-01T09:41:07Z","grants":[
{"key":"a1RDQ1NlcnZpY2VDYW1lcmE=.YnVuZGxlSWRlbnRpZmllcg==.Y29tLmV4YW1wbGUuem9vbQ==.","state":"allowed",
 "permission":"Camera","identifier":"com.example.zoom","appName":"Zoom","lastModified":"2025-02-01T10:00:00Z","risk":70,
 "fingerprint":"/db/user/TCC.db\u001fkTCCServiceCamera\u001fCamera\u001fallowed\u001fcom.example.zoom\u001f0\u001fbundleIdentifier\u001fZoom\u001fcom.example.zoom\u001f/Applications/Zoom.app\u001f\u001f2025-02-01T10:00:00Z\u001fauth_value=2\u001fservice=kTCCServiceCamera"},
{"key":"a1RDQ1NlcnZpY2VNaWNyb3Bob25l.cGF0aA==.L3Vzci9sb2NhbC9iaW4vdG9vbA==.","state":"allowed","lastModified":null,
 "permission":"Microphone","identifier":"/usr/local/bin/tool","appName":"/usr/local/bin/tool",
 "fingerprint":"/db/user/TCC.db\u001fkTCCServiceMicrophone\u001fMicrophone\u001fallowed\u001f/usr/local/bin/tool\u001f1\u001fpath\u001f\u001f\u001f/usr/local/bin/tool\u001f\u001f\u001f"}]})";

// What the baseline reader reads from `text` fed in pieces of `pieceSize`
// bytes (0: whole); none when it leaves the text to a document.
std::optional<ScanSnapshot> readInPieces(const QByteArray &text, qsizetype pieceSize)
{
    // Declared before the reader because the callback below keeps a reference to it. On a refusal
    // the entries gathered so far are dropped with it, so a caller sees a complete snapshot or
    // none.
    ScanSnapshot snapshot;
    BaselineReader reader([&snapshot](GrantSnapshotEntry &&entry) { snapshot.grants.append(std::move(entry)); });
    // A 10-byte text in pieces of 3 is fed as 3, 3, 3 and 1 bytes. For an empty text the loop does
    // not run at all, and finish() alone decides.
    const qsizetype step = pieceSize > 0 ? pieceSize : std::max<qsizetype>(text.size(), 1);
    for (qsizetype at = 0; at < text.size(); at += step) {
        // A false from feed() is final here: nothing more is fed and finish() is not called.
        if (!reader.feed(QByteArrayView(text).sliced(at, std::min(step, text.size() - at))))
            return std::nullopt;
    }
    // Needed even when each piece was accepted, because a text cut short can be fine up to its
    // last byte. Dropping the final brace, for example, is noticed here at the latest.
    if (!reader.finish())
        return std::nullopt;
    // The reader hands out the date as text, so it is parsed the same way as in readAsDocument()
    // to keep the two snapshots comparable.
    snapshot.scannedAt = QDateTime::fromString(reader.scannedAt(), Qt::ISODate);
    return snapshot;
}

// The same text read as a JSON document; none when it is not valid JSON.
std::optional<ScanSnapshot> readAsDocument(const QByteArray &text)
{
    // The reference that the reader is measured against. It checks only that the JSON parses: a
    // missing or wrongly typed text member becomes an empty string, so success here does not mean
    // that the store would accept the text.
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(text, &error).object();
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    ScanSnapshot snapshot;
    snapshot.scannedAt = QDateTime::fromString(root.value(u"scannedAt").toString(), Qt::ISODate);
    for (const QJsonValue &value : root.value(u"grants").toArray()) {
        const QJsonObject o = value.toObject();
        // Null, absent and non-text dates all become "no date", while an empty string stays a date
        // that is present. Merging the two cases would hide a reader that confuses them.
        const QJsonValue modified = o.value(u"lastModified");
        snapshot.grants.append(GrantSnapshotEntry{
            o.value(u"key").toString(), o.value(u"fingerprint").toString(), o.value(u"appName").toString(),
            o.value(u"identifier").toString(), o.value(u"permission").toString(), o.value(u"state").toString(),
            modified.isString() ? std::optional<QString>(modified.toString()) : std::nullopt});
    }
    return snapshot;
}

// Takes the fingerprint through a whole save and load, so the tests see it as it comes back from
// disk. Anything other than exactly one stored entry gives an empty string, which matches no
// expected row and so fails the caller's comparison.
QString storedFingerprint(const Grant &g)
{
    TestHome home;
    ScanSnapshotStore store(home.filePath(QStringLiteral("LastScan.json")));
    store.saveBaseline(QList<Grant>({g}));
    const auto snapshot = store.load();
    return snapshot && snapshot->grants.size() == 1 ? snapshot->grants.first().fingerprint : QString();
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data fills the table for the slot
// it is named after. The class has no fields; each test makes the home and store it needs.
class SnapshotStoreTest : public QObject {
    Q_OBJECT
private slots:
    void changeKinds()
    {
        // The order matters: the raw and display names collected in the loop are compared with
        // lists in this same order.
        const QList<GrantChangeKind> kinds{GrantChangeKind::new_, GrantChangeKind::changed, GrantChangeKind::disabled};
        QStringList raw, names;
        for (GrantChangeKind k : kinds) {
            raw << grantChangeKindRawValue(k);
            names << grantChangeKindDisplayName(k);
            QCOMPARE(grantChangeKindFromRawValue(grantChangeKindRawValue(k)), std::optional(k));
        }
        QCOMPARE(raw, (QStringList{"new", "changed", "disabled"}));
        QCOMPARE(names, (QStringList{"New", "Changed", "Turned off"}));
        // Display names are not accepted as raw values, and the lookup is case-sensitive: "new" is
        // found, "New" is not.
        QCOMPARE(grantChangeKindFromRawValue(QStringLiteral("New")), std::nullopt);
    }

    void baselineFileIsExact()
    {
        TestHome home;
        const QString folder = home.filePath(QStringLiteral("support/Quillmere"));
        const QString path = folder + QStringLiteral("/LastScan.json");
        // The clock stands at 7.6 seconds, but the file must say 09:41:07Z and load as exactly 7
        // seconds. The fraction is cut off, not rounded up to 8.
        FixedClock clock(utc(2025, 3, 1, 9, 41, 7, 600));
        ScanSnapshotStore store(path, clock.clock());
        // The microphone grant goes in first, yet the canonical text has the camera first, so the
        // byte comparison also proves that the order in the file does not follow the order of the
        // scan.
        store.saveBaseline(QList<Grant>({toolMicrophone(), zoomCamera()}));
        QCOMPARE(readAll(path), canonicalBaseline);
        // The folder did not exist before the save, so these modes are the ones the store itself
        // gives: owner access only for both the file and the folder.
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(folder), 0700);

        const auto snapshot = store.load();
        QVERIFY(snapshot);
        QCOMPARE(snapshot->scannedAt, utc(2025, 3, 1, 9, 41, 7));
        QCOMPARE(snapshot->grants.size(), 2);
        // The fingerprint is taken from the loaded entry itself because the byte comparison above
        // has already checked it. What this adds is that the stored key equals journalKey() and
        // that an omitted lastModified loads as none.
        QCOMPARE(snapshot->grants.at(1),
                 (GrantSnapshotEntry{toolMicrophone().journalKey(), snapshot->grants.at(1).fingerprint,
                                     QStringLiteral("/usr/local/bin/tool"), QStringLiteral("/usr/local/bin/tool"),
                                     QStringLiteral("Microphone"), QStringLiteral("allowed"), std::nullopt}));

        // What another writer left reads to the same snapshot and is written back in our form.
        QVERIFY(writeFile(path, looseBaseline));
        const auto loose = store.load();
        QCOMPARE(loose, snapshot);
        store.save(*loose);
        QCOMPARE(readAll(path), canonicalBaseline);
    }

    // Names and fields hold whatever the stores and bundles hold: every text
    // is written as a JSON document would write it, so the file reads back.
    void textsAreWrittenAsJsonWritesThem_data()
    {
        QTest::addColumn<QString>("text");
        // Holds the 32 characters from 0x00 to 0x1F, NUL included. Building it from counted QChars
        // avoids a C string, which would end at the first character.
        QString controls;
        for (char16_t c = 0; c < 0x20; ++c)
            controls.append(QChar(c));
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << QStringLiteral("Zoom");
        QTest::newRow("quotes and backslashes") << QStringLiteral(R"(a "b" \c\\ /d)");
        QTest::newRow("every control character") << controls;
        QTest::newRow("delete") << QStringLiteral("a\u007fb");
        QTest::newRow("Latin, Cyrillic, Arabic, CJK") << QStringLiteral("Café Привет مرحبا 漢字");
        QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c");
        QTest::newRow("byte-order mark and noncharacters") << QStringLiteral("a\ufeffb\uffff\ufffe");
        QTest::newRow("emoji and a flag") << QStringLiteral("🙂 🇫🇷 𝄞");
        // This and the next three rows are not valid UTF-16. Their bytes must still match what a
        // JSON document writes, but the read-back check is skipped for them.
        QTest::newRow("lone high surrogate") << QString(QChar(0xd83d)) + QStringLiteral("x");
        QTest::newRow("lone low surrogate") << QStringLiteral("x") + QChar(0xde42);
        QTest::newRow("high surrogate last") << QStringLiteral("x") + QChar(0xd83d);
        QTest::newRow("pair reversed") << QString(QChar(0xde42)) + QChar(0xd83d);
        // Four UTF-16 units repeated 400 times make 1600, with a non-ASCII letter, a backslash and
        // a quote in each group, so both escaping and multi-byte output occur throughout a long
        // text.
        QTest::newRow("long") << QStringLiteral("Ü\\\"x").repeated(400);
    }

    void textsAreWrittenAsJsonWritesThem()
    {
        QFETCH(QString, text);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("LastScan.json"));
        ScanSnapshotStore store(path);
        ScanSnapshot snapshot;
        // save() writes the date the snapshot carries, which is why the expected text can be fixed
        // although this store is given no clock.
        snapshot.scannedAt = utc(2025, 3, 1, 9, 41, 7);
        // Between them the two entries put the text into five members: fingerprint, appName and
        // lastModified in the first, identifier and permission in the second. The keys stay plain
        // and distinct, so the entries keep their order.
        snapshot.grants = {GrantSnapshotEntry{QStringLiteral("k1"), text, text, QStringLiteral("id"), QStringLiteral("Camera"),
                                              QStringLiteral("allowed"), text},
                           GrantSnapshotEntry{QStringLiteral("k2"), QStringLiteral("f"), QStringLiteral("A"), text,
                                              text, QStringLiteral("denied"), std::nullopt}};
        store.save(snapshot);

        QJsonArray grants;
        for (const GrantSnapshotEntry &entry : snapshot.grants) {
            QJsonObject object{{QStringLiteral("appName"), entry.appName},
                               {QStringLiteral("fingerprint"), entry.fingerprint},
                               {QStringLiteral("identifier"), entry.identifier},
                               {QStringLiteral("key"), entry.key},
                               {QStringLiteral("permission"), entry.permission},
                               {QStringLiteral("state"), entry.state}};
            // An entry without a date has no lastModified member at all. Inserting null here would
            // make the expected bytes differ from the store's.
            if (entry.lastModified)
                object.insert(QStringLiteral("lastModified"), *entry.lastModified);
            grants.append(object);
        }
        const QJsonObject root{{QStringLiteral("grants"), grants}, {QStringLiteral("scannedAt"), QStringLiteral("2025-03-01T09:41:07Z")}};
        // QJsonObject keeps its members sorted by name, so Qt's indented output is the reference
        // for member order, indentation and escaping at once.
        QCOMPARE(readAll(path), QJsonDocument(root).toJson(QJsonDocument::Indented));
        // A text of whole UTF-16 characters reads back as it was.
        if (QStringView(text).isValidUtf16())
            QCOMPARE(store.load()->grants, snapshot.grants);
    }

    void fingerprint_data()
    {
        QTest::addColumn<GrantEdit>("edit");
        QTest::addColumn<QString>("expected");
        const QString us(QChar(0x1F));
        auto join = [&us](const QStringList &parts) { return parts.join(us); };
        // Seven empty parts join into six separators. Appended to "kind", they leave six empty
        // fields after it, so a bare grant has 13 fields and 12 separators in total.
        const QString bareTail = join({"", "", "", "", "", "", ""});

        QTest::newRow("bare") << GrantEdit([](Grant &) {})
                              << join({"/db", "svc", "Perm", "allowed", "client", "", "kind"}) + bareTail;
        // Expects the same text as the bare row, so an edit to any of these three members must not
        // make a grant count as changed.
        QTest::newRow("catalogue text, rank and reason left out") << GrantEdit([](Grant &g) {
            g.explanation = QStringLiteral("text");
            g.riskRank = 90;
            g.authReason = 11;
        }) << join({"/db", "svc", "Perm", "allowed", "client", "", "kind"}) + bareTail;
        // The client type is written as a signed decimal, and an unset one gives an empty field as
        // in the bare row. The app then contributes name, identifier and path in that order, with
        // the missing identifier left empty to keep the later fields in place.
        QTest::newRow("negative client type, app") << GrantEdit([](Grant &g) {
            g.clientType = -3;
            g.app = AppIdentity{QStringLiteral("Name"), std::nullopt, QStringLiteral("/p")};
        }) << join({"/db", "svc", "Perm", "allowed", "client", "-3", "kind", "Name", "", "/p", "", "", ""});
        // The target is represented by its identifier, not its name. Raw pairs follow the date as
        // one field apiece, sorted by key: "B" (0x42) before "a" (0x61) before "b". An empty value
        // still leaves "B=", and an equals sign inside a value is not escaped.
        QTest::newRow("target, time and raw pairs in code-point order") << GrantEdit([](Grant &g) {
            g.automationTarget = AppIdentity{QStringLiteral("Finder"), QStringLiteral("com.apple.finder"), std::nullopt};
            g.lastModified = QStringLiteral("2025-01-01T00:00:00Z");
            g.raw = {{QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("1=x")},
                     {QStringLiteral("B"), QString()}};
        }) << join({"/db", "svc", "Perm", "allowed", "client", "", "kind", "", "", "", "com.apple.finder",
                    "2025-01-01T00:00:00Z", "B=", "a=1=x", "b=2"});
        // UTF-16 order would put the astral key first.
        const QString astral = QString::fromUcs4(U"\U0001F600");
        // As UTF-16 the emoji starts with 0xD83D, below 0xFFFD; as a code point it is 0x1F600,
        // above it. A plain QString comparison would therefore write the pairs the other way round
        // and change stored fingerprints.
        QTest::newRow("raw keys beyond the BMP") << GrantEdit([astral](Grant &g) {
            g.raw = {{astral, QStringLiteral("1")}, {QStringLiteral("\uFFFD"), QStringLiteral("2")}};
        }) << join({"/db", "svc", "Perm", "allowed", "client", "", "kind", "", "", "", "", "",
                    QStringLiteral("\uFFFD=2"), astral + QStringLiteral("=1")});
        // A target that has neither still fills its field with a fixed word, which keeps it apart
        // from a grant with no target. Its display name is not used.
        QTest::newRow("target without identifier or path") << GrantEdit([](Grant &g) {
            g.automationTarget = AppIdentity{QStringLiteral("Named"), std::nullopt, std::nullopt};
        }) << join({"/db", "svc", "Perm", "allowed", "client", "", "kind", "", "", "", "(unknown)", "", ""});
    }
    void fingerprint()
    {
        QFETCH(GrantEdit, edit);
        QFETCH(QString, expected);
        // A minimal grant with client type, app, target, date and raw pairs left unset. Whatever a
        // row expects beyond the bare text comes from its edit.
        Grant g;
        g.sourceDatabase = QStringLiteral("/db");
        g.service = QStringLiteral("svc");
        g.permission = QStringLiteral("Perm");
        g.state = QStringLiteral("allowed");
        g.client = QStringLiteral("client");
        g.identityKind = QStringLiteral("kind");
        edit(g);
        const QString stored = storedFingerprint(g);
        QCOMPARE(stored, expected);
        // Twelve separators are the floor, reached when there are no raw pairs or just one.
        // Further pairs add one more apiece: the row with three pairs has 14.
        QVERIFY(stored.count(QChar(0x1F)) >= 12);
    }

    void firstComparisonAdoptsTheScan()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/LastScan.json"));
        FixedClock clock(utc(2025, 3, 1, 9, 41, 7));
        ScanSnapshotStore store(path, clock.clock());
        const QList<Grant> result = QList<Grant>({zoomCamera(), toolMicrophone()});

        // With no file yet, the comparison stores the scan as the baseline and reports no changes,
        // so a first run does not mark everything as new. It also has to create the missing folder
        // on the way.
        QCOMPARE(store.compareWithBaseline(result), ScanChanges{});
        QCOMPARE(readAll(path), canonicalBaseline);

        // Later comparisons report against it and never rewrite it.
        clock.set(utc(2025, 3, 2));
        // The clock has been moved on a day, so a rewrite would alter scannedAt and show up in the
        // byte comparison below even though the grants are the same.
        QCOMPARE(store.compareWithBaseline(result), ScanChanges{});
        const ScanChanges changes = store.compareWithBaseline(QList<Grant>({toolMicrophone()}));
        QVERIFY(changes.markers.isEmpty());
        QCOMPARE(changes.removed.size(), 1);
        QCOMPARE(changes.removed.first().appName, QStringLiteral("Zoom"));
        QCOMPARE(readAll(path), canonicalBaseline);

        // Marking reviewed replaces it.
        store.saveBaseline(QList<Grant>({toolMicrophone()}));
        QCOMPARE(store.compareWithBaseline(QList<Grant>({toolMicrophone()})), ScanChanges{});
        // The new date comes from the clock as it stands at the time of the save, not from when
        // the store was made.
        QCOMPARE(store.load()->scannedAt, utc(2025, 3, 2));
    }

    void markers_data()
    {
        QTest::addColumn<QString>("baselineState");
        QTest::addColumn<GrantEdit>("edit");
        QTest::addColumn<int>("marker"); // -1: none
        // The column is a plain int so that "no marker" can be expressed, which GrantChangeKind
        // has no value for.
        const int none = -1, changed = int(GrantChangeKind::changed), disabled = int(GrantChangeKind::disabled);
        // The lambda keeps just the pointer and runs later, in the test slot. That works because
        // the callers pass string literals, which live as long as the program.
        auto state = [](const char *s) { return GrantEdit([s](Grant &g) { g.state = QString::fromLatin1(s); }); };

        QTest::newRow("nothing") << "allowed" << GrantEdit([](Grant &) {}) << none;
        QTest::newRow("catalogue text and rank") << "allowed" << GrantEdit([](Grant &g) {
            g.explanation = QStringLiteral("new wording");
            g.riskRank = 99;
        }) << none;
        // The name with e plus U+0301 and the one with U+00E9 are canonically equivalent, so they
        // must compare as the same name although their code units differ.
        QTest::newRow("composed and decomposed name") << "allowed" << GrantEdit([](Grant &g) {
            g.app.displayName = QStringLiteral("Zoom Cafe\u0301"); // baseline holds U+00E9
        }) << none;
        // A new date alone counts as a change, even when the state and all other members are
        // equal.
        QTest::newRow("last modified only") << "allowed" << GrantEdit([](Grant &g) {
            g.lastModified = QStringLiteral("2025-02-02T10:00:00Z");
        }) << changed;
        QTest::newRow("raw pair gained") << "allowed" << GrantEdit([](Grant &g) {
            g.raw.insert(QStringLiteral("flags"), QStringLiteral("0"));
        }) << changed;
        QTest::newRow("raw pair lost") << "allowed" << GrantEdit([](Grant &g) { g.raw.remove(QStringLiteral("auth_value")); })
                                       << changed;
        QTest::newRow("app moved") << "allowed" << GrantEdit([](Grant &g) { g.app.path = QStringLiteral("/Other.app"); })
                                   << changed;
        // Turning off needs both ends to fit: the stored state is allowed or limited and the new
        // one is denied. The other state changes in the rows below, including unknown to denied,
        // are plain changes.
        QTest::newRow("allowed to denied") << "allowed" << state("denied") << disabled;
        QTest::newRow("limited to denied") << "limited" << state("denied") << disabled;
        QTest::newRow("denied to allowed") << "denied" << state("allowed") << changed;
        QTest::newRow("allowed to limited") << "allowed" << state("limited") << changed;
        QTest::newRow("allowed to unknown raw") << "allowed" << state("unknown(7)") << changed;
        QTest::newRow("unknown to denied") << "unknown" << state("denied") << changed;
    }
    void markers()
    {
        QFETCH(QString, baselineState);
        QFETCH(GrantEdit, edit);
        QFETCH(int, marker);
        TestHome home;
        ScanSnapshotStore store(home.filePath(QStringLiteral("LastScan.json")));
        Grant before = zoomCamera();
        before.app.displayName = QStringLiteral("Zoom Caf\u00e9");
        before.state = baselineState;
        // A copy of the stored grant, so the row's edit is the sole difference between baseline
        // and scan.
        Grant after = before;
        edit(after);
        store.saveBaseline(QList<Grant>({before, toolMicrophone()}));

        // The scan lists the grants in the opposite order from the save, so a comparison that
        // paired entries by position would report differences here.
        const ScanChanges changes = store.compareWithBaseline(QList<Grant>({toolMicrophone(), after}));
        // None of the edits touches the grant's key. If state, name or path were part of it, an
        // edited grant would show as one removed and one new instead of one changed.
        QVERIFY(changes.removed.isEmpty());
        if (marker < 0) {
            QVERIFY(changes.markers.isEmpty());
        } else {
            // The count is checked first: it shows that the untouched microphone grant has no
            // marker, and that the lookup below finds a real entry instead of a default value.
            QCOMPARE(changes.markers.size(), 1);
            QCOMPARE(int(changes.markers.value(after.journalKey())), marker);
        }
    }

    void newAndRemovedGrants()
    {
        TestHome home;
        ScanSnapshotStore store(home.filePath(QStringLiteral("LastScan.json")));
        const Grant zedMic = grant(QStringLiteral("Microphone"), QStringLiteral("Zed"));
        const Grant appleMic = grant(QStringLiteral("Microphone"), QStringLiteral("apple"));
        const Grant zedCam = grant(QStringLiteral("Camera"), QStringLiteral("Zed"));
        const Grant kept = grant(QStringLiteral("Calendar"), QStringLiteral("Kept"));
        const Grant added = grant(QStringLiteral("Photos"), QStringLiteral("Added"));
        // Saved in an order unlike the expected one, so the sorted removals cannot come from the
        // order of saving.
        store.saveBaseline(QList<Grant>({appleMic, kept, zedMic, zedCam}));

        const ScanChanges changes = store.compareWithBaseline(QList<Grant>({added, kept}));
        // The whole map is compared, which also proves that the kept grant has no marker.
        QCOMPARE(changes.markers, (QMap<QString, GrantChangeKind>{{added.journalKey(), GrantChangeKind::new_}}));
        QStringList removed;
        for (const GrantSnapshotEntry &e : changes.removed)
            removed << e.permission + QLatin1Char('/') + e.appName;
        // Permission first; within one, code-point order puts capital Z before small a.
        QCOMPARE(removed, (QStringList{"Camera/Zed", "Microphone/Zed", "Microphone/apple"}));
        QCOMPARE(changes.removed.first().identifier, QStringLiteral("com.example.zed"));

        // An empty baseline is still a baseline. The next comparison marks the grant as new; were
        // it taken for a missing file, the scan would be adopted and nothing reported.
        store.saveBaseline(QList<Grant>({}));
        QCOMPARE(store.compareWithBaseline(QList<Grant>({kept})).markers.value(kept.journalKey()), GrantChangeKind::new_);
    }

    void repeatedKeysInTheBaseline()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("LastScan.json"));
        ScanSnapshotStore store(path);
        const Grant gone = grant(QStringLiteral("Camera"), QStringLiteral("Gone"));
        Grant stays = grant(QStringLiteral("Microphone"), QStringLiteral("Stays"));
        store.saveBaseline(QList<Grant>({gone, stays}));
        ScanSnapshot baseline = *store.load();
        // Each key twice: an older entry first, then the entry the scan would make.
        ScanSnapshot doubled = baseline;
        // Iterates over the untouched copy while prepending to the other list. With the stored
        // order gone, stays, the result is: older stays, older gone, gone, stays.
        for (GrantSnapshotEntry older : baseline.grants) {
            older.fingerprint = QStringLiteral("older");
            older.identifier = QStringLiteral("older");
            doubled.grants.prepend(older);
        }
        store.save(doubled);

        const ScanChanges unchanged = store.compareWithBaseline(QList<Grant>({stays}));
        QVERIFY(unchanged.markers.isEmpty()); // the later stored entry is the one compared
        // A removed key that was stored twice is reported twice, in stored order: the older entry
        // first, then the later one.
        QCOMPARE(unchanged.removed.size(), 2);
        QCOMPARE(unchanged.removed.at(0).identifier, QStringLiteral("older"));
        // Shown as stored, less the fingerprint, which a comparison keeps only a digest of.
        GrantSnapshotEntry shown = baseline.grants.first();
        shown.fingerprint.clear();
        QCOMPARE(unchanged.removed.at(1), shown);

        // The two swaps give: gone, stays, older stays, older gone. The older entry is now the
        // later one for its key, so the unchanged grant differs from what it is compared with and
        // is marked changed.
        std::swap(doubled.grants[0], doubled.grants[2]);
        std::swap(doubled.grants[1], doubled.grants[3]);
        store.save(doubled);
        QCOMPARE(store.compareWithBaseline(QList<Grant>({stays})).markers.value(stays.journalKey()),
                 GrantChangeKind::changed);
    }

    void unreadableBaselineFailsUntilReplaced_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A valid entry that the rows below spoil in one place. It contains a single closing
        // brace, so replacing "}" appends a member at its end.
        const QByteArray entry = R"({"appName":"A","fingerprint":"f","identifier":"i","key":"k.","permission":"P","state":"allowed"})";
        auto withEntry = [](QByteArray e) { return R"({"scannedAt":"2025-03-01T09:41:07Z","grants":[)" + e + "]}"; };
        QTest::newRow("empty file") << QByteArray("");
        QTest::newRow("invalid json") << QByteArray("{\"grants\": [");
        QTest::newRow("list at top") << QByteArray("[]");
        QTest::newRow("no grants") << QByteArray(R"({"scannedAt":"2025-03-01T09:41:07Z"})");
        QTest::newRow("grants not a list") << QByteArray(R"({"scannedAt":"2025-03-01T09:41:07Z","grants":{}})");
        QTest::newRow("no scannedAt") << QByteArray(R"({"grants":[]})");
        QTest::newRow("null scannedAt") << QByteArray(R"({"grants":[],"scannedAt":null})");
        // The date is accepted only in whole seconds with a Z. The offset in the next row names
        // the very same moment, 10:41:07+01:00 being 09:41:07Z, and is refused all the same.
        QTest::newRow("fractional scannedAt") << QByteArray(R"({"grants":[],"scannedAt":"2025-03-01T09:41:07.123Z"})");
        QTest::newRow("offset scannedAt") << QByteArray(R"({"grants":[],"scannedAt":"2025-03-01T10:41:07+01:00"})");
        QTest::newRow("entry without state") << withEntry(QByteArray(entry).replace(R"(,"state":"allowed")", ""));
        QTest::newRow("entry key not text") << withEntry(QByteArray(entry).replace(R"("key":"k.")", R"("key":1)"));
        // A wrong type is not the same as no date: a number fails the whole baseline, while the
        // null in looseBaseline loads as none.
        QTest::newRow("lastModified a number") << withEntry(QByteArray(entry).replace("}", R"(,"lastModified":5})"));
        QTest::newRow("entry not an object") << withEntry("\"k.\"");
    }
    void unreadableBaselineFailsUntilReplaced()
    {
        QFETCH(QByteArray, content);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("LastScan.json"));
        QVERIFY(writeFile(path, content));
        ScanSnapshotStore store(path);
        const QList<Grant> result = QList<Grant>({zoomCamera()});
        // The second attempt shows that the first failure changed nothing: the scan was not
        // adopted in place of the broken file, the bytes are as they were, and the error comes
        // again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                store.compareWithBaseline(result);
                QFAIL("compared against an unreadable baseline");
            } catch (const StoreError &error) {
                QCOMPARE(error.kind(), StoreError::Kind::decode);
                QVERIFY(error.description().contains(path));
            }
            QCOMPARE(readAll(path), content);
        }
        // An explicit save replaces content that could not be read, and is the way out of the
        // repeated error.
        store.saveBaseline(result);
        QCOMPARE(store.compareWithBaseline(result), ScanChanges{});
    }

    // A baseline of a home with many grants is read back, however large the
    // app wrote it; only one past the store's limit is refused.
    void largeBaselineReadsBack()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("LastScan.json"));
        ScanSnapshotStore store(path);
        store.saveBaseline(QList<Grant>({zoomCamera()}));
        // Padding the same document to 130 MB, as 100,000 grants make it.
        QByteArray content = readAll(path);
        // Spaces after the closing brace are valid JSON, so the file grows to exactly 136,314,880
        // bytes while its content stays a single grant.
        content.append(QByteArray(130 * 1024 * 1024 - content.size(), ' '));
        QVERIFY(writeFile(path, content));
        QCOMPARE(store.compareWithBaseline(QList<Grant>({zoomCamera()})), ScanChanges{});

        QFile file(path);
        // One byte past the limit is enough. The error is then a read error, not a decode error,
        // so it is reported as a file not read and not as bad content.
        QVERIFY(file.resize(ScanSnapshotStore::defaultMaxFileBytes + 1));
        try {
            store.compareWithBaseline(QList<Grant>({zoomCamera()}));
            QFAIL("read a baseline past the limit");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::read);
        }
    }

    // A baseline another writer left in a form of its own is compared as one
    // in ours, and left as it is.
    void looseBaselineIsCompared()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("LastScan.json"));
        QVERIFY(writeFile(path, looseBaseline));
        ScanSnapshotStore store(path);
        // The grants are passed in the reverse of the file's order and still match, although the
        // file has extra members and its own layout.
        QCOMPARE(store.compareWithBaseline(QList<Grant>({toolMicrophone(), zoomCamera()})), ScanChanges{});
        const ScanChanges changes = store.compareWithBaseline(QList<Grant>({zoomCamera()}));
        QVERIFY(changes.markers.isEmpty());
        QCOMPARE(changes.removed.size(), 1);
        QCOMPARE(changes.removed.first().appName, QStringLiteral("/usr/local/bin/tool"));
        QCOMPARE(changes.removed.first().lastModified, std::nullopt);
        QCOMPARE(readAll(path), looseBaseline);
    }

    // The app's own form is read without a document: each text reads as a
    // document reads it, or the text is left to a document. Fed a byte or a
    // few at a time, the reader reads the same.
    void readerReadsTextsAsTheDocument_data()
    {
        // The value goes into the text as it stands, quotes included, so a row can also supply
        // something that is not a string. A false in the second column means that the reader must
        // decline, not that the text is invalid JSON.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("readItself");
        QTest::newRow("plain") << QByteArray(R"("Zoom")") << true;
        QTest::newRow("escapes") << QByteArray("\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"") << true;
        QTest::newRow("unicode escapes") << QByteArray(R"("\u001f\u0000\u00e9\u00E9")") << true;
        // Ends in the three bytes of U+FFFF, a noncharacter that is nevertheless well-formed UTF-8
        // and so is read directly.
        QTest::newRow("raw UTF-8") << QByteArray("\"Привет 漢字 🙂 \xef\xbf\xbf\"") << true;
        QTest::newRow("raw delete") << QByteArray("\"a\x7f\"") << true;
        // Valid JSON that the reader still leaves to a document, unlike the same character in raw
        // UTF-8 two rows up.
        QTest::newRow("escaped surrogate pair") << QByteArray(R"("\ud83d\ude42")") << false;
        QTest::newRow("escaped lone surrogate") << QByteArray(R"("\ud83dx")") << false;
        // The literal is split because a hex escape takes in as many hex digits as follow; joined,
        // the "a" would become part of \xbf.
        QTest::newRow("raw byte-order mark") << QByteArray("\"\xef\xbb\xbf" "a\"") << false;
        QTest::newRow("escaped byte-order mark") << QByteArray(R"("\ufeffa")") << false;
        QTest::newRow("invalid UTF-8") << QByteArray("\"a\xff\"") << false;
        // Two bytes for a slash, which UTF-8 allows only as one. The next row encodes U+D800, a
        // surrogate, which UTF-8 does not allow either.
        QTest::newRow("overlong UTF-8") << QByteArray("\"\xc0\xaf\"") << false;
        QTest::newRow("encoded surrogate") << QByteArray("\"\xed\xa0\x80\"") << false;
        // 0xC3 opens a two-byte sequence, but the next byte is the closing quote. The quote must
        // not be swallowed as the second byte.
        QTest::newRow("sequence cut by the quote") << QByteArray("\"a\xc3\"") << false;
        QTest::newRow("raw control character") << QByteArray("\"a\x01\"") << false;
        QTest::newRow("unknown escape") << QByteArray(R"("\x41")") << false;
        QTest::newRow("short unicode escape") << QByteArray(R"("\u12")") << false;
        QTest::newRow("a number") << QByteArray("5") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }
    void readerReadsTextsAsTheDocument()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, readItself);
        const QByteArray text = R"({"grants":[{"appName":)" + value
            + R"(,"fingerprint":"f","identifier":"i","key":"k","permission":"P","state":"allowed"}],"scannedAt":"2025-03-01T09:41:07Z"})";
        const std::optional<ScanSnapshot> document = readAsDocument(text);
        // Whole, then single bytes, then threes. Single bytes split each escape and multi-byte
        // character at each possible point, and the verdict must not depend on where a piece ends.
        for (const qsizetype pieceSize : {0, 1, 3}) {
            const std::optional<ScanSnapshot> read = readInPieces(text, pieceSize);
            // For declined texts the document's result is not examined, since it may be a valid
            // reading or none.
            QCOMPARE(read.has_value(), readItself);
            if (read) {
                QVERIFY(document);
                QCOMPARE(*read, *document);
            }
        }
    }

    void readerKeepsToTheWrittenForm_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readItself");
        const QByteArray entry = R"({"appName":"A","fingerprint":"f","identifier":"i","key":"k","permission":"P","state":"allowed"})";
        // Wraps entries in an otherwise complete baseline, so a row tests the entry list alone. An
        // empty argument gives a valid list with no entries.
        const auto file = [](const QByteArray &entries) {
            return R"({"grants":[)" + entries + R"(],"scannedAt":"2025-03-01T09:41:07Z"})";
        };
        QTest::newRow("as the app writes it") << canonicalBaseline << true;
        // The two top-level members may come in either order; the app's own form has the grants
        // first.
        QTest::newRow("date first, no space") << QByteArray(R"({"scannedAt":"2025-03-01T09:41:07Z","grants":[)" + entry + "]}") << true;
        QTest::newRow("no grants") << file("") << true;
        QTest::newRow("space all around") << " \n\t" + file(entry + " ,\r\n " + entry) + "\n\n" << true;
        QTest::newRow("another writer's") << looseBaseline << false;
        // An unknown member makes the reader decline even though its value is a plain string.
        // Skipping it silently would let a foreign form pass as the app's own.
        QTest::newRow("a member of its own") << file(QByteArray(entry).replace("}", R"(,"risk":"high"})")) << false;
        QTest::newRow("a member twice") << file(QByteArray(entry).replace("}", R"(,"key":"k2"})")) << false;
        // A document takes null as "no date", but the app leaves the member out instead, so null
        // marks the text as another writer's.
        QTest::newRow("null last modified") << file(QByteArray(entry).replace("}", R"(,"lastModified":null})")) << false;
        QTest::newRow("no state") << file(QByteArray(entry).replace(R"(,"state":"allowed")", "")) << false;
        QTest::newRow("an entry not an object") << file(R"("k")") << false;
        QTest::newRow("a comma too many") << file(entry + ",") << false;
        QTest::newRow("grants twice") << QByteArray(R"({"grants":[],"grants":[],"scannedAt":"2025-03-01T09:41:07Z"})") << false;
        QTest::newRow("no date") << QByteArray(R"({"grants":[]})") << false;
        QTest::newRow("text after the end") << file(entry) + "x" << false;
        QTest::newRow("a second object") << file(entry) + "{}" << false;
        QTest::newRow("byte-order mark first") << "\xef\xbb\xbf" + file(entry) << false;
        QTest::newRow("cut short") << file(entry).chopped(1) << false;
        // The first 40 bytes end right after the colon of "fingerprint", so the entry has a name
        // waiting for its value when the text stops.
        QTest::newRow("cut in an entry") << file(entry).left(40) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void readerKeepsToTheWrittenForm()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readItself);
        for (const qsizetype pieceSize : {0, 1, 7}) {
            const std::optional<ScanSnapshot> read = readInPieces(text, pieceSize);
            QCOMPARE(read.has_value(), readItself);
            // Dereferenced without a check because a text the reader accepts must also be valid
            // JSON.
            if (read)
                QCOMPARE(*read, *readAsDocument(text));
        }
    }

    // A taker that keeps nothing of an entry, as a comparison keeps only what
    // it shows: each entry still reads whole and alone, never with what the
    // one before left, whichever members it has and however long its texts.
    void everyEntryReadsAlone()
    {
        // The entries are arranged to expose leftovers: a long dated one, a short one without a
        // date, one whose texts are empty but whose date is present, and one with a non-ASCII name
        // that repeats the first identifier.
        const QByteArray text = R"({"grants":[)"
            R"({"appName":"A long name","fingerprint":"f\u001fa\u001fb","identifier":"com.example.long","key":"k1","lastModified":"2025-02-01T10:00:00Z","permission":"Camera","state":"allowed"},)"
            R"({"appName":"B","fingerprint":"g","identifier":"i","key":"k2","permission":"P","state":"denied"},)"
            R"({"appName":"","fingerprint":"","identifier":"","key":"k3","lastModified":"","permission":"","state":""},)"
            R"({"appName":"Camé","fingerprint":"h","identifier":"com.example.long","key":"k4","permission":"Camera","state":"allowed"}],)"
            R"("scannedAt":"2025-03-01T09:41:07Z"})";
        // Flattens an entry into one line. The words "date" and "no date" keep an empty date
        // distinct from an absent one, which would otherwise look alike.
        const auto shown = [](const GrantSnapshotEntry &e) {
            return QStringList{e.key, e.fingerprint, e.appName, e.identifier, e.permission, e.state,
                               e.lastModified ? QStringLiteral("date ") + *e.lastModified : QStringLiteral("no date")}
                .join(QLatin1Char('|'));
        };
        const std::optional<ScanSnapshot> document = readAsDocument(text);
        QVERIFY(document);
        QStringList expected;
        for (const GrantSnapshotEntry &e : document->grants)
            expected << shown(e);
        QCOMPARE(expected.size(), 4);
        for (const qsizetype pieceSize : {0, 1, 7}) {
            QStringList read;
            // The callback reads the entry and leaves its texts in place instead of moving them
            // out, so the reader has to clear or overwrite them itself before the next one.
            BaselineReader reader([&read, &shown](GrantSnapshotEntry &&entry) { read << shown(entry); });
            const qsizetype step = pieceSize > 0 ? pieceSize : text.size();
            for (qsizetype at = 0; at < text.size(); at += step)
                QVERIFY(reader.feed(QByteArrayView(text).sliced(at, std::min(step, text.size() - at))));
            QVERIFY(reader.finish());
            QCOMPARE(read, expected);
        }
    }

    // A removed grant shows the texts stored for it, whichever of them the
    // entries around it share.
    void removedGrantsShowWhatWasStored()
    {
        TestHome home;
        ScanSnapshotStore store(home.filePath(QStringLiteral("LastScan.json")));
        // The grants overlap on purpose: two have the same app under different permissions, others
        // have the same permission under different apps, one is denied and one is dated.
        Grant named = grant(QStringLiteral("Camera"), QStringLiteral("Zoom"));
        Grant other = grant(QStringLiteral("Camera"), QStringLiteral("Kite"), QStringLiteral("denied"));
        Grant secondPermission = grant(QStringLiteral("Microphone"), QStringLiteral("Zoom"));
        Grant dated = grant(QStringLiteral("Microphone"), QStringLiteral("Zeal"));
        dated.lastModified = QStringLiteral("2025-02-01T10:00:00Z");
        store.saveBaseline(QList<Grant>({named, other, secondPermission, dated, toolMicrophone()}));
        QList<GrantSnapshotEntry> stored = store.load()->grants;
        // Removed entries come back without a fingerprint, so it is dropped from the stored side
        // before the two lists are compared.
        for (GrantSnapshotEntry &entry : stored)
            entry.fingerprint.clear();

        // An empty scan is compared like any other and reports the entire baseline as removed.
        QList<GrantSnapshotEntry> removed = store.compareWithBaseline(QList<Grant>()).removed;
        const auto byKey = [](const GrantSnapshotEntry &a, const GrantSnapshotEntry &b) { return a.key < b.key; };
        // Both lists are put in key order because the order of removals, by permission and name,
        // need not be that of the file.
        std::sort(stored.begin(), stored.end(), byKey);
        std::sort(removed.begin(), removed.end(), byKey);
        QCOMPARE(removed, stored);
    }

    // Space between tokens is let go of as it is read wherever it stands, so a
    // padded file is never held whole: the reader keeps at most about a
    // piece of the text, and reads the same entries as a document does.
    void paddingIsNeverHeld_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray head = "{\"grants\":[";
        const QByteArray entry = "{\"appName\":\"A\",\"fingerprint\":\"f\",\"identifier\":\"i\",\"key\":\"k\",\"permission\":\"P\",\"state\":\"allowed\"}";
        const QByteArray tail = "],\"scannedAt\":\"2025-03-01T09:41:07Z\"}";
        const QByteArray whole = head + entry + "," + entry + tail;
        // The padding goes at the first place the text after `at` begins.
        const auto at = [&whole](const QByteArray &mark) {
            // indexOf() takes the first match, so a mark that also occurs in the second entry,
            // such as "appName", pads the first one.
            const qsizetype split = whole.indexOf(mark);
            if (split < 0)
                qFatal("no mark %s", mark.constData());
            // Aborts the whole run on a mark that does not occur, since a split at -1 would
            // quietly test some other place.
            return std::pair{whole.left(split), whole.mid(split)};
        };
        const std::pair<const char *, QByteArray> places[] = {
            {"before the text", QByteArray("{\"grants\"")},
            {"after the opening brace", QByteArray("\"grants\"")},
            {"before a colon", QByteArray(":[")},
            {"after the bracket of the grants", QByteArray("{\"appName\"")},
            {"after an entry's brace", QByteArray("\"appName\"")},
            {"inside an entry, before a colon", QByteArray(":\"f\"")},
            {"inside an entry, after a colon", QByteArray("\"f\"")},
            {"inside an entry, before a comma", QByteArray(",\"identifier\"")},
            {"between entries", QByteArray(",{\"appName\"")},
            {"before the closing bracket", QByteArray("],\"scannedAt\"")},
            {"before the date", QByteArray("\"2025-03-01")},
        };
        for (const auto &[name, mark] : places) {
            const auto [before, after] = at(mark);
            QTest::newRow(name) << before << after;
        }
        // Split by count and not by mark, because the first closing brace in the text belongs to
        // an entry.
        QTest::newRow("before the last brace") << whole.chopped(1) << whole.right(1);
        QTest::newRow("after the text") << whole << QByteArray();
    }
    void paddingIsNeverHeld()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        constexpr qsizetype pieceSize = 64 * 1024;
        // Sixteen pieces of 64 KiB give 1 MiB of padding. Its first four bytes are the four
        // whitespace characters JSON allows; four replace four, so the size stays the same.
        const QByteArray padding = QByteArray(16 * pieceSize, ' ').replace(qsizetype(0), 4, " \n\r\t");
        const QByteArray text = before + padding + after;

        ScanSnapshot snapshot;
        BaselineReader reader([&snapshot](GrantSnapshotEntry &&entry) { snapshot.grants.append(std::move(entry)); });
        qsizetype mostHeld = 0;
        for (qsizetype at = 0; at < text.size(); at += pieceSize) {
            QVERIFY(reader.feed(QByteArrayView(text).sliced(at, std::min(pieceSize, text.size() - at))));
            // Measured after each piece, because a look at the end alone would miss a reader that
            // held the padding for a while and then let it go.
            mostHeld = std::max(mostHeld, reader.heldBytes());
        }
        QVERIFY(reader.finish());
        // The bound is 131,072 bytes, an eighth of the padding, so a reader that kept the padding
        // would go far beyond it. The message shows the measured amount on failure.
        QVERIFY2(mostHeld <= 2 * pieceSize, QByteArray::number(mostHeld).constData());
        snapshot.scannedAt = QDateTime::fromString(reader.scannedAt(), Qt::ISODate);
        QCOMPARE(snapshot, *readAsDocument(text));
        QCOMPARE(snapshot.grants.size(), 2);
    }

    // A FIFO where the baseline should be is refused at once, never waited on,
    // and left in place.
    void fifoInPlaceOfTheFile()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("LastScan.json"));
        // Opening a FIFO for reading normally blocks until a writer appears, and here none does. A
        // store that opened it that way would hang the test instead of failing it.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        ScanSnapshotStore store(path);
        // Both ways of reading are tried, and a read error is demanded from both: the FIFO must
        // not pass for a missing baseline, which load() would return as none and a comparison
        // would adopt.
        for (const auto &call : std::initializer_list<std::function<void()>>{
                 [&] { store.compareWithBaseline(QList<Grant>({zoomCamera()})); }, [&] { store.load(); }}) {
            try {
                call();
                QFAIL("read a FIFO as the baseline");
            } catch (const StoreError &error) {
                QCOMPARE(error.kind(), StoreError::Kind::read);
            }
        }
        // Existing without being a regular file shows that neither call removed it or wrote a
        // baseline over it.
        QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    }

    void folderInPlaceOfTheFile()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/LastScan.json"));
        // Creates a directory at the very path of the file, along with its parent.
        QVERIFY(QDir().mkpath(path));
        ScanSnapshotStore store(path);
        try {
            store.compareWithBaseline(QList<Grant>({}));
            QFAIL("read a folder as the baseline");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::read);
        }
        // Mark Reviewed moves it aside whole, as every store does, and never writes into it.
        QVERIFY(writeFile(path + QStringLiteral("/inside"), "kept"));
        store.saveBaseline(QList<Grant>({}));
        QVERIFY(QFileInfo(path).isFile());
        // One directory with this prefix must exist, and the file inside it must still say "kept",
        // so the folder was moved with its contents and not emptied or copied in part.
        const QStringList aside = QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("LastScan.json.unreadable-*")}, QDir::Dirs);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(QFileInfo(path).absolutePath() + QLatin1Char('/') + aside.first() + QStringLiteral("/inside")),
                 QByteArray("kept"));
        QCOMPARE(store.compareWithBaseline(QList<Grant>({})), ScanChanges{});
    }

    void fileInPlaceOfTheFolder_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("file");
        QTest::newRow("the folder") << "Quillmere" << "Quillmere/LastScan.json";
        QTest::newRow("a parent") << "support" << "support/Quillmere/LastScan.json";
    }
    void fileInPlaceOfTheFolder()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, file);
        TestHome home;
        QVERIFY(writeFile(home.filePath(blocker), "plain file"));
        ScanSnapshotStore store(home.filePath(file));
        // A path whose folder is a plain file counts as having no baseline, so load() returns none
        // and does not throw.
        QCOMPARE(store.load(), std::nullopt);
        // True only when the call fails while creating the folder, with ENOTDIR. Returning
        // normally or failing with another StoreError gives false, so the caller's check fails in
        // both cases.
        const auto expectNotADirectory = [](const std::function<void()> &call) {
            try {
                call();
                return false;
            } catch (const StoreError &error) {
                return error.kind() == StoreError::Kind::createFolder && error.errorCode() == ENOTDIR;
            }
        };
        const QList<Grant> result = QList<Grant>({zoomCamera()});
        // The comparison finds no baseline, goes on to adopt the scan, and fails at making the
        // folder, the same step at which the explicit save fails.
        QVERIFY(expectNotADirectory([&] { store.compareWithBaseline(result); }));
        QVERIFY(expectNotADirectory([&] { store.saveBaseline(result); }));
        // Neither call may delete or replace the file in the way to make room for the folder.
        QCOMPARE(readAll(home.filePath(blocker)), QByteArray("plain file"));
    }
};

// Supplies main() with a QCoreApplication, so the tests run without a display. The .moc include
// after it is needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(SnapshotStoreTest)
#include "tst_snapshotstore.moc"
