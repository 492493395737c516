#include "word_spaces.h"

#include <climits>

namespace engine {
namespace {

// Codes that break a word over a line end: hyphen-minus, and the full-width
// minus, dash and hyphen of Shift-JIS.
constexpr std::uint16_t kWordBreakHyphens[] = {0x2D, 0x817C, 0x815C, 0x815D};

std::size_t wordOf(const BoxRect& character, const std::vector<BoxRect>& words) {
    const int centre = (character.left + character.right) / 2;
    std::size_t nearest = 0;
    int nearestDistance = INT_MAX;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const BoxRect& word = words[i];
        const int distance = centre < word.left ? word.left - centre : centre > word.right ? centre - word.right : 0;
        if (distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

}  // namespace

std::vector<std::size_t> wordStarts(const std::vector<BoxRect>& characters, const std::vector<BoxRect>& words) {
    std::vector<std::size_t> starts;
    if (words.size() < 2) return starts;
    std::size_t previous = characters.empty() ? 0 : wordOf(characters.front(), words);
    for (std::size_t i = 1; i < characters.size(); ++i) {
        const std::size_t word = wordOf(characters[i], words);
        // A character that strays back into an earlier word opens none.
        if (word > previous) {
            starts.push_back(i);
            previous = word;
        }
    }
    return starts;
}

bool endsParagraph(const LineShape& line, const LineShape& next, int left, int right) {
    // Indentation: more than half a line height, well beyond the side
    // bearings that make the lines of a block start unevenly.
    if (next.first.left - left > next.height / 2) return true;
    // A word space is about a quarter of the line height.
    const int room = right - line.last.right;
    return room > next.firstWord.width() + line.height / 4;
}

bool isWordBreakHyphen(std::uint16_t code) {
    for (std::uint16_t hyphen : kWordBreakHyphens)
        if (code == hyphen) return true;
    return false;
}

}  // namespace engine
