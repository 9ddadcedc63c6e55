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
    QSet<QString> marks = m_securityTrustedApps;
    if (!marks.remove(securityKey))
        marks.insert(securityKey);
    setSecurityTrustedApps(marks);
    writeStringSet(securityTrustedAppsKey, m_securityTrustedApps);
}

} // namespace qm
