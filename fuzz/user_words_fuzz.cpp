// The user word lists: a word registered and taken out again in each. The
// lists keep every line they do not know byte for byte, whatever its
// encoding.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "recognition/user_words.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The non-empty lines up to their line feeds.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnel::recognition;
    const std::string folder = fuzz::scratchFolder();
    const std::string japanese = folder + "/Udic", english = folder + "/Uedic";
    if (!fuzz::writeFile(japanese, data, size) || !fuzz::writeFile(english, data, size)) return 0;
    const std::vector<std::string> before = linesOf(std::string(reinterpret_cast<const char*>(data), size));
    UserWordDictionary words(japanese, english, folder + "/Udic.dic", folder + "/Uedic.dic");
    JapaneseWord entry;
    entry.word = u"試験語";
    entry.reading = u"しけんご";
    entry.partOfSpeech = PartOfSpeech::kNoun;
    words.addJapanese(entry);
    words.addEnglish("fuzzword");
    for (const std::string& path : {japanese, english}) {
        const std::vector<std::string> after = linesOf(readAll(path));
        for (const std::string& line : before)
            if (std::find(after.begin(), after.end(), line) == after.end()) std::abort();
    }
    words.removeJapanese(entry, false);
    words.removeEnglish("fuzzword");
    return 0;
}
