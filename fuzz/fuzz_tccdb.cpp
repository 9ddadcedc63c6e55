// The privacy database reader, given any file at the database path.
#include "FuzzSupport.h"
#include "TCCScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = qm::fuzz::workPath(QStringLiteral("TCC.db"));
    // A journal or WAL left by an earlier input would change how this one reads.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    // A database file followed by its write-ahead log: the log starts with
    // its magic number at a page boundary of the database.
    std::size_t databaseSize = size;
    for (std::size_t at = 512; at + 4 <= size; at += 512) {
        if (data[at] == 0x37 && data[at + 1] == 0x7f && data[at + 2] == 0x06 && (data[at + 3] & 0xfe) == 0x82) {
            databaseSize = at;
            break;
        }
    }
    qm::fuzz::writeInput(path, data, databaseSize);
    if (databaseSize < size)
        qm::fuzz::writeInput(path + QStringLiteral("-wal"), data + databaseSize, size - databaseSize);

    qm::TCCScannerOptions options;
    options.databasePaths = {path};
    options.locationClientsPaths = {};
    options.notificationPrefsPaths = {};
    qm::TCCScanner scanner(options, {QStringList{}, qm::defaultAppRegistry(), {}});
    const qm::ScanResult result = scanner.scan();
    for (const qm::Grant &grant : result.grants)
        QM_FUZZ_REQUIRE(grant.sourceDatabase == path && !grant.service.isEmpty());
    return 0;
}
