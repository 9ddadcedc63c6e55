/*
 * Drives the model's reset, trash, reveal, copy and settings-link actions against fakes, then
 * checks the status message, the selection, the pending confirmation and what the fakes recorded.
 * Tests that need a model put grants and tools on an ActionFixture first and then call start(),
 * which applies the first scan. Confirmed actions take two steps: a request sets the pending
 * action and performPendingAction carries it out. A reset's tool run waits as queued work until
 * the test runs it, while a move to Trash finishes inside the call. Success in either asks for a
 * rescan.
 */
#include "ActionFixture.h"
#include "FakeTool.h"
#include "PermissionReset.h"
#include "ReportText.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <thread>

using namespace qm;
using namespace qm::test;

// Lets a test column hold an optional string, so that a row can tell a missing identifier or name
// from one that is empty or blank.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The refusal expected for the reset rows whose argument list is empty, where the request is
// turned down before tccutil is started.
const QString cannotReset
    = QStringLiteral("This permission can't be disabled automatically. Open Privacy Settings and remove it there.");

// Builds the expected failure message without the tool's own words. Where there is such a detail,
// it follows after a blank line and in parentheses, so a test can append it when it is known, or
// compare only the beginning when it is not.
QString failureText(const QString &permission, const QString &name)
{
    return QStringLiteral("Couldn't disable ") + permission + QStringLiteral(" for ") + name
        + QStringLiteral(" \u2014 macOS wouldn't let this app reset it (often because the app is no longer installed, "
                         "or the grant is system-level). Remove it in System Settings \u25b8 Privacy & Security.");
}

// A tccutil that records its arguments, writes `errors` to standard error and exits with `status`.
QString writeTccutil(const QString &path, const QByteArray &errors, int status)
{
    QFileInfo info(path);
    // Clears what an earlier script at this path recorded, so that a missing file afterwards means
    // that the new script has not run.
    QFile::remove(path + QStringLiteral(".args"));
    // The quoted "$@" puts one argument on each line, so an argument with a space stays whole.
    // "echo ignored" writes to standard output, which must not show up in any message. `errors`
    // becomes a printf format inside single quotes: a row writes a backslash and n for a line
    // break, and must avoid single quotes and percent signs.
    return writeScript(info.absolutePath(), info.fileName(),
                       "printf '%s\\n' \"$@\" > \"$0.args\"\necho ignored\nprintf '" + errors + "' >&2\nexit "
                           + QByteArray::number(status));
}

// Runs nothing; remembers what the model's pending action was when it was asked.
class ObservingRunner final : public ToolRunner {
public:
    ToolResult run(const QString &, const QStringList &) const override { return {}; }
    // This is the method a reset goes through, as the count of one run in
    // confirmationWaitsForTheReset shows. It is const in the interface, so what it records has to
    // be mutable.
    ToolResult runCollectingErrors(const QString &, const QStringList &) const override
    {
        // Without a model this reads as no pending action, so the pointer has to be set before the
        // queued work runs.
        seenPending = model && model->confirmedActions()->pendingAction().has_value();
        ++runs;
        ToolResult result;
        // Exit status 0 is what makes the model report the reset as a success.
        result.exitStatus = 0;
        return result;
    }
    // Not owned. The model comes into being in start(), after the runner was handed to the
    // fixture, so the test fills this in afterwards.
    AppModel *model = nullptr;
    // Starts out true, so it proves nothing by itself; the test also checks that `runs` is 1
    // before it relies on this value.
    mutable bool seenPending = true;
    mutable int runs = 0;
};

} // namespace

