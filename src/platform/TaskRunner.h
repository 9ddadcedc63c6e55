#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QThreadPool;

namespace qm {

// Runs work away from the GUI thread. Results come back through
// runThenHandBack(); the runner only runs.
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

// What a task returned, or what it threw.
template <typename T>
class TaskResult {
public:
    explicit TaskResult(T value) : m_value(std::move(value)) {}
    explicit TaskResult(std::exception_ptr error) : m_error(std::move(error)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    T &operator*() { return *m_value; }
    const T &operator*() const { return *m_value; }
    T *operator->() { return &*m_value; }
    const T *operator->() const { return &*m_value; }
    // Empty when the task returned.
    std::exception_ptr error() const { return m_error; }

private:
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

// Runs work() on the runner and hands what it returned, or threw, to
// done(receiver, result) on the GUI thread, where the receiver lives. A
// receiver deleted meanwhile is never touched: the result is dropped.
template <typename Receiver, typename Work, typename Done>
void runThenHandBack(TaskRunner &runner, TaskRunner::Priority priority, Receiver *receiver, Work work, Done done)
{
    using Result = TaskResult<std::invoke_result_t<Work &>>;
    // Posted to the application object, not the receiver, which may be gone
    // by the time the task ends; the weak pointer is read on its own thread.
    Q_ASSERT(receiver && receiver->thread() == QCoreApplication::instance()->thread());
    QPointer<Receiver> weak(receiver);
    runner.run(priority, [weak, work = std::move(work), done = std::move(done)]() mutable {
        std::optional<Result> result;
        try {
            result.emplace(work());
        } catch (...) {
            result.emplace(std::current_exception());
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, done = std::move(done), result = std::move(*result)]() mutable {
                if (weak)
                    done(*weak, std::move(result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace qm
