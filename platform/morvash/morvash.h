// Record and image-buffer allocator of the layout library. Every block is
// handed out and taken back with its size, so that a release with the wrong
// size or of a foreign block is caught where it happens.
#pragma once

#include <cstddef>

extern "C" {

// Uninitialised block of size bytes, or null.
void* MALLOC(std::size_t size);
// Zero-filled block of count x size bytes, or null (also when the product overflows).
void* CALLOC(std::size_t count, std::size_t size);
// Releases a block of MALLOC or CALLOC; size must be the size it was requested with
// (count x size for CALLOC). Null is ignored.
void FREE(void* block, std::size_t size);
// Zero-filled image buffer of count x size bytes, or null.
void* ICALLOC(std::size_t count, std::size_t size);
// Releases an image buffer of ICALLOC. Null is ignored.
void IFREE(void* block);

}  // extern "C"
