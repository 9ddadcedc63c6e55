/*
 * Carries out the two grant actions that need a confirmation: resetting a permission with tccutil
 * and moving an app to the Trash. A request looks up the displayed grant and stores it as the
 * pending action; performing it runs the action, and cancelling drops it. A reset runs on the work
 * runner and reports back through finishReset, while a move to the Trash runs at once.
 * m_isResetting ties these together: while it is set, no request, confirmation or cancellation
 * gets through. Either action emits storesChanged after it succeeds.
 */
#include "ConfirmedActions.h"

#include "ActionTexts.h"
#include "Paths.h"
#include "PermissionReset.h"
#include "GrantLookup.h"
#include "StatusMessage.h"
#include "TaskRunner.h"
#include "ToolRunner.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qm {

namespace {

// Resolved links when the path exists; otherwise "." and ".." taken out.
QString canonicalPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

ConfirmedActions::ConfirmedActions(ActionServices services, Platform platform, Sources sources, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_platform(std::move(platform))
    , m_sources(sources)
{
}

// Looked up by id at each call, so a grant that has left the display yields nothing and a request
// for it does nothing.
std::optional<Grant> ConfirmedActions::actionGrant(const QString &grantID) const
{
    return m_sources.grants->displayedGrant(grantID);
}

void ConfirmedActions::say(const QString &message)
{
    m_sources.status->post(message);
}

void ConfirmedActions::setPendingAction(const std::optional<PendingGrantAction> &action)
{
    // An equal value emits nothing, which makes it harmless to clear the action again when it is
    // already empty.
    if (m_pendingAction == action)
        return;
    m_pendingAction = action;
    emit pendingActionChanged();
    emit confirmationChanged();
}

QVariant ConfirmedActions::pendingActionVariant() const
{
    return m_pendingAction ? QVariant::fromValue(*m_pendingAction) : QVariant();
}

QString ConfirmedActions::pendingTitle() const
{
    return m_pendingAction ? m_pendingAction->title() : QString();
}

QString ConfirmedActions::pendingMessage() const
{
    return m_pendingAction ? m_pendingAction->message() : QString();
}

QString ConfirmedActions::pendingConfirmTitle() const
{
    if (pendingBusy())
        return QStringLiteral("Disabling\u2026");
    return m_pendingAction ? m_pendingAction->confirmTitle() : QString();
}

bool ConfirmedActions::pendingBusy() const
{
    return m_pendingAction && m_isResetting;
}

// Refused during a reset because finishReset clears whatever action is pending and would drop a
// new request with it.
void ConfirmedActions::requestResetPermission(const QString &grantID)
{
    const auto grant = actionGrant(grantID);
    if (!grant || m_isResetting)
        return;
    emit grantChosen(grant->id());
    setPendingAction(PendingGrantAction{PendingGrantAction::Kind::resetPermission, *grant});
}

void ConfirmedActions::requestMoveToTrash(const QString &grantID)
{
    const auto grant = actionGrant(grantID);
    if (!grant || m_isResetting)
        return;
    emit grantChosen(grant->id());
    setPendingAction(PendingGrantAction{PendingGrantAction::Kind::moveToTrash, *grant});
}

void ConfirmedActions::performPendingAction()
{
    if (!m_pendingAction || m_isResetting)
        return;
    // A copy, because clearing m_pendingAction below would otherwise take the grant away before it
    // is used.
    const PendingGrantAction action = *m_pendingAction;
    if (action.kind == PendingGrantAction::Kind::resetPermission) {
        // The confirmation stays, showing that it waits, until tccutil is done.
        resetPermission(action.grant);
        // Still false when no reset was started, as for a service tccutil can't reset; then
        // nothing else would close the confirmation. Otherwise finishReset closes it.
        if (!m_isResetting)
            setPendingAction(std::nullopt);
        return;
    }
    // Cleared first, so the dialog is gone while the action runs.
    setPendingAction(std::nullopt);
    moveToTrash(action.grant);
}

void ConfirmedActions::cancelPendingAction()
{
    // A reset under way can no longer be called off.
    if (m_isResetting)
        return;
    setPendingAction(std::nullopt);
}

void ConfirmedActions::setIsResetting(bool value)
{
    if (m_isResetting == value)
        return;
    m_isResetting = value;
    emit isResettingChanged();
    // The confirmation's busy state and button title depend on this flag too, so they are
    // announced along with it.
    emit confirmationChanged();
}

bool ConfirmedActions::canResetPermission(const QString &grantID) const
{
    const auto grant = actionGrant(grantID);
    return grant && canReset(*grant);
}

bool ConfirmedActions::canReset(const Grant &grant) const
{
    return canResetGrant(grant, m_platform.appStoreMode);
}

void ConfirmedActions::resetPermission(const Grant &grant)
{
    if (m_isResetting)
        return;
    // Both parts are checked before the flag is set, so a grant without them gets a message and
    // leaves no reset running.
    if (!tccutilServiceName(grant.service) || !resetIdentifier(grant)) {
        say(QStringLiteral(
            "This permission can't be disabled automatically. Open Privacy Settings and remove it there."));
        return;
    }
    // tccutil may take up to the runner's time limit: it runs off the GUI
    // thread, one reset at a time.
    setIsResetting(true);
    // The job takes copies of runner, tool and grant and not `this`, so it touches no member off
    // the GUI thread, and the shared pointer keeps the runner alive until it ends.
    const auto runner = m_services.toolRunner ? m_services.toolRunner : defaultToolRunner();
    const QString tool = m_services.tccutilPath.isEmpty() ? tccutilDefaultPath : m_services.tccutilPath;
    runThenHandBack(*m_platform.workRunner, TaskRunner::Priority::userInitiated, this,
                    [runner, tool, grant] { return runReset(*runner, tool, grant); },
                    [grant](ConfirmedActions &actions, TaskResult<ResetResult> outcome) {
                        // A job that gave no result counts as a failure without detail.
                        actions.finishReset(grant, outcome ? *outcome : ResetResult{false, QString()});
                    });
}

void ConfirmedActions::finishReset(const Grant &grant, const ResetResult &outcome)
{
    setIsResetting(false);
    setPendingAction(std::nullopt);
    const QString name = grant.app.bestDisplayName();
    if (outcome.ok) {
        say(grant.permission + QStringLiteral(" was disabled for ") + name + QStringLiteral("."));
        emit storesChanged();
        return;
    }
    // An empty error adds nothing; otherwise it follows in brackets after a blank line.
    const QString detail = outcome.error.isEmpty() ? QString() : QStringLiteral("\n\n(") + outcome.error + QStringLiteral(")");
    say(QStringLiteral("Couldn't disable ") + grant.permission + QStringLiteral(" for ") + name
        + QStringLiteral(" \u2014 macOS wouldn't let this app reset it (often because the app is no longer "
                         "installed, or the grant is system-level). Remove it in System Settings \u25b8 "
                         "Privacy & Security.")
        + detail);
}

ConfirmedActions::ResetResult ConfirmedActions::runReset(const ToolRunner &runner, const QString &tool,
                                                         const Grant &grant)
{
    const auto service = tccutilServiceName(grant.service);
    const auto identifier = resetIdentifier(grant);
    if (!service || !identifier)
        return {false, QStringLiteral("no resettable identity")};

    // For the camera service the arguments are "reset", "Camera" and the identifier.
    const ToolResult run = runner.runCollectingErrors(tool, {QStringLiteral("reset"), *service, *identifier});
    // A failed start and a timeout are told apart before the exit status, which counts only for a
    // run that ended by itself.
    if (!run.startError.isEmpty())
        return {false, run.startError};
    if (run.killed)
        return {false, QStringLiteral("tccutil did not finish in time and was stopped.")};
    return {run.exitStatus == 0, run.errorOutput.trimmed()};
}

bool ConfirmedActions::isCurrentApp(const QString &path) const
{
    const QString program = canonicalPath(m_services.currentAppPath.isEmpty()
                                              ? QCoreApplication::applicationFilePath()
                                              : m_services.currentAppPath);
    const QString candidate = canonicalPath(path);
    if (candidate == program)
        return true;
    // A folder that holds the program would take it along.
    const QString folder = candidate.endsWith(QLatin1Char('/')) ? candidate : candidate + QLatin1Char('/');
    // The slash at the end keeps a mere shared beginning from matching: "/Applications/Foo.app/"
    // starts "/Applications/Foo.app/Contents/MacOS/Foo", whereas "/Applications/Fo/" does not.
    return program.startsWith(folder);
}

bool ConfirmedActions::isProtectedFolder(const QString &path) const
{
    const QString candidate = canonicalPath(path);
    const QString home = canonicalPath(m_platform.paths->homeDirectory());
    // With a home of "/Users/me", "/Users" becomes "/Users/" and is a beginning of it, so it is
    // protected; "/Applications" is protected because its parent is "/".
    const QString folder = candidate.endsWith(QLatin1Char('/')) ? candidate : candidate + QLatin1Char('/');
    // The home folder, anything above it, and the folders at the top of the disk.
    if (candidate == home || home.startsWith(folder) || QFileInfo(candidate).path() == QLatin1String("/"))
        return true;
    static const QStringList standardFolders{
        QStringLiteral("Applications"), QStringLiteral("Desktop"),  QStringLiteral("Documents"),
        QStringLiteral("Downloads"),    QStringLiteral("Library"),  QStringLiteral("Movies"),
        QStringLiteral("Music"),        QStringLiteral("Pictures"), QStringLiteral("Public"),
        QStringLiteral("Sites"),        QStringLiteral("Videos"),   QStringLiteral("Templates"),
    };
    // Only direct children of the home folder count: "/Users/me/music" is protected,
    // "/Users/me/Music/Foo.app" is not.
    const QFileInfo info(candidate);
    // Names compare as the Mac's file system does, without case.
    return info.path() == home && standardFolders.contains(info.fileName(), Qt::CaseInsensitive);
}

// Gives the text of the first reason against the move, or nothing when there is none. Existence
// comes before the folder tests, so these compare paths with their links resolved.
std::optional<QString> ConfirmedActions::trashRefusal(const Grant &grant) const
{
    if (!grant.app.path)
        return noPathMessage;
    const QString &path = *grant.app.path;
    if (!QFileInfo::exists(path))
        return QStringLiteral("There is no file at \u201c") + path + QStringLiteral("\u201d.");
    if (isCurrentApp(path))
        return QStringLiteral("Quillmere can't move itself to the Trash.");
    if (isProtectedFolder(path))
        return QStringLiteral("\u201c") + path
            + QStringLiteral("\u201d is your home folder, one of its standard folders or a folder above them; "
                             "Quillmere won't move it to the Trash.");
    if (!m_platform.workspace->isDeletableFile(path))
        return QStringLiteral("You don't have permission to move \u201c") + path + QStringLiteral("\u201d.");
    return std::nullopt;
}

// Asks the file system each time through the same checks as the move itself, so the answer holds
// only for the moment.
bool ConfirmedActions::canMoveToTrash(const QString &grantID) const
{
    const auto grant = actionGrant(grantID);
    return grant && !trashRefusal(*grant).has_value();
}

void ConfirmedActions::moveToTrash(const Grant &grant)
{
    // Handled apart from the other refusals so that its text goes out without the "Move to Trash
    // failed" prefix.
    if (!grant.app.path) {
        say(noPathMessage);
        return;
    }
    // Asked again: the file may have changed since the request was made.
    if (const auto refusal = trashRefusal(grant)) {
        say(QStringLiteral("Move to Trash failed: ") + *refusal);
        return;
    }
    if (const auto error = m_platform.workspace->moveToTrash(*grant.app.path)) {
        say(QStringLiteral("Move to Trash failed: ") + *error);
        return;
    }
    say(grant.app.bestDisplayName() + QStringLiteral(" was moved to Trash."));
    emit storesChanged();
}

} // namespace qm
