#include "BundleFactsCache.h"

#include "BundleInfo.h"

#include <QFile>
#include <QMutexLocker>

#include <algorithm>
#include <ctime>
#include <sys/stat.h>

namespace qm {

namespace {

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

std::int64_t nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

BundleFacts BundleFacts::of(const PropertyList &info)
{
    const PlistNode root = info.root();
    BundleFacts facts;
    facts.identifier = root.value("CFBundleIdentifier").toString();
    facts.name = root.value("CFBundleDisplayName").toString();
    if (!facts.name)
        facts.name = root.value("CFBundleName").toString();
    facts.extensionPoint = root.value("NSExtension").value("NSExtensionPointIdentifier").toString();
    if (!facts.extensionPoint)
        facts.extensionPoint = root.value("EXAppExtensionAttributes").value("EXExtensionPointIdentifier").toString();
    facts.hasDockTile = !info.isNull() && !root.value("NSDockTilePlugIn").isNull();
    return facts;
}

// Where the reader may look, whichever it ends up reading: a link it refuses
// sends it on to the next place. `settled` turns false when a file there was
// written too recently for its stamp to show a further write.
QList<FileStamp> BundleFactsCache::stampsOf(const QString &bundlePath, bool &settled)
{
    const std::int64_t now = nowNs();
    QList<FileStamp> stamps;
    settled = true;
    for (const QString &layout : BundleInfo::infoPlistLayouts()) {
        stamps.append(FileStamp::of(joinPath(bundlePath, layout)));
        settled = settled && stamps.back().isSettled(now);
    }
    return stamps;
}

// The first place holds a plain file reached through no link, so the reader
// reads it and never looks further: its stamp alone tells a change.
bool BundleFactsCache::firstPlaceDecides(const QString &bundlePath)
{
    struct stat info {};
    const QByteArray bundle = QFile::encodeName(bundlePath);
    const QStringList &layouts = BundleInfo::infoPlistLayouts();
    const QByteArray folder = QFile::encodeName(joinPath(bundlePath, layouts.first().section(QLatin1Char('/'), 0, 0)));
    const QByteArray file = QFile::encodeName(joinPath(bundlePath, layouts.first()));
    return ::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && ::lstat(file.constData(), &info) == 0
        && S_ISREG(info.st_mode) && ::stat(bundle.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::uint64_t BundleFactsCache::beginPass(User user)
{
    const QMutexLocker lock(&m_mutex);
    return m_current[std::size_t(user)] = ++m_passes;
}

void BundleFactsCache::endPass(User user, std::uint64_t pass)
{
    const QMutexLocker lock(&m_mutex);
    auto &ended = m_lastEnded[std::size_t(user)];
    ended = std::max(ended, pass);
    // A kind of scan still holds what its latest ended pass, or one running
    // since, looked at.
    m_entries.removeIf([this](const auto &entry) {
        for (std::size_t user = 0; user < userCount; ++user) {
            const std::uint64_t used = entry.value().usedIn[user];
            if (used != 0 && used >= m_lastEnded[user])
                return false;
        }
        return true;
    });
}

BundleFacts BundleFactsCache::factsOf(const QString &bundlePath, User user, const InfoReader &read,
                                      const InFolder *within)
{
    const std::size_t who = std::size_t(user);
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_entries.find(bundlePath);
        if (found != m_entries.end()) {
            // One stat for most bundles: the first place, where the file was read.
            const QString &first = BundleInfo::infoPlistLayouts().first();
            const auto firstStamp = [&] {
                if (!within)
                    return FileStamp::of(joinPath(bundlePath, first));
                static const QByteArray firstBytes = '/' + QFile::encodeName(first);
                return FileStamp::at(within->folderFd, within->joined(firstBytes).constData());
            };
            const bool same = found->stamps.size() == 1
                ? found->stamps.first() == firstStamp()
                : [&] { bool settled = true; return found->stamps == stampsOf(bundlePath, settled); }();
            if (same) {
                found->usedIn[who] = m_current[who];
                return found->facts;
            }
        }
    }
    bool settled = true;
    QList<FileStamp> stamps = stampsOf(bundlePath, settled);
    const bool firstDecides = firstPlaceDecides(bundlePath);
    BundleFacts facts = BundleFacts::of(read(bundlePath));
    const QMutexLocker lock(&m_mutex);
    if (settled) {
        if (firstDecides)
            stamps.resize(1);
        Entry &entry = m_entries[bundlePath];
        entry.stamps = std::move(stamps);
        entry.facts = facts;
        entry.usedIn[who] = m_current[who];
    } else {
        m_entries.remove(bundlePath);
    }
    return facts;
}

qsizetype BundleFactsCache::size() const
{
    const QMutexLocker lock(&m_mutex);
    return m_entries.size();
}

} // namespace qm
