#pragma once

#include <cstddef>

namespace qm {

// Asks the system to back the whole 2 MB pages inside [data, data + bytes)
// with huge pages when they are first touched: a large block filled from
// start to end then costs a few page faults instead of one per 4 KB. Only a
// hint; nothing happens where the system has no such pages or says no.
void adviseHugePages(const void *data, std::size_t bytes);

// How many elements of `elementSize` bytes fill whole huge pages when at
// least `count` are wanted, room left for the allocator's headers: a block
// of whole huge pages is placed on a huge page boundary, so none of it is
// left to small pages. Small counts stay as they are.
std::size_t fillHugePages(std::size_t count, std::size_t elementSize);

} // namespace qm
