#pragma once

#include <QString>
#include <optional>

namespace qm {

// One source that failed to be read.
struct ScanIssue {
    // Why, where a rule depends on it: the system refused the read, which
    // Full Disk Access would allow. Rules read this, never the message.
    enum class Kind { unreadable, accessDenied };

    QString sourceDatabase;
    QString message;
    std::optional<QString> recoverySuggestion;
    Kind kind = Kind::unreadable;

    bool isAccessDenied() const { return kind == Kind::accessDenied; }

    bool operator==(const ScanIssue &) const = default;
};

} // namespace qm
