#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace qm {

// A pane's update made at the end of the event loop's turn, once however
// often it is asked for in that turn, so that a pick shows with the lists made
// in the same turn; an update made directly meanwhile (done) makes it moot.
class TurnLate {
public:
    TurnLate(QObject *owner, std::function<void()> update) : m_owner(owner), m_update(std::move(update)) {}

    void ask()
    {
        if (m_pending)
            return;
        m_pending = true;
        // Dropped with the owner: the queued call's context is the owner.
        QMetaObject::invokeMethod(
            m_owner,
            [this] {
                if (m_pending)
                    m_update();
            },
            Qt::QueuedConnection);
    }
    // Said by the update itself, however it was made.
    void done() { m_pending = false; }

private:
    QObject *m_owner;
    std::function<void()> m_update;
    bool m_pending = false;
};

} // namespace qm
