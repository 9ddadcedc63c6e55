#include "ResolvedPath.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <climits>
#include <deque>

#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// As many links as the system follows in one lookup (Linux's MAXSYMLINKS).
constexpr int maxLinks = 40;

// One component still to look up, and the link whose target named it (empty
// when the path itself did).
struct Component {
    QByteArray name;
    QByteArray link;
};

void prepend(std::deque<Component> &pending, const QByteArray &path, const QByteArray &link)
{
    const QList<QByteArray> parts = path.split('/');
    // A trailing "/" or "/." asks, as the system does, that what it follows
    // be a folder: kept as a "." still to look up, so that a link to "file/"
    // is no folder and one to "nothing/" makes no file.
    if (parts.size() > 1 && (parts.constLast().isEmpty() || parts.constLast() == "."))
        pending.push_front(Component{QByteArray("."), link});
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        if (!it->isEmpty() && *it != ".")
            pending.push_front(Component{*it, link});
    }
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The folder above an absolute path that holds no link, "." or "..".
QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray currentFolder()
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    if (::getcwd(buffer.data(), size_t(buffer.size())) == nullptr)
        return QByteArray("/");
    return QByteArray(buffer.constData());
}

QString decoded(const QByteArray &native)
{
    return QFile::decodeName(native);
}

// The rest of the path after a component that stops the lookup, as written.
QString withRest(const QByteArray &stop, const std::deque<Component> &pending)
{
    QByteArray path = stop;
    for (const Component &component : pending)
        path = joined(path, component.name);
    return QDir::cleanPath(decoded(path));
}

} // namespace

ResolvedPath resolvePath(const QString &given)
{
    ResolvedPath resolved;
    const QByteArray native = QFile::encodeName(given);
    if (native.isEmpty()) {
        resolved.end = ResolvedPath::End::failed;
        resolved.error = ENOENT;
        return resolved;
    }
    {
        struct stat own {};
        resolved.isLink = ::lstat(native.constData(), &own) == 0 && S_ISLNK(own.st_mode);
    }

    // Always an absolute path with no link, "." or ".." in it.
    QByteArray folder = native.startsWith('/') ? QByteArray("/") : currentFolder();
    std::deque<Component> pending;
    prepend(pending, native, QByteArray());
    int links = 0;
    while (!pending.empty()) {
        const Component component = pending.front();
        pending.pop_front();
        if (component.name == "..") {
            folder = parentOf(folder);
            continue;
        }
        // What came before it was looked up as a folder, and is one.
        if (component.name == ".")
            continue;
        const QByteArray candidate = joined(folder, component.name);
        struct stat info {};
        if (::lstat(candidate.constData(), &info) != 0) {
            const int error = errno;
            if (error != ENOENT) {
                resolved.end = error == ENOTDIR ? ResolvedPath::End::notFolder : ResolvedPath::End::failed;
                resolved.error = error;
                resolved.stop = decoded(error == ENOTDIR ? folder : candidate);
                resolved.path = withRest(candidate, pending);
                return resolved;
            }
            resolved.missingThroughLink = decoded(component.link);
            resolved.error = ENOENT;
            if (pending.empty()) {
                resolved.end = ResolvedPath::End::missing;
                resolved.path = decoded(candidate);
            } else {
                resolved.end = ResolvedPath::End::missingFolder;
                resolved.stop = decoded(candidate);
                resolved.path = withRest(candidate, pending);
            }
            return resolved;
        }
        if (S_ISLNK(info.st_mode)) {
            if (++links > maxLinks) {
                resolved.end = ResolvedPath::End::loop;
                resolved.error = ELOOP;
                resolved.path = decoded(candidate);
                return resolved;
            }
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t length = ::readlink(candidate.constData(), target.data(), size_t(target.size()));
            if (length < 0 || length >= target.size()) {
                resolved.end = ResolvedPath::End::failed;
                resolved.error = length < 0 ? errno : ENAMETOOLONG;
                resolved.path = decoded(candidate);
                return resolved;
            }
            target.truncate(length);
            // The system's rule: against the folder the link is in, as it
            // really is; an absolute target starts again at the root.
            if (target.startsWith('/'))
                folder = QByteArray("/");
            prepend(pending, target, candidate);
            continue;
        }
        if (!pending.empty() && !S_ISDIR(info.st_mode)) {
            resolved.end = ResolvedPath::End::notFolder;
            resolved.error = ENOTDIR;
            resolved.stop = decoded(candidate);
            resolved.path = withRest(candidate, pending);
            return resolved;
        }
        folder = candidate;
    }
    resolved.end = ResolvedPath::End::exists;
    resolved.path = decoded(folder);
    return resolved;
}

namespace {

// The path without slashes at its end, and where its last component starts.
std::pair<QString, qsizetype> lastComponent(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return {trimmed, trimmed.lastIndexOf(QLatin1Char('/')) + 1};
}

} // namespace

QString folderOf(const QString &path)
{
    const auto [trimmed, start] = lastComponent(path);
    if (start == 0)
        return QStringLiteral(".");
    if (start == 1)
        return QStringLiteral("/");
    return trimmed.left(start - 1);
}

QString resolvedEntry(const QString &given)
{
    const auto [trimmed, start] = lastComponent(given);
    const QString name = trimmed.mid(start);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    const ResolvedPath where = resolvePath(folderOf(given));
    if (!where.exists())
        return QString();
    return where.path == QLatin1String("/") ? QLatin1Char('/') + name : where.path + QLatin1Char('/') + name;
}

QString ResolvedPath::missingFolder() const
{
    if (end != End::missingFolder)
        return QString();
    // A path that names the folder itself ("nothing/", "nothing/.."): that folder.
    if (!path.startsWith(stop + QLatin1Char('/')))
        return stop;
    return QFileInfo(path).path();
}

QString leadsNowhereReason(const ResolvedPath &resolved)
{
    const QString target = QDir::toNativeSeparators(resolved.path);
    // The path itself is the link: said as such.
    const QString start = resolved.isLink
        ? QStringLiteral("it is a link to \"%1\"").arg(target)
        : QStringLiteral("it leads through the link \"%1\" to \"%2\"")
              .arg(QDir::toNativeSeparators(resolved.missingThroughLink), target);
    if (resolved.end == ResolvedPath::End::missingFolder)
        return start + QStringLiteral(", and the folder \"%1\" it leads into does not exist")
                           .arg(QDir::toNativeSeparators(resolved.missingFolder()));
    return start + QStringLiteral(", which does not exist");
}

} // namespace qm
