#pragma once

#include "CodeSignature.h"
#include "GrantChangeKind.h"
#include "GrantSnapshotEntry.h"
#include "InstalledApp.h"
#include "KeyedListModel.h"
#include "RemovedGrantListModel.h"
#include "ScanResult.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

class QTimer;

namespace qm {

// What the scans found and whether they run: the privacy scan's result with
// the changes since the last review, the installed apps and their signature
// verdicts, and the flags the window shows while a scan is on its way. The
// model starts the scans and hands their results over here.
class ScanState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool hasScanned READ hasScanned NOTIFY hasScannedChanged)
    // The busy indicator: a scan the user asked for, or a timer's scan that
    // has run longer than scanProgressDelayMs.
    Q_PROPERTY(bool isShowingScanProgress READ isShowingScanProgress NOTIFY isShowingScanProgressChanged)
    Q_PROPERTY(bool isScanningApps READ isScanningApps NOTIFY isScanningAppsChanged)
    Q_PROPERTY(QVariant snapshotError READ snapshotErrorVariant NOTIFY snapshotErrorChanged)
    // The removed list for the views, following removedGrants.
    Q_PROPERTY(qm::KeyedListModel *removedGrantsModel READ removedGrantsModelObject CONSTANT)
    // The two access flags follow the result alone.
    Q_PROPERTY(bool shouldShowFullDiskAccessState READ shouldShowFullDiskAccessState NOTIFY resultChanged)
    Q_PROPERTY(bool appStoreNeedsFDA READ appStoreNeedsFDA NOTIFY resultChanged)

public:
    static constexpr int scanProgressDelayMs = 1000;

    explicit ScanState(bool appStoreMode, QObject *parent = nullptr);

    const ScanResult &result() const { return m_result; }
    void setResult(ScanResult result);
    // The time of a scan that found the stores as they were; nothing on
    // screen shows it, so nothing is announced.
    void stampResult(const QString &generatedAt) { m_result.generatedAt = generatedAt; }

    bool isScanning() const { return m_isScanning; }
    void setIsScanning(bool value);
    // Starts showing a scan: a silent one (the timer's) shows the busy
    // indicator only once it has run scanProgressDelayMs.
    void startScan(bool silent);
    // Someone now waits for the scan in flight.
    void stopBeingSilent();
    bool hasScanned() const { return m_hasScanned; }
    void setHasScanned(bool value);
    bool isShowingScanProgress() const { return m_isShowingScanProgress; }

    const QList<InstalledApp> &installedApps() const { return m_installedApps; }
    void setInstalledApps(const QList<InstalledApp> &apps);
    bool isScanningApps() const { return m_isScanningApps; }
    void setIsScanningApps(bool value);
    const QHash<QString, CodeSignature> &signatures() const { return m_signatures; }
    void setSignatures(const QHash<QString, CodeSignature> &signatures);
    void insertSignature(const QString &path, const CodeSignature &signature);
    // Paths whose check failed since the verdicts were last cleared.
    const QSet<QString> &failedSignatures() const { return m_failedSignatures; }
    void insertFailedSignature(const QString &path);
    // Announced also when none was held: whoever waits for a dropped check asks again.
    void clearSignatures();

    const QMap<QString, GrantChangeKind> &changeMarkers() const { return m_changeMarkers; }
    void setChangeMarkers(const QMap<QString, GrantChangeKind> &markers);
    const QList<GrantSnapshotEntry> &removedGrants() const { return m_removedGrants; }
    void setRemovedGrants(const QList<GrantSnapshotEntry> &removed);
    RemovedGrantListModel *removedGrantsModel() const { return m_removedGrantsModel; }
    const std::optional<QString> &snapshotError() const { return m_snapshotError; }
    void setSnapshotError(const std::optional<QString> &error);

    bool shouldShowFullDiskAccessState() const;
    bool appStoreNeedsFDA() const;
    QList<ScanIssue> appWideIssues() const;

signals:
    void resultChanged();
    void isScanningChanged();
    void hasScannedChanged();
    void isShowingScanProgressChanged();
    void installedAppsChanged();
    void isScanningAppsChanged();
    void signaturesChanged();
    void changeMarkersChanged();
    void removedGrantsChanged();
    void snapshotErrorChanged();

private:
    void updateScanProgress();
    QVariant snapshotErrorVariant() const;
    KeyedListModel *removedGrantsModelObject() const;

    bool m_appStoreMode = false;
    ScanResult m_result;
    bool m_isScanning = false;
    bool m_hasScanned = false;
    // The scan in flight was started by the timer and nobody is waiting for it.
    bool m_scanIsSilent = false;
    bool m_isShowingScanProgress = false;
    QTimer *m_scanProgressDelay = nullptr;
    QList<InstalledApp> m_installedApps;
    bool m_isScanningApps = false;
    QHash<QString, CodeSignature> m_signatures;
    QSet<QString> m_failedSignatures;
    QMap<QString, GrantChangeKind> m_changeMarkers;
    QList<GrantSnapshotEntry> m_removedGrants;
    RemovedGrantListModel *m_removedGrantsModel = nullptr;
    std::optional<QString> m_snapshotError;
};

} // namespace qm
