// Controls and counters of the allocator for tests: every out-of-memory path
// can be reached by failing the Nth allocation, and leaks show in the live count.
#pragma once

#include <cstddef>

namespace morvash {

// Blocks handed out and not yet released (records and image buffers).
std::size_t liveBlocks();
// Releases refused or corrected: a foreign block, a second release, a wrong size
// or a record block passed to IFREE (or the reverse).
std::size_t badReleases();
// Allocation calls (MALLOC, CALLOC, ICALLOC) made since the process started.
std::size_t allocationCalls();

// Makes the nth allocation call from now return null (1 = the next call);
// 0 switches failing off. Only that one call fails.
void failAllocationAt(std::size_t n);

// Whether a bad release aborts the process (the default in builds without
// NDEBUG) or is only reported on stderr and counted.
void setAbortOnBadRelease(bool abort);

}  // namespace morvash
