/*
 * Keeps three kinds of marks on apps: trust tied to a snapshot of the app's grants, full trust
 * without a snapshot, and the security mark. The snapshots are what is stored; m_trustedAppKeys is
 * derived from them and holds the apps whose current grants still lie within their snapshot.
 * rebuildTrustCache() serves an applied scan, first ending the trust of missing apps and then
 * deriving the keys, while a click changes the snapshots, saves them and only derives. The setters
 * signal real changes only, and each save passes its result on through settingsWritten.
 */
#include "AppTrust.h"

#include "QmlValues.h"
#include "TrustedAppsRecord.h"
#include "UserDefaults.h"

#include <QStringList>

#include <utility>

namespace qm {

AppTrust::AppTrust(std::shared_ptr<UserDefaults> defaults, Inputs inputs, QObject *parent)
    : QObject(parent), m_defaults(std::move(defaults)), m_inputs(std::move(inputs))
{
}

bool AppTrust::isTrusted(const QString &appKey) const
{
    return m_trustedAppKeys.contains(appKey) || m_fullyTrustedAppKeys.contains(appKey);
}

bool AppTrust::isFullyTrusted(const QString &appKey) const
{
    return m_fullyTrustedAppKeys.contains(appKey);
}

// An absent record, or one that can't be decoded, leaves the snapshots as they are. The derived
// keys don't change until the next rebuild.
void AppTrust::loadTrustedApps()
{
    const auto data = m_defaults->dataForKey(trustedAppsKey);
    if (!data)
        return;
    if (auto snapshots = TrustedAppsRecord::decode(*data))
        m_trustedApps = std::move(*snapshots);
}

void AppTrust::loadFullyTrusted()
{
    if (const auto keys = m_defaults->stringArrayForKey(fullyTrustedAppsKey))
        setFullyTrustedAppKeys(QSet<QString>(keys->cbegin(), keys->cend()));
}

void AppTrust::loadMissingTrustedLastScan()
{
    if (const auto missing = m_defaults->stringArrayForKey(missingTrustedLastScanKey))
        m_missingTrustedLastScan = QSet<QString>(missing->cbegin(), missing->cend());
}

void AppTrust::saveTrustedApps()
{
    emit settingsWritten(m_defaults->setData(trustedAppsKey, TrustedAppsRecord::encode(m_trustedApps)));
}

void AppTrust::saveFullyTrusted()
{
    writeStringSet(fullyTrustedAppsKey, m_fullyTrustedAppKeys);
}

// Replaces the state in memory and writes nothing to the defaults. The derived keys stay as they
// were until a rebuild runs.
void AppTrust::useSnapshots(const QHash<QString, QSet<QString>> &snapshots)
{
    m_trustedApps = snapshots;
    setFullyTrustedAppKeys({});
    m_missingTrustedLastScan.clear();
}

void AppTrust::rebuildTrustCache()
{
    // Goes first, so that a snapshot dropped here no longer yields a key in the rebuild below.
    recordMissingTrustedApps();
    rebuildTrustedAppKeys();
}

bool AppTrust::recordMissingTrustedApps()
{
    // With no snapshots and nothing missing last time, neither set could change, so the grants
    // aren't even fetched.
    if (m_trustedApps.isEmpty() && m_missingTrustedLastScan.isEmpty())
        return false;

    QSet<QString> missingTrusted;
    for (const Grant &grant : m_inputs.scannedGrants()) {
        const QString key = grant.app.bestIdentifier();
        // One missing grant is enough to count the app. The set lookups stand before
        // isMissingAppOrFile(), so it is asked only about apps with a snapshot, not fully trusted
        // and not yet counted.
        if (m_trustedApps.contains(key) && !m_fullyTrustedAppKeys.contains(key) && !missingTrusted.contains(key)
            && m_inputs.isMissingAppOrFile(grant))
            missingTrusted.insert(key);
    }

    // Missing in two applied scans running: the trust ends.
    bool untrusted = false;
    // An app missing in scan 1 is only noted; missing again in scan 2, it loses its snapshot. If
    // scan 2 finds it present, the note goes and the count starts over.
    for (const QString &key : std::as_const(missingTrusted)) {
        if (m_missingTrustedLastScan.contains(key)) {
            m_trustedApps.remove(key);
            untrusted = true;
        }
    }
    if (untrusted)
        saveTrustedApps();

    // Stored as well as kept in memory, so that the count of two scans carries over a restart.
    if (missingTrusted != m_missingTrustedLastScan) {
        m_missingTrustedLastScan = missingTrusted;
        writeStringSet(missingTrustedLastScanKey, m_missingTrustedLastScan);
    }
    return untrusted;
}

void AppTrust::rebuildTrustedAppKeys()
{
    if (m_trustedApps.isEmpty()) {
        if (!m_trustedAppKeys.isEmpty())
            setTrustedAppKeys({});
        return;
    }

    QHash<QString, QSet<QString>> current;
    for (const Grant &grant : m_inputs.grantedGrants())
        current[grant.app.bestIdentifier()].insert(grant.journalKey());

    QSet<QString> trusted;
    for (auto it = m_trustedApps.cbegin(); it != m_trustedApps.cend(); ++it) {
        const auto now = current.constFind(it.key());
        // An app without granted permissions is not shown as trusted, though its snapshot stays.
        // An empty set would otherwise pass the test below, being contained in every snapshot.
        if (now == current.constEnd() || now->isEmpty())
            continue;
        // With a snapshot of {a, b}, an app that now holds {a} stays trusted, while {a, c} drops
        // its key. The snapshot is kept, so the trust returns once c is gone.
        if (it.value().contains(*now))
            trusted.insert(it.key());
    }
    setTrustedAppKeys(trusted);
}

void AppTrust::toggleTrust(const QString &appKey)
{
    // Goes by the derived keys, not the snapshots: an app that outgrew its snapshot counts as
    // untrusted here, and a click replaces the old snapshot with its present grants.
    if (m_trustedAppKeys.contains(appKey)) {
        m_trustedApps.remove(appKey);
    } else {
        QSet<QString> snapshot;
        for (const Grant &grant : m_inputs.grantedGrants()) {
            if (grant.app.bestIdentifier() == appKey)
                snapshot.insert(grant.journalKey());
        }
        // Without grants there is nothing to take a snapshot of, so nothing changes and nothing is
        // saved.
        if (snapshot.isEmpty())
            return;
        m_trustedApps.insert(appKey, snapshot);
    }
    saveTrustedApps();
    // A click is no look at the disk: only applied scans count as missing.
    rebuildTrustedAppKeys();
}

void AppTrust::toggleFullyTrust(const QString &appKey)
{
    QSet<QString> fully = m_fullyTrustedAppKeys;
    if (!fully.contains(appKey)) {
        fully.insert(appKey);
        setFullyTrustedAppKeys(fully);
        // Full trust takes the place of the snapshot, so ending it later leaves the app untrusted
        // instead of reviving old trust.
        m_trustedApps.remove(appKey);
        saveTrustedApps();
        rebuildTrustedAppKeys();
    } else {
        fully.remove(appKey);
        setFullyTrustedAppKeys(fully);
    }
    saveFullyTrusted();
}

void AppTrust::removeFullyTrust(const QString &appKey)
{
    if (!m_fullyTrustedAppKeys.contains(appKey))
        return;
    QSet<QString> fully = m_fullyTrustedAppKeys;
    fully.remove(appKey);
    setFullyTrustedAppKeys(fully);
    saveFullyTrusted();
}

void AppTrust::setTrustedAppKeys(const QSet<QString> &keys)
{
    if (m_trustedAppKeys == keys)
        return;
    m_trustedAppKeys = keys;
    emit trustedAppKeysChanged();
}

void AppTrust::setFullyTrustedAppKeys(const QSet<QString> &keys)
{
    if (m_fullyTrustedAppKeys == keys)
        return;
    m_fullyTrustedAppKeys = keys;
    emit fullyTrustedAppKeysChanged();
}

void AppTrust::writeStringSet(const QString &key, const QSet<QString> &values)
{
    QStringList list(values.cbegin(), values.cend());
    // A QSet has no fixed order; sorting makes equal sets write equal lists.
    list.sort();
    emit settingsWritten(m_defaults->setStringArray(key, list));
}

QStringList AppTrust::trustedAppKeysList() const
{
    return sortedList(m_trustedAppKeys);
}

QStringList AppTrust::fullyTrustedAppKeysList() const
{
    return sortedList(m_fullyTrustedAppKeys);
}

QStringList AppTrust::securityTrustedAppsList() const
{
    return sortedList(m_securityTrustedApps);
}

void AppTrust::loadSecurityTrustedApps()
{
    if (const auto marks = m_defaults->stringArrayForKey(securityTrustedAppsKey))
        m_securityTrustedApps = QSet<QString>(marks->cbegin(), marks->cend());
}

void AppTrust::setSecurityTrustedApps(const QSet<QString> &keys)
{
    if (m_securityTrustedApps == keys)
        return;
    m_securityTrustedApps = keys;
    emit securityTrustedAppsChanged();
}

bool AppTrust::isSecurityTrusted(const InstalledApp &app) const
{
    return m_securityTrustedApps.contains(app.securityKey());
}

void AppTrust::toggleSecurityTrust(const QString &securityKey)
{
    if (securityKey.isEmpty())
        return;
    QSet<QString> marks = m_securityTrustedApps;
    // remove() returns false when the key wasn't marked, which is the case where the toggle has to
    // add it.
    if (!marks.remove(securityKey))
        marks.insert(securityKey);
    setSecurityTrustedApps(marks);
    writeStringSet(securityTrustedAppsKey, m_securityTrustedApps);
}

} // namespace qm
