#pragma once

#include <QString>

namespace qm {

// What one save of a store came to, whichever store it was: the owner turns
// it into the window's sentence on the GUI thread.
struct SaveOutcome {
    enum class Status {
        saved,
        notDurable, // in place, but its folder's sync failed: saved, and said
        busy,       // another program held the lock past the wait: kept, tried again
        failed,     // not written: kept, tried again
        refused,    // the change cannot be held (past the limit): given up, put back
        movedAside, // saved, after what stood at the path was moved aside
        overLimit,  // the file is already past the limit: no change can be saved
    };
    Status status = Status::saved;
    // Why, in the store's words, for every status but saved and movedAside.
    QString detail;
    // movedAside: where it went, and what it was when it was no file ("a
    // folder", "a FIFO"); empty for a file that could not be read.
    QString movedTo;
    QString notAFile;

    // The change is in the file.
    bool written() const { return status == Status::saved || status == Status::notDurable || status == Status::movedAside; }
    // The change is still to be saved: it goes back to its owner's queue.
    bool kept() const { return status == Status::busy || status == Status::failed; }
};

} // namespace qm
