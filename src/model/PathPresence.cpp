#include "PathPresence.h"

#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

namespace qm {

namespace {

// The folder whose listing holds `path`; empty for a path that is not plainly
// absolute ("." or ".." in it, a doubled or trailing slash), which is then
// looked at itself every time.
QString listingFolder(const QString &path)
{
    if (!path.startsWith(u'/') || path.size() < 2 || path.endsWith(u'/') || path.endsWith(u"/.")
        || path.endsWith(u"/..") || path.contains(u"//") || path.contains(u"/./") || path.contains(u"/../"))
        return {};
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

bool isLink(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

bool PathPresence::refresh(QHash<QString, bool> &missing, const std::function<bool(const QString &)> &isMissing)
{
    // File times come from the real clock, whatever the app's own says.
    const std::int64_t nowNs = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    QHash<QString, Folder> folders;
    bool changed = false;
    for (auto it = missing.begin(); it != missing.end(); ++it) {
        const QString folderPath = listingFolder(it.key());
        Folder *folder = nullptr;
        if (!folderPath.isEmpty()) {
            auto look = folders.find(folderPath);
            if (look == folders.end()) {
                Folder now;
                now.stamp = FileStamp::of(folderPath, &now.statusChangedNs);
                now.settled = now.stamp.isSettled(nowNs);
                const auto before = m_folders.constFind(folderPath);
                now.seenTwice = before != m_folders.constEnd() && before->stamp == now.stamp
                    && before->statusChangedNs == now.statusChangedNs;
                now.unchanged = now.seenTwice && before->seenTwice && before->settled && !before->hasLinks;
                look = folders.insert(folderPath, now);
            }
            folder = &*look;
        }
        if (folder && folder->unchanged)
            continue;
        const bool gone = isMissing(it.key());
        // A link's target can come or go without its folder knowing, whether
        // the target is there now or not.
        if (folder && isLink(it.key()))
            folder->hasLinks = true;
        changed = changed || gone != *it;
        *it = gone;
    }
    m_folders = std::move(folders);
    return changed;
}

} // namespace qm
