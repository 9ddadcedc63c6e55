// The reviewed baseline, following a scan state as the model wires it: the
// change markers and removed grants, a baseline that cannot be written, and
// Mark Reviewed, also while a scan is being prepared.
#include "Baseline.h"
#include "FailingFolderSync.h"
#include "ObjectFixture.h"
#include "StoreSaver.h"
#include "TaskRunner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

using namespace qm;
using namespace qm::test;

namespace {

const QString userDb = ObjectFixture::userDb;

// The scan state with a baseline over the snapshot store, following each
// applied scan as the model has it follow them.
struct Fixture : ObjectFixture {
    // Where the baseline compares and saves: at once, or on a thread of its
    // own as in the app.
    std::shared_ptr<TaskRunner> baselineRunner = std::make_shared<InlineTaskRunner>();
    std::unique_ptr<Baseline> baseline;
    std::unique_ptr<QSignalSpy> messages;

    void build() override
    {
        ObjectFixture::build();
        baseline = std::make_unique<Baseline>(snapshotStore, baselineRunner, scan.get());
        QObject::connect(scan.get(), &ShownScan::scanApplied, baseline.get(), &Baseline::takeScanChanges);
        QObject::connect(scan.get(), &ShownScan::unchangedScanApplied, baseline.get(), &Baseline::followUnchangedScan);
        messages = std::make_unique<QSignalSpy>(baseline.get(), &Baseline::message);
    }

    // Runs the queued scan and delivers its hand-back, and the baseline's.
    void finishScan()
    {
        ObjectFixture::finishScan();
        handedBack();
    }

    // Until the baseline's comparisons and saves so far are handed back
    // (a large one on its thread takes a while on a loaded machine).
    void handedBack()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!baseline->isSaving(), 60000);
    }

    // What Mark Reviewed said last.
    std::optional<QString> lastMessage() const
    {
        if (messages->isEmpty())
            return std::nullopt;
        return messages->last().at(0).toString();
    }
};

} // namespace

class BaselineTest : public QObject {
    Q_OBJECT
private slots:
    void changeMarkersPauseWhileAScanHasIssues()
    {
        Fixture f;
        f.start();
        Baseline &baseline = *f.baseline;
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        const Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("a")).at(f.app("A"));
        f.nextScan.grants = {camera};
        f.finishScan();
        const QByteArray stored = readAll(f.baselinePath());

        f.scanWith({camera, mic});
        QCOMPARE(baseline.changeMarkers().value(mic.journalKey()), GrantChangeKind::new_);

        f.scanWith({camera, mic}, {ScanIssue{userDb, QStringLiteral("Authorization denied while reading TCC.db."), std::nullopt, ScanIssue::Kind::accessDenied}});
        QVERIFY(baseline.changeMarkers().isEmpty());
        QVERIFY(baseline.removedGrants().isEmpty());
        QCOMPARE(baseline.snapshotError(), std::nullopt);
        QCOMPARE(readAll(f.baselinePath()), stored);

        baseline.markReviewed();

        QTRY_VERIFY(!baseline.isSaving());
        QCOMPARE(f.lastMessage(), std::optional<QString>(QStringLiteral("Resolve scan issues before marking this scan reviewed.")));
        QCOMPARE(readAll(f.baselinePath()), stored);

