#pragma once

#include <QUrl>
#include <memory>

namespace qm {

// The desktop's services for opening things.
class Workspace {
public:
    virtual ~Workspace() = default;
    // True when the link was handed to something that opens it.
    virtual bool openUrl(const QUrl &url) = 0;
};

// System Settings links have no handler on Linux and answer false at once, so
// callers run their fallbacks; a file link to nothing answers false as well.
class LinuxWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl &url) override;
};

std::shared_ptr<Workspace> defaultWorkspace();

} // namespace qm
