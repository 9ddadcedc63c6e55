#pragma once

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace qm {

// The desktop's services for opening things.
class Workspace {
public:
    virtual ~Workspace() = default;
    // True when the link was handed to something that opens it.
    virtual bool openUrl(const QUrl &url) = 0;
    // Shows the item selected in the file manager. Nothing is reported back.
    virtual void revealInFileManager(const QString &path) = 0;
    // Moves the item to the user's Trash. None on success, else why not.
    virtual std::optional<QString> moveToTrash(const QString &path) = 0;
    // Whether the user may take the item out of its folder.
    virtual bool isDeletableFile(const QString &path) const = 0;
};

// System Settings links have no handler on Linux and answer false at once, so
// callers run their fallbacks; a file link to nothing answers false as well.
// Reveal asks the file manager over D-Bus (org.freedesktop.FileManager1) and
// opens the containing folder when no file manager answers.
class LinuxWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl &url) override;
    void revealInFileManager(const QString &path) override;
    std::optional<QString> moveToTrash(const QString &path) override;
    bool isDeletableFile(const QString &path) const override;
};

std::shared_ptr<Workspace> defaultWorkspace();

} // namespace qm
