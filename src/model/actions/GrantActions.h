#pragma once

#include "Grant.h"
#include "PendingGrantAction.h"
#include "SavePanel.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace qm {

class Baseline;
class Journal;
class Pasteboard;
class Paths;
class ScanState;
class Selection;
class TaskRunner;
class ToolRunner;
class Workspace;

// What the user can do to one grant and the links out of the app: the
// confirmed actions (reset, move to Trash) with the request that waits for
// confirmation, Finder and pasteboard, System Settings links, the report
// export. Grants are named by Grant.id and looked up among the displayed
// grants; the grant an action is about becomes the selected one, and a change
// of the stores leaves as a signal.
class GrantActions : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant pendingAction READ pendingActionVariant NOTIFY pendingActionChanged)
    // True from the start of a reset until its outcome is shown; the
    // confirmation stays open, waiting, meanwhile.
    Q_PROPERTY(bool isResetting READ isResetting NOTIFY isResettingChanged)
    // What the last action said (an outcome, a refusal); null once dismissed.
    Q_PROPERTY(QVariant actionMessage READ actionMessageVariant WRITE setActionMessageVariant NOTIFY actionMessageChanged)
    // The save panel the window's file dialog answers (none when the panel is not one).
    Q_PROPERTY(QObject *savePanel READ savePanelObject CONSTANT)

public:
    // What the actions run with.
    struct Services {
        bool appStoreMode = false;
        std::shared_ptr<const Paths> paths;
        // Resets run here, held to the tool runner's time limit.
        std::shared_ptr<TaskRunner> workRunner;
        std::shared_ptr<const ToolRunner> toolRunner;
        QString tccutilPath;
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<SavePanel> savePanel;
        // The running program, which Move to Trash refuses; empty: this process's executable.
        QString currentAppPath;
    };
    // What they read: the shown grants, the changes and notes the report and
    // the summary show, and the selection an action sets.
    struct Sources {
        const ScanState *scan = nullptr;
        const Baseline *baseline = nullptr;
        const Journal *journal = nullptr;
        Selection *selection = nullptr;
    };

    // What one tccutil run gave back: success, and what it said on standard error.
    struct ResetResult {
        bool ok = false;
        QString error;
        bool operator==(const ResetResult &) const = default;
    };

    GrantActions(Services services, Sources sources, QObject *parent = nullptr);

    const std::optional<PendingGrantAction> &pendingAction() const { return m_pendingAction; }
    void setPendingAction(const std::optional<PendingGrantAction> &action);
    bool isResetting() const { return m_isResetting; }
    const std::optional<QString> &actionMessage() const { return m_actionMessage; }
    void setActionMessage(const std::optional<QString> &message);

    // Confirmed actions. The requests select the grant and wait for
    // performPendingAction.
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
    // The identifier tccutil is given: the resolved bundle identifier, else a
    // bundle-identifier client. A blank one counts as none, and one that
    // begins with "-" (an option to the tool) is refused.
    static std::optional<QString> bundleIdentifier(const Grant &grant);
    // The path is, or holds, the running program (compared after resolving
    // links, "." and "..").
    bool isCurrentApp(const QString &path) const;
    // The home folder, a folder above it, one of its standard folders
    // (Documents, Library, ...) or a folder at the top of the disk.
    bool isProtectedFolder(const QString &path) const;

    // Finder and pasteboard.
    Q_INVOKABLE bool canReveal(const QString &grantID) const;
    Q_INVOKABLE bool canCopyPath(const QString &grantID) const;
    Q_INVOKABLE void revealInFinder(const QString &grantID);
    // An empty text counts as no path.
    Q_INVOKABLE void revealPath(const QString &path);
    // Hands the path to the file manager as it is, without asking whether
    // anything is there; an empty text asks for nothing.
    Q_INVOKABLE void revealInFileManager(const QString &path);
    Q_INVOKABLE void copyToPasteboard(const QString &text);
    Q_INVOKABLE void copyIdentifier(const QString &grantID);
    Q_INVOKABLE void copyPath(const QString &grantID);
    Q_INVOKABLE void copySummary(const QString &grantID);
    QString permissionSummary(const Grant &grant) const;

    // System Settings links; none of them reports anything.
    Q_INVOKABLE void openPermissionSettings(const QString &service);
    static QString privacyAnchor(const QString &service);
    Q_INVOKABLE void openFullDiskAccessSettings();
    Q_INVOKABLE void openLoginItemsExtensions();
    Q_INVOKABLE void openSettingsExtension(const QString &identifier);
    Q_INVOKABLE void openPrivacyPane(const QString &anchor);
    Q_INVOKABLE void openPrivacySettings();

    // The Markdown report, through the save panel.
    Q_INVOKABLE void exportMarkdown();
    // The report of the grants the filter, sort and search pick now.
    QString markdownReport() const;
    static SavePanelRequest exportPanelRequest();

signals:
    void pendingActionChanged();
    void isResettingChanged();
    void actionMessageChanged();
    // A reset or a move to Trash changed the stores: they are read again.
    void storesChanged();

private:
    std::optional<Grant> actionGrant(const QString &grantID) const;
    void choose(const Grant &grant);
    // The status line of the copied summary: "Review due" or the journal status.
    QString reviewStatus(const Grant &grant) const;
    bool canReveal(const Grant &grant) const;
    std::optional<QString> trashRefusal(const Grant &grant) const;
    static ResetResult runReset(const ToolRunner &runner, const QString &tool, const Grant &grant);
    void finishReset(const Grant &grant, const ResetResult &outcome);
    void setIsResetting(bool value);
    bool openSettingsLink(const QString &link);
    QVariant pendingActionVariant() const;
    QVariant actionMessageVariant() const;
    void setActionMessageVariant(const QVariant &value);
    QObject *savePanelObject() const;

    Services m_services;
    Sources m_sources;
    std::optional<PendingGrantAction> m_pendingAction;
    bool m_isResetting = false;
    std::optional<QString> m_actionMessage;
};

} // namespace qm

Q_DECLARE_METATYPE(qm::PendingGrantAction)
