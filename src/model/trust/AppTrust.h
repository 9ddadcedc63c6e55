#pragma once

#include "Grant.h"
#include "InstalledApp.h"
#include "KeyedDelta.h"
#include "SettingsSaver.h"
#include "SettingsWrite.h"
#include "SharedGrant.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class ShownGrants;

// The user's trust in apps and where it is kept: the trust snapshots (for
// each trusted app, the journal keys of the permissions it held when the user
// trusted it), the fully trusted apps, the trusted apps the previous scan
// found missing, and the trusted keys derived from them; besides, the
// installed apps the user marked as trusted in App Security. The grants
// arrive through small functions; changes of the published sets and the
// outcome of every settings write leave as signals.
//
// Lives on the GUI thread. A change shows at once and is saved on the
// settings' thread (SettingsSaver), laid over what the file holds then; once
// the last save of a list is handed back, the list becomes what the file
// keeps: other running copies' marks show, and a change the settings
// refused goes back. This copy's changes of each list wait in its queue
// until a save lands them: one save of a list at a time takes what waits,
// and one that failed gives it back, joined with what came since, to be
// saved again (SaveRetry), and at quit.
class AppTrust : public QObject, public SavesStore {
    Q_OBJECT
    Q_PROPERTY(QStringList trustedAppKeys READ trustedAppKeysList NOTIFY trustedAppKeysChanged)
    Q_PROPERTY(QStringList fullyTrustedAppKeys READ fullyTrustedAppKeysList NOTIFY fullyTrustedAppKeysChanged)
    Q_PROPERTY(QStringList securityTrustedApps READ securityTrustedAppsList NOTIFY securityTrustedAppsChanged)

public:
    static inline const QString trustedAppsKey = QStringLiteral("trustedApps");
    static inline const QString fullyTrustedAppsKey = QStringLiteral("fullyTrustedApps");
    static inline const QString missingTrustedLastScanKey = QStringLiteral("missingTrustedLastScan");
    static inline const QString securityTrustedAppsKey = QStringLiteral("securityTrustedApps");

    // `shown`: the grants of the last applied scan, which the trust follows.
    AppTrust(std::shared_ptr<SettingsSaver> saver, const ShownGrants *shown, QObject *parent = nullptr);

    bool isSaved() const override;
    bool isSavingNow() const override;
    void saveBeforeQuit(const QDeadlineTimer &deadline) override;

    const QHash<QString, QSet<QString>> &trustedApps() const { return m_trustedApps; }
    const QSet<QString> &missingTrustedLastScan() const { return m_missingTrustedLastScan; }
    const QSet<QString> &trustedAppKeys() const { return m_trustedAppKeys; }
    const QSet<QString> &fullyTrustedAppKeys() const { return m_fullyTrustedAppKeys; }
    bool isTrusted(const QString &appKey) const;
    bool isFullyTrusted(const QString &appKey) const;

    // The stored lists, read at start; an absent or unreadable value leaves
    // its list as it is (empty at start) and is not written back. A list's
    // element (or a trust record's member) of a kind the app does not read is
    // skipped, the rest read; nothing is said of it, and every save keeps it
    // as it was read.
    void load();
    void loadTrustedApps();
    void loadFullyTrusted();
    void loadMissingTrustedLastScan();

    // After an applied scan: the missing look, then the trusted keys.
    void rebuildTrustCache();
    // After a scan that found the stores as they were: it still counts for
    // the two-scans rule.
    void followUnchangedScan();
    // The two-scans rule's look at missing trusted apps; only an applied scan
    // may run it. True when it ended some trust.
    bool recordMissingTrustedApps();
    void rebuildTrustedAppKeys();

    Q_INVOKABLE void toggleTrust(const QString &appKey);
    Q_INVOKABLE void toggleFullyTrust(const QString &appKey);
    Q_INVOKABLE void removeFullyTrust(const QString &appKey);

