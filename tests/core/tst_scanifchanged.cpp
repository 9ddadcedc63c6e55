// The timer's scan skips stores that cannot have changed; every way a store
// does change must still reach a scan.
#include "FileAge.h"
#include "ScannerFixture.h"
#include "Unprivileged.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

using namespace qm;
using namespace qm::test;

namespace {

// As if last written a minute ago, so that the scanner trusts its stamp.
void age(const QString &path)
{
    // QVERIFY returns only from the function it stands in, so a failure here marks the test failed
    // but does not stop the caller.
    QVERIFY(ageFile(path));
}

// Rows made here differ in their client alone, so the client names in a result tell which store
// each grant came from.
QVariantMap camera(const QString &client)
{
    return tccRow(QStringLiteral("kTCCServiceCamera"), client, 0, 2);
}

// A writer that keeps its connection, so what it writes in WAL mode stays in
// the write-ahead log and never reaches the database file.
struct Writer {
    // Filled by sqlite3_open, which can hand back a handle even when opening fails; the destructor
    // therefore closes it in either case, and closing a null handle does nothing.
    sqlite3 *db = nullptr;
    explicit Writer(const QString &path) { sqlite3_open(QFile::encodeName(path).constData(), &db); }
    ~Writer() { sqlite3_close(db); }
    // No busy timeout is set on this connection, so a lock held elsewhere makes the statement fail
    // at once and the surrounding QVERIFY shows it.
    bool exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

// Reduces a result to its client names in sorted order, so the comparisons do not depend on the
// order in which stores are read. Duplicates stay in the list, and expected lists have to be
// written in sorted order.
QStringList clients(const ScanResult &result)
{
    QStringList list;
    for (const Grant &grant : result.grants)
        list.append(grant.client);
    list.sort();
    return list;
}

// The app's whole store set, every store readable and settled: a user and a
// system store, the location register and the notification preferences.
struct StoreSet {
    // Declared first because the initialisers below call it, and members are initialised in the
    // order of their declaration.
    ScannerFixture f;
    // This store is created during member initialisation; the three below are only paths until the
    // constructor body writes their files.
    QString user = f.database(QStringLiteral("TCC.db"), {camera(QStringLiteral("com.example.a"))});
    QString system = f.path(QStringLiteral("system/TCC.db"));
    QString location = f.path(QStringLiteral("locationd/clients.plist"));
    QString notifications = f.path(QStringLiteral("ncprefs.plist"));
    // What the open check answers for each path; 0 for any other.
    QHash<QString, int> refusals;
    TCCScannerOptions options;

    // Directories come first, then the files, then their age. Tests may still change options and
    // refusals afterwards, but options only count if they are set before scanner() is called.
    StoreSet()
    {
        // Both folders must exist before the writers run: neither the rename in writeSystemStore()
        // nor opening a file for writing creates a missing parent directory.
        QDir().mkpath(f.path(QStringLiteral("system")));
        QDir().mkpath(f.path(QStringLiteral("locationd")));
        writeSystemStore();
        writeLocation();
        writeNotifications();
        // Ageing has to follow the last write, as any write sets the time to now. A fresh store is
        // scanned again even when nothing changed, which would break each test that expects a
        // skipped tick.
        for (const QString &file : {user, system, location, notifications})
            age(file);
        options.databasePaths = {user, system};
        options.locationClientsPaths = {location};
        options.notificationPrefsPaths = {notifications};
        // Keeps the locked store case quick: the scanner meets a lock that the test holds
        // throughout, so a longer wait could not help.
        options.databaseBusyTimeoutMs = 50;
    }

