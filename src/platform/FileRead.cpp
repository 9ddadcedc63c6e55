#include "FileRead.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

FileReadStatus statusForErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileReadStatus::notFound;
    case EACCES:
    case EPERM:
        return FileReadStatus::accessDenied;
    default:
        return FileReadStatus::readError;
    }
}

struct FdGuard {
    int fd = -1;
    ~FdGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

FileReadResult readRegularFile(const QString &path, qint64 maxBytes)
{
    FileReadResult result;
    if (path.isEmpty()) {
        result.status = FileReadStatus::notFound;
        return result;
    }
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK so that opening a FIFO returns at once instead of waiting for a writer.
    FdGuard guard{::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (guard.fd < 0) {
        result.error = errno;
        result.status = statusForErrno(result.error);
        return result;
    }
    struct stat info {};
    if (::fstat(guard.fd, &info) != 0) {
        result.error = errno;
        result.status = FileReadStatus::readError;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = FileReadStatus::notRegularFile;
        return result;
    }
    if (info.st_size > maxBytes) {
        result.status = FileReadStatus::tooLarge;
        return result;
    }

    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(guard.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.error = errno;
            result.status = statusForErrno(result.error) == FileReadStatus::accessDenied
                ? FileReadStatus::accessDenied
                : FileReadStatus::readError;
            return result;
        }
        if (n == 0)
            break;
        // The file may grow while we read it: the cap holds for what we take in.
        if (bytes.size() + n > maxBytes) {
            result.status = FileReadStatus::tooLarge;
            return result;
        }
        bytes.append(buffer, static_cast<qsizetype>(n));
    }
    result.status = FileReadStatus::ok;
    result.bytes = std::move(bytes);
    return result;
}

} // namespace qm
