#pragma once

#include <QString>
#include <optional>

namespace qm {

// One source that failed to be read.
struct ScanIssue {
    QString sourceDatabase;
    QString message;
    std::optional<QString> recoverySuggestion;

    bool operator==(const ScanIssue &) const = default;
};

} // namespace qm
