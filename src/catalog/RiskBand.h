#pragma once

#include <QString>
#include <cstdint>

namespace qm {

enum class RiskBand { high, medium, low, unknown };

// Below 0 unknown, 80 and above high, 45 and above medium, otherwise low.
RiskBand riskBandFor(std::int64_t riskRank);

QString riskBandRawValue(RiskBand band);
QString riskBandDisplayName(RiskBand band);

} // namespace qm
