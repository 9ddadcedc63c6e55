#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QDBusMessage;

namespace qm {

enum class NotificationOption {
    alert = 0x1,
    sound = 0x2,
    badge = 0x4,
};
Q_DECLARE_FLAGS(NotificationOptions, NotificationOption)

// One notice to show at once. The body is plain text: a service whose server
// reads markup escapes it.
struct NotificationRequest {
    QString identifier; // the caller's name for it; the desktop server numbers notices itself
    QString title;
    QString body;
    bool playSound = false;
    QVariantMap userInfo;

    bool operator==(const NotificationRequest &) const = default;
};

// The system's user-notification centre. Every failure is silent: a refused
// or missing centre simply shows nothing.
class NotificationService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NotificationService() override = default;

    // Asks to be allowed to show notices; the answer is not reported.
    virtual void requestAuthorization(NotificationOptions options) = 0;
    // Hands the notice to the centre and returns without waiting for it.
    virtual void post(const NotificationRequest &request) = 0;

signals:
    // The user opened one of the notices this service posted.
    void activated(const QVariantMap &userInfo);
};

// A centre that shows nothing, so nothing is ever opened.
class SilentNotificationService final : public NotificationService {
    Q_OBJECT
public:
    using NotificationService::NotificationService;
    void requestAuthorization(NotificationOptions) override {}
    void post(const NotificationRequest &) override {}
};

// Notices through the desktop's notification server on the session bus.
// Nothing here waits on the server: a missing bus, a missing server or one
// that never answers costs the caller nothing.
class DBusNotificationService final : public NotificationService {
    Q_OBJECT
public:
    // Without a connection the session bus is opened on first use, so
    // creating the service touches no bus.
    explicit DBusNotificationService(std::optional<QDBusConnection> connection = std::nullopt,
                                     QString applicationName = QStringLiteral("Quillmere"),
                                     QObject *parent = nullptr);

    void requestAuthorization(NotificationOptions options) override;
    void post(const NotificationRequest &request) override;

private slots:
    void onActionInvoked(uint id, const QString &actionKey, const QDBusMessage &message);
    void onNotificationClosed(uint id, uint reason, const QDBusMessage &message);

private:
    // Ids are only unique per server, so a notice is known by the unique bus
    // name of the server that answered and the id it gave.
    struct NoticeKey {
        QString server;
        uint id = 0;
        bool operator==(const NoticeKey &) const = default;
    };
    friend size_t qHash(const NoticeKey &key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.server, key.id);
    }

    bool ensureConnected();
    void sendNotify(const NotificationRequest &request, bool bodyMarkup);

    std::optional<QDBusConnection> m_connection;
    QString m_applicationName;
    bool m_listening = false;
    QHash<NoticeKey, QVariantMap> m_open;
};

std::shared_ptr<NotificationService> defaultNotificationService();

} // namespace qm

Q_DECLARE_OPERATORS_FOR_FLAGS(qm::NotificationOptions)
