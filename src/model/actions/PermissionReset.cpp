/*
 * Decides whether a grant can be reset and which service name and identifier tccutil would get,
 * from the catalogue and the grant alone.
 */
#include "PermissionReset.h"

#include "Catalog.h"

namespace qm {

namespace {

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

bool isResettableService(const QString &serviceKey)
{
    const auto &index = quillmereServiceIndex();
    const auto it = index.constFind(serviceKey);
    return it != index.constEnd() && it->resettable;
}

std::optional<QString> tccutilServiceName(const QString &serviceKey)
{
    if (!isResettableService(serviceKey))
        return std::nullopt;
    // Drops the 11 characters of the prefix: "kTCCServiceCamera" becomes "Camera".
    return serviceKey.mid(int(QStringLiteral("kTCCService").size()));
}

std::optional<QString> resetIdentifier(const Grant &grant)
{
    // A blank bundle identifier falls through to the client, but one beginning with "-" does not:
    // the refusal below is final.
    std::optional<QString> identifier;
    if (grant.app.bundleIdentifier && !isBlank(*grant.app.bundleIdentifier))
        identifier = grant.app.bundleIdentifier;
    else if (grant.clientType == 0 && !isBlank(grant.client))
        identifier = grant.client;
    // tccutil would read it as an option.
    if (identifier && identifier->startsWith(QLatin1Char('-')))
        return std::nullopt;
    return identifier;
}

bool canResetGrant(const Grant &grant, bool appStoreMode)
{
    // All three must hold; the edition is checked first, before any lookup.
    return !appStoreMode && isResettableService(grant.service) && resetIdentifier(grant);
}

} // namespace qm
