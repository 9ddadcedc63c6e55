#include "PermissionReset.h"

#include "Catalog.h"

namespace qm {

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
    return serviceKey.mid(int(QStringLiteral("kTCCService").size()));
}

} // namespace qm
