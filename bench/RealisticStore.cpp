/*
 * Builds a reproducible SQLite privacy store with matching app bundles for the benches, and times
 * the sqlite3 tool reading that store as a yardstick. makeRealisticStore first makes the clients
 * and their bundles, then picks and shuffles (client, service) pairs, and inserts them in one
 * transaction. The files' times are set back last, since earlier writes would renew them.
 * runSqliteTool needs a finished store; it runs the query from realisticSelectText in a child
 * process and takes the cost from the system's accounting of children.
 */
#include "RealisticStore.h"

#include "BundleBuilder.h"
#include "Catalog.h"
#include "FileAge.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace qm::bench {

namespace {

// The table as current systems create it (NOT NULL, defaults, the primary key
// over service, client, client type and indirect object).
const char *const accessSchema =
    "CREATE TABLE access ("
    " service TEXT NOT NULL,"
    " client TEXT NOT NULL,"
    " client_type INTEGER NOT NULL,"
    " auth_value INTEGER NOT NULL,"
    " auth_reason INTEGER NOT NULL,"
    " auth_version INTEGER NOT NULL,"
    " csreq BLOB,"
    " policy_id INTEGER,"
    " indirect_object_identifier_type INTEGER,"
    " indirect_object_identifier TEXT NOT NULL DEFAULT 'UNUSED',"
    " indirect_object_code_identity BLOB,"
    " flags INTEGER,"
    " last_modified INTEGER NOT NULL DEFAULT (CAST(strftime('%s','now') AS INTEGER)),"
    " pid INTEGER,"
    " pid_version INTEGER,"
    " boot_uuid TEXT NOT NULL DEFAULT 'UNUSED',"
    " last_reminded INTEGER NOT NULL DEFAULT (CAST(strftime('%s','now') AS INTEGER)),"
    " PRIMARY KEY (service, client, client_type, indirect_object_identifier))";

// The ten placeholders are bound by position: 7 is the indirect object's type, 8 its identifier, 9
// its code identity, 10 last_modified. The pid columns are left out and so become NULL.
const char *const insertText =
    "INSERT INTO access (service, client, client_type, auth_value, auth_reason, auth_version, csreq, policy_id,"
    " indirect_object_identifier_type, indirect_object_identifier, indirect_object_code_identity, flags,"
    " last_modified, boot_uuid, last_reminded) VALUES (?, ?, ?, ?, ?, 1, ?, NULL, ?, ?, ?, 0, ?, 'UNUSED', 0)";

struct Client {
    QByteArray name; // UTF-8
    int type = 0;    // 0 bundle identifier, 1 path
};

// Names with letters outside ASCII, as apps from every language carry.
const char *const foreignWords[] = {"Café", "Übersicht", "Ström", "Déjà", "Fünf", "Señal", "Łódź", "Ærø",
                                    "Çizim", "Ñandú", "Jökull", "Ŝablono", "Città", "Østby", "Zürich", "Árvíz"};

// Takes any SQLite result code. SQLITE_DONE has to count as success because that is what stepping
// a finished INSERT returns.
bool check(int rc, sqlite3 *db)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    std::fprintf(stderr, "fixture: %s\n", sqlite3_errmsg(db));
    return false;
}

// Installed a while ago, as a Mac's apps are: no folder of them was changed
// in the last hour.
bool ageFolders(const QString &root)
{
    // Has to run after the last bundle is made, because adding an entry to a folder renews its
    // modification time.
    const auto age = [](const QString &folder) { return qm::test::ageFolder(folder, 3600); };
    bool ok = age(root);
    QDirIterator folders(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    // The call stands before `&& ok` so that one failure doesn't stop the remaining folders from
    // being aged.
    while (folders.hasNext())
        ok = age(folders.next()) && ok;
    if (!ok)
        std::fprintf(stderr, "fixture: could not set the app folders' times\n");
    return ok;
}

} // namespace

// The primary key begins with service and client, so SQLite can deliver this order from its index,
// while the rows themselves lie in shuffled insertion order.
const char *realisticSelectText()
{
    // The current table has no `allowed`; the scan reads NULL in its place too.
    return "SELECT service, client, client_type, auth_value, NULL AS allowed, last_modified, auth_reason, auth_version, "
           "indirect_object_identifier_type, indirect_object_identifier, indirect_object_code_identity, flags\n"
           "FROM access\nORDER BY service, client";
}

