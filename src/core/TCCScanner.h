#pragma once

#include "AppRegistry.h"
#include "AppResolver.h"
#include "FileStamp.h"
#include "Grant.h"
#include "ScanResult.h"
#include "TCCScannerOptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct sqlite3_stmt;

namespace qm {

// Reads the privacy databases, the location client register and the
// notification preferences into one ScanResult. A source that fails becomes
// an issue; scan() itself never fails. Not thread-safe: one scan at a time.
class TCCScanner {
public:
    // What the scanner takes from its surroundings, replaceable in tests.
    struct Environment {
        // The resolver's app folders; absent means its default roots.
        std::optional<QStringList> searchRoots;
        std::shared_ptr<const AppRegistry> registry = defaultAppRegistry();
        // Asked before a store file is opened, and before a refused one is
        // tried again; a non-zero errno makes that open fail as if the system
        // had answered it. Tests use it for failures no real file can give
        // them (an I/O error, a refusal to root).
        std::function<int(const QString &path)> openCheck;
    };

    // No real service, client or identifier comes near this; a database
    // holding a longer value (or row, as it sorts them) is not read, which
    // keeps memory bounded by a small multiple of the file.
    static constexpr int maxCellBytes = 64 * 1024;

    explicit TCCScanner(TCCScannerOptions options = {});
    TCCScanner(TCCScannerOptions options, Environment environment);

    ScanResult scan();
    // The same scan, or none when nothing it reads can have changed since the
    // last scan: every store, its write-ahead log and the property lists are
    // the files they were, untouched, and whatever failed in that scan failed
    // for what those files are (missing, not a store), not for the moment (a
    // lock, an I/O error, the deadline). A store the system refused is tried
    // again with one open of each of its files, since access given touches no
    // file; the scan runs once one opens. What the resolver learnt stays
    // cached for the scanner's life either way.
    std::optional<ScanResult> scanIfChanged();

    const TCCScannerOptions &options() const { return m_options; }

    // The store a scan is reading now, empty between stores and scans. Safe
    // to ask from any thread, which is what it is for: a scan held up past its
    // time limit is given up by the caller and reported against this store.
    QString storeBeingRead() const;

private:
    struct RowMemo;
    // The stamps of every file a scan reads.
    QList<FileStamp> currentInputs() const;
    // `failedForNow` is set when a failure may not recur on the same files;
    // `refused` receives the files of each store the system refused.
    ScanResult scanAll(bool &failedForNow, QList<QStringList> &refused);
    // A store refused in the last scan now opens.
    bool refusalLifted() const;
    void setStoreBeingRead(const QString &path);


    // Appends the grants of one database; on failure adds none.
    void scanDatabase(const QString &path, QList<Grant> &into);
    void readDatabase(const QString &path, QList<Grant> &into);
    // Fills a default grant from one row; false for a row that makes none.
    bool grant(sqlite3_stmt *row, const QString &sourceDatabase, RowMemo &memo, Grant &grant);
    QList<Grant> scanLocationClients(const QString &path);
    QList<Grant> scanNotifications(const QString &path);

    const TCCScannerOptions m_options;
    AppResolver m_resolver;
    std::function<int(const QString &)> m_openCheck;
    // The inputs of the last scan, kept only when they can be trusted to show
    // the next change: every failure of the scan would recur on the same files
    // and no file was written just before.
    std::optional<QList<FileStamp>> m_lastInputs;
    // The files of each store the last scan was refused.
    QList<QStringList> m_refusedStores;
    struct Reading {
        std::mutex mutex;
        QString store;
    };
    std::unique_ptr<Reading> m_reading = std::make_unique<Reading>();
};

} // namespace qm
