#pragma once

#include "FileStamp.h"
#include "PropertyList.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVarLengthArray>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace qm {

// What the scans use of a bundle's Info.plist.
struct BundleFacts {
    std::optional<QString> identifier;
    std::optional<QString> name; // CFBundleDisplayName, else CFBundleName
    std::optional<QString> extensionPoint;
    bool hasDockTile = false;

    static BundleFacts of(const PropertyList &info);

    bool operator==(const BundleFacts &) const = default;
};

// Bundle facts by bundle path, each with the stamps of the files it was read
// from, read again only when a stamp moves: scans of an unchanged home read
// no property list. One for the life of the process, shared by every scan
// that looks into bundles, on any thread. Each kind of scan marks what it
// looks at in passes; a bundle the latest pass of every kind left alone is
// forgotten, so that removed apps do not stay.
class BundleFactsCache {
public:
    // Reads a bundle's Info.plist: BundleInfo::readInfoPlist unless a test
    // counts the reads.
    using InfoReader = std::function<PropertyList(const QString &bundlePath)>;

    enum class User { extensionScan, installedAppsScan };

    // The pass of this kind of scan that facts looked up from now on belong to.
    std::uint64_t beginPass(User user);
    // Forgets the bundles neither this pass nor the latest ended pass of
    // another kind looked at.
    void endPass(User user, std::uint64_t pass);

    // A bundle as an entry of a folder the caller holds open: its files are
    // looked at from there, a shorter walk for the system than from the root.
    struct InFolder {
        int folderFd = -1;
        QByteArray name; // as the system has it

        // `name` and then `tail`, ended by a NUL, for a look from `folderFd`:
        // put together on the stack, as it is asked of every app on every scan.
        QVarLengthArray<char, 512> joined(const QByteArray &tail) const
        {
            QVarLengthArray<char, 512> path;
            path.append(name.constData(), name.size());
            path.append(tail.constData(), tail.size() + 1);
            return path;
        }
    };

    // From the cache while every stamp holds, else read with `read` (kept
    // only once the files are old enough for a later write to move a stamp).
    // `within`, when given, is where bundlePath's last part is found.
    BundleFacts factsOf(const QString &bundlePath, User user, const InfoReader &read, const InFolder *within = nullptr);

    qsizetype size() const;

private:
    static constexpr std::size_t userCount = 2;

    struct Entry {
        // Of the first place alone when it decides, else of every place.
        QList<FileStamp> stamps;
        BundleFacts facts;
        // The pass of each kind that last looked; 0 for none.
        std::array<std::uint64_t, userCount> usedIn{};
    };

    static QList<FileStamp> stampsOf(const QString &bundlePath, bool &settled);
    static bool firstPlaceDecides(const QString &bundlePath);

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    std::uint64_t m_passes = 0;
    std::array<std::uint64_t, userCount> m_current{};
    std::array<std::uint64_t, userCount> m_lastEnded{};
};

} // namespace qm
