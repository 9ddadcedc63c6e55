#pragma once

#include "TaskRunner.h"

#include <QCoreApplication>
#include <QEvent>

namespace qm::test {

// Runs each task at once on the calling thread; what it hands back waits
// for the event loop, as from a thread.
class InlineTaskRunner final : public TaskRunner {
public:
    void run(Priority, std::function<void()> task) override { task(); }
    bool isIdle() const override { return true; }
};

// Runs each task at once and delivers what it handed back before returning:
// for tests that check each step as soon as it was asked for.
class AtOnceTaskRunner final : public TaskRunner {
public:
    void run(Priority, std::function<void()> task) override
    {
        task();
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }
    bool isIdle() const override { return true; }
};

} // namespace qm::test
