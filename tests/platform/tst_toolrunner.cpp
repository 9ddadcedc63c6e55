/*
 * Runs LinuxToolRunner against small scripts written into a temporary home and checks the
 * ToolResult that comes back: decoded output, exit status and the killed flag. Qt Test calls init
 * and cleanup around each test and data row, so no script or recorded argument carries over.
 * Several tests end by asking the kernel whether the test process still has children, which tells
 * something only because nothing else here starts one.
 */
#include "FakeTool.h"
#include "TestHome.h"
#include "ToolRunner.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <vector>

using namespace qm;
using namespace qm::test;

namespace {

// True when the runner left no child behind, reaped or not.
bool noChildrenLeft()
{
    // With WNOHANG, waitpid gives 0 while a child still runs and a pid when it has just reaped a
    // zombie; both count as a child left behind. Only -1 with ECHILD means there is none.
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

// Gone, or a zombie whose parent is no longer us.
bool processEnded(qint64 pid)
{
    // Signal 0 delivers nothing and only tests whether the pid exists. A zombie still exists, so
    // success here needs the look at its state below.
    if (::kill(static_cast<pid_t>(pid), 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or ")", so the last ")" is
    // the one that ends it. In "12 (sh) Z 1" it is at 6 and the state letter at 8.
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

} // namespace

class ToolRunnerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    QString m_tools;

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_tools = m_home->filePath(QStringLiteral("tools"));
    }
    void cleanup() { m_home.reset(); }

    void toolsThatCannotStart_data()
    {
        QTest::addColumn<QString>("program"); // relative to the temporary home unless absolute
        QTest::newRow("missing") << "tools/none";
        QTest::newRow("not executable") << "tools/plain";
        QTest::newRow("a folder") << "tools";
        QTest::newRow("relative path") << "relative/tool";
        QTest::newRow("empty") << "";
    }
    void toolsThatCannotStart()
    {
        QFETCH(QString, program);
        QVERIFY(writeFile(m_tools + QStringLiteral("/plain"), "#!/bin/sh\necho no\n"));
        QVERIFY(!writeScript(m_tools, QStringLiteral("ok"), "echo hi").isEmpty());
        // The first three rows become absolute paths in the home. "relative/tool" and the empty
        // text go in unchanged, as being no absolute path is what they test.
        if (program.startsWith(QLatin1String("tools")))
            program = m_home->filePath(program);
        const ToolResult result = LinuxToolRunner().run(program, {});
        QCOMPARE(result, ToolResult{});
        QVERIFY(noChildrenLeft());
    }

    void outputDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<QString>("text");
        QTest::newRow("failure status keeps output") << QByteArray("partial list\n") << 3 << true << "partial list\n";
        // Printing nothing gives an output that holds empty text, which must stay distinct from
        // having no output at all.
        QTest::newRow("nothing printed is empty text") << QByteArray() << 0 << true << "";
        QTest::newRow("multi-byte text") << QByteArray("Caf\xc3\xa9 \xe2\x9c\x93") << 0 << true
                                         << QString::fromUtf8("Caf\xc3\xa9 \xe2\x9c\x93");
        // Bytes that are not valid UTF-8 drop the whole text instead of putting replacement
        // characters in it; the exit status is still reported.
        QTest::newRow("stray continuation byte") << QByteArray("ok\x80ok") << 0 << false << "";
        QTest::newRow("cut off at the end") << QByteArray("ok\xe2\x9c") << 0 << false << "";
        // These two bytes would decode to "/" in a longer form than needed, which UTF-8 forbids.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << 0 << false << "";
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << 0 << false << "";
        QTest::newRow("latin-1") << QByteArray("Caf\xe9") << 0 << false << "";
    }
    void outputDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, exitStatus);
        QFETCH(bool, hasText);
        QFETCH(QString, text);
        const QString tool = writeFakeTool(m_tools, QStringLiteral("tool"), bytes, exitStatus);
        const ToolResult result = LinuxToolRunner().run(tool, {});
        QCOMPARE(result.output.has_value(), hasText);
        if (hasText)
            QCOMPARE(*result.output, text);
        QCOMPARE(result.exitStatus, std::optional<int>(exitStatus));
        QVERIFY(!result.killed);
        QVERIFY(noChildrenLeft());
    }

    void argumentsReachTheToolUntouched()
    {
        const QString tool = writeFakeTool(m_tools, QStringLiteral("tool"), "x");
        const QStringList arguments{QStringLiteral("export"), QStringLiteral("two words"), QStringLiteral("$HOME"),
                                    QStringLiteral("*"), QStringLiteral("a;b|c"), QStringLiteral("-"),
                                    QString::fromUtf8("\xc3\xa9")};
        // A shell would expand "$HOME" and "*" and split "a;b|c", so getting them back unchanged
        // shows that none stood in between.
        QCOMPARE(LinuxToolRunner().run(tool, arguments).output, std::optional<QString>(QStringLiteral("x")));
        QCOMPARE(recordedArguments(tool), std::optional<QStringList>(arguments));

        // An argument with a NUL cannot be passed as given, so nothing runs.
        QFile::remove(tool + QStringLiteral(".args"));
        QCOMPARE(LinuxToolRunner().run(tool, {QStringLiteral("a") + QChar(0) + QStringLiteral("b")}), ToolResult{});
        // The earlier record was removed above, so finding none now means that the tool did not
        // run.
        QCOMPARE(recordedArguments(tool), std::nullopt);
    }

    void standardInputIsEmpty()
    {
        // Reads standard input to its end: must not wait for a terminal or the test's input.
        const QString tool = writeScript(m_tools, QStringLiteral("reader"), "cat; echo done");
        // If the reader did wait for input, the limit would end it and the output would be
        // nullopt, so the test fails instead of hanging.
        const ToolResult result = LinuxToolRunner(LinuxToolRunner::Limits{std::chrono::seconds(10)}).run(tool, {});
        QCOMPARE(result.output, std::optional<QString>(QStringLiteral("done\n")));
    }

    void bigStreamsDoNotBlock()
    {
        // Megabytes on standard error must go nowhere; megabytes on standard
        // output must be read before the exit is awaited.
        const QString tool = writeScript(m_tools, QStringLiteral("chatty"),
                                         "head -c 4000000 /dev/zero | tr '\\0' e >&2\n"
                                         "head -c 3000000 /dev/zero | tr '\\0' o\n"
                                         "echo line");
        const ToolResult result = LinuxToolRunner(LinuxToolRunner::Limits{std::chrono::seconds(20)}).run(tool, {});
        QVERIFY(result.output.has_value());
        // The 3000000 "o" and the five bytes of "line" with its newline; one byte of standard
        // error mixed in would break the sum.
        QCOMPARE(result.output->size(), 3000000 + 5);
        QCOMPARE(result.output->count(QLatin1Char('o')), 3000000);
        QVERIFY(result.output->endsWith(QLatin1String("oline\n")));
    }

    void outputOverTheCapCountsAsNone()
    {
        const QString tool = writeScript(m_tools, QStringLiteral("flood"), "head -c 100000 /dev/zero | tr '\\0' x");
        LinuxToolRunner::Limits limits;
        limits.maxOutputBytes = 50000;
        const ToolResult result = LinuxToolRunner(limits).run(tool, {});
        QCOMPARE(result.output, std::nullopt);
        QVERIFY(result.killed);
        QVERIFY(noChildrenLeft());

        // The cap is inclusive: 100000 bytes pass at a cap of 100000.
        limits.maxOutputBytes = 100000;
        QCOMPARE(LinuxToolRunner(limits).run(tool, {}).output->size(), 100000);
    }

    void hungToolsAreKilledAndReaped_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("sleeps") << QByteArray("echo partial; sleep 30");
        // The reader sees the end of the output while the shell still runs, so the time limit must
        // also cover the wait for the exit.
        QTest::newRow("closes its output, then sleeps") << QByteArray("echo partial; exec >/dev/null; sleep 30");
        // The shell exits at once, but the sleep inherited its output and keeps it open. Its pid
        // goes into a file beside the script for the check below.
        QTest::newRow("exits, a child keeps its output") << QByteArray("sleep 30 & echo $! > \"$0.pid\"; echo partial");
        QTest::newRow("ignores polite signals") << QByteArray("trap '' TERM HUP INT; echo partial; sleep 30");
    }
    void hungToolsAreKilledAndReaped()
    {
        QFETCH(QByteArray, body);
        const QString tool = writeScript(m_tools, QStringLiteral("hung"), body);
        const ToolResult result = LinuxToolRunner(LinuxToolRunner::Limits{std::chrono::milliseconds(300)}).run(tool, {});
        QCOMPARE(result.output, std::nullopt);
        QCOMPARE(result.exitStatus, std::nullopt);
        QVERIFY(result.killed);
        QVERIFY(noChildrenLeft());

        // What the tool started in the background goes with it.
        QFile pidFile(tool + QStringLiteral(".pid"));
        if (pidFile.open(QIODevice::ReadOnly)) {
            const qint64 pid = pidFile.readAll().trimmed().toLongLong();
            // Text that is no number reads as 0, and kill with pid 0 would address the test's own
            // process group.
            QVERIFY(pid > 0);
            QTRY_VERIFY_WITH_TIMEOUT(processEnded(pid), 5000);
        }
    }

    void runsOnPlainThreadsAtOnce()
    {
        // The scans call the runner from pool threads with no event loop.
        std::vector<QString> tools;
        for (int i = 0; i < 6; ++i)
            tools.push_back(writeFakeTool(m_tools, QStringLiteral("tool%1").arg(i), QByteArray::number(i)));
        // Sized before the threads start, so each one writes its own element and nothing moves
        // under them.
        std::vector<std::optional<QString>> outputs(tools.size());
        {
            std::vector<std::thread> threads;
            const LinuxToolRunner runner(LinuxToolRunner::Limits{std::chrono::seconds(20)});
            for (size_t i = 0; i < tools.size(); ++i)
                threads.emplace_back([&, i] { outputs[i] = runner.run(tools[i], {QStringLiteral("x")}).output; });
            for (auto &thread : threads)
                thread.join();
        }
        for (size_t i = 0; i < tools.size(); ++i)
            QCOMPARE(outputs[i], std::optional<QString>(QString::number(i)));
        // Asked only after all threads have joined: waitpid for any child could otherwise reap a
        // tool that another thread still waits for.
        QVERIFY(noChildrenLeft());
    }
};

// The generated main has no GUI, so the tests need no display. The moc include must follow, as the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(ToolRunnerTest)
#include "tst_toolrunner.moc"
