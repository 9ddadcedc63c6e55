#pragma once

// Include in one source of a test program only: it stands in for the C
// library's fsync in that program, so that a test can make the sync of one
// folder fail, as a failing disk does, after the file in it is in place.

#include <QFile>
#include <QString>

#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qm::test {

struct FolderSyncFailure {
    bool active = false;
    dev_t device = 0;
    ino_t inode = 0;
    int error = 0;
};

inline FolderSyncFailure folderSyncFailure;

// While one lives, every sync of the folder fails with the error.
class FailingFolderSync {
public:
    FailingFolderSync(const QString &folder, int error)
    {
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
            qFatal("no folder whose sync is to fail");
        folderSyncFailure = {true, info.st_dev, info.st_ino, error};
    }
    ~FailingFolderSync() { folderSyncFailure.active = false; }
    FailingFolderSync(const FailingFolderSync &) = delete;
    FailingFolderSync &operator=(const FailingFolderSync &) = delete;
};

} // namespace qm::test

extern "C" int fsync(int fd)
{
    using qm::test::folderSyncFailure;
    struct stat info {};
    if (folderSyncFailure.active && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_dev == folderSyncFailure.device && info.st_ino == folderSyncFailure.inode) {
        errno = folderSyncFailure.error;
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}