// Qt Test calls the private slots and feeds a test the rows of the slot with the same name plus
// _data. Tests that need a model build their own ActionFixture, so neither model state nor
// recorded calls pass from one test or row to the next.
class ActionsTest : public QObject {
    Q_OBJECT
private slots:
    // The expected name is what follows "kTCCService", given only on an exact match with a known
    // service: other letter case, a trailing space or the prefix alone all yield no name.
    void serviceNames_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::newRow("camera") << "kTCCServiceCamera" << std::optional<QString>(QStringLiteral("Camera"));
        QTest::newRow("all files") << "kTCCServiceSystemPolicyAllFiles"
                                   << std::optional<QString>(QStringLiteral("SystemPolicyAllFiles"));
        QTest::newRow("reminders") << "kTCCServiceReminders" << std::optional<QString>(QStringLiteral("Reminders"));
        QTest::newRow("letter case") << "kTCCServicecamera" << std::optional<QString>();
        QTest::newRow("prefix alone") << "kTCCService" << std::optional<QString>();
        // Has the right prefix and still yields no name, so cutting off the prefix is not enough:
        // the rest must be a service that can be reset.
        QTest::newRow("not resettable") << "kTCCServiceBluetoothAlways" << std::optional<QString>();
        QTest::newRow("notifications") << "Notifications" << std::optional<QString>();
        QTest::newRow("trailing space") << "kTCCServiceCamera " << std::optional<QString>();
    }
    void serviceNames()
    {
        QFETCH(QString, service);
        QTEST(tccutilServiceName(service), "name");
    }

    // A row leads from a grant's service, resolved identifier, client and client type to the exact
    // tccutil arguments and the final message. An empty argument list does double duty: it also
    // tells reset() that the action must not be offered and that no run may start.
    void reset_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<std::optional<QString>>("bundleID");
        QTest::addColumn<QString>("client");
        QTest::addColumn<int>("clientType"); // -1: none
        QTest::addColumn<QByteArray>("errors");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("arguments"); // empty: tccutil must not run
        QTest::addColumn<QString>("message");

        const QString camera = QStringLiteral("kTCCServiceCamera");
        const auto none = std::optional<QString>();
        const QString success = QStringLiteral("Camera was disabled for Cam.");
        QTest::newRow("client is the identifier")
            << camera << none << "com.example.cam" << 0 << QByteArray() << 0
            << QStringList{"reset", "Camera", "com.example.cam"} << success;
        // The client is a path, which cannot be reset by itself, as a later row shows. The success
        // therefore comes from the resolved identifier, and that identifier is what tccutil must
        // be given.
        QTest::newRow("resolved identifier wins")
            << QStringLiteral("kTCCServiceScreenCapture") << std::optional<QString>(QStringLiteral("com.example.real"))
            << "/Applications/Cam.app/Contents/MacOS/cam" << 1 << QByteArray() << 0
            << QStringList{"reset", "ScreenCapture", "com.example.real"}
            << QStringLiteral("ScreenCapture was disabled for Cam.");
        // An identifier of two spaces counts as none, so the client, which is an identifier by its
        // type 0, is used instead.
        QTest::newRow("blank resolved identifier falls back to the client")
            << camera << std::optional<QString>(QStringLiteral("  ")) << "com.example.cam" << 0 << QByteArray() << 0
            << QStringList{"reset", "Camera", "com.example.cam"} << success;
        // The exit status alone decides the outcome. A warning on standard error neither turns the
        // reset into a failure nor appears in the success message.
        QTest::newRow("exit 0 with standard error is success")
            << camera << none << "com.example.cam" << 0 << QByteArray("warning: odd\\n") << 0
            << QStringList{"reset", "Camera", "com.example.cam"} << success;
        QTest::newRow("failure without standard error")
            << camera << none << "com.example.cam" << 0 << QByteArray() << 1
            << QStringList{"reset", "Camera", "com.example.cam"} << failureText("Camera", "Cam");
        // The script's printf turns the escapes into line breaks, so the tool writes a blank first
        // line and padded text. Trimmed, that leaves "No such bundle identifier", which goes into
        // the parentheses. Status 70 fails just as status 1 does above.
        QTest::newRow("failure with standard error, trimmed")
            << camera << none << "com.example.cam" << 0 << QByteArray("\\n  No such bundle identifier \\n") << 70
            << QStringList{"reset", "Camera", "com.example.cam"}
            << failureText("Camera", "Cam") + QStringLiteral("\n\n(No such bundle identifier)");
        // Type 1 goes with a path client. With no resolved identifier there is nothing to name to
        // tccutil, so the reset is refused.
        QTest::newRow("path client without identifier")
            << camera << none << "/usr/local/bin/cam" << 1 << QByteArray() << 0 << QStringList() << cannotReset;
        // The client is the same as in the first row, but without a type it is not taken for an
        // identifier.
        QTest::newRow("no client type") << camera << none << "com.example.cam" << -1 << QByteArray() << 0
                                        << QStringList() << cannotReset;
        // A good identifier does not help when the service has no tccutil name; both are needed.
        QTest::newRow("service outside the list")
            << QStringLiteral("kTCCServiceBluetoothAlways") << std::optional<QString>(QStringLiteral("com.example.cam"))
            << "com.example.cam" << 0 << QByteArray() << 0 << QStringList() << cannotReset;
        QTest::newRow("empty client") << camera << none << "" << 0 << QByteArray() << 0 << QStringList() << cannotReset;
        QTest::newRow("blank client") << camera << none << " \t" << 0 << QByteArray() << 0 << QStringList()
                                      << cannotReset;
        // A blank identifier falls back to the client, but this one does not, although the client
        // would do. Passed on, "-h" would stand where tccutil expects an app and could be read as
        // an option, so the reset is refused.
        QTest::newRow("identifier that reads as an option")
            << camera << std::optional<QString>(QStringLiteral("-h")) << "com.example.cam" << 0 << QByteArray() << 0
            << QStringList() << cannotReset;
        // The same rule for a leading dash holds when the identifier comes from the client.
        QTest::newRow("client that reads as an option")
            << camera << none << "--all" << 0 << QByteArray() << 0 << QStringList() << cannotReset;
    }
    // Takes a row through the whole path: offer, request, confirmation, tool run and outcome. Rows
    // that are refused follow the same calls, and the checks flip on whether `arguments` is empty.
    void reset()
    {
        QFETCH(QString, service);
        QFETCH(std::optional<QString>, bundleID);
        QFETCH(QString, client);
        QFETCH(int, clientType);
        QFETCH(QByteArray, errors);
        QFETCH(int, status);
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);

        ActionFixture f;
        Grant grant = TestGrant(service, QString()).in(actionDb).noBundleIdentifier().named(QStringLiteral("Cam"));
        // Set directly on the grant so that the row's raw values reach the model, and before the
        // fixture copies the grant and the test asks for its id.
        grant.app.bundleIdentifier = bundleID;
        grant.client = client;
        grant.clientType = clientType < 0 ? std::nullopt : std::optional<std::int64_t>(clientType);
        f.grants = {grant};
        // The script is written for refused rows too. Its missing argument file then shows that
        // the model held back, not that there was no tool to run.
        QVERIFY(!writeTccutil(f.tccutilPath, errors, status).isEmpty());
        AppModel &model = f.start();

        QCOMPARE(model.confirmedActions()->canResetPermission(grant.id()), !arguments.isEmpty());
        // A request is taken even for a grant that cannot be reset: it selects the row and becomes
        // pending. The refusal comes only when the action is performed.
        model.confirmedActions()->requestResetPermission(grant.id());
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(grant.id()));
        QCOMPARE(model.confirmedActions()->pendingAction()->id(), QStringLiteral("reset-") + grant.id());
        model.confirmedActions()->performPendingAction();
        // tccutil runs off the GUI thread; the confirmation waits for it.
        QCOMPARE(model.confirmedActions()->isResetting(), !arguments.isEmpty());
        // A refused reset has nothing to wait for, so its confirmation is gone at once; one that
        // runs keeps it until the outcome is delivered.
        QCOMPARE(model.confirmedActions()->pendingAction().has_value(), !arguments.isEmpty());
        // Performing the action has only queued the run. The script starts when finishAction()
        // runs the queued work, so no arguments are recorded yet.
        QCOMPARE(recordedArguments(f.tccutilPath), std::nullopt);
        f.finishAction();

        QVERIFY(!model.confirmedActions()->isResetting());
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(message));
        QCOMPARE(model.confirmedActions()->pendingAction(), std::nullopt);
        if (arguments.isEmpty())
            QCOMPARE(recordedArguments(f.tccutilPath), std::nullopt);
        else
            QCOMPARE(recordedArguments(f.tccutilPath), std::optional<QStringList>(arguments));
        // Only a success rescans.
        QCOMPARE(f.rescanQueued(), message.endsWith(QLatin1String("was disabled for Cam.")));
        // The selection made by the request stays, whether the reset succeeded, failed or was
        // refused.
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(grant.id()));
    }

    // Calls resetPermission with the grant itself, which skips the request and confirmation. Both
    // halves use one model: first with no file at the tool's path, then with a script that
    // outlasts the limit.
    void toolThatCannotRunOrHangs()
    {
        ActionFixture f;
        const Grant grant = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.cam")).in(actionDb).named(QStringLiteral("Cam"));
        f.grants = {grant};
        // Has to be set before start(), since services() copies the runner. The limit of 300 ms
        // keeps the test short although the script below sleeps for 30 seconds.
        f.toolRunner = std::make_shared<LinuxToolRunner>(LinuxToolRunner::Limits{std::chrono::milliseconds(300)});
        AppModel &model = f.start();

        // Nothing at the tool's path: the start error is the detail.
        model.confirmedActions()->resetPermission(grant);
        f.finishAction();
        // A start error takes the same place as text from standard error. qt_error_string supplies
        // the system's wording for a missing file, so the test does not fix that wording itself.
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(failureText("Camera", "Cam") + QStringLiteral("\n\n(")
                                                               + qt_error_string(ENOENT) + QStringLiteral(")")));
        QVERIFY(!f.rescanQueued());

        // A tool that never ends is stopped at the time limit and counts as a failure.
        QFileInfo tool(f.tccutilPath);
        // Written at the path the model already holds, so the next reset finds it without a new
        // start().
        QVERIFY(!writeScript(tool.absolutePath(), tool.fileName(), "sleep 30").isEmpty());
        model.confirmedActions()->resetPermission(grant);
        f.finishAction();
        // The opening parenthesis shows that a detail is given for the time limit; its wording is
        // left open.
        QVERIFY(model.statusMessage()->message()->startsWith(failureText("Camera", "Cam") + QStringLiteral("\n\n(")));
        QVERIFY(!f.rescanQueued());
    }

    // The camera service and a plain identifier are a pair that reset_data shows to be resettable,
    // so the refusal here comes from the edition passed to the fixture.
    void appStoreEditionOffersNoReset()
    {
        ActionFixture f({true, false, false, false});
        const Grant grant = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.cam")).in(actionDb).unnamed();
        f.grants = {grant};
        AppModel &model = f.start();
        QVERIFY(!model.confirmedActions()->canResetPermission(grant.id()));
        // An id that belongs to no grant is answered with false as well.
        QVERIFY(!model.confirmedActions()->canResetPermission(QStringLiteral("no such grant")));
    }

    // The confirmation stays, waiting, while tccutil runs; one reset at a
    // time, and nothing else can be asked for meanwhile.
    void confirmationWaitsForTheReset()
    {
        ActionFixture f;
        // Kept in a variable of its own type because the fixture holds the runner as a const
        // ToolRunner, through which the test could neither set the model nor read the counters.
        auto runner = std::make_shared<ObservingRunner>();
        f.toolRunner = runner;
        const Grant first = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.a")).in(actionDb).unnamed();
        const Grant second = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.b")).in(actionDb).unnamed();
        f.grants = {first, second};
        AppModel &model = f.start();
        // Set here because the model exists only after start(), and before any reset is queued.
        runner->model = &model;

        model.confirmedActions()->performPendingAction(); // nothing waits: nothing runs
        f.finishAction();
        QCOMPARE(runner->runs, 0);
        ConfirmedActions &actions = *model.confirmedActions();
        QVERIFY(!actions.hasPendingAction() && actions.pendingTitle().isEmpty() && actions.pendingConfirmTitle().isEmpty());
        // Created after the checks on the idle state, so its count covers only the requests and
        // the run that follow.
        QSignalSpy confirmation(&actions, &ConfirmedActions::confirmationChanged);
        model.confirmedActions()->requestResetPermission(first.id());
        model.confirmedActions()->requestResetPermission(second.id()); // a later request replaces the first
        QCOMPARE(model.confirmedActions()->pendingAction()->grant, second);
        // Two requests give two signals: replacing a pending action is announced once, without a
        // separate signal for clearing the old one.
        QCOMPARE(confirmation.count(), 2);
        QVERIFY(actions.hasPendingAction() && !actions.pendingBusy());
        QCOMPARE(actions.pendingTitle(), QStringLiteral("Disable this permission?"));
        QCOMPARE(actions.pendingMessage(), actions.pendingAction()->message());
        QCOMPARE(actions.pendingConfirmTitle(), QStringLiteral("Disable"));
        // Watches the running state apart from the confirmation; it must change twice in all, once
        // when the run is queued and once when its outcome arrives.
        QSignalSpy resetting(model.confirmedActions(), &ConfirmedActions::isResettingChanged);
        model.confirmedActions()->performPendingAction();
        QVERIFY(model.confirmedActions()->isResetting());
        // The confirmation says that it waits, though the action itself is unchanged.
        QCOMPARE(confirmation.count(), 3);
        QVERIFY(actions.pendingBusy());
        QCOMPARE(actions.pendingConfirmTitle(), QStringLiteral("Disabling\u2026"));
        model.confirmedActions()->performPendingAction(); // a second confirmation starts no second run
        // While a reset is under way, a direct reset, a request for another action and a
        // cancellation are all ignored. The pending grant must still be the second one, and the
        // queue must hold the one run that was confirmed.
        model.confirmedActions()->resetPermission(first);
        model.confirmedActions()->requestMoveToTrash(first.id());
        model.confirmedActions()->cancelPendingAction();
        QCOMPARE(model.confirmedActions()->pendingAction()->grant, second);
        QCOMPARE(f.work->tasks.size(), 1);

        f.finishAction();
        QCOMPARE(runner->runs, 1);
        // The runner looked at the model from inside the run, so this proves that the confirmation
        // is cleared after the tool has finished and not when it starts.
        QVERIFY(runner->seenPending);
        QVERIFY(!model.confirmedActions()->isResetting());
        QCOMPARE(resetting.count(), 2);
        QCOMPARE(model.confirmedActions()->pendingAction(), std::nullopt);
        // With no pending action the texts are empty strings, the same as before the first
        // request, so a view bound to them returns to its idle state.
        QVERIFY(!actions.hasPendingAction() && !actions.pendingBusy() && actions.pendingTitle().isEmpty()
                && actions.pendingMessage().isEmpty() && actions.pendingConfirmTitle().isEmpty());
        // The grant has no name, so the message falls back to its identifier.
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("Microphone was disabled for com.example.b.")));

        // With the reset finished, requests are taken again. The cancellation now works too:
        // performing afterwards finds nothing pending, and the workspace is not asked to move
        // anything.
        model.confirmedActions()->requestMoveToTrash(first.id());
        model.confirmedActions()->cancelPendingAction();
        model.confirmedActions()->performPendingAction();
        QVERIFY(f.workspace->trashed.isEmpty());
    }

    // A hung tccutil holds up neither the window nor the model: the call
    // returns at once and the outcome arrives when the runner stops the tool.
    void hungToolRunsOffTheGuiThread()
    {
        ActionFixture f;
        const Grant grant = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.cam")).in(actionDb).named(QStringLiteral("Cam"));
        f.grants = {grant};
        // The tool would sleep for 30 seconds; the runner stops it after 300 ms, and that is what
        // ends the wait below.
        f.toolRunner = std::make_shared<LinuxToolRunner>(LinuxToolRunner::Limits{std::chrono::milliseconds(300)});
        QFileInfo tool(f.tccutilPath);
        QVERIFY(!writeScript(tool.absolutePath(), tool.fileName(), "sleep 30").isEmpty());
        AppModel &model = f.start();

        model.confirmedActions()->requestResetPermission(grant.id());
        model.confirmedActions()->performPendingAction();
        QVERIFY(model.confirmedActions()->isResetting());
        // The call has returned with the run still queued, so no time was spent on the tool in
        // this thread.
        QCOMPARE(f.work->tasks.size(), 1);
        // The work runs in a second thread because finishAction() would run it here and block
        // until the time limit. This thread stays free to process events, as a window would.
        std::thread worker([&f] { f.work->runAll(); });
        // Spins the event loop, through which the worker's outcome can reach the model. Ten
        // seconds leave ample room over the 300 ms limit, yet are fewer than the 30 the script
        // sleeps, so waiting out the script would fail the test.
        QTRY_VERIFY_WITH_TIMEOUT(!model.confirmedActions()->isResetting(), 10000);
        // The worker uses `f` by reference and must have ended before the fixture is destroyed.
        worker.join();
        QVERIFY(model.statusMessage()->message()->startsWith(failureText("Camera", "Cam")));
        QCOMPARE(model.confirmedActions()->pendingAction(), std::nullopt);
    }

    // Covers a move that succeeds, one that the workspace fails and one for a grant without a
    // path, in that order, with the fake workspace keeping its list throughout.
    void moveToTrash()
    {
        ActionFixture f;
        const QString app = f.home.filePath(QStringLiteral("Applications/Old.app"));
        // Writing a file inside the bundle also creates the app's folder, so there is something on
        // disk to move.
        QVERIFY(writeFile(app + QStringLiteral("/Contents/Info.plist"), "x"));
        const Grant grant = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.old")).in(actionDb).named(QStringLiteral("Old")).at(app);
        const Grant noPath = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.nopath")).in(actionDb).unnamed();
        f.grants = {grant, noPath};
        AppModel &model = f.start();

        QVERIFY(model.confirmedActions()->canMoveToTrash(grant.id()));
        model.confirmedActions()->requestMoveToTrash(grant.id());
        QCOMPARE(model.confirmedActions()->pendingAction()->id(), QStringLiteral("trash-") + grant.id());
        model.confirmedActions()->performPendingAction();
        // No finishAction() is needed: the move is done and reported by the time
        // performPendingAction() returns.
        QCOMPARE(f.workspace->trashed, QStringList{app});
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("Old was moved to Trash.")));
        QVERIFY(f.rescanQueued());
        // Empties the scan queue. Otherwise the rescan from the successful move would still be
        // there when the failed move is checked for not asking for one.
        f.finishScan();

        // From here on the fake workspace fails with this text, which must appear unchanged after
        // "Move to Trash failed: ".
        f.workspace->trashError = QStringLiteral("The disk is full.");
        model.confirmedActions()->moveToTrash(grant);
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("Move to Trash failed: The disk is full.")));
        QVERIFY(!f.rescanQueued());

        QVERIFY(!model.confirmedActions()->canMoveToTrash(noPath.id()));
        // The request is taken although the action is not offered; the missing path is reported
        // when the action is performed.
        model.confirmedActions()->requestMoveToTrash(noPath.id());
        model.confirmedActions()->performPendingAction();
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("No file path is available for this row.")));
        // The fake lists attempts, not successes: one for the move that worked and one for the
        // move that failed. The grant without a path did not get as far as the workspace.
        QCOMPARE(f.workspace->trashed.size(), 2);
    }

    // What was true when the menu opened may not hold at confirmation, so performing the action
    // checks the app again. The first half removes the app in between; the second asks for one
    // that cannot be deleted.
    void trashIsAskedAgainWhenConfirmed()
    {
        ActionFixture f;
        const QString app = f.home.filePath(QStringLiteral("Applications/Gone.app"));
        QVERIFY(writeFile(app + QStringLiteral("/Contents/Info.plist"), "x"));
        const Grant grant = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.gone")).in(actionDb).unnamed().at(app);
        f.grants = {grant};
        AppModel &model = f.start();

        model.confirmedActions()->requestMoveToTrash(grant.id());
        QVERIFY(QDir(app).removeRecursively()); // gone between the menu and the confirmation
        model.confirmedActions()->performPendingAction();
        QVERIFY(model.statusMessage()->message()->startsWith(QLatin1String("Move to Trash failed: ")));
        // The refusal comes before the workspace is called, which would have recorded even a
        // failed attempt.
        QVERIFY(f.workspace->trashed.isEmpty());

        // Puts the app back, so that the next refusal can only come from the undeletable mark and
        // not from a missing file.
        QVERIFY(writeFile(app + QStringLiteral("/Contents/Info.plist"), "x"));
        f.workspace->undeletable.insert(app);
        QVERIFY(!model.confirmedActions()->canMoveToTrash(grant.id()));
        model.confirmedActions()->requestMoveToTrash(grant.id());
        model.confirmedActions()->performPendingAction();
        QVERIFY(model.statusMessage()->message()->startsWith(QLatin1String("Move to Trash failed: ")));
        QVERIFY(f.workspace->trashed.isEmpty());
    }

    // Paths that lead to the program or to a folder holding it. Comparing text would miss most of
    // them: with "@" as root/bin, "@/../bin/quillmere" and the link at root/link both end at
    // root/bin/quillmere.
    void theRunningProgramIsNeverTrashed_data()
    {
        QTest::addColumn<QString>("path"); // "@" is the running program's folder
        QTest::newRow("itself") << "@/quillmere";
        QTest::newRow("dot components") << "@/./quillmere";
        QTest::newRow("dot-dot components") << "@/../bin/quillmere";
        QTest::newRow("its folder") << "@";
        // This is the folder "root", two levels above the program file. Moving it would take the
        // program along.
        QTest::newRow("a folder above it") << "@/..";
        QTest::newRow("a link to it") << "@/../link";
    }
    void theRunningProgramIsNeverTrashed()
    {
        QFETCH(QString, path);
        ActionFixture f;
        const QString folder = f.home.filePath(QStringLiteral("root/bin"));
        QVERIFY(writeFile(folder + QStringLiteral("/quillmere"), "x"));
        QVERIFY(writeFile(folder + QStringLiteral("/other"), "x"));
        // QFile::link takes the target first and the name of the link second, so root/link points
        // to the program.
        QVERIFY(QFile::link(folder + QStringLiteral("/quillmere"), f.home.filePath(QStringLiteral("root/link"))));
        // Must be set before start(), because services() copies the path into the model's
        // services.
        f.currentAppPath = folder + QStringLiteral("/quillmere");
        path.replace(QLatin1Char('@'), folder);
        const Grant grant = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.q")).in(actionDb).unnamed().at(path);
        // A file beside the program stays movable, so being in the same folder is not a reason to
        // refuse.
        const Grant neighbour = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.o")).in(actionDb).unnamed().at(folder + QStringLiteral("/other"));
        f.grants = {grant, neighbour};
        AppModel &model = f.start();

        // True for the folders that hold the program as well as for the program itself.
        QVERIFY(model.confirmedActions()->isCurrentApp(path));
        QVERIFY(!model.confirmedActions()->canMoveToTrash(grant.id()));
        QVERIFY(model.confirmedActions()->canMoveToTrash(neighbour.id()));
        // Goes around canMoveToTrash on purpose: the refusal must also hold when the action is
        // requested and confirmed without that check.
        model.confirmedActions()->requestMoveToTrash(grant.id());
        model.confirmedActions()->performPendingAction();
        QVERIFY(model.statusMessage()->message()->startsWith(QLatin1String("Move to Trash failed: ")));
        QVERIFY(f.workspace->trashed.isEmpty());
    }

    // The home folder, its standard folders and what lies above it are never
    // offered, whatever a path client names; what is inside them still is.
    void homeAndItsFoldersAreNeverTrashed_data()
    {
        QTest::addColumn<QString>("path"); // "~" is the home folder
        QTest::newRow("home") << "~";
        QTest::newRow("home with a trailing slash") << "~/";
        QTest::newRow("Documents") << "~/Documents";
        // Letter case is ignored for the standard folders. On a disk that tells case apart this is
        // a separate folder, and it is refused all the same.
        QTest::newRow("another case") << "~/documents";
        QTest::newRow("Library") << "~/Library";
        // The path is resolved before it is judged, so this one counts as Desktop, just as the
        // link in the next row counts as Downloads.
        QTest::newRow("Desktop through dot-dot") << "~/Documents/../Desktop";
        QTest::newRow("a link to Downloads") << "~/Documents/downloads-link";
        QTest::newRow("the folder above home") << "~/..";
        // Refused as a folder at the top of the disk, whether or not home has anything to do with
        // it.
        QTest::newRow("a folder at the top of the disk") << "/usr";
    }
    void homeAndItsFoldersAreNeverTrashed()
    {
        QFETCH(QString, path);
        ActionFixture f;
        const QString home = f.home.path();
        // The folders must exist, or a refusal could come from a missing path instead. mkpath also
        // succeeds for a folder that is already there, so the two spellings of Documents do no
        // harm on a disk that ignores case.
        for (const char *folder : {"Documents", "documents", "Library", "Desktop", "Downloads"})
            QVERIFY(QDir().mkpath(home + QLatin1Char('/') + QLatin1String(folder)));
        QVERIFY(QFile::link(home + QStringLiteral("/Downloads"), home + QStringLiteral("/Documents/downloads-link")));
        // An app inside a protected folder. It must stay movable, which shows that the rule covers
        // the folder itself and not its contents.
        const QString inside = home + QStringLiteral("/Documents/Report.app");
        QVERIFY(writeFile(inside + QStringLiteral("/Contents/Info.plist"), "x"));
        path.replace(QLatin1Char('~'), home);
        const Grant grant = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("Documents")).in(actionDb).unnamed().at(path);
        const Grant neighbour = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.r")).in(actionDb).unnamed().at(inside);
        f.grants = {grant, neighbour};
        AppModel &model = f.start();

        QVERIFY(!model.confirmedActions()->canMoveToTrash(grant.id()));
        QVERIFY(model.confirmedActions()->canMoveToTrash(neighbour.id()));
        model.confirmedActions()->requestMoveToTrash(grant.id());
        model.confirmedActions()->performPendingAction();
        // A folder above home may also hold this test program (a checkout under
        // the temporary folder); that refusal comes first and is as good.
        const QString message = *model.statusMessage()->message();
        // The refusal quotes the path as the grant gives it, not as resolved: the dot-dot row must
        // show "Documents/../Desktop" after the home folder. Comparing only the beginning leaves
        // the reason after it open.
        QVERIFY2(message.startsWith(QStringLiteral("Move to Trash failed: \u201c") + path)
                     || message == QStringLiteral("Move to Trash failed: Quillmere can't move itself to the Trash."),
                 qPrintable(message));
        QVERIFY(f.workspace->trashed.isEmpty());
    }

    // The confirmation names the full path, not only the name that a path
    // client shares with a folder.
    void trashConfirmationNamesThePath()
    {
        ActionFixture f;
        // An app folder with the same name as the user's Documents folder, so the name alone would
        // not tell the two apart in the confirmation.
        const QString app = f.home.filePath(QStringLiteral("Applications/Documents"));
        QVERIFY(writeFile(app + QStringLiteral("/Contents/Info.plist"), "x"));
        const Grant grant = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.d")).in(actionDb).named(QStringLiteral("Documents")).at(app);
        f.grants = {grant};
        AppModel &model = f.start();
        model.confirmedActions()->requestMoveToTrash(grant.id());
        // Only the pending action's text is read. Nothing is confirmed, so nothing is moved.
        QCOMPARE(model.confirmedActions()->pendingAction()->message(),
                 QStringLiteral("This moves Documents (\u201c") + app
                     + QStringLiteral("\u201d) to Trash. It does not directly edit TCC permission records."));
    }

    // Uses three grants: one whose path exists, one whose path is gone and one with no path.
    // Showing a file needs it to exist, copying a path only needs the path, and the third grant
    // can do neither.
    void finderAndPasteboard()
    {
        ActionFixture f;
        const QString present = f.home.filePath(QStringLiteral("Applications/Here.app"));
        QVERIFY(QDir().mkpath(present));
        const QString missing = f.home.filePath(QStringLiteral("Applications/Gone.app"));
        const Grant here = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.here")).in(actionDb).unnamed().at(present);
        const Grant gone = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.gone")).in(actionDb).unnamed().at(missing);
        Grant nothing = TestGrant(QStringLiteral("kTCCServiceCamera"), QString()).in(actionDb).noBundleIdentifier().unnamed();
        // The client is filled in while the bundle identifier stays missing, so the "(unknown)"
        // copied later shows that the client does not stand in for the identifier.
        nothing.client = QStringLiteral("x");
        f.grants = {here, gone, nothing};
        AppModel &model = f.start();

        QVERIFY(model.links()->canReveal(here.id()) && model.links()->canCopyPath(here.id()));
        QVERIFY(!model.links()->canReveal(gone.id()) && model.links()->canCopyPath(gone.id())); // Copy Path, not Show in Finder
        QVERIFY(!model.links()->canReveal(nothing.id()) && !model.links()->canCopyPath(nothing.id()));

        model.links()->revealInFinder(here.id());
        QCOMPARE(f.workspace->revealed, QStringList{present});
        // A successful reveal leaves no message, unlike the copies further down.
        QCOMPARE(model.statusMessage()->message(), std::nullopt);
        // The file manager is never asked to show what is not there.
        model.links()->revealInFinder(gone.id());
        QCOMPARE(f.workspace->revealed, QStringList{present});
        // The row is selected even though its file could not be shown.
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(gone.id()));
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("This app is no longer on this Mac.")));
        model.statusMessage()->dismiss();
        model.links()->revealInFinder(nothing.id());
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("No file path is available for this row.")));
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(nothing.id()));

        // Clears the last refusal, so that the missing message checked below belongs to the
        // successful revealPath.
        model.statusMessage()->dismiss();
        model.links()->revealPath(present);
        QCOMPARE(f.workspace->revealed.last(), present);
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(nothing.id())); // selects nothing
        QCOMPARE(model.statusMessage()->message(), std::nullopt);
        model.links()->revealPath(missing);
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("This app is no longer on this Mac.")));
        model.statusMessage()->dismiss();
        // An empty path gets the same message as a missing file, not the one about a row without a
        // path, since revealPath knows of no row.
        model.links()->revealPath(QString());
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("This app is no longer on this Mac.")));
        // Of the six reveal calls only the two for the existing app reached the workspace; the
        // four refused ones left nothing in its list.
        QCOMPARE(f.workspace->revealed, (QStringList{present, present}));

        model.links()->copyIdentifier(nothing.id());
        QCOMPARE(f.pasteboard->texts.last(), QStringLiteral("(unknown)"));
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("Identifier copied.")));
        model.links()->copyPath(here.id());
        QCOMPARE(f.pasteboard->texts.last(), present);
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("Path copied.")));
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(here.id()));
        model.links()->copyPath(nothing.id());
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("No file path is available for this row.")));
        // Two texts: the "(unknown)" identifier and the one real path. The refused copy put
        // nothing on the pasteboard, though it still selected its row.
        QCOMPARE(f.pasteboard->texts.size(), 2);
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(nothing.id()));
    }

    // The tail is the part of the summary that varies. The state gets a capital first letter, the
    // status comes from the journal, and the modified date is cut to its day or left empty.
    void summary_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<std::optional<QString>>("modified");
        QTest::addColumn<int>("journal"); // 0 none, 1 review due yesterday, 2 review next week, 3 expected
        QTest::addColumn<QString>("tail");
        QTest::newRow("limited, nothing known") << "limited" << std::optional<QString>() << 0
                                                << "State: Limited\nStatus: Unknown\nModified: ";
        QTest::newRow("review due") << "allowed" << std::optional<QString>(QStringLiteral("2026-06-30T18:12:00Z")) << 1
                                    << "State: Allowed\nStatus: Review due\nModified: 2026-06-30";
        // The modified text stops after the month. That is too short for a full date, so the line
        // ends after "Modified: " instead of showing a part of one.
        QTest::newRow("review later") << "denied" << std::optional<QString>(QStringLiteral("2026-06")) << 2
                                      << "State: Denied\nStatus: Review later\nModified: ";
        // A state with no name of its own keeps its raw form, number included, with only the first
        // letter raised.
        QTest::newRow("raw state") << "unknown(7)" << std::optional<QString>() << 3
                                   << "State: Unknown(7)\nStatus: Expected\nModified: ";
    }
    void summary()
    {
        QFETCH(QString, state);
        QFETCH(std::optional<QString>, modified);
        QFETCH(int, journal);
        QFETCH(QString, tail);
        ActionFixture f;
        Grant grant = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.cam")).in(actionDb).named(QStringLiteral("Cam")).withState(state);
        grant.lastModified = modified;
        f.grants = {grant};
        AppModel &model = f.start();
        if (journal > 0) {
            JournalEntry entry = JournalEntry::placeholder(grant.journalKey(), f.clock);
            // Rows 1 and 2 store the same status. What separates "Review due" from "Review later"
            // is the review date against the fixture's clock: one day before it or seven days
            // after it.
            entry.status = journal == 3 ? JournalStatus::expected : JournalStatus::reviewLater;
            if (journal != 3)
                entry.reviewDate = f.clock.addDays(journal == 1 ? -1 : 7);
            f.storeJournal({{grant.journalKey(), entry}});
        }
        const QString journalFile = f.supportFolder() + QStringLiteral("/Journal.json");
        // The bytes are taken before the copy, so that the comparison at the end would notice even
        // a rewrite with equal content but another layout.
        const QByteArray stored = journal > 0 ? readAll(journalFile) : QByteArray();
        model.links()->copySummary(grant.id());
        QCOMPARE(f.pasteboard->texts.last(),
                 QStringLiteral("App: Cam\nIdentifier: com.example.cam\nPermission: Camera\n") + tail);
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("Summary copied.")));
        QCOMPARE(model.selection()->selectedGrantID(), std::optional<QString>(grant.id()));
        // Read, never written.
        QCOMPARE(QFile::exists(journalFile), journal > 0);
        if (journal > 0)
            QCOMPARE(readAll(journalFile), stored);
    }

    // A date is the first ten characters of the text, and shorter text gives an empty string: nine
    // characters yield nothing, ten come back whole, and a time after them is cut off.
    void shortDates_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("date");
        QTest::newRow("none") << std::optional<QString>() << "";
        QTest::newRow("empty") << std::optional<QString>(QString()) << "";
        QTest::newRow("nine") << std::optional<QString>(QStringLiteral("2026-06-3")) << "";
        QTest::newRow("ten") << std::optional<QString>(QStringLiteral("2026-06-30")) << "2026-06-30";
        QTest::newRow("time") << std::optional<QString>(QStringLiteral("2026-06-30T18:12:00Z")) << "2026-06-30";
    }
    void shortDates()
    {
        QFETCH(std::optional<QString>, text);
        QTEST(shortDate(text), "date");
    }

    // `accepted` holds the links that the fake workspace agrees to open, `opened` the links it
    // must be asked for, in order. The model stops at the first one accepted, so an empty
    // `accepted` shows the whole chain of fallbacks.
    void settingsLinks_data()
    {
        QTest::addColumn<QString>("call"); // "service:<key>", "fullDisk", "loginItems", "extension:<id>"
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<QStringList>("opened");

        const QString pane = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?");
        const QString privacy = pane + QStringLiteral("Privacy");
        const QString app = QStringLiteral("file:///System/Applications/System Settings.app");
        const QString notifications = QStringLiteral("x-apple.systempreferences:com.apple.Notifications-Settings.extension");
        const QString loginItems = QStringLiteral("x-apple.systempreferences:com.apple.LoginItems-Settings.extension");

        // Audio capture has no pane name of its own here; it leads to the pane for screen
        // recording.
        QTest::newRow("audio capture opens screen recording")
            << "service:kTCCServiceAudioCapture" << QStringList{pane + "Privacy_ScreenCapture"}
            << QStringList{pane + "Privacy_ScreenCapture"};
        QTest::newRow("limited contacts") << "service:kTCCServiceContactsLimited" << QStringList{pane + "Privacy_Contacts"}
                                          << QStringList{pane + "Privacy_Contacts"};
        QTest::newRow("unlisted key opens the top")
            << "service:kTCCServiceBluetoothAlways" << QStringList{privacy} << QStringList{privacy};
        // From the narrowest to the widest: the pane of the service, the privacy settings as a
        // whole, then the settings app itself.
        QTest::newRow("nothing opens: every fallback")
            << "service:kTCCServiceCamera" << QStringList()
            << QStringList{pane + "Privacy_Camera", privacy, app};
        QTest::newRow("notifications open their pane")
            << "service:Notifications" << QStringList{notifications} << QStringList{notifications};
        // The general privacy link is tried twice when nothing opens. The list compares exact
        // calls, so a change that drops the repeat has to change this row too.
        QTest::newRow("notifications fall back to privacy")
            << "service:Notifications" << QStringList() << QStringList{notifications, privacy, privacy, app};
        QTest::newRow("full disk access") << "fullDisk" << QStringList() << QStringList{pane + "Privacy_AllFiles", privacy, app};
        QTest::newRow("login items skip the privacy pane") << "loginItems" << QStringList() << QStringList{loginItems, app};
        QTest::newRow("settings extension") << "extension:com.apple.LoginItems-Settings.extension"
                                            << QStringList{loginItems} << QStringList{loginItems};
        // The space keeps the identifier from forming a link, so no pane is tried for it and the
        // chain starts at the general privacy settings.
        QTest::newRow("an identifier that makes no link")
            << "extension:com.apple.Bad Identifier" << QStringList() << QStringList{privacy, app};
    }
    void settingsLinks()
    {
        QFETCH(QString, call);
        QFETCH(QStringList, accepted);
        QFETCH(QStringList, opened);
        ActionFixture f;
        // Filled before any link is opened; with an empty set the fake turns all of them down.
        f.workspace->accepted = QSet<QString>(accepted.cbegin(), accepted.cend());
        AppModel &model = f.start();
        // The prefix picks the method and is cut off: "service:" has 8 characters and "extension:"
        // has 10. Whatever matches none of the first three forms is taken as an extension, so a
        // mistyped row would end up there.
        if (call.startsWith(QLatin1String("service:")))
            model.links()->openPermissionSettings(call.mid(8));
        else if (call == QLatin1String("fullDisk"))
            model.links()->openFullDiskAccessSettings();
        else if (call == QLatin1String("loginItems"))
            model.links()->openLoginItemsExtensions();
        else
            model.links()->openSettingsExtension(call.mid(10));
        QStringList seen;
        // toString() keeps the space in "System Settings.app" readable, as the expected list
        // spells it, instead of percent-encoding it.
        for (const QUrl &url : f.workspace->opened)
            seen << url.toString();
        QCOMPARE(seen, opened);
        QCOMPARE(model.statusMessage()->message(), std::nullopt); // links never report
        QCOMPARE(model.selection()->selectedGrantID(), std::nullopt);
    }

    // The window has one message: a reset's outcome, Mark Reviewed's text and
    // a copy's note each replace what was there, and a dismissal clears it,
    // so that the same text told again shows again.
    void everyActionTellsTheOneStatusMessage()
    {
        ActionFixture f;
        const Grant grant = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.cam")).in(actionDb).named(QStringLiteral("Cam"));
        f.grants = {grant};
        QVERIFY(!writeTccutil(f.tccutilPath, QByteArray(), 0).isEmpty());
        AppModel &model = f.start();
        StatusMessage &status = *model.statusMessage();
        // Starts counting after the first scan, so the totals below cover only the actions of this
        // test.
        QSignalSpy changes(&status, &StatusMessage::messageChanged);

        model.confirmedActions()->requestResetPermission(grant.id());
        model.confirmedActions()->performPendingAction();
        f.finishAction();
        QCOMPARE(status.message(), std::optional<QString>(QStringLiteral("Camera was disabled for Cam.")));
        f.finishScan(); // the rescan the reset asked for
        model.baseline()->markReviewed();
        // Saving the baseline ends later, so the event loop has to run until it is done before the
        // message can be checked.
        QTRY_VERIFY(!model.baseline()->isSaving());
        QCOMPARE(status.message(), std::optional<QString>(QStringLiteral("Current scan marked reviewed.")));
        model.links()->copyIdentifier(grant.id());
        QCOMPARE(status.message(), std::optional<QString>(QStringLiteral("Identifier copied.")));
        // One change for each of the three actions: a new message replaces the old one directly,
        // with no cleared state in between.
        QCOMPARE(changes.count(), 3);

        status.dismiss();
        QCOMPARE(status.message(), std::nullopt);
        // The dismissal counts as a change too. It takes the message to nothing, so the same
        // "Identifier copied." afterwards is a new value and gives the fifth signal.
        QCOMPARE(changes.count(), 4);
        model.links()->copyIdentifier(grant.id());
        QCOMPARE(status.message(), std::optional<QString>(QStringLiteral("Identifier copied.")));
        QCOMPARE(changes.count(), 5);
    }
};

// Runs the tests under a QCoreApplication: no display is needed, yet there is an event loop for
// the waits above. The .moc file is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(ActionsTest)
#include "tst_actions.moc"
