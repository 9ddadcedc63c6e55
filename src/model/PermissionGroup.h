#pragma once

#include "Grant.h"

#include <QList>
#include <QString>

namespace qm {

// One permission service with its grants.
struct PermissionGroup {
    QString id; // the service key
    QString displayName;
    QString explanation;
    RiskBand riskBand = RiskBand::unknown;
    std::int64_t riskRank = -1;
    QList<Grant> grants;

    bool operator==(const PermissionGroup &) const = default;
};

// The permissions list shows one section per band, in this order.
QList<RiskBand> orderedRiskBands();
QString riskBandSectionTitle(RiskBand band);

} // namespace qm
