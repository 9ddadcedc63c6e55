#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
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

} // namespace qm::AtomicFile
