/*
 * Sorts the installed apps of the security checkup into three lists that never overlap. A
 * trustworthy signature puts an app among the verified ones; otherwise the user's mark decides
 * between trusted and needing a look. Each list is computed afresh from securityCheckupApps() and
 * keeps its order.
 */
#include "AppModel.h"

#include "DefaultMacApps.h"

namespace qm {

QList<InstalledApp> AppModel::securityCheckupApps() const
{
    // Screenshot mode skips the filter, so its apps all show even when the configuration is
    // limited to default Mac apps.
    if (screenshotMode() || !m_services.config.defaultMacAppsOnly)
        return m_installedApps;
    QList<InstalledApp> apps;
    for (const InstalledApp &app : std::as_const(m_installedApps)) {
        if (DefaultMacApps::isDefaultMacApp(app))
            apps.append(app);
    }
    return apps;
}

QList<InstalledApp> AppModel::appsNeedingLook() const
{
    QList<InstalledApp> apps;
    for (const InstalledApp &app : securityCheckupApps()) {
        if (!app.signature.isTrustworthy() && !isSecurityTrusted(app))
            apps.append(app);
    }
    return apps;
}

QList<InstalledApp> AppModel::appsTrustedByYou() const
{
    QList<InstalledApp> apps;
    for (const InstalledApp &app : securityCheckupApps()) {
        if (!app.signature.isTrustworthy() && isSecurityTrusted(app))
            apps.append(app);
    }
    return apps;
}

QList<InstalledApp> AppModel::verifiedApps() const
{
    QList<InstalledApp> apps;
    for (const InstalledApp &app : securityCheckupApps()) {
        if (app.signature.isTrustworthy())
            apps.append(app);
    }
    return apps;
}

} // namespace qm
