#pragma once

#include "FileStamp.h"

#include <QHash>
#include <QString>

#include <functional>

namespace qm {

// Looks again whether app paths exist, as the 15-second tick must to mark
// deleted apps, without a look at every path each time: a path appears or
// goes only with an entry of its folder, which moves the folder's
// modification time, and its status-change time, which nobody can set back.
// A folder spares a look at each of its paths when it is as it was at the
// last two looks (so a file server whose clock runs behind cannot hide a
// change in one coarse time step), was settled then, and holds no link, whose
// target can come or go without the folder knowing.
class PathPresence {
public:
    // Brings each entry of `missing` (path -> missing) up to date, looking at
    // a path with `isMissing` only where its folder says it may have changed.
    // True when any entry changed.
    bool refresh(QHash<QString, bool> &missing, const std::function<bool(const QString &)> &isMissing);

    // The paths were looked at anew: the next refresh looks at every one.
    void forget() { m_folders.clear(); }

private:
    struct Folder {
        FileStamp stamp; // taken before its paths were looked at
        std::int64_t statusChangedNs = 0;
        bool settled = false; // a later change must move the stamp
        bool seenTwice = false; // the same at the look before, too
        bool hasLinks = false;
        bool unchanged = false; // this refresh: its paths need no look
    };
    QHash<QString, Folder> m_folders;
};

} // namespace qm
