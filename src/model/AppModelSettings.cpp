#include "AppModel.h"

#include "TextOrder.h"

#include <algorithm>

namespace qm {

QList<FullyTrustableApp> AppModel::fullyTrustedApps() const
{
    const QList<AppGroup> groups = appGroups();
    QList<FullyTrustableApp> apps;
    const QSet<QString> &keys = fullyTrustedAppKeys();
    apps.reserve(keys.size());
    for (const QString &key : keys)
        apps.append(appRecord(groups, key));
    // Names that compare equal keep one order from run to run.
    std::sort(apps.begin(), apps.end(), [](const FullyTrustableApp &a, const FullyTrustableApp &b) {
        if (TextOrder::localizedLess(a.name, b.name))
            return true;
        if (TextOrder::localizedLess(b.name, a.name))
            return false;
        return a.key < b.key;
    });
    return apps;
}

FullyTrustableAppListModel *AppModel::fullyTrustedAppsModel()
{
    ensureListModels();
    return m_fullyTrustedAppsModel;
}

} // namespace qm
