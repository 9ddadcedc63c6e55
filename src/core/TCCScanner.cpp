#include "TCCScanner.h"

#include "Catalog.h"
#include "IsoDate.h"
#include "PropertyList.h"
#include "ScannerError.h"
#include "TextOrder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>

namespace qm {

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

QString sqliteError(sqlite3 *db)
{
    if (db) {
        const int code = sqlite3_extended_errcode(db) & 0xff;
        if ((code == SQLITE_CANTOPEN || code == SQLITE_IOERR || code == SQLITE_PERM)
            && isRefusal(sqlite3_system_errno(db)))
            return refusalMessage();
        if (const char *message = sqlite3_errmsg(db))
            return QString::fromUtf8(message);
    }
    return QStringLiteral("Unknown SQLite error.");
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

std::optional<std::int64_t> intColumn(sqlite3_stmt *stmt, int index)
{
    if (sqlite3_column_type(stmt, index) == SQLITE_NULL)
        return std::nullopt;
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt, index));
}

QSet<QString> accessTableColumns(sqlite3 *db)
{
    Statement probe;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(access)", -1, &probe.stmt, nullptr) != SQLITE_OK || !probe.stmt)
        throw ScannerError::sqlite(sqliteError(db));
    QSet<QString> columns;
    for (;;) {
        const int rc = sqlite3_step(probe.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw ScannerError::sqlite(sqliteError(db));
        if (auto name = stringColumn(probe.stmt, 1))
            columns.insert(*name);
    }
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

std::optional<QString> valueString(std::optional<std::int64_t> value)
{
    if (!value)
        return std::nullopt;
    return QString::number(*value);
}

void insertIfPresent(QMap<QString, QString> &raw, const QString &key, const std::optional<QString> &value)
{
    if (value)
        raw.insert(key, *value);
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
                               "then run the scanner again.")};
    return {sourceDatabase, text, std::nullopt};
}

// ---- property lists ----------------------------------------------------------

// Why a property-list store could not be read; the scan tells "missing" and
// "refused" apart by it.
struct StoreReadError {
    FileReadStatus status = FileReadStatus::readError;
    bool malformed = false;

