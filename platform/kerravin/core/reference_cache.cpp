#include "reference_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <type_traits>

namespace engine {
namespace {

static_assert(std::is_trivially_copyable_v<GlyphFeature>, "features are stored as their bytes");

// The second layout: codes and features each in one array, used in place.
constexpr char kShapesMagic[8] = {'V', 'R', 'E', 'F', 'S', 'H', 'P', '2'};
constexpr char kTablesMagic[8] = {'V', 'R', 'E', 'F', 'T', 'B', 'L', '2'};

// A file's contents start, and within the shapes the features start, at a
// multiple of kStoredAlignment: more than any stored array needs.
static_assert(kStoredAlignment % alignof(GlyphFeature) == 0 && kStoredAlignment % alignof(std::uint64_t) == 0);

constexpr std::size_t alignedUp(std::size_t offset) {
    return (offset + kStoredAlignment - 1) / kStoredAlignment * kStoredAlignment;
}

constexpr std::uint64_t kHashBasis = 14695981039346656037ull;
constexpr std::uint64_t kHashPrime = 1099511628211ull;

// FNV-1a, 64 bits: names the file after its key.
std::uint64_t hashOf(const void* data, std::size_t size, std::uint64_t hash = kHashBasis) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * kHashPrime;
    return hash;
}

// The hash's step taken on eight bytes at a time in four chains (the words
// in turn), the chains folded in order at the end: the checksum of megabytes
// of shapes and tables, four multiplications at once rather than one after
// the other.
std::uint64_t checksumOf(std::span<const char> data) {
    constexpr std::size_t kChains = 4;
    constexpr std::size_t kStride = kChains * sizeof(std::uint64_t);
    std::uint64_t chains[kChains] = {kHashBasis, kHashBasis, kHashBasis, kHashBasis};
    const std::size_t whole = data.size() / kStride * kStride;
    for (std::size_t at = 0; at < whole; at += kStride) {
        std::uint64_t words[kChains];
        std::memcpy(words, data.data() + at, sizeof words);
        for (std::size_t c = 0; c < kChains; ++c) chains[c] = (chains[c] ^ words[c]) * kHashPrime;
    }
    std::uint64_t hash = hashOf(chains, sizeof chains);
    return hashOf(data.data() + whole, data.size() - whole, hash);
}

std::filesystem::path cacheFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return std::filesystem::path(cache) / "varnel" / "reference-shapes";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".cache" / "varnel" / "reference-shapes";
    return {};
}

// Named after the layout and the key: files of another layout keep their
// own names, and runs of either layout do not replace each other's files.
std::filesystem::path fileOf(const char (&magic)[8], const std::string& key) {
    const std::filesystem::path folder = cacheFolder();
    if (folder.empty()) return {};
    char name[40];
    std::snprintf(name, sizeof name, "%016llx.bin",
                  static_cast<unsigned long long>(hashOf(key.data(), key.size(), hashOf(magic, sizeof magic))));
    return folder / name;
}

// A file mapped read-only, unmapped with the last holder.
class FileMapping {
public:
    FileMapping(const void* address, std::size_t size) : address_(address), size_(size) {}
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    ~FileMapping() { ::munmap(const_cast<void*>(address_), size_); }
    std::span<const char> bytes() const { return {static_cast<const char*>(address_), size_}; }

private:
    const void* address_;
    std::size_t size_;
};

// The whole file, mapped; null when it is not there, empty or cannot be
// mapped. Its pages are mapped at once: the checksum reads every one.
std::shared_ptr<const FileMapping> mapFile(const std::filesystem::path& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return nullptr;
    struct stat status {};
    void* address = MAP_FAILED;
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        address = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, file, 0);
    ::close(file);
    if (address == MAP_FAILED) return nullptr;
    return std::make_shared<const FileMapping>(address, static_cast<std::size_t>(status.st_size));
}

// Where a file's contents start: after its magic, the key's length, the
// key, the contents' length and checksum, and zeros up to kStoredAlignment.
constexpr std::size_t contentsOffset(std::size_t keyLength) {
    return alignedUp(sizeof kShapesMagic + sizeof(std::uint32_t) + keyLength + 2 * sizeof(std::uint64_t));
}

// The header of the file that holds contents under key.
std::string headerOf(const char (&magic)[8], const std::string& key, std::span<const char> contents) {
    const auto keyLength = static_cast<std::uint32_t>(key.size());
    const std::uint64_t length = contents.size(), checksum = checksumOf(contents);
    std::string header(magic, sizeof magic);
    header.append(reinterpret_cast<const char*>(&keyLength), sizeof keyLength);
    header += key;
    header.append(reinterpret_cast<const char*>(&length), sizeof length);
    header.append(reinterpret_cast<const char*>(&checksum), sizeof checksum);
    header.resize(contentsOffset(key.size()), '\0');
    return header;
}

