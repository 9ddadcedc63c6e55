#pragma once

#include "AppIdentity.h"
#include "RiskBand.h"
#include "ServiceInfo.h"
#include "SharedOptional.h"
#include "TccCells.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

// One permission held by one client in one store.
struct Grant {
    QString sourceDatabase;
    QString service;
    QString permission;
    QString explanation;
    std::int64_t riskRank = -1;
    QString state;
    QString client;
    std::optional<std::int64_t> clientType;
    QString identityKind;
    AppIdentity app;
    // Both shared by the grant's copies: most grants have no target, and
    // nothing but the detail pane and the baseline look at the cells.
    SharedOptional<AppIdentity> automationTarget;
    std::optional<QString> lastModified;
    std::optional<std::int64_t> authReason;
    // The cells of a privacy database row that no field above holds; absent
    // for the grants of the property-list stores.
    SharedOptional<TccCells> cells;
    // Further raw fields by name (those of the property-list stores).
    QMap<QString, QString> raw;

    // Every raw field by name: `raw` and the columns of a privacy database
    // row under their column names. Made when asked for, not kept.
    QMap<QString, QString> rawFields() const;
    // The columns of a privacy database row as raw fields, in ascending
    // order of their (ASCII) names; nothing for a grant without cells.
    void forEachCellField(const std::function<void(QLatin1String name, const QString &value)> &visit) const;

    // The service and what the catalogue says of it: name, explanation and
    // risk rank.
    void setService(const ServiceInfo &info);

    // Base64 of service, identity kind, client and automation target joined
    // by "."; stable across scans and stores.
    QString journalKey() const;
    // The source database's Base64, ".", then the journal key.
    QString id() const;
    // Works both keys out now, if they are not yet, copying neither: a grant
    // about to be shared with another thread has them ready.
    void prepareKeys() const { keys(); }

    // Both keys, worked out on first use and kept with the grant and its
    // copies; a grant whose key fields were assigned since works them out
    // again. Never part of a grant's equality.
    struct Keys;
    struct KeyCache {
        std::shared_ptr<const Keys> keys;
        bool operator==(const KeyCache &) const { return true; }
    };
    mutable KeyCache keyCache;
    RiskBand riskBand() const { return riskBandFor(riskRank); }
    // The system granted it by itself (entitlement or policy), not the user.
    bool isAutomaticGrant() const { return authReason && *authReason == 11; }
    bool isEverydayPermission() const;
    // "allowed" and "limited" count as granted everywhere.
    bool isGranted() const { return isGrantedState(state); }

    static bool isGrantedState(const QString &state);

    bool operator==(const Grant &) const = default;

private:
    const Keys &keys() const;
};

// Standard Base64 (with padding, no line breaks) of the UTF-8 bytes; absent
// and empty give the empty text.
QString keyPart(const std::optional<QString> &text);

} // namespace qm

// Nothing in a grant points into the grant itself: a list of them grows by
// moving its memory, never by copying grant after grant.
Q_DECLARE_TYPEINFO(qm::Grant, Q_RELOCATABLE_TYPE);
