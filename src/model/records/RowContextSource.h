#pragma once

#include "RowContext.h"

#include <optional>

namespace qm {

// Gives what rows show beside their grant or app, as the state stands now:
// all that a pane making its own rows needs of the objects the lists follow.
class RowContextSource {
public:
    virtual ~RowContextSource() = default;
    virtual RowContext rowContext() const = 0;
    // When the last change of the state changed only trust marks or change
    // markers, which: a pane whose rows show the same grants as before edits
    // them where they stand. None when anything else may have changed.
    virtual std::optional<MarksChanged> marksChangedOnly() const { return std::nullopt; }
};

} // namespace qm
