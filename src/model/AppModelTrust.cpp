#include "AppModel.h"

#include "TrustedAppsRecord.h"
#include "UserDefaults.h"
#include "Workspace.h"

#include <QUrl>

namespace qm {

bool AppModel::isTrusted(const QString &appKey) const
{
    return m_trustedAppKeys.contains(appKey) || m_fullyTrustedAppKeys.contains(appKey);
}

bool AppModel::isFullyTrusted(const QString &appKey) const
{
    return m_fullyTrustedAppKeys.contains(appKey);
}

void AppModel::loadTrustedApps()
{
    const auto data = m_services.defaults->dataForKey(trustedAppsKey);
    if (!data)
        return;
    if (auto snapshots = TrustedAppsRecord::decode(*data))
        m_trustedApps = std::move(*snapshots);
}

void AppModel::loadFullyTrusted()
{
    if (const auto keys = m_services.defaults->stringArrayForKey(fullyTrustedAppsKey))
        setFullyTrustedAppKeys(QSet<QString>(keys->cbegin(), keys->cend()));
}

void AppModel::saveTrustedApps()
{
    noteSettingsWrite(m_services.defaults->setData(trustedAppsKey, TrustedAppsRecord::encode(m_trustedApps)));
}

void AppModel::saveFullyTrusted()
{
    writeStringSet(fullyTrustedAppsKey, m_fullyTrustedAppKeys);
}

void AppModel::rebuildTrustCache()
{
    recordMissingTrustedApps();
    rebuildTrustedAppKeys();
}

bool AppModel::recordMissingTrustedApps()
{
    if (m_trustedApps.isEmpty() && m_missingTrustedLastScan.isEmpty())
        return false;

    QSet<QString> missingTrusted;
    for (const Grant &grant : std::as_const(m_result.grants)) {
        const QString key = grant.app.bestIdentifier();
        if (m_trustedApps.contains(key) && !m_fullyTrustedAppKeys.contains(key) && !missingTrusted.contains(key)
            && isMissingAppOrFile(grant))
            missingTrusted.insert(key);
    }

    // Missing in two applied scans running: the trust ends.
    bool untrusted = false;
    for (const QString &key : std::as_const(missingTrusted)) {
        if (m_missingTrustedLastScan.contains(key)) {
            m_trustedApps.remove(key);
            untrusted = true;
        }
    }
    if (untrusted)
        saveTrustedApps();

    if (missingTrusted != m_missingTrustedLastScan) {
        m_missingTrustedLastScan = missingTrusted;
        writeStringSet(missingTrustedLastScanKey, m_missingTrustedLastScan);
    }
    return untrusted;
}

void AppModel::rebuildTrustedAppKeys()
{
    if (m_trustedApps.isEmpty()) {
        if (!m_trustedAppKeys.isEmpty())
            setTrustedAppKeys({});
        return;
    }

    QHash<QString, QSet<QString>> current;
    for (const Grant &grant : std::as_const(m_grantedGrants))
        current[grant.app.bestIdentifier()].insert(grant.journalKey());

    QSet<QString> trusted;
    for (auto it = m_trustedApps.cbegin(); it != m_trustedApps.cend(); ++it) {
        const auto now = current.constFind(it.key());
        if (now == current.constEnd() || now->isEmpty())
            continue;
        if (it.value().contains(*now))
            trusted.insert(it.key());
    }
    setTrustedAppKeys(trusted);
}

void AppModel::toggleTrust(const QString &appKey)
{
    if (m_trustedAppKeys.contains(appKey)) {
        m_trustedApps.remove(appKey);
    } else {
        QSet<QString> snapshot;
        for (const Grant &grant : std::as_const(m_grantedGrants)) {
            if (grant.app.bestIdentifier() == appKey)
                snapshot.insert(grant.journalKey());
        }
        if (snapshot.isEmpty())
            return;
        m_trustedApps.insert(appKey, snapshot);
    }
    saveTrustedApps();
    // A click is no look at the disk: only applied scans count as missing.
    rebuildTrustedAppKeys();
}

void AppModel::toggleFullyTrust(const QString &appKey)
{
    QSet<QString> fully = m_fullyTrustedAppKeys;
    if (!fully.contains(appKey)) {
        fully.insert(appKey);
        setFullyTrustedAppKeys(fully);
        m_trustedApps.remove(appKey);
        saveTrustedApps();
        rebuildTrustedAppKeys();
    } else {
        fully.remove(appKey);
        setFullyTrustedAppKeys(fully);
    }
    saveFullyTrusted();
}

void AppModel::removeFullyTrust(const QString &appKey)
{
    if (!m_fullyTrustedAppKeys.contains(appKey))
        return;
    QSet<QString> fully = m_fullyTrustedAppKeys;
    fully.remove(appKey);
    setFullyTrustedAppKeys(fully);
    saveFullyTrusted();
}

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
