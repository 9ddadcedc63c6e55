/*
 * Derives the confirmation dialog's texts and the action's id from the kind and the held grant on
 * each call, so nothing here can fall out of step with them.
 */
#include "PendingGrantAction.h"

namespace qm {

QString PendingGrantAction::id() const
{
    // The prefix keeps a reset and a move to Trash of the same grant apart.
    return (kind == Kind::resetPermission ? QStringLiteral("reset-") : QStringLiteral("trash-")) + grant.id();
}

QString PendingGrantAction::title() const
{
    return kind == Kind::resetPermission ? QStringLiteral("Disable this permission?") : QStringLiteral("Move to Trash?");
}

QString PendingGrantAction::message() const
{
    if (kind == Kind::resetPermission)
        return QStringLiteral("This revokes ") + grant.permission + QStringLiteral(" for ") + grant.app.bestDisplayName()
            + QStringLiteral(" using macOS's supported reset. The app will be asked again next time it needs it.");
    // The name alone can hide what goes: a client named "Documents" may be a whole folder.
    const QString where = grant.app.path ? QStringLiteral(" (\u201c") + *grant.app.path + QStringLiteral("\u201d)")
                                         : QString();
    // With a path this reads "This moves Foo (“/Applications/Foo.app”) to Trash."; without one the
    // brackets are left out too.
    return QStringLiteral("This moves ") + grant.app.bestDisplayName() + where
        + QStringLiteral(" to Trash. It does not directly edit TCC permission records.");
}

QString PendingGrantAction::confirmTitle() const
{
    return kind == Kind::resetPermission ? QStringLiteral("Disable") : QStringLiteral("Move to Trash");
}

} // namespace qm
