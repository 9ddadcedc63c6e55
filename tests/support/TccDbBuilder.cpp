/*
 * Builds SQLite files with an access table for tests, over one connection that the constructor
 * opens and close() or the destructor ends. A caller creates the table, then adds rows as maps
 * from column name to value, singly or in one transaction. Both ways go through insertOne(), which
 * turns a map into an INSERT with bound values. A failed call returns false and leaves its reason
 * in m_error, which a later success does not clear.
 */
#include "TccDbBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace qm::test {

namespace {

// Column names cannot be bound as parameters, so they go into the SQL text as quoted identifiers
// with inner quotes doubled: a"b becomes "a""b".
QString quoted(const QString &name)
{
    QString inner = name;
    return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

TccDbBuilder::TccDbBuilder(const QString &path)
{
    // SQLite creates a missing file but not its folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK) {
        // A failed open normally still yields a handle, which holds the error message, so it is
        // read before the handle is closed. The null then marks the builder as not open.
        fail();
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

TccDbBuilder::~TccDbBuilder()
{
    close();
}

QStringList TccDbBuilder::standardColumns()
{
    // The system's own table has NOT NULL on several of these; fixtures leave
    // them out so that tests can store the NULLs a damaged file may hold.
    return {
        QStringLiteral("service TEXT"),
        QStringLiteral("client TEXT"),
        QStringLiteral("client_type INTEGER"),
        QStringLiteral("auth_value INTEGER"),
        QStringLiteral("auth_reason INTEGER"),
        QStringLiteral("auth_version INTEGER"),
        QStringLiteral("csreq BLOB"),
        QStringLiteral("policy_id INTEGER"),
        QStringLiteral("indirect_object_identifier_type INTEGER"),
        QStringLiteral("indirect_object_identifier TEXT"),
        QStringLiteral("indirect_object_code_identity BLOB"),
        QStringLiteral("flags INTEGER"),
        QStringLiteral("last_modified INTEGER"),
        QStringLiteral("allowed INTEGER"),
    };
}

bool TccDbBuilder::fail()
{
    // Takes the connection's latest error, so call this before another SQLite call replaces it.
    m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no database");
    return false;
}

bool TccDbBuilder::createAccessTable(const QStringList &columns)
{
    // Columns go in unquoted because an entry may carry a type, as in "flags INTEGER".
    return exec(QStringLiteral("CREATE TABLE access (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

bool TccDbBuilder::exec(const QString &sql)
{
    if (!m_db)
        return fail();
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite allocated the message, so sqlite3_free releases it once it is copied.
        m_error = message ? QString::fromUtf8(message) : QStringLiteral("exec failed");
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool TccDbBuilder::insertOne(const QVariantMap &row)
{
    // Needs an open connection: insert() checks for one, and insertAll() stops earlier because its
    // BEGIN fails without one.
    QStringList names;
    QStringList marks;
    // The map iterates in key order, here and in the binding loop, so marks and values line up. A
    // row with client "a" and auth_value 2 gives ("auth_value", "client") VALUES (?, ?), and 2 is
    // bound first.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        names.append(quoted(it.key()));
        marks.append(QStringLiteral("?"));
    }
    // An empty column list is not valid SQL, hence DEFAULT VALUES. The two-argument arg() fills
    // both places in one pass, so a "%2" inside a column name stays as it is.
    const QString sql = row.isEmpty() ? QStringLiteral("INSERT INTO access DEFAULT VALUES")
                                      : QStringLiteral("INSERT INTO access (%1) VALUES (%2)")
                                            .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return fail();
    // SQLite numbers parameters from 1.
    int index = 1;
    for (auto it = row.cbegin(); it != row.cend(); ++it, ++index) {
        const QVariant &value = it.value();
        switch (value.metaType().id()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            sqlite3_bind_null(stmt, index);
            break;
        case QMetaType::QString: {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since text is gone before the
            // statement is stepped.
            sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            sqlite3_bind_blob(stmt, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Double:
            sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        // Other types are stored as integers, so true becomes 1.
        default:
            sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        }
    }
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok)
        fail();
    sqlite3_finalize(stmt);
    return ok;
}

bool TccDbBuilder::insert(const QVariantMap &row)
{
    return m_db ? insertOne(row) : fail();
}

bool TccDbBuilder::insertAll(const QList<QVariantMap> &rows)
{
    if (!exec(QStringLiteral("BEGIN")))
        return false;
    for (const QVariantMap &row : rows) {
        if (!insertOne(row)) {
            // exec() would overwrite m_error if the ROLLBACK failed too, so the insert's own
            // reason is kept.
            const QString error = m_error;
            exec(QStringLiteral("ROLLBACK"));
            m_error = error;
            return false;
        }
    }
    return exec(QStringLiteral("COMMIT"));
}

void TccDbBuilder::close()
{
    // Closing a null handle does nothing, so the destructor may follow an explicit close().
    sqlite3_close(m_db);
    m_db = nullptr;
}

QVariantMap tccRow(const QString &service, const QString &client, qint64 clientType, qint64 authValue,
                   const QVariantMap &more)
{
    // The named arguments go in last and win over the same keys in more.
    QVariantMap row = more;
    row.insert(QStringLiteral("service"), service);
    row.insert(QStringLiteral("client"), client);
    row.insert(QStringLiteral("client_type"), clientType);
    row.insert(QStringLiteral("auth_value"), authValue);
    return row;
}

} // namespace qm::test
