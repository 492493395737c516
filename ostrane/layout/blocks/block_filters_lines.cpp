// Lines that are no text: dotted leaders, specks, thin rules and figures.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "layout/image/bitimage_rows.h"  // for bitrows::pixel
#include "records/status.h"           // for kSuccess, kOutOfMemory
#include "layout/pictures/block_area_kind.h"  // for classifyBlockArea, isPictureKind
#include "layout/blocks/block_filters.h"
#include "layout/blocks/block_output_refit.h"  // for refitBlocks
#include "layout/layout_context.h"      // for LayoutContext
#include "layout/layout_thresholds.h"   // for smallOutlineSize, smallBlockSize
#include "layout/lines/strings_area.h"        // for areaDpi, tenthsOfMillimetre, rectangle helpers

namespace ostrane {

namespace {

// Dotted lines are at most this many character heights high ...
constexpr int kDottedMaxHeightChars = 2;
// ... and hold more than this many tiny boxes per character pitch.
constexpr int kDotsPerPitch = 6;
// Lines narrower or lower than this are asked about, 0.1 mm.
constexpr double kThinLineTenths = 3;
// A line needs a box taller than this, 0.1 mm.
constexpr double kTallBoxTenths = 7;
// The edges of a page and the fold of a spread binarise into litter: specks
// and strokes at most half a character thin across, of any length, and
// nothing else. A flat one longer than one and a half characters (which no
// flat character but a dash is) marks the line as an edge stroke.
constexpr int kLitterThinPercent = 50;
constexpr int kLitterLongFlatPercent = 150;
// A page edge lying at a slant binarises into a long stroke whose box grows
// with the slope while the stroke stays thin, and the edges of stacked sheets
// into parallel thin strokes: a box longer than a character and at least
// twice as long as it is wide across is such a stroke when at most a tenth of
// its columns (rows, for an upright one) hold a black run longer than half a
// character across. A line of text, even one joined to its underline, has
// the stems of its characters across it; a character of flat strokes ("三",
// "表") is about as high as it is wide.
constexpr int kSlantedStrokeMinPercent = 100;
constexpr std::int64_t kSlantedStrokeAspect = 2;
constexpr int kSlantedStrokeThickPercent = 10;
// Thin pieces reaching over more than three characters along the line are no
// character broken by a faint print nor a page number of narrow digits: they
// are the grains of an edge.
constexpr int kBrokenRowMaxChars = 3;
// The stem of a character standing alone ("1", "l", "|") is printed at least
// 0.15 mm thick (half of a usual stem), in 0.1 mm; a stroke thinner on
// average is a sliver of an edge.
constexpr double kMinStemTenths = 1.5;
constexpr double kTenthsOfMillimetrePerInch = 254.0;
// A character is between half a character and one and a half characters
// long either way: a line of one stroke of that length may be a character
// standing alone ("1", "l", "I", "|", "-", "一", "ー").
constexpr int kCharacterMinPercent = 50;
constexpr int kCharacterMaxPercent = 150;
// Litter lies clear of the text: no text line comes within one character of
// it (ruby stands closer to its line, and so do accents and punctuation). A
// line holding a long flat stroke needs only to overlap no text line: the
// top or bottom edge of a page passes close by the page number.
constexpr int kLitterClearanceChars = 1;
// Marks of print in a row: at least three, each at most twice as long as
// wide, their centres within a quarter of a character across the row.
constexpr std::size_t kMarkRowMinCount = 3;
constexpr std::int64_t kMarkMaxAspect = 2;
constexpr int kMarkCentreSpreadPercent = 25;

// Deletes every line of every block for which drop(line, &result) answers
// true, then refits the blocks. A result other than 1 ends the walk and is
// returned; the blocks are refitted all the same, so that no block keeps the
// rectangle of a deleted line.
template <class Drop>
int dropLines(Outline* head, Drop drop) {
    if (isEmptyList(head)) return kSuccess;
    int result = kSuccess;
    for (Outline* block = head->next; block != head && result == kSuccess; block = block->next) {
        Outline* lines = block->subOutlines;
        if (lines == nullptr) continue;
        for (Outline* line = lines->next; line != lines; line = line->next) {
            const bool dropIt = drop(*line, &result);
            if (result != kSuccess) break;
            if (dropIt) line = removeOutline(line);
        }
    }
    refitBlocks(head);
    return result;
}

int countTinyBoxes(const Outline& line, std::int32_t size) {
    if (line.subOutlines == nullptr) return 0;
    int n = 0;
    for (const Outline* box = line.subOutlines->next; box != line.subOutlines; box = box->next) {
        if (widthOf(*box) <= size && heightOf(*box) <= size) ++n;
    }
    return n;
}

bool hasBoxTallerThan(const Outline& line, std::int32_t height) {
    for (const Outline* box = line.subOutlines->next; box != line.subOutlines; box = box->next) {
        if (heightOf(*box) > height) return true;
    }
    return false;
}

bool isThin(std::int64_t extent, std::int64_t charExtent) {
    return extent * 100 <= charExtent * kLitterThinPercent;
}

bool isCharacterLong(std::int64_t extent, std::int64_t charExtent) {
    return extent * 100 >= charExtent * kCharacterMinPercent && extent * 100 <= charExtent * kCharacterMaxPercent;
}

// The longest run of black pixels across the box at position `at` along it
// (a column of a flat box, a row of an upright one).
std::int64_t longestRunAcross(const CPICT_INFO* image, const LayoutRect& box, bool flat, std::int32_t at) {
    std::int64_t longest = 0, run = 0;
    const std::int32_t from = flat ? box.top : box.left, to = flat ? box.bottom : box.right;
    for (std::int32_t across = from; across <= to; ++across) {
        const bool black = flat ? bitrows::pixel(image, at, across) : bitrows::pixel(image, across, at);
        run = black ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// Whether the box is one or more long thin strokes lying at a slant: longer
// than a character along (flat: across the page) and twice as long as across,
// and at most a tenth of its columns (rows) crossing a black run longer than
// half a character.
bool isSlantedStroke(const Outline& box, const LayoutContext& context, bool flat) {
    const CPICT_INFO* image = context.image;
    if (image == nullptr || image->bits == nullptr) return false;
    const std::int64_t along = flat ? widthOf(box) : heightOf(box);
    const std::int64_t charAlong = flat ? context.charWidth : context.charHeight;
    const std::int64_t charAcross = flat ? context.charHeight : context.charWidth;
    const std::int64_t across = flat ? heightOf(box) : widthOf(box);
    if (along * 100 <= charAlong * kSlantedStrokeMinPercent || along < across * kSlantedStrokeAspect) return false;
    LayoutRect clipped = rectOf(box);
    if (!bitrows::orderAndClip(&clipped, bitrows::lastColumn(image), image->height - 1)) return false;
    const std::int32_t first = flat ? clipped.left : clipped.top, last = flat ? clipped.right : clipped.bottom;
    std::int64_t thick = 0;
    for (std::int32_t at = first; at <= last; ++at)
        if (!isThin(longestRunAcross(image, clipped, flat, at), charAcross)) ++thick;
    return thick * 100 <= along * kSlantedStrokeThickPercent;
}

// Whether the stroke's mean thickness (its black pixels over its length) is
// at least a printed stem's.
bool isStemThick(const LayoutContext& context, const LayoutRect& stroke) {
    const CPICT_INFO* image = context.image;
    LayoutRect clipped = stroke;
    if (image == nullptr || image->bits == nullptr ||
        !bitrows::orderAndClip(&clipped, bitrows::lastColumn(image), image->height - 1))
        return true;
    std::int64_t black = 0;
    for (std::int32_t y = clipped.top; y <= clipped.bottom; ++y)
        for (std::int32_t x = clipped.left; x <= clipped.right; ++x) black += bitrows::pixel(image, x, y) ? 1 : 0;
    const double length = std::max(widthOf(stroke), heightOf(stroke));
    return static_cast<double>(black) >= length * areaDpi(context) * kMinStemTenths / kTenthsOfMillimetrePerInch;
}

// Whether the rectangle is a stroke of a character's length.
bool isLoneStroke(const LayoutRect& r, const LayoutContext& context) {
    const std::int64_t width = widthOf(r), height = heightOf(r);
    return (isThin(width, context.charWidth) && isCharacterLong(height, context.charHeight)) ||
           (isThin(height, context.charHeight) && isCharacterLong(width, context.charWidth));
}

// Whether the line's pieces other than specks are a row of at least three
// small marks of print ("* * *" between sections, a row of bullets): each
// thin both ways yet more than a speck, at most twice as long as it is wide,
// their centres on one line across the row. Litter of an edge or a fold is
// slivers and grains of no such order.
bool isRowOfMarks(const Outline& line, const LayoutContext& context) {
    std::vector<LayoutRect> marks;
    for (const Outline* box = line.subOutlines->next; box != line.subOutlines; box = box->next) {
        if (isSpeckSized(*box, context)) continue;
        const std::int64_t width = widthOf(*box), height = heightOf(*box);
        if (!isThin(width, context.charWidth) || !isThin(height, context.charHeight)) return false;
        if (std::max(width, height) > kMarkMaxAspect * std::min(width, height)) return false;
        marks.push_back(rectOf(*box));
    }
    if (marks.size() < kMarkRowMinCount) return false;
    const bool flatRow = widthOf(line) >= heightOf(line);
    const auto across = [&](const LayoutRect& r) { return flatRow ? r.top + r.bottom : r.left + r.right; };
    const auto [low, high] = std::minmax_element(marks.begin(), marks.end(),
                                                 [&](const LayoutRect& a, const LayoutRect& b) { return across(a) < across(b); });
    // Centres are compared doubled, as across() sums both edges.
    const std::int64_t charAcross = flatRow ? context.charHeight : context.charWidth;
    return (across(*high) - across(*low)) * 100 <= 2 * charAcross * kMarkCentreSpreadPercent;
}

enum class Litter { None, Specks, FlatStroke };

// Whether every box of the line is thin across one direction (a speck is
// thin across both): FlatStroke when one of them is a long flat stroke, else
// Specks unless what is left without the specks is a lone stroke or pieces
// of characters. Specks do not count there: dust sits beside a page number
// as often as beside the edge.
Litter litterOf(const Outline& line, const LayoutContext& context) {
    if (isEmptyList(line.subOutlines)) return Litter::None;
    const std::int64_t charWidth = context.charWidth, charHeight = context.charHeight;
    int strokes = 0;
    LayoutRect extent{};
    bool flatStroke = false;
    for (const Outline* box = line.subOutlines->next; box != line.subOutlines; box = box->next) {
        const std::int64_t width = widthOf(*box), height = heightOf(*box);
        const bool flat = isThin(height, charHeight) || isSlantedStroke(*box, context, true);
        if (!flat && !isThin(width, charWidth) && !isSlantedStroke(*box, context, false)) return Litter::None;
        flatStroke = flatStroke || (flat && width * 100 > charWidth * kLitterLongFlatPercent);
        if (isSpeckSized(*box, context)) continue;
        extent = strokes++ == 0 ? rectOf(*box) : unite(extent, *box);
    }
    if (flatStroke) return Litter::FlatStroke;
    if (strokes == 1 && isLoneStroke(extent, context) && isStemThick(context, extent)) return Litter::None;
    // Thin pieces that are together thick both ways and a character long
    // one way are a character broken up by a faint print, or a row of narrow
    // characters (the digits of a page number are half a character wide).
    const std::int64_t width = widthOf(extent), height = heightOf(extent);
    const bool shortRow = width <= charWidth * kBrokenRowMaxChars && height <= charHeight * kBrokenRowMaxChars;
    if (strokes > 0 && shortRow && !isThin(width, charWidth) && !isThin(height, charHeight) &&
        (isCharacterLong(width, charWidth) || isCharacterLong(height, charHeight)))
        return Litter::None;
    if (isRowOfMarks(line, context)) return Litter::None;
    return Litter::Specks;
}

}  // namespace

int dropEdgeLitterLines(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head) || context.charWidth <= 0 || context.charHeight <= 0) return kSuccess;
    std::vector<std::pair<Outline*, Litter>> litter;
    std::vector<const Outline*> text;
    for (Outline* block = head->next; block != head; block = block->next) {
        if (block->subOutlines == nullptr) continue;
        for (Outline* line = block->subOutlines->next; line != block->subOutlines; line = line->next) {
            const Litter kind = litterOf(*line, context);
            if (kind == Litter::None) text.push_back(line); else litter.emplace_back(line, kind);
        }
    }
    for (const auto& [line, kind] : litter) {
        const std::int32_t reachX = kind == Litter::Specks ? context.charWidth * kLitterClearanceChars : 0;
        const std::int32_t reachY = kind == Litter::Specks ? context.charHeight * kLitterClearanceChars : 0;
        const LayoutRect around{line->left - reachX, line->top - reachY, line->right + reachX, line->bottom + reachY};
        if (std::none_of(text.begin(), text.end(), [&](const Outline* t) { return overlaps(around, *t); }))
            removeOutline(line);
    }
    return refitBlocks(head);
}

int dropDottedLines(LayoutContext& context) {
    const std::int64_t maxHeight = std::int64_t{kDottedMaxHeightChars} * context.charHeight;
    const std::int64_t pitch = std::max<std::int64_t>(std::int64_t{context.gapH} + context.charWidth, 1);
    const std::int32_t tiny = layoutThresholds[smallOutlineSize];
    const std::int32_t speck = layoutThresholds[smallBlockSize];
    return dropLines(context.outlineLists[outlines], [&](const Outline& line, int*) {
        if (heightOf(line) > maxHeight) return false;
        const std::int64_t pitches = std::max<std::int64_t>(widthOf(line) / pitch, 1);
        if (countTinyBoxes(line, tiny) > kDotsPerPitch * pitches) return true;
        return heightOf(line) <= speck && std::int64_t{widthOf(line)} < 2 * std::int64_t{speck};
    });
}

int dropThinFigureLines(LayoutContext& context) {
    const std::int32_t thin = tenthsOfMillimetre(areaDpi(context), kThinLineTenths);
    return dropLines(context.outlineLists[outlines], [&](const Outline& line, int* result) {
        if (widthOf(line) >= thin && heightOf(line) >= thin) return false;
        std::int16_t kind = 0;
        *result = classifyBlockArea(context, rectOf(line), &kind);
        return isPictureKind(kind);
    });
}

int dropLinesWithoutTallBox(LayoutContext& context) {
    const std::int32_t tall = tenthsOfMillimetre(areaDpi(context), kTallBoxTenths);
    return dropLines(context.outlineLists[outlines], [&](const Outline& line, int*) {
        return line.subOutlines != nullptr && !hasBoxTallerThan(line, tall);
    });
}

}  // namespace ostrane
