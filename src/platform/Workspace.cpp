#include "Workspace.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace qm {

bool LinuxWorkspace::openUrl(const QUrl &url)
{
    if (!url.isValid() || url.scheme() == QLatin1String("x-apple.systempreferences"))
        return false;
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

std::shared_ptr<Workspace> defaultWorkspace()
{
    static const auto workspace = std::make_shared<LinuxWorkspace>();
    return workspace;
}

} // namespace qm
