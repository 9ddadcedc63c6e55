#pragma once

#include "Clock.h"

#include <QDateTime>
#include <memory>

namespace qm::test {

// A clock that tells the time the test sets; copies of clock() follow set().
class FixedClock {
public:
    explicit FixedClock(const QDateTime &now) : m_now(std::make_shared<QDateTime>(now)) {}
    void set(const QDateTime &now) { *m_now = now; }
    Clock clock() const
    {
        return [now = m_now] { return *now; };
    }

private:
    std::shared_ptr<QDateTime> m_now;
};

// A UTC time, for short fixtures.
inline QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

} // namespace qm::test
