#pragma once

#include <cstddef>

namespace qm::SqliteMemory {

// Gives SQLite an allocator of our own: blocks from 2 KB to 128 KB (its page
// cache lines and page-sized buffers) come from one region of address space
// the system may back with 2 MB pages, the rest from the C library as before.
// Reading a large store caches thousands of pages, and on a virtual machine
// each first touch of a 4 KB page is a costly fault; here most of them go.
// The region is given back to the system whenever SQLite holds none of it,
// but for its first 2 MB, so an idle app keeps no more than that there.
//
// Must run before the process first uses SQLite; later it changes nothing and
// returns false, and SQLite keeps its own allocator. True once installed.
bool install();

// What the region holds now, for tests.
struct Usage {
    std::size_t liveBlocks = 0; // handed out and not yet freed
    std::size_t usedBytes = 0; // touched since the region was last given back
    std::size_t releases = 0; // times the region was given back
    bool reserved = false;
};
Usage usage();

// Whether SQLite's blocks come from here.
bool installed();

// Whether freed blocks are held back before they are handed out again, as in
// a build with the address sanitizer, which then sees a read of a freed block;
// otherwise they are reused at once and the region given back when empty.
bool holdsFreedBlocks();

} // namespace qm::SqliteMemory
