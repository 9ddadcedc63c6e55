#pragma once

#include "SaveOutcome.h"
#include "TaskRunner.h"

#include <QDeadlineTimer>
#include <QCoreApplication>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

namespace qm {

// When a store's unsaved changes are tried again: every second or so while
// another program holds the lock, every few seconds after another failure;
// at quit at once, under the quit's deadline. Lives on the GUI thread, in
// the object that owns the store's queue.
class SaveRetry {
public:
    static constexpr int lockRetryMs = 1000;
    static constexpr int failedRetryMs = 3000;
    // How long one save waits for another program's lock.
    static constexpr int lockWaitMs = 5000;
    // How long quit waits for every store's saves in all: two waits for a
    // held lock and the pause between them.
    static constexpr int quitWaitMs = 2 * lockWaitMs + lockRetryMs;

    // `retry` runs, on the GUI thread, when a pause is over.
    SaveRetry(QObject *owner, std::function<void()> retry)
        : m_timer(new QTimer(owner))
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, owner, std::move(retry));
    }

    // After a save was handed back: one that kept its changes starts the
    // pause, any other stops it.
    void after(const SaveOutcome &outcome)
    {
        m_waitsForLock = outcome.status == SaveOutcome::Status::busy;
        if (m_waitsForLock)
            m_timer->start(lockRetryMs);
        else if (outcome.status == SaveOutcome::Status::failed)
            m_timer->start(failedRetryMs);
        else
            m_timer->stop();
    }
    // A pause runs: what failed waits for it.
    bool isPausing() const { return m_timer->isActive(); }
    // A new change replaces what waited: no pause for it.
    void stop() { m_timer->stop(); }
    // The last save found the lock held by another program.
    bool waitsForLock() const { return m_waitsForLock; }

    // The lock's wait for a save started now: the usual one, or what is left
    // of the quit's deadline.
    int lockWait() const
    {
        if (!m_quitDeadline)
            return lockWaitMs;
        return int(std::clamp<qint64>(m_quitDeadline->remainingTime(), 0, lockWaitMs));
    }
    // Quitting, and no save may start past it.
    bool quitExpired() const { return m_quitDeadline && m_quitDeadline->hasExpired(); }

    // At quit, with `unsaved` waiting and no save running: whether to save
    // it now, without the pause. Past a held lock, as long as time is left;
    // past any other failure once more, not again and again.
    bool quitTriesNow(const QDeadlineTimer &deadline, bool unsaved)
    {
        if (!m_quitDeadline)
            m_triedAtQuit = false;
        m_quitDeadline = deadline;
        if (!unsaved || deadline.hasExpired())
            return false;
        if (!m_waitsForLock && std::exchange(m_triedAtQuit, true))
            return false;
        m_timer->stop();
        return true;
    }

private:
    QTimer *m_timer;
    std::optional<QDeadlineTimer> m_quitDeadline;
    bool m_triedAtQuit = false;
    bool m_waitsForLock = false;
};

// One store's saves, away from the GUI thread. Once the app has started, the
// saver alone uses its store, and only on its runner's one thread: each save
// runs there, and what it found goes back to the GUI thread through
// runThenHandBack, which hands back a save that threw as well. The saver is
// made on the GUI thread, which may read the store as it opened (atStart())
// until the first save is queued, and never after. Every other call is made
// on the GUI thread.
template <typename Store>
class StoreSaver {
public:
    StoreSaver(std::shared_ptr<Store> store, std::shared_ptr<TaskRunner> runner)
        : m_store(std::move(store))
        , m_runner(std::move(runner))
        , m_running(std::make_shared<int>(0))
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
        ++*m_running;
        runThenHandBack(
            *m_runner, TaskRunner::Priority::userInitiated, receiver,
            [store = m_store, save = std::move(save)]() mutable { return save(*store); },
            [running = m_running, done = std::move(done)](Receiver &self, auto result) mutable {
                --*running;
                done(self, std::move(result));
            });
    }

    // Saves asked for and not handed back yet. A receiver gone meanwhile
    // never hears of its save, which is then counted until the saver goes.
    bool isSaving() const { return *m_running > 0; }

private:
    std::shared_ptr<Store> m_store;
    std::shared_ptr<TaskRunner> m_runner;
    std::shared_ptr<int> m_running;
};

} // namespace qm

namespace qm {

// An object that keeps a store's queue of unsaved changes, as quit sees it.
class SavesStore {
public:
    virtual ~SavesStore() = default;
    // Nothing waits to be saved and no save runs.
    virtual bool isSaved() const = 0;
    // A save runs now.
    virtual bool isSavingNow() const = 0;
    // Quit: what waits is saved at once, without the retry's pause, no lock
    // waited for past the deadline; after a failure other than a held lock
    // it is tried once more, not again and again.
    virtual void saveBeforeQuit(const QDeadlineTimer &deadline) = 0;
};

// Saves what every store keeps unsaved and waits for it, at most until the
// deadline: at quit. True when everything is saved.
inline bool finishSaving(std::initializer_list<SavesStore *> stores, const QDeadlineTimer &deadline)
{
    for (;;) {
        bool saved = true;
        bool running = false;
        for (SavesStore *store : stores) {
            if (!store)
                continue;
            store->saveBeforeQuit(deadline);
            saved = saved && store->isSaved();
            running = running || store->isSavingNow();
        }
        if (saved)
            return true;
        // Nothing left that a save could write now, or no time left to wait.
        if (!running || deadline.hasExpired())
            return false;
        // A hand-back wakes the wait, and so does the deadline.
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(int(std::clamp<qint64>(deadline.remainingTime(), 1, 100)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace qm
