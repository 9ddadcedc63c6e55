#pragma once

#include "AppRegistry.h"
#include "AppResolver.h"
#include "FileStamp.h"
#include "Grant.h"
#include "ScanResult.h"
#include "StoreChangeCheck.h"
#include "TCCScannerOptions.h"
#include "TccDatabaseReader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace qm {

// Reads the privacy databases, the location client register and the
// notification preferences into one ScanResult, each through its reader, and
// merges their grants: one a journal key, the strongest state kept, in risk
// order. A source that fails becomes an issue; scan() itself never fails.
// Not thread-safe: one scan at a time.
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

    static constexpr int maxCellBytes = TccDatabaseReader::maxCellBytes;

    explicit TCCScanner(TCCScannerOptions options = {});
    TCCScanner(TCCScannerOptions options, Environment environment);

    ScanResult scan();
    // The same scan, or none when nothing it reads can have changed since the
    // last scan, as StoreChangeCheck decides. What the resolver learnt stays
    // cached for the scanner's life either way.
    std::optional<ScanResult> scanIfChanged();
    // The last scan was given up by its caller: what it read was never shown.
    void givenUp();

    const TCCScannerOptions &options() const { return m_options; }

    // The store a scan is reading now, empty between stores and scans. Safe
    // to ask from any thread, which is what it is for: a scan held up past its
    // time limit is given up by the caller and reported against this store.
    QString storeBeingRead() const;

private:
    // Notes in `seen` how each store that failed did.
    ScanResult scanAll(StoreChangeCheck::Scan &seen);
    void setStoreBeingRead(const QString &path);

    const TCCScannerOptions m_options;
    AppResolver m_resolver;
    std::function<int(const QString &)> m_openCheck;
    // Every file whose stamp shows a change to what a scan reads.
    const QStringList m_stampedFiles;
    StoreChangeCheck m_changes;
    struct Reading {
        std::mutex mutex;
        QString store;
    };
    std::unique_ptr<Reading> m_reading = std::make_unique<Reading>();
};

} // namespace qm
