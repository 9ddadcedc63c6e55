#include "ShownScan.h"

#include "AppSettings.h"
#include "GrantStanding.h"
#include "Groupings.h"
#include "IsoDate.h"
#include "QmlValues.h"
#include "ScanSnapshotStore.h"
#include "SectionLists.h"

#include <QDateTime>

#include <algorithm>
#include <utility>

namespace qm {

namespace {

bool anyAccessDenied(const QList<ScanIssue> &issues)
{
    return std::any_of(issues.cbegin(), issues.cend(), [](const ScanIssue &issue) { return issue.isAccessDenied(); });
}

} // namespace

ShownScan::ShownScan(const ScanServices &services, Sources sources, QObject *parent)
    : QObject(parent), m_sources(std::move(sources)), m_pathExists(services.pathExists)
{
    // Left to the disk, the app paths may be looked at all in one go.
    m_pathsOnDisk = !m_pathExists;
    if (m_pathsOnDisk)
        m_pathExists = &pathExistsOnDisk;
    // The groupings follow these two settings; dropped before anyone else hears of the change.
    connect(m_sources.settings, &AppSettings::hideDeletedAppsChanged, this, [this] { dropGroupings(true); });
    connect(m_sources.settings, &AppSettings::showAllPermissionsChanged, this, [this] { dropGroupings(); });
}

ShownScan::~ShownScan() = default;

void ShownScan::applyGivenUpStore(const QString &store)
{
    // The other stores keep what was last read from them; this one is an
    // issue, as a store that failed to read is, and shows none of its grants.
    ScanResult result = m_result;
    result.generatedAt = IsoDate::format(QDateTime::currentDateTimeUtc());
    result.grants.removeIf([&store](const Grant &grant) { return grant.sourceDatabase == store; });
    result.issues.removeIf([&store](const ScanIssue &issue) { return issue.sourceDatabase == store; });
    result.issues.append({store,
                          QStringLiteral("Reading this store took too long, so the scan gave up on it. It is "
                                         "read again on the next scan."),
                          std::nullopt});
    applyScan(result);
}

void ShownScan::showInstalledApps(const QList<InstalledApp> &apps)
{
    assignAndNotify(this, m_installedApps, apps, &ShownScan::installedAppsChanged);
}

// --- applying a scan ------------------------------------------------------------

PreparedScan::Sources ShownScan::preparationSources(bool offThisThread) const
{
    PreparedScan::Sources sources;
    sources.defaultMacAppsOnly = m_sources.defaultMacAppsOnly;
    sources.showAllPermissions = m_sources.settings->showAllPermissions();
    sources.hideDeletedApps = m_sources.settings->hideDeletedApps();
    sources.groupingGeneration = m_groupingGeneration;
    sources.lookAtPaths = missingPathLook();
    // The shown grants' places are the result's only while they are its very list.
    if (m_displayGrants.isSharedWith(m_result.grants))
        sources.shownSerial = m_displaySerial;
    if (offThisThread && m_sources.baseline) {
        // A copy of its own that never writes: the first baseline is written
        // on this thread only.
        auto baseline = std::make_shared<ScanSnapshotStore>(*m_sources.baseline);
        baseline->setReadOnly(true);
        sources.baseline = std::move(baseline);
    }
    return sources;
}

void ShownScan::applyScan(const ScanResult &result)
{
    ScanResult found = result;
    // The same grants and issues as shown: nothing to prepare.
    SharedGrant::Lineage adopted;
    if (m_hasScanned && adoptShownGrants(found.grants, m_result.grants, &adopted) && sameScan(found, m_result)) {
        applyUnchangedScan(found.generatedAt);
        return;
    }
    applyPreparedScan(PreparedScan::of(std::move(found), preparationSources(false), adopted), m_hasScanned);
}

void ShownScan::applyPreparedScan(PreparedScan scan, bool differsFromShown)
{
    // The same grants and issues as shown: whatever else a full apply would
    // find comes from outside the result.
    if (!differsFromShown && m_hasScanned && sameScan(scan.result, m_result)) {
        applyUnchangedScan(scan.result.generatedAt);
        return;
    }
    m_displayGrants = std::move(scan.displayGrants);
    m_displaySerial = scan.displaySerial;
    m_grantedGrants = std::move(scan.grantedGrants);
    m_grantsByApp = std::move(scan.grantsByApp);
    m_grantedByRisk = std::move(scan.grantedByRisk);
    m_displayGrantIndex.reset();
    m_missingPathCache = std::move(scan.missingPaths);
    // Groupings made from settings changed meanwhile are made again on use.
    const bool groupingsHold = scan.groupingGeneration == m_groupingGeneration;
    dropGroupings();
    if (groupingsHold) {
        m_appGroups = std::move(scan.appGroups);
        m_permissionGroups = std::move(scan.permissionGroups);
    }
    m_result = std::move(scan.result);
    emit resultChanged();
    emit scanApplied(scan);
    setHasScanned(true);
}

void ShownScan::applyUnchangedScan(const QString &generatedAt)
{
    // As a full apply would stamp it; nothing on screen shows it.
    m_result.generatedAt = generatedAt;
    // Apps deleted or installed since: the same paths, looked at again.
    const bool missingChanged = missingPathLook()(m_missingPathCache);
    if (missingChanged)
        dropGroupings(true);
    emit unchangedScanApplied(missingChanged);
    setHasScanned(true);
}

bool ShownScan::stillShows(const ScanResult &shown) const
{
    return m_result.grants.isSharedWith(shown.grants) && sameScan(m_result, shown);
}

// --- what the last scan brought ----------------------------------------------------

const QList<SharedGrant> &ShownScan::grantedByRisk() const
{
    if (!m_grantedByRisk)
        m_grantedByRisk = grantsByRisk(m_grantedGrants);
    return *m_grantedByRisk;
}

const QHash<QString, qsizetype> &ShownScan::displayGrantIndex() const
{
    if (!m_displayGrantIndex) {
        QHash<QString, qsizetype> index;
        index.reserve(m_displayGrants.size());
        // The first of equal ids wins, as a search from the front would find
        // it: from the back, each insert replaces a later place.
        for (qsizetype i = m_displayGrants.size(); i-- > 0;)
            index.insert(m_displayGrants.at(i).id(), i);
        m_displayGrantIndex = std::move(index);
    }
    return *m_displayGrantIndex;
}

std::optional<Grant> ShownScan::displayedGrant(const QString &grantID) const
{
    const QHash<QString, qsizetype> &index = displayGrantIndex();
    const auto it = index.constFind(grantID);
    if (it == index.constEnd())
        return std::nullopt;
    return m_displayGrants.at(*it);
}

bool ShownScan::isDisplayed(const QString &grantID) const
{
    return displayGrantIndex().contains(grantID);
}

bool ShownScan::isMissingAppOrFile(const Grant &grant) const
{
    return isAppOrFileMissing(grant, m_missingPathCache, m_pathExists);
}

MissingPathLook ShownScan::missingPathLook() const
{
    if (m_pathsOnDisk)
        return [](QHash<QString, bool> &missing) { return refreshMissingPathsOnDisk(missing); };
    // The check copied: the look may run on a scan's thread.
    return [exists = m_pathExists](QHash<QString, bool> &missing) {
        return refreshMissingPaths(missing, [&exists](const QString &path) { return !exists(path); });
    };
}

void ShownScan::dropGroupings(bool permissionsOnly)
{
    ++m_groupingGeneration;
    if (!permissionsOnly)
        m_appGroups.reset();
    m_permissionGroups.reset();
}

const QList<AppGroup> &ShownScan::appGroups() const
{
    // The groups share the displayed grants rather than copy them.
    if (!m_appGroups)
        m_appGroups = groupApps(SharedGrant::of(m_displayGrants), m_grantsByApp,
                                m_sources.settings->showAllPermissions());
    return *m_appGroups;
}

const QList<PermissionGroup> &ShownScan::permissionGroups() const
{
    // Sharing the granted grants, as a scan's groupings do.
    if (!m_permissionGroups)
        m_permissionGroups = groupPermissions(
            qm::permissionAuditGrants(m_grantedGrants.shared(), m_sources.settings->showAllPermissions(),
                                      m_sources.settings->hideDeletedApps(),
                                      [this](const Grant &grant) { return isMissingAppOrFile(grant); }));
    return *m_permissionGroups;
}

// --- flags ------------------------------------------------------------------------

void ShownScan::setHasScanned(bool value)
{
    assignAndNotify(this, m_hasScanned, value, &ShownScan::hasScannedChanged);
}

bool ShownScan::shouldShowFullDiskAccessState() const
{
    if (m_sources.appStoreMode || !m_result.grants.isEmpty())
        return false;
    return anyAccessDenied(m_result.issues);
}

bool ShownScan::appStoreNeedsFDA() const
{
    if (!m_sources.appStoreMode || !m_result.grants.isEmpty())
        return false;
    return anyAccessDenied(m_result.issues);
}

QList<ScanIssue> ShownScan::appWideIssues() const
{
    if (!m_sources.appStoreMode)
        return m_result.issues;
    // That edition asks for Full Disk Access in the permissions pane instead.
    QList<ScanIssue> issues;
    for (const ScanIssue &issue : std::as_const(m_result.issues)) {
        if (!issue.isAccessDenied())
            issues.append(issue);
    }
    return issues;
}

} // namespace qm
