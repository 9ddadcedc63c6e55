/*
 * Runs an external program without a shell and returns its output and exit status. Both public
 * calls go through execute(), which checks the arguments, spawns the tool with pipes, reads until
 * the pipes end and then waits for the process. One deadline covers the reading and the waiting.
 * Running past it, exceeding the output limit or failing to read ends in killAndReap().
 */
#include "ToolRunner.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>
#include <QStringDecoder>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace qm {

namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor, so that each early return in execute() closes what was opened. A negative
// fd means none, which lets reset() be called again without closing a reused number.
struct FdGuard {
    int fd = -1;
    ~FdGuard() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// What posix_spawn needs to set up the child's descriptors, process group and signals. `ok` turns
// true only when every step succeeded, and must be checked before the spawn.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool ok = false;

    // stderrWriteEnd below 0: standard error goes to /dev/null.
    SpawnSetup(int stdoutWriteEnd, int stderrWriteEnd)
    {
        if (posix_spawn_file_actions_init(&actions) != 0)
            return;
        if (posix_spawnattr_init(&attributes) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return;
        }
        // The signal mask is inherited too: without an empty one, signals blocked in the calling
        // thread would stay blocked in the tool.
        sigset_t empty;
        sigemptyset(&empty);
        // Signals the app ignores would stay ignored in the tool across exec.
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2,
                        SIGTTIN, SIGTTOU, SIGTSTP})
            sigaddset(&defaults, sig);
        // The pipe ends are close-on-exec and dup2 makes copies without that flag, so the tool
        // holds them only as its standard streams.
        ok = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0
            && posix_spawn_file_actions_adddup2(&actions, stdoutWriteEnd, STDOUT_FILENO) == 0
            // Discarded unless asked for, so a chatty tool can never block on it.
            && (stderrWriteEnd >= 0
                    ? posix_spawn_file_actions_adddup2(&actions, stderrWriteEnd, STDERR_FILENO) == 0
                    : posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0)
            // Its own process group, so a kill also reaches what a script started.
            && posix_spawnattr_setpgroup(&attributes, 0) == 0
            && posix_spawnattr_setsigmask(&attributes, &empty) == 0
            && posix_spawnattr_setsigdefault(&attributes, &defaults) == 0
            && posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK
                                                         | POSIX_SPAWN_SETSIGDEF) == 0;
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;
};

// Rounded up, so that 0.3 ms left gives 1 and poll() does not spin on zero timeouts. Capped at a
// minute: with 90 s left it gives 60000, so a caller must check the clock before taking a timeout
// for the deadline.
int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// The tool leads its own group, so its pid negated names that group. The pid must not have been
// reaped yet, or it could belong to another process. The blocking wait leaves no zombie behind.
void killAndReap(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL); // in case the tool moved itself to another group
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

ToolResult LinuxToolRunner::run(const QString &program, const QStringList &arguments) const
{
    return execute(program, arguments, false);
}

ToolResult LinuxToolRunner::runCollectingErrors(const QString &program, const QStringList &arguments) const
{
    return execute(program, arguments, true);
}

