#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

struct sqlite3;
struct sqlite3_stmt;

namespace qm::test {

// Builds a privacy database fixture: a table `access` with the columns a test
// chooses and rows given as column -> value (a missing column, or an invalid
// QVariant, is NULL). Integers, texts and byte arrays keep their SQLite types.
class TccDbBuilder {
public:
    explicit TccDbBuilder(const QString &path);
    ~TccDbBuilder();
    TccDbBuilder(const TccDbBuilder &) = delete;
    TccDbBuilder &operator=(const TccDbBuilder &) = delete;

    // The twelve columns the scanner reads, with their usual types.
    static QStringList standardColumns();

    bool isOpen() const { return m_db != nullptr; }
    QString lastError() const { return m_error; }

    // CREATE TABLE access (...); a column is "name" or "name TYPE".
    bool createAccessTable(const QStringList &columns = standardColumns());
    // Any statement, for schemas the builder does not make itself.
    bool exec(const QString &sql);
    bool insert(const QVariantMap &row);
    // All rows in one transaction, for large fixtures.
    bool insertAll(const QList<QVariantMap> &rows);
    // Finishes the file; the builder can no longer be used.
    void close();

private:
    bool insertOne(const QVariantMap &row);
    bool fail();

    sqlite3 *m_db = nullptr;
    QString m_error;
};

// A row of the standard columns: service, client, client type and auth value,
// plus whatever else is given.
QVariantMap tccRow(const QString &service, const QString &client, qint64 clientType, qint64 authValue,
                   const QVariantMap &more = {});

} // namespace qm::test