        f.scanWith({camera, mic}); // the issue is gone: the old baseline counts again
        QCOMPARE(baseline.changeMarkers().size(), 1);
        baseline.markReviewed();
        QTRY_VERIFY(!baseline.isSaving());
        QVERIFY(baseline.changeMarkers().isEmpty());
        QCOMPARE(f.lastMessage(), std::optional<QString>(QStringLiteral("Current scan marked reviewed.")));
        f.scanWith({camera});
        QCOMPARE(baseline.removedGrants().size(), 1);
    }

    void baselineFailureIsReported()
    {
        Fixture f;
        QVERIFY(writeFile(f.supportFolder(), "a file where the folder should be"));
        f.start();
        f.nextScan.grants = {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"))};
        f.finishScan();
        QVERIFY(f.baseline->snapshotError().has_value());
        QVERIFY(f.baseline->snapshotError()->startsWith(QStringLiteral("Snapshot failed: ")));
    }

    // A first baseline that could not be written is written by the next scan,
    // even one that finds nothing changed, and the error then goes.
    void baselineWriteIsRetried_data()
    {
        QTest::addColumn<bool>("byTick");
        QTest::newRow("refresh") << false;
        QTest::newRow("unchanged tick") << true;
    }
    void baselineWriteIsRetried()
    {
        QFETCH(bool, byTick);
        Fixture f;
        f.ticksFindNoChange = true;
        // A link to nowhere where the folder should be: no folder can be made
        // there, even by root, and the baseline stays absent all along, as it
        // does when a full disk is freed.
        QVERIFY(QDir().mkpath(QFileInfo(f.supportFolder()).absolutePath()));
        QVERIFY(QFile::link(f.home.filePath(QStringLiteral("gone")), f.supportFolder()));
        f.start();
        Baseline &baseline = *f.baseline;
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        const Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("a")).at(f.app("A"));
        f.nextScan = ScanResult{QStringLiteral("2026-03-10T12:00:00Z"), {userDb}, {camera}, {}};
        f.finishScan();
        QVERIFY(baseline.snapshotError().has_value());
        const auto again = [&] {
            if (byTick)
                f.scanning->backgroundRefresh();
            else
                f.scanning->refresh(false);
            f.finishScan();
        };

        again(); // still failing: still said
        QVERIFY(baseline.snapshotError().has_value());
        QVERIFY(baseline.snapshotError()->startsWith(QStringLiteral("Snapshot failed: ")));

        QVERIFY(QDir().mkpath(f.home.filePath(QStringLiteral("gone"))));
        again();
        QCOMPARE(baseline.snapshotError(), std::nullopt);
        QVERIFY(QFile::exists(f.baselinePath()));

        f.scanWith({camera, mic}); // changes count from the baseline now written
        QCOMPARE(baseline.changeMarkers().value(mic.journalKey()), GrantChangeKind::new_);
        QCOMPARE(baseline.changeMarkers().size(), 1);
    }

    // A baseline whose folder's sync fails once it is in place is written:
    // nothing says it failed, and the window says it may not survive a power
    // cut, both for the first baseline and for Mark Reviewed.
    void aBaselineThatMayNotSurviveAPowerCut()
    {
        Fixture f;
        QVERIFY(QDir().mkpath(f.supportFolder()));
        f.start();
        Baseline &baseline = *f.baseline;
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        const Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("a")).at(f.app("A"));
        const QString notSure = QStringLiteral("\"%1\" was written, but its folder could not be synced (Input/output "
                                               "error), so the change may not survive a power cut.")
                                    .arg(f.baselinePath());
        {
            const FailingFolderSync failing(f.supportFolder(), EIO);
            f.nextScan.grants = {camera};
            f.finishScan();
        }
        QCOMPARE(baseline.snapshotError(), std::optional(notSure));
        QVERIFY(QFile::exists(f.baselinePath()));

        f.scanWith({camera, mic});
        QCOMPARE(baseline.changeMarkers().value(mic.journalKey()), GrantChangeKind::new_);
        QCOMPARE(baseline.snapshotError(), std::nullopt);
        {
            const FailingFolderSync failing(f.supportFolder(), EIO);
            baseline.markReviewed();
            QTRY_VERIFY(!baseline.isSaving());
        }
        QCOMPARE(f.lastMessage(), std::optional(QStringLiteral("Current scan marked reviewed.")));
        QCOMPARE(baseline.snapshotError(), std::optional(notSure));
        QVERIFY(baseline.changeMarkers().isEmpty());
        f.scanWith({camera, mic});
        QVERIFY(baseline.changeMarkers().isEmpty());
    }

    // A baseline path that is a link to nothing is said to be one: the
    // comparison does not quietly start a new baseline, and Mark Reviewed
    // writes where the link leads, or says why it cannot.
    void aLinkToNothing_data()
    {
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("the folder it leads into is missing") << false;
        QTest::newRow("only the file is missing") << true;
    }
    void aLinkToNothing()
    {
        QFETCH(bool, folderThere);
        Fixture f;
        const QString elsewhere = f.home.filePath(QStringLiteral("Synced"));
        const QString target = elsewhere + QStringLiteral("/LastScan.json");
        QVERIFY(QDir().mkpath(f.supportFolder()));
        if (folderThere)
            QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(target, f.baselinePath()));
        f.start();
        Baseline &baseline = *f.baseline;
        f.nextScan.grants = {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"))};
        f.finishScan();
        const QString reason = folderThere
            ? QStringLiteral("it is a link to \"%1\", which does not exist.").arg(target)
            : QStringLiteral("it is a link to \"%1\", and the folder \"%2\" it leads into does not exist.")
                  .arg(target, elsewhere);
        QCOMPARE(baseline.snapshotError(),
                 std::optional(QStringLiteral("Snapshot failed: Could not read \"%1\": %2").arg(f.baselinePath(), reason)));
        QVERIFY(!QFileInfo::exists(target));

        baseline.markReviewed();

        QTRY_VERIFY(!baseline.isSaving());
        QVERIFY(QFileInfo(f.baselinePath()).isSymLink());
        if (folderThere) {
            QCOMPARE(baseline.snapshotError(), std::nullopt);
            QVERIFY(QFileInfo::exists(target));
        } else {
            QCOMPARE(baseline.snapshotError(),
                     std::optional(QStringLiteral("Snapshot failed: Could not write \"%1\": %2")
                                       .arg(f.baselinePath(), reason)));
            QVERIFY(!QFileInfo::exists(elsewhere));
        }
    }

    // A changed scan is compared with the baseline where it ran, and Mark
    // Reviewed may rewrite the baseline before its result is handed back:
    // the result then counts from what the user reviewed, and that baseline
    // is never replaced. The scan's thread writes no baseline, not even the first.
    void markReviewedWhileAScanIsPrepared_data()
    {
        QTest::addColumn<bool>("firstBaseline");
        QTest::newRow("baseline rewritten") << false;
        QTest::newRow("no baseline yet") << true;
    }
    void markReviewedWhileAScanIsPrepared()
    {
        QFETCH(bool, firstBaseline);
        Fixture f;
        ShownScan &scan = f.start();
        Baseline &baseline = *f.baseline;
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        const Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("a")).at(f.app("A"));
        const Grant screen = TestGrant(QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("b")).at(f.app("B"));
        f.nextScan.grants = {camera};
        f.finishScan();
        f.scanWith({camera, mic});
        QCOMPARE(baseline.changeMarkers().keys(), QList<QString>{mic.journalKey()});
        if (firstBaseline)
            QVERIFY(QFile::remove(f.baselinePath()));

        f.nextScan.grants = {camera, mic, screen};
        f.scanning->refresh(false);
        f.scans->runAll(); // scanned and prepared; the hand-back waits
        QCOMPARE(QFile::exists(f.baselinePath()), !firstBaseline);
        baseline.markReviewed(); // the shown scan: camera and mic
        QTRY_VERIFY(!baseline.isSaving());
        const QByteArray reviewed = readAll(f.baselinePath());
        QVERIFY(!reviewed.isEmpty());
        QCoreApplication::processEvents();

        QVERIFY(scan.result().grants.contains(screen));
        QCOMPARE(baseline.changeMarkers().keys(), QList<QString>{screen.journalKey()});
        QVERIFY(baseline.removedGrants().isEmpty());
        QCOMPARE(baseline.snapshotError(), std::nullopt);
        QCOMPARE(readAll(f.baselinePath()), reviewed);
    }

    // Mark Reviewed over a large scan on the baseline's thread, then quit at
    // once: quit waits for the save, the file is the reviewed baseline, and
    // no temporary file is left beside it.
    void markReviewedThenAnImmediateQuit()
    {
        Fixture f;
        f.baselineRunner = std::make_shared<ThreadPoolTaskRunner>(1);
        f.start();
        Baseline &baseline = *f.baseline;
        QList<Grant> grants;
        for (int i = 0; i < 20000; ++i)
            grants.append(TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.app%1").arg(i)));
        f.nextScan.grants = grants;
        f.finishScan();
        QVERIFY(QFile::exists(f.baselinePath()));
        grants.append(TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.app0")));
        f.scanWith(grants);
        QCOMPARE(baseline.changeMarkers().size(), 1);

        baseline.markReviewed();
        QVERIFY(!baseline.isSaved());
        QVERIFY(finishSaving({&baseline}, QDeadlineTimer(SaveRetry::quitWaitMs)));

        QVERIFY(baseline.isSaved());
        QCOMPARE(f.lastMessage(), std::optional<QString>(QStringLiteral("Current scan marked reviewed.")));
        const auto relaunched = ScanSnapshotStore(f.baselinePath()).compareWithStoredBaseline(f.scan->grantedGrants());
        QVERIFY(relaunched);
        QVERIFY(relaunched->markers.isEmpty());
        QVERIFY(relaunched->removed.isEmpty());
        QCOMPARE(QDir(f.supportFolder())
                     .entryList({QStringLiteral("*.quillmere-save-*")}, QDir::AllEntries | QDir::Hidden | QDir::System),
                 QStringList());
    }

    // A Mark Reviewed that could not be saved (the baseline's folder
    // replaced by a file for a while) says why and keeps the markers; once
    // the folder is back, the retry saves the review, asked for once, and
    // the line clears. At quit while it still fails, it is tried once more
    // and nothing claims to be saved.
    void aFailedReviewIsTriedAgain_data()
    {
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("the folder back") << true;
        QTest::newRow("quit while it fails") << false;
    }
    void aFailedReviewIsTriedAgain()
    {
        QFETCH(bool, comesBack);
        Fixture f;
        f.baselineRunner = std::make_shared<ThreadPoolTaskRunner>(1);
        f.start();
        Baseline &baseline = *f.baseline;
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        const Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("a")).at(f.app("A"));
        f.nextScan.grants = {camera};
        f.finishScan();
        f.scanWith({camera, mic});
        QCOMPARE(baseline.changeMarkers().size(), 1);
        const QString away = f.supportFolder() + QStringLiteral(".away");
        QVERIFY(QDir().rename(f.supportFolder(), away));
        QVERIFY(writeFile(f.supportFolder(), "a file where the baseline's folder goes"));

        baseline.markReviewed();
        QTRY_VERIFY_WITH_TIMEOUT(baseline.snapshotError().has_value(), 30000);
        QVERIFY2(baseline.snapshotError()->startsWith(QStringLiteral("Snapshot failed: ")),
                 qPrintable(*baseline.snapshotError()));
        QCOMPARE(baseline.changeMarkers().size(), 1);
        QCOMPARE(f.lastMessage(), std::nullopt);
        QVERIFY(!baseline.isSaved());

        if (!comesBack) {
            QVERIFY(!finishSaving({&baseline}, QDeadlineTimer(SaveRetry::quitWaitMs)));
            QVERIFY(QFileInfo(f.supportFolder()).isFile());
            return;
        }
        QVERIFY(QFile::remove(f.supportFolder()));
        QVERIFY(QDir().rename(away, f.supportFolder()));
        QTRY_COMPARE_WITH_TIMEOUT(baseline.snapshotError(), std::nullopt, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(baseline.isSaved(), 30000);
        QVERIFY(baseline.changeMarkers().isEmpty());
        QCOMPARE(f.lastMessage(), std::optional<QString>(QStringLiteral("Current scan marked reviewed.")));
        const auto relaunched = ScanSnapshotStore(f.baselinePath()).compareWithStoredBaseline(f.scan->grantedGrants());
        QVERIFY(relaunched && relaunched->markers.isEmpty());
    }

    // Mark Reviewed's sentence is said once the markers that follow it are
    // shown, whatever scan was applied while the review was written: one
    // with issues, which is not compared, or one compared on the scan's
    // thread with the review just written, which takes the place of the
    // comparison the review asked for.
    void theReviewIsSaidWhateverScanArrivesMeanwhile_data()
    {
        QTest::addColumn<bool>("issues");
        QTest::addColumn<QString>("said");
        QTest::newRow("a scan with issues") << true << "Current scan marked reviewed.";
        QTest::newRow("a scan compared with the review")
            << false << "Current scan marked reviewed. A scan that arrived while it was saved shows 2 changes since.";
    }
    void theReviewIsSaidWhateverScanArrivesMeanwhile()
    {
        QFETCH(bool, issues);
        QFETCH(QString, said);
        Fixture f;
        const auto saves = std::make_shared<ManualTaskRunner>();
        f.baselineRunner = saves;
        f.start();
        Baseline &baseline = *f.baseline;
        const auto handBack = [&saves] {
            saves->runAll();
            QCoreApplication::processEvents();
        };
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("a")).at(f.app("A"));
        const Grant mic = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("a")).at(f.app("A"));
        const Grant screen = TestGrant(QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("b")).at(f.app("B"));
        const Grant photos = TestGrant(QStringLiteral("kTCCServicePhotos"), QStringLiteral("b")).at(f.app("B"));
        f.nextScan.grants = {camera};
        f.ObjectFixture::finishScan();
        handBack(); // the first baseline
        f.scanWith({camera, mic});
        QCOMPARE(baseline.changeMarkers().size(), 1);

        baseline.markReviewed(); // camera and mic, held
        if (issues) {
            f.scanWith({camera, mic, screen},
                       {ScanIssue{userDb, QStringLiteral("Authorization denied while reading TCC.db."), std::nullopt,
                                  ScanIssue::Kind::accessDenied}});
            handBack();
        } else {
            f.scanWith({camera, mic, screen}); // compared with the baseline before the review
            handBack(); // written; a comparison with the review is asked for, and held
            QCOMPARE(f.lastMessage(), std::nullopt);
            f.scanWith({camera, mic, screen, photos}); // compared with the review on the scan's thread
            handBack();
            QCOMPARE(baseline.changeMarkers().size(), 2);
        }
        QCOMPARE(f.lastMessage(), std::optional(said));
        QCOMPARE(f.messages->size(), 1);
    }
};

QTEST_GUILESS_MAIN(BaselineTest)
#include "tst_baseline.moc"
