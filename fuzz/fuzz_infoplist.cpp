// A bundle's Info.plist, given any file: what the app, extension and
// installed-app readers take from it.
#include "BundleInfo.h"
#include "ExtensionScanner.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString bundle = qm::fuzz::workPath(QStringLiteral("Fuzz.appex"));
    qm::fuzz::writeInput(qm::BundleInfo::infoPlistPath(bundle), data, size);

    const qm::PropertyList info = qm::BundleInfo::readInfoPlist(bundle);
    // Every node of the tree, through every getter.
    const QVariant whole = info.root().toVariant();
    QM_FUZZ_REQUIRE(info.isNull() == !whole.isValid());

    const auto identifier = qm::BundleInfo::bundleIdentifier(bundle);
    const auto name = qm::BundleInfo::stringValue(bundle, "CFBundleName");
    if (identifier || name)
        QM_FUZZ_REQUIRE(info.root().isDictionary());
    (void)qm::ExtensionScanner::extensionPoint(bundle);
    const auto owner = qm::ExtensionScanner::resolveOwner(bundle, QStringLiteral("com.example.fallback"));
    QM_FUZZ_REQUIRE(!owner.appPath);
    return 0;
}
