#pragma once

#include "FileStamp.h"

#include <QHash>
#include <QString>

#include <functional>

namespace qm {

// Looks again whether app paths exist, as the 15-second tick must to mark
// deleted apps, without a look at every path each time: a path appears or
// goes only with an entry of its folder, which moves the folder's
// modification time. A folder that is as it was at the last look, was settled
// then, and holds no link (whose target can go without the folder knowing)
// spares a look at each of its paths.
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
        bool settled = false; // a later change must move the stamp
        bool hasLinks = false;
        bool unchanged = false; // this refresh: its paths need no look
    };
    QHash<QString, Folder> m_folders;
};

} // namespace qm
