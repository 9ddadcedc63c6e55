// A bundle's Info.plist, given any file: what the app, extension and
// installed-app scans take from it. Read once and every fact taken from that
// read, as the scans do: the lookups by bundle path read the file again for
// each fact, and at megabytes those reads were most of the time here.
#include "BundleFactsCache.h"
#include "BundleInfo.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString bundle = qm::fuzz::workPath(QStringLiteral("Fuzz.appex"));
    qm::fuzz::writeInput(qm::BundleInfo::infoPlistPath(bundle), data, size);

    const qm::PropertyList info = qm::BundleInfo::readInfoPlist(bundle);
    // Every node of the tree, through every getter.
    const QVariant whole = info.root().toVariant();
    QM_FUZZ_REQUIRE(info.isNull() == !whole.isValid());

    const qm::BundleFacts facts = qm::BundleFacts::of(info);
    if (facts.identifier || facts.name || facts.extensionPoint || facts.hasDockTile)
        QM_FUZZ_REQUIRE(info.root().isDictionary());
    return 0;
}
