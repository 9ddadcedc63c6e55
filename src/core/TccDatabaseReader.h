#pragma once

#include "Grant.h"
#include "ScanIssue.h"
#include "ScannerError.h"
#include "TCCScannerOptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3_stmt;

namespace qm {

class AppResolver;

// Reads the grants of one privacy database (a `TCC.db`): its `access` rows,
// bounded in time and in the length of a value, each client named by the
// resolver. Refuses a store or a file beside it that is not a regular file,
// and a schema that is not a plain table.
class TccDatabaseReader {
public:
    // No real service, client or identifier comes near this; a database
    // holding a longer value (or row, as it sorts them) is not read, which
    // keeps memory bounded by a small multiple of the file.
    static constexpr int maxCellBytes = 64 * 1024;

    // `openCheck`, when given, is asked before the store is opened; a
    // non-zero errno makes that open fail as if the system had answered it.
    TccDatabaseReader(const TCCScannerOptions &options, AppResolver &resolver,
                      const std::function<int(const QString &path)> &openCheck);

    // Appends the grants of the database at `path` (those the options keep);
    // on failure adds none and throws a ScannerError.
    void read(const QString &path, QList<Grant> &into);

    // Nothing at the path, or a folder. A path the system will not even let
    // us look at is refused rather than missing: the open that follows
    // reports it. `failure` tells whether it stays missing while its stamp
    // stays the same: not so when the look itself failed for another reason.
    static bool isMissing(const QString &path, StoreChangeCheck::Failure &failure);
    // The files SQLite may open for one store, any of which the system can refuse.
    static QStringList files(const QString &path);
    // The files whose stamps show a change to the store: the store, its
    // write-ahead log and its rollback journal (the shared-memory index
    // changes on every read).
    static QStringList stampedFiles(const QString &path);
    // What the window says of a failure to read `path`.
    static ScanIssue issue(const QString &path, const ScannerError &error);

private:
    struct RowMemo;
    void readOpened(const QString &path, QList<Grant> &into);
    // Fills a default grant from one row; false for a row that makes none.
    bool grant(sqlite3_stmt *row, const QString &sourceDatabase, RowMemo &memo, Grant &grant);

    const TCCScannerOptions &m_options;
    AppResolver &m_resolver;
    const std::function<int(const QString &)> &m_openCheck;
};

} // namespace qm