// The contents of the file stored under key with that magic, where they
// lie; nothing when the file is not there, not whole, not ours or its
// checksum does not match.
std::optional<HeldBytes> loadContents(const char (&magic)[8], const std::string& key) {
    const std::filesystem::path path = fileOf(magic, key);
    if (path.empty()) return std::nullopt;
    const std::shared_ptr<const FileMapping> mapping = mapFile(path);
    if (!mapping) return std::nullopt;
    const std::span<const char> file = mapping->bytes();
    const std::size_t offset = contentsOffset(key.size());
    // A file of another kind is left before its contents are read.
    if (file.size() < offset || std::memcmp(file.data(), magic, sizeof magic) != 0) return std::nullopt;
    // The whole header as storing these contents under key writes it: the
    // key, the length, the checksum and the zeros.
    const std::span<const char> contents = file.subspan(offset);
    if (std::memcmp(file.data(), headerOf(magic, key, contents).data(), offset) != 0) return std::nullopt;
    return HeldBytes{contents, mapping};
}

// Written whole under a name private to the process and thread, then
// renamed: a reader never sees half a file, runs that store at once each
// store a whole one, and a file mapped by a run is never changed under it.
// Failures (no cache folder, full disk) only cost the next run the work.
void storeContents(const char (&magic)[8], const std::string& key, std::span<const char> contents) {
    const std::filesystem::path path = fileOf(magic, key);
    if (path.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%zx.part", static_cast<long>(::getpid()),
                  std::hash<std::thread::id>{}(std::this_thread::get_id()));
    std::filesystem::path partial = path;
    partial += suffix;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        const std::string header = headerOf(magic, key, contents);
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(partial, error);
            return;
        }
    }
    std::filesystem::rename(partial, path, error);
    if (error) std::filesystem::remove(partial, error);
}

// The shapes' contents: their count, the codes, zeros up to the contents'
// alignment, the features.
constexpr std::size_t featuresOffset(std::size_t count) {
    return alignedUp(sizeof(std::uint64_t) + count * sizeof(std::uint16_t));
}

}  // namespace

ReferenceShapes ReferenceShapes::of(std::vector<std::uint16_t> codes, std::vector<GlyphFeature> features) {
    struct Rendered {
        std::vector<std::uint16_t> codes;
        std::vector<GlyphFeature> features;
    };
    const auto rendered = std::make_shared<const Rendered>(Rendered{std::move(codes), std::move(features)});
    return {rendered->codes, rendered->features, rendered};
}

std::string referenceKey(const std::string& fontPath, int faceIndex, int pixelSize, const std::vector<std::uint16_t>& codes,
                         const GlyphFeature& fingerprint) {
    std::error_code error;
    const auto size = std::filesystem::file_size(fontPath, error);
    const auto changed = std::filesystem::last_write_time(fontPath, error).time_since_epoch().count();
    char key[512];
    std::snprintf(key, sizeof key, "font=%s face=%d bytes=%llu changed=%lld size=%d codes=%zu/%016llx feature=%zu/%016llx",
                  fontPath.c_str(), faceIndex, static_cast<unsigned long long>(error ? 0 : size),
                  static_cast<long long>(changed), pixelSize, codes.size(),
                  static_cast<unsigned long long>(hashOf(codes.data(), codes.size() * sizeof(std::uint16_t))),
                  sizeof(GlyphFeature), static_cast<unsigned long long>(hashOf(&fingerprint, sizeof fingerprint)));
    return key;
}

std::optional<ReferenceShapes> loadReferenceShapes(const std::string& key) {
    std::optional<HeldBytes> stored = loadContents(kShapesMagic, key);
    if (!stored) return std::nullopt;
    const std::span<const char> contents = stored->bytes;
    std::uint64_t count = 0;
    if (contents.size() < sizeof count) return std::nullopt;
    std::memcpy(&count, contents.data(), sizeof count);
    // The count first bounded by the size, so that the sizes below do not overflow.
    if (count == 0 || count > contents.size() / sizeof(GlyphFeature) ||
        contents.size() != featuresOffset(count) + count * sizeof(GlyphFeature))
        return std::nullopt;
    // Used where they lie: the contents start aligned (see loadContents),
    // the codes after the count and the features at featuresOffset.
    ReferenceShapes shapes;
    shapes.codes = {reinterpret_cast<const std::uint16_t*>(contents.data() + sizeof count), count};
    shapes.features = {reinterpret_cast<const GlyphFeature*>(contents.data() + featuresOffset(count)), count};
    shapes.memory = std::move(stored->memory);
    return shapes;
}

void storeReferenceShapes(const std::string& key, const ReferenceShapes& shapes) {
    if (shapes.size() == 0 || shapes.features.size() != shapes.size()) return;
    const auto count = static_cast<std::uint64_t>(shapes.size());
    std::vector<char> contents(featuresOffset(count) + count * sizeof(GlyphFeature), '\0');
    std::memcpy(contents.data(), &count, sizeof count);
    std::memcpy(contents.data() + sizeof count, shapes.codes.data(), shapes.codes.size_bytes());
    std::memcpy(contents.data() + featuresOffset(count), shapes.features.data(), shapes.features.size_bytes());
    storeContents(kShapesMagic, key, contents);
}

std::optional<HeldBytes> loadBuiltTables(const std::string& key) { return loadContents(kTablesMagic, key); }

void storeBuiltTables(const std::string& key, std::span<const char> tables) {
    if (!tables.empty()) storeContents(kTablesMagic, key, tables);
}

}  // namespace engine
