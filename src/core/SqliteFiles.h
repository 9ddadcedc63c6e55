#pragma once

#include <QString>

namespace qm::SqliteFiles {

// While one lives on a thread, every file SQLite opens on that thread (a
// store, its rollback journal, write-ahead log and shared-memory index, a
// temporary file) is opened without blocking and without following a final
// link, and refused unless it is a regular file: a FIFO, device or socket
// where SQLite expects a file would otherwise hold the open, or a read, for
// ever. Other threads, and SQLite outside such a scope, open files as before.
class RegularFilesOnly {
public:
    RegularFilesOnly();
    ~RegularFilesOnly();
    RegularFilesOnly(const RegularFilesOnly &) = delete;
    RegularFilesOnly &operator=(const RegularFilesOnly &) = delete;

    // The last file refused in this scope, empty when none was.
    QString refusedFile() const;

private:
    bool m_outermost = false;
};

} // namespace qm::SqliteFiles
