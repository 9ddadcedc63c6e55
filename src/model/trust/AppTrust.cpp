#include "AppTrust.h"

#include "ShownGrants.h"

#include "KeyedDelta.h"
#include "QmlValues.h"
#include "TrustedAppsRecord.h"
#include "UserDefaults.h"

#include <QStringList>

#include <algorithm>

#include <utility>

namespace qm {

AppTrust::AppTrust(std::shared_ptr<UserDefaults> defaults, const ShownGrants *shown, QObject *parent)
    : QObject(parent), m_defaults(std::move(defaults)), m_shown(shown)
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

void AppTrust::load()
{
    m_recordUnread = false;
    loadTrustedApps();
    loadFullyTrusted();
    loadMissingTrustedLastScan();
    loadSecurityTrustedApps();
    if (m_recordUnread)
        emit recordUnread(QStringLiteral("The settings\u2019 record of trusted apps (\u201C%1\u201D) could not be read, "
                                         "so no app is trusted by it; the next trust mark replaces it.")
                              .arg(trustedAppsKey));
}

void AppTrust::loadTrustedApps()
{
    const auto data = m_defaults->dataForKey(trustedAppsKey);
    if (!data)
        return;
    if (auto record = TrustedAppsRecord::read(*data)) {
        m_trustedApps = std::move(record->snapshots);
    } else {
        // Not even a record: nothing in it can be read, nor kept beside a mark.
        m_recordUnread = true;
    }
}

std::optional<QSet<QString>> AppTrust::loadTexts(const QString &key)
{
    // What is no text is skipped, and kept in the file by every save.
    const auto texts = m_defaults->textsForKey(key);
    if (!texts)
        return std::nullopt;
    return QSet<QString>(texts->texts.cbegin(), texts->texts.cend());
}

void AppTrust::loadFullyTrusted()
{
    if (const auto keys = loadTexts(fullyTrustedAppsKey))
        setFullyTrustedAppKeys(*keys);
}

void AppTrust::loadMissingTrustedLastScan()
{
    if (const auto missing = loadTexts(missingTrustedLastScanKey))
        m_missingTrustedLastScan = *missing;
}

std::optional<QString> AppTrust::saveTrustedApps(const QHash<QString, QSet<QString>> &before)
{
    const auto delta = KeyedDelta<QSet<QString>>::between(before, m_trustedApps);
    const std::optional<QString> failure = m_defaults->update(trustedAppsKey, [delta](const QVariant &stored) {
        // Stored data that is no record holds no snapshots to keep; the
        // members of one that it cannot read are kept as they were.
        TrustedAppsRecord::Record record;
        if (stored.metaType().id() == QMetaType::QByteArray)
            record = TrustedAppsRecord::read(stored.toByteArray()).value_or(TrustedAppsRecord::Record());
        delta.applyTo(record.snapshots);
        return QVariant(TrustedAppsRecord::encode(record));
    });
    if (m_defaults->isReadOnly())
        return failure;
    // What the settings keep now; a change they refused is no longer there.
    if (const auto data = m_defaults->dataForKey(trustedAppsKey)) {
        if (auto snapshots = TrustedAppsRecord::decode(*data))
            m_trustedApps = std::move(*snapshots);
    } else {
        m_trustedApps.clear();
    }
    return failure;
}

void AppTrust::saveFullyTrusted(const QSet<QString> &before)
{
    setFullyTrustedAppKeys(writeStringSet(fullyTrustedAppsKey, before, m_fullyTrustedAppKeys));
}

void AppTrust::rebuildTrustCache()
{
    recordMissingTrustedApps();
    rebuildTrustedAppKeys();
}

void AppTrust::followUnchangedScan()
{
    if (recordMissingTrustedApps())
        rebuildTrustedAppKeys();
}

bool AppTrust::recordMissingTrustedApps()
{
    if (m_trustedApps.isEmpty() && m_missingTrustedLastScan.isEmpty()) {
        // Nobody trusted: a kept index would only hold an old scan in memory.
        m_scannedByApp = {};
        return false;
    }

    QSet<QString> missingTrusted;
    const ScannedByApp &index = scannedByApp();
    for (auto app = m_trustedApps.cbegin(); app != m_trustedApps.cend(); ++app) {
        const auto found = index.byApp.constFind(app.key());
        if (found == index.byApp.cend() || m_fullyTrustedAppKeys.contains(app.key()))
            continue;
        if (std::any_of(found->cbegin(), found->cend(),
                        [&](qsizetype i) { return m_shown->isMissingAppOrFile(index.scanned.at(i)); }))
            missingTrusted.insert(app.key());
    }

    // Missing in two applied scans running: the trust ends.
    const QHash<QString, QSet<QString>> before = m_trustedApps;
    bool untrusted = false;
    for (const QString &key : std::as_const(missingTrusted)) {
        if (m_missingTrustedLastScan.contains(key)) {
            m_trustedApps.remove(key);
            untrusted = true;
        }
    }
    if (untrusted)
        emit settingsWritten(saveTrustedApps(before));

    if (missingTrusted != m_missingTrustedLastScan)
        m_missingTrustedLastScan = writeStringSet(missingTrustedLastScanKey, m_missingTrustedLastScan, missingTrusted);
    return untrusted;
}

const AppTrust::ScannedByApp &AppTrust::scannedByApp()
{
    const QList<Grant> &scanned = m_shown->scannedGrants();
    // A list shared with the one kept was not changed since: changing either
    // would have parted them.
    if (!m_scannedByApp.scanned.isSharedWith(scanned))
        m_scannedByApp = {scanned, {}};
    // Only the trusted apps are looked up, a few among thousands, and each
    // once a scan: an app trusted since is added, one no longer trusted stays.
    QSet<QString> wanted;
    for (auto app = m_trustedApps.cbegin(); app != m_trustedApps.cend(); ++app) {
        if (!m_scannedByApp.byApp.contains(app.key()))
            wanted.insert(app.key());
    }
    if (wanted.isEmpty())
        return m_scannedByApp;
    QHash<QString, QList<qsizetype>> &byApp = m_scannedByApp.byApp;
    for (const QString &app : std::as_const(wanted))
        byApp.insert(app, {});
    // One app, as after a click on Trust: compared, not hashed.
    const QString *only = wanted.size() == 1 ? &*wanted.cbegin() : nullptr;
    for (qsizetype i = 0; i < scanned.size(); ++i) {
        const Grant &grant = scanned.at(i);
        const QString app = grant.app.bestIdentifier();
        if (only ? app != *only : !wanted.contains(app))
            continue;
        QList<qsizetype> &seen = byApp[app];
        if (std::none_of(seen.cbegin(), seen.cend(),
                         [&](qsizetype j) { return scanned.at(j).app.path == grant.app.path; }))
            seen.append(i);
    }
    return m_scannedByApp;
}

void AppTrust::rebuildTrustedAppKeys()
{
    if (m_trustedApps.isEmpty()) {
        if (!m_trustedAppKeys.isEmpty())
            setTrustedAppKeys({});
        return;
    }

    // Only the trusted apps' grants matter: a few apps among thousands.
    QHash<QString, QSet<QString>> current;
    for (const Grant &grant : m_shown->grantedGrants()) {
        QString app = grant.app.bestIdentifier();
        if (m_trustedApps.contains(app))
            current[std::move(app)].insert(grant.journalKey());
    }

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

void AppTrust::toggleTrust(const QString &appKey)
{
    const QHash<QString, QSet<QString>> before = m_trustedApps;
    if (m_trustedAppKeys.contains(appKey)) {
        m_trustedApps.remove(appKey);
    } else {
        QSet<QString> snapshot;
        for (const Grant &grant : m_shown->grantedGrants()) {
            if (grant.app.bestIdentifier() == appKey)
                snapshot.insert(grant.journalKey());
        }
        if (snapshot.isEmpty())
            return;
        m_trustedApps.insert(appKey, snapshot);
        // Its grants indexed now, by the click that trusts it, not by the next scan.
        scannedByApp();
    }
    // A click is no look at the disk: only applied scans count as missing.
    saveTrustedAppsAndKeys(before, appKey);
}

void AppTrust::saveTrustedAppsAndKeys(const QHash<QString, QSet<QString>> &before, const QString &appKey)
{
    const QHash<QString, QSet<QString>> changed = m_trustedApps;
    std::optional<QString> failure = saveTrustedApps(before);
    // A trust the settings could not keep (they would grow past their limit)
    // is said by the app's name, not dropped unseen.
    if (failure && changed.contains(appKey) && !m_trustedApps.contains(appKey))
        failure = QStringLiteral("\u201C%1\u201D was not trusted: %2").arg(displayName(appKey), *failure);
    emit settingsWritten(failure);
    if (m_trustedApps != changed) {
        // Another running copy changed other apps' trust meanwhile, or the
        // change was refused.
        rebuildTrustedAppKeys();
        return;
    }
    // The other apps' snapshots and grants are as the last rebuild found
    // them, and a new snapshot holds every grant its app has.
    QSet<QString> keys = m_trustedAppKeys;
    if (m_trustedApps.contains(appKey))
        keys.insert(appKey);
    else
        keys.remove(appKey);
    setTrustedAppKeys(keys);
}

QString AppTrust::displayName(const QString &appKey) const
{
    for (const Grant &grant : m_shown->grantedGrants()) {
        if (grant.app.bestIdentifier() == appKey)
            return grant.app.bestDisplayName();
    }
    return appKey;
}

void AppTrust::toggleFullyTrust(const QString &appKey)
{
    const QSet<QString> before = m_fullyTrustedAppKeys;
    QSet<QString> fully = before;
    if (!fully.contains(appKey)) {
        fully.insert(appKey);
        setFullyTrustedAppKeys(fully);
        const QHash<QString, QSet<QString>> snapshotsBefore = m_trustedApps;
        m_trustedApps.remove(appKey);
        saveTrustedAppsAndKeys(snapshotsBefore, appKey);
    } else {
        fully.remove(appKey);
        setFullyTrustedAppKeys(fully);
    }
    saveFullyTrusted(before);
}

void AppTrust::removeFullyTrust(const QString &appKey)
{
    if (!m_fullyTrustedAppKeys.contains(appKey))
        return;
    const QSet<QString> before = m_fullyTrustedAppKeys;
    QSet<QString> fully = before;
    fully.remove(appKey);
    setFullyTrustedAppKeys(fully);
    saveFullyTrusted(before);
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

QSet<QString> AppTrust::writeStringSet(const QString &key, const QSet<QString> &before, const QSet<QString> &after)
{
    auto updated = m_defaults->updateStringSet(key, before, after);
    emit settingsWritten(updated.failure);
    return std::move(updated.values);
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
    if (const auto marks = loadTexts(securityTrustedAppsKey))
        setSecurityTrustedApps(*marks);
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
    const QSet<QString> before = m_securityTrustedApps;
    QSet<QString> marks = before;
    if (!marks.remove(securityKey))
        marks.insert(securityKey);
    // Laid over what other running copies stored, whose marks show from now on.
    setSecurityTrustedApps(writeStringSet(securityTrustedAppsKey, before, marks));
}

} // namespace qm
