#include "TccDatabaseReader.h"

#include "AppResolver.h"
#include "Catalog.h"
#include "IsoDate.h"
#include "MemoryHint.h"
#include "SqliteFiles.h"
#include "TccValues.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

using namespace TccValues;
using Failure = StoreChangeCheck::Failure;

namespace {

const QString serviceAppleEvents = QStringLiteral("kTCCServiceAppleEvents");

const QString authorizationDeniedText = QStringLiteral("authorization denied");

// The columns of `access` we know, in select order; the index is the result column.
constexpr const char *wantedColumns[] = {
    "service",
    "client",
    "client_type",
    "auth_value",
    "allowed",
    "last_modified",
    "auth_reason",
    "auth_version",
    "indirect_object_identifier_type",
    "indirect_object_identifier",
    "indirect_object_code_identity",
    "flags",
};
enum Column : int {
    colService = 0,
    colClient,
    colClientType,
    colAuthValue,
    colAllowed,
    colLastModified,
    colAuthReason,
    colAuthVersion,
    colIndirectType,
    colIndirectIdentifier,
    colIndirectCodeIdentity,
    colFlags,
};

// ---- SQLite ------------------------------------------------------------------

// Declared in this order so that a statement is finalized before its connection closes.
struct Connection {
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close(db); }
};

struct Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Linux reports a refused file as "unable to open database file"; the scan
// recognises a refusal by SQLite's macOS wording, so say it that way.
QString refusalMessage()
{
    return QString::fromUtf8(sqlite3_errstr(SQLITE_AUTH));
}

// The system would not let SQLite open a file of the store.
bool refusedOpen(sqlite3 *db)
{
    if (!db)
        return false;
    const int code = sqlite3_extended_errcode(db) & 0xff;
    return (code == SQLITE_CANTOPEN || code == SQLITE_IOERR || code == SQLITE_PERM)
        && StoreChangeCheck::isRefusal(sqlite3_system_errno(db));
}

QString sqliteError(sqlite3 *db)
{
    if (db) {
        const int code = sqlite3_extended_errcode(db) & 0xff;
        if (code == SQLITE_INTERRUPT)
            return QStringLiteral("Reading this database took too long and was stopped.");
        if (code == SQLITE_TOOBIG)
            return QStringLiteral("This database holds a value longer than %1 KB, more than any permission "
                                  "record has, and was not read.")
                .arg(TccDatabaseReader::maxCellBytes / 1024);
        if (const char *message = sqlite3_errmsg(db))
            return QString::fromUtf8(message);
    }
    return QStringLiteral("Unknown SQLite error.");
}

// Whether the failure follows from the files alone. Our statements are fixed
// and valid: an SQL error can only come from what the file declares (a schema
// we refuse to run). A lock, an I/O error, memory or the deadline may pass by
// the next read, and so may anything not named here.
Failure failureOf(sqlite3 *db)
{
    if (!db)
        return Failure::ofTheMoment;
    switch (sqlite3_extended_errcode(db) & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_TOOBIG:
    case SQLITE_ERROR: return Failure::ofTheFiles;
    default: return Failure::ofTheMoment;
    }
}

// A store in write-ahead-log mode: its header says so (format versions 2).
bool inWalMode(const QByteArray &store)
{
    const int fd = ::open(store.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    unsigned char header[20] = {};
    const bool read = ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    ::close(fd);
    return read && header[18] == 2 && header[19] == 2;
}

// A store that only a program allowed to write it could bring into a state
// to be read: SQLite's words for it ("attempt to write a readonly database",
// "unable to open database file") would suggest that we tried to write the
// user's store. Of the files when those we stamp show the change that frees
// it; none when the failure is another.
std::optional<ScannerError> stuckForReaders(sqlite3 *db)
{
    if (!db)
        return std::nullopt;
    const int extended = sqlite3_extended_errcode(db);
    const int code = extended & 0xff;
    if (code != SQLITE_READONLY && code != SQLITE_CANTOPEN)
        return std::nullopt;
    const char *file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return std::nullopt;
    const QByteArray store(file);
    const QString name = QFileInfo(QFile::decodeName(store)).fileName();
    if (extended == SQLITE_READONLY_ROLLBACK) {
        return ScannerError::sqlite(
            QStringLiteral("%1 was left part-way through a change by a program that stopped while writing it, and "
                           "%1-journal beside it holds what undoes that change. Only a program allowed to write the "
                           "store can undo it, and this app only reads, so it was not read.")
                .arg(name),
            Failure::ofTheFiles);
    }
    // Readers of a store in this mode share an index beside it (-shm) that the
    // first one makes; in a folder we may not write, we cannot.
    struct stat info {};
    const QByteArray index = store + "-shm";
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(store)).absolutePath());
    if (::lstat(index.constData(), &info) != 0 && errno == ENOENT && ::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) != 0
        && inWalMode(store)) {
        return ScannerError::sqlite(
            QStringLiteral("%1 keeps its latest changes in a write-ahead log whose shared index, %1-shm, is missing, "
                           "and this app may not make it in the store's folder, so it was not read. It can be read "
                           "once the system opens the store again.")
                .arg(name));
    }
    return std::nullopt;
}

