// Whether an area is Latin script: a sample of character-sized boxes is read
// one by one and the answers are tallied by script.
#include <algorithm>
#include <cstdint>

#include "fld_attr.h"
#include "layout/area_measure.h"
#include "layout/driver/driver_services.h"  // for recognitionServices, BoxCandidates
#include "layout/layout_context.h"
#include "records/outline.h"

namespace ostrane {

namespace {

// A box qualifies between these shares of the character size, percent.
struct SampleBounds {
    int lowerPercent;
    int upperPercent;
    int minWidthPerHeight;   // width * 100 >= height * this
    int maxHeightPerWidth;   // height * 100 <= width * this
    int maxReads;            // boxes read at most; 0: every qualifying box
    // A box the Japanese engine cannot read counts as Latin when the
    // engine for Latin script reads it.
    bool latinEngineReads;
};
constexpr SampleBounds kFirstPass{90, 250, 90, 120, 0, false};
constexpr SampleBounds kLoosePass{80, 250, 80, 125, 0, false};
// Latin letters are narrower and lower than the area's character size
// (which their widest letters and pairs set): an area of many components
// of which hardly any is a square character is sampled once more at the
// size of single letters, half the character size and up, any shape from
// a narrow letter to a wide one. Japanese text answers the first pass.
constexpr SampleBounds kLetterPass{50, 250, 30, 250, 300, true};
// The loose pass runs on areas of more components than this that gave fewer answers.
constexpr int kLoosePassMinComponents = 200;
constexpr int kLoosePassMaxAnswers = 30;
// An answer counts with a first score up to this (lower is better) ...
constexpr std::int16_t kMaxCountedScore = 1300;
// ... and a close second Latin candidate makes it Latin up to this score.
constexpr std::int16_t kMaxSecondLatinScore = 799;
// The first candidate's byte that marks an unusable answer.
constexpr std::uint8_t kUnusableCandidate = 1;
// Latin when more answers than this, and at least this share of Latin letters and digits.
constexpr int kMinAnswers = 4;
constexpr double kMinLatinShare = 0.8;
// Single boxes are read with mixing grade 2 and no restriction of character kinds.
constexpr std::uint8_t kProbeMixingGrade = 2;

// Shift-JIS ranges of the answers.
bool inRange(std::uint16_t c, std::uint16_t first, std::uint16_t last) { return c >= first && c <= last; }
bool isSymbol(std::uint16_t c) { return inRange(c, 0x8140, 0x81FF); }
// Full-width 0, O and o look alike in every script.
bool isRoundLetter(std::uint16_t c) { return c == 0x824F || c == 0x826E || c == 0x828F; }
bool isFullWidthLatin(std::uint16_t c) {
    return inRange(c, 0x8260, 0x826D) || inRange(c, 0x826F, 0x828E) || inRange(c, 0x8290, 0x829A);
}
bool isFullWidthLatinOrRound(std::uint16_t c) { return inRange(c, 0x8260, 0x829A); }
bool isDigit(std::uint16_t c) { return inRange(c, 0x824F, 0x8258); }
bool isJapanese(std::uint16_t c) {
    return inRange(c, 0x889F, 0x9872) || inRange(c, 0x989F, 0xEA9E) || inRange(c, 0x829F, 0x82F1) ||
           inRange(c, 0x8340, 0x8394);
}

struct Tally {
    int japanese = 0;
    int digits = 0;
    int latin = 0;
    int answers() const { return japanese + digits + latin; }

    static bool counted(const BoxCandidates& read) {
        return read.count > 0 && read.scores[0] <= kMaxCountedScore && read.firstByte != kUnusableCandidate;
    }

    void add(const BoxCandidates& read) {
        if (!counted(read)) return;
        const std::uint16_t c = read.codes[0];
        if (isSymbol(c) || isRoundLetter(c)) return;
        if (isFullWidthLatin(c) ||
            (read.count > 1 && isFullWidthLatinOrRound(read.codes[1]) && read.scores[1] <= kMaxSecondLatinScore)) {
            ++latin;
        } else if (isDigit(c)) {
            ++digits;
        } else if (isJapanese(c)) {
            ++japanese;
        }
    }
};

bool qualifies(const Outline& box, const LayoutContext& context, const SampleBounds& b) {
    const int w = widthOf(box);
    const int h = heightOf(box);
    const int wMax = std::min(context.charWidth * b.upperPercent / 100, widthOf(context.areaRect));
    const int hMax = std::min(context.charHeight * b.upperPercent / 100, heightOf(context.areaRect));
    return context.charWidth * b.lowerPercent / 100 < w && w < wMax && context.charHeight * b.lowerPercent / 100 < h &&
           h < hMax && w * 100 >= h * b.minWidthPerHeight && h * 100 <= w * b.maxHeightPerWidth;
}

// Reads every qualifying box into the tally; false when a read fails.
bool readSample(const LayoutContext& context, const SampleBounds& bounds, Tally& tally, int* components) {
    const Outline* head = context.outlineLists[outlines];
    FldAttr attr = context.attr;
    attr.mixingGrade = kProbeMixingGrade;
    attr.charKinds[0] = 0;
    attr.charKinds[1] = 0;
    *components = 0;
    int reads = 0;
    for (const Outline* r = head->next; r != head; r = r->next) {
        ++*components;
        if (!qualifies(*r, context, bounds) || (bounds.maxReads > 0 && reads >= bounds.maxReads)) continue;
        ++reads;
        BoxCandidates read;
        if (recognitionServices.readSingleBoxCandidates(context.image, {r->left, r->top, r->right, r->bottom}, attr,
                                                        &read) < 1) {
            return false;
        }
        std::int16_t latinScore = 0;
        if (!Tally::counted(read) && bounds.latinEngineReads && recognitionServices.readSingleBox != nullptr &&
            recognitionServices.readSingleBox(context.image, {r->left, r->top, r->right, r->bottom}, attr, true,
                                              &latinScore) >= 1 && latinScore <= kMaxCountedScore) {
            ++tally.latin;
            continue;
        }
        tally.add(read);
    }
    return true;
}

}  // namespace

int probeLatinScript(LayoutContext& context) {
    const Outline* head = context.outlineLists[outlines];
    if (head == nullptr || countOutlines(head) < 2 || recognitionServices.readSingleBoxCandidates == nullptr) return 0;
    Tally tally;
    int components = 0;
    if (!readSample(context, kFirstPass, tally, &components)) return 0;
    if (tally.answers() < kLoosePassMaxAnswers && components > kLoosePassMinComponents) {
        tally = Tally{};
        if (!readSample(context, kLoosePass, tally, &components)) return 0;
    }
    if (tally.answers() <= kMinAnswers && components > kLoosePassMinComponents) {
        tally = Tally{};
        if (!readSample(context, kLetterPass, tally, &components)) return 0;
    }
    const int total = tally.answers();
    const double latinShare = total == 0 ? 0 : static_cast<double>(tally.digits + tally.latin) / total;
    return total > kMinAnswers && latinShare >= kMinLatinShare ? 1 : 0;
}

}  // namespace ostrane
