#pragma once

#include <QString>
#include <cstdint>

namespace qm {

// One row of the permission catalogue.
struct ServiceInfo {
    QString tccName;
    QString displayName;
    std::int64_t riskRank = -1;
    QString explanation;
    // "/usr/bin/tccutil" can reset it, under the key without its "kTCCService"
    // prefix.
    bool resettable = false;

    bool operator==(const ServiceInfo &) const = default;
};

} // namespace qm
