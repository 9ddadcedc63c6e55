/*
 * Supplies the built-in site address and turns an address plus fragment into a checked https link.
 */
#include "ProductSite.h"

#ifndef QM_PRODUCT_WEBSITE
#define QM_PRODUCT_WEBSITE ""
#endif

namespace qm::ProductSite {

QString builtInAddress()
{
    return QStringLiteral(QM_PRODUCT_WEBSITE);
}

std::optional<QUrl> pageUrl(const QString &siteAddress, const QString &fragment)
{
    const QString address = siteAddress.trimmed();
    if (address.isEmpty())
        return std::nullopt;
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    // A null string removes the fragment, while an empty one would leave a bare "#" at the end.
    url.setFragment(fragment.isEmpty() ? QString() : fragment);
    return url;
}

} // namespace qm::ProductSite
