/*
 * Narrows a list of apps to those whose name matches a search.
 */
#include "FullyTrustableApp.h"

#include "TextQuery.h"

namespace qm {

QList<FullyTrustableApp> namesMatching(QList<FullyTrustableApp> apps, const QString &search)
{
    const TextQuery query = TextQuery::asTyped(search);
    // Works on the by-value parameter, leaving the caller's list unchanged.
    apps.removeIf([&query](const FullyTrustableApp &app) { return !query.matches(app.name); });
    return apps;
}

} // namespace qm
