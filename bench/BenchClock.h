#pragma once

#include <QFile>
#include <QList>

#include <algorithm>
#include <ctime>
#include <sched.h>
#include <sys/resource.h>

namespace qm::bench {

// Keeps this process, and every process it starts, on the CPU it runs on now.
// The CPUs of a shared virtual machine differ in speed by half from one
// another and from one minute to the next; a run that landed on a fast one
// and its counterpart on a slow one would compare the CPUs, not the code.
// The CPU's number, or -1 when the process may still move.
inline int pinToThisCpu()
{
    const int cpu = sched_getcpu();
    if (cpu < 0)
        return -1;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0 ? cpu : -1;
}

// CPU time of this process, every thread, in milliseconds. On a shared,
// loaded machine it holds still where wall-clock time does not.
inline double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

inline long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when absent.
inline qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

} // namespace qm::bench
