/*
 * Sorts a numeric risk rank into a band and gives each band a lower-case text and a capitalized
 * title.
 */
#include "RiskBand.h"

namespace qm {

RiskBand riskBandFor(std::int64_t riskRank)
{
    if (riskRank < 0)
        return RiskBand::unknown;
    // The tests run from the top down, so each needs only its lower edge: 79 fails here and
    // becomes medium, 44 falls through to low.
    if (riskRank >= 80)
        return RiskBand::high;
    if (riskRank >= 45)
        return RiskBand::medium;
    return RiskBand::low;
}

QString riskBandRawValue(RiskBand band)
{
    // With no default label, compilers can warn when a new band is not handled here.
    switch (band) {
    case RiskBand::high: return QStringLiteral("high");
    case RiskBand::medium: return QStringLiteral("medium");
    case RiskBand::low: return QStringLiteral("low");
    case RiskBand::unknown: break;
    }
    return QStringLiteral("unknown");
}

QString riskBandDisplayName(RiskBand band)
{
    switch (band) {
    case RiskBand::high: return QStringLiteral("High");
    case RiskBand::medium: return QStringLiteral("Medium");
    case RiskBand::low: return QStringLiteral("Low");
    case RiskBand::unknown: break;
    }
    return QStringLiteral("Unknown");
}

} // namespace qm
