#pragma once

#include <QDateTime>
#include <functional>

namespace qm {

// Reads the current time. Injected wherever "now" matters so tests can fix it.
using Clock = std::function<QDateTime()>;

inline Clock systemClock()
{
    return [] { return QDateTime::currentDateTimeUtc(); };
}

} // namespace qm
