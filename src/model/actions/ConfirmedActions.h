#pragma once

#include "ActionServices.h"
#include "Grant.h"
#include "PendingGrantAction.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace qm {

class Paths;
class GrantLookup;
class StatusMessage;
class TaskRunner;
class ToolRunner;
class Workspace;

// The actions that change the Mac and wait for the user's confirmation: a
// permission reset with tccutil and Move to Trash. A request names a displayed
// grant by its id and waits as the pending action, whose texts the
// confirmation shows, until it is performed or cancelled. Outcomes go to the
// status message; a change of the stores leaves as a signal.
class ConfirmedActions : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant pendingAction READ pendingActionVariant NOTIFY pendingActionChanged)
    // True from the start of a reset until its outcome is shown; the
    // confirmation stays open, waiting, meanwhile.
    Q_PROPERTY(bool isResetting READ isResetting NOTIFY isResettingChanged)
    // What the confirmation shows; empty texts while nothing waits.
    Q_PROPERTY(bool hasPendingAction READ hasPendingAction NOTIFY confirmationChanged)
    Q_PROPERTY(QString pendingTitle READ pendingTitle NOTIFY confirmationChanged)
    Q_PROPERTY(QString pendingMessage READ pendingMessage NOTIFY confirmationChanged)
    Q_PROPERTY(QString pendingConfirmTitle READ pendingConfirmTitle NOTIFY confirmationChanged)
    // The confirmed action is running; the confirmation waits for its outcome.
    Q_PROPERTY(bool pendingBusy READ pendingBusy NOTIFY confirmationChanged)

public:
    // The services other objects share too.
    struct Platform {
        std::shared_ptr<Workspace> workspace;
        // Whose home folder Move to Trash protects.
        std::shared_ptr<const Paths> paths;
        // Resets run here.
        std::shared_ptr<TaskRunner> workRunner;
        bool appStoreMode = false;
    };
    struct Sources {
        // Where a grant named by its id is found.
        const GrantLookup *grants = nullptr;
        StatusMessage *status = nullptr;
    };

    // What one tccutil run gave back: success, and what it said on standard error.
    struct ResetResult {
        bool ok = false;
        QString error;
        bool operator==(const ResetResult &) const = default;
    };

    ConfirmedActions(ActionServices services, Platform platform, Sources sources, QObject *parent = nullptr);

    const std::optional<PendingGrantAction> &pendingAction() const { return m_pendingAction; }
    bool isResetting() const { return m_isResetting; }
    bool hasPendingAction() const { return m_pendingAction.has_value(); }
    QString pendingTitle() const;
    QString pendingMessage() const;
    QString pendingConfirmTitle() const;
    bool pendingBusy() const;

    // The requests choose the grant and wait for performPendingAction.
    Q_INVOKABLE void requestResetPermission(const QString &grantID);
    Q_INVOKABLE void requestMoveToTrash(const QString &grantID);
    Q_INVOKABLE void performPendingAction();
    Q_INVOKABLE void cancelPendingAction();
    Q_INVOKABLE bool canResetPermission(const QString &grantID) const;
    // The same of a displayed grant in hand.
    bool canReset(const Grant &grant) const;
    Q_INVOKABLE bool canMoveToTrash(const QString &grantID) const;
    // Starts tccutil off the GUI thread; the outcome arrives as a message. A
    // reset asked for while one runs is ignored. The grant is the one the
    // request held, displayed or not.
    void resetPermission(const Grant &grant);
    void moveToTrash(const Grant &grant);
    // The path is, or holds, the running program (compared after resolving
    // links, "." and "..").
    bool isCurrentApp(const QString &path) const;
    // The home folder, a folder above it, one of its standard folders
    // (Documents, Library, ...) or a folder at the top of the disk.
    bool isProtectedFolder(const QString &path) const;

signals:
    void pendingActionChanged();
    void isResettingChanged();
    // Any of the confirmation's texts or its waiting changed.
    void confirmationChanged();
    // A request is about this grant: it becomes the selected one.
    void grantChosen(const QString &grantID);
    // A reset or a move to Trash changed the stores: they are read again.
    void storesChanged();

private:
    std::optional<Grant> actionGrant(const QString &grantID) const;
    void setPendingAction(const std::optional<PendingGrantAction> &action);
    void setIsResetting(bool value);
    std::optional<QString> trashRefusal(const Grant &grant) const;
    static ResetResult runReset(const ToolRunner &runner, const QString &tool, const Grant &grant);
    void finishReset(const Grant &grant, const ResetResult &outcome);
    void say(const QString &message);
    QVariant pendingActionVariant() const;

    ActionServices m_services;
    Platform m_platform;
    Sources m_sources;
    std::optional<PendingGrantAction> m_pendingAction;
    bool m_isResetting = false;
};

} // namespace qm

Q_DECLARE_METATYPE(qm::PendingGrantAction)
