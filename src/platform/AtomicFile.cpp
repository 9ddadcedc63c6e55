#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::AtomicFile {

namespace {

bool isFolder(const QByteArray &native)
{
    struct stat info {};
    return ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

Failure folderFailure(const QString &path, int error)
{
    return Failure{Failure::Step::createFolder, path, error,
                   QStringLiteral("Could not create the folder \"%1\": %2.")
                       .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)))};
}

// rename() that never replaces what is at the destination.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    // The file system cannot do it in one step; a check first is the next best.
    struct stat info {};
    if (::lstat(to.constData(), &info) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

std::optional<Failure> createFolder(const QString &folder)
{
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (isFolder(QFile::encodeName(absolute)))
        return std::nullopt;

    // Walk down from the root so that every folder we make gets our mode,
    // not the process's default.
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix;
    for (const QString &part : parts) {
        prefix += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(prefix);
        if (::mkdir(native.constData(), 0700) == 0)
            continue;
        const int error = errno;
        if (error == EEXIST) {
            if (isFolder(native))
                continue;
            return folderFailure(prefix, ENOTDIR);
        }
        return folderFailure(prefix, error);
    }
    return std::nullopt;
}

std::optional<Failure> write(const QString &path, const QByteArray &bytes)
{
    if (auto failure = createFolder(QFileInfo(path).absolutePath()))
        return failure;

    auto writeFailure = [&path](const QString &reason, int error = 0) {
        return Failure{Failure::Step::write, path, error,
                       QStringLiteral("Could not write \"%1\": %2.").arg(QDir::toNativeSeparators(path), reason)};
    };

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return writeFailure(file.errorString());
    // QSaveFile copies an existing file's permissions; ours are always private.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return writeFailure(file.errorString());
    }
    // Written and synced here, not through QSaveFile: a write that stops
    // part-way (a full disk, most often) would lose the system's reason
    // there and say only "Unknown error".
    const int fd = file.handle();
    qsizetype written = 0;
    int error = 0;
    while (written < bytes.size() && error == 0) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0)
            written += n;
        else if (n < 0 && errno != EINTR)
            error = errno;
        else if (n == 0)
            error = EIO;
    }
    // A file system that cannot sync says so in other ways; these lose data.
    if (error == 0 && ::fsync(fd) != 0 && (errno == EIO || errno == ENOSPC || errno == EDQUOT))
        error = errno;
    if (error != 0) {
        file.cancelWriting();
        return writeFailure(QString::fromLocal8Bit(std::strerror(error)), error);
    }
    if (!file.commit())
        return writeFailure(file.errorString());
    return std::nullopt;
}

Moved moveAside(const QString &path, const QString &stamp)
{
    const QFileInfo info(path);
    const QString base = info.absolutePath() + QLatin1Char('/') + info.fileName() + QStringLiteral(".unreadable-") + stamp;
    const QByteArray from = QFile::encodeName(path);
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString target = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        const int error = renameNoReplace(from, QFile::encodeName(target));
        if (error == 0)
            return Moved{target, 0};
        if (error != EEXIST)
            return Moved{QString(), error};
    }
    return Moved{QString(), EEXIST};
}

} // namespace qm::AtomicFile
