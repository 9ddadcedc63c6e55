/*
 * Takes a band's name from riskBandDisplayName and picks its tone with a switch.
 */
#include "RiskBands.h"

namespace qm {

QString RiskBands::name(RiskBand band)
{
    return riskBandDisplayName(band);
}

Tone RiskBands::tone(RiskBand band)
{
    switch (band) {
    case RiskBand::high: return Tone::red;
    case RiskBand::medium: return Tone::orange;
    case RiskBand::low: return Tone::gray;
    // With no default, the compiler can warn of a band added without a tone.
    case RiskBand::unknown: break;
    }
    return Tone::purple;
}

} // namespace qm
