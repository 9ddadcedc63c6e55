#pragma once

#include <QString>

#include <optional>

namespace qm {

// An app the fully-trusted picker offers.
struct FullyTrustableApp {
    QString key; // the app key
    QString name;
    std::optional<QString> path;

    bool operator==(const FullyTrustableApp &) const = default;
};

} // namespace qm
