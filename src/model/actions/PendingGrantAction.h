#pragma once

#include "Grant.h"

#include <QObject>
#include <QString>

namespace qm {

// An action on one grant that waits for the user's confirmation.
struct PendingGrantAction {
    Q_GADGET
    // What the confirmation dialog shows.
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString confirmTitle READ confirmTitle CONSTANT)
    Q_PROPERTY(QString grantID READ grantID CONSTANT)

public:
    enum class Kind { resetPermission, moveToTrash };

    Kind kind = Kind::resetPermission;
    Grant grant;

    QString id() const;
    QString title() const;
    QString message() const;
    QString confirmTitle() const;
    QString grantID() const { return grant.id(); }

    bool operator==(const PendingGrantAction &) const = default;
};

} // namespace qm
