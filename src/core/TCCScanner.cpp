#include "TCCScanner.h"

#include "CountText.h"

#include "Catalog.h"
#include "IsoDate.h"
#include "MemoryHint.h"
#include "PropertyList.h"
#include "ScannerError.h"
#include "SqliteFiles.h"
#include "TextOrder.h"
#include "TextRanks.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QScopeGuard>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>
#include <fcntl.h>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

// Grants are moved between containers many times per scan; a throwing move
// would make the containers copy instead.
static_assert(std::is_nothrow_move_constructible_v<Grant>);

namespace {

// ---- texts -----------------------------------------------------------------

const QString stateAllowed = QStringLiteral("allowed");
const QString stateDenied = QStringLiteral("denied");
const QString stateLimited = QStringLiteral("limited");
const QString stateUnknown = QStringLiteral("unknown");

const QString kindBundleIdentifier = QStringLiteral("bundleIdentifier");
const QString kindPath = QStringLiteral("path");
const QString kindUnknown = QStringLiteral("unknown");

const QString serviceAppleEvents = QStringLiteral("kTCCServiceAppleEvents");
const QString serviceLocation = QStringLiteral("kTCCServiceLocation");
const QString serviceNotifications = QStringLiteral("Notifications");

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

bool isRefusal(int error)
{
    return error == EACCES || error == EPERM;
}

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
        && isRefusal(sqlite3_system_errno(db));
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
                .arg(TCCScanner::maxCellBytes / 1024);
        if (const char *message = sqlite3_errmsg(db))
            return QString::fromUtf8(message);
    }
    return QStringLiteral("Unknown SQLite error.");
}

// Whether the failure follows from the files alone, so that the same files
// fail the same way on every read. Our statements are fixed and valid: an SQL
// error can only come from what the file declares (a schema we refuse to run).
// A lock, an I/O error, memory or the deadline may pass by the next read, and
// so may anything not named here.
bool settledFailure(sqlite3 *db)
{
    if (!db)
        return false;
    switch (sqlite3_extended_errcode(db) & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_TOOBIG:
    case SQLITE_ERROR: return true;
    default: return false;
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
// user's store. Settled when the files we stamp show the change that frees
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
            true);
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
    return ScannerError::sqlite(sqliteError(db), settledFailure(db));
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
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, TCCScanner::maxCellBytes);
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

QString identityKind(std::optional<std::int64_t> clientType)
{
    if (clientType && *clientType == 0)
        return kindBundleIdentifier;
    if (clientType && *clientType == 1)
        return kindPath;
    return kindUnknown;
}

void insertIfPresent(QMap<QString, QString> &raw, const QString &key, const std::optional<QString> &value)
{
    if (value)
        raw.insert(key, *value);
}

// Equal exactly when the journal keys are equal (Base64 is one-to-one and "."
// is no Base64 character; absent and empty both give an empty part), without
// encoding every grant.
QString mergeTarget(const Grant &grant)
{
    return grant.automationTarget ? grant.automationTarget->bestIdentifier() : QString();
}

size_t mergeHash(const Grant &grant)
{
    return qHashMulti(0, grant.client, grant.service, mergeTarget(grant));
}

bool sameMergeKey(const Grant &a, const Grant &b)
{
    return a.client == b.client && a.service == b.service && a.identityKind == b.identityKind
        && mergeTarget(a) == mergeTarget(b);
}

// Finds the slot of a grant's merge key, a slot being a place in `kept`: an
// open-addressing table of slot numbers, with each slot's hash beside it so
// that a probe that meets another key rarely compares texts.
class MergeSlots {
public:
    explicit MergeSlots(size_t count)
    {
        size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        m_table.assign(size, empty);
        m_hashes.reserve(count);
    }
    // The slot holding the key of `grant`, or `newSlot` after making it one.
    template <typename GrantAt>
    size_t find(const Grant &grant, size_t newSlot, const GrantAt &grantInSlot)
    {
        const size_t hash = mergeHash(grant);
        const size_t mask = m_table.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = m_table[at];
            if (slot == empty) {
                m_table[at] = std::uint32_t(newSlot);
                m_hashes.push_back(hash);
                return newSlot;
            }
            if (m_hashes[slot] == hash && sameMergeKey(grantInSlot(slot), grant))
                return slot;
        }
    }

