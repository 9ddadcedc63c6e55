#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

namespace qm::test {

// Sets a file's modification time back, as if last written that long ago;
// the scanner trusts only the stamps of files that have settled.
inline bool ageFile(const QString &path, int seconds = 60)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds), QFileDevice::FileModificationTime);
}

} // namespace qm::test
