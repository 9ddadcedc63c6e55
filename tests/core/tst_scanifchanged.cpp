// The timer's scan skips stores that cannot have changed; every way a store
// does change must still reach a scan.
#include "FileAge.h"
#include "ScannerFixture.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

using namespace qm;
using namespace qm::test;

namespace {

// As if last written a minute ago, so that the scanner trusts its stamp.
void age(const QString &path)
{
    QVERIFY(ageFile(path));
}

QVariantMap camera(const QString &client)
{
    return tccRow(QStringLiteral("kTCCServiceCamera"), client, 0, 2);
}

// A writer that keeps its connection, so what it writes in WAL mode stays in
// the write-ahead log and never reaches the database file.
struct Writer {
    sqlite3 *db = nullptr;
    explicit Writer(const QString &path) { sqlite3_open(QFile::encodeName(path).constData(), &db); }
    ~Writer() { sqlite3_close(db); }
    bool exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

QStringList clients(const ScanResult &result)
{
    QStringList list;
    for (const Grant &grant : result.grants)
        list.append(grant.client);
    list.sort();
    return list;
}

} // namespace

class ScanIfChangedTest : public QObject {
    Q_OBJECT
private slots:
    void unchangedStoresAreNotReadAgain()
    {
        ScannerFixture f;
        const QString db = f.database(QStringLiteral("TCC.db"), {camera(QStringLiteral("com.example.a"))});
        age(db);
        TCCScanner scanner = f.scanner({db});
        QCOMPARE(clients(scanner.scan()), QStringList{QStringLiteral("com.example.a")});
        QVERIFY(!scanner.scanIfChanged());
        QVERIFY(!scanner.scanIfChanged());
        // A requested scan always reads, and leaves the stamps as they were.
        QCOMPARE(scanner.scan().grants.size(), 1);
        QVERIFY(!scanner.scanIfChanged());
    }

    void everyChangeIsRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("row updated in place") << "update";
        QTest::newRow("file replaced") << "replace";
        QTest::newRow("file deleted") << "delete";
        QTest::newRow("write-ahead log only") << "wal";
    }

    void everyChangeIsRead()
    {
        QFETCH(QString, change);
        ScannerFixture f;
        const QString db = f.database(QStringLiteral("TCC.db"), {camera(QStringLiteral("com.example.a"))});
        // The system keeps its store open, so its log is always there.
        std::unique_ptr<Writer> open;
        if (change == QLatin1String("wal")) {
            open = std::make_unique<Writer>(db);
            QVERIFY(open->exec("PRAGMA journal_mode=WAL"));
            QVERIFY(open->exec("SELECT count(*) FROM access"));
            age(db + QStringLiteral("-wal"));
        }
        age(db);
        TCCScanner scanner = f.scanner({db});
        scanner.scan();
        QVERIFY(!scanner.scanIfChanged());

        QStringList expected;
        if (change == QLatin1String("update")) {
            // Same size, same file: only its modification time tells.
            Writer writer(db);
            QVERIFY(writer.exec("UPDATE access SET client = 'com.example.b'"));
            expected = {QStringLiteral("com.example.b")};
        } else if (change == QLatin1String("replace")) {
            const QString other = f.database(QStringLiteral("other.db"), {camera(QStringLiteral("com.example.c"))});
            age(other);
            QVERIFY(QFile::remove(db) && QFile::rename(other, db));
            expected = {QStringLiteral("com.example.c")};
        } else if (change == QLatin1String("delete")) {
            QVERIFY(QFile::remove(db));
        } else {
            QVERIFY(open->exec("INSERT INTO access (service, client, client_type, auth_value) "
                               "VALUES ('kTCCServiceMicrophone', 'com.example.w', 0, 2)"));
            QVERIFY(QFile::exists(db + QStringLiteral("-wal")));
            expected = {QStringLiteral("com.example.a"), QStringLiteral("com.example.w")};
        }

        const std::optional<ScanResult> result = scanner.scanIfChanged();
        QVERIFY(result);
        QCOMPARE(clients(*result), expected);
        if (change == QLatin1String("delete"))
            QCOMPARE(result->issues.size(), 1);
        if (open) {
            // A second write into the same log is a change too.
            QVERIFY(open->exec("DELETE FROM access WHERE client = 'com.example.a'"));
            const std::optional<ScanResult> again = scanner.scanIfChanged();
            QVERIFY(again);
            QCOMPARE(clients(*again), QStringList{QStringLiteral("com.example.w")});
        }
    }

    void aScanWithIssuesOrFreshFilesIsNotTrusted()
    {
        ScannerFixture f;
        // A store that is missing stays a question for every scan.
        TCCScanner missing = f.scanner({f.path(QStringLiteral("absent/TCC.db"))});
        missing.scan();
        QVERIFY(missing.scanIfChanged());

        // A file written a moment ago may be written again within its clock tick.
        const QString db = f.database(QStringLiteral("TCC.db"), {camera(QStringLiteral("com.example.a"))});
        TCCScanner fresh = f.scanner({db});
        fresh.scan();
        QVERIFY(fresh.scanIfChanged());

        // A store refused once is asked again, even with the file untouched.
        age(db);
        int refusal = EACCES;
        TCCScanner refused = f.scanner({db}, {}, {}, true, [&refusal](const QString &) { return refusal; });
        QVERIFY(!refused.scan().issues.isEmpty());
        refusal = 0;
        const std::optional<ScanResult> granted = refused.scanIfChanged();
        QVERIFY(granted && granted->issues.isEmpty());
        QVERIFY(!refused.scanIfChanged());
    }

    void propertyListsCount()
    {
        ScannerFixture f;
        const QString db = f.database(QStringLiteral("TCC.db"), {camera(QStringLiteral("com.example.a"))});
        age(db);
        const QString prefs = f.path(QStringLiteral("ncprefs.plist"));
        const QVariantMap app{{QStringLiteral("bundle-id"), QStringLiteral("com.example.n")},
                              {QStringLiteral("flags"), qint64(1 << 25)}};
        QVERIFY(writePlist(prefs, QVariantMap{{QStringLiteral("apps"), QVariantList{}}}));
        age(prefs);
        TCCScanner scanner = f.scanner({db}, {}, {prefs});
        QCOMPARE(scanner.scan().grants.size(), 1);
        QVERIFY(!scanner.scanIfChanged());
        QVERIFY(writePlist(prefs, QVariantMap{{QStringLiteral("apps"), QVariantList{app}}}));
        const std::optional<ScanResult> result = scanner.scanIfChanged();
        QVERIFY(result);
        QCOMPARE(clients(*result), (QStringList{QStringLiteral("com.example.a"), QStringLiteral("com.example.n")}));
    }
};

QTEST_GUILESS_MAIN(ScanIfChangedTest)
#include "tst_scanifchanged.moc"
