#include "AtomicFile.h"

#include "FileRead.h"
#include "ResolvedPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::AtomicFile {

namespace {

// A path that ends in "/", "/." or "/.." names a folder: the system makes no
// file there, so no folder is made for one either.
bool namesFolder(const QString &path)
{
    const QStringView name = QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.isEmpty() || name == u"." || name == u"..";
}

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

// Our temporary files: the target's name, this tag and random letters and
// digits. Nothing else in a folder is ever taken for one of them.
const QString temporaryTag = QStringLiteral(".quillmere-save-");
constexpr int temporaryRandomLength = 12;

QString temporaryName(const QString &targetName)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = targetName + temporaryTag;
    for (int i = 0; i < temporaryRandomLength; ++i)
        name += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return name;
}

bool isTemporaryNameOf(const QString &entry, const QString &targetName)
{
    const QString prefix = targetName + temporaryTag;
    if (entry.size() != prefix.size() + temporaryRandomLength || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        const char16_t c = entry.at(i).unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

// A temporary file younger than this is never removed: its writer may have
// made it an instant ago and not yet locked it.
constexpr time_t leftoverAgeSeconds = 60;

// Removes what earlier writes of this target left when they were stopped
// (killed, or the machine went down): our regular files of the exact name
// pattern, owned by us, not written for a while and not locked by a writer
// still at work, such as another copy of the app saving the same file.
void removeLeftovers(const QString &folder, const QString &targetName)
{
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    const int listFd = ::dup(dirFd);
    DIR *listing = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!listing) {
        if (listFd >= 0)
            ::close(listFd);
        ::close(dirFd);
        return;
    }
    QList<QByteArray> candidates;
    while (const dirent *entry = ::readdir(listing)) {
        if (isTemporaryNameOf(QFile::decodeName(entry->d_name), targetName))
            candidates.append(QByteArray(entry->d_name));
    }
    ::closedir(listing);

    const time_t now = ::time(nullptr);
    for (const QByteArray &name : std::as_const(candidates)) {
        struct stat seen {};
        if (::fstatat(dirFd, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)
            || seen.st_uid != ::geteuid() || seen.st_nlink != 1 || now - seen.st_mtime < leftoverAgeSeconds)
            continue;
        const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat still {};
        // Removed only while we hold its lock and the name still is that file.
        if (::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dirFd, name.constData(), &still, AT_SYMLINK_NOFOLLOW) == 0 && still.st_dev == seen.st_dev
            && still.st_ino == seen.st_ino)
            ::unlinkat(dirFd, name.constData(), 0);
        ::close(fd);
    }
    ::close(dirFd);
}

// Whether the two regular files hold the same bytes; read in pieces, so a
// large file is never held whole.
bool sameContent(const QByteArray &a, const QByteArray &b, off_t size)
{
    const int fdA = ::open(a.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fdA < 0)
        return false;
    const int fdB = ::open(b.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fdB < 0) {
        ::close(fdA);
        return false;
    }
    constexpr size_t pieceSize = 64 * 1024;
    QByteArray pieceA(pieceSize, Qt::Uninitialized);
    QByteArray pieceB(pieceSize, Qt::Uninitialized);
    const auto fill = [](int fd, QByteArray &piece) -> ssize_t {
        size_t filled = 0;
        while (filled < size_t(piece.size())) {
            const ssize_t n = ::read(fd, piece.data() + filled, size_t(piece.size()) - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            filled += size_t(n);
        }
        return ssize_t(filled);
    };
    bool same = true;
    off_t compared = 0;
    for (;;) {
        const ssize_t nA = fill(fdA, pieceA);
        const ssize_t nB = fill(fdB, pieceB);
        if (nA < 0 || nB < 0 || nA != nB || std::memcmp(pieceA.constData(), pieceB.constData(), size_t(nA)) != 0) {
            same = false;
            break;
        }
        compared += nA;
        if (nA == 0)
            break;
    }
    ::close(fdA);
    ::close(fdB);
    return same && compared == size;
}

// A copy set aside earlier beside `path` ("<name>.unreadable-…") that holds
// the same bytes as the regular file there; empty when there is none.
QString earlierCopyOf(const QString &path)
{
    const QFileInfo info(path);
    const QByteArray native = QFile::encodeName(path);
    struct stat file {};
    if (::lstat(native.constData(), &file) != 0 || !S_ISREG(file.st_mode))
        return QString();
    const QString prefix = info.fileName() + QStringLiteral(".unreadable-");
    const QString folder = info.absolutePath();
    DIR *listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return QString();
    QString found;
    while (const dirent *entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!name.startsWith(prefix))
            continue;
        const QString candidate = folder + QLatin1Char('/') + name;
        const QByteArray candidateNative = QFile::encodeName(candidate);
        struct stat copy {};
        if (::lstat(candidateNative.constData(), &copy) != 0 || !S_ISREG(copy.st_mode) || copy.st_size != file.st_size
            || (copy.st_dev == file.st_dev && copy.st_ino == file.st_ino))
            continue;
        if (sameContent(native, candidateNative, file.st_size)) {
            found = candidate;
            break;
        }
    }
    ::closedir(listing);
    return found;
}

