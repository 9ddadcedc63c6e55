#include "AppTrust.h"

#include "ShownGrants.h"

#include "KeyedDelta.h"
#include "QmlValues.h"
#include "TrustedAppsRecord.h"
#include "TaskRunner.h"
#include "UserDefaults.h"

#include <QStringList>

#include <algorithm>

#include <utility>

namespace qm {

// What a save of the trust record found: the snapshots the file keeps
// after it (none while read-only: then this copy's own stand).
struct AppTrust::SnapshotsSaved {
    SaveOutcome written;
    std::optional<QHash<QString, QSet<QString>>> stored;
};

AppTrust::AppTrust(std::shared_ptr<SettingsSaver> saver, const ShownGrants *shown, QObject *parent)
    : QObject(parent), m_saver(std::move(saver)), m_retry(this, [this] { retry(); }), m_shown(shown)
{
}

bool AppTrust::isSaved() const
{
    return m_snapshotsQueue.isEmpty()
        && std::all_of(m_setQueues.cbegin(), m_setQueues.cend(), [](const Queue<bool> &q) { return q.isEmpty(); });
}

bool AppTrust::isSavingNow() const
{
    return m_snapshotsQueue.saving
        || std::any_of(m_setQueues.cbegin(), m_setQueues.cend(), [](const Queue<bool> &q) { return bool(q.saving); });
}

void AppTrust::noteSaved(const SaveOutcome &written)
{
    // A save of one list ends no pause that another still waits for.
    const auto waitsForRetry = [](const auto &q) { return !q.saving && !q.waiting.isEmpty(); };
    const bool othersWait = waitsForRetry(m_snapshotsQueue)
        || std::any_of(m_setQueues.cbegin(), m_setQueues.cend(), waitsForRetry);
    if (written.kept() || !othersWait) {
        m_retry.after(written);
    } else if (written.written()) {
        // The file takes writes again: what waits goes now.
        m_retry.stop();
        retry();
    }
}

void AppTrust::retry()
{
    // What waits in each queue is saved again; nothing changes anew.
    if (!m_snapshotsQueue.saving && !m_snapshotsQueue.waiting.isEmpty())
        sendTrustedApps();
    const QStringList keys = m_setQueues.keys();
    for (const QString &key : keys) {
        const Queue<bool> &q = m_setQueues[key];
        if (!q.saving && !q.waiting.isEmpty())
            sendStringSet(key, takerFor(key));
    }
}

void AppTrust::saveBeforeQuit(const QDeadlineTimer &deadline)
{
    if (m_retry.quitTriesNow(deadline, !isSaved() && !isSavingNow()))
        retry();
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
    const auto data = m_saver->atStart().dataForKey(trustedAppsKey);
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
    const auto texts = m_saver->atStart().textsForKey(key);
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

void AppTrust::saveTrustedApps(const QHash<QString, QSet<QString>> &before, const QString &appKey)
{
    Queue<QSet<QString>> &q = m_snapshotsQueue;
    q.waiting = q.waiting.then(KeyedDelta<QSet<QString>>::between(before, m_trustedApps));
    if (!appKey.isEmpty()) {
        if (m_trustedApps.contains(appKey))
            m_trustingApps.insert(appKey);
        else
            m_trustingApps.remove(appKey);
    }
    if (!q.saving)
        sendTrustedApps();
}

void AppTrust::sendTrustedApps()
{
    Queue<QSet<QString>> &q = m_snapshotsQueue;
    q.saving = std::exchange(q.waiting, {});
    m_trustingAppsSaving = std::exchange(m_trustingApps, {});
    m_saver->save(
        this,
        [delta = *q.saving, wait = m_retry.lockWait()](UserDefaults &store) {
            store.setLockWait(wait);
            SnapshotsSaved saved;
            const auto failure = store.update(trustedAppsKey, [delta](const QVariant &stored) {
                // Stored data that is no record holds no snapshots to keep; the
                // members of one that it cannot read are kept as they were.
                TrustedAppsRecord::Record record;
                if (stored.metaType().id() == QMetaType::QByteArray)
                    record = TrustedAppsRecord::read(stored.toByteArray()).value_or(TrustedAppsRecord::Record());
                delta.applyTo(record.snapshots);
                return QVariant(TrustedAppsRecord::encode(record));
            });
            saved.written = SettingsWrite::after(store, failure);
            if (store.isReadOnly())
                return saved;
            // What the settings keep now; a change they refused is no longer there.
            saved.stored.emplace();
            if (const auto data = store.dataForKey(trustedAppsKey)) {
                if (auto snapshots = TrustedAppsRecord::decode(*data))
                    *saved.stored = std::move(*snapshots);
            }
            return saved;
        },
        [](AppTrust &self, TaskResult<SnapshotsSaved> result) {
            self.trustedAppsSaved(result ? std::move(*result) : SnapshotsSaved{SettingsWrite::thrown(result.error()), {}});
        });
}

void AppTrust::trustedAppsSaved(SnapshotsSaved saved)
{
    Queue<QSet<QString>> &q = m_snapshotsQueue;
    q.handedBack(saved.written);
    QSet<QString> trusting = std::exchange(m_trustingAppsSaving, {});
    if (saved.written.kept()) {
        m_trustingApps.unite(trusting);
    } else if (!saved.written.written() && saved.stored) {
        // A trust the settings could not keep (they would grow past their
        // limit) is said by the app's name, not dropped unseen.
        QStringList refused;
        for (const QString &app : std::as_const(trusting)) {
            if (!saved.stored->contains(app))
                refused.append(app);
        }
        refused.sort();
        if (!refused.isEmpty())
            saved.written.detail =
                QStringLiteral("\u201C%1\u201D was not trusted: %2").arg(displayName(refused.first()), saved.written.detail);
    }
    // What came while it was saved goes next; what failed waits for the pause.
    if (!saved.written.kept() && !q.waiting.isEmpty())
        sendTrustedApps();
    noteSaved(saved.written);
    emit settingsWritten(saved.written);
    // A later save lays later changes over this one: the last takes the file's.
    if (!q.isEmpty() || !saved.stored || *saved.stored == m_trustedApps)
        return;
    // Another running copy changed other apps' trust meanwhile, or the
    // change was refused.
    m_trustedApps = std::move(*saved.stored);
    rebuildTrustedAppKeys();
}

void AppTrust::saveFullyTrusted(const QSet<QString> &before)
{
    saveStringSet(fullyTrustedAppsKey, before, m_fullyTrustedAppKeys, &AppTrust::setFullyTrustedAppKeys);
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
        saveTrustedApps(before);

    if (missingTrusted != m_missingTrustedLastScan) {
        const QSet<QString> missingBefore = std::exchange(m_missingTrustedLastScan, missingTrusted);
        saveStringSet(missingTrustedLastScanKey, missingBefore, missingTrusted, &AppTrust::setMissingTrustedLastScan);
    }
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
    const auto addAtNewPath = [&scanned](QList<qsizetype> &seen, qsizetype i) {
        if (std::none_of(seen.cbegin(), seen.cend(),
                         [&](qsizetype j) { return scanned.at(j).app.path == scanned.at(i).app.path; }))
            seen.append(i);
    };
    // The scanned grants are the displayed ones: each app's are looked up
    // where they stand.
    if (m_shown->displayGrants().isSharedWith(scanned)) {
        const GrantsByApp &places = m_shown->grantsByApp();
        for (const QString &app : std::as_const(wanted)) {
            QList<qsizetype> &seen = byApp[app];
            for (const qsizetype i : places.placesOf(app))
                addAtNewPath(seen, i);
        }
        return m_scannedByApp;
    }
    // One app, as after a click on Trust: compared, not hashed.
    const QString *only = wanted.size() == 1 ? &*wanted.cbegin() : nullptr;
    for (qsizetype i = 0; i < scanned.size(); ++i) {
        const Grant &grant = scanned.at(i);
        if (only ? !grant.app.hasIdentifier(*only) : !wanted.contains(grant.app.bestIdentifier()))
            continue;
        addAtNewPath(byApp[grant.app.bestIdentifier()], i);
    }
    return m_scannedByApp;
}

QSet<QString> AppTrust::grantedKeysOf(const QString &appKey) const
{
    QSet<QString> keys;
    const QList<Grant> &shown = m_shown->displayGrants();
    for (const qsizetype place : m_shown->grantsByApp().placesOf(appKey)) {
        const Grant &grant = shown.at(place);
        if (grant.isGranted())
            keys.insert(grant.journalKey());
    }
    return keys;
}

void AppTrust::rebuildTrustedAppKeys()
{
    if (m_trustedApps.isEmpty()) {
        if (!m_trustedAppKeys.isEmpty())
            setTrustedAppKeys({});
        return;
    }

    // Only the trusted apps' grants matter: a few apps among thousands.
    QSet<QString> trusted;
    for (auto it = m_trustedApps.cbegin(); it != m_trustedApps.cend(); ++it) {
        const QSet<QString> now = grantedKeysOf(it.key());
        if (!now.isEmpty() && it.value().contains(now))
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
        QSet<QString> snapshot = grantedKeysOf(appKey);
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
    // The other apps' snapshots and grants are as the last rebuild found
    // them, and a new snapshot holds every grant its app has: shown at once.
    QSet<QString> keys = m_trustedAppKeys;
    if (m_trustedApps.contains(appKey))
        keys.insert(appKey);
    else
        keys.remove(appKey);
    setTrustedAppKeys(keys);
    saveTrustedApps(before, appKey);
}

QString AppTrust::displayName(const QString &appKey) const
{
    const QList<Grant> &shown = m_shown->displayGrants();
    for (const qsizetype place : m_shown->grantsByApp().placesOf(appKey)) {
        if (shown.at(place).isGranted())
            return shown.at(place).app.bestDisplayName();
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

AppTrust::TakeSet AppTrust::takerFor(const QString &key)
{
    if (key == fullyTrustedAppsKey)
        return &AppTrust::setFullyTrustedAppKeys;
    if (key == missingTrustedLastScanKey)
        return &AppTrust::setMissingTrustedLastScan;
    return &AppTrust::setSecurityTrustedApps;
}

void AppTrust::saveStringSet(const QString &key, const QSet<QString> &before, const QSet<QString> &after, TakeSet take)
{
    Queue<bool> &q = m_setQueues[key];
    q.waiting = q.waiting.then(KeyedDelta<bool>::betweenSets(before, after));
    if (!q.saving)
        sendStringSet(key, take);
}

void AppTrust::sendStringSet(const QString &key, TakeSet take)
{
    struct Saved {
        SaveOutcome written;
        // None while read-only: this copy's own set stands.
        std::optional<QSet<QString>> stored;
    };
    Queue<bool> &q = m_setQueues[key];
    q.saving = std::exchange(q.waiting, {});
    m_saver->save(
        this,
        [key, delta = *q.saving, wait = m_retry.lockWait()](UserDefaults &store) {
            store.setLockWait(wait);
            auto updated = store.updateStringSet(key, delta);
            Saved saved{SettingsWrite::after(store, updated.failure), std::nullopt};
            if (!store.isReadOnly())
                saved.stored = std::move(updated.values);
            return saved;
        },
        [key, take](AppTrust &self, TaskResult<Saved> result) {
            const SaveOutcome written = result ? result->written : SettingsWrite::thrown(result.error());
            Queue<bool> &q = self.m_setQueues[key];
            q.handedBack(written);
            if (!written.kept() && !q.waiting.isEmpty())
                self.sendStringSet(key, take);
            self.noteSaved(written);
            emit self.settingsWritten(written);
            // The set as the file keeps it, other copies' marks included, once
            // no later change of it is still to be saved.
            if (q.isEmpty() && result && result->stored)
                (self.*take)(*result->stored);
        });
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
    // Laid over what other running copies stored, whose marks show once saved.
    setSecurityTrustedApps(marks);
    saveStringSet(securityTrustedAppsKey, before, marks, &AppTrust::setSecurityTrustedApps);
}

} // namespace qm
