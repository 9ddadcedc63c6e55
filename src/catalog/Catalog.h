#pragma once

#include "RiskBand.h"
#include "ServiceInfo.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace qm {

// The 47 known services, in catalogue order.
const QList<ServiceInfo> &quillmereKnownServices();
// Service key to row; the first row of a key wins.
const QHash<QString, ServiceInfo> &quillmereServiceIndex();
// Services that have a pane of their own under Privacy & Security.
const QSet<QString> &quillmerePaneBackedServices();

// The catalogue row, or a fallback row (rank -1) for a key it does not know.
ServiceInfo quillmereServiceInfo(const QString &serviceKey);

// "kTCCServiceSystemPolicyAllFiles" -> "All Files".
QString humanizedServiceName(const QString &serviceKey);

// Builds a key -> row map where an earlier row of a key is kept.
QHash<QString, ServiceInfo> buildServiceIndex(const QList<ServiceInfo> &rows);

} // namespace qm
