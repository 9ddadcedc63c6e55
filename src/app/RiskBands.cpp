#include "RiskBands.h"

#include "RiskBand.h"

namespace qm {

namespace {

RiskBand bandFromRawValue(const QString &band)
{
    for (RiskBand known : {RiskBand::high, RiskBand::medium, RiskBand::low}) {
        if (riskBandRawValue(known) == band)
            return known;
    }
    return RiskBand::unknown;
}

} // namespace

QString RiskBands::name(const QString &band)
{
    return riskBandDisplayName(bandFromRawValue(band));
}

QString RiskBands::tone(const QString &band)
{
    switch (bandFromRawValue(band)) {
    case RiskBand::high: return QStringLiteral("red");
    case RiskBand::medium: return QStringLiteral("orange");
    case RiskBand::low: return QStringLiteral("gray");
    case RiskBand::unknown: break;
    }
    return QStringLiteral("purple");
}

} // namespace qm
