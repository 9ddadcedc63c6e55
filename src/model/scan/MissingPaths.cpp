#include "MissingPaths.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <unordered_map>

namespace qm {

namespace {

// What reading a folder told about the names looked for in it.
enum class FolderLook {
    listed, // each name found is true
    absent, // the folder is not there, so nothing in it is
    unread, // nothing known: each name is asked of the disk
};

// Reads the folder's entries straight from the system, marking the names
// looked for that are there as anything but a link: a link exists only when
// its target does, which the listing cannot tell.
FolderLook lookInFolder(const QByteArray &folder, std::unordered_map<std::string_view, bool> &found)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FolderLook::absent : FolderLook::unread;
    // access() reaches an entry only through a folder it may search, as the
    // real user: a folder that can be read but not searched hides what it holds.
    FolderLook look = ::access(folder.constData(), X_OK) == 0 ? FolderLook::listed : FolderLook::unread;
    alignas(dirent64) char buffer[32768];
    while (look == FolderLook::listed) {
        const ssize_t read = ::getdents64(fd, buffer, sizeof buffer);
        if (read == 0)
            break;
        if (read < 0) {
            if (errno != EINTR)
                look = FolderLook::unread;
            continue;
        }
        for (ssize_t at = 0; at < read;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            at += entry->d_reclen;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
                continue;
            if (const auto name = found.find(std::string_view(entry->d_name)); name != found.end())
                name->second = true;
        }
    }
    ::close(fd);
    return look;
}

} // namespace

bool refreshMissingPaths(QHash<QString, bool> &missing, const std::function<bool(const QString &)> &isMissing)
{
    bool changed = false;
    for (auto it = missing.begin(); it != missing.end(); ++it) {
        const bool gone = isMissing(it.key());
        changed = changed || gone != *it;
        *it = gone;
    }
    return changed;
}

bool pathExistsOnDisk(const QString &path)
{
    // For a plain absolute path, the one call QFileInfo::exists makes,
    // without its path bookkeeping: the tick asks this of every app path.
    // Anything else (a resource path, say) goes the whole way.
    if (!path.startsWith(QLatin1Char('/')))
        return QFileInfo::exists(path);
    // A NUL would cut the path short.
    if (path.contains(QChar(0)))
        return false;
    return ::access(QFile::encodeName(path).constData(), F_OK) == 0;
}

QList<bool> pathsExistOnDisk(const QStringList &paths, qsizetype listFrom)
{
    QList<bool> exists(paths.size(), false);
    // The plain absolute paths by folder: each path's bytes, and where its
    // name starts after the folder's.
    QList<QByteArray> bytes(paths.size());
    QList<qsizetype> nameAt(paths.size(), 0);
    QHash<QByteArray, QList<qsizetype>> byFolder;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0))) {
            exists[i] = pathExistsOnDisk(path);
            continue;
        }
        bytes[i] = QFile::encodeName(path);
        const qsizetype slash = bytes.at(i).lastIndexOf('/');
        const std::string_view name(bytes.at(i).constData() + slash + 1, size_t(bytes.at(i).size() - slash - 1));
        // "." and ".." name no entry of their own; a trailing slash asks for a folder.
        if (name.empty() || name == "." || name == "..") {
            exists[i] = ::access(bytes.at(i).constData(), F_OK) == 0;
            continue;
        }
        nameAt[i] = slash + 1;
        byFolder[bytes.at(i).left(slash == 0 ? 1 : slash)].append(i);
    }

    std::unordered_map<std::string_view, bool> found;
    for (auto folder = byFolder.cbegin(); folder != byFolder.cend(); ++folder) {
        FolderLook look = FolderLook::unread;
        if (folder->size() >= listFrom) {
            found.clear();
            for (const qsizetype i : *folder)
                found.emplace(std::string_view(bytes.at(i).constData() + nameAt.at(i)), false);
            look = lookInFolder(folder.key(), found);
        }
        for (const qsizetype i : *folder) {
            if (look == FolderLook::absent)
                exists[i] = false;
            else if (look == FolderLook::listed && found.at(std::string_view(bytes.at(i).constData() + nameAt.at(i))))
                exists[i] = true;
            else
                exists[i] = ::access(bytes.at(i).constData(), F_OK) == 0;
        }
    }
    return exists;
}

bool refreshMissingPathsOnDisk(QHash<QString, bool> &missing, qsizetype listFrom)
{
    const QStringList paths = missing.keys();
    const QList<bool> exists = pathsExistOnDisk(paths, listFrom);
    // The hash, unchanged meanwhile, goes round in the order keys() gave.
    bool changed = false;
    qsizetype i = 0;
    for (auto it = missing.begin(); it != missing.end(); ++it, ++i) {
        const bool gone = !exists.at(i);
        changed = changed || gone != *it;
        *it = gone;
    }
    return changed;
}

bool isMissingPath(const std::optional<QString> &path, const QHash<QString, bool> &cache, const PathCheck &exists)
{
    if (!path)
        return true;
    const auto it = cache.constFind(*path);
    if (it != cache.constEnd())
        return *it;
    return !exists(*path);
}

} // namespace qm
