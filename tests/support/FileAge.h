#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace qm::test {

// Sets a file's modification time back, as if last written that long ago;
// the scanner trusts only the stamps of files that have settled.
inline bool ageFile(const QString &path, int seconds = 60)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds), QFileDevice::FileModificationTime);
}

// The same for a folder, whose time moves when an entry comes or goes.
inline bool ageFolder(const QString &path, int seconds = 60)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - seconds, 0}};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace qm::test
