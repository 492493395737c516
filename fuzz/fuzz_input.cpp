#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace fuzz {

namespace {

// Memory-backed storage where the system has it: the readers under test save
// through a replacing file that syncs to disk, and on a busy disk each sync
// costs a tenth of a second, which across the thousands of cut inputs of a
// truncation run is minutes.
const char* const kMemoryBackedFolder = "/dev/shm";

std::filesystem::path scratchParent() {
    std::error_code error;
    if (std::filesystem::is_directory(kMemoryBackedFolder, error) && access(kMemoryBackedFolder, W_OK) == 0)
        return kMemoryBackedFolder;
    return std::filesystem::temp_directory_path();
}

// Made on first use, removed with everything in it when the process ends.
struct ScratchFolder {
    ScratchFolder() {
        std::string pattern = (scratchParent() / "varnel_fuzz_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

}  // namespace

const std::string& scratchFolder() {
    static const ScratchFolder folder;
    return folder.path;
}

bool writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace fuzz
