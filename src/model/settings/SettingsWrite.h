#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace qm {

class UserDefaults;

// What a settings save left, taken on the settings' thread when it ended and
// handed to the GUI thread: its failure, and how the file stands.
struct SettingsWrite {
    std::optional<QString> failure;
    // Written, but the folder's sync failed (the failure says so).
    bool notDurable = false;
    // Where something that stood at the file's path was moved before a write.
    std::optional<QString> movedTo;
    // What that was when it was no file ("a folder", …); empty for a file
    // that could not be read.
    QString movedAsideNotAFile;

    static SettingsWrite after(const UserDefaults &store, std::optional<QString> failure);
    // A save that threw: nothing is known to be written.
    static SettingsWrite thrown(const std::exception_ptr &error);
};

} // namespace qm
