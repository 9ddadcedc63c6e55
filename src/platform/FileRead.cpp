#include "FileRead.h"

#include "ResolvedPath.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <limits>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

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

class FdGuard {
public:
    explicit FdGuard(int descriptor) : fd(descriptor) {}
    FdGuard(FdGuard &&other) noexcept : fd(std::exchange(other.fd, -1)) {}
    FdGuard(const FdGuard &) = delete;
    FdGuard &operator=(const FdGuard &) = delete;
    FdGuard &operator=(FdGuard &&) = delete;
    ~FdGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }

    int fd = -1;
};

FileReadResult readFailed(int error)
{
    FileReadResult result;
    result.error = error;
    result.status = statusForErrno(error) == FileReadStatus::accessDenied ? FileReadStatus::accessDenied
                                                                          : FileReadStatus::readError;
    return result;
}

// Reads a regular file whole, straight into the result: sized by what the
// file's status says, one byte more to see its end in the same buffer, and
// grown only when the file turns out longer (it grew since, or the system
// does not know its size, as for /proc).
FileReadResult readWhole(int fd, qint64 statedSize, qint64 maxBytes)
{
    FileReadResult result;
    // Past the cap by one byte at most: that byte is enough to refuse it.
    const qint64 limit = maxBytes < std::numeric_limits<qint64>::max() ? maxBytes + 1 : maxBytes;
    QByteArray bytes;
    bytes.resize(qsizetype(std::min(std::max<qint64>(statedSize, 0) + 1, limit)));
    qsizetype total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total >= limit) {
                result.status = FileReadStatus::tooLarge;
                return result;
            }
            bytes.resize(qsizetype(std::min<qint64>(std::max<qint64>(qint64(total) * 2, 65536), limit)));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return readFailed(errno);
        }
        if (n == 0)
            break;
        total += n;
    }
    bytes.truncate(total);
    result.status = FileReadStatus::ok;
    result.bytes = std::move(bytes);
    return result;
}

// Reads an open descriptor when it is a regular file within the cap: whole
// into the result, or in pieces of `pieceSize` handed to `take`.
FileReadResult readOpenFile(int fd, qint64 maxBytes, qsizetype pieceSize = 65536,
                            const std::function<bool(QByteArrayView)> &take = {})
{
    FileReadResult result;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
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

    if (!take)
        return readWhole(fd, info.st_size, maxBytes);

    QByteArray piece(pieceSize, Qt::Uninitialized);
    qsizetype filled = 0;
    qint64 total = 0;
    const auto hand = [&]() {
        const QByteArrayView part(piece.constData(), filled);
        filled = 0;
        return take(part);
    };
    for (;;) {
        const ssize_t n = ::read(fd, piece.data() + filled, size_t(pieceSize - filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return readFailed(errno);
        }
        if (n == 0)
            break;
        // The file may grow while we read it: the cap holds for what we take in.
        total += n;
        if (total > maxBytes) {
            result.status = FileReadStatus::tooLarge;
            return result;
        }
        filled += n;
        if (filled == pieceSize && !hand()) {
            result.status = FileReadStatus::ok;
            return result;
        }
    }
    if (filled > 0)
        hand();
    result.status = FileReadStatus::ok;
    return result;
}

FileReadResult failure(FileReadStatus status, int error = 0)
{
    FileReadResult result;
    result.status = status;
    result.error = error;
    return result;
}

FileReadResult failureForErrno(int error)
{
    return failure(statusForErrno(error), error);
}

// Prepends the components of a relative path to the ones still to walk.
void prependComponents(std::deque<QByteArray> &pending, const QByteArray &path)
{
    const QList<QByteArray> parts = path.split('/');
    for (auto it = parts.crbegin(); it != parts.crend(); ++it)
        pending.push_front(*it);
}

// How many links one read may pass through, and how deep it may go: far
// beyond any real bundle, and a hard stop for link loops.
constexpr int maxLinkHops = 16;
constexpr std::size_t maxFolderDepth = 32;

} // namespace

FileReadResult readRegularFile(const QString &path, qint64 maxBytes)
{
    return readRegularFile(path, maxBytes, 65536, {});
}

