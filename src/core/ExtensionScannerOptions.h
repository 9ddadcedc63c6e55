#pragma once

#include <QString>

namespace qm {

// Where the extension scanner finds its tools and folders. The folders in
// the user's home come from the Paths service.
struct ExtensionScannerOptions {
    QString pluginkitPath = QStringLiteral("/usr/bin/pluginkit");
    QString systemExtensionsCtlPath = QStringLiteral("/usr/bin/systemextensionsctl");
    QString defaultsPath = QStringLiteral("/usr/bin/defaults");
    QString applicationsDirectory = QStringLiteral("/Applications");
    QString spotlightDirectory = QStringLiteral("/Library/Spotlight");

    bool operator==(const ExtensionScannerOptions &) const = default;
};

} // namespace qm
