// The trusted-apps record in the user defaults, after a hand edit.
#include "FuzzSupport.h"
#include "TrustedAppsRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto record = qm::TrustedAppsRecord::read(qm::fuzz::bytesOf(data, size));
    if (!record)
        return 0;
    // Whatever is read must encode and read back unchanged: the snapshots
    // alone, and with what was skipped kept as it was.
    const auto again = qm::TrustedAppsRecord::decode(qm::TrustedAppsRecord::encode(record->snapshots));
    QM_FUZZ_REQUIRE(again && *again == record->snapshots);
    const auto kept = qm::TrustedAppsRecord::read(qm::TrustedAppsRecord::encode(*record));
    QM_FUZZ_REQUIRE(kept && kept->snapshots == record->snapshots && kept->kept == record->kept);
    return 0;
}
