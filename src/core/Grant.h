#pragma once

#include "AppIdentity.h"
#include "RiskBand.h"

#include <QMap>
#include <QString>

#include <cstdint>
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
    std::optional<AppIdentity> automationTarget;
    std::optional<QString> lastModified;
    std::optional<std::int64_t> authReason;
    QMap<QString, QString> raw;

    // Base64 of service, identity kind, client and automation target joined
    // by "."; stable across scans and stores.
    QString journalKey() const;
    // The source database's Base64, ".", then the journal key.
    QString id() const;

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