ScannerError sqliteFailure(sqlite3 *db)
{
    if (auto stuck = stuckForReaders(db))
        return *stuck;
    if (refusedOpen(db))
        return ScannerError::refused(refusalMessage());
    return ScannerError::sqlite(sqliteError(db), failureOf(db));
}

std::optional<QString> stringColumn(sqlite3_stmt *stmt, int index)
{
    if (sqlite3_column_type(stmt, index) == SQLITE_NULL)
        return std::nullopt;
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, index));
    if (!text)
        return std::nullopt;
    // Up to the first NUL; fromUtf8 replaces invalid sequences with U+FFFD.
    return QString::fromUtf8(text);
}

// The bytes of a text cell up to its first NUL; none for NULL.
std::optional<std::string_view> textBytes(sqlite3_stmt *stmt, int index)
{
    if (sqlite3_column_type(stmt, index) == SQLITE_NULL)
        return std::nullopt;
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, index));
    if (!text)
        return std::nullopt;
    return std::string_view(text);
}

std::optional<std::int64_t> intColumn(sqlite3_stmt *stmt, int index)
{
    if (sqlite3_column_type(stmt, index) == SQLITE_NULL)
        return std::nullopt;
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt, index));
}

// Every read of one database is bounded: it waits a little for a writer that
// holds the lock, is stopped once the deadline passes, and refuses any value
// longer than a real record holds rather than copying it around.
void boundReads(sqlite3 *db, const TCCScannerOptions &options, QDeadlineTimer *deadline)
{
    sqlite3_busy_timeout(db, std::max(0, options.databaseBusyTimeoutMs));
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, TccDatabaseReader::maxCellBytes);
    sqlite3_progress_handler(
        db, 1000, [](void *timer) { return static_cast<QDeadlineTimer *>(timer)->hasExpired() ? 1 : 0; }, deadline);
}

// Runs one of our fixed statements, handing each row to `row`.
template <typename Row>
void eachRow(sqlite3 *db, const char *sql, Row row)
{
    Statement probe;
    if (sqlite3_prepare_v2(db, sql, -1, &probe.stmt, nullptr) != SQLITE_OK || !probe.stmt)
        throw sqliteFailure(db);
    for (;;) {
        const int rc = sqlite3_step(probe.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw sqliteFailure(db);
        row(probe.stmt);
    }
}

// `access` must be a stored table: a view can compute rows without end, and a
// virtual table runs its module's code.
void requireAccessTable(sqlite3 *db)
{
    bool table = false;
    eachRow(db, "SELECT type, rootpage FROM main.sqlite_schema WHERE name = 'access' COLLATE NOCASE",
            [&table](sqlite3_stmt *row) {
                const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(row, 0));
                table = type && std::string_view(type) == "table" && sqlite3_column_int64(row, 1) > 0;
            });
    if (!table)
        throw ScannerError::missingAccessTable();
}

