#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// Default locations of the privacy stores. The home text and the suffix are
// concatenated as they are, so a trailing "/" gives a double slash.
namespace TCCDatabasePaths {

// The user's database, then the system's.
QStringList defaults(const QString &homeDirectory);
QStringList defaults();
QStringList locationDefaults();
QStringList notificationDefaults(const QString &homeDirectory);
QStringList notificationDefaults();

} // namespace TCCDatabasePaths

} // namespace qm
