/*
 * Fixes the order of the risk bands and the title of each band's section.
 */
#include "PermissionGroup.h"

namespace qm {

QList<RiskBand> orderedRiskBands()
{
    return {RiskBand::high, RiskBand::medium, RiskBand::low, RiskBand::unknown};
}

QString riskBandSectionTitle(RiskBand band)
{
    switch (band) {
    case RiskBand::high: return QStringLiteral("High risk");
    case RiskBand::medium: return QStringLiteral("Medium risk");
    case RiskBand::low: return QStringLiteral("Lower risk");
    case RiskBand::unknown: break;
    }
    // The escapes are the UTF-8 bytes of an em dash, hence fromUtf8.
    return QString::fromUtf8("Unrecognized \xE2\x80\x94 review");
}

} // namespace qm
