// The notification preferences, given any file.
#include "PlistStoreScan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qm::fuzz::scanPlistStore(qm::fuzz::PlistStore::notificationPrefs, data, size);
    return 0;
}
