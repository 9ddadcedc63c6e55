#pragma once

#include "RowContext.h"

namespace qm {

// Gives what rows show beside their grant or app, as the state stands now:
// all that a pane making its own rows needs of the objects the lists follow.
class RowContextSource {
public:
    virtual ~RowContextSource() = default;
    virtual RowContext rowContext() const = 0;
};

} // namespace qm
