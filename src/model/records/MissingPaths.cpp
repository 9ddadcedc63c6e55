#include "MissingPaths.h"

#include "FolderEntries.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

// What reading a folder told about the names looked for in it.
enum class FolderLook {
    listed, // each name found is marked
    absent, // the folder is not there, so nothing in it is
    unread, // nothing known: each name is asked of the disk
};

// A plain absolute path asked for: its folder and its name, as the system
// has them, and where its answer goes.
struct Asked {
    std::string_view folder;
    std::string_view name;
    qsizetype index = 0;
    bool found = false;
};

// Reads the folder's entries straight from the system, marking the names
// looked for (sorted by name) that are there as anything but a link: a link
// exists only when its target does, which the listing cannot tell.
FolderLook lookInFolder(const QByteArray &folder, Asked *begin, Asked *end)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FolderLook::absent : FolderLook::unread;
    // access() reaches an entry only through a folder it may search, as the
    // real user: a folder that can be read but not searched hides what it holds.
    FolderLook look = ::access(folder.constData(), X_OK) == 0 ? FolderLook::listed : FolderLook::unread;
    if (look == FolderLook::listed) {
        const bool whole = forEachFolderEntry(fd, [begin, end](const char *entryName, unsigned char type) {
            if (type == DT_LNK || type == DT_UNKNOWN)
                return;
            const std::string_view name(entryName);
            const auto before = [](const Asked &a, std::string_view n) { return a.name < n; };
            // The same path may be asked more than once.
            for (Asked *asked = std::lower_bound(begin, end, name, before); asked != end && asked->name == name; ++asked)
                asked->found = true;
        });
        if (!whole)
            look = FolderLook::unread;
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

namespace {

// How a set of paths is looked at: each plain absolute path encoded once and
// sorted by folder and name. It depends on the paths alone, so the tick, which
// asks about the same paths every 15 seconds, makes it once and then reads
// neither the paths nor their texts again.
struct Plan {
    QStringList paths;
    QList<QByteArray> bytes;
    // Paths asked of the disk alone, before any folder is read.
    QList<qsizetype> alone;
    // Points into `bytes`, which never changes once made.
    std::vector<Asked> asked;
};

std::unique_ptr<Plan> planFor(const QStringList &paths)
{
    auto plan = std::make_unique<Plan>();
    plan->paths = paths;
    plan->bytes.resize(paths.size());
    plan->asked.reserve(size_t(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0))) {
            plan->alone.append(i);
            continue;
        }
        plan->bytes[i] = QFile::encodeName(path);
        const QByteArray &bytes = plan->bytes.at(i);
        const std::string_view whole(bytes.constData(), size_t(bytes.size()));
        const size_t slash = whole.rfind('/');
        const std::string_view name = whole.substr(slash + 1);
        // "." and ".." name no entry of their own; a trailing slash asks for a folder.
        if (name.empty() || name == "." || name == "..") {
            plan->alone.append(i);
            continue;
        }
        plan->asked.push_back(Asked{whole.substr(0, slash == 0 ? 1 : slash), name, i});
    }
    std::sort(plan->asked.begin(), plan->asked.end(), [](const Asked &a, const Asked &b) {
        return a.folder != b.folder ? a.folder < b.folder : a.name < b.name;
    });
    return plan;
}

// The last plan this thread made.
std::unique_ptr<Plan> &keptPlan()
{
    thread_local std::unique_ptr<Plan> kept;
    return kept;
}

// The table's keys are the very strings the plan was made from, in its order:
// told without reading a single path.
bool madeFrom(const Plan &plan, const QHash<QString, bool> &missing)
{
    if (plan.paths.size() != missing.size())
        return false;
    qsizetype i = 0;
    for (auto it = missing.cbegin(); it != missing.cend(); ++it, ++i) {
        const QString &path = plan.paths.at(i);
        if (it.key().constData() != path.constData() || it.key().size() != path.size())
            return false;
    }
    return true;
}

QList<bool> lookUp(Plan &plan, qsizetype listFrom)
{
    QList<bool> exists(plan.paths.size(), false);
    for (const qsizetype i : std::as_const(plan.alone)) {
        exists[i] = plan.bytes.at(i).isEmpty() ? pathExistsOnDisk(plan.paths.at(i))
                                               : ::access(plan.bytes.at(i).constData(), F_OK) == 0;
    }
    for (auto first = plan.asked.begin(); first != plan.asked.end();) {
        const auto last = std::find_if(first, plan.asked.end(), [&first](const Asked &a) { return a.folder != first->folder; });
        for (auto it = first; it != last; ++it)
            it->found = false;
        FolderLook look = FolderLook::unread;
        if (last - first >= listFrom)
            look = lookInFolder(QByteArray(first->folder.data(), qsizetype(first->folder.size())), &*first,
                                &*first + (last - first));
        for (auto it = first; it != last; ++it) {
            if (look == FolderLook::absent)
                exists[it->index] = false;
            else if (look == FolderLook::listed && it->found)
                exists[it->index] = true;
            else
                exists[it->index] = ::access(plan.bytes.at(it->index).constData(), F_OK) == 0;
        }
        first = last;
    }
    return exists;
}

} // namespace

QList<bool> pathsExistOnDisk(const QStringList &paths, qsizetype listFrom)
{
    std::unique_ptr<Plan> &kept = keptPlan();
    if (!kept || kept->paths != paths)
        kept = planFor(paths);
    return lookUp(*kept, listFrom);
}

bool refreshMissingPathsOnDisk(QHash<QString, bool> &missing, qsizetype listFrom)
{
    std::unique_ptr<Plan> &kept = keptPlan();
    if (!kept || !madeFrom(*kept, missing))
        kept = planFor(missing.keys());
    const QList<bool> exists = lookUp(*kept, listFrom);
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
