#include "FileLock.h"

#include "AtomicFile.h"
#include "ResolvedPath.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Takes an exclusive lock on the open file, waiting at most until the
// deadline, so that a copy that hangs while holding it cannot freeze this
// one. Gives the errno of a failure, ETIMEDOUT when the wait ran out.
int lockExclusive(int fd, const QDeadlineTimer &deadline)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK)
            return error;
        if (deadline.hasExpired())
            return ETIMEDOUT;
        QThread::msleep(5);
    }
    return 0;
}

} // namespace

QString FileLock::besideFile(const QString &file)
{
    const ResolvedPath where = resolvePath(file);
    // Where a new file would be made, or a file of ours is.
    if (where.end == ResolvedPath::End::missing)
        return where.path + QStringLiteral(".lock");
    struct stat info {};
    if (where.exists() && ::stat(QFile::encodeName(where.path).constData(), &info) == 0 && S_ISREG(info.st_mode))
        return where.path + QStringLiteral(".lock");
    // What is no file is moved aside before the write: never a lock beside what it leads to.
    return file + QStringLiteral(".lock");
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<QString> FileLock::acquire(const QString &path, int waitMs, const QString &stamp)
{
    auto failure = [&path](const QString &reason) {
        return QStringLiteral("Could not lock \"%1\": %2.").arg(QDir::toNativeSeparators(path), reason);
    };
    const QDeadlineTimer deadline(waitMs);
    if (auto moveFailure = clearNonRegular(path, deadline, stamp))
        return failure(*moveFailure);
    // Never through a link, and never waiting on a FIFO put there since.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (m_fd < 0) {
        const int error = errno;
        // Nothing there, and the folder would not take a new file: the folder is named.
        struct stat there {};
        if (::lstat(QFile::encodeName(path).constData(), &there) != 0) {
            if (const auto refused = AtomicFile::folderRefusal(folderOf(path), error))
                return failure(*refused);
        }
        return failure(systemMessage(error));
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        return failure(systemMessage(errno));
    if (!S_ISREG(info.st_mode))
        return failure(QStringLiteral("it is not a regular file"));
    const int error = lockExclusive(m_fd, deadline);
    m_heldElsewhere = error == ETIMEDOUT;
    if (error == ETIMEDOUT)
        return failure(QStringLiteral("another program has held it for more than %1 seconds").arg(waitMs / 1000));
    if (error != 0)
        return failure(systemMessage(error));
    return std::nullopt;
}

// The look and the move happen under a lock on the folder, so that of two
// copies that found the same thing, the later one never moves aside the lock
// file the first has made since. A regular file stays, since another copy may
// hold its lock.
std::optional<QString> FileLock::clearNonRegular(const QString &path, const QDeadlineTimer &deadline,
                                                const QString &stamp)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || S_ISREG(info.st_mode))
        return std::nullopt;
    FileLock folder;
    folder.m_fd = ::open(QFile::encodeName(folderOf(path)).constData(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.m_fd < 0)
        return systemMessage(errno);
    if (const int error = lockExclusive(folder.m_fd, deadline)) {
        return error == ETIMEDOUT ? QStringLiteral("another program has held its folder for too long")
                                  : systemMessage(error);
    }
    if (::lstat(native.constData(), &info) != 0 || S_ISREG(info.st_mode))
        return std::nullopt;
    const AtomicFile::Moved moved = AtomicFile::moveEntryItselfAside(path, stamp);
    if (moved.error == ENOENT)
        return std::nullopt;
    if (moved.error != 0) {
        return QStringLiteral("it is not a regular file and could not be moved aside (%1)")
            .arg(moved.error == EEXIST ? QStringLiteral("too many earlier copies") : systemMessage(moved.error));
    }
    return std::nullopt;
}

} // namespace qm