private:
    static constexpr std::uint32_t empty = ~std::uint32_t(0);
    std::vector<std::uint32_t> m_table;
    std::vector<size_t> m_hashes;
};


// Puts the element at `from[i]` at `i`, for every i; `from` is a permutation
// of the list's indexes. Each element moves once, along the cycles.
void gatherInPlace(QList<Grant> &list, const std::vector<size_t> &from)
{
    std::vector<bool> done(from.size(), false);
    for (size_t start = 0; start < from.size(); ++start) {
        if (done[start] || from[start] == start) {
            done[start] = true;
            continue;
        }
        Grant held = std::move(list[qsizetype(start)]);
        size_t at = start;
        for (;;) {
            done[at] = true;
            const size_t next = from[at];
            if (next == start) {
                list[qsizetype(at)] = std::move(held);
                break;
            }
            list[qsizetype(at)] = std::move(list[qsizetype(next)]);
            at = next;
        }
    }
}

bool passesStateFilter(const Grant &grant, bool includeDenied)
{
    return includeDenied || grant.isGranted();
}

int stateStrength(const QString &state)
{
    if (state == stateAllowed || state == stateLimited)
        return 3;
    if (state == stateDenied)
        return 1;
    return 0;
}

ScanIssue scanIssue(const QString &sourceDatabase, const ScannerError &error)
{
    const QString text = error.description();
    if (text.contains(authorizationDeniedText, Qt::CaseInsensitive))
        return {sourceDatabase, QStringLiteral("Authorization denied while reading TCC.db."),
                QStringLiteral("Grant Full Disk Access to the app running this command, quit and reopen it, "
                               "then run the scanner again."),
                ScanIssue::Kind::accessDenied};
    return {sourceDatabase, text, std::nullopt};
}

// A store that is (or leads to) a FIFO, device or socket, named as the
// files beside it are when they are refused.
QString notRegularFileMessage(const QString &path)
{
    return QStringLiteral("%1 is not a regular file, so it was not read.").arg(QFileInfo(path).fileName());
}

QString notRegularBesideMessage(const QString &fileName)
{
    return QStringLiteral("%1 beside this database is not a regular file, so it was not read.").arg(fileName);
}

// Nothing at the path, or a folder. A path the system will not even let us
// look at is refused rather than missing: the open that follows reports it.
// `settled` tells whether it stays missing while its stamp stays the same:
// not so when the look itself failed for another reason.
bool databaseMissing(const QString &path, bool &settled)
{
    struct stat info {};
    settled = true;
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const int error = errno;
    settled = error == ENOENT || error == ENOTDIR;
    return !isRefusal(error);
}

// The files SQLite may open for one store, any of which the system can refuse.
QStringList databaseFiles(const QString &path)
{
    return {path, path + QStringLiteral("-wal"), path + QStringLiteral("-journal"), path + QStringLiteral("-shm")};
}

