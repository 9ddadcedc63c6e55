/*
 * Hands new-grant notices to a notification service and carries clicks on them back to two
 * callbacks. notifyNewGrant() puts the grant key into the request's user info, and
 * handleResponse() reads it back under the same name. Both callbacks are guarded by one mutex,
 * since a click may arrive on another thread than the one that sets them. Without a service,
 * configuring and posting do nothing.
 */
#include "NotificationManager.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QUuid>

namespace qm {

NotificationManager::NotificationManager(std::shared_ptr<NotificationService> service, QObject *parent)
    : QObject(parent), m_service(std::move(service))
{
}

void NotificationManager::setOnOpen(OpenHandler handler)
{
    QMutexLocker lock(&m_mutex);
    m_onOpen = std::move(handler);
}

NotificationManager::OpenHandler NotificationManager::onOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_onOpen;
}

void NotificationManager::setActivateApplication(std::function<void()> activate)
{
    QMutexLocker lock(&m_mutex);
    m_activate = std::move(activate);
}

void NotificationManager::configure()
{
    if (!m_service)
        return;
    // The direct connection runs handleResponse() on the thread that emits the signal. The unique
    // flag keeps a second configure() from connecting again, which would handle each click twice.
    connect(m_service.get(), &NotificationService::activated, this, &NotificationManager::handleResponse,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    m_service->requestAuthorization(NotificationOption::alert | NotificationOption::sound);
}

QString NotificationManager::newGrantTitle()
{
    return QStringLiteral("New permission");
}

QString NotificationManager::newGrantBody(const QString &appName, const QString &permission)
{
    return appName + QStringLiteral(" was granted ") + permission + QLatin1Char('.');
}

void NotificationManager::notifyNewGrant(const QString &appName, const QString &permission, const QString &grantKey)
{
    if (!m_service)
        return;
    NotificationRequest request;
    // A fresh identifier per notice, so no notice replaces another.
    request.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    request.title = newGrantTitle();
    request.body = newGrantBody(appName, permission);
    request.playSound = true;
    request.userInfo.insert(grantKeyName, grantKey);
    m_service->post(request);
}

void NotificationManager::handleResponse(const QVariantMap &userInfo)
{
    const QVariant key = userInfo.value(grantKeyName);
    // A missing key yields an invalid variant, which fails this test like any value that is not a
    // string.
    if (key.typeId() == QMetaType::QString) {
        // Copied out so the handler runs without the lock held.
        if (const OpenHandler handler = onOpen())
            handler(key.toString());
    }
    // Whatever the key, the click brings the window forward, after the
    // handler and on this object's (the main) thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            std::function<void()> activate;
            {
                // The lock ends with this block, so the callback may itself call
                // setActivateApplication() without a deadlock.
                QMutexLocker lock(&m_mutex);
                activate = m_activate;
            }
            if (activate)
                activate();
        },
        Qt::QueuedConnection);
}

} // namespace qm