// Blocks the calling thread until the tool has ended or been killed. With `collectErrors`,
// standard error gets a pipe of its own, and startError and errorOutput are filled in; without it
// both stay untouched.
ToolResult LinuxToolRunner::execute(const QString &program, const QStringList &arguments, bool collectErrors) const
{
    ToolResult result;
    const auto cannotStart = [&result, collectErrors](const QString &why) {
        if (collectErrors)
            result.startError = why;
        return result;
    };
    // No search path and no shell: only an absolute program is started.
    if (!program.startsWith(QLatin1Char('/')) || program.contains(QChar(0)))
        return cannotStart(QStringLiteral("The tool's path is not absolute."));

    std::vector<QByteArray> argumentBytes;
    argumentBytes.reserve(static_cast<size_t>(arguments.size()) + 1);
    argumentBytes.push_back(QFile::encodeName(program));
    // A tool this system lacks, asked for on every extension scan: one look
    // instead of a process started only to fail.
    if (::access(argumentBytes.front().constData(), X_OK) != 0)
        return cannotStart(qt_error_string(errno));
    for (const QString &argument : arguments) {
        // A NUL would silently cut the argument short.
        if (argument.contains(QChar(0)))
            return cannotStart(QStringLiteral("An argument contains a NUL character."));
        argumentBytes.push_back(argument.toUtf8());
    }
    // These pointers lead into argumentBytes, which must not change or go away before the spawn.
    // The closing null ends the list.
    std::vector<char *> argv;
    argv.reserve(argumentBytes.size() + 1);
    for (QByteArray &bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    // The flag is set as the pipe is made, so a program started by another thread at that moment
    // cannot keep a write end open and hold back the end of file.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return cannotStart(qt_error_string(errno));
    FdGuard readEnd{fds[0]};
    FdGuard writeEnd{fds[1]};
    FdGuard errorReadEnd;
    FdGuard errorWriteEnd;
    if (collectErrors) {
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return cannotStart(qt_error_string(errno));
        errorReadEnd.fd = fds[0];
        errorWriteEnd.fd = fds[1];
    }

    pid_t pid = -1;
    {
        SpawnSetup setup(writeEnd.fd, errorWriteEnd.fd);
        if (!setup.ok)
            return cannotStart(QStringLiteral("The tool could not be prepared."));
        // posix_spawn returns the error number itself; errno is not to be read here.
        const int spawnError = ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
        if (spawnError != 0)
            return cannotStart(qt_error_string(spawnError));
    }
    // Or the reads below would never see the ends.
    writeEnd.reset();
    errorWriteEnd.reset();

    const Clock::time_point deadline = Clock::now() + m_limits.timeLimit;
    QByteArray output;
    QByteArray errors;
    bool mustKill = false;
    char buffer[65536];
    while (readEnd.fd >= 0 || errorReadEnd.fd >= 0) {
        // poll() skips a negative descriptor, so a pipe that has ended, or was never made, can
        // keep its place. Both are watched together: reading one to its end first could leave the
        // tool blocked on the other, full one.
        pollfd pollers[2] = {{readEnd.fd, POLLIN, 0}, {errorReadEnd.fd, POLLIN, 0}};
        const int ready = ::poll(pollers, 2, millisecondsUntil(deadline));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            mustKill = true;
            break;
        }
        if (ready == 0) {
            // A timeout may also come from the one-minute cap, so only the clock decides.
            if (Clock::now() >= deadline) {
                mustKill = true;
                break;
            }
            continue;
        }
        for (int i = 0; i < 2 && !mustKill; ++i) {
            FdGuard &end = i == 0 ? readEnd : errorReadEnd;
            if (end.fd < 0 || pollers[i].revents == 0)
                continue;
            // Reached on a hang-up as well as on data: what is left in the pipe is read first,
            // then 0 marks its end.
            const ssize_t n = ::read(end.fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                mustKill = true;
                break;
            }
            if (n == 0) {
                end.reset();
                continue;
            }
            // The limit counts both streams together. With a limit of 100, 60 bytes of output and
            // 30 of errors, 10 more fit and 11 end the run, without that last piece being kept.
            if (output.size() + errors.size() + n > m_limits.maxOutputBytes) {
                mustKill = true;
                break;
            }
            (i == 0 ? output : errors).append(buffer, static_cast<qsizetype>(n));
        }
        if (mustKill)
            break;
    }
    readEnd.reset();
    errorReadEnd.reset();

    int status = 0;
    bool statusKnown = false;
    if (!mustKill) {
        // The pipes are closed; the tool should end at once, but a tool that
        // closed them and kept running is still held to the deadline.
        auto pause = std::chrono::milliseconds(1);
        for (;;) {
            const pid_t waited = ::waitpid(pid, &status, WNOHANG);
            if (waited == pid) {
                statusKnown = true;
                break;
            }
            if (waited < 0 && errno != EINTR)
                break; // reaped elsewhere: the output stands, the status is lost
            if (Clock::now() >= deadline) {
                mustKill = true;
                break;
            }
            std::this_thread::sleep_for(std::min(pause, std::chrono::milliseconds(millisecondsUntil(deadline))));
            // Polls at 1, 2, 4, 8, 16, 32 and then every 50 ms, so a tool that ends promptly costs
            // little delay and a slow one few wakeups.
            pause = std::min(pause * 2, std::chrono::milliseconds(50));
        }
    }
    if (collectErrors)
        result.errorOutput = QString::fromUtf8(errors);
    // A killed run returns the errors read so far, if collected, but neither its output nor an
    // exit status.
    if (mustKill) {
        killAndReap(pid);
        result.killed = true;
        return result;
    }

    // A tool ended by a signal has no exit code, so exitStatus keeps its initial value.
    if (statusKnown && WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);

    // Output is all or nothing: bytes that are not valid UTF-8 leave it unset, whereas errorOutput
    // above takes replacement characters for them.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(output);
    if (!decoder.hasError())
        result.output = std::move(text);
    return result;
}

// Made on the first call, which the language keeps thread-safe, and shared as const by all
// callers.
std::shared_ptr<const ToolRunner> defaultToolRunner()
{
    static const auto runner = std::make_shared<const LinuxToolRunner>();
    return runner;
}

} // namespace qm
