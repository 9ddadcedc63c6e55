#include "TaskRunner.h"

#include <QSemaphore>
#include <QTest>

using namespace qm;

// Quitting asks the runners whether anything still runs: a task running, or
// one waiting behind it, must count until it has finished.
class TaskRunnerTest : public QObject {
    Q_OBJECT

private slots:
    void busyWhileTasksRunOrWait()
    {
        ThreadPoolTaskRunner runner(1);
        QVERIFY(runner.isIdle());

        QSemaphore first;
        QSemaphore second;
        runner.run(TaskRunner::Priority::userInitiated, [&first] { first.acquire(); });
        runner.run(TaskRunner::Priority::utility, [&second] { second.acquire(); });
        QVERIFY(!runner.isIdle());

        // The first ends; the second, queued behind it, still holds the runner.
        first.release();
        QVERIFY(!runner.isIdle());

        second.release();
        runner.waitForDone();
        QVERIFY(runner.isIdle());
    }
};

QTEST_GUILESS_MAIN(TaskRunnerTest)
#include "tst_taskrunner.moc"
