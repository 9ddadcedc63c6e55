#include "FixedClock.h"
#include "TestGrant.h"
#include "ScanSnapshotStore.h"
#include "StoreError.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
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
Q_DECLARE_METATYPE(GrantEdit)

namespace {

const QString userDatabase = QStringLiteral("/db/user/TCC.db");

int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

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

Grant zoomCamera()
{
    Grant g = grant(QStringLiteral("Camera"), QStringLiteral("Zoom"));
    g.explanation = QStringLiteral("Can use the camera.");
    g.riskRank = 70;
    g.lastModified = QStringLiteral("2025-02-01T10:00:00Z");
    g.raw = {{QStringLiteral("service"), QStringLiteral("kTCCServiceCamera")}, {QStringLiteral("auth_value"), QStringLiteral("2")}};
    return g;
}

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
    g.identityKind = QStringLiteral("path");
    return g;
}

ScanResult resultOf(const QList<Grant> &grants)
{
    ScanResult r;
    r.generatedAt = QStringLiteral("2025-03-01T09:41:07Z");
    r.databases = {userDatabase};
    r.grants = grants;
    return r;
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

QString storedFingerprint(const Grant &g)
{
    TestHome home;
    ScanSnapshotStore store(home.filePath(QStringLiteral("LastScan.json")));
    store.saveBaseline(resultOf({g}));
    const auto snapshot = store.load();
    return snapshot && snapshot->grants.size() == 1 ? snapshot->grants.first().fingerprint : QString();
}

} // namespace

class SnapshotStoreTest : public QObject {
    Q_OBJECT
private slots:
    void changeKinds()
    {
        const QList<GrantChangeKind> kinds{GrantChangeKind::new_, GrantChangeKind::changed, GrantChangeKind::disabled};
        QStringList raw, names;
        for (GrantChangeKind k : kinds) {
            raw << grantChangeKindRawValue(k);
            names << grantChangeKindDisplayName(k);
            QCOMPARE(grantChangeKindFromRawValue(grantChangeKindRawValue(k)), std::optional(k));
        }
        QCOMPARE(raw, (QStringList{"new", "changed", "disabled"}));
        QCOMPARE(names, (QStringList{"New", "Changed", "Turned off"}));
        QCOMPARE(grantChangeKindFromRawValue(QStringLiteral("New")), std::nullopt);
    }

    void baselineFileIsExact()
    {
        TestHome home;
        const QString folder = home.filePath(QStringLiteral("support/Quillmere"));
        const QString path = folder + QStringLiteral("/LastScan.json");
        FixedClock clock(utc(2025, 3, 1, 9, 41, 7, 600));
        ScanSnapshotStore store(path, clock.clock());
        store.saveBaseline(resultOf({toolMicrophone(), zoomCamera()}));
        QCOMPARE(readAll(path), canonicalBaseline);
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(folder), 0700);

