/*
 * Builds a file name from the first non-ruby line of the first block with the given area number,
 * and returns an empty string when there is no such block or line.
 */
#include "output/area_file_name.h"

#include <algorithm>
#include <string_view>

#include "output/code_page_edge.h"  // for ToUtf8

namespace varnel::writers {

namespace {

constexpr std::u16string_view kNotInFileNames = u"\\/:*?\"<>|";

}  // namespace

std::string FileNameFromAreaText(const document::PageResult& page, int area) {
    const auto block = std::find_if(page.blocks.begin(), page.blocks.end(),
                                    [area](const document::TextBlock& b) { return b.areaNumber == area; });
    if (block == page.blocks.end()) return {};
    const auto line = std::find_if(block->lines.begin(), block->lines.end(),
                                   [](const auto& l) { return !l.empty() && !l.front().ruby; });
    if (line == block->lines.end()) return {};
    std::string name;
    std::size_t characters = 0;
    for (const document::ResultChar& c : *line) {
        if (c.followsBreak) break;
        // Skipped characters count toward neither limit.
        if (c.text.size() == 1 && kNotInFileNames.find(c.text.front()) != std::u16string_view::npos) continue;
        const std::string character = ToUtf8(c.text);
        // Both limits are tested before appending, so no UTF-8 sequence is split: 80 three-byte
        // characters fill the 240 bytes exactly, and the 81st ends the name.
        if (characters + 1 > kMaxAreaNameCharacters || name.size() + character.size() > kMaxAreaNameBytes) break;
        name += character;
        ++characters;
    }
    return name;
}

}  // namespace varnel::writers
