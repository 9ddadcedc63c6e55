#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace qm {

// The cells of one `access` row that a grant keeps only to show them, typed
// as read, so that a scan makes no text for them. A NULL cell is absent.
struct TccCells {
    std::optional<std::int64_t> allowed;
    std::optional<std::int64_t> authValue;
    std::optional<std::int64_t> authVersion;
    std::optional<std::int64_t> flags;
    std::optional<std::int64_t> indirectObjectIdentifierType;
    std::optional<std::int64_t> lastModified; // seconds since 1970, as stored
    std::optional<QString> indirectObjectIdentifier;

    bool operator==(const TccCells &) const = default;
};

} // namespace qm
