// Spaces between Latin letters and digits in Japanese text: a gap of about
// twice the usual letter gap, and clearly wider than the gap before it,
// separates two words.
#include <algorithm>
#include "records/rect.h"  // for widthOf, heightOf
#include <cstdint>
#include <vector>

#include "cpict_info.h"
#include "records/status.h"  // for kOutOfMemory
#include "fld_line.h"
#include "recg.h"
#include "recognition/horz_seg_params.h"  // for horzSegParams
#include "recognition/spaces_line.h"
#include "recognition/text_finish_records.h"

namespace ostrane {

namespace {

// One millimetre's fifth as the lowest word gap: dpi x 5 x 4 / 100 / 10.
constexpr double kMinWordGapPerDpi = 5.0 * 4.0 / 100.0 / 10.0;
// Letter gaps within this many pixels of their mean make the typical gap.
constexpr double kLetterGapBand = 4;
constexpr int kMinGapUnit = 5;
constexpr double kGapUnitFactor = 1.4;

bool isLetter(std::uint16_t c) { return c >= 0x8260 && c <= 0x829A; }
bool isDigit(std::uint16_t c) { return c >= 0x824F && c <= 0x8258; }
// 、 。 ， ． may end a word before a letter.
bool isPunctuation(std::uint16_t c) { return c >= 0x8141 && c <= 0x8144; }

bool qualifies(std::uint16_t c, std::uint16_t n) {
    return ((isLetter(c) || isPunctuation(c)) && isLetter(n)) || (isLetter(c) && isDigit(n)) ||
           (isDigit(c) && isLetter(n));
}

int wordGapThreshold(const FldLine& line, int resolution) {
    const int w = lineCharWidth(line), g = lineCharGap(line);
    const int lo =
        std::max(w * horzSegParams[hSegWordGapLeastPercent] / 100, static_cast<int>(resolution * kMinWordGapPerDpi));
    const int hi = w * horzSegParams[hSegWordGapMostPercent] / 100;
    std::vector<int> gaps;
    for (const Recg* r = line.chars->next; r->next != line.chars; r = r->next)
        if (isLetter(r->codes[0]) && isLetter(r->next->codes[0])) gaps.push_back(r->next->left - r->right + 1);
    int t = 0;
    if (gaps.empty()) {
        t = std::min(std::max(g * horzSegParams[hSegWordGapFallbackPercent] / 100, lo), hi);
    } else {
        double sum = 0;
        for (int gap : gaps) sum += gap;
        const double m = sum / static_cast<double>(gaps.size());
        double bandSum = 0;
        int bandCount = 0;
        for (int gap : gaps)
            if (gap >= m - kLetterGapBand && gap <= m + kLetterGapBand) bandSum += gap, ++bandCount;
        t = static_cast<int>(2 * (bandCount > 0 ? bandSum / bandCount : m) + 0.5);
    }
    const int k = std::max(kMinGapUnit, std::min(g, static_cast<int>(w / 7.0 + 0.5)));
    return std::max(t, static_cast<int>(k * kGapUnitFactor + 0.5));
}

}  // namespace

int insertAlnumSpaces(const CPICT_INFO* image, FldLine* line, int) {
    if (line->chars == nullptr || line->chars->next == line->chars) return 1;
    const int threshold = wordGapThreshold(*line, image != nullptr ? image->xDpi : 0);
    const int quarter = heightOf(*line) / 4;
    std::vector<Recg*> records;
    for (Recg* r = line->chars->next; r != line->chars; r = r->next) records.push_back(r);
    bool firstPair = true, previousGotSpace = false;
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        Recg* c = records[i];
        Recg* n = records[i + 1];
        if (!qualifies(c->codes[0], n->codes[0])) {
            previousGotSpace = false;
            continue;
        }
        const int u = n->left - c->right + 1;
        const int before = firstPair ? u : c->left - c->prev->right + 1;
        firstPair = false;
        const bool wide = u >= threshold && (previousGotSpace || u >= 2 * before) && c->right + 1 < n->left - 1;
        if (wide &&
            insertSpaceBefore(n, c->right + 1, line->top + quarter, n->left - 1, line->bottom - quarter) == nullptr)
            return kOutOfMemory;
        previousGotSpace = wide;
    }
    return 1;
}

}  // namespace ostrane
