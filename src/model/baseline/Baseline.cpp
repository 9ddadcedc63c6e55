#include "Baseline.h"

#include "PreparedScan.h"
#include "QmlValues.h"
#include "RemovedGrantListModel.h"
#include "RowContext.h"
#include "ScanSnapshotStore.h"
#include "ShownScan.h"
#include "StoreError.h"
#include "TaskRunner.h"

#include <QScopeGuard>

#include <utility>

namespace qm {

namespace {

QString snapshotFailure(const std::exception &error)
{
    if (const auto *store = dynamic_cast<const StoreError *>(&error))
        return QStringLiteral("Snapshot failed: ") + store->description();
    return QStringLiteral("Snapshot failed: ") + QString::fromLocal8Bit(error.what());
}

// The baseline was written, but its folder's sync failed: what the text says.
const StoreError *notDurable(const std::exception &error)
{
    const auto *store = dynamic_cast<const StoreError *>(&error);
    return store && store->kind() == StoreError::Kind::notDurable ? store : nullptr;
}

} // namespace

Baseline::Baseline(std::shared_ptr<ScanSnapshotStore> store, std::shared_ptr<TaskRunner> runner, const ShownScan *scan,
                   QObject *parent)
    : QObject(parent), m_store(store), m_saver(std::move(store), std::move(runner)), m_scan(scan),
      m_removedGrantsModel(new RemovedGrantListModel(this))
{
}

std::optional<GrantChangeKind> Baseline::changeKind(const Grant &grant) const
{
    return changeKindOf(m_changeMarkers, grant);
}

void Baseline::setChangeMarkers(const QMap<QString, GrantChangeKind> &markers)
{
    assignAndNotify(this, m_changeMarkers, markers, &Baseline::changeMarkersChanged);
}

void Baseline::setRemovedGrants(const QList<GrantSnapshotEntry> &removed)
{
    if (m_removedGrants == removed)
        return;
    m_removedGrants = removed;
    m_removedGrantsModel->setRows(removed);
    emit removedGrantsChanged();
}

void Baseline::setSnapshotError(const std::optional<QString> &error)
{
    assignAndNotify(this, m_snapshotError, error, &Baseline::snapshotErrorChanged);
}

QVariant Baseline::snapshotErrorVariant() const
{
    return optionalText(m_snapshotError);
}

KeyedListModel *Baseline::removedGrantsModelObject() const
{
    return m_removedGrantsModel;
}

void Baseline::showChanges(const ScanChanges &changes)
{
    setChangeMarkers(changes.markers);
    setRemovedGrants(changes.removed);
    setSnapshotError(std::nullopt);
}

void Baseline::showFailure(const std::optional<QString> &failure)
{
    setChangeMarkers({});
    setRemovedGrants({});
    setSnapshotError(failure);
}

void Baseline::compare()
{
    // Taken after the comparison, which may write the first baseline.
    const auto stamp = qScopeGuard([this] { m_stamp = FileStamp::of(m_store->fileURL()); });
    m_comparisonFailed = false;
    if (!m_scan->result().issues.isEmpty()) {
        showFailure(std::nullopt);
        return;
    }
    try {
        showChanges(m_store->compareWithBaseline(m_scan->grantedGrants()));
    } catch (const std::exception &error) {
        // Only the first baseline is written here, and it holds no changes.
        if (const StoreError *written = notDurable(error)) {
            showChanges({});
            setSnapshotError(written->description());
            return;
        }
        showFailure(snapshotFailure(error));
        m_comparisonFailed = true;
    }
}

void Baseline::takeScanChanges(const PreparedScan &scan)
{
    // Compared here after all when it was left to this thread, or when the
    // baseline was written since it was read (Mark Reviewed, say).
    if (scan.comparison == PreparedScan::Comparison::onApply || FileStamp::of(m_store->fileURL()) != scan.baselineStamp) {
        compare();
        return;
    }
    m_stamp = scan.baselineStamp;
    m_comparisonFailed = scan.comparison == PreparedScan::Comparison::failed;
    if (!m_comparisonFailed) {
        showChanges(scan.changes);
        return;
    }
    try {
        std::rethrow_exception(scan.failure);
    } catch (const std::exception &error) {
        if (const StoreError *written = notDurable(error)) {
            m_comparisonFailed = false;
            showChanges({});
            setSnapshotError(written->description());
            return;
        }
        showFailure(snapshotFailure(error));
    } catch (...) {
        showFailure(QStringLiteral("Snapshot failed."));
    }
}

void Baseline::followUnchangedScan()
{
    if (m_comparisonFailed || FileStamp::of(m_store->fileURL()) != m_stamp)
        compare();
}

void Baseline::markReviewed()
{
    if (!m_scan->result().issues.isEmpty()) {
        emit message(QStringLiteral("Resolve scan issues before marking this scan reviewed."));
        return;
    }
    // The shown grants, shared: the GUI thread's list is never copied or touched there.
    const SharedGrants reviewed = m_scan->grantedGrants();
    ++m_saving;
    m_saver.save(
        this,
        [reviewed](ScanSnapshotStore &store) {
            store.saveBaseline(reviewed);
            return true;
        },
        [reviewed](Baseline &self, TaskResult<bool> result) { self.reviewSaved(reviewed, result.error()); });
}

void Baseline::reviewSaved(const SharedGrants &reviewed, const std::exception_ptr &failure)
{
    --m_saving;
    std::optional<QString> notSureToLast;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            const StoreError *written = notDurable(error);
            if (!written) {
                setSnapshotError(snapshotFailure(error));
                return;
            }
            notSureToLast = written->description();
        } catch (...) {
            setSnapshotError(QStringLiteral("Snapshot failed."));
            return;
        }
    }
    // A scan applied while it was saved counts from what was reviewed.
    if (m_scan->grantedGrants().shared().isSharedWith(reviewed.shared())) {
        m_stamp = FileStamp::of(m_store->fileURL());
        showChanges({});
    } else {
        compare();
    }
    setSnapshotError(notSureToLast);
    emit message(QStringLiteral("Current scan marked reviewed."));
}

} // namespace qm
