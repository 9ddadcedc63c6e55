#pragma once

#include "Clock.h"
#include "Grant.h"
#include "GrantsView.h"
#include "Paths.h"
#include "ScanChanges.h"
#include "ScanSnapshot.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace qm {

class KeptBaseline;

// The reviewed baseline in "LastScan.json" and the comparison of a scan with
// it. Holds nothing but the file's location: every call reads or writes the
// file anew. Failures throw StoreError.
//
// Threads: the app's store is used by the baseline's saver, on the
// baseline's thread, and a scan compares with a copy of it on the scan's
// thread; the copies share only what was decoded, under a lock.
class ScanSnapshotStore {
public:
    explicit ScanSnapshotStore(QString fileURL = defaultFileURL(), Clock clock = systemClock(),
                               qint64 maxFileBytes = defaultMaxFileBytes);
    // A store with no file that keeps nothing: every comparison gives
    // `changes`, and there is never a baseline to load or write.
    static ScanSnapshotStore fixed(ScanChanges changes);

    // "LastScan.json" in the Quillmere folder of Application Support.
    static QString defaultFileURL() { return defaultFileURL(*defaultPaths()); }
    static QString defaultFileURL(const Paths &paths);

    // The most the baseline file may hold: a larger file is not read, and a
    // write that would make one fails (StoreError::Kind::tooLarge), the file
    // left as it was. The store writes about 1.3 KB a grant: this leaves room
    // for some 400,000 grants.
    static constexpr qint64 defaultMaxFileBytes = 512 * 1024 * 1024;
    qint64 maxFileBytes() const { return m_maxFileBytes; }

    const QString &fileURL() const { return m_fileURL; }
    // While read-only nothing is written; reads and comparisons still work.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // Markers and removed entries against the stored baseline. With no
    // baseline yet, the scan becomes the baseline and nothing is reported.
    // Otherwise the file is not written. A removed entry comes without its
    // fingerprint: the comparison keeps only a digest of each.
    ScanChanges compareWithBaseline(GrantsView grants) const;
    // The same comparison, writing nothing: none when there is no baseline.
    std::optional<ScanChanges> compareWithStoredBaseline(GrantsView grants) const;
    // Makes the grants the baseline, replacing any earlier one. Anything at
    // the path that is not a regular file (a link to a device or a FIFO) is
    // moved aside first, as the other stores do.
    void saveBaseline(GrantsView grants) const;
    // The stored baseline; none when there is no file.
    std::optional<ScanSnapshot> load() const;
    // Replaces the file atomically, creating its folder when missing.
    void save(const ScanSnapshot &snapshot) const;

private:
    QDateTime scannedAtNow() const;
    // Writes `count` entries, made by `entryAt` one by one, in that order.
    void write(const QDateTime &scannedAt, qsizetype count,
               const std::function<GrantSnapshotEntry(qsizetype)> &entryAt) const;
    static GrantSnapshotEntry snapshotEntry(const Grant &grant);
    static QString fingerprint(const Grant &grant);
    // The stored baseline as comparisons read it; none when there is no file.
    std::shared_ptr<const KeptBaseline> kept() const;

    QString m_fileURL;
    Clock m_clock;
    qint64 m_maxFileBytes;
    bool m_readOnly = false;
    // Set: a fixed store (see fixed()).
    std::optional<ScanChanges> m_fixedChanges;
    // What the last file content decoded to, known by its size and two
    // hashes rather than a copy of the bytes (see ContentHash). Kept in the compact form a
    // comparison needs, not as the file's entries: at 100,000 grants those
    // would take some 300 MB. Shared by the store's copies: a scan compares
    // with a copy on its own thread, and what one copy decoded serves the
    // others.
    struct Decoded {
        qsizetype size = 0;
        std::pair<size_t, size_t> hashes;
        std::shared_ptr<const KeptBaseline> kept;
    };
    struct DecodedCache {
        std::mutex mutex;
        std::optional<Decoded> decoded;
    };
    std::shared_ptr<DecodedCache> m_decoded = std::make_shared<DecodedCache>();
};

} // namespace qm