// Gives the errno of a sync that lost data, 0 otherwise; as for the file, a
// folder that cannot be opened or synced on this file system says nothing.
int syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EIO ? EIO : 0;
    int error = 0;
    if (::fsync(fd) != 0 && (errno == EIO || errno == ENOSPC || errno == EDQUOT))
        error = errno;
    ::close(fd);
    return error;
}

} // namespace

std::optional<Failure> createFolder(const QString &folder)
{
    const ResolvedPath where = resolvePath(folder);
    switch (where.end) {
    case ResolvedPath::End::exists:
        if (isFolder(QFile::encodeName(where.path)))
            return std::nullopt;
        return folderFailure(where.path, ENOTDIR);
    case ResolvedPath::End::notFolder:
        return folderFailure(where.stop, ENOTDIR);
    case ResolvedPath::End::loop:
    case ResolvedPath::End::failed:
        return folderFailure(folder, where.error);
    case ResolvedPath::End::missing:
    case ResolvedPath::End::missingFolder:
        break;
    }
    // A link to a folder that is gone is the user's to bring back: the
    // system would not make a folder through it either.
    if (where.leadsNowhere())
        return Failure{Failure::Step::createFolder, folder, ENOENT,
                       QStringLiteral("Could not create the folder \"%1\": %2.")
                           .arg(QDir::toNativeSeparators(folder), leadsNowhereReason(where))};

    // Walk down from the root so that every folder we make gets our mode,
    // not the process's default. The path holds no link: what is there is a
    // folder of its own.
    const QStringList parts = where.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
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

std::optional<Failure> createFolderFor(const QString &file)
{
    if (namesFolder(file))
        return std::nullopt;
    return createFolder(folderOf(file));
}

namespace {

Failure tooLargeFailure(const QString &path, qint64 maxBytes)
{
    return Failure{Failure::Step::tooLarge, path, EFBIG,
                   QStringLiteral("Could not write \"%1\": it would be larger than %2 bytes, the most that is read "
                                  "back, so the file was left as it was.")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(maxBytes)};
}

} // namespace

Failure alreadyOverLimit(const QString &path, qint64 maxBytes)
{
    return Failure{Failure::Step::write, path, EFBIG,
                   QStringLiteral("Could not write \"%1\": it is larger than %2 bytes, the most that is read, so it "
                                  "was left as it is.")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(maxBytes)};
}

std::optional<Failure> overLimit(const QString &path, qint64 size, qint64 maxBytes)
{
    if (size > maxBytes)
        return tooLargeFailure(path, maxBytes);
    return std::nullopt;
}

std::optional<Failure> write(const QString &path, const QByteArray &bytes, qint64 maxBytes)
{
    // Refused before anything is made or moved.
    if (auto failure = overLimit(path, bytes.size(), maxBytes))
        return failure;
    bool given = false;
    return write(
        path,
        [&bytes, &given] {
            if (given)
                return QByteArrayView();
            given = true;
            return QByteArrayView(bytes);
        },
        maxBytes);
}

std::optional<Failure> write(const QString &path, const std::function<QByteArrayView()> &next, qint64 maxBytes)
{
    auto writeFailure = [&path](int error, const QString &reason = QString()) {
        return Failure{Failure::Step::write, path, error,
                       QStringLiteral("Could not write \"%1\": %2.")
                           .arg(QDir::toNativeSeparators(path),
                                reason.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : reason)};
    };

    // A file reached through a link is replaced where it leads, the link
    // kept, as the system resolves it; a folder it leads into that is gone
    // is the user's to bring back.
    ResolvedPath where = resolvePath(path);
    if (where.leadsNowhere() && where.end == ResolvedPath::End::missingFolder)
        return writeFailure(ENOENT, leadsNowhereReason(where));
    if (where.end != ResolvedPath::End::exists && where.end != ResolvedPath::End::missing) {
        if (namesFolder(path))
            return writeFailure(where.error ? where.error : ENOENT);
        if (auto failure = createFolder(folderOf(path)))
            return failure;
        where = resolvePath(path);
    }
    if (where.end != ResolvedPath::End::exists && where.end != ResolvedPath::End::missing)
        return writeFailure(where.error ? where.error : ENOENT);
    const QString target = where.path;
    const QByteArray nativeTarget = QFile::encodeName(target);
    // A new file is private; one that is replaced keeps the access its owner gave it.
    mode_t mode = 0600;
    std::optional<gid_t> group;
    struct stat existing {};
    if (::stat(nativeTarget.constData(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return writeFailure(EISDIR);
        // A rename over a device or a FIFO would replace the node itself.
        if (!S_ISREG(existing.st_mode))
            return writeFailure(0, QStringLiteral("it is not a regular file"));
        // A file the user made read-only is not ours to replace.
        if (::access(nativeTarget.constData(), W_OK) != 0 && errno == EACCES)
            return writeFailure(EACCES);
        mode = existing.st_mode & 0777;
        group = existing.st_gid;
    }

    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    removeLeftovers(folder, targetInfo.fileName());

    QString temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + QLatin1Char('/') + temporaryName(targetInfo.fileName());
        fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
        if (fd < 0 && errno != EEXIST) {
            const int error = errno;
            // The file is made beside its target first: a folder that
            // refuses it is named, not taken for the file.
            if (const auto refused = folderRefusal(folder, error))
                return writeFailure(error, *refused);
            return writeFailure(error);
        }
    }
    if (fd < 0)
        return writeFailure(EEXIST);
    // Held until the file is renamed or removed: it tells another copy's
    // clean-up that this one is still being written. Where the file system
    // has no locks, the clean-up cannot take one either and leaves it.
    ::flock(fd, LOCK_EX | LOCK_NB);
    const QByteArray nativeTemporary = QFile::encodeName(temporary);
    const auto abandon = [&](int error) {
        ::unlink(nativeTemporary.constData());
        ::close(fd);
        return writeFailure(error);
    };

    // The group first: a change of group may clear mode bits. Only a process
    // that belongs to the group (or the superuser) may keep it; for any
    // other the file takes its default group, as a new file would.
    if (group)
        (void)::fchown(fd, uid_t(-1), *group);
    // Set whatever the process's mask.
    if (::fchmod(fd, mode) != 0)
        return abandon(errno);
    // Written and synced here: a write that stops part-way (a full disk, most
    // often) must name the system's reason.
    int error = 0;
    qint64 total = 0;
    while (error == 0) {
        QByteArrayView piece;
        try {
            piece = next();
        } catch (...) {
            // Nothing half-made is left behind by a maker that gives up.
            ::unlink(nativeTemporary.constData());
            ::close(fd);
            throw;
        }
        if (piece.isEmpty())
            break;
        if (piece.size() > maxBytes - total) {
            ::unlink(nativeTemporary.constData());
            ::close(fd);
            return tooLargeFailure(path, maxBytes);
        }
        total += piece.size();
        qsizetype written = 0;
        while (written < piece.size() && error == 0) {
            const ssize_t n = ::write(fd, piece.data() + written, size_t(piece.size() - written));
            if (n > 0)
                written += n;
            else if (n < 0 && errno != EINTR)
                error = errno;
            else if (n == 0)
                error = EIO;
        }
    }
    // A file system that cannot sync says so in other ways; these lose data.
    if (error == 0 && ::fsync(fd) != 0 && (errno == EIO || errno == ENOSPC || errno == EDQUOT))
        error = errno;
    if (error == 0 && ::rename(nativeTemporary.constData(), nativeTarget.constData()) != 0)
        error = errno;
    if (error != 0)
        return abandon(error);
    ::close(fd);
    // The new name lives in the folder: until the folder reaches the disk, a
    // power cut can bring the old file back.
    if (const int folderError = syncFolder(folder)) {
        return Failure{Failure::Step::syncFolder, path, folderError,
                       QStringLiteral("\"%1\" was written, but its folder could not be synced (%2), so the change "
                                      "may not survive a power cut.")
                           .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(folderError)))};
    }
    return std::nullopt;
}

