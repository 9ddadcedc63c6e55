#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

enum class FileReadStatus {
    ok,
    notFound,       // nothing at the path, or a parent is not a folder
    accessDenied,   // the system refused to open it
    notRegularFile, // a folder, FIFO, device or socket
    tooLarge,       // over the caller's size cap
    readError,      // any other failure while opening or reading
};

struct FileReadResult {
    FileReadStatus status = FileReadStatus::readError;
    QByteArray bytes;
    int error = 0; // errno of the failure, when there was one

    bool ok() const { return status == FileReadStatus::ok; }
};

// Reads a regular file whole. Never blocks on a FIFO or device: those are
// refused before anything is read.
FileReadResult readRegularFile(const QString &path, qint64 maxBytes);

// The same, handing the file to `take` in pieces of `pieceSize` bytes (the
// last may be shorter) instead of whole: `bytes` stays empty. A large file is
// never held whole. `take` returns false to stop reading early.
FileReadResult readRegularFile(const QString &path, qint64 maxBytes, qsizetype pieceSize,
                               const std::function<bool(QByteArrayView)> &take);

// The same, for a path below a folder (the folder's own path may pass through
// links). Symbolic links on the way are followed only while they stay inside
// the folder: a link that is absolute, climbs out of the folder or is part of
// a loop leaves the file not found.
FileReadResult readRegularFileWithin(const QString &folder, const QString &relativePath, qint64 maxBytes);

// A link on the way to the path that leads to nothing, which a read finds as
// no file at all and a write cannot follow when the folder it leads into is
// missing. Found by resolvePath, as the system follows links.
struct BrokenLink {
    QString target; // where the link leads, through any further links
    // The target's folder when that is what is missing; empty when the folder
    // is there and only the file is not.
    QString missingFolder;
    // What is wrong, to follow "Could not read "<path>": " and the like.
    QString reason;
};
// None unless a link on the way to the path (the path itself, or a linked
// folder it is in) names the part of it that is missing. A path that is
// only missing, in folders that are there or that the path itself names, is
// no broken link: a store's first file is made there.
std::optional<BrokenLink> brokenLinkAt(const QString &path);
// What is wrong, to follow "Could not read "<path>": " and the like.
QString brokenLinkReason(const BrokenLink &link);

// Why a read failed, as our files say it: "Could not read "<path>": <reason>."
// The same read's maxBytes names the limit of a file too large.
QString readFailureMessage(const QString &path, const FileReadResult &result, qint64 maxBytes);

} // namespace qm
