#pragma once

#include "FileStamp.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace qm {

// Whether the privacy stores may have changed since the last scan, so that
// the 15-second tick reads them again. They have not only when every file
// the scan reads (each store, its write-ahead log and rollback journal, the
// property lists) is the file it was, untouched, by its stamp; the stamps were
// taken long enough after the files' last writes to show the next one; every
// failure of that scan was of the files as they are, which the same files
// repeat; no store refused then opens now; and that scan was not given up.
// Used on the scan's thread only.
class StoreChangeCheck {
public:
    // Why a store was not read, as far as reading the same files again goes.
    enum class Failure {
        // What the files are: missing, not a store, not a regular file, a
        // value too long, a schema refused. The same files fail the same way.
        ofTheFiles,
        // The system would not let this process open a file of the store. The
        // same as far as stamps go, but access can be given without touching a
        // file, so each tick opens the store's files again.
        refused,
        // What may pass: a lock, an I/O error, memory, the deadline, a file no
        // stamp covers (a store's shared-memory index), or a cause not known.
        ofTheMoment,
    };

    // What one scan met, noted as it reads.
    struct Scan {
        // The stamps of every file it reads, taken before it reads any, and
        // the time they were taken (nanoseconds since the epoch).
        QList<FileStamp> inputs;
        std::int64_t stampedAtNs = 0;
        bool failedForNow = false;
        // The files of each store the system refused.
        QList<QStringList> refused;

        // A store failed; `files` are those its open may be refused on.
        void failed(Failure failure, const QStringList &files);
    };

    // `openCheck`, when given, is asked before a refused file is opened again,
    // as the readers ask it (a non-zero errno answers for the system).
    explicit StoreChangeCheck(std::function<int(const QString &path)> openCheck = {});

    // The stamps of these files now, without their status-change time.
    static QList<FileStamp> stampsOf(const QStringList &files);
    // An errno by which the system refused access.
    static bool isRefusal(int error);

    // The scan just made, which the next checks compare with.
    void scanned(Scan scan);
    // The last scan was given up at its time limit: what it read never
    // reached the window, so the next check finds a change.
    void givenUp();
    // Whether a tick must read the stores, their files stamped as `now`.
    bool mayHaveChanged(const QList<FileStamp> &now) const;

private:
    // Whether the system still refuses to let this process open `path`.
    bool stillRefused(const QString &path) const;

    std::function<int(const QString &)> m_openCheck;
    // The last scan's stamps, kept only when they can be trusted to show the
    // next change.
    std::optional<QList<FileStamp>> m_trusted;
    QList<QStringList> m_refused;
};

} // namespace qm
