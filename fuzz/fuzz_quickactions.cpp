// The Finder quick-action preferences as the defaults tool prints them.
#include "ExtensionScanner.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(qm::fuzz::bytesOf(data, size));
    const QList<qm::InstalledExtension> rows = qm::ExtensionScanner::parseFinderQuickActions(text);
    for (const qm::InstalledExtension &row : rows)
        QM_FUZZ_REQUIRE(row.id == QStringLiteral("Finder|") + row.extensionBundleID);
    return 0;
}
