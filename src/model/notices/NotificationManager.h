#pragma once

#include "NotificationService.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace qm {

// The app's one contact with the notification centre: asks to post alerts,
// posts the new-grant notice and reports a click on one to its owner.
class NotificationManager final : public QObject {
    Q_OBJECT
public:
    using OpenHandler = std::function<void(QString)>;

    // Creating the manager touches no notification centre.
    explicit NotificationManager(std::shared_ptr<NotificationService> service = defaultNotificationService(),
                                 QObject *parent = nullptr);

    // Called with the grant key of a clicked notice, on whichever thread the
    // centre reports the click: the handler hands its work on itself.
    void setOnOpen(OpenHandler handler);
    OpenHandler onOpen() const;

    // Brings the app's window to the front; the owner supplies it because
    // the window belongs to the GUI, not to this class.
    void setActivateApplication(std::function<void()> activate);

    // Listens for clicks and asks for alerts with sound; the answer is ignored.
    void configure();
    void notifyNewGrant(const QString &appName, const QString &permission, const QString &grantKey);

    // A click on a notice with the user info it was posted with.
    void handleResponse(const QVariantMap &userInfo);

    static QString newGrantTitle();
    static QString newGrantBody(const QString &appName, const QString &permission);
    static inline const QString grantKeyName = QStringLiteral("grantKey");

private:
    std::shared_ptr<NotificationService> m_service;
    mutable QMutex m_mutex;
    OpenHandler m_onOpen;
    std::function<void()> m_activate;
};

} // namespace qm
