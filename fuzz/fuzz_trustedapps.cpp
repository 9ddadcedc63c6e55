// The trusted-apps record in the user defaults, after a hand edit.
#include "FuzzSupport.h"
#include "TrustedAppsRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto snapshots = qm::TrustedAppsRecord::decode(qm::fuzz::bytesOf(data, size));
    if (!snapshots)
        return 0;
    // Whatever decodes must encode and decode back unchanged.
    const QByteArray encoded = qm::TrustedAppsRecord::encode(*snapshots);
    const auto again = qm::TrustedAppsRecord::decode(encoded);
    QM_FUZZ_REQUIRE(again && *again == *snapshots);
    return 0;
}