// How many rows `access` holds, about: its largest row number, found without
// reading the table. That is the count for a table whose rows were only ever
// added, and more for one that lost rows; only a hint, 0 when there is none.
qsizetype rowCountHint(sqlite3 *db)
{
    Statement probe;
    // A table without row numbers has no such statement; the list then grows as it must.
    if (sqlite3_prepare_v2(db, "SELECT max(rowid) FROM access", -1, &probe.stmt, nullptr) != SQLITE_OK || !probe.stmt)
        return 0;
    const int rc = sqlite3_step(probe.stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw sqliteFailure(db);
    if (rc != SQLITE_ROW || sqlite3_column_type(probe.stmt, 0) != SQLITE_INTEGER)
        return 0;
    return qsizetype(std::max<sqlite3_int64>(0, sqlite3_column_int64(probe.stmt, 0)));
}

// A hint beyond any real store reserves no more than this.
constexpr qsizetype maxReservedRows = qsizetype(1) << 18;

QSet<QString> accessTableColumns(sqlite3 *db)
{
    QSet<QString> columns;
    eachRow(db, "PRAGMA table_info(access)", [&columns](sqlite3_stmt *row) {
        if (auto name = stringColumn(row, 1))
            columns.insert(*name);
    });
    return columns;
}

// Made only from our fixed names: nothing from the file reaches the statement text.
QByteArray selectStatement(const QSet<QString> &present)
{
    QByteArray list;
    for (const char *column : wantedColumns) {
        if (!list.isEmpty())
            list += ", ";
        list += present.contains(QLatin1String(column)) ? QByteArray(column) : QByteArrayLiteral("NULL");
        list += " AS ";
        list += column;
    }
    return "SELECT " + list + "\nFROM access\nORDER BY service, client";
}

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
// Looked up by the bytes of a cell without copying them.
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// ---- values ------------------------------------------------------------------

QString permissionState(std::optional<std::int64_t> authValue, std::optional<std::int64_t> allowed)
{
    if (authValue) {
        switch (*authValue) {
        case 0: return stateDenied;
        case 1: return stateUnknown;
        case 2: return stateAllowed;
        case 3: return stateLimited;
        default: return QStringLiteral("unknown(") + QString::number(*authValue) + QLatin1Char(')');
        }
    }
    if (!allowed)
        return stateUnknown;
    return *allowed == 1 ? stateAllowed : stateDenied;
}

QString notRegularBesideMessage(const QString &fileName)
{
    return QStringLiteral("%1 beside this database is not a regular file, so it was not read.").arg(fileName);
}

} // namespace

// What one database's rows have in common: a store holds few distinct
// services, clients and targets across many rows. Sharing their texts and
// identities keeps a large scan from decoding and resolving each row anew;
// the resolver caches every answer for its life, so asking once per database
// gives the same identities.
struct TccDatabaseReader::RowMemo {
    // A client's text and the app each client type of it names.
    struct Client {
        QString text;
        std::vector<std::pair<std::optional<std::int64_t>, AppIdentity>> apps;
    };
    // The cell last seen in one column and its text: rows sorted by service,
    // and most rows' indirect object, repeat the row before.
    struct LastText {
        std::optional<std::string> bytes;
        QString text;
    };

    TextMap<QString> texts;
    TextMap<Client> clients;
    // Shared by the grants of each target.
    TextMap<SharedOptional<AppIdentity>> targets;
    LastText service;
    LastText indirect;
    ServiceInfo info;
    bool appleEvents = false;

