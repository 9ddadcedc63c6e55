#pragma once

#include "Grant.h"
#include "SharedGrant.h"

#include <QList>
#include <QString>
#include <optional>

namespace qm {

// One app with the grants it holds.
struct AppGroup {
    QString id; // the app key
    QString name;
    QString identifier;
    std::optional<QString> path;
    SharedGrants granted;
    SharedGrants denied;
    // The name is the bundle identifier or the path (see AppIdentity).
    bool nameIsIdentifier = false;

    // Band of the largest granted rank; low when nothing is granted.
    RiskBand highestRiskBand() const;
    bool hasHighRisk() const;

    bool operator==(const AppGroup &) const = default;
};

} // namespace qm

Q_DECLARE_TYPEINFO(qm::AppGroup, Q_RELOCATABLE_TYPE);
