/*
 * Derives an app group's risk from its granted grants alone; the denied ones do not count.
 */
#include "AppGroup.h"

#include <algorithm>

namespace qm {

RiskBand AppGroup::highestRiskBand() const
{
    std::int64_t highest = 0;
    bool any = false;
    for (const Grant &grant : granted) {
        // The first rank replaces the starting 0, so ranks -5 and -2 give -2.
        highest = any ? std::max(highest, grant.riskRank) : grant.riskRank;
        any = true;
    }
    return riskBandFor(highest);
}

bool AppGroup::hasHighRisk() const
{
    return std::any_of(granted.cbegin(), granted.cend(),
                       [](const Grant &grant) { return grant.riskBand() == RiskBand::high; });
}

} // namespace qm
