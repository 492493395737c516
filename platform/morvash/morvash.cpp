#include "morvash.h"
#include "morvash_testing.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

enum class BlockKind { Record, Image };

struct BlockInfo {
    std::size_t size;
    BlockKind kind;
};

// One table of every block handed out: the size check of FREE needs it, and the
// live count that tests read comes from it.
struct Heap {
    std::mutex mutex;
    std::unordered_map<const void*, BlockInfo> blocks;
    std::size_t badReleases = 0;
    std::size_t allocationCalls = 0;
    std::size_t failAt = 0;  // allocation call number that returns null; 0 = none
#ifdef NDEBUG
    bool abortOnBadRelease = false;
#else
    bool abortOnBadRelease = true;
#endif
};

Heap& heap() {
    static Heap* instance = new Heap;  // never destroyed: blocks may be released during exit
    return *instance;
}

// True when this allocation call is the one set to fail.
bool nextCallFails(Heap& h) {
    ++h.allocationCalls;
    if (h.failAt == 0 || h.allocationCalls != h.failAt) return false;
    h.failAt = 0;
    return true;
}

void* allocate(std::size_t size, bool zeroed, BlockKind kind) {
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    if (nextCallFails(h)) return nullptr;
    // A zero-size request still gets its own block, so that it can be released.
    void* block = zeroed ? std::calloc(1, size ? size : 1) : std::malloc(size ? size : 1);
    if (block) h.blocks.emplace(block, BlockInfo{size, kind});
    return block;
}

void reportBadRelease(Heap& h, const char* call, const void* block, const char* what) {
    ++h.badReleases;
    std::fprintf(stderr, "morvash: %s(%p): %s\n", call, block, what);
    if (h.abortOnBadRelease) std::abort();
}

void release(const char* call, void* block, std::size_t size, BlockKind kind, bool sizeGiven) {
    if (!block) return;
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    auto it = h.blocks.find(block);
    if (it == h.blocks.end()) {
        // Not ours, or released before: freeing it would corrupt the heap.
        reportBadRelease(h, call, block, "block was not handed out or was already released");
        return;
    }
    if (it->second.kind != kind) {
        reportBadRelease(h, call, block, kind == BlockKind::Image ? "record block released as an image buffer"
                                                                    : "image buffer released as a record block");
    } else if (sizeGiven && it->second.size != size) {
        char text[96];
        std::snprintf(text, sizeof text, "released with size %zu, allocated with %zu", size, it->second.size);
        reportBadRelease(h, call, block, text);
    }
    // The block is ours whatever the caller said about it: release it rather than leak it.
    h.blocks.erase(it);
    std::free(block);
}

bool product(std::size_t count, std::size_t size, std::size_t& bytes) {
    return !__builtin_mul_overflow(count, size, &bytes);
}

}  // namespace

extern "C" void* MALLOC(std::size_t size) { return allocate(size, false, BlockKind::Record); }

extern "C" void* CALLOC(std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    if (!product(count, size, bytes)) return nullptr;
    return allocate(bytes, true, BlockKind::Record);
}

extern "C" void FREE(void* block, std::size_t size) { release("FREE", block, size, BlockKind::Record, true); }

extern "C" void* ICALLOC(std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    if (!product(count, size, bytes)) return nullptr;
    return allocate(bytes, true, BlockKind::Image);
}

extern "C" void IFREE(void* block) { release("IFREE", block, 0, BlockKind::Image, false); }

namespace morvash {

std::size_t liveBlocks() {
    std::lock_guard lock(heap().mutex);
    return heap().blocks.size();
}

std::size_t badReleases() {
    std::lock_guard lock(heap().mutex);
    return heap().badReleases;
}

std::size_t allocationCalls() {
    std::lock_guard lock(heap().mutex);
    return heap().allocationCalls;
}

void failAllocationAt(std::size_t n) {
    std::lock_guard lock(heap().mutex);
    heap().failAt = n == 0 ? 0 : heap().allocationCalls + n;
}

void setAbortOnBadRelease(bool abort) {
    std::lock_guard lock(heap().mutex);
    heap().abortOnBadRelease = abort;
}

}  // namespace morvash
