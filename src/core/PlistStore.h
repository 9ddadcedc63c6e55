#pragma once

#include "FileRead.h"
#include "PropertyList.h"
#include "StoreChangeCheck.h"

#include <QString>

#include <functional>
#include <optional>

namespace qm {

// One property-list store of the privacy scan (the location register, the
// notification preferences), read whole.
class PlistStore {
public:
    // Why the store could not be read; the scan tells "missing" and
    // "refused" apart by it.
    struct ReadError {
        FileReadStatus status = FileReadStatus::readError;
        bool malformed = false;

        bool isMissing() const { return status == FileReadStatus::notFound && !malformed; }
        bool isRefused() const { return status == FileReadStatus::accessDenied; }
        bool isNotRegularFile() const { return status == FileReadStatus::notRegularFile; }
        // The same file, unchanged, fails the same way: only a read that
        // broke off may go through next time.
        StoreChangeCheck::Failure failure() const;
    };

    // The store at `path`, or a ReadError thrown. `openCheck`, when given,
    // is asked first; a non-zero errno fails the read as if the system had
    // answered it.
    static PropertyList read(const QString &path, const std::function<int(const QString &path)> &openCheck);
    // The text of a string node, none when it is no string or empty.
    static std::optional<QString> nonEmptyText(const PlistNode &node);
};

} // namespace qm
