#pragma once

#include <QString>

#include <optional>

namespace qm {

// One grant as the reviewed baseline keeps it. Only key, fingerprint and
// state are compared; the rest lets a removed grant still be shown and sorted.
// A removed grant a comparison gives has no fingerprint: only its digest is
// kept for comparing.
struct GrantSnapshotEntry {
    QString key;
    QString fingerprint;
    QString appName;
    QString identifier;
    QString permission;
    QString state;
    std::optional<QString> lastModified;

    const QString &id() const { return key; }

    bool operator==(const GrantSnapshotEntry &) const = default;
};

} // namespace qm
