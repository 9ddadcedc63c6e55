#pragma once

#include "FuzzSupport.h"
#include "TCCScanner.h"

#include <QSet>

namespace qm::fuzz {

enum class PlistStore { locationClients, notificationPrefs };

// Scans with nothing but one property-list store, holding the input.
inline void scanPlistStore(PlistStore store, const std::uint8_t *data, std::size_t size)
{
    const QString path = workPath(QStringLiteral("store.plist"));
    writeInput(path, data, size);

    TCCScannerOptions options;
    options.databasePaths = {};
    options.locationClientsPaths = store == PlistStore::locationClients ? QStringList{path} : QStringList{};
    options.notificationPrefsPaths = store == PlistStore::notificationPrefs ? QStringList{path} : QStringList{};
    TCCScanner scanner(options, {QStringList{}, defaultAppRegistry(), {}});
    const ScanResult result = scanner.scan();

    QSet<QString> keys;
    for (const Grant &grant : result.grants) {
        QM_FUZZ_REQUIRE(grant.sourceDatabase == path);
        QM_FUZZ_REQUIRE(!keys.contains(grant.journalKey()));
        keys.insert(grant.journalKey());
    }
    // The location store is required: a file it cannot read is reported, one it can is not.
    if (store == PlistStore::locationClients)
        QM_FUZZ_REQUIRE(result.issues.size() <= 1);
    else
        QM_FUZZ_REQUIRE(result.issues.isEmpty());
}

} // namespace qm::fuzz
