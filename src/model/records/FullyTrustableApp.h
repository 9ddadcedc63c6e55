#pragma once

#include "AppGroup.h"
#include "Grant.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace qm {

struct RowContext;

// An app the fully-trusted picker offers.
struct FullyTrustableApp {
    QString key; // the app key
    QString name;
    std::optional<QString> path;
    // The name is the app key itself: a bundle identifier or a path.
    bool nameIsIdentifier = false;

    bool operator==(const FullyTrustableApp &) const = default;
};

// The apps whose name contains the search as typed, in their order.
QList<FullyTrustableApp> namesMatching(QList<FullyTrustableApp> apps, const QString &search);

// An app the user downloaded: its group's path is an ".app" outside
// "/System/" that is present (the cache answers "present"; otherwise the disk).
bool isDownloadedApp(const RowContext &context, const AppGroup &group);
// Of these groups, in their order, the downloaded apps not yet fully
// trusted; by name, ignoring case.
QList<FullyTrustableApp> fullyTrustableApps(const RowContext &context, const QList<AppGroup> &groups);
// The name and path shown for an app key, from its group, else from a granted
// grant of the app; the key itself when neither knows it.
FullyTrustableApp appRecord(const QList<AppGroup> &groups, const SharedGrants &grantedGrants, const QString &appKey);
// Every fully trusted key as its record, by name ignoring case, then by key.
QList<FullyTrustableApp> fullyTrustedApps(const QSet<QString> &keys, const QList<AppGroup> &groups,
                                          const SharedGrants &grantedGrants);

} // namespace qm