    // App Security's marks, by InstalledApp::securityKey.
    const QSet<QString> &securityTrustedApps() const { return m_securityTrustedApps; }
    void setSecurityTrustedApps(const QSet<QString> &keys);
    void loadSecurityTrustedApps();
    bool isSecurityTrusted(const InstalledApp &app) const;
    // An empty key marks nothing.
    Q_INVOKABLE void toggleSecurityTrust(const QString &securityKey);

signals:
    void trustedAppKeysChanged();
    void fullyTrustedAppKeysChanged();
    void securityTrustedAppsChanged();
    // Every write to the user defaults, once handed back.
    void settingsWritten(const qm::SaveOutcome &written);
    // The trust record could not be read at all: the next mark replaces it.
    void recordUnread(const QString &sentence);

private:
    void setTrustedAppKeys(const QSet<QString> &keys);
    // Shows this app's changed snapshot among the trusted keys at once, and
    // saves the change.
    void saveTrustedAppsAndKeys(const QHash<QString, QSet<QString>> &before, const QString &appKey);
    void setFullyTrustedAppKeys(const QSet<QString> &keys);
    // This copy's changes of one list not known to be in the file yet: those
    // waiting, and the batch the one save under way lays over the file.
    template <typename Value>
    struct Queue {
        KeyedDelta<Value> waiting;
        std::optional<KeyedDelta<Value>> saving;
        bool isEmpty() const { return waiting.isEmpty() && !saving; }
        // A save was handed back: a batch it did not write but may yet goes
        // back in front of what came since; one refused is forgotten.
        void handedBack(const SaveOutcome &written)
        {
            if (written.kept())
                waiting = saving->then(waiting);
            saving.reset();
        }
    };
    // Queues this copy's change since `before` and saves it unless a save of
    // the list runs. The last save handed back takes the stored list as its
    // own: other running copies' marks show from then on, and none of them is
    // undone. `appKey`: the app a click changed, named when its trust is refused.
    void saveTrustedApps(const QHash<QString, QSet<QString>> &before, const QString &appKey = QString());
    void sendTrustedApps();
    struct SnapshotsSaved;
    void trustedAppsSaved(SnapshotsSaved saved);
    // A save was handed back with `written`: the pause for a retry starts or ends.
    void noteSaved(const SaveOutcome &written);
    void retry();
    // The journal keys of the app's granted grants.
    QSet<QString> grantedKeysOf(const QString &appKey) const;
    // The app's name as its grants show it; its key when none is shown.
    QString displayName(const QString &appKey) const;
    void saveFullyTrusted(const QSet<QString> &before);
    using TakeSet = void (AppTrust::*)(const QSet<QString> &);
    void saveStringSet(const QString &key, const QSet<QString> &before, const QSet<QString> &after, TakeSet take);
    void sendStringSet(const QString &key, TakeSet take);
    // Where each list of texts is taken from the file once saved.
    static TakeSet takerFor(const QString &key);
    void setMissingTrustedLastScan(const QSet<QString> &keys) { m_missingTrustedLastScan = keys; }
    // The texts of a stored list; its other elements are skipped.
    std::optional<QSet<QString>> loadTexts(const QString &key);
    QStringList trustedAppKeysList() const;
    QStringList fullyTrustedAppKeysList() const;
    QStringList securityTrustedAppsList() const;

    // For each app trusted since `scanned` was indexed, where in it the first
    // grant at each path the app was found at stands (maybe nowhere): made
    // once for a scan and an app, so that neither the missing look nor a
    // tick goes through every grant again.
    struct ScannedByApp {
        QList<Grant> scanned;
        QHash<QString, QList<qsizetype>> byApp;
    };
    const ScannedByApp &scannedByApp();

    std::shared_ptr<SettingsSaver> m_saver;
    Queue<QSet<QString>> m_snapshotsQueue;
    // The apps the snapshots' queue trusts by a click, named if the settings refuse it.
    QSet<QString> m_trustingApps;
    QSet<QString> m_trustingAppsSaving;
    // The lists of texts' queues, by key.
    QHash<QString, Queue<bool>> m_setQueues;
    SaveRetry m_retry;
    const ShownGrants *m_shown;
    ScannedByApp m_scannedByApp;
    QHash<QString, QSet<QString>> m_trustedApps;
    QSet<QString> m_missingTrustedLastScan;
    QSet<QString> m_trustedAppKeys;
    QSet<QString> m_fullyTrustedAppKeys;
    QSet<QString> m_securityTrustedApps;
    // The trust record was no record at all.
    bool m_recordUnread = false;
};

} // namespace qm
