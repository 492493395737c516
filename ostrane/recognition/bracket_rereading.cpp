/*
 * Gives badly read text between brackets a second reading and keeps whichever reading scores
 * better. For each line of a field, rereadLine finds a bracket pair and takes the mean score
 * inside it; relayoutAndRecognizeRect then reads the enclosed rectangle into a separate
 * LayoutResult, and collectLineChars gathers the new records to put between the brackets. Lists
 * are circular with a head record, so a search that arrives back at the head has found nothing.
 * After a successful reading the fields in the LayoutResult must be freed on each way out of
 * rereadLine.
 */
#include "recognition/bracket_rereading.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "cpict_info.h"
#include "fld.h"
#include "fld_line.h"
#include "idrava_image.h"  // for MICopyCPictToCPict, ClearCPictInfo
#include "layout/driver/driver_layout.h"  // for layoutUserFlds
#include "layout_result.h"
#include "recg.h"
#include "recognition/char_measures.h"  // for getMeanRecogScore
#include "recognition/rdriver.h"        // for recognizeFldTree
#include "records/circular_list.h"
#include "records/layout_lists.h"
#include "records/rect.h"
#include "records/ruled_line.h"
#include "records/status.h"

namespace ostrane {

namespace {

// A character is trusted as a bracket up to this score (lower is better).
constexpr std::int16_t kUsableScore = 800;
// The inside of a bracket pair is read again above this mean score.
constexpr int kPoorMeanScore = 1300;
constexpr std::uint16_t kFullWidthBlank = 0x8140;
// The symbol row of Shift-JIS, and stroke-like characters that read as well
// from any stroke: none of them tell how well text was read.
constexpr std::uint16_t kSymbolRowFirst = 0x8140, kSymbolRowLast = 0x81FF;
constexpr std::array<std::uint16_t, 5> kStrokeLike = {0x815B, 0x8250, 0x8268, 0x828C, 0x88EA};

// The first two codes stand in the closing table as well, so the same character can open and close
// a pair. The search for the closing one starts after the opening one, so a character is not
// paired with itself.
constexpr std::array<std::uint16_t, 11> kOpening = {0x8161, 0x8162, 0x8169, 0x816B, 0x816D, 0x816F,
                                                    0x8171, 0x8173, 0x8175, 0x8177, 0x8179};
constexpr std::array<std::uint16_t, 11> kClosing = {0x8161, 0x8162, 0x816A, 0x816C, 0x816E, 0x8170,
                                                    0x8172, 0x8174, 0x8176, 0x8178, 0x817A};

template <std::size_t N>
bool isOneOf(std::uint16_t code, const std::array<std::uint16_t, N>& codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// candCount is tested first because codes and scores tell nothing without a candidate. A score of
// 800 still passes, 801 does not.
bool isUsable(const Recg& r) {
    return r.candCount != 0 && r.codes[0] != kFullWidthBlank && r.scores[0] <= kUsableScore;
}

// Brackets lie in the symbol row, so a nested pair does not affect the mean; nor does a character
// whose score is 0.
bool counts(const Recg& r) {
    const std::uint16_t code = r.codes[0];
    return r.candCount != 0 && r.scores[0] != 0 && (code < kSymbolRowFirst || code > kSymbolRowLast) &&
           !isOneOf(code, kStrokeLike);
}

// Mean first score of the counting characters strictly between open and
// close; 0 when none counts.
int meanBetween(const Recg* open, const Recg* close) {
    long long sum = 0;
    int n = 0;
    for (const Recg* r = open->next; r != close; r = r->next) {
        if (!counts(*r)) continue;
        sum += r->scores[0];
        ++n;
    }
    // The division drops the fraction: scores 1200 and 1401 give 1300, which is not above
    // kPoorMeanScore, so such a pair is left alone.
    return n == 0 ? 0 : static_cast<int>(sum / n);
}

// Needs at least one box between the two, as the first one seeds the rectangle. rereadLine ensures
// this: a mean above 1300 means that something was counted.
LayoutRect boxesBetween(const Recg* open, const Recg* close) {
    LayoutRect r{open->next->left, open->next->top, open->next->right, open->next->bottom};
    for (const Recg* c = open->next; c != close; c = c->next) {
        r.left = std::min(r.left, c->left);
        r.top = std::min(r.top, c->top);
        r.right = std::max(r.right, c->right);
        r.bottom = std::max(r.bottom, c->bottom);
    }
    return r;
}

// Outcome of one line.
enum class LineOutcome { kNext, kEndField, kFailed };

// Reads the inside of the line's first bracket pair again; *status carries
// a failure's result.
LineOutcome rereadLine(FldLine& line, const CPICT_INFO* image, const FldAttr& attributes, const CPICT_INFO* altImage,
                       int* status) {
    Recg* chars = line.chars;
    Recg* open = chars->next;
    while (open != chars && !(isUsable(*open) && isOneOf(open->codes[0], kOpening))) open = open->next;
    // An opening bracket at the end of the line has nothing after it to close it.
    if (open == chars || open->next == chars) return LineOutcome::kNext;
    Recg* close = open->next;
    while (close != chars && !(isUsable(*close) && isOneOf(close->codes[0], kClosing))) close = close->next;
    if (close == chars) return LineOutcome::kNext;
    const int oldMean = meanBetween(open, close);
    if (oldMean <= kPoorMeanScore) return LineOutcome::kNext;  // also when nothing counts
    LayoutResult result{};
    *status = relayoutAndRecognizeRect(result, boxesBetween(open, close), image, attributes, altImage);
    if (*status < 1) return LineOutcome::kFailed;
    if (list::isEmpty(result.blockFlds)) {
        freeFldList(&result.blockFlds);
        return LineOutcome::kNext;
    }
    // A new reading in which nothing counts (mean 0) tells nothing: it does not win.
    const int newMean = getMeanRecogScore(result.blockFlds);
    // Lower is better, so an equal mean keeps the old characters.
    if (newMean == 0 || newMean >= oldMean) {
        freeFldList(&result.blockFlds);
        return LineOutcome::kNext;
    }
    Recg* fresh = nullptr;
    *status = collectLineChars(result.blockFlds, &fresh);
    // The new records have moved to fresh by now, so the fields can go before the old characters
    // are replaced.
    freeFldList(&result.blockFlds);
    if (list::isEmpty(fresh)) {
        freeRecgList(&fresh);
        // An empty harvest without an allocation failure ends the work on the whole field, with
        // success, and not just on this line.
        return *status == kOutOfMemory ? LineOutcome::kFailed : LineOutcome::kEndField;
    }
    // The list may hold part of the new characters here. It is dropped whole, and the line keeps
    // its old ones.
    if (*status == kOutOfMemory) {
        freeRecgList(&fresh);
        return LineOutcome::kFailed;
    }
    // r is gone after the call, so the loop goes on from the record that freeRecgBp returns. Both
    // brackets stay in place and serve as borders for the splice.
    for (Recg* r = open->next; r != close;) r = freeRecgBp(r)->next;
    list::spliceBefore(close, fresh);
    freeRecgList(&fresh);
    return LineOutcome::kNext;
}

}  // namespace

// On failure the records moved so far stay in *chars, and the caller has to free them. A null
// field list counts as success and leaves *chars as it was.
int collectLineChars(Fld* fields, Recg** chars) {
    if (fields == nullptr) return kSuccess;
    for (Fld* f = fields->next; f != fields; f = f->next) {
        if (f->lines == nullptr) continue;
        for (FldLine* line = f->lines->next; line != f->lines; line = line->next) {
            if (line->chars == nullptr) continue;
            if (addRecgList(&line->chars, chars) != kSuccess) return kOutOfMemory;
            freeRecgList(&line->text);
        }
    }
    return kSuccess;
}

int relayoutAndRecognizeRect(LayoutResult& result, const LayoutRect& rect, const CPICT_INFO* image,
                             const FldAttr& attributes, const CPICT_INFO* altImage) {
    // Releases what result holds, so a new result must be initialised before it is passed in.
    freeLayoutResult(result);
    Fld* area = createFld(&result.inputFlds);
    if (area == nullptr) return kOutOfMemory;
    area->left = rect.left, area->top = rect.top, area->right = rect.right, area->bottom = rect.bottom;
    // The caller's attributes go in first; copied later they would wipe out the settings below.
    area->attr = attributes;
    area->attr.areaType = kAreaText;
    area->attr.removeUnreadable = 0;
    area->attr.smallFieldCheck = 0;
    area->attr.directionFlag = 1;
    // Layout erases noise from the image it reads: it reads a copy, so that
    // the page the rest of the recognition reads stays as it was.
    CPICT_INFO page{}, closed{}, reduced{};
    if (MICopyCPictToCPict(image, &page) != kSuccess ||
        (altImage != nullptr && altImage->bits != nullptr && MICopyCPictToCPict(altImage, &closed) != kSuccess)) {
        ClearCPictInfo(&page);
        freeLayoutResult(result);
        return kOutOfMemory;
    }
    const RuledLineSet noRules{};
    // The same copy fills the first two places. The third is null when there is no alternative
    // image or it has no bits.
    const LayoutImages images{&page, &page, closed.bits != nullptr ? &closed : nullptr, &reduced};
    const int status = layoutUserFlds(result, images, &noRules, kLayoutFull);
    // The layout may leave a bitmap here that this function owns; free accepts null when it did
    // not.
    std::free(reduced.bits);
    ClearCPictInfo(&closed);
    freeFldList(&result.horzSeparators);
    freeFldList(&result.vertSeparators);
    freeFldList(&result.inputFlds);
    freeFldList(&result.erasedLines);
    // Just this status ends the work; with another one the recognition still runs on the blocks
    // that were found.
    if (status == kOutOfMemory) {
        ClearCPictInfo(&page);
        freeFldList(&result.blockFlds);
        return kOutOfMemory;
    }
    // Recognition reads the page copy as the layout left it, so the copy is cleared afterwards,
    // while altImage is the caller's own image.
    recognizeFldTree(result.blockFlds, &page, &result, kRecognizeWithoutScoring, altImage);
    ClearCPictInfo(&page);
    return kSuccess;
}

int rerecognizeBracketedText(Fld* field, const CPICT_INFO* image, const CPICT_INFO* altImage) {
    if (field == nullptr || (field->attr.classCode != kClassText && field->attr.classCode != kClassLineOrCell) ||
        field->lines == nullptr)
        return kSuccess;
    const FldAttr attributes = field->attr;
    for (FldLine* line = field->lines->next; line != field->lines; line = line->next) {
        // A pair with text between it takes at least three characters.
        if (list::count(line->chars) <= 2) continue;
        int status = kSuccess;
        switch (rereadLine(*line, image, attributes, altImage, &status)) {
        case LineOutcome::kNext: break;
        case LineOutcome::kEndField: return kSuccess;
        case LineOutcome::kFailed: return status;
        }
    }
    return kSuccess;
}

}  // namespace ostrane
