// The field file exports: a page's areas, layout result, history and images
// saved beside each other and loaded back.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "api/areas.h"              // for releaseAreaList
#include "api/field_file_codec.h"   // for encodeFieldFile, decodeFieldFile
#include "api/field_file_images.h"  // for saveFieldFileImages, loadFieldFileImages
#include "api/history.h"            // for clearHistory
#include "records/layout_lists.h"       // for addFldList, freeLayoutResult
#include "records/library_state.h"      // for libraryState
#include "ostrane.h"
#include "replacing_file.h"            // for idrava::ReplacingFile

namespace ostrane {

namespace {


// Writes the bytes under a temporary name that replaces the old file only
// when everything was written and closed.
int writeReplacing(const char* path, const std::vector<std::uint8_t>& bytes) {
    idrava::ReplacingFile file(path);
    if (file.stream() == nullptr) return kCannotCreateFile;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size()) return kWriteFailed;
    return file.commit() == 1 ? kSuccess : kCloseFailed;
}

// The whole file, or kCannotCreateFile when it does not open, kDamagedFile when it
// cannot be read to its end.
int readWhole(const char* path, std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return kCannotCreateFile;
    int result = kSuccess;
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    if (std::ferror(file)) result = kDamagedFile;
    if (std::fclose(file) != 0 && result == kSuccess) result = kCloseFailed;
    return result;
}

void storeName(const std::string& name, char* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return;
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
}

// Takes the decoded lists; nothing here allocates, so the install cannot fail
// half-way.
void installResultAndHistory(DecodedFieldFile& decoded) {
    LibraryState& state = libraryState();
    freeLayoutResult(state.layoutResult);
    state.layoutResult = std::exchange(decoded.result, LayoutResult{});
    clearHistory();
    for (int slot = 0; slot < kHistorySlots; ++slot) {
        state.history[slot] = std::exchange(decoded.history[slot], LayoutResult{});
    }
    state.historyCount = decoded.historyCount;
    state.historyPosition = decoded.historyPosition;
}

}  // namespace

}  // namespace ostrane

using namespace ostrane;

extern "C" {

int SaveFldToFile(const char* path, const Fld* areas, const char* name, std::int16_t value) {
    if (path == nullptr || *path == '\0') return kCannotCreateFile;
    if (!saveFieldFileImages(path)) return 0;
    const LibraryState& state = libraryState();
    std::string_view nameText = name != nullptr ? std::string_view(name) : std::string_view();
    if (nameText.size() > INT16_MAX) nameText = nameText.substr(0, INT16_MAX);
    const FieldFileSource source{nameText,
                                 value,
                                 areas,
                                 &state.layoutResult,
                                 state.history,
                                 static_cast<std::int16_t>(state.historyCount),
                                 static_cast<std::int16_t>(state.historyPosition)};
    return writeReplacing(path, encodeFieldFile(source));
}

int LoadFldFromFile(const char* path, Fld** areas, int withResult, char* nameBuffer, int nameCapacity,
                    std::int16_t* value, int* outFlags) {
    if (outFlags != nullptr) *outFlags = 0;
    if (path == nullptr || areas == nullptr) return kCannotCreateFile;
    // Page images that do not fit the page refuse the whole load: the
    // layout would read past them, and the field file's lists belong to them.
    StagedFieldFileImages images;
    if (!readFieldFileImages(path, images)) return kDamagedFile;
    std::vector<std::uint8_t> bytes;
    int result = readWhole(path, bytes);
    if (result == kCannotCreateFile) {
        // A page without a field file has no areas, result or history.
        if (withResult) {
            releaseAreaList(areas);
            freeLayoutResult(libraryState().layoutResult);
        }
        clearHistory();
    } else if (result == kSuccess) {
        DecodedFieldFile decoded;
        const std::size_t nameLimit = nameCapacity > 0 ? static_cast<std::size_t>(nameCapacity) - 1 : 0;
        result = decodeFieldFile(bytes, withResult != 0, libraryState().userPatterns, nameLimit, decoded);
        if (result == kSuccess && !withResult) result = addFldList(&decoded.areas, areas);
        if (result != kSuccess) return result;  // a damaged file changes nothing
        storeName(decoded.name, nameBuffer, nameCapacity);
        if (value != nullptr) *value = decoded.value;
        if (withResult) {
            releaseAreaList(areas);
            *areas = std::exchange(decoded.areas, nullptr);
            installResultAndHistory(decoded);
        }
    } else {
        return result;
    }
    installFieldFileImages(images);
    if (outFlags != nullptr) *outFlags = images.missingFlags;
    return result;
}

}  // extern "C"
