#pragma once

#include "Workspace.h"

#include <QList>
#include <QSet>
#include <QUrl>

namespace qm::test {

// Records every link it is asked to open; opens only those it is told to.
class FakeWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return accepted.contains(url.toString());
    }

    QList<QUrl> opened;
    QSet<QString> accepted;
};

} // namespace qm::test
