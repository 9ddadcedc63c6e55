#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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

    auto writeFailure = [&path](const QString &reason) {
        return Failure{Failure::Step::write, path, 0,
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
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return writeFailure(reason);
    }
    if (!file.commit())
        return writeFailure(file.errorString());
    return std::nullopt;
}

} // namespace qm::AtomicFile
