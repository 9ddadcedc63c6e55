#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qm {

// One row of the extensions list. Its identity in lists is `id` alone: the
// type label, "|", and an owner key chosen by the row's source.
struct InstalledExtension {
    QString id;
    // The extension's own identifier as its source reports it.
    QString extensionBundleID;
    QString displayName;
    // One of the thirteen fixed labels; views key descriptions and symbols on it.
    QString typeLabel;
    std::int64_t typeOrder = 0;
    std::optional<QString> parentAppPath;
    std::optional<QString> parentBundleID;
    bool isEnabled = false;
    // Empty where the source knows no bundle on disk.
    QString appexPath;

    bool operator==(const InstalledExtension &) const = default;
};

size_t qHash(const InstalledExtension &extension, size_t seed = 0) noexcept;

} // namespace qm
