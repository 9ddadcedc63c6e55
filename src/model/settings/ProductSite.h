#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace qm {

// The product's web site, a setting of the build (QM_PRODUCT_WEBSITE), and
// the pages Settings opens on it.
namespace ProductSite {

// The address the build was configured with; empty when none was given.
QString builtInAddress();

// The site's root page with the fragment, or none when the address is not
// an absolute https address with a host (an empty one included).
std::optional<QUrl> pageUrl(const QString &siteAddress, const QString &fragment);

inline bool isUsable(const QString &siteAddress)
{
    return pageUrl(siteAddress, QString()).has_value();
}

} // namespace ProductSite

} // namespace qm
