#pragma once

#include "Grant.h"

#include <QString>

namespace qm {

// An action on one grant that waits for the user's confirmation.
struct PendingGrantAction {
    enum class Kind { resetPermission, moveToTrash };

    Kind kind = Kind::resetPermission;
    Grant grant;

    QString id() const;
    QString title() const;
    QString message() const;
    QString confirmTitle() const;

    bool operator==(const PendingGrantAction &) const = default;
};

} // namespace qm
