#include "PermissionReset.h"

#include "Catalog.h"

namespace qm {

std::optional<QString> tccutilServiceName(const QString &serviceKey)
{
    if (!quillmereServiceInfo(serviceKey).resettable)
        return std::nullopt;
    return serviceKey.mid(int(QStringLiteral("kTCCService").size()));
}

} // namespace qm
