#pragma once

#include "TaskRunner.h"

#include <QList>

#include <functional>
#include <utility>

namespace qm::test {

// Holds tasks until the test runs them, so a test can look at the model
// while a scan is "in flight".
class ManualTaskRunner final : public TaskRunner {
public:
    struct Task {
        Priority priority;
        std::function<void()> work;
    };

    void run(Priority priority, std::function<void()> task) override { tasks.append({priority, std::move(task)}); }
    bool isIdle() const override { return tasks.isEmpty(); }

    // Runs every queued task (and any they queue) on the calling thread.
    void runAll()
    {
        while (!tasks.isEmpty())
            tasks.takeFirst().work();
    }

    QList<Task> tasks;
};

} // namespace qm::test