    QString text(std::string_view bytes)
    {
        if (const auto it = texts.find(bytes); it != texts.end())
            return it->second;
        const QString decoded = decodeText(bytes);
        texts.emplace(std::string(bytes), decoded);
        return decoded;
    }
    // Puts the text of `cell` in `last`; true when it is not the cell `last` held.
    bool repeatedText(LastText &last, std::string_view cell)
    {
        if (last.bytes && *last.bytes == cell)
            return false;
        last.bytes = std::string(cell);
        last.text = text(cell);
        return true;
    }
    Client &client(std::string_view bytes)
    {
        auto it = clients.find(bytes);
        if (it == clients.end())
            it = clients.emplace(std::string(bytes), Client{decodeText(bytes), {}}).first;
        return it->second;
    }
    static QString decodeText(std::string_view bytes)
    {
        // fromUtf8 replaces invalid sequences with U+FFFD.
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
};

// ---- one database --------------------------------------------------------------

TccDatabaseReader::TccDatabaseReader(const TCCScannerOptions &options, AppResolver &resolver,
                                     const std::function<int(const QString &)> &openCheck)
    : m_options(options), m_resolver(resolver), m_openCheck(openCheck)
{
}

void TccDatabaseReader::read(const QString &path, QList<Grant> &into)
{
    // Whatever SQLite opens for this store is a regular file or nothing.
    const SqliteFiles::RegularFilesOnly regularFiles;
    try {
        readOpened(path, into);
    } catch (const ScannerError &) {
        const QString refused = regularFiles.refusedFile();
        if (refused.isEmpty())
            throw;
        // Of the files only for one whose stamp the next tick compares: the
        // shared-memory index or a temporary file can change unseen.
        const QByteArray name = QFile::encodeName(path);
        const QByteArray refusedName = QFile::encodeName(refused);
        const Failure failure =
            refusedName == name || refusedName == name + "-wal" || refusedName == name + "-journal"
            ? Failure::ofTheFiles
            : Failure::ofTheMoment;
        const QString fileName = QFileInfo(refused).fileName();
        if (fileName == QFileInfo(path).fileName())
            throw ScannerError::sqlite(notRegularFileMessage(path), failure);
        throw ScannerError::sqlite(notRegularBesideMessage(fileName), failure);
    }
}

void TccDatabaseReader::readOpened(const QString &path, QList<Grant> &into)
{
    if (m_openCheck) {
        if (const int error = m_openCheck(path)) {
            if (StoreChangeCheck::isRefusal(error))
                throw ScannerError::refused(refusalMessage());
            throw ScannerError::sqlite(QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
        }
    }
    // SQLite would block opening a FIFO and read a device as a file. Looked at
    // where a link leads: a link to a regular file is read.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        throw ScannerError::sqlite(notRegularFileMessage(path), Failure::ofTheFiles);

    // This SQLite reads any name beginning "file:" as a URI, and ":memory:" or
    // "" open no file at all; a "./" in front keeps a relative name a plain path.
    QByteArray name = QFile::encodeName(path);
    if (!name.startsWith('/'))
        name.prepend("./");

    // What stands beside the store is refused whether or not SQLite would
    // open it on this read (it skips an empty or absent journal), so every
    // kind in every place reads the same; the opens themselves are checked
    // again as they happen. The shared-memory index changes unseen by the
    // next tick's stamps, so that refusal is never of the files.
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        struct stat beside {};
        if (::lstat((name + suffix).constData(), &beside) == 0 && !S_ISREG(beside.st_mode)) {
            throw ScannerError::sqlite(notRegularBesideMessage(QFileInfo(path).fileName() + QLatin1String(suffix)),
                                       std::strcmp(suffix, "-shm") != 0 ? Failure::ofTheFiles
                                                                        : Failure::ofTheMoment);
        }
    }

    QDeadlineTimer deadline(std::max(0, m_options.databaseTimeLimitMs));
    Connection connection;
    if (sqlite3_open_v2(name.constData(), &connection.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK
        || !connection.db)
        throw sqliteFailure(connection.db);
    sqlite3 *db = connection.db;
    // A hostile file must not reach extensions or functions with side effects through its schema.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    boundReads(db, m_options, &deadline);

    requireAccessTable(db);
    // The rows come in key order, which visits the table's pages at random:
    // with SQLite's small default cache most pages are read from the file ten
    // times over. Room for the whole store, up to a bound, reads each once;
    // the cache only grows as pages are read, so a small store costs nothing.
    // Set once the schema is read, so a locked store is not waited for twice.
    sqlite3_exec(db, "PRAGMA main.cache_size = -65536", nullptr, nullptr, nullptr);
    const QSet<QString> columns = accessTableColumns(db);
    if (columns.isEmpty())
        throw ScannerError::missingAccessTable();

    Statement select;
    const QByteArray text = selectStatement(columns);
    if (sqlite3_prepare_v2(db, text.constData(), -1, &select.stmt, nullptr) != SQLITE_OK || !select.stmt)
        throw sqliteFailure(db);

    // Room for the rows at once: a list that grew as they came would copy
    // itself each time, holding them twice. A large one goes on huge pages,
    // as each first touch of a page costs a fault.
    if (const qsizetype rows = std::min(rowCountHint(db), maxReservedRows); rows > 0) {
        into.reserve(qsizetype(fillHugePages(size_t(into.size() + rows), sizeof(Grant))));
        adviseHugePages(into.constData(), size_t(into.capacity()) * sizeof(Grant));
    }

    // A database that fails half-way gives nothing: what it added is taken back.
    const qsizetype start = into.size();
    RowMemo memo;
    for (;;) {
        const int rc = sqlite3_step(select.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            into.resize(start);
            throw sqliteFailure(db);
        }
        // Built in place: most rows become a grant.
        Grant &mapped = into.emplaceBack();
        if (!grant(select.stmt, path, memo, mapped) || !passesStateFilter(mapped, m_options.includeDenied))
            into.removeLast();
    }
}

bool TccDatabaseReader::grant(sqlite3_stmt *row, const QString &sourceDatabase, RowMemo &memo, Grant &grant)
{
    const auto serviceBytes = textBytes(row, colService);
    if (!serviceBytes || serviceBytes->empty())
        return false;
    if (memo.repeatedText(memo.service, *serviceBytes)) {
        memo.info = quillmereServiceInfo(memo.service.text);
        memo.appleEvents = memo.service.text == serviceAppleEvents;
    }
    const ServiceInfo &info = memo.info;
    const std::string_view clientBytes = textBytes(row, colClient).value_or(std::string_view());
    RowMemo::Client &client = memo.client(clientBytes);
    const auto clientType = intColumn(row, colClientType);
    const auto authValue = intColumn(row, colAuthValue);
    const auto allowed = intColumn(row, colAllowed);
    const auto lastModifiedSeconds = intColumn(row, colLastModified);
    const auto authReason = intColumn(row, colAuthReason);
    const auto indirectBytes = textBytes(row, colIndirectIdentifier);
    std::optional<QString> indirectIdentifier;
    if (indirectBytes) {
        memo.repeatedText(memo.indirect, *indirectBytes);
        indirectIdentifier = memo.indirect.text;
    }

    grant.sourceDatabase = sourceDatabase;
    grant.setService(info);
    grant.state = permissionState(authValue, allowed);
    grant.client = client.text;
    grant.clientType = clientType;
    grant.identityKind = identityKind(clientType);

    const auto app = std::find_if(client.apps.cbegin(), client.apps.cend(),
                                  [&clientType](const auto &entry) { return entry.first == clientType; });
    if (app != client.apps.cend())
        grant.app = app->second;
    else
        grant.app = client.apps.emplace_back(clientType, m_resolver.resolve(client.text, clientType)).second;

    if (memo.appleEvents) {
        if (!indirectBytes)
            grant.automationTarget = m_resolver.resolveAutomationTarget(std::nullopt);
        else if (const auto it = memo.targets.find(*indirectBytes); it != memo.targets.end())
            grant.automationTarget = it->second;
        else
            grant.automationTarget =
                memo.targets.emplace(std::string(*indirectBytes), m_resolver.resolveAutomationTarget(indirectIdentifier))
                    .first->second;
    }
    if (lastModifiedSeconds) {
        // A time outside the four-digit years has no such text; leave it out
        // rather than show a made-up date. The raw seconds stay.
        const QString text = IsoDate::formatSecondsSinceEpoch(*lastModifiedSeconds);
        if (!text.isEmpty())
            grant.lastModified = text;
    }
    grant.authReason = authReason;

    // Kept typed: the raw fields are made from them only when shown.
    grant.cells = TccCells{allowed,
                           authValue,
                           intColumn(row, colAuthVersion),
                           intColumn(row, colFlags),
                           intColumn(row, colIndirectType),
                           lastModifiedSeconds,
                           indirectIdentifier};
    return true;
}

bool TccDatabaseReader::isMissing(const QString &path, Failure &failure)
{
    struct stat info {};
    failure = Failure::ofTheFiles;
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR)
        failure = Failure::ofTheMoment;
    return !StoreChangeCheck::isRefusal(error);
}

QStringList TccDatabaseReader::files(const QString &path)
{
    return stampedFiles(path) << path + QStringLiteral("-shm");
}

QStringList TccDatabaseReader::stampedFiles(const QString &path)
{
    // A change can land in the write-ahead log or the rollback journal alone.
    return {path, path + QStringLiteral("-wal"), path + QStringLiteral("-journal")};
}

ScanIssue TccDatabaseReader::issue(const QString &path, const ScannerError &error)
{
    const QString text = error.description();
    if (text.contains(authorizationDeniedText, Qt::CaseInsensitive))
        return {path, QStringLiteral("Authorization denied while reading TCC.db."),
                QStringLiteral("Grant Full Disk Access to the app running this command, quit and reopen it, "
                               "then run the scanner again."),
                ScanIssue::Kind::accessDenied};
    return {path, text, std::nullopt};
}

} // namespace qm
