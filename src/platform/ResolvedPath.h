#pragma once

#include <QString>

namespace qm {

// Where a path leads, found the way the system finds it: each component is
// looked up in the folder the ones before it resolved to, and a link's target
// is read against the link's own folder as resolved so far, so that ".." in
// a relative link climbs from where the link really is, not from the path it
// was reached by (a link inside a linked folder, as dotfile managers make
// them). A relative path starts at the current folder. The one place our
// stores resolve a path: their reader, writer, lock and move aside all go
// through it.
struct ResolvedPath {
    enum class End {
        exists,        // something is at `path` (a file, a folder, a FIFO, …)
        missing,       // nothing is at `path`, and its folder exists: a new file is made there
        missingFolder, // the folder `stop` on the way to `path`, or named by a trailing "/", does not exist
        notFolder,     // `stop`, on the way to `path` or named by a trailing "/", is no folder
        loop,          // more links than the system follows (ELOOP)
        failed,        // the system could not look (errno in `error`)
    };

    End end = End::failed;
    // Absolute, with every link followed and "." and ".." taken: where the
    // system opens, makes or replaces the file. Past a missing folder, the
    // rest of the path is taken as it is written.
    QString path;
    // The missing or non-folder component, when the path stops there.
    QString stop;
    // The last link followed whose target is what is missing (End::missing
    // or End::missingFolder); empty when the missing part is named by the
    // path itself, not by a link: a new journal in a folder not made yet.
    QString missingThroughLink;
    // The path's own last component is a link.
    bool isLink = false;
    int error = 0;

    bool exists() const { return end == End::exists; }
    // The missing folder `path` would be in (End::missingFolder); `stop`
    // itself when the path names that folder, as "nothing/" does.
    QString missingFolder() const;
    // A link leads to something missing: to nothing, or into a folder that is not there.
    bool leadsNowhere() const
    {
        return (end == End::missing || end == End::missingFolder) && !missingThroughLink.isEmpty();
    }
};

ResolvedPath resolvePath(const QString &path);

// The folder part of the path as written, everything before its last
// component, with nothing cleaned away: a ".." after a linked folder is the
// system's to take, against where that folder really is (QFileInfo's paths
// drop it against the text). "." for a bare name.
QString folderOf(const QString &path);

// The folder of the path, resolved, and the path's own name in it: where the
// entry at the path itself is (a link there is not followed). Empty when the
// folder cannot be resolved.
QString resolvedEntry(const QString &path);

// What is wrong with a path that leadsNowhere(), to follow "Could not read
// "<path>": ", "Could not write "<path>": " and the like: the link and where
// it leads, and the folder it leads into when that is what is missing.
QString leadsNowhereReason(const ResolvedPath &resolved);

} // namespace qm
