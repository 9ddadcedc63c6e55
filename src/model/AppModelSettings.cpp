/*
 * Gives the fully trusted apps as plain values, worked out on each call, and as a list model.
 */
#include "AppModel.h"

namespace qm {

QList<FullyTrustableApp> AppModel::fullyTrustedApps() const
{
    return qm::fullyTrustedApps(fullyTrustedAppKeys(), appGroups(), m_grantedGrants);
}

FullyTrustableAppListModel *AppModel::fullyTrustedAppsModel()
{
    // Must come first: it sees to it that the model returned below exists.
    ensureListModels();
    return m_fullyTrustedAppsModel;
}

} // namespace qm
