#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace qm {

class AppSettings;
class AppTrust;
class NotificationManager;
class ShownScan;
struct PreparedScan;

// The notices of new grants: the journal keys each store held when last
// read, which tell a new grant from one seen before, the notice posted for
// each new one, and a click on a notice, which chooses its grant.
class NewGrantNotices : public QObject {
    Q_OBJECT

public:
    // What it reads: the shown scan, whether the user wants notices, and the
    // fully trusted apps, which are never announced.
    struct Sources {
        const ShownScan *scan = nullptr;
        const AppSettings *settings = nullptr;
        const AppTrust *trust = nullptr;
    };

    NewGrantNotices(std::shared_ptr<NotificationManager> notifications, Sources sources, QObject *parent = nullptr);

    // Asks for alerts and listens for clicks.
    void start();
    // How a click on a notice brings the window to the front.
    void setActivateWindow(std::function<void()> activate);

    // The journal keys of every store, as the last applied scan left them.
    QSet<QString> knownGrantKeys() const;
    // Posts a notice of a made-up grant, so the user sees what one looks like.
    Q_INVOKABLE void sendTestNotification();
    // Chooses the displayed grant with this journal key.
    void selectGrant(const QString &journalKey);

    // A changed scan was applied: announces its new grants (the first scan
    // only records what it finds).
    void noteScan(const PreparedScan &scan);
    // The first scan was given up before it read anything: the next one that
    // reads still only records.
    void forgetFirstScan();

signals:
    // A click on a notice is about this grant: it becomes the selected one.
    void grantChosen(const QString &grantID);

private:
    bool isKnownGrantKey(const QString &key, const QString &source) const;

    std::shared_ptr<NotificationManager> m_notifications;
    Sources m_sources;
    // Journal keys by the store they came from. A key is known in any store:
    // a grant that moved to another store is not new.
    QHash<QString, QSet<QString>> m_knownBySource;
    // Stores that have failed in every applied scan since launch: their first
    // read only records its keys, as the first scan does.
    QSet<QString> m_neverReadSources;
    bool m_watchInitialized = false;
};

} // namespace qm
