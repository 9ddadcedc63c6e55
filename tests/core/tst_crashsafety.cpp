// A process killed while it saves the journal and the baseline must leave
// files that load and hold one whole saved version, never a mix or a torn file.
#include "JournalSaving.h"
#include "FixedClock.h"
#include "TestGrant.h"
#include "JournalStore.h"
#include "ScanSnapshotStore.h"
#include "StoreError.h"
#include "TestHome.h"

#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

const QDateTime start = utc(2024, 5, 1, 10, 0, 0);
constexpr int baselineGrants = 200;

Grant grant()
{
    return qm::test::TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.cam"))
        .in(QStringLiteral("/tmp/TCC.db"));
}

// Large enough that a kill often lands inside a write.
QString journalNote(int round)
{
    return QStringLiteral("round %1|").arg(round) + QString(30000, QLatin1Char('a' + round % 26));
}

ScanSnapshot baseline(int round)
{
    ScanSnapshot snapshot;
    snapshot.scannedAt = start.addSecs(round);
    for (int i = 0; i < baselineGrants; ++i) {
        const QString id = QStringLiteral("com.example.app%1").arg(i);
        snapshot.grants.append({QStringLiteral("kTCCServiceCamera|") + id, QStringLiteral("fp%1").arg(round), id, id,
                                QStringLiteral("Camera"), QStringLiteral("allowed"), std::nullopt});
    }
    return snapshot;
}

// Saves both files, round after round, until killed, writing a byte to
// `progress` after each round. Runs in the child and never returns.
[[noreturn]] void saveForever(const QString &journalPath, const QString &baselinePath, int firstRound, int progress)
{
    try {
        FixedClock clock(start);
        JournalStore journal(journalPath, clock.clock());
        journal.load();
        const ScanSnapshotStore baselineStore(baselinePath, clock.clock());
        for (int round = firstRound;; ++round) {
            clock.set(start.addSecs(round));
            saveEdit(journal, grant(), JournalEdit{journalNote(round), JournalStatus::expected, ReviewDateEdit::clear()});
            baselineStore.save(baseline(round));
            if (::write(progress, "r", 1) != 1)
                break;
        }
    } catch (...) {
    }
    ::_exit(3); // only reached when a save failed
}

} // namespace

class CrashSafetyTest : public QObject {
    Q_OBJECT

private slots:
    void killedWhileSavingLeavesWholeFiles()
    {
        TestHome home;
        const QString journalPath = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const QString baselinePath = home.filePath(QStringLiteral("Quillmere/LastScan.json"));
        auto *random = QRandomGenerator::global();

        int lastJournalRound = 0;
        int lastBaselineRound = 0;
        for (int kill = 0; kill < 8; ++kill) {
            int progress[2];
            QCOMPARE(::pipe(progress), 0);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                ::close(progress[0]);
                saveForever(journalPath, baselinePath, lastJournalRound + 1, progress[1]);
            }
            ::close(progress[1]);
            // Some whole rounds first, then a kill at a random moment of the next ones.
            const int rounds = 1 + int(random->bounded(2));
            char byte = 0;
            for (int i = 0; i < rounds; ++i)
                QCOMPARE(::read(progress[0], &byte, 1), ssize_t(1));
            QTest::qSleep(int(random->bounded(8)));
            QCOMPARE(::kill(child, SIGKILL), 0);
            ::close(progress[0]);
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the saving process stopped by itself");

            // The journal: one whole version, no older than the last one seen.
            JournalStore journal(journalPath);
            try {
                journal.load();
            } catch (const StoreError &error) {
                QFAIL(qPrintable(QStringLiteral("journal after kill %1: %2").arg(kill).arg(error.description())));
            }
            QCOMPARE(journal.entries().size(), 1);
            const JournalEntry entry = journal.entries().first();
            const int journalRound = entry.note.section(QLatin1Char('|'), 0, 0).mid(6).toInt();
            QCOMPARE(entry.note, journalNote(journalRound));
            QCOMPARE(entry.updatedAt, start.addSecs(journalRound));
            QVERIFY(journalRound > lastJournalRound);
            lastJournalRound = journalRound;

            // The baseline likewise; it is saved after the journal of the same round.
            std::optional<ScanSnapshot> snapshot;
            try {
                snapshot = ScanSnapshotStore(baselinePath).load();
            } catch (const StoreError &error) {
                QFAIL(qPrintable(QStringLiteral("baseline after kill %1: %2").arg(kill).arg(error.description())));
            }
            QVERIFY(snapshot);
            const int baselineRound = int(start.secsTo(snapshot->scannedAt));
            QCOMPARE(*snapshot, baseline(baselineRound));
            QVERIFY(baselineRound > lastBaselineRound && baselineRound <= journalRound);
            lastBaselineRound = baselineRound;
        }
    }
};

QTEST_GUILESS_MAIN(CrashSafetyTest)
#include "tst_crashsafety.moc"
