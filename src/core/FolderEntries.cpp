/*
 * Walks an open folder through a duplicate descriptor and hands each name to a callback.
 */
#include "FolderEntries.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace qm {

bool forEachFolderEntry(int fd, const std::function<void(const char *name, unsigned char type)> &visit)
{
    // A listing holds the descriptor it reads: it gets one of its own.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return false;
    DIR *listing = ::fdopendir(own);
    // fdopendir takes over the descriptor only on success; after a failure it must be closed here.
    if (!listing) {
        ::close(own);
        return false;
    }
    bool whole = true;
    for (;;) {
        // A null from readdir means end or error, and only errno, cleared beforehand, tells which.
        errno = 0;
        const dirent *entry = ::readdir(listing);
        if (!entry) {
            whole = errno == 0;
            break;
        }
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            visit(entry->d_name, entry->d_type);
    }
    ::closedir(listing);
    return whole;
}

} // namespace qm
