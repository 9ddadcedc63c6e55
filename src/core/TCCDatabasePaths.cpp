/*
 * Builds the path lists by joining text, without looking at the disk. The overloads that could
 * take a home folder but are given none ask defaultPaths() at each call.
 */
#include "TCCDatabasePaths.h"

#include "Paths.h"

namespace qm::TCCDatabasePaths {

namespace {
// Its leading slash lets it serve both as an absolute path and as a suffix to the home folder.
const QString systemDatabase = QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");
}

QStringList defaults(const QString &homeDirectory)
{
    return {homeDirectory + systemDatabase, systemDatabase};
}

QStringList defaults()
{
    return defaults(defaultPaths()->homeDirectory());
}

QStringList locationDefaults()
{
    return {QStringLiteral("/var/db/locationd/clients.plist")};
}

QStringList notificationDefaults(const QString &homeDirectory)
{
    return {homeDirectory + QStringLiteral("/Library/Preferences/com.apple.ncprefs.plist")};
}

QStringList notificationDefaults()
{
    return notificationDefaults(defaultPaths()->homeDirectory());
}

} // namespace qm::TCCDatabasePaths