// Whether the system still refuses to let us open `path`. Access given
// changes nothing a stamp holds (on a Mac the file is untouched), so a
// refused file costs one open on every tick. Only a regular file is opened:
// anything else is no longer what was refused, and the scan says what it is.
bool openRefused(const QString &path, const std::function<int(const QString &)> &openCheck)
{
    if (openCheck) {
        if (const int error = openCheck(path))
            return isRefusal(error);
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return isRefusal(errno);
    if (!S_ISREG(info.st_mode))
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return isRefusal(errno);
    ::close(fd);
    return false;
}

// ---- property lists ----------------------------------------------------------

// Why a property-list store could not be read; the scan tells "missing" and
// "refused" apart by it.
struct StoreReadError {
    FileReadStatus status = FileReadStatus::readError;
    bool malformed = false;

    bool isMissing() const { return status == FileReadStatus::notFound && !malformed; }
    bool isRefused() const { return status == FileReadStatus::accessDenied; }
    bool isNotRegularFile() const { return status == FileReadStatus::notRegularFile; }
    // The same file, unchanged, fails the same way: only a read that broke
    // off may go through next time.
    bool isSettled() const { return malformed || status != FileReadStatus::readError; }
};

FileReadStatus statusForErrno(int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return FileReadStatus::notFound;
    if (isRefusal(error))
        return FileReadStatus::accessDenied;
    return FileReadStatus::readError;
}

PropertyList readStore(const QString &path, const std::function<int(const QString &)> &openCheck)
{
    if (openCheck) {
        if (const int error = openCheck(path))
            throw StoreReadError{statusForErrno(error), false};
    }
    PropertyList::FileResult file = PropertyList::readFile(path);
    if (!file.ok())
        throw StoreReadError{file.status, file.malformed};
    return std::move(file.plist);
}

// Text form of a property-list value for the raw map.
QString plistValueText(const PlistNode &node)
{
    switch (node.type()) {
    case PlistNode::Type::boolean: return *node.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case PlistNode::Type::integer: return QString::number(*node.toInteger());
    case PlistNode::Type::string: return *node.toString();
    case PlistNode::Type::real: return QString::number(*node.toReal(), 'g', QLocale::FloatingPointShortest);
    case PlistNode::Type::date: return IsoDate::format(*node.toDate());
    case PlistNode::Type::data: return QString::fromLatin1(node.toData()->toBase64());
    case PlistNode::Type::array:
        return QLatin1Char('(') + CountText::of(node.count(), QStringLiteral("item")) + QLatin1Char(')');
    case PlistNode::Type::dictionary:
        return QLatin1Char('{') + CountText::of(node.members().size(), QStringLiteral("entry"), QStringLiteral("entries"))
            + QLatin1Char('}');
    case PlistNode::Type::uid:
    case PlistNode::Type::none: break;
    }
    return QString();
}

std::optional<QString> nonEmptyText(const PlistNode &node)
{
    auto text = node.toString();
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

QString locationState(const PlistNode &entry)
{
    const PlistNode authorized = entry.value("Authorized");
    if (const auto flag = authorized.toBool())
        return *flag ? stateAllowed : stateDenied;
    if (const auto number = authorized.toInteger())
        return *number != 0 ? stateAllowed : stateDenied;
    if (const auto number = entry.value("Authorization").toInteger()) {
        switch (*number) {
        case 2:
        case 3:
        case 4: return stateAllowed;
        case 0: return stateUnknown;
        default: return stateDenied;
        }
    }
    return stateUnknown;
}

// The integer of a number node; a real is cut toward zero, anything else is 0.
std::int64_t flagsValue(const PlistNode &node)
{
    if (const auto number = node.toInteger())
        return *number;
    if (const auto real = node.toReal()) {
        // Outside the 64-bit range the conversion would be undefined.
        if (std::isfinite(*real) && *real > -9.2e18 && *real < 9.2e18)
            return static_cast<std::int64_t>(*real);
    }
    return 0;
}

constexpr std::int64_t notificationsAllowedBit = 0x2000000;
constexpr std::int64_t alertsBit = 0x10;
constexpr std::int64_t bannersBit = 0x8;
constexpr std::int64_t lockScreenHiddenBit = 0x1000;
constexpr std::int64_t badgeBit = 0x2;
constexpr std::int64_t soundBit = 0x4;

} // namespace

TCCScanner::TCCScanner(TCCScannerOptions options)
    : TCCScanner(std::move(options), Environment{})
{
}

TCCScanner::TCCScanner(TCCScannerOptions options, Environment environment)
    : m_options(std::move(options))
    , m_resolver(std::move(environment.searchRoots), std::move(environment.registry))
    , m_openCheck(std::move(environment.openCheck))
{
}

// What one database's rows have in common: a store holds few distinct
// services, clients and targets across many rows. Sharing their texts and
// identities keeps a large scan from decoding and resolving each row anew;
// the resolver caches every answer for its life, so asking once per database
// gives the same identities.
struct TCCScanner::RowMemo {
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

void TCCScanner::scanDatabase(const QString &path, QList<Grant> &into)
{
    // Whatever SQLite opens for this store is a regular file or nothing.
    const SqliteFiles::RegularFilesOnly regularFiles;
    try {
        readDatabase(path, into);
    } catch (const ScannerError &) {
        const QString refused = regularFiles.refusedFile();
        if (refused.isEmpty())
            throw;
        // Settled only for a file whose stamp the next tick compares: the
        // shared-memory index or a temporary file can change unseen.
        const QByteArray name = QFile::encodeName(path);
        const QByteArray refusedName = QFile::encodeName(refused);
        const bool stamped =
            refusedName == name || refusedName == name + "-wal" || refusedName == name + "-journal";
        const QString fileName = QFileInfo(refused).fileName();
        if (fileName == QFileInfo(path).fileName())
            throw ScannerError::sqlite(notRegularFileMessage(path), stamped);
        throw ScannerError::sqlite(notRegularBesideMessage(fileName), stamped);
    }
}

void TCCScanner::readDatabase(const QString &path, QList<Grant> &into)
{
    if (m_openCheck) {
        if (const int error = m_openCheck(path)) {
            if (isRefusal(error))
                throw ScannerError::refused(refusalMessage());
            throw ScannerError::sqlite(QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
        }
    }
    // SQLite would block opening a FIFO and read a device as a file. Looked at
    // where a link leads: a link to a regular file is read.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        throw ScannerError::sqlite(notRegularFileMessage(path), true);

    // This SQLite reads any name beginning "file:" as a URI, and ":memory:" or
    // "" open no file at all; a "./" in front keeps a relative name a plain path.
    QByteArray name = QFile::encodeName(path);
    if (!name.startsWith('/'))
        name.prepend("./");

    // What stands beside the store is refused whether or not SQLite would
    // open it on this read (it skips an empty or absent journal), so every
    // kind in every place reads the same; the opens themselves are checked
    // again as they happen. The shared-memory index changes unseen by the
    // next tick's stamps, so that refusal is never settled.
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        struct stat beside {};
        if (::lstat((name + suffix).constData(), &beside) == 0 && !S_ISREG(beside.st_mode)) {
            throw ScannerError::sqlite(notRegularBesideMessage(QFileInfo(path).fileName() + QLatin1String(suffix)),
                                       std::strcmp(suffix, "-shm") != 0);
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

bool TCCScanner::grant(sqlite3_stmt *row, const QString &sourceDatabase, RowMemo &memo, Grant &grant)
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

// ---- property-list stores ----------------------------------------------------------

QList<Grant> TCCScanner::scanLocationClients(const QString &path)
{
    const PropertyList plist = readStore(path, m_openCheck);
    const PlistNode root = plist.root();
    QList<Grant> grants;
    if (!root.isDictionary())
        return grants;

    const ServiceInfo info = quillmereServiceInfo(serviceLocation);
    for (const auto &[key, entry] : root.members()) {
        if (!entry.isDictionary())
            continue;
        const auto bundleId = nonEmptyText(entry.value("BundleId"));
        const auto executable = nonEmptyText(entry.value("Executable"));
        QString client;
        std::int64_t clientType = 0;
        if (bundleId) {
            client = *bundleId;
        } else if (executable) {
            client = *executable;
            clientType = 1;
        } else {
            client = key;
            clientType = key.startsWith(QLatin1Char('/')) ? 1 : 0;
        }

        Grant grant;
        grant.sourceDatabase = path;
        grant.setService(info);
        grant.state = locationState(entry);
        grant.client = client;
        grant.clientType = clientType;
        grant.identityKind = identityKind(clientType);
        grant.app = m_resolver.resolve(client, clientType);

        QMap<QString, QString> &raw = grant.raw;
        raw.insert(QStringLiteral("service"), serviceLocation);
        raw.insert(QStringLiteral("client"), client);
        raw.insert(QStringLiteral("client_type"), QString::number(clientType));
        raw.insert(QStringLiteral("source"), QStringLiteral("locationd"));
        if (const PlistNode authorized = entry.value("Authorized"); !authorized.isNull())
            raw.insert(QStringLiteral("Authorized"), plistValueText(authorized));
        if (const PlistNode authorization = entry.value("Authorization"); !authorization.isNull())
            raw.insert(QStringLiteral("Authorization"), plistValueText(authorization));
        insertIfPresent(raw, QStringLiteral("BundleId"), bundleId);
        insertIfPresent(raw, QStringLiteral("Executable"), executable);
        insertIfPresent(raw, QStringLiteral("Registered"), entry.value("Registered").toString());
        grants.append(std::move(grant));
    }
    return grants;
}

QList<Grant> TCCScanner::scanNotifications(const QString &path)
{
    const PropertyList plist = readStore(path, m_openCheck);
    QList<Grant> grants;
    const PlistNode apps = plist.root().value("apps");
    if (!apps.isArray())
        return grants;
    const qsizetype count = apps.count();
    for (qsizetype i = 0; i < count; ++i) {
        if (!apps.at(i).isDictionary())
            return grants;
    }

    const ServiceInfo info = quillmereServiceInfo(serviceNotifications);
    QSet<QString> seen;
    for (qsizetype i = 0; i < count; ++i) {
        const PlistNode entry = apps.at(i);
        const auto bundleId = nonEmptyText(entry.value("bundle-id"));
        if (!bundleId || bundleId->startsWith(QLatin1String("_SYSTEM_CENTER_")))
            continue;
        const std::int64_t flags = flagsValue(entry.value("flags"));
        if (!(flags & notificationsAllowedBit))
            continue;
        if (seen.contains(*bundleId))
            continue;
        seen.insert(*bundleId);

        const QString alertStyle = (flags & alertsBit) ? QStringLiteral("Alerts")
            : (flags & bannersBit)                     ? QStringLiteral("Banners")
                                                       : QStringLiteral("None");
        Grant grant;
        grant.sourceDatabase = path;
        grant.setService(info);
        grant.state = stateAllowed;
        grant.client = *bundleId;
        grant.clientType = 0;
        grant.identityKind = kindBundleIdentifier;
        grant.app = m_resolver.resolve(*bundleId, 0);

        QMap<QString, QString> &raw = grant.raw;
        raw.insert(QStringLiteral("service"), serviceNotifications);
        raw.insert(QStringLiteral("client"), *bundleId);
        raw.insert(QStringLiteral("client_type"), QStringLiteral("0"));
        raw.insert(QStringLiteral("source"), QStringLiteral("ncprefs"));
        raw.insert(QStringLiteral("flags"), QString::number(flags));
        raw.insert(QStringLiteral("alert_style"), alertStyle);
        raw.insert(QStringLiteral("lock_screen"),
                   (flags & lockScreenHiddenBit) ? QStringLiteral("hidden") : QStringLiteral("shown"));
        raw.insert(QStringLiteral("badge"), (flags & badgeBit) ? QStringLiteral("on") : QStringLiteral("off"));
        raw.insert(QStringLiteral("sound"), (flags & soundBit) ? QStringLiteral("on") : QStringLiteral("off"));
        grants.append(std::move(grant));
    }
    return grants;
}

// ---- the whole scan ------------------------------------------------------------------

QList<FileStamp> TCCScanner::currentInputs() const
{
    // A change can land in the write-ahead log or the rollback journal alone.
    QStringList files;
    for (const QString &path : m_options.databasePaths)
        files << path << path + QStringLiteral("-wal") << path + QStringLiteral("-journal");
    files << m_options.locationClientsPaths << m_options.notificationPrefsPaths;
    QList<FileStamp> stamps;
    stamps.reserve(files.size());
    for (const QString &file : files)
        stamps.append(FileStamp::of(file));
    return stamps;
}

ScanResult TCCScanner::scan()
{
    const std::int64_t stampedAt = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    QList<FileStamp> inputs = currentInputs();
    bool failedForNow = false;
    ScanResult result = scanAll(failedForNow, m_refusedStores);
    const bool settled = std::all_of(inputs.cbegin(), inputs.cend(),
                                     [stampedAt](const FileStamp &stamp) { return stamp.isSettled(stampedAt); });
    if (!failedForNow && settled)
        m_lastInputs = std::move(inputs);
    else
        m_lastInputs.reset();
    return result;
}

QString TCCScanner::storeBeingRead() const
{
    const std::lock_guard lock(m_reading->mutex);
    return m_reading->store;
}

void TCCScanner::setStoreBeingRead(const QString &path)
{
    const std::lock_guard lock(m_reading->mutex);
    m_reading->store = path;
}

std::optional<ScanResult> TCCScanner::scanIfChanged()
{
    if (m_lastInputs && *m_lastInputs == currentInputs() && !refusalLifted())
        return std::nullopt;
    return scan();
}

bool TCCScanner::refusalLifted() const
{
    // A store opens again only when none of its files is refused.
    return std::any_of(m_refusedStores.cbegin(), m_refusedStores.cend(), [this](const QStringList &files) {
        return std::none_of(files.cbegin(), files.cend(),
                            [this](const QString &file) { return openRefused(file, m_openCheck); });
    });
}

ScanResult TCCScanner::scanAll(bool &failedForNow, QList<QStringList> &refused)
{
    const auto readingNone = qScopeGuard([this] { setStoreBeingRead(QString()); });
    refused.clear();
    QList<Grant> grants;
    QList<ScanIssue> issues;
    QStringList unreadSources;

    for (const QString &path : m_options.databasePaths) {
        setStoreBeingRead(path);
        bool missingSettled = true;
        if (databaseMissing(path, missingSettled)) {
            issues.append({path, QStringLiteral("Database not found."), std::nullopt});
            failedForNow |= !missingSettled;
            continue;
        }
        try {
            scanDatabase(path, grants);
        } catch (const ScannerError &error) {
            issues.append(scanIssue(path, error));
            failedForNow |= !error.isSettled();
            if (error.kind() == ScannerError::Kind::refused)
                refused.append(databaseFiles(path));
        }
    }

    const bool accessBlocked =
        std::any_of(issues.cbegin(), issues.cend(), [](const ScanIssue &issue) { return issue.isAccessDenied(); });

    if (!m_options.locationClientsPaths.isEmpty()) {
        std::optional<StoreReadError> lastError;
        QString lastPath;
        bool read = false;
        for (const QString &path : m_options.locationClientsPaths) {
            setStoreBeingRead(path);
            try {
                QList<Grant> location = scanLocationClients(path);
                for (Grant &grant : location) {
                    if (passesStateFilter(grant, m_options.includeDenied))
                        grants.append(std::move(grant));
                }
                read = true;
                break;
            } catch (const StoreReadError &error) {
                lastError = error;
                lastPath = path;
                failedForNow |= !error.isSettled();
                if (error.isRefused())
                    refused.append(QStringList{path});
            }
        }
        if (!read) {
            const bool missing = lastError && lastError->isMissing();
            const bool refused = lastError && lastError->isRefused();
            QString suggestion;
            // Neither access nor the system's version is to blame when the
            // register is no file at all: say what it is.
            if (lastError && lastError->isNotRegularFile())
                suggestion = notRegularFileMessage(lastPath);
            else if (refused || accessBlocked)
                suggestion = QStringLiteral("This locationd file looks protected on your macOS \u2014 grant "
                                            "Quillmere Full Disk Access and reopen.");
            else
                suggestion = QStringLiteral("Location is read from locationd (no special access needed where the "
                                            "file exists); it may not be present on this macOS version.");
            issues.append({
                m_options.locationClientsPaths.first(),
                missing ? QStringLiteral("Location data isn't present on this Mac.")
                        : QStringLiteral("Location data couldn't be read."),
                suggestion,
            });
            unreadSources += m_options.locationClientsPaths.mid(1);
        }
    }

    for (const QString &path : m_options.notificationPrefsPaths) {
        setStoreBeingRead(path);
        try {
            grants.append(scanNotifications(path));
        } catch (const StoreReadError &error) {
            // Notification preferences are optional: unreadable ones add nothing
            // to the issues, but new-grant notices must know they were not read.
            unreadSources.append(path);
            failedForNow |= !error.isSettled();
            if (error.isRefused())
                refused.append(QStringList{path});
        }
    }

    setStoreBeingRead(QString());

    // One grant per journal key; a later one replaces the held one only when
    // strictly stronger. Grants stay where they are; only indexes move.
    std::vector<size_t> kept;
    kept.reserve(size_t(grants.size()));
    {
        MergeSlots merge(size_t(grants.size()));
        const auto grantInSlot = [&](size_t slot) -> const Grant & { return grants.at(qsizetype(kept[slot])); };
        for (size_t i = 0; i < size_t(grants.size()); ++i) {
            const Grant &grant = grants.at(qsizetype(i));
            const size_t slot = merge.find(grant, kept.size(), grantInSlot);
            if (slot == kept.size())
                kept.push_back(i);
            else if (stateStrength(grant.state) > stateStrength(grants.at(qsizetype(kept[slot])).state))
                kept[slot] = i;
        }
    }

    // Risk first, then permission and app name in plain order.
    const std::vector<int> permissionRanks =
        TextOrder::plainRanks(kept.size(), [&](size_t k) { return grants.at(qsizetype(kept[k])).permission; });
    const std::vector<int> appNameRanks =
        TextOrder::plainRanks(kept.size(), [&](size_t k) { return grants.at(qsizetype(kept[k])).app.bestDisplayName(); });
    struct SortEntry {
        std::int64_t riskRank;
        int permission;
        int appName;
        size_t index;
    };
    std::vector<SortEntry> order;
    order.reserve(kept.size());
    for (size_t k = 0; k < kept.size(); ++k)
        order.push_back({grants.at(qsizetype(kept[k])).riskRank, permissionRanks[k], appNameRanks[k], kept[k]});
    std::stable_sort(order.begin(), order.end(), [](const SortEntry &a, const SortEntry &b) {
        if (a.riskRank != b.riskRank)
            return a.riskRank > b.riskRank;
        if (a.permission != b.permission)
            return a.permission < b.permission;
        return a.appName < b.appName;
    });

    // Into that order where they stand, the grants merged away behind, then
    // cut off: the list is never held twice.
    std::vector<size_t> from;
    from.reserve(size_t(grants.size()));
    for (const SortEntry &entry : order)
        from.push_back(entry.index);
    {
        std::vector<bool> placed(size_t(grants.size()), false);
        for (size_t k : kept)
            placed[k] = true;
        for (size_t i = 0; i < size_t(grants.size()); ++i) {
            if (!placed[i])
                from.push_back(i);
        }
    }
    gatherInPlace(grants, from);
    grants.resize(qsizetype(order.size()));
    // Row numbers far beyond the rows reserved room the result need not keep.
    if (grants.capacity() > 2 * grants.size() + 1024)
        grants.squeeze();

    ScanResult result;
    result.generatedAt = IsoDate::format(QDateTime::currentDateTimeUtc());
    result.databases = m_options.databasePaths + m_options.locationClientsPaths;
    result.grants = std::move(grants);
    result.issues = std::move(issues);
    result.unreadSources = std::move(unreadSources);
    return result;
}

} // namespace qm
