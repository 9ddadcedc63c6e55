#pragma once

#include "Workspace.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace qm::test {

// Records every link it is asked to open; opens only those it is told to.
// Reveals and trash moves are recorded too; nothing on disk is touched.
class FakeWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return accepted.contains(url.toString());
    }

    void revealInFileManager(const QString &path) override { revealed.append(path); }

    std::optional<QString> moveToTrash(const QString &path) override
    {
        trashed.append(path);
        return trashError;
    }

    bool isDeletableFile(const QString &path) const override { return !undeletable.contains(path); }

    QList<QUrl> opened;
    QSet<QString> accepted;
    QStringList revealed;
    QStringList trashed;
    // What every trash move answers.
    std::optional<QString> trashError;
    QSet<QString> undeletable;
};

} // namespace qm::test
