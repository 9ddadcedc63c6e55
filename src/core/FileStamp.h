#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qm {

// What the file system says about one path without reading it: which file it
// is, who may read it, its size, its modification time and its status-change
// time, or why there is none. The status-change time is the one no program
// can set back: a file rewritten in place with its size kept and its
// modification time put back still moves it. Two equal stamps mean the file
// was, as far as the system can tell, not written in between; a write within
// the file system's clock tick of the stamp can still go unseen, which
// isSettled() tells.
struct FileStamp {
    int error = 0; // errno of stat, 0 when the path exists
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t mode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t statusChangedNs = 0;

    static FileStamp of(const QString &path);
    // The same for a path relative to a folder held open (`folderFd`), which
    // the system walks from there rather than from the root.
    static FileStamp at(int folderFd, const char *relativePath);

    // The file was last written long enough before `nowNs` (nanoseconds since
    // the epoch) that a later write must give a different modification time;
    // or its time lies far enough after `nowNs` that a write now must, which
    // a clock set back gives. A stamp that did not move is then unchanged,
    // whatever the clock says.
    bool isSettled(std::int64_t nowNs) const;

    bool operator==(const FileStamp &) const = default;
};

} // namespace qm
