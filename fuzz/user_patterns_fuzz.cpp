// The user pattern dictionary, its current and its older forms: the file is
// opened as the dictionary (an older form is converted, its file kept
// aside), then saved again. Whatever the file holds, nothing the user had is
// lost: the bytes read are at the dictionary's path or at its kept copy's.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "recognition/user_patterns.h"

namespace {

std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnel::recognition;
    const std::string folder = fuzz::scratchFolder();
    // Named as the program names a kept older dictionary, the hardest case
    // for keeping the old file aside.
    const std::string path = folder + "/patterns.UPB";
    std::error_code error;
    std::filesystem::remove(OldDictionaryPath(path), error);
    if (!fuzz::writeFile(path, data, size)) return 0;
    const std::vector<std::uint8_t> given(data, data + size);
    UserPatternDictionary dictionary;
    const PatternFileResult result = dictionary.Load(path);
    if (readAll(path) != given && readAll(OldDictionaryPath(path)) != given) std::abort();
    if (result == PatternFileResult::kOk) dictionary.Save();
    return 0;
}
