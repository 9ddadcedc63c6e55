#pragma once

#include "Grant.h"
#include "SharedGrant.h"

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
    SharedGrants grants;

    bool operator==(const PermissionGroup &) const = default;
};

// A permission group as a list row shows it: its grants counted, not held,
// so a search that keeps part of a group copies none of them.
struct PermissionGroupSummary {
    QString id;
    QString displayName;
    QString explanation;
    RiskBand riskBand = RiskBand::unknown;
    std::int64_t riskRank = -1;
    int grantCount = 0;

    static PermissionGroupSummary of(const PermissionGroup &group, qsizetype grantCount)
    {
        return {group.id, group.displayName, group.explanation, group.riskBand, group.riskRank, int(grantCount)};
    }

    bool operator==(const PermissionGroupSummary &) const = default;
};

// The permissions list shows one section per band, in this order.
QList<RiskBand> orderedRiskBands();
QString riskBandSectionTitle(RiskBand band);

} // namespace qm
