#pragma once

#include "AppGroup.h"
#include "FileStamp.h"
#include "Groupings.h"
#include "MissingPaths.h"
#include "PermissionGroup.h"
#include "ScanChanges.h"
#include "ScanResult.h"
#include "SharedGrant.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace qm {

class ScanSnapshotStore;

// The journal keys of the granted grants: in grant order, and by the store
// each came from.
struct GrantKeys {
    QList<QString> keys;
    QHash<QString, QSet<QString>> bySource;

    static GrantKeys of(const SharedGrants &grantedGrants);
};

// The grants a result shows (only the default apps' in that edition) and the
// granted among them.
struct DisplayGrants {
    QList<Grant> shown;
    // The shown grants as shared records, which the granted and the app
    // groups share.
    QList<SharedGrant> sharedShown;
    // The granted among them, sharing the shown grants.
    SharedGrants granted;
    // The number of the shared list of the shown grants.
    quint64 serial = 0;

    // `lineage`: where the grants sat in the list shown before, when they
    // are all shown; not used for a list that shows only some.
    static DisplayGrants of(const QList<Grant> &grants, bool defaultMacAppsOnly,
                            const SharedGrant::Lineage &lineage = {});
};

// Each distinct app path of these grants, and whether `look` finds it missing.
QHash<QString, bool> missingPathsOf(const QList<Grant> &grants, const MissingPathLook &look);

// What one scan of the stores came to: it failed, found them as they were
// (read nothing), or read them (a result that may still equal the one shown).
struct Rescan {
    enum class Outcome { failed, unchanged, changed };
    Outcome outcome = Outcome::failed;
    // What was read; only when changed.
    ScanResult result;
};

// Everything a changed scan brings that follows from its result alone, or
// from copies of the few values it was handed. Plain values: the scan task
// makes it on its own thread, and the GUI thread only swaps it in.
struct PreparedScan {
    struct Sources {
        // Only the default apps are shown (that edition's setting).
        bool defaultMacAppsOnly = false;
        // The settings the groupings follow, and the model's count of their
        // changes when these were copied.
        bool showAllPermissions = false;
        bool hideDeletedApps = false;
        quint64 groupingGeneration = 0;
        // Looks at the app paths again, safely off the GUI thread.
        MissingPathLook lookAtPaths;
        // The baseline to compare with, read-only; none: compared when applied.
        std::shared_ptr<const ScanSnapshotStore> baseline;
        // The number of the shared list of the shown grants, when that holds
        // the shown result's grants as they are; otherwise 0.
        quint64 shownSerial = 0;
    };

    enum class Comparison {
        // Left to the GUI thread: no store was handed, or none was found (the
        // first baseline is written there only, so nothing can replace a
        // baseline the user marked reviewed meanwhile).
        onApply,
        compared,
        failed,
    };

    ScanResult result;
    QList<Grant> displayGrants;
    SharedGrants grantedGrants;
    // The granted grants in the risk order, as the section lists share them.
    QList<SharedGrant> grantedByRisk;
    // Each displayed app path, and whether it is missing.
    QHash<QString, bool> missingPaths;
    GrantKeys grantedKeys;
    Comparison comparison = Comparison::onApply;
    ScanChanges changes;
    std::exception_ptr failure;
    // The baseline file as it was before the comparison read it: another
    // stamp when applied means it was written meanwhile.
    FileStamp baselineStamp;
    // Where each app's grants stand among displayGrants.
    GrantsByApp grantsByApp;
    QList<AppGroup> appGroups;
    QList<PermissionGroup> permissionGroups;
    quint64 groupingGeneration = 0;
    // The number of the shared list of displayGrants.
    quint64 displaySerial = 0;

    // `adopted`: the shown grants the result took over (adoptShownGrants()).
    static PreparedScan of(ScanResult result, const Sources &sources, const SharedGrant::Lineage &adopted = {});
};

// Replaces each grant equal to the shown grant at its place by a copy of that
// one, matching from the front and from the back (a changed run of rows in
// between shifts none of the others): it then shares the shown grant's texts
// and keys, worked out once, and the grants shown are not freed for copies.
// Tells whether the lists are equal; equal lists end up shared. `adopted`,
// when given, learns how many were taken over from the front and the back.
bool adoptShownGrants(QList<Grant> &grants, const QList<Grant> &shown, SharedGrant::Lineage *adopted = nullptr);

// The same grants and issues: whatever else a full apply would find comes
// from outside the result.
bool sameScan(const ScanResult &a, const ScanResult &b);

} // namespace qm
