#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace qm {

// What one run of a command-line tool gave back.
struct ToolResult {
    // The tool's standard output, strictly UTF-8 decoded. None when the tool
    // could not be started, was killed, or wrote bytes that are not UTF-8.
    std::optional<QString> output;
    // The exit status when the tool ended by itself; none when it could not
    // be started, was ended by a signal, or was killed by the runner.
    std::optional<int> exitStatus;
    // The runner killed it: it ran past the time limit or wrote too much.
    bool killed = false;
    // Only from runCollectingErrors: the tool's standard error read to its
    // end, UTF-8 with invalid sequences replaced.
    QString errorOutput;
    // Only from runCollectingErrors: why the tool could not be started;
    // empty when it started.
    QString startError;

    bool operator==(const ToolResult &) const = default;
};

// Starts a system tool directly (never through a shell) and collects what it
// prints. Blocks the calling thread until the tool is done; safe to call from
// any thread, also one without an event loop.
class ToolRunner {
public:
    virtual ~ToolRunner() = default;
    // program: an absolute path to an executable; arguments are passed as they stand.
    virtual ToolResult run(const QString &program, const QStringList &arguments) const = 0;
    // Like run, but standard error is collected too, and a failed start says
    // why. A runner that cannot tell the streams apart collects nothing.
    virtual ToolResult runCollectingErrors(const QString &program, const QStringList &arguments) const
    {
        return run(program, arguments);
    }
};

// posix_spawn with standard input and standard error on /dev/null and standard
// output read to its end before the exit is collected. A tool that runs past
// the time limit, or prints more than the output cap, is killed with its
// whole process group and reaped; its output counts as none.
class LinuxToolRunner final : public ToolRunner {
public:
    struct Limits {
        // Generous: a hung tool must not stall every later scan.
        std::chrono::milliseconds timeLimit{30'000};
        qint64 maxOutputBytes = 64 * 1024 * 1024;
    };

    LinuxToolRunner() = default;
    explicit LinuxToolRunner(Limits limits) : m_limits(limits) {}

    ToolResult run(const QString &program, const QStringList &arguments) const override;
    // Standard error goes to a second pipe that is drained alongside standard
    // output, so neither can fill up and stall the tool; the cap covers both.
    ToolResult runCollectingErrors(const QString &program, const QStringList &arguments) const override;
    const Limits &limits() const { return m_limits; }

private:
    ToolResult execute(const QString &program, const QStringList &arguments, bool collectErrors) const;

    Limits m_limits;
};

std::shared_ptr<const ToolRunner> defaultToolRunner();

} // namespace qm
