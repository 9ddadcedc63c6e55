#pragma once

#include <QString>

#include <optional>

class QDeadlineTimer;

namespace qm {

// An exclusive lock on a file of its own beside a file we write (that file
// is replaced on every write, so it cannot carry one), so that copies of the
// app running at once change it one at a time. Released when this ends, or
// when the process does.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // The lock's path for a file we write: "<file>.lock" beside the file
    // where its links lead, as the system resolves them (see resolvePath),
    // so that every path to one file takes one lock. Beside the path as
    // given when it leads into no folder (the write then says why) or to
    // what is no regular file (moved aside before the write).
    static QString besideFile(const QString &file);

    // Waits at most `waitMs` for a copy that holds it, so that one that hangs
    // cannot freeze this one. Anything at the path that is not a regular file
    // (a folder, a link, a FIFO) is moved aside as "<path>.unreadable-<stamp>"
    // first, never followed or deleted. Gives why it could not be taken.
    std::optional<QString> acquire(const QString &path, int waitMs, const QString &stamp);
    // The last acquire() failed only because another holder kept the lock
    // past the wait: trying again later may succeed.
    bool heldElsewhere() const { return m_heldElsewhere; }

private:
    static std::optional<QString> clearNonRegular(const QString &path, const QDeadlineTimer &deadline,
                                                  const QString &stamp);

    int m_fd = -1;
    bool m_heldElsewhere = false;
};

} // namespace qm
