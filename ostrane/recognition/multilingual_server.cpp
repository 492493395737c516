#include "recognition/multilingual_server.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "records/library_state.h"  // for kPathCapacity
#include "records/module_folder.h"
#include "module.h"  // for LoadLibraryA, GetProcAddress

namespace ostrane {

namespace {

// Entry points of the server, by ordinal.
using InitServer = int (*)(HWND window, std::int32_t language, std::int32_t unused, std::int32_t endMode,
                           std::int32_t imageState, const char* learningFolder, const char* workFolder);
using SetParam = int (*)(HWND window, std::int32_t* language, std::int16_t* learningModeIndex,
                         std::int16_t* endMode, std::int16_t* imageState, char* learningFile,
                         std::int16_t* confidence);
using SetFont = int (*)(void* font);
using SetConfidence = int (*)(std::int32_t value);

constexpr WORD kFirstRequired = 2, kLastRequired = 9;
constexpr WORD kFirstOptional = 10, kLastOptional = 15;
constexpr WORD kSetImageOrdinal = 70;
constexpr WORD kInitServerOrdinal = 2, kSetParamOrdinal = 7, kSetFontOrdinal = 11, kSetConfidenceOrdinal = 13;

struct Binding {
    HMODULE module = nullptr;
    FARPROC entries[kLastOptional + 1] = {};  // indexed by ordinal 2..15
    FARPROC setImage = nullptr;               // ordinal 70
};
Binding binding;

// Server parameters the library keeps and hands over before each layout.
struct ServerParameters {
    std::int32_t language = 0;  // English
    std::int16_t endMode = 0;   // text output after checking
    std::int16_t imageState = 0;
    std::int16_t learningModeIndex = -1;
    char learningFile[kPathCapacity] = {};
    std::int16_t confidence = 500;
    std::uint8_t font[60] = {};  // a LOGFONTA record; nothing in the library changes it
    bool initialised = false;
};
ServerParameters parameters;

template <typename Function>
Function entry(WORD ordinal) {
    return reinterpret_cast<Function>(binding.entries[ordinal]);
}

bool fileOpensForReading(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

int setServerParameters(HWND window) {
    const auto setParam = entry<SetParam>(kSetParamOrdinal);
    if (setParam == nullptr) return -1;
    return setParam(window, &parameters.language, &parameters.learningModeIndex, &parameters.endMode,
                    &parameters.imageState, parameters.learningFile, &parameters.confidence);
}

// Marks the server initialised only once it really was, so that a server
// bound later still gets its initialisation.
int initialiseServer(HWND window, const char* learningFolder, const char* workFolder) {
    if (const auto setFont = entry<SetFont>(kSetFontOrdinal)) setFont(parameters.font);
    if (const auto setConfidence = entry<SetConfidence>(kSetConfidenceOrdinal)) setConfidence(parameters.confidence);
    const auto init = entry<InitServer>(kInitServerOrdinal);
    if (init == nullptr) return -1;
    parameters.initialised = true;
    return init(window, parameters.language, 0, parameters.endMode, parameters.imageState, learningFolder, workFolder);
}

}  // namespace

int bindMultilingualServer() {
    char path[kPathCapacity];
    std::snprintf(path, sizeof path, "%s", kMultilingualServerFileName);
    if (!prependModuleFolder(libraryModule(), path, sizeof path)) return 0;
    return bindMultilingualServerFile(path);
}

int bindMultilingualServerFile(const char* path) {
    if (binding.module == nullptr) {
        if (path == nullptr || path[0] != '/' || !fileOpensForReading(path)) return 0;
        binding.module = LoadLibraryA(path);
        if (binding.module == nullptr) return 0;
    }
    for (WORD ordinal = kFirstRequired; ordinal <= kLastRequired; ++ordinal) {
        binding.entries[ordinal] = GetProcAddress(binding.module, MAKEINTRESOURCE(ordinal));
        if (binding.entries[ordinal] == nullptr) return 0;
    }
    for (WORD ordinal = kFirstOptional; ordinal <= kLastOptional; ++ordinal) {
        binding.entries[ordinal] = GetProcAddress(binding.module, MAKEINTRESOURCE(ordinal));
    }
    binding.setImage = GetProcAddress(binding.module, MAKEINTRESOURCE(kSetImageOrdinal));
    return binding.setImage != nullptr ? 1 : 0;
}

int unbindMultilingualServer(int) {
    binding = Binding{};
    return 0;
}

HMODULE multilingualServerModule() { return binding.module; }

int initMultilingualServerOnce(HWND window, const char*, const char* learningFolder, const char* workFolder) {
    // The parameters go over on every call: the server's dialog may have
    // changed its own copy since.
    const int result = setServerParameters(nullptr);
    if (parameters.initialised) return result;
    return initialiseServer(window, learningFolder, workFolder);
}

}  // namespace ostrane
