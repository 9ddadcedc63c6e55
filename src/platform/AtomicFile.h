#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <limits>
#include <optional>

namespace qm {

// Our own files (journal, baseline, settings, the report) are written whole and in one
// step, private to the user: folders created 0700, new files 0600.
namespace AtomicFile {

struct Failure {
    // tooLarge: the bytes would pass the size given to write(); nothing was written.
    // syncFolder: the new file took the old one's place, but the folder's
    // sync failed, so a power cut may still bring the old one back.
    enum class Step { createFolder, write, tooLarge, syncFolder };
    Step step = Step::write;
    QString path;  // the folder or file that failed
    int error = 0; // errno when the system reported one
    QString message;
};

// Creates the folder and any missing parents, each new one 0700; folders
// that exist already are left as they are. A file where a folder should be
// fails with ENOTDIR. Links on the way are followed as the system follows
// them (see resolvePath); one that leads to a folder that is gone fails,
// the link named, and nothing is made.
std::optional<Failure> createFolder(const QString &folder);
// The same for the folder a file is in, taken from the path as written (see
// folderOf): where the system would make the file. Nothing is made for a path
// that names a folder ("x/", "x/."): the system makes no file there.
std::optional<Failure> createFolderFor(const QString &file);

constexpr qint64 noLimit = std::numeric_limits<qint64>::max();

// Creates the file's folder when missing, then replaces the file with the
// bytes: a reader finds the old file or the new one, never a mix, and once
// this returns the new one survives a power cut (file and folder synced). A
// new file is 0600; a file replaced keeps its permissions, and its group
// where the process may set it. Only a regular file is ever replaced: a
// FIFO, device or socket at the path (or where its links lead) fails the
// write and stays as it is. More than `maxBytes` bytes fail it too, before
// the file is touched: a store gives the size its reader takes, so that it
// never writes a file it would refuse to read back. The bytes go
// first to "<name>.quillmere-save-" and 12 random letters and digits beside
// it, locked while written. What an interrupted write of the same name left
// is removed first: only our own regular files of exactly that pattern, a
// minute old at least and locked by no write still at work. Links are
// followed as the system follows them (see resolvePath): the file is
// replaced where they lead, the links kept, and a relative link is read
// against its own folder as it really is. A link whose folder is missing
// fails with the link named, and its folder is not made. A folder that
// refuses the new file is named in the failure (see folderRefusal).
std::optional<Failure> write(const QString &path, const QByteArray &bytes, qint64 maxBytes = noLimit);

// The failure write() gives for `size` bytes over `maxBytes`, for a caller
// that must know before it moves anything; none within the limit.
std::optional<Failure> overLimit(const QString &path, qint64 size, qint64 maxBytes);

// The failure of a save over a file already larger than `maxBytes`: only
// large, not unreadable, so it is neither moved aside nor written over.
Failure alreadyOverLimit(const QString &path, qint64 maxBytes);

// The same, with the bytes made as they are written, so that a large file is
// never held whole: `next` gives the next piece, valid until it is called
// again, and an empty piece once there is no more.
std::optional<Failure> write(const QString &path, const std::function<QByteArrayView()> &next,
                             qint64 maxBytes = noLimit);

// Moves a file we could not read out of the way, so that no write replaces
// it: to "<path>.unreadable-<stamp>", or with "-2", "-3", … added while that
// name is taken. Nothing is ever replaced. A regular file whose bytes an
// earlier copy beside it holds already is removed instead, so that the same
// content is never set aside twice; the path is then that copy's. Gives the
// new path, or the errno of the failure (EEXIST when every name tried was
// taken).
//
// The path is resolved as the system resolves it (see resolvePath): a
// regular file reached through links is moved where it is, in its own
// folder, the links kept, so that the write that follows goes through them.
struct Moved {
    QString path;
    int error = 0;
    // What was moved, when it was no file at all ("a folder", "a FIFO", "a
    // socket", "a device", "a link to a folder", …); empty for a file that
    // could not be read.
    QString notAFile;
};
Moved moveAside(const QString &path, const QString &stamp);
// The same for the entry at the path itself, a link included, never what it
// leads to (its folder resolved as the system resolves it).
Moved moveEntryItselfAside(const QString &path, const QString &stamp);

// The rule every store follows before it writes its file: anything at the
// path that is not a regular file, as far as its links lead (a FIFO, a
// device, a socket, a folder, a link to one of them), is moved aside as
// moveEntryItselfAside does, the link itself where it is one, so that the
// write puts a file of ours in its place and never goes through to what it
// stands for. A
// link that leads nowhere stays; one that leads round in a loop is moved.
// Gives the new path and what was moved when something was, an empty path
// when nothing was.
Moved moveAsideUnlessRegular(const QString &path, const QString &stamp);

// The same rule in the one call every store makes before it writes: what was
// moved, or why nothing could be, said one way for every store: "Could not
// move "<path>" aside, which is not a regular file: <reason>." (a write
// failure; EEXIST when every name tried was taken).
struct Cleared {
    Moved moved; // its path empty when nothing was moved
    std::optional<Failure> failure;
};
Cleared clearForWrite(const QString &path, const QString &stamp);

// Why a file could not be made in the folder, when it was the folder that
// refused it (EACCES, EPERM, EROFS): "no file may be made in its folder
// "<folder>" (<reason>)", to follow "Could not write "<path>": " and the
// like. None for any other error.
std::optional<QString> folderRefusal(const QString &folder, int error);

} // namespace AtomicFile

} // namespace qm
