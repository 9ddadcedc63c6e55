#pragma once

#include "TaskRunner.h"

#include <memory>
#include <utility>

namespace qm {

// One store's saves, away from the GUI thread. Once the app has started, the
// saver alone uses its store, and only on its runner's one thread: each save
// runs there, and what it found goes back to the GUI thread through
// runThenHandBack, which hands back a save that threw as well. The saver is
// made on the GUI thread, which may read the store as it opened (atStart())
// until the first save is queued, and never after.
template <typename Store>
class StoreSaver {
public:
    StoreSaver(std::shared_ptr<Store> store, std::shared_ptr<TaskRunner> runner)
        : m_store(std::move(store))
        , m_runner(std::move(runner))
    {
    }

    // What the store read when it opened: for the GUI thread at start only.
    const Store &atStart() const { return *m_store; }

    // Runs save(store) on the saver's thread; done(receiver, result) gets
    // what it returned, or threw, on the GUI thread. Saves run in the order
    // they were asked for, one at a time.
    template <typename Receiver, typename Save, typename Done>
    void save(Receiver *receiver, Save save, Done done) const
    {
        runThenHandBack(
            *m_runner, TaskRunner::Priority::userInitiated, receiver,
            [store = m_store, save = std::move(save)]() mutable { return save(*store); }, std::move(done));
    }

private:
    std::shared_ptr<Store> m_store;
    std::shared_ptr<TaskRunner> m_runner;
};

} // namespace qm
