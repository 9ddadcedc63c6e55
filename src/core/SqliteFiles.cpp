#include "SqliteFiles.h"

#include <QFile>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::SqliteFiles {

namespace {

using OpenCall = int (*)(const char *, int, int);

// Set once, before SQLite can call regularOpen on any thread.
std::atomic<OpenCall> systemOpen = nullptr;
thread_local int scopeDepth = 0;
thread_local QString lastRefused;

// Takes the unix VFS's own "open" call; every SQLite open in the process
// comes through here, so outside a scope it must behave as the original.
int regularOpen(const char *path, int flags, int mode)
{
    const OpenCall original = systemOpen.load(std::memory_order_acquire);
    if (scopeDepth == 0)
        return original(path, flags, mode);
    const int fd = original(path, flags | O_NONBLOCK | O_NOFOLLOW, mode);
    if (fd < 0) {
        // A final link, a socket (ENXIO), a FIFO no one writes or a device
        // that cannot be opened: whatever stands there that is not a regular
        // file is refused alike, whichever error its open gave.
        const int error = errno;
        struct stat there {};
        if (error == ELOOP || (::lstat(path, &there) == 0 && !S_ISREG(there.st_mode)))
            lastRefused = QFile::decodeName(path);
        errno = error;
        return fd;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        lastRefused = QFile::decodeName(path);
        errno = ENXIO;
        return -1;
    }
    // Only the open had to be kept from waiting; reads of a regular file never do.
    if (const int status = ::fcntl(fd, F_GETFL); status >= 0 && !(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // SQLite seeds its random numbers from a device on first use; done
        // here, outside any scope, so that a scope never has to open one.
        unsigned char seed = 0;
        sqlite3_randomness(1, &seed);
        sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            qFatal("SQLite's default file layer cannot be wrapped");
        const auto original = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
        systemOpen.store(original, std::memory_order_release);
        if (!original
            || vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&regularOpen)) != SQLITE_OK)
            qFatal("SQLite's open call cannot be wrapped");
    });
}

} // namespace

RegularFilesOnly::RegularFilesOnly()
{
    install();
    m_outermost = scopeDepth++ == 0;
    if (m_outermost)
        lastRefused.clear();
}

RegularFilesOnly::~RegularFilesOnly()
{
    --scopeDepth;
}

QString RegularFilesOnly::refusedFile() const
{
    return lastRefused;
}

} // namespace qm::SqliteFiles
