#include "StoreChangeCheck.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

void StoreChangeCheck::Scan::failed(Failure failure, const QStringList &files)
{
    failedForNow |= failure == Failure::ofTheMoment;
    if (failure == Failure::refused)
        refused.append(files);
}

StoreChangeCheck::StoreChangeCheck(std::function<int(const QString &)> openCheck)
    : m_openCheck(std::move(openCheck))
{
}

QList<FileStamp> StoreChangeCheck::stampsOf(const QStringList &files)
{
    QList<FileStamp> stamps;
    stamps.reserve(files.size());
    for (const QString &file : files) {
        FileStamp stamp = FileStamp::of(file);
        // SQLite run as root gives a store's log and index the store's owner
        // at every open, which moves their status-change time with nothing
        // written: a tick would read the stores every time.
        stamp.statusChangedNs = 0;
        stamps.append(stamp);
    }
    return stamps;
}

bool StoreChangeCheck::isRefusal(int error)
{
    return error == EACCES || error == EPERM;
}

void StoreChangeCheck::scanned(Scan scan)
{
    const bool settled = std::all_of(scan.inputs.cbegin(), scan.inputs.cend(), [&scan](const FileStamp &stamp) {
        return stamp.isSettled(scan.stampedAtNs);
    });
    if (!scan.failedForNow && settled)
        m_trusted = std::move(scan.inputs);
    else
        m_trusted.reset();
    m_refused = std::move(scan.refused);
}

void StoreChangeCheck::givenUp()
{
    m_trusted.reset();
}

bool StoreChangeCheck::mayHaveChanged(const QList<FileStamp> &now) const
{
    if (!m_trusted || *m_trusted != now)
        return true;
    // A store opens again only when none of its files is refused.
    return std::any_of(m_refused.cbegin(), m_refused.cend(), [this](const QStringList &files) {
        return std::none_of(files.cbegin(), files.cend(), [this](const QString &file) { return stillRefused(file); });
    });
}

// Access given changes nothing a stamp holds (on a Mac the file is
// untouched), so a refused file costs one open on every tick. Only a regular
// file is opened: anything else is no longer what was refused, and the scan
// says what it is.
bool StoreChangeCheck::stillRefused(const QString &path) const
{
    if (m_openCheck) {
        if (const int error = m_openCheck(path))
            return isRefusal(error);
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return isRefusal(errno);
    if (!S_ISREG(info.st_mode))
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return isRefusal(errno);
    ::close(fd);
    return false;
}

} // namespace qm
