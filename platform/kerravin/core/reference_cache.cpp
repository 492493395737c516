#include "reference_cache.h"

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

#include "globalmem.h"  // for win::askForLargePages

namespace engine {
namespace {

static_assert(std::is_trivially_copyable_v<GlyphFeature>, "features are stored as their bytes");

constexpr char kMagic[8] = {'V', 'R', 'E', 'F', 'S', 'H', 'P', '1'};
constexpr char kTablesMagic[8] = {'V', 'R', 'E', 'F', 'T', 'B', 'L', '1'};

// FNV-1a, 64 bits: names the file after its key.
std::uint64_t hashOf(const void* data, std::size_t size, std::uint64_t hash = 14695981039346656037ull) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// The same hash taken eight bytes at a time: the checksum of megabytes of
// tables, in a fraction of the time.
std::uint64_t checksumOf(const std::vector<char>& data) {
    std::uint64_t hash = 14695981039346656037ull;
    const std::size_t words = data.size() / sizeof(std::uint64_t);
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t word;
        std::memcpy(&word, data.data() + i * sizeof word, sizeof word);
        hash = (hash ^ word) * 1099511628211ull;
    }
    return hashOf(data.data() + words * sizeof(std::uint64_t), data.size() % sizeof(std::uint64_t), hash);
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

// Every file starts with its magic, the key's length and the key.
void writeHeader(std::ofstream& out, const char (&magic)[8], const std::string& key) {
    const auto keyLength = static_cast<std::uint32_t>(key.size());
    out.write(magic, sizeof magic);
    out.write(reinterpret_cast<const char*>(&keyLength), sizeof keyLength);
    out.write(key.data(), static_cast<std::streamsize>(key.size()));
}

// Whether the file goes on with that header; anything else is not ours.
bool readHeader(std::ifstream& in, const char (&magic)[8], const std::string& key) {
    char stored[sizeof magic];
    std::uint32_t keyLength = 0;
    if (!in.read(stored, sizeof stored) || std::memcmp(stored, magic, sizeof magic) != 0 ||
        !in.read(reinterpret_cast<char*>(&keyLength), sizeof keyLength) || keyLength != key.size())
        return false;
    std::string storedKey(keyLength, '\0');
    return in.read(storedKey.data(), keyLength) && storedKey == key;
}

// Written whole under a name private to the process and thread, then
// renamed: a reader never sees half a file, and runs that store at once
// each store a whole one. Failures (no cache folder, full disk) only cost
// the next run the work.
template <typename Write>
void writeWhole(const std::filesystem::path& path, const Write& write) {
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
        write(out);
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(partial, error);
            return;
        }
    }
    std::filesystem::rename(partial, path, error);
    if (error) std::filesystem::remove(partial, error);
}

// One stored shape: the code, then the feature's bytes.
constexpr std::size_t kRecordSize = sizeof(std::uint16_t) + sizeof(GlyphFeature);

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

std::optional<ReferenceShapes> loadReferenceShapes(const std::string& key, std::size_t capacity) {
    const std::filesystem::path path = fileOf(key);
    if (path.empty()) return std::nullopt;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    // Header, count, records; anything else is not ours or not whole.
    std::uint64_t count = 0;
    if (error || !in || !readHeader(in, kMagic, key) || !in.read(reinterpret_cast<char*>(&count), sizeof count))
        return std::nullopt;
    const std::size_t header = sizeof kMagic + sizeof(std::uint32_t) + key.size() + sizeof count;
    if (count == 0 || size < header || (size - header) % kRecordSize != 0 || (size - header) / kRecordSize != count)
        return std::nullopt;
    // Read a chunk of records at a time: the file is some megabytes, read
    // record by record that took longer than reading a page's lines, and
    // read whole it is a second copy of the shapes.
    constexpr std::size_t kChunkRecords = 512;
    std::vector<char> chunk(kChunkRecords * kRecordSize);
    ReferenceShapes shapes;
    shapes.reserve(std::max<std::size_t>(count, capacity));
    // The shapes' features take some ten megabytes a font, written once.
    win::askForLargePages(shapes.features.data(), shapes.features.capacity() * sizeof(GlyphFeature));
    // Each record goes through a local copy into the shapes: the features
    // are written once, not first cleared.
    std::uint16_t code = 0;
    GlyphFeature feature;
    while (shapes.size() < count) {
        const std::size_t records = std::min<std::size_t>(kChunkRecords, count - shapes.size());
        if (!in.read(chunk.data(), static_cast<std::streamsize>(records * kRecordSize))) return std::nullopt;
        for (std::size_t r = 0; r < records; ++r) {
            std::memcpy(&code, chunk.data() + r * kRecordSize, sizeof code);
            std::memcpy(&feature, chunk.data() + r * kRecordSize + sizeof code, sizeof feature);
            shapes.push_back(code, feature);
        }
    }
    if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    return shapes;
}

void storeReferenceShapes(const std::string& key, const ReferenceShapes& shapes) {
    if (shapes.size() == 0) return;
    writeWhole(fileOf(key), [&](std::ofstream& out) {
        writeHeader(out, kMagic, key);
        const auto count = static_cast<std::uint64_t>(shapes.size());
        out.write(reinterpret_cast<const char*>(&count), sizeof count);
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            out.write(reinterpret_cast<const char*>(&shapes.codes[i]), sizeof shapes.codes[i]);
            out.write(reinterpret_cast<const char*>(&shapes.features[i]), sizeof shapes.features[i]);
        }
    });
}

std::optional<std::vector<char>> loadBuiltTables(const std::string& key) {
    const std::filesystem::path path = fileOf(key);
    if (path.empty()) return std::nullopt;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in || !readHeader(in, kTablesMagic, key)) return std::nullopt;
    // Then the tables' size, their checksum and the tables.
    std::uint64_t length = 0, checksum = 0;
    if (!in.read(reinterpret_cast<char*>(&length), sizeof length) || !in.read(reinterpret_cast<char*>(&checksum), sizeof checksum))
        return std::nullopt;
    const std::size_t header = sizeof kTablesMagic + sizeof(std::uint32_t) + key.size() + sizeof length + sizeof checksum;
    if (length == 0 || size < header || size - header != length) return std::nullopt;
    std::vector<char> tables(length);
    if (!in.read(tables.data(), static_cast<std::streamsize>(length)) || in.peek() != std::char_traits<char>::eof() ||
        checksumOf(tables) != checksum)
        return std::nullopt;
    return tables;
}

void storeBuiltTables(const std::string& key, const std::vector<char>& tables) {
    if (tables.empty()) return;
    writeWhole(fileOf(key), [&](std::ofstream& out) {
        writeHeader(out, kTablesMagic, key);
        const auto length = static_cast<std::uint64_t>(tables.size());
        const std::uint64_t checksum = checksumOf(tables);
        out.write(reinterpret_cast<const char*>(&length), sizeof length);
        out.write(reinterpret_cast<const char*>(&checksum), sizeof checksum);
        out.write(tables.data(), static_cast<std::streamsize>(tables.size()));
    });
}

}  // namespace engine
