#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

// Our own files (journal, baseline, settings, the report) are written whole and in one
// step, private to the user: folders created 0700, new files 0600.
namespace AtomicFile {

struct Failure {
    // syncFolder: the new file took the old one's place, but the folder's
    // sync failed, so a power cut may still bring the old one back.
    enum class Step { createFolder, write, syncFolder };
    Step step = Step::write;
    QString path;  // the folder or file that failed
    int error = 0; // errno when the system reported one
    QString message;
};

// Creates the folder and any missing parents, each new one 0700; folders
// that exist already are left as they are. A file where a folder should be
// fails with ENOTDIR.
std::optional<Failure> createFolder(const QString &folder);

// Creates the file's folder when missing, then replaces the file with the
// bytes: a reader finds the old file or the new one, never a mix, and once
// this returns the new one survives a power cut (file and folder synced). A
// new file is 0600; a file replaced keeps its permissions. The bytes go
// first to "<name>.quillmere-save-" and 12 random letters and digits beside
// it, locked while written. What an interrupted write of the same name left
// is removed first: only our own regular files of exactly that pattern, a
// minute old at least and locked by no write still at work. A link whose
// folder is missing fails with the link named, and its folder is not made.
std::optional<Failure> write(const QString &path, const QByteArray &bytes);

// The same, with the bytes made as they are written, so that a large file is
// never held whole: `next` gives the next piece, valid until it is called
// again, and an empty piece once there is no more.
std::optional<Failure> write(const QString &path, const std::function<QByteArrayView()> &next);

// Moves a file we could not read out of the way, so that no write replaces
// it: to "<path>.unreadable-<stamp>", or with "-2", "-3", … added while that
// name is taken. Nothing is ever replaced. Gives the new path, or the errno
// of the failure (EEXIST when every name tried was taken).
struct Moved {
    QString path;
    int error = 0;
};
Moved moveAside(const QString &path, const QString &stamp);

} // namespace AtomicFile

} // namespace qm
