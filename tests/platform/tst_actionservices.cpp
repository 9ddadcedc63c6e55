/*
 * Runs the platform services against real processes, files and links, and drives the save panel
 * without showing a dialog. Tool tests write small shell scripts into a temporary home, run them
 * through LinuxToolRunner and check the exit status, both output streams and the start error.
 * Workspace tests move and probe files in that same home. The home is made anew by init() before
 * each slot or data row and dropped by cleanup(), so nothing carries over between them.
 */
#include "FakeTool.h"
#include "Pasteboard.h"
#include "SavePanel.h"
#include "TestHome.h"
#include "ToolRunner.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace qm;
using namespace qm::test;

class ActionServicesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Just a path inside the current home, which init() has to set again each time. The folder
    // itself need not exist yet.
    QString m_tools;

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_tools = m_home->filePath(QStringLiteral("tools"));
    }
    // Ends this home before the next init() constructs another. Assigning the new one over the old
    // would leave both alive for a moment.
    void cleanup() { m_home.reset(); }

    void standardErrorIsCollectedWhenAsked()
    {
        // The script writes its arguments, one per line, to a file named after itself, which
        // recordedArguments() reads back. The octal byte 377 is never valid in UTF-8, and exit
        // status 3 shows that a failing tool still hands over its output.
        const QString tool = writeScript(m_tools, QStringLiteral("tool"),
                                         "printf '%s\\n' \"$@\" > \"$0.args\"\n"
                                         "echo out\n"
                                         "printf ' bad \\377 id \\n' >&2\n"
                                         "exit 3");
        // The last argument contains a blank: it has to arrive as one argument, which it would not
        // if the command passed through a shell unquoted.
        const QStringList arguments{QStringLiteral("reset"), QStringLiteral("Camera"), QStringLiteral("a b")};
        const ToolResult collected = LinuxToolRunner().runCollectingErrors(tool, arguments);
        QCOMPARE(collected.exitStatus, std::optional<int>(3));
        QCOMPARE(collected.output, std::optional<QString>(QStringLiteral("out\n")));
        // Invalid bytes are replaced, not a reason to lose the text.
        QCOMPARE(collected.errorOutput, QStringLiteral(" bad \uFFFD id \n"));
        QVERIFY(collected.startError.isEmpty());
        QCOMPARE(recordedArguments(tool), std::optional<QStringList>(arguments));

        // The plain run still sends standard error nowhere.
        const ToolResult plain = LinuxToolRunner().run(tool, arguments);
        QCOMPARE(plain.errorOutput, QString());
        QCOMPARE(plain.exitStatus, std::optional<int>(3));
    }

    void bothStreamsAreDrained()
    {
        // Far more than a pipe holds on each stream: neither may stall the tool.
        const QString tool = writeScript(m_tools, QStringLiteral("chatty"),
                                         "head -c 3000000 /dev/zero | tr '\\0' e >&2\n"
                                         "head -c 3000000 /dev/zero | tr '\\0' o\n"
                                         "echo end >&2");
        const ToolResult result
            = LinuxToolRunner(LinuxToolRunner::Limits{std::chrono::seconds(20)}).runCollectingErrors(tool, {});
        QCOMPARE(result.exitStatus, std::optional<int>(0));
        QCOMPARE(result.output->size(), 3000000);
        // Three million letters plus "end" and a newline make 3000004. The ending "eend" joins the
        // last filler letter to the final echo, so the tail was neither cut off nor reordered.
        QCOMPARE(result.errorOutput.size(), 3000004);
        QVERIFY(result.errorOutput.endsWith(QLatin1String("eend\n")));
    }

    void failedStartsSayWhy_data()
    {
        QTest::addColumn<QString>("program"); // relative to the temporary home unless absolute
        QTest::addColumn<QString>("reason");
        // The expected text comes from the same system error lookup that Qt offers, so the row
        // holds whatever wording the system uses.
        QTest::newRow("missing") << "tools/none" << qt_error_string(ENOENT);
        QTest::newRow("not executable") << "tools/plain" << qt_error_string(EACCES);
        QTest::newRow("relative") << "relative/tool" << "The tool's path is not absolute.";
    }
    void failedStartsSayWhy()
    {
        QFETCH(QString, program);
        // The relative row does not begin with "tools", so it reaches the runner unchanged and is
        // refused for its form before any lookup.
        if (program.startsWith(QLatin1String("tools")))
            program = m_home->filePath(program);
        if (program.endsWith(QLatin1String("/plain"))) {
            QVERIFY(QDir().mkpath(m_tools));
            // A file created through QFile gets no execute permission, so starting it fails with
            // EACCES even though it exists and has a valid first line.
            QFile plain(program);
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.write("#!/bin/sh\necho ran\n");
        }
        const ToolResult result = LinuxToolRunner().runCollectingErrors(program, {QStringLiteral("reset")});
        QTEST(result.startError, "reason");
        // No status at all, as opposed to a non-zero one, is how a caller tells a tool that never
        // ran from one that failed.
        QCOMPARE(result.exitStatus, std::nullopt);
    }

    void aHungToolIsStopped()
    {
        const QString tool = writeScript(m_tools, QStringLiteral("hang"), "echo started >&2\nsleep 30");
        QElapsedTimer timer;
        timer.start();
        const ToolResult result = LinuxToolRunner(LinuxToolRunner::Limits{std::chrono::milliseconds(300)})
                                      .runCollectingErrors(tool, {});
        // The bound lies well above the 300 ms limit, to allow for a slow machine, and well below
        // the 30 s sleep. Waiting for the pipes to close could take the full 30 s, as the sleep
        // may hold them open after the shell is gone.
        QVERIFY(timer.elapsed() < 10000);
        // A stopped tool is told apart by this flag: it has no exit status, yet its start error is
        // empty because it did start.
        QVERIFY(result.killed);
        QCOMPARE(result.exitStatus, std::nullopt);
        QVERIFY(result.startError.isEmpty());
    }

    void trashMovesIntoTheHomeTrash()
    {
        const QString file = m_home->filePath(QStringLiteral("Apps/Old.app/Contents/Info.plist"));
        QVERIFY(writeFile(file, "x"));
        const QString bundle = m_home->filePath(QStringLiteral("Apps/Old.app"));
        LinuxWorkspace workspace;
        QVERIFY(workspace.isDeletableFile(bundle));
        QCOMPARE(workspace.moveToTrash(bundle), std::nullopt);
        QVERIFY(!QFileInfo::exists(bundle));
        // TestHome points XDG_DATA_HOME into the temporary home.
        QVERIFY(QFileInfo::exists(m_home->filePath(QStringLiteral(".local/share/Trash/files/Old.app/Contents/Info.plist"))));

        // The bundle is already gone, so the second move must report a message. Nullopt would mean
        // success.
        const auto error = workspace.moveToTrash(bundle);
        QVERIFY(error.has_value() && !error->isEmpty());
        // Nothing may land beside the working folder.
        QVERIFY(!QFileInfo::exists(QStringLiteral("files")) && !QFileInfo::exists(QStringLiteral("info")));
    }

    void deletableFiles()
    {
        LinuxWorkspace workspace;
        QVERIFY(!workspace.isDeletableFile(m_home->filePath(QStringLiteral("none"))));
        QVERIFY(!workspace.isDeletableFile(QStringLiteral("/")));
        const QString locked = m_home->filePath(QStringLiteral("locked"));
        QVERIFY(writeFile(locked + QStringLiteral("/item"), "x"));
        // A dangling link can still be taken away.
        QVERIFY(QFile::link(m_home->filePath(QStringLiteral("gone")), m_home->filePath(QStringLiteral("dangling"))));
        QVERIFY(workspace.isDeletableFile(m_home->filePath(QStringLiteral("dangling"))));
        // The checks above hold for any user, so they come before the skip, which ends the slot.
        if (::geteuid() == 0)
            QSKIP("the superuser may remove anything; the locked-folder case needs an ordinary user");
        // Removing a file needs write permission on its folder, not on the file. The folder loses
        // it for one check and then gets it back.
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(!workspace.isDeletableFile(locked + QStringLiteral("/item")));
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void dialogSavePanelAnswersOnce()
    {
        DialogSavePanel panel;
        QSignalSpy requested(&panel, &DialogSavePanel::requested);
        QList<std::optional<QString>> answers;
        const auto record = [&answers](const std::optional<QString> &path) { answers.append(path); };
        SavePanelRequest request{QStringLiteral("Export Report"), QStringLiteral("m"), QStringLiteral("R.md"),
                                 {QStringLiteral("Markdown (*.md)")}, true, QString()};

        // Four runs must give four answers, in order: the local path, nullopt for the replaced
        // request, nullopt for the web address, which is not a local file, and nullopt for the
        // cancel. The extra accept() adds none.
        panel.run(request, record);
        QVERIFY(panel.isOpen());
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().at(2).toString(), QStringLiteral("R.md"));
        panel.accept(QUrl::fromLocalFile(QStringLiteral("/tmp/x/R.md")));
        panel.accept(QUrl::fromLocalFile(QStringLiteral("/tmp/other.md"))); // nothing open any more
        QVERIFY(!panel.isOpen());

        panel.run(request, record);
        panel.run(request, record); // replaces the first, which counts as cancelled
        panel.accept(QUrl(QStringLiteral("https://example.com/R.md")));
        panel.run(request, record);
        panel.cancel();
        QCOMPARE(answers, (QList<std::optional<QString>>{QStringLiteral("/tmp/x/R.md"), std::nullopt,
                                                          std::nullopt, std::nullopt}));
    }

    void dialogSavePanelAddsTheExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file"); // empty: no file name

        QTest::newRow("without") << "Report" << "Report.md";
        QTest::newRow("with") << "Report.md" << "Report.md";
        // The extension is matched without regard to case, so .MD is left as it is.
        QTest::newRow("other case") << "Report.MD" << "Report.MD";
        QTest::newRow("other extension") << "Report.txt" << "Report.txt.md";
        // A name that is nothing but the extension does not count as having one, so it is added
        // again.
        QTest::newRow("extension alone") << ".md" << ".md.md";
        QTest::newRow("in the name") << "md" << "md.md";
        QTest::newRow("empty") << "" << "";
        // Blank names, the parent folder and anything with a path in it are refused, so a typed
        // name cannot lead out of the chosen folder.
        QTest::newRow("blank") << "  " << "";
        QTest::newRow("dot dot") << ".." << "";
        QTest::newRow("a path") << "../Report" << "";
    }

    // Whether the dialog's name field or a file dialog names the file, the
    // request's extension is added when the name lacks it.
    void dialogSavePanelAddsTheExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        DialogSavePanel panel;
        std::optional<QString> answer;
        SavePanelRequest request{QStringLiteral("Export Report"), QStringLiteral("m"), QStringLiteral("R.md"),
                                 {QStringLiteral("Markdown (*.md)")}, true, QStringLiteral("md")};
        panel.run(request, [&answer](const std::optional<QString> &path) { answer = path; });

        const QUrl chosen = panel.fileIn(QUrl::fromLocalFile(QStringLiteral("/tmp/out")), name);
        QCOMPARE(chosen, file.isEmpty() ? QUrl() : QUrl::fromLocalFile(QStringLiteral("/tmp/out/") + file));
        if (file.isEmpty())
            return;
        // The name goes in as typed, without the result of fileIn(), so accept() has to add the
        // extension by itself.
        panel.accept(QUrl::fromLocalFile(QStringLiteral("/tmp/out/") + name));
        QCOMPARE(answer, std::optional<QString>(QStringLiteral("/tmp/out/") + file));
    }

    void pasteboardWithoutAWindowSystemDoesNothing()
    {
        // A test runs without a GUI application: there is no clipboard to
        // use, and asking Qt for one then would warn (or worse). The copy is
        // dropped without a word, and no GUI application is made for it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // Checked before and after the call: first that the precondition holds, then that setting
        // the text created no application object of its own.
        QVERIFY(!qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
        ClipboardPasteboard().setText(QStringLiteral("x"));
        QVERIFY(!qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
    }
};

QTEST_GUILESS_MAIN(ActionServicesTest)
#include "tst_actionservices.moc"