Cleared clearForWrite(const QString &path, const QString &stamp)
{
    Moved moved = moveAsideUnlessRegular(path, stamp);
    if (moved.error == 0)
        return Cleared{std::move(moved), std::nullopt};
    const QString reason = moved.error == EEXIST ? QStringLiteral("too many earlier copies")
                                                 : QString::fromLocal8Bit(std::strerror(moved.error));
    return Cleared{Moved{},
                   Failure{Failure::Step::write, path, moved.error,
                           QStringLiteral("Could not move \"%1\" aside, which is not a regular file: %2.")
                               .arg(QDir::toNativeSeparators(path), reason)}};
}

std::optional<QString> folderRefusal(const QString &folder, int error)
{
    if (error != EACCES && error != EPERM && error != EROFS)
        return std::nullopt;
    return QStringLiteral("no file may be made in its folder \"%1\" (%2)")
        .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(error)));
}

namespace {

// The entry at the path itself, in its folder as it resolves.
QString entryAt(const QString &path)
{
    const QString entry = resolvedEntry(path);
    return entry.isEmpty() ? path : entry;
}

// What moveAside moves for the path: a regular file reached through links
// where it is (the links kept, the write then goes through them); anything
// else, a link included, at the path itself, in its folder as it resolves.
QString entryToMove(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat own {};
    if (::lstat(native.constData(), &own) == 0 && S_ISLNK(own.st_mode)) {
        const ResolvedPath where = resolvePath(path);
        struct stat led {};
        if (where.exists() && ::stat(QFile::encodeName(where.path).constData(), &led) == 0 && S_ISREG(led.st_mode))
            return where.path;
    }
    return entryAt(path);
}

QString describeNonRegular(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("something that is not a file");
}

Moved moveEntryAside(const QString &path, const QString &stamp)
{
    // Its bytes are kept already: the name is freed without a second copy.
    if (const QString copy = earlierCopyOf(path); !copy.isEmpty()) {
        if (::unlink(QFile::encodeName(path).constData()) == 0)
            return Moved{copy, 0, {}};
        if (errno == ENOENT)
            return Moved{QString(), ENOENT, {}};
    }
    const QFileInfo info(path);
    const QString base = info.absolutePath() + QLatin1Char('/') + info.fileName() + QStringLiteral(".unreadable-") + stamp;
    const QByteArray from = QFile::encodeName(path);
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString target = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        const int error = renameNoReplace(from, QFile::encodeName(target));
        if (error == 0)
            return Moved{target, 0, {}};
        if (error != EEXIST)
            return Moved{QString(), error, {}};
    }
    return Moved{QString(), EEXIST, {}};
}

} // namespace

Moved moveAside(const QString &path, const QString &stamp)
{
    return moveEntryAside(entryToMove(path), stamp);
}

Moved moveEntryItselfAside(const QString &path, const QString &stamp)
{
    return moveEntryAside(entryAt(path), stamp);
}

Moved moveAsideUnlessRegular(const QString &path, const QString &stamp)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return {};
    QString what;
    if (S_ISLNK(info.st_mode)) {
        // Through links, as the system follows them; a link that leads
        // nowhere is left to the write, which goes where it leads.
        const ResolvedPath where = resolvePath(path);
        if (where.end == ResolvedPath::End::loop) {
            what = QStringLiteral("a link that leads round in a loop");
        } else {
            if (!where.exists() || ::stat(QFile::encodeName(where.path).constData(), &info) != 0)
                return {};
            if (S_ISREG(info.st_mode))
                return {};
            what = QStringLiteral("a link to ") + describeNonRegular(info.st_mode);
        }
    } else {
        if (S_ISREG(info.st_mode))
            return {};
        what = describeNonRegular(info.st_mode);
    }
    Moved moved = moveEntryItselfAside(path, stamp);
    if (moved.error == 0)
        moved.notAFile = what;
    return moved;
}

} // namespace qm::AtomicFile
