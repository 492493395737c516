#include "globalmem.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "lasterror.h"  // for SetLastError and the error codes

namespace {

struct Block {
    unsigned char* data = nullptr;  // never null: a 0-byte block owns 1 byte
    size_t size = 0;                // what GlobalSize reports
    size_t capacity = 0;            // what data holds
    unsigned locks = 0;             // always 0 for a fixed block
    bool movable = false;
};

// Movable handles are addresses in this reserved range, which no allocation
// can return and whose pages fault on any access.
constexpr size_t kHandleRangeBytes = size_t{64} << 20;
constexpr size_t kHandleStride = 16;  // keeps handles aligned like real pointers
constexpr size_t kHandleSlots = kHandleRangeBytes / kHandleStride;

class Table {
public:
    Table() {
        void* range = mmap(nullptr, kHandleRangeBytes, PROT_NONE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range != MAP_FAILED) rangeBase_ = reinterpret_cast<uintptr_t>(range);
    }

    std::mutex mutex;

    Block* find(HGLOBAL handle) {
        const auto it = blocks_.find(key(handle));
        return it == blocks_.end() ? nullptr : &it->second;
    }

    // Takes ownership of data. NULL when no handle is free.
    HGLOBAL add(const Block& block) {
        uintptr_t handle = 0;
        if (block.movable) {
            handle = newMovableHandle();
            if (handle == 0) return nullptr;
            byAddress_[key(block.data)] = handle;
        } else {
            handle = key(block.data);
        }
        blocks_[handle] = block;
        return reinterpret_cast<HGLOBAL>(handle);
    }

    void remove(HGLOBAL handle) {
        const auto it = blocks_.find(key(handle));
        if (it == blocks_.end()) return;
        if (it->second.movable) byAddress_.erase(key(it->second.data));
        std::free(it->second.data);
        blocks_.erase(it);
    }

    // Records that the block named by handle now lives at newData; a fixed
    // block is renamed after its new address. Returns the block's handle.
    HGLOBAL moved(HGLOBAL handle, unsigned char* newData) {
        auto node = blocks_.extract(key(handle));
        Block& block = node.mapped();
        if (block.movable) {
            byAddress_.erase(key(block.data));
            byAddress_[key(newData)] = node.key();
        } else {
            node.key() = key(newData);
        }
        block.data = newData;
        const uintptr_t newHandle = node.key();
        blocks_.insert(std::move(node));
        return reinterpret_cast<HGLOBAL>(newHandle);
    }

    HGLOBAL handleOf(const void* address) {
        if (const auto it = byAddress_.find(key(address)); it != byAddress_.end()) {
            return reinterpret_cast<HGLOBAL>(it->second);
        }
        if (const auto it = blocks_.find(key(address)); it != blocks_.end() && !it->second.movable) {
            return reinterpret_cast<HGLOBAL>(it->first);
        }
        return nullptr;
    }

private:
    static uintptr_t key(const void* p) { return reinterpret_cast<uintptr_t>(p); }

    // Slots are handed out round the range, so that a freed handle stays
    // unused (and rejected) for as long as possible.
    uintptr_t newMovableHandle() {
        if (rangeBase_ == 0) return 0;
        for (size_t tried = 0; tried < kHandleSlots; ++tried) {
            const size_t slot = nextSlot_;
            nextSlot_ = (nextSlot_ + 1) % kHandleSlots;
            const uintptr_t handle = rangeBase_ + slot * kHandleStride;
            if (blocks_.find(handle) == blocks_.end()) return handle;
        }
        return 0;
    }

