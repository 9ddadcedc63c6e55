// The baseline file, after a crash or a hand edit.
#include "FuzzSupport.h"
#include "ScanSnapshotStore.h"
#include "StoreError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = qm::fuzz::workPath(QStringLiteral("LastScan.json"));
    qm::fuzz::writeInput(path, data, size);

    const qm::ScanSnapshotStore store(path);
    std::optional<qm::ScanSnapshot> snapshot;
    try {
        snapshot = store.load();
    } catch (const qm::StoreError &) {
        return 0;
    }
    QM_FUZZ_REQUIRE(snapshot.has_value());
    // Whatever loads must save and load back unchanged.
    store.save(*snapshot);
    QM_FUZZ_REQUIRE(store.load() == snapshot);
    return 0;
}
