#pragma once

#include <functional>
#include <memory>

class QThreadPool;

namespace qm {

// Runs work away from the GUI thread. Results come back through the caller's
// own queued hand-back; the runner only runs.
class TaskRunner {
public:
    enum class Priority { userInitiated, utility };
    virtual ~TaskRunner() = default;
    virtual void run(Priority priority, std::function<void()> task) = 0;
    // No task is running or waiting to run.
    virtual bool isIdle() const = 0;
};

// Runs each task on a QThreadPool at a thread priority matching its class.
class ThreadPoolTaskRunner final : public TaskRunner {
public:
    // maxThreads 0 keeps the pool's default size.
    explicit ThreadPoolTaskRunner(int maxThreads = 0);
    ~ThreadPoolTaskRunner() override;
    void run(Priority priority, std::function<void()> task) override;
    bool isIdle() const override;
    // Waits for every task started so far (used at shutdown and in tests).
    void waitForDone();

private:
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace qm
