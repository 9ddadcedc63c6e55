#pragma once

#include "Grant.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace qm::test {

inline const QString testUserDb = QStringLiteral("/Users/me/Library/Application Support/com.apple.TCC/TCC.db");

// The one way tests make a grant. By default: an allowed grant in the user's
// store (testUserDb) of risk rank 50, held by a client identified by its
// bundle identifier (client type 0); the permission is the service without
// its "kTCCService" prefix; the app has the client as its bundle identifier
// and as its display name, and no path. The setters change one field each
// and chain; the result is a Grant.
struct TestGrant : Grant {
    TestGrant(const QString &service, const QString &client)
    {
        sourceDatabase = testUserDb;
        this->service = service;
        permission = service.startsWith(QLatin1String("kTCCService")) ? service.mid(11) : service;
        riskRank = 50;
        state = QStringLiteral("allowed");
        this->client = client;
        clientType = 0;
        identityKind = QStringLiteral("bundleIdentifier");
        app = AppIdentity{client, client, std::nullopt};
    }

    TestGrant &at(const std::optional<QString> &path)
    {
        app.path = path;
        return *this;
    }
    TestGrant &named(const std::optional<QString> &name)
    {
        app.displayName = name;
        return *this;
    }
    // No display name: the app shows by its bundle identifier, or its path.
    TestGrant &unnamed() { return named(std::nullopt); }
    TestGrant &noBundleIdentifier()
    {
        app.bundleIdentifier.reset();
        return *this;
    }
    TestGrant &withState(const QString &value)
    {
        state = value;
        return *this;
    }
    TestGrant &withRank(std::int64_t rank)
    {
        riskRank = rank;
        return *this;
    }
    TestGrant &in(const QString &database)
    {
        sourceDatabase = database;
        return *this;
    }
    TestGrant &withPermission(const QString &name)
    {
        permission = name;
        return *this;
    }
    TestGrant &withClientType(std::optional<std::int64_t> type)
    {
        clientType = type;
        return *this;
    }
};

} // namespace qm::test