FileReadResult readRegularFile(const QString &path, qint64 maxBytes, qsizetype pieceSize,
                               const std::function<bool(QByteArrayView)> &take)
{
    if (path.isEmpty())
        return failure(FileReadStatus::notFound);
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK so that opening a FIFO returns at once instead of waiting for a writer.
    FdGuard guard{::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (guard.fd < 0) {
        const int error = errno;
        // A socket cannot be opened at all (ENXIO): it is no file, not a failed read.
        struct stat info {};
        if (error == ENXIO && ::stat(native.constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return failure(FileReadStatus::notRegularFile);
        return failureForErrno(error);
    }
    return readOpenFile(guard.fd, maxBytes, pieceSize, take);
}

FileReadResult readRegularFileWithin(const QString &folder, const QString &relativePath, qint64 maxBytes)
{
    if (folder.isEmpty() || relativePath.isEmpty() || relativePath.startsWith(QLatin1Char('/')))
        return failure(FileReadStatus::notFound);

    // Each step is opened relative to the folder above it and never through a
    // link, so a link swapped in while we walk cannot lead us elsewhere; links
    // are resolved here, one component at a time, against the folders we hold.
    std::vector<FdGuard> folders;
    folders.reserve(maxFolderDepth + 1);
    folders.emplace_back(::open(QFile::encodeName(folder).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    if (folders.back().fd < 0)
        return failureForErrno(errno);

    std::deque<QByteArray> pending;
    prependComponents(pending, QFile::encodeName(relativePath));
    int hops = 0;
    while (!pending.empty()) {
        const QByteArray name = pending.front();
        pending.pop_front();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            if (folders.size() == 1)
                return failure(FileReadStatus::notFound); // would leave the folder
            folders.pop_back();
            continue;
        }

        const int at = folders.back().fd;
        struct stat info {};
        if (::fstatat(at, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return failureForErrno(errno);
        if (S_ISLNK(info.st_mode)) {
            if (++hops > maxLinkHops)
                return failure(FileReadStatus::notFound, ELOOP);
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(at, name.constData(), target, sizeof target);
            if (length < 0)
                return failureForErrno(errno);
            // Empty, truncated or absolute targets are not followed.
            if (length == 0 || std::size_t(length) >= sizeof target || target[0] == '/')
                return failure(FileReadStatus::notFound);
            prependComponents(pending, QByteArray(target, length));
            continue;
        }

        if (!pending.empty()) {
            if (!S_ISDIR(info.st_mode))
                return failure(FileReadStatus::notFound, ENOTDIR);
            if (folders.size() > maxFolderDepth)
                return failure(FileReadStatus::notFound);
            folders.emplace_back(
                ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
            if (folders.back().fd < 0)
                return failureForErrno(errno);
            continue;
        }

        // Devices and FIFOs are not even opened.
        if (!S_ISREG(info.st_mode))
            return failure(FileReadStatus::notRegularFile);
        FdGuard file{::openat(at, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
        if (file.fd < 0)
            return errno == ELOOP ? failure(FileReadStatus::notFound, ELOOP) : failureForErrno(errno);
        return readOpenFile(file.fd, maxBytes);
    }
    // The path ended at a folder.
    return failure(FileReadStatus::notRegularFile);
}

std::optional<BrokenLink> brokenLinkAt(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const ResolvedPath where = resolvePath(path);
    if (!where.leadsNowhere())
        return std::nullopt;
    BrokenLink link{where.path, QString(), leadsNowhereReason(where)};
    if (where.end == ResolvedPath::End::missingFolder)
        link.missingFolder = where.missingFolder();
    return link;
}

QString brokenLinkReason(const BrokenLink &link)
{
    return link.reason;
}

QString readFailureMessage(const QString &path, const FileReadResult &result, qint64 maxBytes)
{
    auto systemMessage = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    QString reason;
    switch (result.status) {
    case FileReadStatus::ok:
    case FileReadStatus::notFound:
    case FileReadStatus::readError:
        reason = result.error ? systemMessage(result.error) : QStringLiteral("read error");
        break;
    case FileReadStatus::accessDenied:
        reason = systemMessage(result.error ? result.error : EACCES);
        break;
    case FileReadStatus::notRegularFile:
        reason = QStringLiteral("it is not a regular file");
        break;
    case FileReadStatus::tooLarge:
        reason = QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
        break;
    }
    return QStringLiteral("Could not read \"%1\": %2.").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace qm
