#include "SqliteMemory.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define QM_REGION_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_REGION_ASAN 1
#endif
#endif

#if defined(QM_REGION_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace qm::SqliteMemory {

namespace {

// Under the address sanitizer a block is open only while it is handed out and
// a header never is, so a read or write past a block is caught as with malloc.
void hide(const void *at, std::size_t bytes)
{
#if defined(QM_REGION_ASAN)
    ASAN_POISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

void show(const void *at, std::size_t bytes)
{
#if defined(QM_REGION_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

constexpr std::size_t hugePage = std::size_t(2) << 20;
// Address space only: nothing of it is memory until a block is touched. The
// page cache is bounded well below this; past it blocks come from malloc.
constexpr std::size_t regionBytes = std::size_t(256) << 20;
constexpr std::size_t smallest = 2048;
constexpr std::size_t largest = std::size_t(128) << 10;
// Sizes are rounded up to a step so that a freed block serves the next
// request of about its size, as SQLite's per-row buffers vary a little.
constexpr std::size_t step = 512;
constexpr std::size_t classCount = largest / step + 1;
// What stays when SQLite holds nothing here: one huge page.
constexpr std::size_t kept = hugePage;
// A block's header: its size class, and the next free block while it is free.
constexpr std::size_t headerBytes = 16;

struct Region {
    std::mutex lock;
    std::atomic<char *> base{nullptr}; // set once, never moved
    bool unavailable = false;
    std::size_t used = 0;
    std::size_t hiddenUpTo = 0; // what lies past the blocks is closed too, a huge page at a time
    std::size_t live = 0;
    std::size_t releases = 0;
    std::array<char *, classCount> free{};
};

Region &region()
{
    // Never destroyed: SQLite may free a block while the process exits.
    static Region *const instance = new Region;
    return *instance;
}

bool inRegion(const void *p)
{
    const char *base = region().base.load(std::memory_order_acquire);
    const auto *at = static_cast<const char *>(p);
    return base && at >= base && at < base + regionBytes;
}

char *reserve()
{
    void *raw = mmap(nullptr, regionBytes + hugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    // On a huge page boundary, so that every 2 MB of the region can be one page.
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + hugePage - 1) & ~std::uintptr_t(hugePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = start + regionBytes + hugePage;
    if (end > aligned + regionBytes)
        munmap(reinterpret_cast<void *>(aligned + regionBytes), end - aligned - regionBytes);
    auto *base = reinterpret_cast<char *>(aligned);
#if defined(MADV_HUGEPAGE)
    madvise(base, regionBytes, MADV_HUGEPAGE); // a hint: small pages still work
#endif
    return base;
}

std::size_t classOf(std::size_t bytes)
{
    return (bytes + step - 1) / step;
}

std::size_t headerClass(char *block)
{
    std::size_t sizeClass = 0;
    show(block, sizeof sizeClass);
    std::memcpy(&sizeClass, block, sizeof sizeClass);
    hide(block, sizeof sizeClass);
    return sizeClass;
}

void *regionAlloc(std::size_t bytes)
{
    const std::size_t sizeClass = classOf(bytes);
    const std::size_t blockBytes = headerBytes + sizeClass * step;
    Region &r = region();
    const std::lock_guard guard(r.lock);
    char *base = r.base.load(std::memory_order_relaxed);
    if (!base) {
        if (r.unavailable)
            return nullptr;
        base = reserve();
        if (!base) {
            r.unavailable = true;
            return nullptr;
        }
        r.base.store(base, std::memory_order_release);
    }
    char *block = r.free[sizeClass];
    if (block) {
        show(block, headerBytes);
        std::memcpy(&r.free[sizeClass], block + sizeof(std::size_t), sizeof(char *));
    } else {
        if (blockBytes > regionBytes - r.used)
            return nullptr;
        block = base + r.used;
        r.used += blockBytes;
        if (r.used > r.hiddenUpTo) {
            const std::size_t upTo = std::min(regionBytes, (r.used + hugePage - 1) & ~(hugePage - 1));
            hide(base + r.hiddenUpTo, upTo - r.hiddenUpTo);
            r.hiddenUpTo = upTo;
        }
        show(block, headerBytes);
    }
    std::memcpy(block, &sizeClass, sizeof sizeClass);
    hide(block, headerBytes);
    ++r.live;
    show(block + headerBytes, sizeClass * step);
    return block + headerBytes;
}

void regionFree(void *p)
{
    char *block = static_cast<char *>(p) - headerBytes;
    Region &r = region();
    const std::lock_guard guard(r.lock);
    const std::size_t sizeClass = headerClass(block);
    hide(p, sizeClass * step);
    if (--r.live == 0) {
        // Nothing of it is in use: give it back, but for the first huge page,
        // which the next small store reads in without a fault; start again
        // from the front.
        if (r.used > kept)
            madvise(r.base.load(std::memory_order_relaxed) + kept, r.used - kept, MADV_DONTNEED);
        r.used = 0;
        r.free.fill(nullptr);
        ++r.releases;
        return;
    }
    show(block, headerBytes);
    std::memcpy(block + sizeof(std::size_t), &r.free[sizeClass], sizeof(char *));
    hide(block, headerBytes);
    r.free[sizeClass] = block;
}

int blockSize(void *p)
{
    if (!p)
        return 0;
    if (inRegion(p))
        return int(headerClass(static_cast<char *>(p) - headerBytes) * step);
    return int(malloc_usable_size(p));
}

void *allocate(int bytes)
{
    const std::size_t wanted = std::size_t(std::max(bytes, 1));
    if (wanted >= smallest && wanted <= largest) {
        if (void *p = regionAlloc(wanted))
            return p;
    }
    return std::malloc(wanted);
}

void release(void *p)
{
    if (inRegion(p))
        regionFree(p);
    else
        std::free(p);
}

void *resize(void *p, int bytes)
{
    if (!inRegion(p))
        return std::realloc(p, std::size_t(std::max(bytes, 1)));
    const int held = blockSize(p);
    if (bytes <= held)
        return p;
    void *moved = allocate(bytes);
    if (!moved)
        return nullptr;
    std::memcpy(moved, p, std::size_t(std::min(held, bytes)));
    regionFree(p);
    return moved;
}

int roundUp(int bytes)
{
    return (bytes + 7) & ~7;
}

int start(void *)
{
    return SQLITE_OK;
}

void stop(void *) {}

std::atomic<bool> active{false};

} // namespace

bool install()
{
    static const bool done = [] {
        static const sqlite3_mem_methods methods{allocate, release, resize, blockSize, roundUp, start, stop, nullptr};
        const bool taken = sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
        active.store(taken, std::memory_order_release);
        return taken;
    }();
    return done;
}

bool installed()
{
    return active.load(std::memory_order_acquire);
}

Usage usage()
{
    Region &r = region();
    const std::lock_guard guard(r.lock);
    return Usage{r.live, r.used, r.releases, r.base.load(std::memory_order_relaxed) != nullptr};
}

} // namespace qm::SqliteMemory
