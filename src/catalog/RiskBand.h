#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

namespace qm {

// A namespace of its own so the views get the bands by name (Risk.RiskBand.high).
namespace Risk {
Q_NAMESPACE
enum class RiskBand { high, medium, low, unknown };
Q_ENUM_NS(RiskBand)
} // namespace Risk

using Risk::RiskBand;

// Below 0 unknown, 80 and above high, 45 and above medium, otherwise low.
RiskBand riskBandFor(std::int64_t riskRank);

QString riskBandRawValue(RiskBand band);
QString riskBandDisplayName(RiskBand band);

} // namespace qm
