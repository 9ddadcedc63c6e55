// Lines of the plug-in registry listing.
#include "ExtensionScanner.h"
#include "FuzzSupport.h"

// Parses the input line by line, then once more as a single string with its newlines left in. A
// line may be rejected, but an accepted one needs an identifier and an .appex path.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(qm::fuzz::bytesOf(data, size));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (const auto raw = qm::ExtensionScanner::parseRawLine(line)) {
            QM_FUZZ_REQUIRE(!raw->bundleID.isEmpty());
            QM_FUZZ_REQUIRE(raw->path.endsWith(QLatin1String(".appex")));
        }
    }
    (void)qm::ExtensionScanner::parseRawLine(text);
    return 0;
}
