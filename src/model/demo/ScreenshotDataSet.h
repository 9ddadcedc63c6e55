#pragma once

#include "CodeSignature.h"
#include "GrantChangeKind.h"
#include "GrantSnapshotEntry.h"
#include "InstalledApp.h"
#include "JournalEntry.h"
#include "Preselection.h"
#include "ScanResult.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

namespace qm {

// Everything screenshot mode shows in place of a scan and of the user's
// stores, as plain values.
struct ScreenshotDataSet {
    ScanResult scanResult;
    QList<InstalledApp> installedApps;
    QMap<QString, JournalEntry> journalEntries;
    QMap<QString, GrantChangeKind> changeMarkers;
    QList<GrantSnapshotEntry> removedGrants;
    QHash<QString, QSet<QString>> trustedPermissionSnapshots;
    QSet<QString> securityTrustedAppKeys;
    Preselections preselections;
};

} // namespace qm
