/*
 * Opens pages of the product's site through the workspace; available and open rest on the same
 * address check, so open does nothing whenever available is false.
 */
#include "ProductPages.h"

#include "ProductSite.h"
#include "Workspace.h"

#include <utility>

namespace qm {

ProductPages::ProductPages(QString siteAddress, std::shared_ptr<Workspace> workspace, QObject *parent)
    : QObject(parent), m_siteAddress(std::move(siteAddress)), m_workspace(std::move(workspace))
{
}

bool ProductPages::available() const
{
    return ProductSite::isUsable(m_siteAddress);
}

void ProductPages::open(const QString &fragment)
{
    if (const auto url = ProductSite::pageUrl(m_siteAddress, fragment))
        m_workspace->openUrl(*url);
}

} // namespace qm
