/*
 * Works out from one scan's result what the screens show of it, and tells whether it equals the
 * result already shown. When one is shown, adoptShownGrants() goes first: it lets the new list
 * share equal grants and reports how many matched at each end. PreparedScan::of() takes that
 * report with the result, picks the displayed grants, and builds the granted list, missing paths,
 * keys and groupings from them. The settings arrive as copies in Sources.
 */
#include "PreparedScan.h"

#include "DefaultMacApps.h"
#include "Groupings.h"
#include "ScanSnapshotStore.h"
#include "SectionLists.h"

#include <algorithm>
#include <vector>

namespace qm {

// Goes over the grants twice: once to count each store's grants, once to fill the lists. Stores in
// the order A, A, B, A make runs of 2, 1 and 1, so A's set is reserved for 3 keys and B's for 1.
GrantKeys GrantKeys::of(const SharedGrants &grantedGrants)
{
    GrantKeys keys;
    keys.keys.reserve(grantedGrants.size());
    // Grants of one store come in runs: its set is looked up once a run, and
    // made at its size (counted first) rather than grown.
    QHash<QString, qsizetype> counts;
    for (qsizetype from = 0; from < grantedGrants.size();) {
        const QString &name = grantedGrants.at(from).sourceDatabase;
        qsizetype to = from + 1;
        while (to < grantedGrants.size() && grantedGrants.at(to).sourceDatabase == name)
            ++to;
        counts[name] += to - from;
        from = to;
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        keys.bySource[it.key()].reserve(it.value());
    QSet<QString> *source = nullptr;
    const QString *sourceName = nullptr;
    for (const Grant &grant : grantedGrants) {
        keys.keys.append(grant.journalKey());
        if (!sourceName || *sourceName != grant.sourceDatabase) {
            source = &keys.bySource[grant.sourceDatabase];
            sourceName = &grant.sourceDatabase;
        }
        source->insert(keys.keys.back());
    }
    return keys;
}

DisplayGrants DisplayGrants::of(const QList<Grant> &grants, bool defaultMacAppsOnly,
                                const SharedGrant::Lineage &lineage)
{
    DisplayGrants display;
    if (defaultMacAppsOnly) {
        for (const Grant &grant : grants) {
            // Every grant's keys are worked out here, before the result is
            // shown: a later scan copies the shown grants on its own thread,
            // so none may be filled in on this one meanwhile.
            grant.prepareKeys();
            if (DefaultMacApps::isDefaultMacGrant(grant))
                display.shown.append(grant);
        }
    } else {
        // Assigned rather than rebuilt, so the list shares its storage with the result's.
        // ScanState tests just that with isSharedWith() before it hands on the serial.
        display.shown = grants;
    }
    // The granted ones share the shown grants, keys worked out: none is copied.
    // Only a list of every grant sits where the grants were found.
    const QList<SharedGrant> shared =
        SharedGrant::of(display.shown, defaultMacAppsOnly ? SharedGrant::Lineage{} : lineage, &display.serial);
    // Each grant's state read once: the granted list is made at its size.
    std::vector<char> isGranted;
    isGranted.reserve(size_t(shared.size()));
    for (const SharedGrant &grant : shared)
        isGranted.push_back(grant->isGranted());
    QList<SharedGrant> granted;
    if (const auto count = std::count(isGranted.cbegin(), isGranted.cend(), 1))
        granted.reserve(count);
    for (qsizetype i = 0; i < shared.size(); ++i) {
        if (isGranted[size_t(i)])
            granted.append(shared.at(i));
    }
    display.granted = std::move(granted);
    display.sharedShown = shared;
    return display;
}

// Paths go in as false only to make the entries, and the look then overwrites them. Several grants
// of one app share an entry, and a grant without a path gets none.
QHash<QString, bool> missingPathsOf(const QList<Grant> &grants, const MissingPathLook &look)
{
    QHash<QString, bool> missing;
    for (const Grant &grant : grants) {
        if (grant.app.path)
            missing.insert(*grant.app.path, false);
    }
    look(missing);
    return missing;
}

// The scan's time, generatedAt, takes no part: a later scan that found the same things counts as
// equal.
bool sameScan(const ScanResult &a, const ScanResult &b)
{
    return a.grants == b.grants && a.issues == b.issues && a.databases == b.databases
        && a.unreadSources == b.unreadSources;
}

bool adoptShownGrants(QList<Grant> &grants, const QList<Grant> &shown, SharedGrant::Lineage *adopted)
{
    SharedGrant::Lineage none;
    SharedGrant::Lineage &runs = adopted ? *adopted : none;
    runs.previousSize = shown.size();
    runs.back = 0;
    // Already the same storage, so every grant counts as matched from the front.
    if (grants.isSharedWith(shown)) {
        runs.front = shown.size();
        return true;
    }
    const qsizetype common = std::min(grants.size(), shown.size());
    qsizetype front = 0;
    // With A B C D E shown and A B X D E found, this stops at 2 and the loop from the back also
    // takes 2, leaving only X as it was read.
    for (; front < common && grants.at(front) == shown.at(front); ++front)
        grants[front] = shown.at(front);
    runs.front = front;
    if (front == grants.size() && front == shown.size()) {
        // Equal in content is not enough for isSharedWith(), which callers test later, so the
        // whole list is taken over.
        grants = shown;
        return true;
    }
    qsizetype back = 0;
    // Bounded by what the front left, so no grant is matched twice: for A A shown and A A A found,
    // the front takes 2 and the back none.
    for (; back < common - front && grants.at(grants.size() - 1 - back) == shown.at(shown.size() - 1 - back); ++back)
        grants[grants.size() - 1 - back] = shown.at(shown.size() - 1 - back);
    runs.back = back;
    return false;
}

PreparedScan PreparedScan::of(ScanResult result, const Sources &sources, const SharedGrant::Lineage &adopted)
{
    PreparedScan scan;
    scan.result = std::move(result);
    SharedGrant::Lineage lineage = adopted;
    lineage.previous = sources.shownSerial;
    DisplayGrants display = DisplayGrants::of(scan.result.grants, sources.defaultMacAppsOnly, lineage);
    scan.displaySerial = display.serial;
    scan.displayGrants = std::move(display.shown);
    scan.grantedGrants = std::move(display.granted);
    const QList<SharedGrant> sharedShown = std::move(display.sharedShown);
    scan.missingPaths = missingPathsOf(scan.displayGrants, sources.lookAtPaths);
    scan.grantedKeys = GrantKeys::of(scan.grantedGrants);
    scan.grantedByRisk = grantsByRisk(scan.grantedGrants);

    // Only a scan without issues is compared.
    if (sources.baseline && scan.result.issues.isEmpty()) {
        scan.baselineStamp = FileStamp::of(sources.baseline->fileURL());
        try {
            if (std::optional<ScanChanges> changes = sources.baseline->compareWithStoredBaseline(scan.grantedGrants)) {
                scan.changes = std::move(*changes);
                scan.comparison = Comparison::compared;
            }
        } catch (...) {
            // Kept rather than passed on: an exception leaving here would cost the scan task
            // everything else prepared.
            scan.failure = std::current_exception();
            scan.comparison = Comparison::failed;
        }
    }

    // Reads the paths looked up above, so missingPaths must be filled before the permission groups
    // are made.
    const auto missing = [&scan](const Grant &grant) {
        return !grant.app.path || scan.missingPaths.value(*grant.app.path);
    };
    scan.grantsByApp = GrantsByApp::of(sharedShown);
    scan.appGroups = groupApps(sharedShown, scan.grantsByApp, sources.showAllPermissions);
    scan.permissionGroups = groupPermissions(permissionAuditGrants(
        scan.grantedGrants.shared(), sources.showAllPermissions, sources.hideDeletedApps, missing));
    // Lets applyPreparedScan() drop these groupings if a setting they follow has changed since the
    // copies were taken.
    scan.groupingGeneration = sources.groupingGeneration;
    return scan;
}

} // namespace qm
