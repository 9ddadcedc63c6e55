#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qm::bench {

// A privacy database shaped like a real one: the system's current `access`
// table with its primary key, thousands of distinct clients of which about a
// tenth carry non-ASCII names, 200-byte code requirements, and rows inserted
// in random order, so the file's pages are laid out as a long-used store's
// are. Part of the clients resolve to app bundles in `appsFolder`.
struct RealisticStore {
    QString database;
    QString appsFolder;
    int rows = 0;
    int clients = 0;
};

// Builds the store and its app bundles under `root`; false (with a message on
// standard error) when it cannot.
bool makeRealisticStore(const QString &root, int rows, int clients, RealisticStore &store);

// The statement the sqlite3 tool runs: the twelve columns the scan reads, in
// the scan's order.
const char *realisticSelectText();

// The sqlite3 tool's whole run over `database`, start-up included, as its
// parent sees it: the tool reads the scan's columns to /dev/null. None when
// it failed.
struct ToolRun {
    double cpuMs = 0;
    double faults = 0;
};
std::optional<ToolRun> runSqliteTool(const QString &database);
inline const QString sqliteTool = QStringLiteral("/usr/bin/sqlite3");

} // namespace qm::bench
