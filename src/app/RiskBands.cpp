#include "RiskBands.h"

#include "RiskBand.h"

namespace qm {

QString RiskBands::name(const QString &band)
{
    for (RiskBand known : {RiskBand::high, RiskBand::medium, RiskBand::low}) {
        if (riskBandRawValue(known) == band)
            return riskBandDisplayName(known);
    }
    return riskBandDisplayName(RiskBand::unknown);
}

} // namespace qm
