#include "MemoryHint.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qm {

void adviseHugePages(const void *data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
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
