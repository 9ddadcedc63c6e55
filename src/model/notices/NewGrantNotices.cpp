/*
 * Compares the journal keys of each applied scan with those kept from earlier ones and posts a
 * notice for a granted key that no store held before. noteScan() reads the old keys while it
 * announces and replaces them only at its end, so the order of its steps matters. A click travels
 * the other way: the notification manager calls the handler set in start(), which queues
 * selectGrant() on the GUI thread, and that emits grantChosen(). Without a notification manager
 * nothing is posted, yet the keys are still recorded.
 */
#include "NewGrantNotices.h"

#include "AppSettings.h"
#include "AppTrust.h"
#include "NotificationManager.h"
#include "PreparedScan.h"
#include "ShownScan.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace qm {

NewGrantNotices::NewGrantNotices(std::shared_ptr<NotificationManager> notifications, Sources sources, QObject *parent)
    : QObject(parent), m_notifications(std::move(notifications)), m_sources(sources)
{
}

void NewGrantNotices::start()
{
    if (!m_notifications)
        return;
    // The manager is shared and may outlive this object, so the handler it keeps must not hold a
    // bare pointer.
    QPointer<NewGrantNotices> weak(this);
    m_notifications->setOnOpen([weak](const QString &key) {
        // May arrive on any thread: select on the GUI thread, if we still exist.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, key] {
                if (weak)
                    weak->selectGrant(key);
            },
            Qt::QueuedConnection);
    });
    // The handler is set before this call connects the click signal, so the first click already
    // finds it.
    m_notifications->configure();
}

void NewGrantNotices::setActivateWindow(std::function<void()> activate)
{
    if (m_notifications)
        m_notifications->setActivateApplication(std::move(activate));
}

void NewGrantNotices::sendTestNotification()
{
    if (m_notifications)
        m_notifications->notifyNewGrant(QStringLiteral("Test App"), QStringLiteral("Camera"), QStringLiteral("test"));
}

void NewGrantNotices::selectGrant(const QString &journalKey)
{
    // A key that no displayed grant has emits nothing, as when the grant has gone since its notice
    // was posted.
    for (const Grant &grant : std::as_const(m_sources.scan->displayGrants())) {
        if (grant.journalKey() == journalKey) {
            emit grantChosen(grant.id());
            return;
        }
    }
}

void NewGrantNotices::noteScan(const PreparedScan &scan)
{
    // Known keys by the store they came from. A store that failed in this scan
    // keeps the keys it had, so its grants are not announced again as new
    // when it reads again.
    const GrantKeys &granted = scan.grantedKeys;
    const SharedGrants &grants = m_sources.scan->grantedGrants();
    const ScanResult &result = m_sources.scan->result();
    QHash<QString, QSet<QString>> currentBySource = granted.bySource;
    QSet<QString> failed(result.unreadSources.cbegin(), result.unreadSources.cend());
    for (const ScanIssue &issue : std::as_const(result.issues))
        failed.insert(issue.sourceDatabase);
    // A failed store that held {a, b} and now gives {a, c} ends with {a, b, c}.
    for (const QString &source : std::as_const(failed)) {
        const auto kept = m_knownBySource.constFind(source);
        if (kept != m_knownBySource.constEnd())
            currentBySource[source].unite(*kept);
    }

    if (!m_watchInitialized) {
        m_watchInitialized = true;
        m_neverReadSources = failed;
    } else if (m_notifications && m_sources.settings->notifyOnNewGrants()) {
        QSet<QString> notified;
        for (qsizetype i = 0; i < grants.size(); ++i) {
            // The two lists run in parallel: the key at i belongs to the grant at i, so they must
            // keep the same order and length.
            const QString &key = granted.keys.at(i);
            const Grant &grant = grants.at(i);
            if (isKnownGrantKey(key, grant.sourceDatabase))
                continue;
            // A store read for the first time holds what it always held.
            if (m_neverReadSources.contains(grant.sourceDatabase))
                continue;
            if (m_sources.trust->fullyTrustedAppKeys().contains(grant.app.bestIdentifier()))
                continue;
            if (notified.contains(key))
                continue;
            notified.insert(key);
            m_notifications->notifyNewGrant(grant.app.bestDisplayName(), grant.permission, key);
        }
    }
    // Intersecting can only remove, so a store leaves this set at its first scan without a
    // failure. It must follow the loop, which still needs the old set.
    m_neverReadSources.intersect(failed);
    m_knownBySource = std::move(currentBySource);
}

void NewGrantNotices::forgetFirstScan()
{
    // The recorded keys stay; the next noteScan() merely takes the recording branch again and
    // refills m_neverReadSources.
    m_watchInitialized = false;
}

bool NewGrantNotices::isKnownGrantKey(const QString &key, const QString &source) const
{
    // Its own store first: there nearly every key is found.
    const auto own = m_knownBySource.constFind(source);
    if (own != m_knownBySource.constEnd() && own->contains(key))
        return true;
    for (auto it = m_knownBySource.cbegin(); it != m_knownBySource.cend(); ++it) {
        if (it != own && it->contains(key))
            return true;
    }
    return false;
}

QSet<QString> NewGrantNotices::knownGrantKeys() const
{
    QSet<QString> keys;
    for (const QSet<QString> &ofStore : m_knownBySource)
        keys.unite(ofStore);
    return keys;
}

} // namespace qm
