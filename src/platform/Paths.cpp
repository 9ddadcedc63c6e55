/*
 * Asks Qt for the user's home and data folders, building the latter from home when Qt names none.
 */
#include "Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace qm {

QString LinuxPaths::homeDirectory() const
{
    return QDir::homePath();
}

QString LinuxPaths::applicationSupportDirectory() const
{
    // The generic location has no application name appended, unlike AppDataLocation.
    const QString location = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!location.isEmpty())
        return location;
    return homeDirectory() + QStringLiteral("/.local/share");
}

std::shared_ptr<const Paths> defaultPaths()
{
    static const auto paths = std::make_shared<const LinuxPaths>();
    return paths;
}

} // namespace qm
