#include "AppModel.h"

#include "UserDefaults.h"

namespace qm {

bool AppModel::isSecurityTrusted(const InstalledApp &app) const
{
    return m_securityTrustedApps.contains(app.securityKey());
}

void AppModel::toggleSecurityTrust(const QString &securityKey)
{
    if (securityKey.isEmpty())
        return;
    const QSet<QString> before = m_securityTrustedApps;
    QSet<QString> marks = before;
    if (!marks.remove(securityKey))
        marks.insert(securityKey);
    // Laid over what other running copies stored, whose marks show from now on.
    const auto updated = m_services.defaults->updateStringSet(securityTrustedAppsKey, before, marks);
    setSecurityTrustedApps(updated.values);
    noteSettingsWrite(updated.failure);
}

} // namespace qm