    std::unordered_map<uintptr_t, Block> blocks_;        // by handle
    std::unordered_map<uintptr_t, uintptr_t> byAddress_;  // movable: data address -> handle
    uintptr_t rangeBase_ = 0;
    size_t nextSlot_ = 0;
};

// Never destroyed: blocks may be freed by static destructors of other modules.
Table& table() {
    static Table* const instance = new Table;
    return *instance;
}

unsigned char* allocate(size_t bytes, bool zero) {
    const size_t n = std::max<size_t>(bytes, 1);
    return static_cast<unsigned char*>(zero ? std::calloc(n, 1) : std::malloc(n));
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    Block block;
    block.data = allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (block.data == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block.size = bytes;
    block.capacity = std::max<size_t>(bytes, 1);
    block.movable = (flags & GMEM_MOVEABLE) != 0;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    HGLOBAL handle = t.add(block);
    if (handle == nullptr) {
        std::free(block.data);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, SIZE_T bytes, UINT flags) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Block* block = t.find(handle);
    if (block == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (flags & GMEM_MODIFY) return handle;

    const bool zero = (flags & GMEM_ZEROINIT) != 0;
    const bool mayMove = (block->movable && block->locks == 0) || (flags & GMEM_MOVEABLE) != 0;
    const size_t wanted = std::max<size_t>(bytes, 1);
    // Give memory back when a movable block shrinks to less than half.
    const bool shrinkByMoving = mayMove && wanted * 2 < block->capacity;
    if (wanted <= block->capacity && !shrinkByMoving) {
        if (zero && bytes > block->size) std::memset(block->data + block->size, 0, bytes - block->size);
        block->size = bytes;
        return handle;
    }
    if (!mayMove) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* newData = static_cast<unsigned char*>(std::realloc(block->data, wanted));
    if (newData == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (zero && bytes > block->size) std::memset(newData + block->size, 0, bytes - block->size);
    block->size = bytes;
    block->capacity = wanted;
    return t.moved(handle, newData);
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    if (handle == nullptr) return nullptr;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const Block* block = t.find(handle);
    if (block == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return handle;
    }
    if (block->locks > 0) {
        std::fprintf(stderr, "GlobalFree: block %p is locked %u time(s); not freed\n", handle,
                     block->locks);
        SetLastError(ERROR_LOCKED);
        return handle;
    }
    t.remove(handle);
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Block* block = t.find(handle);
    if (block == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (block->movable) ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Block* block = t.find(handle);
    if (block == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->locks > 0) return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const Block* block = t.find(handle);
    if (block == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return block->size;
}

UINT GlobalFlags(HGLOBAL handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const Block* block = t.find(handle);
    if (block == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GMEM_INVALID_HANDLE;
    }
    return std::min<UINT>(block->locks, GMEM_LOCKCOUNT);
}

HGLOBAL GlobalHandle(LPCVOID address) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    HGLOBAL handle = t.handleOf(address);
    if (handle == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return handle;
}

namespace win {

namespace {

// Blocks from this size up are mapped on their own and go back to the system
// when freed: a whole page at high resolution (A4 at 600 dpi in 24 bits is
// about 100 MB) must not stay held after its page is gone.
constexpr int kOwnMappingBytes = 64 << 20;
// Freed memory at the heap's top kept for reuse before it is given back.
constexpr int kKeptTopBytes = 128 << 20;
// Extra room taken each time the heap grows, so that it grows in few steps.
constexpr int kGrowthPadBytes = 16 << 20;

// The heap's first stretch backed by large pages: room for a page's reading
// (a Japanese spread peaks at about 100 MB resident, libraries included),
// below kKeptTopBytes so that it is never given back. Only address space
// until written.
constexpr std::size_t kLargePagedHeapBytes = 112 << 20;

// A page's reading writes tens of megabytes afresh (Tesseract's model, the
// page copies): the heap is grown once by its first stretch, which then asks
// for large pages. Only what the heap grew by is advised: an allocator that
// does not grow it (a sanitizer's) is left alone.
void backHeapWithLargePages() {
    const auto heapEnd = [] { return reinterpret_cast<std::uintptr_t>(sbrk(0)); };
    const std::uintptr_t before = heapEnd();
    mallopt(M_TOP_PAD, static_cast<int>(kLargePagedHeapBytes));
    void* block = std::malloc(kLargePageBytes);
    mallopt(M_TOP_PAD, kGrowthPadBytes);
    const std::uintptr_t after = heapEnd();
    // The block opens what the heap grew by, if it grew.
    const std::uintptr_t grown = std::max(before, reinterpret_cast<std::uintptr_t>(block));
    if (block != nullptr && after > grown) askForLargePages(reinterpret_cast<const void*>(grown), after - grown);
    std::free(block);
}

}  // namespace

void askForLargePages(const void* buffer, std::size_t bytes) {
    const auto first = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t begin = (first + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    const std::uintptr_t end = (first + bytes) & ~(kLargePageBytes - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void keepFreedHeapForReuse() {
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptTopBytes);
    mallopt(M_TOP_PAD, kGrowthPadBytes);
    backHeapWithLargePages();
}

}  // namespace win
