#include "FileStamp.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace qm {

namespace {

// File times come from a coarse clock (a few milliseconds on Linux, up to two
// seconds on some file systems); a write closer to the stamp than this may
// leave the time as it was.
constexpr std::int64_t settleNs = 3'000'000'000;

std::int64_t nanoseconds(const timespec &t)
{
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

FileStamp FileStamp::of(const QString &path)
{
    return at(AT_FDCWD, QFile::encodeName(path).constData());
}

FileStamp FileStamp::at(int folderFd, const char *relativePath)
{
    FileStamp stamp;
    struct stat info {};
    if (::fstatat(folderFd, relativePath, &info, 0) != 0) {
        stamp.error = errno ? errno : ENOENT;
        return stamp;
    }
    stamp.device = std::uint64_t(info.st_dev);
    stamp.inode = std::uint64_t(info.st_ino);
    stamp.mode = std::uint32_t(info.st_mode);
    stamp.owner = std::uint32_t(info.st_uid);
    stamp.group = std::uint32_t(info.st_gid);
    stamp.size = std::int64_t(info.st_size);
    stamp.modifiedNs = nanoseconds(info.st_mtim);
    stamp.statusChangedNs = nanoseconds(info.st_ctim);
    return stamp;
}

bool FileStamp::isSettled(std::int64_t nowNs) const
{
    // A time well ahead of the clock (a clock set back since the write) is
    // settled too: any later write stamps the clock's time, far from it.
    return error != 0 || nowNs - modifiedNs >= settleNs || modifiedNs - nowNs >= settleNs;
}

} // namespace qm