        const auto snapshot = store.load();
        QVERIFY(snapshot);
        QCOMPARE(snapshot->scannedAt, utc(2025, 3, 1, 9, 41, 7));
        QCOMPARE(snapshot->grants.size(), 2);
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
        QTest::newRow("lone high surrogate") << QString(QChar(0xd83d)) + QStringLiteral("x");
        QTest::newRow("lone low surrogate") << QStringLiteral("x") + QChar(0xde42);
        QTest::newRow("high surrogate last") << QStringLiteral("x") + QChar(0xd83d);
        QTest::newRow("pair reversed") << QString(QChar(0xde42)) + QChar(0xd83d);
        QTest::newRow("long") << QStringLiteral("Ü\\\"x").repeated(400);
    }

    void textsAreWrittenAsJsonWritesThem()
    {
        QFETCH(QString, text);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("LastScan.json"));
        ScanSnapshotStore store(path);
        ScanSnapshot snapshot;
        snapshot.scannedAt = utc(2025, 3, 1, 9, 41, 7);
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
            if (entry.lastModified)
                object.insert(QStringLiteral("lastModified"), *entry.lastModified);
            grants.append(object);
        }
        const QJsonObject root{{QStringLiteral("grants"), grants}, {QStringLiteral("scannedAt"), QStringLiteral("2025-03-01T09:41:07Z")}};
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
        const QString bareTail = join({"", "", "", "", "", "", ""});

        QTest::newRow("bare") << GrantEdit([](Grant &) {})
                              << join({"/db", "svc", "Perm", "allowed", "client", "", "kind"}) + bareTail;
        QTest::newRow("catalogue text, rank and reason left out") << GrantEdit([](Grant &g) {
            g.explanation = QStringLiteral("text");
            g.riskRank = 90;
            g.authReason = 11;
        }) << join({"/db", "svc", "Perm", "allowed", "client", "", "kind"}) + bareTail;
        QTest::newRow("negative client type, app") << GrantEdit([](Grant &g) {
            g.clientType = -3;
            g.app = AppIdentity{QStringLiteral("Name"), std::nullopt, QStringLiteral("/p")};
        }) << join({"/db", "svc", "Perm", "allowed", "client", "-3", "kind", "Name", "", "/p", "", "", ""});
        QTest::newRow("target, time and raw pairs in code-point order") << GrantEdit([](Grant &g) {
            g.automationTarget = AppIdentity{QStringLiteral("Finder"), QStringLiteral("com.apple.finder"), std::nullopt};
            g.lastModified = QStringLiteral("2025-01-01T00:00:00Z");
            g.raw = {{QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("1=x")},
                     {QStringLiteral("B"), QString()}};
        }) << join({"/db", "svc", "Perm", "allowed", "client", "", "kind", "", "", "", "com.apple.finder",
                    "2025-01-01T00:00:00Z", "B=", "a=1=x", "b=2"});
        // UTF-16 order would put the astral key first.
        const QString astral = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("raw keys beyond the BMP") << GrantEdit([astral](Grant &g) {
            g.raw = {{astral, QStringLiteral("1")}, {QStringLiteral("\uFFFD"), QStringLiteral("2")}};
        }) << join({"/db", "svc", "Perm", "allowed", "client", "", "kind", "", "", "", "", "",
                    QStringLiteral("\uFFFD=2"), astral + QStringLiteral("=1")});
        QTest::newRow("target without identifier or path") << GrantEdit([](Grant &g) {
            g.automationTarget = AppIdentity{QStringLiteral("Named"), std::nullopt, std::nullopt};
        }) << join({"/db", "svc", "Perm", "allowed", "client", "", "kind", "", "", "", "(unknown)", "", ""});
    }
    void fingerprint()
    {
        QFETCH(GrantEdit, edit);
        QFETCH(QString, expected);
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
        QVERIFY(stored.count(QChar(0x1F)) >= 12);
    }

    void firstComparisonAdoptsTheScan()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/LastScan.json"));
        FixedClock clock(utc(2025, 3, 1, 9, 41, 7));
        ScanSnapshotStore store(path, clock.clock());
        const ScanResult result = resultOf({zoomCamera(), toolMicrophone()});

        QCOMPARE(store.compareWithBaseline(result), ScanChanges{});
        QCOMPARE(readAll(path), canonicalBaseline);

        // Later comparisons report against it and never rewrite it.
        clock.set(utc(2025, 3, 2));
        QCOMPARE(store.compareWithBaseline(result), ScanChanges{});
        const ScanChanges changes = store.compareWithBaseline(resultOf({toolMicrophone()}));
        QVERIFY(changes.markers.isEmpty());
        QCOMPARE(changes.removed.size(), 1);
        QCOMPARE(changes.removed.first().appName, QStringLiteral("Zoom"));
        QCOMPARE(readAll(path), canonicalBaseline);

        // Marking reviewed replaces it.
        store.saveBaseline(resultOf({toolMicrophone()}));
        QCOMPARE(store.compareWithBaseline(resultOf({toolMicrophone()})), ScanChanges{});
        QCOMPARE(store.load()->scannedAt, utc(2025, 3, 2));
    }

    void markers_data()
    {
        QTest::addColumn<QString>("baselineState");
        QTest::addColumn<GrantEdit>("edit");
        QTest::addColumn<int>("marker"); // -1: none
        const int none = -1, changed = int(GrantChangeKind::changed), disabled = int(GrantChangeKind::disabled);
        auto state = [](const char *s) { return GrantEdit([s](Grant &g) { g.state = QString::fromLatin1(s); }); };

        QTest::newRow("nothing") << "allowed" << GrantEdit([](Grant &) {}) << none;
        QTest::newRow("catalogue text and rank") << "allowed" << GrantEdit([](Grant &g) {
            g.explanation = QStringLiteral("new wording");
            g.riskRank = 99;
        }) << none;
        QTest::newRow("composed and decomposed name") << "allowed" << GrantEdit([](Grant &g) {
            g.app.displayName = QStringLiteral("Zoom Cafe\u0301"); // baseline holds U+00E9
        }) << none;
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
        Grant after = before;
        edit(after);
        store.saveBaseline(resultOf({before, toolMicrophone()}));

        const ScanChanges changes = store.compareWithBaseline(resultOf({toolMicrophone(), after}));
        QVERIFY(changes.removed.isEmpty());
        if (marker < 0) {
            QVERIFY(changes.markers.isEmpty());
        } else {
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
        store.saveBaseline(resultOf({appleMic, kept, zedMic, zedCam}));

        const ScanChanges changes = store.compareWithBaseline(resultOf({added, kept}));
        QCOMPARE(changes.markers, (QMap<QString, GrantChangeKind>{{added.journalKey(), GrantChangeKind::new_}}));
        QStringList removed;
        for (const GrantSnapshotEntry &e : changes.removed)
            removed << e.permission + QLatin1Char('/') + e.appName;
        // Permission first; within one, code-point order puts capital Z before small a.
        QCOMPARE(removed, (QStringList{"Camera/Zed", "Microphone/Zed", "Microphone/apple"}));
        QCOMPARE(changes.removed.first().identifier, QStringLiteral("com.example.zed"));

        store.saveBaseline(resultOf({}));
        QCOMPARE(store.compareWithBaseline(resultOf({kept})).markers.value(kept.journalKey()), GrantChangeKind::new_);
    }

    void repeatedKeysInTheBaseline()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("LastScan.json"));
        ScanSnapshotStore store(path);
        const Grant gone = grant(QStringLiteral("Camera"), QStringLiteral("Gone"));
        Grant stays = grant(QStringLiteral("Microphone"), QStringLiteral("Stays"));
        store.saveBaseline(resultOf({gone, stays}));
        ScanSnapshot baseline = *store.load();
        // Each key twice: an older entry first, then the entry the scan would make.
        ScanSnapshot doubled = baseline;
        for (GrantSnapshotEntry older : baseline.grants) {
            older.fingerprint = QStringLiteral("older");
            doubled.grants.prepend(older);
        }
        store.save(doubled);

        const ScanChanges unchanged = store.compareWithBaseline(resultOf({stays}));
        QVERIFY(unchanged.markers.isEmpty()); // the later stored entry is the one compared
        QCOMPARE(unchanged.removed.size(), 2);
        QCOMPARE(unchanged.removed.at(0).fingerprint, QStringLiteral("older"));
        QCOMPARE(unchanged.removed.at(1), baseline.grants.first());

        std::swap(doubled.grants[0], doubled.grants[2]);
        std::swap(doubled.grants[1], doubled.grants[3]);
        store.save(doubled);
        QCOMPARE(store.compareWithBaseline(resultOf({stays})).markers.value(stays.journalKey()),
                 GrantChangeKind::changed);
    }

    void unreadableBaselineFailsUntilReplaced_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray entry = R"({"appName":"A","fingerprint":"f","identifier":"i","key":"k.","permission":"P","state":"allowed"})";
        auto withEntry = [](QByteArray e) { return R"({"scannedAt":"2025-03-01T09:41:07Z","grants":[)" + e + "]}"; };
        QTest::newRow("empty file") << QByteArray("");
        QTest::newRow("invalid json") << QByteArray("{\"grants\": [");
        QTest::newRow("list at top") << QByteArray("[]");
        QTest::newRow("no grants") << QByteArray(R"({"scannedAt":"2025-03-01T09:41:07Z"})");
        QTest::newRow("grants not a list") << QByteArray(R"({"scannedAt":"2025-03-01T09:41:07Z","grants":{}})");
        QTest::newRow("no scannedAt") << QByteArray(R"({"grants":[]})");
        QTest::newRow("null scannedAt") << QByteArray(R"({"grants":[],"scannedAt":null})");
        QTest::newRow("fractional scannedAt") << QByteArray(R"({"grants":[],"scannedAt":"2025-03-01T09:41:07.123Z"})");
        QTest::newRow("offset scannedAt") << QByteArray(R"({"grants":[],"scannedAt":"2025-03-01T10:41:07+01:00"})");
        QTest::newRow("entry without state") << withEntry(QByteArray(entry).replace(R"(,"state":"allowed")", ""));
        QTest::newRow("entry key not text") << withEntry(QByteArray(entry).replace(R"("key":"k.")", R"("key":1)"));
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
        const ScanResult result = resultOf({zoomCamera()});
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
        store.saveBaseline(resultOf({zoomCamera()}));
        // Padding the same document to 130 MB, as 100,000 grants make it.
        QByteArray content = readAll(path);
        content.append(QByteArray(130 * 1024 * 1024 - content.size(), ' '));
        QVERIFY(writeFile(path, content));
        QCOMPARE(store.compareWithBaseline(resultOf({zoomCamera()})), ScanChanges{});

        QFile file(path);
        QVERIFY(file.resize(ScanSnapshotStore::maxFileBytes + 1));
        try {
            store.compareWithBaseline(resultOf({zoomCamera()}));
            QFAIL("read a baseline past the limit");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::read);
        }
    }

    void folderInPlaceOfTheFile()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/LastScan.json"));
        QVERIFY(QDir().mkpath(path));
        ScanSnapshotStore store(path);
        try {
            store.compareWithBaseline(resultOf({}));
            QFAIL("read a folder as the baseline");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::read);
        }
        try {
            store.saveBaseline(resultOf({}));
            QFAIL("wrote over a folder");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::write);
        }
        QVERIFY(QFileInfo(path).isDir());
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
        QCOMPARE(store.load(), std::nullopt);
        const auto expectNotADirectory = [](const std::function<void()> &call) {
            try {
                call();
                return false;
            } catch (const StoreError &error) {
                return error.kind() == StoreError::Kind::createFolder && error.errorCode() == ENOTDIR;
            }
        };
        const ScanResult result = resultOf({zoomCamera()});
        QVERIFY(expectNotADirectory([&] { store.compareWithBaseline(result); }));
        QVERIFY(expectNotADirectory([&] { store.saveBaseline(result); }));
        QCOMPARE(readAll(home.filePath(blocker)), QByteArray("plain file"));
    }
};

QTEST_GUILESS_MAIN(SnapshotStoreTest)
#include "tst_snapshotstore.moc"
