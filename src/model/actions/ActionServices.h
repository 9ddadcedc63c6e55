#pragma once

#include <QString>

#include <memory>

namespace qm {

class Pasteboard;
class SavePanel;
class ToolRunner;

// What the actions alone reach outside through. The workspace, the paths and
// the work runner, which other objects share, are handed to them beside it.
struct ActionServices {
    // Runs tccutil for a reset, on the work runner, held to this runner's
    // time limit; none: the default runner.
    std::shared_ptr<const ToolRunner> toolRunner;
    // Empty: where macOS keeps it.
    QString tccutilPath;
    // None: the system's clipboard.
    std::shared_ptr<Pasteboard> pasteboard;
    // None: no report can be exported.
    std::shared_ptr<SavePanel> savePanel;
    // The running program, which Move to Trash refuses; empty: this process's executable.
    QString currentAppPath;
};

} // namespace qm
