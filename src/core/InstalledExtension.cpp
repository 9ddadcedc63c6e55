/*
 * Hashes an extension over all the fields its equality compares, so equal rows hash alike.
 */
#include "InstalledExtension.h"

#include <QHashFunctions>

namespace qm {

namespace {

size_t hashOptional(const std::optional<QString> &text, size_t seed)
{
    // The flag goes into the hash too, keeping absent text apart from empty text.
    return text ? qHashMulti(seed, true, *text) : qHashMulti(seed, false);
}

} // namespace

size_t qHash(const InstalledExtension &e, size_t seed) noexcept
{
    size_t h = qHashMulti(seed, e.id, e.extensionBundleID, e.displayName, e.typeLabel,
                          static_cast<qint64>(e.typeOrder), e.isEnabled, e.appexPath);
    h = hashOptional(e.parentAppPath, h);
    return hashOptional(e.parentBundleID, h);
}

} // namespace qm
