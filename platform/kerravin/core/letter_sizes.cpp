#include "letter_sizes.h"

#include <algorithm>
#include <string_view>

namespace engine {
namespace {

// Small letters that reach neither above the x-height nor below the
// baseline: their ink heights give the line's x-height.
constexpr std::u32string_view kXHeightLetters = U"acemnorsuvwxz";
// Letters whose capital is their small form enlarged.
constexpr std::u32string_view kSizeOnlyLetters = U"oscvwxz";
// Fewest small letters from which an x-height is measured.
constexpr std::size_t kFewestMeasures = 3;
// A capital stands about 1.4 to 1.5 x-heights tall: a letter shorter than
// the midpoint is small.
constexpr double kSmallLetterLimit = 1.2;

char32_t smallForm(char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; }
char32_t capitalForm(char32_t c) { return c >= U'a' && c <= U'z' ? c - (U'a' - U'A') : c; }

// Height of the ink in the symbol's columns between the line's top and bottom.
int inkHeight(const CPICT_INFO& page, const BoxRect& line, const BoxRect& symbol) {
    const InkImage ink = cropInk(page, {symbol.left, line.top, symbol.right, line.bottom});
    const BoxRect bounds = inkBounds(ink);
    return bounds.isEmpty() ? 0 : bounds.height();
}

bool isOneLetterWord(const std::vector<LineSymbol>& symbols, std::size_t i) {
    return symbols[i].startsWord && (i + 1 == symbols.size() || symbols[i + 1].startsWord);
}

}  // namespace

void settleLetterSizes(const CPICT_INFO& page, const BoxRect& line, std::vector<LineSymbol>& symbols) {
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const char32_t c = symbols[i].character;
        if (isOneLetterWord(symbols, i) && (c == U'0' || kSizeOnlyLetters.find(smallForm(c)) != std::u32string_view::npos))
            candidates.push_back(i);
    }
    if (candidates.empty()) return;
    std::vector<int> heights;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const bool candidate = std::find(candidates.begin(), candidates.end(), i) != candidates.end();
        if (!candidate && kXHeightLetters.find(symbols[i].character) != std::u32string_view::npos)
            if (const int height = inkHeight(page, line, symbols[i].box); height > 0) heights.push_back(height);
    }
    if (heights.size() < kFewestMeasures) return;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const double xHeight = heights[heights.size() / 2];
    for (std::size_t i : candidates) {
        char32_t& c = symbols[i].character;
        const bool small = inkHeight(page, line, symbols[i].box) < kSmallLetterLimit * xHeight;
        if (c == U'0' || c == U'O')
            c = small ? U'o' : c;
        else if (c != U'o')
            c = small ? smallForm(c) : capitalForm(c);
    }
}

}  // namespace engine