    bool isMissing() const { return status == FileReadStatus::notFound && !malformed; }
    bool isRefused() const { return status == FileReadStatus::accessDenied; }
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
    case PlistNode::Type::array: return QStringLiteral("(%1 items)").arg(node.count());
    case PlistNode::Type::dictionary: return QStringLiteral("{%1 entries}").arg(node.members().size());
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

// ---- one database --------------------------------------------------------------

QList<Grant> TCCScanner::scanDatabase(const QString &path)
{
    if (m_openCheck) {
        if (const int error = m_openCheck(path))
            throw ScannerError::sqlite(isRefusal(error) ? refusalMessage()
                                                        : QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
    }
    // SQLite would block opening a FIFO and read a device as a file.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        throw ScannerError::sqlite(QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));

    // This SQLite reads any name beginning "file:" as a URI, and ":memory:" or
    // "" open no file at all; a "./" in front keeps a relative name a plain path.
    QByteArray name = QFile::encodeName(path);
    if (!name.startsWith('/'))
        name.prepend("./");

    Connection connection;
    if (sqlite3_open_v2(name.constData(), &connection.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK
        || !connection.db)
        throw ScannerError::sqlite(sqliteError(connection.db));
    sqlite3 *db = connection.db;
    // A hostile file must not reach extensions or functions with side effects through its schema.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);

    const QSet<QString> columns = accessTableColumns(db);
    if (columns.isEmpty())
        throw ScannerError::missingAccessTable();

    Statement select;
    const QByteArray text = selectStatement(columns);
    if (sqlite3_prepare_v2(db, text.constData(), -1, &select.stmt, nullptr) != SQLITE_OK || !select.stmt)
        throw ScannerError::sqlite(sqliteError(db));

    QList<Grant> grants;
    for (;;) {
        const int rc = sqlite3_step(select.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw ScannerError::sqlite(sqliteError(db)); // a half-read database gives nothing
        std::optional<Grant> mapped = grant(select.stmt, path);
        if (mapped && passesStateFilter(*mapped, m_options.includeDenied))
            grants.append(std::move(*mapped));
    }
    return grants;
}

std::optional<Grant> TCCScanner::grant(sqlite3_stmt *row, const QString &sourceDatabase)
{
    const QString service = stringColumn(row, colService).value_or(QString());
    if (service.isEmpty())
        return std::nullopt;
    const ServiceInfo info = quillmereServiceInfo(service);
    const QString client = stringColumn(row, colClient).value_or(QString());
    const auto clientType = intColumn(row, colClientType);
    const auto authValue = intColumn(row, colAuthValue);
    const auto allowed = intColumn(row, colAllowed);
    const auto lastModifiedSeconds = intColumn(row, colLastModified);
    const auto authReason = intColumn(row, colAuthReason);
    const auto indirectIdentifier = stringColumn(row, colIndirectIdentifier);

    Grant grant;
    grant.sourceDatabase = sourceDatabase;
    grant.service = service;
    grant.permission = info.displayName;
    grant.explanation = info.explanation;
    grant.riskRank = info.riskRank;
    grant.state = permissionState(authValue, allowed);
    grant.client = client;
    grant.clientType = clientType;
    grant.identityKind = identityKind(clientType);
    grant.app = m_resolver.resolve(client, clientType);
    if (service == serviceAppleEvents)
        grant.automationTarget = m_resolver.resolveAutomationTarget(indirectIdentifier);
    if (lastModifiedSeconds) {
        // A time outside the four-digit years has no such text; leave it out
        // rather than show a made-up date. The raw seconds stay.
        const QString text = IsoDate::formatSecondsSinceEpoch(*lastModifiedSeconds);
        if (!text.isEmpty())
            grant.lastModified = text;
    }
    grant.authReason = authReason;

    QMap<QString, QString> &raw = grant.raw;
    raw.insert(QStringLiteral("service"), service);
    raw.insert(QStringLiteral("client"), client);
    insertIfPresent(raw, QStringLiteral("client_type"), valueString(clientType));
    insertIfPresent(raw, QStringLiteral("auth_value"), valueString(authValue));
    insertIfPresent(raw, QStringLiteral("allowed"), valueString(allowed));
    insertIfPresent(raw, QStringLiteral("last_modified"), valueString(lastModifiedSeconds));
    insertIfPresent(raw, QStringLiteral("auth_reason"), valueString(authReason));
    insertIfPresent(raw, QStringLiteral("auth_version"), valueString(intColumn(row, colAuthVersion)));
    insertIfPresent(raw, QStringLiteral("indirect_object_identifier_type"),
                    valueString(intColumn(row, colIndirectType)));
    insertIfPresent(raw, QStringLiteral("indirect_object_identifier"), indirectIdentifier);
    insertIfPresent(raw, QStringLiteral("flags"), valueString(intColumn(row, colFlags)));
    return grant;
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
        grant.service = serviceLocation;
        grant.permission = info.displayName;
        grant.explanation = info.explanation;
        grant.riskRank = info.riskRank;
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
        grant.service = serviceNotifications;
        grant.permission = info.displayName;
        grant.explanation = info.explanation;
        grant.riskRank = info.riskRank;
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

ScanResult TCCScanner::scan()
{
    QList<Grant> grants;
    QList<ScanIssue> issues;

    for (const QString &path : m_options.databasePaths) {
        const QFileInfo file(path);
        if (!file.exists() || file.isDir()) {
            issues.append({path, QStringLiteral("Database not found."), std::nullopt});
            continue;
        }
        try {
            grants.append(scanDatabase(path));
        } catch (const ScannerError &error) {
            issues.append(scanIssue(path, error));
        }
    }

    const bool accessBlocked = std::any_of(issues.cbegin(), issues.cend(), [](const ScanIssue &issue) {
        return issue.message.contains(authorizationDeniedText, Qt::CaseInsensitive);
    });

    if (!m_options.locationClientsPaths.isEmpty()) {
        std::optional<StoreReadError> lastError;
        bool read = false;
        for (const QString &path : m_options.locationClientsPaths) {
            try {
                const QList<Grant> location = scanLocationClients(path);
                for (const Grant &grant : location) {
                    if (passesStateFilter(grant, m_options.includeDenied))
                        grants.append(grant);
                }
                read = true;
                break;
            } catch (const StoreReadError &error) {
                lastError = error;
            }
        }
        if (!read) {
            const bool missing = lastError && lastError->isMissing();
            const bool refused = lastError && lastError->isRefused();
            issues.append({
                m_options.locationClientsPaths.first(),
                missing ? QStringLiteral("Location data isn't present on this Mac.")
                        : QStringLiteral("Location data couldn't be read."),
                (refused || accessBlocked)
                    ? QStringLiteral("This locationd file looks protected on your macOS \u2014 grant Quillmere "
                                     "Full Disk Access and reopen.")
                    : QStringLiteral("Location is read from locationd (no special access needed where the file "
                                     "exists); it may not be present on this macOS version."),
            });
        }
    }

    for (const QString &path : m_options.notificationPrefsPaths) {
        try {
            grants.append(scanNotifications(path));
        } catch (const StoreReadError &) {
            // Notification preferences are optional: unreadable ones add nothing.
        }
    }

    // One grant per journal key; a later one replaces the held one only when strictly stronger.
    QList<Grant> merged;
    merged.reserve(grants.size());
    QHash<QString, qsizetype> indexByKey;
    indexByKey.reserve(grants.size());
    for (Grant &grant : grants) {
        const QString key = grant.journalKey();
        const auto it = indexByKey.constFind(key);
        if (it == indexByKey.constEnd()) {
            indexByKey.insert(key, merged.size());
            merged.append(std::move(grant));
        } else if (stateStrength(grant.state) > stateStrength(merged[*it].state)) {
            merged[*it] = std::move(grant);
        }
    }

    std::stable_sort(merged.begin(), merged.end(), [](const Grant &a, const Grant &b) {
        if (a.riskRank != b.riskRank)
            return a.riskRank > b.riskRank;
        if (const int c = TextOrder::plainCompare(a.permission, b.permission))
            return c < 0;
        return TextOrder::plainCompare(a.app.bestDisplayName(), b.app.bestDisplayName()) < 0;
    });

    ScanResult result;
    result.generatedAt = IsoDate::format(QDateTime::currentDateTimeUtc());
    result.databases = m_options.databasePaths + m_options.locationClientsPaths;
    result.grants = std::move(merged);
    result.issues = std::move(issues);
    return result;
}

} // namespace qm
