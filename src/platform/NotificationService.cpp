#include "NotificationService.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>

namespace qm {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action a server invokes when the notice itself is clicked.
const QString kDefaultAction = QStringLiteral("default");

QDBusMessage notificationsCall(const QString &method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

} // namespace

DBusNotificationService::DBusNotificationService(std::optional<QDBusConnection> connection,
                                                 QString applicationName, QObject *parent)
    : NotificationService(parent)
    , m_connection(std::move(connection))
    , m_applicationName(std::move(applicationName))
{
}

bool DBusNotificationService::ensureConnected()
{
    if (!m_connection)
        m_connection = QDBusConnection::sessionBus();
    if (!m_connection->isConnected())
        return false;
    if (!m_listening) {
        // No sender filter in the match rule: that would make Qt look up the
        // name's owner synchronously. Each signal's sender is checked instead.
        const bool invoked = m_connection->connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                                   SLOT(onActionInvoked(uint, QString, QDBusMessage)));
        const bool closed = m_connection->connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"),
                                                  this, SLOT(onNotificationClosed(uint, uint, QDBusMessage)));
        m_listening = invoked && closed;
    }
    return true;
}

void DBusNotificationService::requestAuthorization(NotificationOptions)
{
    // The desktop asks the user nothing before a notice is shown; start
    // listening for clicks so that the first notice can be opened.
    ensureConnected();
}

void DBusNotificationService::post(const NotificationRequest &request)
{
    if (!ensureConnected())
        return;
    // Whether the server reads markup in the body is asked before every notice:
    // the server may have been replaced since the last one, and a stale answer
    // would let a crafted app name through as markup.
    auto *watcher = new QDBusPendingCallWatcher(m_connection->asyncCall(notificationsCall(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
            return;
        const QStringList capabilities = reply.arguments().constFirst().toStringList();
        sendNotify(request, capabilities.contains(QStringLiteral("body-markup")));
    });
}

void DBusNotificationService::sendNotify(const NotificationRequest &request, bool bodyMarkup)
{
    QVariantMap hints;
    if (request.playSound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);

    QDBusMessage call = notificationsCall(QStringLiteral("Notify"));
    call << m_applicationName
         << uint(0) // replace nothing: every notice stands on its own
         << QString() // no icon
         << request.title
         << (bodyMarkup ? request.body.toHtmlEscaped() : request.body)
         << QStringList{kDefaultAction, QStringLiteral("Open")}
         << hints
         << int(-1); // the server's own display time

    auto *watcher = new QDBusPendingCallWatcher(m_connection->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, userInfo = request.userInfo](QDBusPendingCallWatcher *pending) {
                pending->deleteLater();
                const QDBusMessage reply = pending->reply();
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
                    return;
                const QVariant id = reply.arguments().constFirst();
                if (id.typeId() != QMetaType::UInt || reply.service().isEmpty())
                    return;
                m_open.insert(NoticeKey{reply.service(), id.toUInt()}, userInfo);
            });
}

void DBusNotificationService::onActionInvoked(uint id, const QString &actionKey, const QDBusMessage &message)
{
    if (actionKey != kDefaultAction)
        return;
    // Servers broadcast these signals: only notices this service posted, as
    // answered by the server that owns them, count.
    const auto it = m_open.constFind(NoticeKey{message.service(), id});
    if (it == m_open.constEnd())
        return;
    const QVariantMap userInfo = *it;
    emit activated(userInfo);
}

void DBusNotificationService::onNotificationClosed(uint id, uint, const QDBusMessage &message)
{
    m_open.remove(NoticeKey{message.service(), id});
}

std::shared_ptr<NotificationService> defaultNotificationService()
{
    return std::make_shared<DBusNotificationService>();
}

} // namespace qm
