#include "ScanState.h"

#include "QmlValues.h"
#include "TextQuery.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace qm {

namespace {

const QString authorizationDenied = QStringLiteral("authorization denied");
const QString fullDiskAccess = QStringLiteral("full disk access");

bool anyIssueSays(const QList<ScanIssue> &issues, const QString &text)
{
    return std::any_of(issues.cbegin(), issues.cend(),
                       [&text](const ScanIssue &issue) { return TextQuery::contains(issue.message, text); });
}

} // namespace

ScanState::ScanState(bool appStoreMode, QObject *parent)
    : QObject(parent), m_appStoreMode(appStoreMode), m_scanProgressDelay(new QTimer(this)),
      m_removedGrantsModel(new RemovedGrantListModel(this))
{
    m_scanProgressDelay->setSingleShot(true);
    m_scanProgressDelay->setInterval(scanProgressDelayMs);
    connect(m_scanProgressDelay, &QTimer::timeout, this, [this] {
        m_scanIsSilent = false;
        updateScanProgress();
    });
}

void ScanState::setResult(ScanResult result)
{
    m_result = std::move(result);
    emit resultChanged();
}

void ScanState::setIsScanning(bool value)
{
    assignAndNotify(this, m_isScanning, value, &ScanState::isScanningChanged);
    updateScanProgress();
}

void ScanState::startScan(bool silent)
{
    m_scanIsSilent = silent;
    // A tick shows no busy indicator unless it takes long enough to notice.
    if (silent)
        m_scanProgressDelay->start();
    setIsScanning(true);
}

void ScanState::stopBeingSilent()
{
    if (!m_scanIsSilent)
        return;
    m_scanIsSilent = false;
    updateScanProgress();
}

void ScanState::updateScanProgress()
{
    const bool showing = m_isScanning && !m_scanIsSilent;
    if (!m_isScanning)
        m_scanProgressDelay->stop();
    if (showing == m_isShowingScanProgress)
        return;
    m_isShowingScanProgress = showing;
    emit isShowingScanProgressChanged();
}

void ScanState::setHasScanned(bool value)
{
    assignAndNotify(this, m_hasScanned, value, &ScanState::hasScannedChanged);
}

void ScanState::setInstalledApps(const QList<InstalledApp> &apps)
{
    assignAndNotify(this, m_installedApps, apps, &ScanState::installedAppsChanged);
}

void ScanState::setIsScanningApps(bool value)
{
    assignAndNotify(this, m_isScanningApps, value, &ScanState::isScanningAppsChanged);
}

void ScanState::setSignatures(const QHash<QString, CodeSignature> &signatures)
{
    assignAndNotify(this, m_signatures, signatures, &ScanState::signaturesChanged);
}

void ScanState::insertSignature(const QString &path, const CodeSignature &signature)
{
    m_signatures.insert(path, signature);
    emit signaturesChanged();
}

void ScanState::insertFailedSignature(const QString &path)
{
    m_failedSignatures.insert(path);
    emit signaturesChanged();
}

void ScanState::clearSignatures()
{
    m_signatures.clear();
    m_failedSignatures.clear();
    emit signaturesChanged();
}

void ScanState::setChangeMarkers(const QMap<QString, GrantChangeKind> &markers)
{
    assignAndNotify(this, m_changeMarkers, markers, &ScanState::changeMarkersChanged);
}

void ScanState::setRemovedGrants(const QList<GrantSnapshotEntry> &removed)
{
    if (m_removedGrants == removed)
        return;
    m_removedGrants = removed;
    m_removedGrantsModel->setRows(removed);
    emit removedGrantsChanged();
}

KeyedListModel *ScanState::removedGrantsModelObject() const
{
    return m_removedGrantsModel;
}

void ScanState::setSnapshotError(const std::optional<QString> &error)
{
    assignAndNotify(this, m_snapshotError, error, &ScanState::snapshotErrorChanged);
}

QVariant ScanState::snapshotErrorVariant() const
{
    return optionalText(m_snapshotError);
}

bool ScanState::shouldShowFullDiskAccessState() const
{
    if (m_appStoreMode || !m_result.grants.isEmpty())
        return false;
    return anyIssueSays(m_result.issues, authorizationDenied);
}

bool ScanState::appStoreNeedsFDA() const
{
    if (!m_appStoreMode || !m_result.grants.isEmpty())
        return false;
    return anyIssueSays(m_result.issues, authorizationDenied);
}

QList<ScanIssue> ScanState::appWideIssues() const
{
    if (!m_appStoreMode)
        return m_result.issues;
    // That edition asks for Full Disk Access in the permissions pane instead.
    QList<ScanIssue> issues;
    for (const ScanIssue &issue : std::as_const(m_result.issues)) {
        if (!TextQuery::contains(issue.message, authorizationDenied) && !TextQuery::contains(issue.message, fullDiskAccess))
            issues.append(issue);
    }
    return issues;
}

} // namespace qm
