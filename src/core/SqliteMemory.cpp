#include "SqliteMemory.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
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
// Address space only: nothing of it is memory until a block is touched, and
// it is committed a huge page at a time as blocks are carved. The page cache
// is bounded well below this; past it blocks come from malloc.
constexpr std::size_t regionBytes = std::size_t(256) << 20;
constexpr std::size_t smallest = 2048;
constexpr std::size_t largest = std::size_t(128) << 10;
// Sizes are rounded up to a step so that a freed block serves the next
// request of about its size, as SQLite's per-row buffers vary a little.
constexpr std::size_t step = 512;
constexpr std::size_t classCount = largest / step + 1;
// What stays when SQLite holds nothing here: one huge page.
constexpr std::size_t kept = hugePage;

// Before each block: its size class, the size asked for, and a mark while it
// is handed out or the next free block while it is free. A free of anything
// else (a double free, a header overwritten) stops the process rather than
// corrupt the region further.
struct Header {
    std::uint32_t sizeClass;
    std::uint32_t requested;
    std::uint64_t link;
};
static_assert(sizeof(Header) == 16);
constexpr std::size_t headerBytes = sizeof(Header);
constexpr std::uint64_t liveMark = 0x514d4c4956452121ULL;

#if defined(QM_REGION_ASAN)
// Under the sanitizer a freed block is not handed out again until this much
// was carved since, as the sanitizer's own malloc holds freed memory back, so
// a read of a block just freed is caught.
constexpr std::size_t quarantineBytes = std::size_t(64) << 20;
#endif

struct Region {
    std::mutex lock;
    std::atomic<char *> base{nullptr}; // set once, never moved
    bool unavailable = false;
    std::size_t used = 0;
    std::size_t committed = 0;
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

[[noreturn]] void corrupted()
{
    std::fputs("SQLite freed or resized a block it does not hold\n", stderr);
    std::abort();
}

char *reserve()
{
    // Reserved without access, so that a system that counts committed memory
    // strictly counts only what is carved.
    void *raw = mmap(nullptr, regionBytes + hugePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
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

Header readHeader(const char *block)
{
    Header header{};
    show(block, headerBytes);
    std::memcpy(&header, block, headerBytes);
    hide(block, headerBytes);
    return header;
}

void writeHeader(char *block, const Header &header)
{
    show(block, headerBytes);
    std::memcpy(block, &header, headerBytes);
    hide(block, headerBytes);
}

// The header of a block the region handed out and holds now, or the end.
Header liveHeader(const Region &r, const char *block)
{
    const char *base = r.base.load(std::memory_order_relaxed);
    const auto offset = std::size_t(block - base);
    if (block < base || offset % alignof(Header) != 0 || offset + headerBytes > r.used)
        corrupted();
    const Header header = readHeader(block);
    if (header.link != liveMark || header.sizeClass == 0 || header.sizeClass >= classCount
        || header.requested > header.sizeClass * step || offset + headerBytes + header.sizeClass * step > r.used)
        corrupted();
    return header;
}

// Makes room for `bytes` more past `used`; false when the system refuses.
bool commit(Region &r, std::size_t bytes)
{
    if (r.used + bytes <= r.committed)
        return true;
    const std::size_t upTo = std::min(regionBytes, (r.used + bytes + hugePage - 1) & ~(hugePage - 1));
    char *base = r.base.load(std::memory_order_relaxed);
    if (mprotect(base + r.committed, upTo - r.committed, PROT_READ | PROT_WRITE) != 0)
        return false;
    r.committed = upTo;
    return true;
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
        r.free[sizeClass] = reinterpret_cast<char *>(readHeader(block).link);
    } else {
        if (blockBytes > regionBytes - r.used || !commit(r, blockBytes))
            return nullptr;
        block = base + r.used;
        r.used += blockBytes;
        if (r.used > r.hiddenUpTo) {
            const std::size_t upTo = std::min(regionBytes, (r.used + hugePage - 1) & ~(hugePage - 1));
            hide(base + r.hiddenUpTo, upTo - r.hiddenUpTo);
            r.hiddenUpTo = upTo;
        }
    }
    writeHeader(block, Header{std::uint32_t(sizeClass), std::uint32_t(bytes), liveMark});
    ++r.live;
#if defined(QM_REGION_ASAN)
    show(block + headerBytes, bytes);
#else
    show(block + headerBytes, sizeClass * step);
#endif
    return block + headerBytes;
}

// Nothing of the region is in use: give it back, but for the first huge
// page, which the next small store reads in without a fault, and carve from
// the front again.
void releaseAll(Region &r)
{
    if (r.used > kept)
        madvise(r.base.load(std::memory_order_relaxed) + kept, r.used - kept, MADV_DONTNEED);
    r.used = 0;
    r.free.fill(nullptr);
    ++r.releases;
}

void regionFree(void *p)
{
    char *block = static_cast<char *>(p) - headerBytes;
    Region &r = region();
    const std::lock_guard guard(r.lock);
    const Header header = liveHeader(r, block);
    hide(p, header.sizeClass * step);
#if defined(QM_REGION_ASAN)
    writeHeader(block, Header{header.sizeClass, header.requested, 0});
    if (--r.live == 0 && r.used >= quarantineBytes)
        releaseAll(r);
#else
    writeHeader(block, Header{header.sizeClass, header.requested, std::uint64_t(r.free[header.sizeClass])});
    r.free[header.sizeClass] = block;
    if (--r.live == 0)
        releaseAll(r);
#endif
}

// What a caller may use of a block: all of its size step, but under the
// sanitizer only what was asked for, so that a read past that is caught.
int blockSize(void *p)
{
    if (!p)
        return 0;
    if (!inRegion(p))
        return int(malloc_usable_size(p));
    const Header header = readHeader(static_cast<char *>(p) - headerBytes);
#if defined(QM_REGION_ASAN)
    return int(header.requested);
#else
    return int(header.sizeClass * step);
#endif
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
    std::memcpy(moved, p, std::size_t(held));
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

bool holdsFreedBlocks()
{
#if defined(QM_REGION_ASAN)
    return true;
#else
    return false;
#endif
}

Usage usage()
{
    Region &r = region();
    const std::lock_guard guard(r.lock);
    return Usage{r.live, r.used, r.releases, r.base.load(std::memory_order_relaxed) != nullptr};
}

} // namespace qm::SqliteMemory
