// The replace list file: read as the text window's replace-all by list and
// the automation's ReplaceText do. No pair may carry a control byte (other
// than the tab) into the page text, and every text is cut to its length.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/replace_list_file.h"
#include "fuzz_input.h"

namespace {

bool clean(const std::string& text) {
    return text.size() <= varnel::kReplaceTextBytes && std::none_of(text.begin(), text.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return (byte < 0x20 && byte != '\t') || byte == 0x7F;
           });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnel;
    const std::string path = fuzz::scratchFolder() + "/replace.lst";
    if (!fuzz::writeFile(path, data, size)) return 0;
    std::vector<ReplacePair> pairs;
    const int count = ReadReplaceList(path, kDefaultReplaceListLimit, pairs);
    if (count > kDefaultReplaceListLimit || count != static_cast<int>(pairs.size())) std::abort();
    for (const ReplacePair& pair : pairs)
        if (pair.search.empty() || !clean(pair.search) || !clean(pair.replace)) std::abort();
    return 0;
}
