#pragma once

#include "ActionServices.h"
#include "Grant.h"

#include <QObject>
#include <QString>

#include <memory>

namespace qm {

class Journal;
class ShownGrants;
class StatusMessage;
class Workspace;

// The links out of the app, which change nothing here: Finder, the
// pasteboard and System Settings. Grants are named by Grant.id and looked up
// among the displayed grants; the grant a link is about becomes the selected
// one, and what a link has to say goes to the status message.
class Links : public QObject {
    Q_OBJECT

public:
    struct Sources {
        // Where a grant named by its id is found, and whether its app is gone.
        const ShownGrants *shown = nullptr;
        // The review status a copied summary shows.
        const Journal *journal = nullptr;
        StatusMessage *status = nullptr;
    };

    Links(ActionServices services, std::shared_ptr<Workspace> workspace, Sources sources, QObject *parent = nullptr);

    // Finder and pasteboard.
    Q_INVOKABLE bool canReveal(const QString &grantID) const;
    // The same of a displayed grant in hand.
    bool canReveal(const Grant &grant) const;
    Q_INVOKABLE bool canCopyPath(const QString &grantID) const;
    // Every reveal below asks the disk first: the file manager is never asked
    // to show a path where nothing is (a demonstration app's, say), and the
    // window says the app is no longer there instead.
    Q_INVOKABLE void revealInFinder(const QString &grantID);
    // An empty text counts as no path; also the menus of installed apps and extensions.
    Q_INVOKABLE void revealPath(const QString &path);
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

signals:
    // A link is about this grant: it becomes the selected one.
    void grantChosen(const QString &grantID);

private:
    std::optional<Grant> actionGrant(const QString &grantID) const;
    // The path of the displayed grant of this id, which becomes the selected
    // one; without a path the window is told so. None for an unknown id.
    std::optional<QString> chosenPath(const QString &grantID);
    // The one way to the file manager.
    void reveal(const QString &path);
    // The status line of the copied summary: "Review due" or the journal status.
    QString reviewStatus(const Grant &grant) const;
    bool openSettingsLink(const QString &link);

    ActionServices m_services;
    std::shared_ptr<Workspace> m_workspace;
    Sources m_sources;
};

} // namespace qm
