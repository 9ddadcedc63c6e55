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

    bool operator==(const ServiceInfo &) const = default;
};

} // namespace qm
