// The privacy database reader, given any file at the database path.
#include "FuzzSupport.h"
#include "TCCScanner.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = qm::fuzz::workPath(QStringLiteral("TCC.db"));
    // A journal or WAL left by an earlier input would change how this one reads.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    qm::fuzz::writeInput(path, data, size);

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
