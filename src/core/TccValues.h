#pragma once

#include "Grant.h"

#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <optional>

namespace qm::TccValues {

// The states and identity kinds the privacy stores' readers give a grant.
inline const QString stateAllowed = QStringLiteral("allowed");
inline const QString stateDenied = QStringLiteral("denied");
inline const QString stateLimited = QStringLiteral("limited");
inline const QString stateUnknown = QStringLiteral("unknown");

inline const QString kindBundleIdentifier = QStringLiteral("bundleIdentifier");
inline const QString kindPath = QStringLiteral("path");
inline const QString kindUnknown = QStringLiteral("unknown");

// A client type's kind: 0 names a bundle identifier, 1 a path.
inline QString identityKind(std::optional<std::int64_t> clientType)
{
    if (clientType && *clientType == 0)
        return kindBundleIdentifier;
    if (clientType && *clientType == 1)
        return kindPath;
    return kindUnknown;
}

// Whether a scan keeps a grant: false keeps only "allowed" and "limited" ones.
inline bool passesStateFilter(const Grant &grant, bool includeDenied)
{
    return includeDenied || grant.isGranted();
}

// A store that is (or leads to) a FIFO, device or socket, named as the
// files beside a database are when they are refused.
inline QString notRegularFileMessage(const QString &path)
{
    return QStringLiteral("%1 is not a regular file, so it was not read.").arg(QFileInfo(path).fileName());
}

} // namespace qm::TccValues
