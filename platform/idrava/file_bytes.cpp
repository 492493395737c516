/*
 * Reads a file's bytes into the caller's vector, either a bounded head or the whole content, and
 * answers with a result code. The stream sits in a unique_ptr that closes it, so every early
 * return releases it, and a null path ends like a failed open.
 */
#include "file_bytes.h"

#include <cstdio>
#include <memory>
#include <new>

#include "idrava_result.h"

namespace idrava {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Room for the largest image's pixels plus headers and a colour table.
constexpr long kMaxFileBytes = (1L << 31) + (1L << 20);

}  // namespace

int readFileHead(const char* path, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
    File file(path ? std::fopen(path, "rb") : nullptr);
    if (!file) return kIdravaCannotOpen;
    out.resize(maxBytes);
    // Shrinks the buffer to what was read: a 5-byte file asked for 8 bytes leaves 5.
    out.resize(std::fread(out.data(), 1, maxBytes, file.get()));
    return kIdravaOk;
}

int readWholeFile(const char* path, std::vector<std::uint8_t>& out) {
    File file(path ? std::fopen(path, "rb") : nullptr);
    if (!file) return kIdravaCannotOpen;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return kIdravaCannotOpen;
    const long size = std::ftell(file.get());
    if (size < 0) return kIdravaCannotOpen;
    // Tested before the resize, so an oversized file costs no allocation.
    if (size > kMaxFileBytes) return kIdravaTooLarge;
    std::rewind(file.get());
    try {
        out.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return kIdravaOutOfMemory;
    }
    if (std::fread(out.data(), 1, out.size(), file.get()) != out.size()) return kIdravaDamagedFile;
    return kIdravaOk;
}

}  // namespace idrava
