#pragma once

#include "FileStamp.h"
#include "GrantChangeKind.h"
#include "GrantSnapshotEntry.h"
#include "ScanChanges.h"
#include "Grant.h"
#include "SharedGrant.h"
#include "StoreSaver.h"
#include "TaskRunner.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <exception>
#include <memory>
#include <optional>

namespace qm {

class KeyedListModel;
class RemovedGrantListModel;
class ScanSnapshotStore;
class ShownScan;
struct PreparedScan;

// The baseline's saver: comparisons, the first baseline and Mark Reviewed
// read and write the file on its one thread (AppModelServices::baselineRunner).
using BaselineSaver = StoreSaver<ScanSnapshotStore>;

// The reviewed baseline: the grants as the user last marked them reviewed,
// what the shown scan changed since (the markers and the removed grants),
// why the comparison failed, and Mark Reviewed. Follows the scan it is given:
// each applied scan hands over its comparison or has it made here.
//
// Lives on the GUI thread, which never reads or writes the file: every
// comparison (which may write the first baseline) and Mark Reviewed's save
// run on the saver's thread, and what they found is shown once handed back;
// a comparison asked for after another replaces it. A Mark Reviewed that
// could not be saved is its queue: tried again (SaveRetry), and at quit.
class Baseline : public QObject, public SavesStore {
    Q_OBJECT
    Q_PROPERTY(QVariant snapshotError READ snapshotErrorVariant NOTIFY snapshotErrorChanged)
    // The removed list for the views, following removedGrants.
    Q_PROPERTY(qm::KeyedListModel *removedGrantsModel READ removedGrantsModelObject CONSTANT)

public:
    // `runner`: one thread, where Mark Reviewed writes the baseline.
    Baseline(std::shared_ptr<ScanSnapshotStore> store, std::shared_ptr<TaskRunner> runner, const ShownScan *scan,
             QObject *parent = nullptr);

    const QMap<QString, GrantChangeKind> &changeMarkers() const { return m_changeMarkers; }
    const QList<GrantSnapshotEntry> &removedGrants() const { return m_removedGrants; }
    RemovedGrantListModel *removedGrantsModel() const { return m_removedGrantsModel; }
    const std::optional<QString> &snapshotError() const { return m_snapshotError; }
    std::optional<GrantChangeKind> changeKind(const Grant &grant) const;

    // Compares the shown scan's granted grants with the baseline file; a scan
    // with issues is never compared.
    void compare();
    // A changed scan was applied: takes the comparison made where it was
    // prepared, unless it was left to this thread or the file was written since.
    void takeScanChanges(const PreparedScan &scan);
    // A scan found the stores as they were: compared again only when the
    // last comparison failed or the file changed since it was read.
    void followUnchangedScan();

    // The shown scan becomes the baseline, once saved.
    Q_INVOKABLE void markReviewed();
    // Comparisons or Mark Reviewed saves not handed back yet.
    bool isSaving() const { return m_saver.isSaving(); }

    // Quit waits for Mark Reviewed alone: a comparison saves nothing the
    // user made (a first baseline it was writing is written again next time).
    bool isSaved() const override { return !m_unsavedReview && m_reviewsSaving == 0; }
    bool isSavingNow() const override { return m_reviewsSaving > 0; }
    void saveBeforeQuit(const QDeadlineTimer &deadline) override;

signals:
    void changeMarkersChanged();
    void removedGrantsChanged();
    void snapshotErrorChanged();
    // What Mark Reviewed has to tell the user.
    void message(const QString &text);

private:
    // What a comparison found; set here by each comparison.
    void setChangeMarkers(const QMap<QString, GrantChangeKind> &markers);
    void setRemovedGrants(const QList<GrantSnapshotEntry> &removed);
    // Set by each comparison and Mark Reviewed.
    void setSnapshotError(const std::optional<QString> &error);
    QVariant snapshotErrorVariant() const;
    KeyedListModel *removedGrantsModelObject() const;
    void showChanges(const ScanChanges &changes);
    void showFailure(const std::optional<QString> &failure);
    // A comparison made on the saver's thread, handed back.
    struct Compared;
    void compared(quint64 serial, Compared compared);
    // A scan's comparison, made where it was prepared.
    void showPreparedChanges(const PreparedScan &scan);
    // Mark Reviewed's sentence, once the markers that follow the review are shown.
    void sayReviewed();
    void saveReview();
    void reviewSaved(const SharedGrants &reviewed, const std::exception_ptr &failure);

    std::shared_ptr<ScanSnapshotStore> m_store;
    BaselineSaver m_saver;
    // The last comparison asked for: one handed back after it is stale.
    quint64 m_compareSerial = 0;
    // What Mark Reviewed still has to save, and whether the comparison that
    // follows it says what a scan applied meanwhile brought back.
    std::optional<SharedGrants> m_unsavedReview;
    bool m_reviewToSay = false;
    // Mark Reviewed saves not handed back yet.
    int m_reviewsSaving = 0;
    SaveRetry m_retry;
    const ShownScan *m_scan;
    QMap<QString, GrantChangeKind> m_changeMarkers;
    QList<GrantSnapshotEntry> m_removedGrants;
    RemovedGrantListModel *m_removedGrantsModel;
    std::optional<QString> m_snapshotError;
    // The baseline file as the last comparison read it.
    FileStamp m_stamp;
    // The last comparison failed (the first baseline could not be written,
    // say): every scan tries it again, changed or not.
    bool m_comparisonFailed = false;
};

} // namespace qm