    // Builds the store under another name and moves it into place, so the path ends up with a new
    // file instead of a rewritten one. It does not age the file: the constructor does that itself,
    // while a test that mends a store wants the new time.
    void writeSystemStore()
    {
        const QString built = f.database(QStringLiteral("system-built.db"), {camera(QStringLiteral("com.example.s"))});
        // QFile::rename refuses to overwrite, so an old store must go first. The result is ignored
        // because on the first call there is nothing to remove.
        QFile::remove(system);
        QVERIFY(QFile::rename(built, system));
    }
    // Rewrites the register with its one authorised client and leaves the file's time fresh, which
    // is how a later call shows up as a change.
    void writeLocation()
    {
        QVERIFY(writePlist(location, QVariantMap{{QStringLiteral("com.example.l"),
                                                  QVariantMap{{QStringLiteral("BundleId"), QStringLiteral("com.example.l")},
                                                              {QStringLiteral("Authorized"), true}}}}));
    }
    void writeNotifications()
    {
        // The flags value must yield a grant, since everyClient counts com.example.n among the
        // clients of a complete scan.
        const QVariantMap app{{QStringLiteral("bundle-id"), QStringLiteral("com.example.n")},
                              {QStringLiteral("flags"), qint64(1 << 25)}};
        QVERIFY(writePlist(notifications, QVariantMap{{QStringLiteral("apps"), QVariantList{app}}}));
    }

