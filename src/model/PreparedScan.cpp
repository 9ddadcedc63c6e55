/*
 * Turns a raw scan result into what the lists need: the grants to display, the granted ones among
 * them, lookup tables, the comparison with the baseline and the groups. The steps feed each other,
 * so their order matters: the permission groups need the missing-path table, and the comparison
 * needs the granted grants.
 */
#include "PreparedScan.h"

#include "AppModel.h"
#include "Groupings.h"
#include "ScanSnapshotStore.h"

namespace qm {

GrantKeys GrantKeys::of(const QList<Grant> &grantedGrants)
{
    // One journal key per grant goes into three shapes: a list in the grants' order that keeps
    // duplicates, a set of all, and a set per source database.
    GrantKeys keys;
    keys.keys.reserve(grantedGrants.size());
    keys.all.reserve(grantedGrants.size());
    for (const Grant &grant : grantedGrants) {
        keys.keys.append(grant.journalKey());
        keys.all.insert(keys.keys.back());
        keys.bySource[grant.sourceDatabase].insert(keys.keys.back());
    }
    return keys;
}

PreparedScan PreparedScan::of(ScanResult result, const Inputs &inputs)
{
    PreparedScan scan;
    scan.result = std::move(result);
    if (inputs.defaultMacAppsOnly) {
        for (const Grant &grant : std::as_const(scan.result.grants)) {
            if (AppModel::isDefaultMacGrant(grant))
                scan.displayGrants.append(grant);
        }
    } else {
        scan.displayGrants = scan.result.grants;
    }
    for (qsizetype i = 0; i < scan.displayGrants.size(); ++i) {
        const Grant &grant = scan.displayGrants.at(i);
        if (grant.isGranted())
            scan.grantedGrants.append(grant);
        // The first of equal ids wins, as a search from the front would find it.
        if (!scan.displayGrantIndex.contains(grant.id()))
            scan.displayGrantIndex.insert(grant.id(), i);
        // Each distinct path is asked about once, however many grants share it.
        if (grant.app.path && !scan.missingPaths.contains(*grant.app.path))
            scan.missingPaths.insert(*grant.app.path, inputs.pathIsMissing(*grant.app.path));
    }
    scan.grantedKeys = GrantKeys::of(scan.grantedGrants);

    // Only a scan without issues is compared.
    if (inputs.baseline && scan.result.issues.isEmpty()) {
        // Stamped before the comparison, so a write during it is not covered by this stamp.
        scan.baselineStamp = FileStamp::of(inputs.baseline->fileURL());
        try {
            const ScanResult granted{scan.result.generatedAt, scan.result.databases, scan.grantedGrants,
                                     scan.result.issues};
            // An empty result leaves the comparison state as it was; an exception is kept in the
            // scan instead of ending the preparation.
            if (std::optional<ScanChanges> changes = inputs.baseline->compareWithStoredBaseline(granted)) {
                scan.changes = std::move(*changes);
                scan.comparison = Comparison::compared;
            }
        } catch (...) {
            scan.failure = std::current_exception();
            scan.comparison = Comparison::failed;
        }
    }

    // The granted grants come from the displayed ones, so each path here is already in the table.
    const auto missing = [&scan](const Grant &grant) {
        return !grant.app.path || scan.missingPaths.value(*grant.app.path);
    };
    scan.appGroups = groupApps(scan.displayGrants, inputs.showAllPermissions);
    scan.permissionGroups = groupPermissions(
        permissionAuditGrants(scan.grantedGrants, inputs.showAllPermissions, inputs.hideDeletedApps, missing));
    scan.groupingGeneration = inputs.groupingGeneration;
    return scan;
}

} // namespace qm
