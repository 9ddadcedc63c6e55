// The system-extension listing.
#include "ExtensionScanner.h"
#include "FuzzSupport.h"

// Parses the decoded input as one listing. No rows is an accepted result, but each row returned
// needs an identifier and a display name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(qm::fuzz::bytesOf(data, size));
    for (const qm::InstalledExtension &row : qm::ExtensionScanner::parseSystemExtensions(text)) {
        QM_FUZZ_REQUIRE(!row.extensionBundleID.isEmpty());
        QM_FUZZ_REQUIRE(!row.displayName.isEmpty());
    }
    return 0;
}
