#include "MemoryHint.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qm {

namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;

} // namespace

std::size_t fillHugePages(std::size_t count, std::size_t elementSize)
{
    // The allocator's and the container's headers together stay well under this.
    constexpr std::size_t headers = 256;
    if (elementSize == 0 || count > (SIZE_MAX - hugePage) / elementSize || count * elementSize < hugePage)
        return count;
    const std::size_t pages = (count * elementSize + headers + hugePage - 1) / hugePage;
    return std::max(count, (pages * hugePage - headers) / elementSize);
}

void adviseHugePages(const void *data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    if (!data || bytes < hugePage || begin > UINTPTR_MAX - bytes)
        return;
    // Only the huge pages wholly inside the block, what lies around it being
    // others' memory; but a large block begins just past a huge page's start,
    // behind the headers of the allocator and the container that hold it.
    constexpr std::uintptr_t headers = 4096;
    const std::uintptr_t below = begin & ~(hugePage - 1);
    const std::uintptr_t first = begin - below < headers ? below : below + hugePage;
    const std::uintptr_t last = (begin + bytes) & ~(hugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace qm
