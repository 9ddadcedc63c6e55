#pragma once

#include "TaskRunner.h"

namespace qm::test {

// Runs each task at once on the calling thread.
class InlineTaskRunner final : public TaskRunner {
public:
    void run(Priority, std::function<void()> task) override { task(); }
    bool isIdle() const override { return true; }
};

} // namespace qm::test