    // Builds a scanner from the options as they stand now. The refusals are different: the open
    // check looks them up on each call, so a test can add or lift one while the scanner lives. The
    // lambda holds a pointer to this StoreSet, which must therefore outlive the scanner.
    TCCScanner scanner() const
    {
        return TCCScanner(options, f.environment([this](const QString &path) { return refusals.value(path); }));
    }
};

// One client per store, in the sorted order that clients() gives: a from the user store, l from
// the location register, n from the notification preferences and s from the system store.
const QStringList everyClient{QStringLiteral("com.example.a"), QStringLiteral("com.example.l"),
                              QStringLiteral("com.example.n"), QStringLiteral("com.example.s")};

} // namespace

// The tests share one pattern: scan() reads everything and sets the baseline, then scanIfChanged()
// stands for a timer tick and returns an empty optional when it skipped the scan. A result means
// that the stores were read again.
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
        // The second tick shows that skipping a scan leaves the baseline usable for the next one.
        QVERIFY(!scanner.scanIfChanged());
        // A requested scan always reads, and leaves the stamps as they were.
        QCOMPARE(scanner.scan().grants.size(), 1);
        QVERIFY(!scanner.scanIfChanged());
    }

    // Each change is read also beside a store that is missing: an issue of
    // its own that no tick can mend.
    void everyChangeIsRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("missingBeside");
        // Four kinds of change, each with and without the missing neighbour, give eight rows; the
        // suffix keeps their names distinct.
        for (const bool missing : {false, true}) {
            const char *beside = missing ? ", a store missing beside it" : "";
            QTest::addRow("row updated in place%s", beside) << "update" << missing;
            QTest::addRow("file replaced%s", beside) << "replace" << missing;
            QTest::addRow("file deleted%s", beside) << "delete" << missing;
            QTest::addRow("write-ahead log only%s", beside) << "wal" << missing;
        }
    }

    void everyChangeIsRead()
    {
        QFETCH(QString, change);
        QFETCH(bool, missingBeside);
        ScannerFixture f;
        const QString db = f.database(QStringLiteral("TCC.db"), {camera(QStringLiteral("com.example.a"))});
        // The system keeps its store open, so its log is always there.
        std::unique_ptr<Writer> open;
        if (change == QLatin1String("wal")) {
            // The order matters: switching to WAL writes to the database file, and the SELECT
            // makes SQLite open the log so that it exists. Only then can both files be given an
            // old time.
            open = std::make_unique<Writer>(db);
            QVERIFY(open->exec("PRAGMA journal_mode=WAL"));
            QVERIFY(open->exec("SELECT count(*) FROM access"));
            age(db + QStringLiteral("-wal"));
        }
        age(db);
        QStringList databases{db};
        // Neither the file nor its folder is ever created, so this path adds one issue to each
        // scan of the test.
        if (missingBeside)
            databases.append(f.path(QStringLiteral("absent/TCC.db")));
        TCCScanner scanner = f.scanner(databases);
        QCOMPARE(scanner.scan().issues.size(), missingBeside ? 1 : 0);
        // Proves that the baseline is settled, missing neighbour included. Without this check the
        // scan below could be due to something other than the change under test.
        QVERIFY(!scanner.scanIfChanged());

        QStringList expected;
        if (change == QLatin1String("update")) {
            // Same size, same file: only its modification time tells.
            Writer writer(db);
            // The new client name is as long as the old one, so the row keeps its size. The
            // statement commits by itself, and the connection closes at the end of this block,
            // before the next tick.
            QVERIFY(writer.exec("UPDATE access SET client = 'com.example.b'"));
            expected = {QStringLiteral("com.example.b")};
        } else if (change == QLatin1String("replace")) {
            // The replacement is aged too, so a fresh modification time is not what gives it away;
            // the scanner has to notice that another file now stands at the path.
            const QString other = f.database(QStringLiteral("other.db"), {camera(QStringLiteral("com.example.c"))});
            age(other);
            QVERIFY(QFile::remove(db) && QFile::rename(other, db));
            expected = {QStringLiteral("com.example.c")};
        } else if (change == QLatin1String("delete")) {
            // The expected list stays empty: the grant of the deleted store must vanish from the
            // result, and the loss is counted as an issue below.
            QVERIFY(QFile::remove(db));
        } else {
            QVERIFY(open->exec("INSERT INTO access (service, client, client_type, auth_value) "
                               "VALUES ('kTCCServiceMicrophone', 'com.example.w', 0, 2)"));
            // The log exists only while a connection is open, since SQLite folds it into the
            // database and removes it when the last one closes. Finding it here confirms that the
            // new row did not take that way into the database file.
            QVERIFY(QFile::exists(db + QStringLiteral("-wal")));
            expected = {QStringLiteral("com.example.a"), QStringLiteral("com.example.w")};
        }

        const std::optional<ScanResult> result = scanner.scanIfChanged();
        QVERIFY(result);
        QCOMPARE(clients(*result), expected);
        // A deleted store and a missing neighbour each count once: deleting beside a missing store
        // gives 1 + 1 = 2 issues, while an update with nothing missing gives 0.
        QCOMPARE(result->issues.size(), (change == QLatin1String("delete") ? 1 : 0) + (missingBeside ? 1 : 0));
        if (open) {
            // A second write into the same log is a change too.
            QVERIFY(open->exec("DELETE FROM access WHERE client = 'com.example.a'"));
            // The baseline is now the one left by the previous tick, not by scan(), so a scan made
            // by a tick must record what it saw as well.
            const std::optional<ScanResult> again = scanner.scanIfChanged();
            QVERIFY(again);
            QCOMPARE(clients(*again), QStringList{QStringLiteral("com.example.w")});
        }
    }

    // A clock set back leaves a store's time ahead of it: a stamp that did
    // not move is unchanged all the same, and a write now still shows.
    void storeAheadOfTheClockIsNotReadAgain()
    {
        ScannerFixture f;
        const QString db = f.database(QStringLiteral("TCC.db"), {camera(QStringLiteral("com.example.a"))});
        {
            // Qt sets a file time only through an open file; the inner block closes it again
            // before the scanner looks.
            QFile file(db);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(1), QFileDevice::FileModificationTime));
        }
        TCCScanner scanner = f.scanner({db});
        QCOMPARE(clients(scanner.scan()), QStringList{QStringLiteral("com.example.a")});
        // If a time in the future counted as freshly written, the store would be read on each tick
        // until the clock caught up, here for a whole day.
        QVERIFY(!scanner.scanIfChanged());
        QVERIFY(!scanner.scanIfChanged());

        Writer writer(db);
        // This write moves the time backwards, from tomorrow to now. A check for a newer time
        // would miss it, so the stamps have to be compared for being different.
        QVERIFY(writer.exec("UPDATE access SET client = 'com.example.b'"));
        const std::optional<ScanResult> result = scanner.scanIfChanged();
        QVERIFY(result);
        QCOMPARE(clients(*result), QStringList{QStringLiteral("com.example.b")});
    }

    // The counterpart of the tests that call age(): here the file keeps the time of its creation,
    // and the tick must read it again although nothing was written in between.
    void freshFilesAreNotTrusted()
    {
        ScannerFixture f;
        // A file written a moment ago may be written again within its clock tick.
        const QString db = f.database(QStringLiteral("TCC.db"), {camera(QStringLiteral("com.example.a"))});
        TCCScanner fresh = f.scanner({db});
        fresh.scan();
        QVERIFY(fresh.scanIfChanged());
    }

    // Access given changes nothing on the file (on a Mac the store is left
    // untouched), so each tick opens a refused store again: skipped while it
    // is still refused, read once it opens. Real files and real opens, as
    // nobody when the tests run as root; without root the refusal is the
    // file's mode, whose change the stamp sees anyway.
    void refusedStoreIsTriedOnEveryTick_data()
    {
        QTest::addColumn<QString>("store");
        // The one row that leaves the scanner without any other source, so the refusal is all
        // there is to report; in the other rows the remaining stores are still read.
        QTest::newRow("the only store, nothing read") << "user alone";
        QTest::newRow("system store") << "system";
        QTest::newRow("location register") << "location";
        QTest::newRow("notification preferences") << "notifications";
    }
    void refusedStoreIsTriedOnEveryTick()
    {
        QFETCH(QString, store);
        Unprivileged nobody;
        QVERIFY(nobody.isValid());
        StoreSet s;
        QString refused = store == QLatin1String("system") ? s.system
            : store == QLatin1String("location")           ? s.location
            : store == QLatin1String("notifications")      ? s.notifications
                                                           : s.user;
        QStringList expected = everyClient;
        // The value "user alone" matches none of the names above, so refused already points to the
        // user store. Dropping the other sources leaves com.example.a as the only client to
        // expect.
        if (store == QLatin1String("user alone")) {
            s.options.databasePaths = {s.user};
            s.options.locationClientsPaths = {};
            s.options.notificationPrefsPaths = {};
            expected = {QStringLiteral("com.example.a")};
        }
        // Comes after the StoreSet is written and aged, so the refusal meets a complete store with
        // a settled time.
        QVERIFY(nobody.refuse(refused));

        TCCScanner scanner = s.scanner();
        const ScanResult first = scanner.scan();
        // The two kinds of source report a refusal in different places: notification preferences
        // are listed in unreadSources, while databases and the location register raise an issue
        // that names the path.
        if (store == QLatin1String("notifications")) {
            QCOMPARE(first.unreadSources, QStringList{refused});
        } else {
            QCOMPARE(first.issues.size(), 1);
            QCOMPARE(first.issues.first().sourceDatabase, refused);
        }
        if (store == QLatin1String("user alone")) {
            QVERIFY(first.grants.isEmpty());
            QCOMPARE(first.issues.first().message, QStringLiteral("Authorization denied while reading TCC.db."));
        }
        // Two ticks, because the first one tries the refused store itself and must leave the
        // scanner just as ready to skip the second.
        for (int tick = 0; tick < 2; ++tick)
            QVERIFY(!scanner.scanIfChanged());

        QVERIFY(nobody.giveAccess());
        const std::optional<ScanResult> granted = scanner.scanIfChanged();
        QVERIFY(granted);
        QCOMPARE(granted->issues, QList<ScanIssue>{});
        QCOMPARE(granted->unreadSources, QStringList{});
        QCOMPARE(clients(*granted), expected);
        // The successful read has become the new baseline, so the store that was refused is now
        // skipped like the others.
        QVERIFY(!scanner.scanIfChanged());
    }

    // A failure that the files alone decide comes back the same while they
    // stay the same, so the tick skips the scan; one that may pass (a lock,
    // the deadline, an I/O error) is read again on the next tick. Either
    // way, mending the source is read.
    void failuresOfUnchangedFiles_data()
    {
        QTest::addColumn<QString>("failure");
        // True where the next tick must skip the scan, false where it must read again although no
        // file changed.
        QTest::addColumn<bool>("settled");
        QTest::newRow("store missing") << "store missing" << true;
        QTest::newRow("store refused") << "store refused" << true;
        QTest::newRow("store is no database") << "store garbage" << true;
        QTest::newRow("store has no access table") << "store without table" << true;
        QTest::newRow("store's log is a FIFO") << "store wal fifo" << true;
        QTest::newRow("store links to a device") << "store device link" << true;
        QTest::newRow("location register is a socket") << "location socket" << true;
        // Differs from the log that is a FIFO: with the index in its place the failure counts as
        // one that may pass.
        QTest::newRow("store's index is a FIFO") << "store shm fifo" << false;
        QTest::newRow("store locked by a writer") << "store locked" << false;
        QTest::newRow("store read past its deadline") << "store deadline" << false;
        QTest::newRow("store's open fails with EIO") << "store eio" << false;
        QTest::newRow("location register refused") << "location refused" << true;
        QTest::newRow("location register missing") << "location missing" << true;
        QTest::newRow("location register is no property list") << "location garbage" << true;
        QTest::newRow("location register's open fails with EIO") << "location eio" << false;
        QTest::newRow("notification preferences are no property list") << "notifications garbage" << true;
        QTest::newRow("notification preferences' open fail with EIO") << "notifications eio" << false;
    }
    void failuresOfUnchangedFiles()
    {
        QFETCH(QString, failure);
        QFETCH(bool, settled);
        StoreSet s;
        const auto is = [&failure](const char *name) { return failure == QLatin1String(name); };
        // Borrowed from holder and non-null only in the locked case, which the mending part uses
        // to recognise it. The holder lives until the end of the test, so the lock lasts until the
        // explicit COMMIT.
        Writer *lock = nullptr;
        std::unique_ptr<Writer> holder;
        // Neither a SQLite header nor a property list, so the same bytes serve as garbage for all
        // three kinds of source.
        const QByteArray garbage(4096, 'x');
        if (is("store missing")) {
            QVERIFY(QFile::remove(s.system));
        } else if (is("store refused")) {
            // The refusal comes from the open check alone. The file and its stamp stay as they
            // were, so only the error code separates this case from the EIO one further down.
            s.refusals.insert(s.system, EACCES);
        } else if (is("store garbage")) {
            QVERIFY(writeFile(s.system, garbage));
            age(s.system);
        } else if (is("store without table")) {
            // SQLite takes an empty file for a valid database without tables, so the store opens
            // and the failure is the missing access table.
            QVERIFY(writeFile(s.system, QByteArray()));
            age(s.system);
        } else if (is("store wal fifo") || is("store shm fifo")) {
            {
                // The block ends the builder before the FIFO is made. The database remains marked
                // as WAL, so SQLite will look for its log and index beside it.
                TccDbBuilder builder(s.system);
                QVERIFY(builder.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
            }
            age(s.system);
            const QString companion = s.system + (is("store wal fifo") ? QStringLiteral("-wal") : QStringLiteral("-shm"));
            // mkfifo fails if the name is taken, so a leftover companion has to go. The result is
            // ignored because there may be none.
            QFile::remove(companion);
            QCOMPARE(::mkfifo(QFile::encodeName(companion).constData(), 0600), 0);
            // A FIFO cannot be opened to set its time without blocking.
            const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(companion).constData(), times, 0), 0);
        } else if (is("store device link")) {
            QVERIFY(QFile::remove(s.system));
            // A read of this device never reaches an end, so the scan has to give up on the store
            // without trying to read it to its end.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), s.system));
        } else if (is("location socket")) {
            QVERIFY(QFile::remove(s.location));
            QVERIFY(makeSocket(s.location));
            // A socket cannot be opened like a file either, so its time is set through the path:
            // access time left alone, modification time one minute back.
            const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(s.location).constData(), times, 0), 0);
        } else if (is("store locked")) {
            holder = std::make_unique<Writer>(s.system);
            lock = holder.get();
            // The transaction changes nothing, so neither BEGIN nor the later COMMIT alters the
            // file. Only reading again on the next tick can find out that the lock is gone.
            QVERIFY(lock->exec("BEGIN EXCLUSIVE"));
        } else if (is("store deadline")) {
            // Many rows together with a limit of zero make sure that the read runs out of time;
            // the clients are com.example.s0 to com.example.s1999.
            QList<QVariantMap> rows;
            for (int i = 0; i < 2000; ++i)
                rows.append(camera(QStringLiteral("com.example.s%1").arg(i)));
            const QString built = s.f.database(QStringLiteral("slow.db"), rows);
            QVERIFY(QFile::remove(s.system) && QFile::rename(built, s.system));
            age(s.system);
            s.options.databaseTimeLimitMs = 0;
        } else if (is("store eio")) {
            s.refusals.insert(s.system, EIO);
        } else if (is("location refused")) {
            s.refusals.insert(s.location, EACCES);
        } else if (is("location missing")) {
            QVERIFY(QFile::remove(s.location));
        } else if (is("location garbage")) {
            QVERIFY(writeFile(s.location, garbage));
            age(s.location);
        } else if (is("location eio")) {
            s.refusals.insert(s.location, EIO);
        } else if (is("notifications garbage")) {
            QVERIFY(writeFile(s.notifications, garbage));
            age(s.notifications);
        } else {
            s.refusals.insert(s.notifications, EIO);
        }

        // Created only after the case is set up, because the deadline case changes the options.
        TCCScanner scanner = s.scanner();
        const ScanResult first = scanner.scan();
        QVERIFY(!first.issues.isEmpty() || !first.unreadSources.isEmpty());
        // The failing source must really cost grants; otherwise the check for the complete list at
        // the end would prove nothing.
        QVERIFY(clients(first) != everyClient);
        const std::optional<ScanResult> tick = scanner.scanIfChanged();
        // An empty optional means that the tick was skipped, so !tick has to equal settled.
        QCOMPARE(!tick, settled);
        if (tick)
            QCOMPARE(tick->issues, first.issues);
        // Nothing to mend: a limit of the scanner's own.
        if (is("store deadline"))
            return;

        if (is("store missing") || is("store garbage") || is("store without table")) {
            s.writeSystemStore(); // written just now, so a new stamp
        } else if (is("store wal fifo") || is("store shm fifo")) {
            const QString companion = s.system + (is("store wal fifo") ? QStringLiteral("-wal") : QStringLiteral("-shm"));
            // With the FIFO gone SQLite can create a proper companion of its own. The database
            // file itself is not touched here.
            QVERIFY(QFile::remove(companion));
        } else if (is("store device link")) {
            QVERIFY(QFile::remove(s.system));
            s.writeSystemStore();
        } else if (is("location socket")) {
            // The socket is handled before the general location branch, whose prefix it shares,
            // because it has to be removed before a plain file can be written at its path.
            QVERIFY(QFile::remove(s.location));
            s.writeLocation();
        } else if (lock) {
            QVERIFY(lock->exec("COMMIT"));
        } else if (failure.startsWith(QLatin1String("location"))) {
            // One branch serves the refused, missing, garbage and EIO cases: removing a refusal
            // that was never set does nothing, and the rewrite gives the register valid content.
            s.refusals.remove(s.location);
            s.writeLocation();
        } else if (failure.startsWith(QLatin1String("notifications"))) {
            s.refusals.remove(s.notifications);
            s.writeNotifications();
        } else {
            // Reached by the refused and the EIO store. Both the refusal and the old file go, so
            // the tick sees a new stamp as well as a store that opens.
            s.refusals.remove(s.system);
            s.writeSystemStore();
        }
        const std::optional<ScanResult> mended = scanner.scanIfChanged();
        QVERIFY(mended);
        QCOMPARE(mended->issues, QList<ScanIssue>{});
        QCOMPARE(mended->unreadSources, QStringList{});
        QCOMPARE(clients(*mended), everyClient);
    }

    void propertyListsCount()
    {
        ScannerFixture f;
        const QString db = f.database(QStringLiteral("TCC.db"), {camera(QStringLiteral("com.example.a"))});
        age(db);
        const QString prefs = f.path(QStringLiteral("ncprefs.plist"));
        const QVariantMap app{{QStringLiteral("bundle-id"), QStringLiteral("com.example.n")},
                              {QStringLiteral("flags"), qint64(1 << 25)}};
        // Starts with an empty list of apps, so the preferences are readable but add no grant and
        // the first scan counts only the database's one.
        QVERIFY(writePlist(prefs, QVariantMap{{QStringLiteral("apps"), QVariantList{}}}));
        age(prefs);
        TCCScanner scanner = f.scanner({db}, {}, {prefs});
        QCOMPARE(scanner.scan().grants.size(), 1);
        QVERIFY(!scanner.scanIfChanged());
        // Only the property list is written; the database keeps its stamp, yet its grant must be
        // in the new result too, as a scan covers all sources.
        QVERIFY(writePlist(prefs, QVariantMap{{QStringLiteral("apps"), QVariantList{app}}}));
        const std::optional<ScanResult> result = scanner.scanIfChanged();
        QVERIFY(result);
        QCOMPARE(clients(*result), (QStringList{QStringLiteral("com.example.a"), QStringLiteral("com.example.n")}));
    }
};

QTEST_GUILESS_MAIN(ScanIfChangedTest)
#include "tst_scanifchanged.moc"
