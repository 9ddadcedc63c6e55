#include "TaskRunner.h"

#include <QSemaphore>
#include <QTest>

#include <stdexcept>

using namespace qm;

class TaskRunnerTest : public QObject {
    Q_OBJECT

private slots:
    // Quitting asks the runners whether anything still runs: a task running, or
    // one waiting behind it, must count until it has finished.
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

    // The work runs on a worker; what it returns, or throws, comes back on
    // the GUI thread.
    void handsBackValueOrError_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("returns") << false;
        QTest::newRow("throws") << true;
    }
    void handsBackValueOrError()
    {
        QFETCH(bool, throws);
        ThreadPoolTaskRunner runner(1);
        QObject receiver;
        QThread *workedOn = nullptr;
        QThread *handedOn = nullptr;
        std::optional<TaskResult<int>> got;
        runThenHandBack(
            runner, TaskRunner::Priority::utility, &receiver,
            [&workedOn, throws] {
                workedOn = QThread::currentThread();
                if (throws)
                    throw std::runtime_error("no answer");
                return 42;
            },
            [&](QObject &to, TaskResult<int> result) {
                QCOMPARE(&to, &receiver);
                handedOn = QThread::currentThread();
                got.emplace(std::move(result));
            });
        runner.waitForDone();
        QVERIFY(!got); // never called from the worker itself
        QCoreApplication::processEvents();
        QVERIFY(got);
        QVERIFY(workedOn && workedOn != QThread::currentThread());
        QCOMPARE(handedOn, QThread::currentThread());
        QCOMPARE(got->ok(), !throws);
        if (throws) {
            QVERIFY(got->error());
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, std::rethrow_exception(got->error()));
        } else {
            QCOMPARE(**got, 42);
            QVERIFY(!got->error());
        }
    }

    // A receiver deleted while its task runs is never handed the result.
    void receiverGoneGetsNothing()
    {
        ThreadPoolTaskRunner runner(1);
        auto *receiver = new QObject;
        QSemaphore running;
        QSemaphore mayEnd;
        bool handed = false;
        runThenHandBack(
            runner, TaskRunner::Priority::userInitiated, receiver,
            [&] {
                running.release();
                mayEnd.acquire();
                return QStringLiteral("late");
            },
            [&handed](QObject &, TaskResult<QString>) { handed = true; });
        running.acquire();
        delete receiver;
        mayEnd.release();
        runner.waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!handed);
    }
};

QTEST_GUILESS_MAIN(TaskRunnerTest)
#include "tst_taskrunner.moc"
