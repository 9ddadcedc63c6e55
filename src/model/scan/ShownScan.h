#pragma once

#include "AppGroup.h"
#include "Grant.h"
#include "InstalledApp.h"
#include "MissingPaths.h"
#include "PermissionGroup.h"
#include "PreparedScan.h"
#include "ScanIssue.h"
#include "ScanResult.h"
#include "ScanServices.h"
#include "SharedGrant.h"
#include "ShownGrants.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class AppSettings;
class ScanSnapshotStore;

// The shown scan: what the last applied scan brought (the result, the grants
// it shows and the granted among them, the missing app paths, the app and
// permission groupings) and the installed apps last found. The scans hand
// their results in here (see Scanning); the objects that follow a scan hear
// of it through scanApplied and unchangedScanApplied. Lives on the GUI thread.
class ShownScan : public QObject, public ShownGrants {
    Q_OBJECT
    Q_PROPERTY(bool hasScanned READ hasScanned NOTIFY hasScannedChanged)
    // The two access flags follow the result alone.
    Q_PROPERTY(bool shouldShowFullDiskAccessState READ shouldShowFullDiskAccessState NOTIFY resultChanged)
    Q_PROPERTY(bool appStoreNeedsFDA READ appStoreNeedsFDA NOTIFY resultChanged)

public:
    // What it reads besides the scans' services: the edition, the settings
    // the groupings follow, and the baseline a scan is compared with where it
    // is prepared (read-only).
    struct Sources {
        bool appStoreMode = false;
        // Only the default apps are shown (that edition's setting).
        bool defaultMacAppsOnly = false;
        const AppSettings *settings = nullptr;
        std::shared_ptr<const ScanSnapshotStore> baseline;
    };

    ShownScan(const ScanServices &services, Sources sources, QObject *parent = nullptr);
    ~ShownScan() override;

    // --- what is handed in ------------------------------------------------
    // Applies a result: prepared here, unless it finds the grants and issues
    // shown.
    void applyScan(const ScanResult &result);
    // Applies a scan prepared off this thread from preparationSources().
    // `differsFromShown`: the result is known to differ from the one shown.
    void applyPreparedScan(PreparedScan scan, bool differsFromShown = false);
    // A scan found the stores as they were.
    void applyUnchangedScan(const QString &generatedAt);
    // Applies the last result with this store, whose scan was given up, as an
    // issue that shows none of its grants.
    void applyGivenUpStore(const QString &store);
    // Shows these installed apps as found.
    void showInstalledApps(const QList<InstalledApp> &apps);
    // What a scan is prepared with, as things are now; `offThisThread`: with
    // a read-only copy of the baseline to compare with.
    PreparedScan::Sources preparationSources(bool offThisThread) const;
    // The same grants and issues as `shown`, the very list shown when it was
    // taken, are still the ones shown.
    bool stillShows(const ScanResult &shown) const;

    // --- what the last scan brought ---------------------------------------
    const ScanResult &result() const { return m_result; }
    bool hasScanned() const { return m_hasScanned; }
    bool shouldShowFullDiskAccessState() const;
    bool appStoreNeedsFDA() const;
    QList<ScanIssue> appWideIssues() const;

    const QList<Grant> &scannedGrants() const override { return m_result.grants; }
    const QList<Grant> &displayGrants() const override { return m_displayGrants; }
    const SharedGrants &grantedGrants() const override { return m_grantedGrants; }
    // The granted grants in the risk order, shared by the section lists' rows.
    const QList<SharedGrant> &grantedByRisk() const override;
    // The displayed grant of this id; the first of equal ids.
    std::optional<Grant> displayedGrant(const QString &grantID) const override;
    bool isDisplayed(const QString &grantID) const;
    const QHash<QString, bool> &missingPathCache() const override { return m_missingPathCache; }
    bool isMissingAppOrFile(const Grant &grant) const override;
    // How a path the cache has not seen is looked at.
    const std::function<bool(const QString &path)> &pathCheck() const override { return m_pathExists; }
    const GrantsByApp &grantsByApp() const override { return m_grantsByApp; }
    // The app and permission groupings of the displayed grants, made on first
    // use after what they derive from changed.
    const QList<AppGroup> &appGroups() const override;
    const QList<PermissionGroup> &permissionGroups() const override;

    const QList<InstalledApp> &installedApps() const override { return m_installedApps; }

signals:
    void resultChanged();
    void hasScannedChanged();
    void installedAppsChanged();
    // A changed scan was applied; its grants are shown from now on.
    void scanApplied(const qm::PreparedScan &scan);
    // A scan found the stores as they were; `pathsChanged`: an app path was
    // found deleted or back meanwhile.
    void unchangedScanApplied(bool pathsChanged);

private:
    void setHasScanned(bool value);
    void dropGroupings(bool permissionsOnly = false);
    MissingPathLook missingPathLook() const;
    const QHash<QString, qsizetype> &displayGrantIndex() const;

    Sources m_sources;
    std::function<bool(const QString &path)> m_pathExists;
    // The app paths are looked at on the disk itself, so they may be asked all in one go.
    bool m_pathsOnDisk = false;

    ScanResult m_result;
    bool m_hasScanned = false;
    QList<InstalledApp> m_installedApps;

    QList<Grant> m_displayGrants;
    // The number of the shared list the grant lists hold m_displayGrants in.
    quint64 m_displaySerial = 0;
    SharedGrants m_grantedGrants;
    // A changed scan brings it with the grants.
    GrantsByApp m_grantsByApp;
    // Made on the first look-up after the grants change: most views name no
    // grant, and a scan need not index thousands for them.
    mutable std::optional<QHash<QString, qsizetype>> m_displayGrantIndex;
    // A changed scan brings them, else the first look makes them.
    mutable std::optional<QList<SharedGrant>> m_grantedByRisk;
    QHash<QString, bool> m_missingPathCache;
    mutable std::optional<QList<AppGroup>> m_appGroups;
    mutable std::optional<QList<PermissionGroup>> m_permissionGroups;
    // Counts the drops of the groupings: a scan prepared meanwhile brings
    // groupings made from what was dropped, which are not taken.
    quint64 m_groupingGeneration = 0;
};

} // namespace qm
