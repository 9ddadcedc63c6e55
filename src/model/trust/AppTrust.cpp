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

bool AppTrust::noteSaved(const QString &key, const SaveOutcome &written)
{
    const bool last = --m_saving[key] == 0;
    if (!last)
        return false;
    m_saving.remove(key);
    if (!written.kept())
        m_unsaved.remove(key);
    // A save of one list ends no pause that another still waits for.
    if (written.kept() || m_unsaved.isEmpty())
        m_retry.after(written);
    return true;
}

void AppTrust::retry()
{
    // Nothing changes anew: the settings lay what they still hold unsaved of
    // the key over the file.
    const auto again = [this](const QString &key) { return m_unsaved.contains(key) && !m_saving.contains(key); };
    if (again(trustedAppsKey))
        saveTrustedApps(m_trustedApps);
    if (again(fullyTrustedAppsKey))
        saveFullyTrusted(m_fullyTrustedAppKeys);
    if (again(missingTrustedLastScanKey))
        saveStringSet(missingTrustedLastScanKey, m_missingTrustedLastScan, m_missingTrustedLastScan,
                      &AppTrust::setMissingTrustedLastScan);
    if (again(securityTrustedAppsKey))
        saveStringSet(securityTrustedAppsKey, m_securityTrustedApps, m_securityTrustedApps,
                      &AppTrust::setSecurityTrustedApps);
}

void AppTrust::saveBeforeQuit(const QDeadlineTimer &deadline)
{
    if (m_retry.quitTriesNow(deadline, !m_unsaved.isEmpty() && m_saving.isEmpty()))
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
    const auto delta = KeyedDelta<QSet<QString>>::between(before, m_trustedApps);
    const bool trusting = !appKey.isEmpty() && m_trustedApps.contains(appKey);
    ++m_saving[trustedAppsKey];
    m_unsaved.insert(trustedAppsKey);
    m_saver->save(
        this,
        [delta, wait = m_retry.lockWait()](UserDefaults &store) {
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
        [appKey, trusting](AppTrust &self, TaskResult<SnapshotsSaved> result) {
            self.trustedAppsSaved(appKey, trusting,
                                  result ? std::move(*result) : SnapshotsSaved{SettingsWrite::thrown(result.error()), {}});
        });
}

void AppTrust::trustedAppsSaved(const QString &appKey, bool trusting, SnapshotsSaved saved)
{
    const bool last = noteSaved(trustedAppsKey, saved.written);
    // A trust the settings could not keep (they would grow past their limit)
    // is said by the app's name, not dropped unseen.
    if (!saved.written.written() && !saved.written.kept() && trusting && saved.stored && !saved.stored->contains(appKey))
        saved.written.detail =
            QStringLiteral("\u201C%1\u201D was not trusted: %2").arg(displayName(appKey), saved.written.detail);
    emit settingsWritten(saved.written);
    // Saves still to come lay later changes over this one: the last takes the file's.
    if (!last || !saved.stored || *saved.stored == m_trustedApps)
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
    // One app, as after a click on Trust: compared, not hashed.
    const QString *only = wanted.size() == 1 ? &*wanted.cbegin() : nullptr;
    for (qsizetype i = 0; i < scanned.size(); ++i) {
        const Grant &grant = scanned.at(i);
        if (only ? !grant.app.hasIdentifier(*only) : !wanted.contains(grant.app.bestIdentifier()))
            continue;
        const QString app = grant.app.bestIdentifier();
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
            if (grant.app.hasIdentifier(appKey))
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
    for (const Grant &grant : m_shown->grantedGrants()) {
        if (grant.app.hasIdentifier(appKey))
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

void AppTrust::saveStringSet(const QString &key, const QSet<QString> &before, const QSet<QString> &after, TakeSet take)
{
    struct Saved {
        SaveOutcome written;
        QSet<QString> stored;
    };
    ++m_saving[key];
    m_unsaved.insert(key);
    m_saver->save(
        this,
        [key, before, after, wait = m_retry.lockWait()](UserDefaults &store) {
            store.setLockWait(wait);
            auto updated = store.updateStringSet(key, before, after);
            return Saved{SettingsWrite::after(store, updated.failure), std::move(updated.values)};
        },
        [key, take](AppTrust &self, TaskResult<Saved> result) {
            const SaveOutcome written = result ? result->written : SettingsWrite::thrown(result.error());
            const bool last = self.noteSaved(key, written);
            emit self.settingsWritten(written);
            // The set as the file keeps it, other copies' marks included, once
            // no later change of it is still to be saved.
            if (last && result)
                (self.*take)(result->stored);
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
