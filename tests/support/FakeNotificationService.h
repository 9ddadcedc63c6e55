#pragma once

#include "NotificationService.h"

#include <QList>

namespace qm::test {

// Records what is asked of the notification centre; click() plays the user
// opening a notice with the given user info.
class FakeNotificationService final : public NotificationService {
public:
    void requestAuthorization(NotificationOptions options) override { authorizationRequests.append(options); }
    void post(const NotificationRequest &request) override { posted.append(request); }
    void click(const QVariantMap &userInfo) { emit activated(userInfo); }

    QList<NotificationOptions> authorizationRequests;
    QList<NotificationRequest> posted;
};

} // namespace qm::test
