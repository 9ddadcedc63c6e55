/*
 * Runs tasks on a private QThreadPool: run() only queues, while waitForDone() and the destructor
 * block until the queued tasks have run.
 */
#include "TaskRunner.h"

#include <QThread>
#include <QThreadPool>

namespace qm {

ThreadPoolTaskRunner::ThreadPoolTaskRunner(int maxThreads) : m_pool(std::make_unique<QThreadPool>())
{
    if (maxThreads > 0)
        m_pool->setMaxThreadCount(maxThreads);
}

ThreadPoolTaskRunner::~ThreadPoolTaskRunner()
{
    m_pool->waitForDone();
}

void ThreadPoolTaskRunner::run(Priority priority, std::function<void()> task)
{
    m_pool->start([priority, task = std::move(task)] {
        // Pool threads are reused, so the priority is set for both classes; otherwise a task could
        // run at the one an earlier task left behind.
        QThread::currentThread()->setPriority(priority == Priority::utility ? QThread::LowPriority
                                                                           : QThread::NormalPriority);
        task();
    });
}

// A queued task keeps a thread of the pool busy until it has run.
bool ThreadPoolTaskRunner::isIdle() const
{
    return m_pool->activeThreadCount() == 0;
}

void ThreadPoolTaskRunner::waitForDone()
{
    m_pool->waitForDone();
}

} // namespace qm
