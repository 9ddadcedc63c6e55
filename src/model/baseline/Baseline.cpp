#include "Baseline.h"

#include "CountText.h"
#include "PreparedScan.h"
#include "QmlValues.h"
#include "RemovedGrantListModel.h"
#include "RowContext.h"
#include "ScanSnapshotStore.h"
#include "ShownScan.h"
#include "StoreError.h"
#include "TaskRunner.h"


#include <cerrno>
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

// The store refused the baseline for good (past its limit): no retry.
bool refusedForGood(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StoreError &error) {
        return error.kind() == StoreError::Kind::tooLarge || error.kind() == StoreError::Kind::refused;
    } catch (...) {
    }
    return false;
}

} // namespace

struct Baseline::Compared {
    ScanChanges changes;
    std::exception_ptr failure;
    // The file once the comparison read, or wrote, it.
    FileStamp stamp;
};

Baseline::Baseline(std::shared_ptr<ScanSnapshotStore> store, std::shared_ptr<TaskRunner> runner, const ShownScan *scan,
                   QObject *parent)
    : QObject(parent), m_store(store), m_saver(std::move(store), std::move(runner)),
      m_retry(this, [this] { saveReview(); }), m_scan(scan), m_removedGrantsModel(new RemovedGrantListModel(this))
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
    const quint64 serial = ++m_compareSerial;
    m_comparisonFailed = false;
    if (!m_scan->result().issues.isEmpty()) {
        showFailure(std::nullopt);
        sayReviewed();
        return;
    }
    m_saver.save(
        this,
        [grants = m_scan->grantedGrants()](ScanSnapshotStore &store) {
            Compared done;
            try {
                done.changes = store.compareWithBaseline(grants);
            } catch (...) {
                done.failure = std::current_exception();
            }
            // Taken after the comparison, which may write the first baseline.
            done.stamp = FileStamp::of(store.fileURL());
            return done;
        },
        [serial](Baseline &self, TaskResult<Compared> result) {
            if (!result) {
                Compared threw;
                threw.failure = result.error();
                self.compared(serial, std::move(threw));
                return;
            }
            self.compared(serial, std::move(*result));
        });
}

void Baseline::compared(quint64 serial, Compared done)
{
    // A later comparison, or a later scan's, is on its way.
    if (serial != m_compareSerial)
        return;
    m_stamp = done.stamp;
    if (!done.failure) {
        showChanges(done.changes);
    } else {
        try {
            std::rethrow_exception(done.failure);
        } catch (const std::exception &error) {
            // Only the first baseline is written there, and it holds no changes.
            if (const StoreError *written = notDurable(error)) {
                showChanges({});
                setSnapshotError(written->description());
            } else {
                showFailure(snapshotFailure(error));
                m_comparisonFailed = true;
            }
        } catch (...) {
            showFailure(QStringLiteral("Snapshot failed."));
            m_comparisonFailed = true;
        }
    }
    sayReviewed();
}

void Baseline::sayReviewed()
{
    if (!std::exchange(m_reviewToSay, false))
        return;
    const qsizetype since = m_changeMarkers.size() + m_removedGrants.size();
    if (since == 0 || m_comparisonFailed)
        emit message(QStringLiteral("Current scan marked reviewed."));
    else
        emit message(QStringLiteral("Current scan marked reviewed. A scan that arrived while it was saved shows %1 "
                                    "since.")
                         .arg(CountText::of(since, QStringLiteral("change"))));
}

void Baseline::takeScanChanges(const PreparedScan &scan)
{
    // Compared after all when it was left to the baseline's thread, or when
    // the baseline was written since it was read (Mark Reviewed, say).
    if (scan.comparison == PreparedScan::Comparison::onApply || FileStamp::of(m_store->fileURL()) != scan.baselineStamp) {
        compare();
        return;
    }
    // Handed over whole: a comparison still on its way is older, and what it
    // was to say of a review is said with this one.
    ++m_compareSerial;
    showPreparedChanges(scan);
    sayReviewed();
}

void Baseline::showPreparedChanges(const PreparedScan &scan)
{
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
    m_unsavedReview = m_scan->grantedGrants();
    m_retry.stop();
    saveReview();
}

void Baseline::saveReview()
{
    if (!m_unsavedReview)
        return;
    const SharedGrants reviewed = *m_unsavedReview;
    ++m_reviewsSaving;
    m_saver.save(
        this,
        [reviewed](ScanSnapshotStore &store) {
            store.saveBaseline(reviewed);
            return true;
        },
        [reviewed](Baseline &self, TaskResult<bool> result) { self.reviewSaved(reviewed, result.error()); });
}

void Baseline::saveBeforeQuit(const QDeadlineTimer &deadline)
{
    // A review that failed is tried once more, unless one is on its way.
    if (m_retry.quitTriesNow(deadline, m_unsavedReview && m_reviewsSaving == 0))
        saveReview();
}

void Baseline::reviewSaved(const SharedGrants &reviewed, const std::exception_ptr &failure)
{
    --m_reviewsSaving;
    // A later Mark Reviewed replaces this one.
    const bool latest = m_unsavedReview && m_unsavedReview->shared().isSharedWith(reviewed.shared());
    if (!latest)
        return;
    std::optional<QString> notSureToLast;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            const StoreError *written = notDurable(error);
            if (!written) {
                setSnapshotError(snapshotFailure(error));
                // Kept and tried again, unless the file could never hold it.
                if (refusedForGood(failure))
                    m_unsavedReview.reset();
                else
                    m_retry.after({SaveOutcome::Status::failed, {}, {}, {}});
                return;
            }
            notSureToLast = written->description();
        } catch (...) {
            setSnapshotError(QStringLiteral("Snapshot failed."));
            m_retry.after({SaveOutcome::Status::failed, {}, {}, {}});
            return;
        }
    }
    m_unsavedReview.reset();
    // A scan applied while it was saved counts from what was reviewed.
    if (m_scan->grantedGrants().shared().isSharedWith(reviewed.shared())) {
        ++m_compareSerial;
        m_stamp = FileStamp::of(m_store->fileURL());
        showChanges({});
        setSnapshotError(notSureToLast);
        emit message(QStringLiteral("Current scan marked reviewed."));
        return;
    }
    m_reviewToSay = true;
    compare();
    setSnapshotError(notSureToLast);
}

} // namespace qm