// The fields of `store` are set before anything is built, so after a false return they may name
// files that are absent or half written.
bool makeRealisticStore(const QString &root, int rows, int clients, RealisticStore &store)
{
    // A fixed seed: the same arguments give the same shuffle and column values on each run, which
    // keeps runs comparable.
    std::mt19937 random(20261214);
    store.rows = rows;
    store.clients = clients;
    store.appsFolder = root + QStringLiteral("/Applications");
    store.database = root + QStringLiteral("/TCC/TCC.db");
    // SQLite creates the database file but not its folder. An old file must go, as CREATE TABLE
    // fails when the table exists.
    QDir().mkpath(root + QStringLiteral("/TCC"));
    QFile::remove(store.database);

    // Every tenth client has a non-ASCII name; a seventh of the identifiers are
    // installed bundles, a sixth of the clients are executables by path (one in
    // ten of them inside a bundle), the rest are identifiers with no bundle here.
    std::vector<Client> list;
    list.reserve(size_t(clients));
    for (int i = 0; i < clients; ++i) {
        const bool foreign = i % 10 == 3;
        const QString word = foreign ? QString::fromUtf8(foreignWords[i % std::size(foreignWords)])
                                     : QStringLiteral("Tool");
        const QString name = QStringLiteral("%1 %2").arg(word).arg(i);
        const QString id = QStringLiteral("com.%1.app%2").arg(foreign ? word.toLower() : QStringLiteral("vendor")).arg(i);
        Client client;
        // For example, client 5 is the path /Applications/Tool 5.app/Contents/MacOS/Tool under
        // `root`, with a bundle made for it; client 11 is /usr/local/libexec/Tool11, with none;
        // client 13 is the identifier com.østby.app13.
        if (i % 6 == 5) {
            client.type = 1;
            const bool inBundle = i % 60 == 5;
            client.name = (inBundle ? store.appsFolder + QStringLiteral("/") + name
                                           + QStringLiteral(".app/Contents/MacOS/") + word
                                       : QStringLiteral("/usr/local/libexec/") + word + QString::number(i))
                              .toUtf8();
            if (inBundle)
                qm::test::makeBundle(store.appsFolder, name + QStringLiteral(".app"), id);
        } else {
            client.name = id.toUtf8();
            if (i % 7 == 0)
                qm::test::makeBundle(store.appsFolder, name + QStringLiteral(".app"), id,
                                     {{QStringLiteral("CFBundleName"), name}});
        }
        // One entry per number, in order, so the client numbers in the pairs below index this list
        // directly.
        list.push_back(std::move(client));
    }

    QList<QByteArray> services;
    for (const ServiceInfo &info : quillmereKnownServices()) {
        if (info.tccName.startsWith(QLatin1String("kTCCService")))
            services.append(info.tccName.toUtf8());
    }
    // Stores hold services newer than any catalogue.
    for (int i = 0; services.size() * qsizetype(clients) < rows; ++i)
        services.append("kTCCServiceUnlisted" + QByteArray::number(i));
    if (qsizetype(rows) > services.size() * qsizetype(clients)) {
        std::fprintf(stderr, "fixture: too many rows\n");
        return false;
    }

    // Each client holds a run of services starting at a place of its own, so
    // every (service, client) pair is unique; then the rows are shuffled.
    std::vector<std::pair<int, int>> pairs; // client, service
    pairs.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        const int client = i % clients;
        // i / clients counts a client's earlier rows and stays below the number of services, so no
        // service repeats for it. With 30 services, client 5 starts at 35 % 30 = 5 and goes on
        // with 6, 7 and so forth.
        const int service = int((i / clients + qsizetype(client) * 7) % services.size());
        pairs.emplace_back(client, service);
    }
    std::shuffle(pairs.begin(), pairs.end(), random);

    sqlite3 *db = nullptr;
    if (!check(sqlite3_open(QFile::encodeName(store.database).constData(), &db), db)) {
        // SQLite usually hands back a handle even when opening fails, and it must still be closed.
        sqlite3_close(db);
        return false;
    }
    // Stays null if an earlier step fails; finalizing null does nothing.
    sqlite3_stmt *insert = nullptr;
    // Stops at the first failure. The single transaction spares a commit to disk for each row.
    bool ok = check(sqlite3_exec(db, accessSchema, nullptr, nullptr, nullptr), db)
        && check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db)
        && check(sqlite3_prepare_v2(db, insertText, -1, &insert, nullptr), db);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray csreq(200, '\0');
    QByteArray codeIdentity(120, '\0');
    const QByteArray appleEvents = "kTCCServiceAppleEvents";
    for (size_t i = 0; ok && i < pairs.size(); ++i) {
        const auto [c, s] = pairs[i];
        const Client &client = list[size_t(c)];
        const QByteArray &service = services[s];
        const int roll = int(random() % 20);
        // Of 20 equally likely rolls, 14 give 2, three give 0, two give 3 and one gives 1. Reason
        // 11 below comes with rolls 0 and 1, so only with value 2.
        const int authValue = roll < 14 ? 2 : roll < 17 ? 0 : roll < 19 ? 3 : 1;
        for (char &b : csreq)
            b = char(byte(random));
        // A stepped statement must be reset before it takes new bindings. The old ones survive the
        // reset, hence the explicit NULLs below.
        sqlite3_reset(insert);
        // SQLITE_STATIC makes no copy: the bytes must stay put until the step, as those in `list`,
        // `services` and the two buffers do.
        sqlite3_bind_text(insert, 1, service.constData(), int(service.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, client.name.constData(), int(client.name.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 3, client.type);
        sqlite3_bind_int(insert, 4, authValue);
        sqlite3_bind_int(insert, 5, roll < 2 ? 11 : 4);
        sqlite3_bind_blob(insert, 6, csreq.constData(), int(csreq.size()), SQLITE_STATIC);
        QByteArray target = "UNUSED";
        if (service == appleEvents) {
            // Another client's name serves as the target: with 2,400 clients, client 5 gets client
            // 36.
            target = list[size_t((c * 7 + 1) % clients)].name;
            for (char &b : codeIdentity)
                b = char(byte(random));
            sqlite3_bind_int(insert, 7, 0);
            sqlite3_bind_blob(insert, 9, codeIdentity.constData(), int(codeIdentity.size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_null(insert, 7);
            sqlite3_bind_null(insert, 9);
        }
        // Copied by SQLite, since `target` ends with this pass while the binding remains.
        sqlite3_bind_text(insert, 8, target.constData(), int(target.size()), SQLITE_TRANSIENT);
        // Seconds since 1970, from September 2020 to November 2023.
        sqlite3_bind_int64(insert, 10, 1600000000 + qint64(random() % 100000000));
        ok = check(sqlite3_step(insert), db);
    }
    // Finalized before closing, as sqlite3_close refuses while a statement is open. After a
    // failure there is no COMMIT, and closing rolls the rows back.
    sqlite3_finalize(insert);
    ok = ok && check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    // Last written a minute ago, as a store is between the system's writes.
    return ok && qm::test::ageFile(store.database) && ageFolders(store.appsFolder);
}

std::optional<ToolRun> runSqliteTool(const QString &database)
{
    rusage before{};
    // RUSAGE_CHILDREN sums the children that have ended and been waited for, so the difference is
    // this run's alone only if no other child is reaped meanwhile.
    getrusage(RUSAGE_CHILDREN, &before);
    QProcess tool;
    tool.setProgram(sqliteTool);
    tool.setArguments({QStringLiteral("-readonly"), QStringLiteral("-batch"), database,
                       QString::fromUtf8(realisticSelectText())});
    tool.setStandardInputFile(QProcess::nullDevice());
    // Output left on a pipe would be buffered by this process.
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start();
    // No time limit; a tool that could not start also ends up here.
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    // User plus system time, each the growth since `before`.
    return ToolRun{ms(after.ru_utime) + ms(after.ru_stime) - ms(before.ru_utime) - ms(before.ru_stime),
                   double(after.ru_minflt - before.ru_minflt)};
}

} // namespace qm::bench
