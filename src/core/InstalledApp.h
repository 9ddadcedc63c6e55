#pragma once

#include "CodeSignature.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace qm {

// One application bundle found by an installed-apps scan.
struct InstalledApp {
    QString name;                    // file name without its last extension
    std::optional<QString> bundleID; // as the bundle declares it
    QString path;                    // folder as given, "/", file name; never resolved
    CodeSignature signature;         // the verdict at scan time

    const QString &id() const { return path; }
    // Under this key the user's "mark as safe" choice is remembered.
    QString securityKey() const { return bundleID ? *bundleID : path; }

    bool operator==(const InstalledApp &) const = default;
};

inline size_t qHash(const InstalledApp &app, size_t seed = 0) noexcept
{
    return qHashMulti(seed, app.name, app.bundleID.has_value(), app.bundleID.value_or(QString()), app.path,
                      app.signature);
}

} // namespace qm
