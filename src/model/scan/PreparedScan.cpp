#include "PreparedScan.h"

#include "DefaultMacApps.h"
#include "Groupings.h"
#include "ScanSnapshotStore.h"
#include "SectionLists.h"

#include <algorithm>

namespace qm {

GrantKeys GrantKeys::of(const QList<Grant> &grantedGrants)
{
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

DisplayGrants DisplayGrants::of(const QList<Grant> &grants, bool defaultMacAppsOnly)
{
    DisplayGrants display;
    if (defaultMacAppsOnly) {
        for (const Grant &grant : grants) {
            // Every grant's keys are worked out here, before the result is
            // shown: a later scan copies the shown grants on its own thread,
            // so none may be filled in on this one meanwhile.
            grant.id();
            if (DefaultMacApps::isDefaultMacGrant(grant))
                display.shown.append(grant);
        }
    } else {
        display.shown = grants;
    }
    // The granted list sized to fit: it copies each granted grant.
    display.granted.reserve(std::count_if(display.shown.cbegin(), display.shown.cend(),
                                          [](const Grant &grant) { return grant.isGranted(); }));
    for (qsizetype i = 0; i < display.shown.size(); ++i) {
        const Grant &grant = display.shown.at(i);
        // The first of equal ids wins, as a search from the front would find it.
        // Asked before the grant is copied, so the copy shares the keys.
        if (!display.index.contains(grant.id()))
            display.index.insert(grant.id(), i);
        if (grant.isGranted())
            display.granted.append(grant);
    }
    return display;
}

QHash<QString, bool> missingPathsOf(const QList<Grant> &grants,
                                    const std::function<bool(const QString &path)> &pathIsMissing)
{
    QHash<QString, bool> missing;
    for (const Grant &grant : grants) {
        if (grant.app.path && !missing.contains(*grant.app.path))
            missing.insert(*grant.app.path, pathIsMissing(*grant.app.path));
    }
    return missing;
}

bool adoptShownGrants(QList<Grant> &grants, const QList<Grant> &shown)
{
    if (grants.isSharedWith(shown))
        return true;
    const qsizetype common = std::min(grants.size(), shown.size());
    qsizetype front = 0;
    for (; front < common && grants.at(front) == shown.at(front); ++front)
        grants[front] = shown.at(front);
    if (front == grants.size() && front == shown.size()) {
        grants = shown;
        return true;
    }
    for (qsizetype back = 1; back <= common - front && grants.at(grants.size() - back) == shown.at(shown.size() - back);
         ++back)
        grants[grants.size() - back] = shown.at(shown.size() - back);
    return false;
}

PreparedScan PreparedScan::of(ScanResult result, const Inputs &inputs)
{
    PreparedScan scan;
    scan.result = std::move(result);
    DisplayGrants display = DisplayGrants::of(scan.result.grants, inputs.defaultMacAppsOnly);
    scan.displayGrants = std::move(display.shown);
    scan.grantedGrants = std::move(display.granted);
    scan.displayGrantIndex = std::move(display.index);
    scan.missingPaths = missingPathsOf(scan.displayGrants, inputs.pathIsMissing);
    scan.grantedKeys = GrantKeys::of(scan.grantedGrants);
    scan.grantedByRisk = grantsByRisk(scan.grantedGrants);

    // Only a scan without issues is compared.
    if (inputs.baseline && scan.result.issues.isEmpty()) {
        scan.baselineStamp = FileStamp::of(inputs.baseline->fileURL());
        try {
            const ScanResult granted{scan.result.generatedAt, scan.result.databases, scan.grantedGrants,
                                     scan.result.issues};
            if (std::optional<ScanChanges> changes = inputs.baseline->compareWithStoredBaseline(granted)) {
                scan.changes = std::move(*changes);
                scan.comparison = Comparison::compared;
            }
        } catch (...) {
            scan.failure = std::current_exception();
            scan.comparison = Comparison::failed;
        }
    }

    const auto missing = [&scan](const Grant &grant) {
        return !grant.app.path || scan.missingPaths.value(*grant.app.path);
    };
    scan.appGroups = groupApps(scan.displayGrants, inputs.showAllPermissions);
    scan.permissionGroups = groupPermissions(permissionAuditGrants(
        SharedGrant::of(scan.grantedGrants), inputs.showAllPermissions, inputs.hideDeletedApps, missing));
    scan.groupingGeneration = inputs.groupingGeneration;
    return scan;
}

} // namespace qm
