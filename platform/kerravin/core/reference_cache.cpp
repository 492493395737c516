#include "reference_cache.h"

#include <unistd.h>

#include <algorithm>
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

constexpr char kMagic[8] = {'V', 'R', 'E', 'F', 'S', 'H', 'P', '1'};

// FNV-1a, 64 bits: names the file after its key.
std::uint64_t hashOf(const void* data, std::size_t size, std::uint64_t hash = 14695981039346656037ull) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

std::filesystem::path cacheFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return std::filesystem::path(cache) / "varnel" / "reference-shapes";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".cache" / "varnel" / "reference-shapes";
    return {};
}

std::filesystem::path fileOf(const std::string& key) {
    const std::filesystem::path folder = cacheFolder();
    if (folder.empty()) return {};
    char name[40];
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(hashOf(key.data(), key.size())));
    return folder / name;
}

// One stored shape: the code, then the feature's bytes.
constexpr std::size_t kRecordSize = sizeof(std::uint16_t) + sizeof(GlyphFeature);
// Records read at a time: some tens of kilobytes, a block that stays in cache.
constexpr std::size_t kRecordsPerBlock = 64;

bool readBytes(std::istream& in, void* target, std::size_t size) {
    return static_cast<bool>(in.read(static_cast<char*>(target), static_cast<std::streamsize>(size)));
}

}  // namespace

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

std::optional<std::vector<ReferenceShape>> loadReferenceShapes(const std::string& key) {
    const std::filesystem::path path = fileOf(key);
    if (path.empty()) return std::nullopt;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in) return std::nullopt;
    // Magic, key length, key, count, records; anything else is not ours or not whole.
    char magic[sizeof kMagic];
    std::uint32_t keyLength = 0;
    std::uint64_t count = 0;
    if (!readBytes(in, magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
        !readBytes(in, &keyLength, sizeof keyLength) || keyLength != key.size())
        return std::nullopt;
    std::string storedKey(keyLength, '\0');
    if (!readBytes(in, storedKey.data(), keyLength) || storedKey != key || !readBytes(in, &count, sizeof count))
        return std::nullopt;
    const std::uintmax_t header = sizeof kMagic + sizeof keyLength + keyLength + sizeof count;
    if (count == 0 || size < header || (size - header) / kRecordSize != count || (size - header) % kRecordSize != 0)
        return std::nullopt;
    // The records go from a small block straight into the shapes: a buffer
    // of the whole file (megabytes) cost more in zero fill and first touches
    // of its pages than reading the file did.
    std::vector<ReferenceShape> shapes;
    shapes.reserve(count);
    std::vector<char> block(kRecordsPerBlock * kRecordSize);
    while (shapes.size() < count) {
        const std::size_t records = std::min<std::uint64_t>(kRecordsPerBlock, count - shapes.size());
        if (!readBytes(in, block.data(), records * kRecordSize)) return std::nullopt;
        for (const char* record = block.data(); record != block.data() + records * kRecordSize; record += kRecordSize) {
            ReferenceShape& shape = shapes.emplace_back();
            std::memcpy(&shape.code, record, sizeof shape.code);
            std::memcpy(&shape.feature, record + sizeof shape.code, sizeof shape.feature);
        }
    }
    // A file that grew since its size was taken is not the one measured.
    if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    return shapes;
}

void storeReferenceShapes(const std::string& key, const std::vector<ReferenceShape>& shapes) {
    const std::filesystem::path path = fileOf(key);
    if (path.empty() || shapes.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // Written whole under a name private to the process and thread, then
    // renamed: a reader never sees half a file, and runs that store at once
    // each store a whole one.
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%zx.part", static_cast<long>(::getpid()),
                  std::hash<std::thread::id>{}(std::this_thread::get_id()));
    std::filesystem::path partial = path;
    partial += suffix;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        const auto keyLength = static_cast<std::uint32_t>(key.size());
        const auto count = static_cast<std::uint64_t>(shapes.size());
        out.write(kMagic, sizeof kMagic);
        out.write(reinterpret_cast<const char*>(&keyLength), sizeof keyLength);
        out.write(key.data(), static_cast<std::streamsize>(key.size()));
        out.write(reinterpret_cast<const char*>(&count), sizeof count);
        for (const ReferenceShape& shape : shapes) {
            out.write(reinterpret_cast<const char*>(&shape.code), sizeof shape.code);
            out.write(reinterpret_cast<const char*>(&shape.feature), sizeof shape.feature);
        }
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(partial, error);
            return;
        }
    }
    std::filesystem::rename(partial, path, error);
    if (error) std::filesystem::remove(partial, error);
}

}  // namespace engine
