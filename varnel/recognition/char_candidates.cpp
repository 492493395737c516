// The candidates of one character box: the box read on its own by the
// Japanese or the Asian-language engine, for the candidate list and the
// pattern registration, and the ink bounds that tighten a box first.
#include <QString>
#include <algorithm>
#include <vector>

#include "base/vocabulary.h"  // for engine modes
#include "codepage.h"                         // for win::sjisToUtf8, win::utf8ToSjis
#include "idrava_image.h"                     // for InitCPictInfo, MakeSubPictImageFromPict, ClearCPictInfo
#include "idrava_transform.h"                 // for MIMakeRotatedImage
#include "kerravin.h"                         // for Rcg_RecognizeCharBits, Rcg_RecognizeCharBitsKind
#include "pemblor.h"                          // for getCodeStringFromPseudoCode
#include "recognition/recognition_library.h"
#include "recognition/recognize.h"
#include "sorvath.h"                          // for Gbk_RecognizeCharBits

namespace varnel::recognition {

namespace {

// Hiragana and katakana have no single-byte form worth offering.
constexpr std::uint16_t kKanaFirst = 0x82A0;
constexpr std::uint16_t kKanaLast = 0x8396;
// Codes below this are the engine's pseudo codes for single-byte characters.
constexpr std::uint16_t kDoubleByteCodes = 0x8000;
// A pseudo code's text longer than this is cut to kPseudoTextKept bytes and ".".
constexpr std::size_t kPseudoTextWhole = 9;
// A text of 12 bytes becomes its first 4 bytes and a full stop, while one of 9 bytes stays whole.
constexpr std::size_t kPseudoTextKept = 4;

// One bit per pixel, leftmost pixel in the highest bit, a set bit being ink: x = 10 tests mask
// 0x20 of byte 1. The caller keeps x inside the row.
bool inked(const std::uint8_t* row, int x) { return (row[x / 8] & (0x80 >> (x % 8))) != 0; }

// The single byte that a full-width character stands for under code page
// 932 (full-width ASCII and the ideographic space), or 0.
char singleByteEquivalent(std::uint16_t code) {
    // The code holds the lead byte high: 0x8260 becomes the bytes 82 60, full-width A.
    const char sjis[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    const std::u32string wide = QString::fromStdString(win::sjisToUtf8(std::string(sjis, 2))).toStdU32String();
    // A code that does not convert to exactly one character has no single-byte form.
    if (wide.size() != 1) return 0;
    const char32_t c = wide[0];
    if (c == U'\u3000') return ' ';
    // Full-width ASCII lies 0xFEE0 above plain ASCII: U+FF21 gives 0x41, "A".
    if (c >= U'\uFF01' && c <= U'\uFF5E') return static_cast<char>(c - 0xFEE0);
    return 0;
}

// Clears the whole slot and copies at most one byte less than its size, so the text stays
// terminated and a longer one is cut.
void putText(RecgCandidate& slot, const std::string& text) {
    std::fill(std::begin(slot.text), std::end(slot.text), '\0');
    std::copy_n(text.begin(), std::min(text.size(), sizeof slot.text - 1), slot.text);
}

}  // namespace

// Clips the box to the image, then moves its edges inwards to the ink. Returns 1 with the new box,
// or 0 with the box untouched when there are no bits, no overlap with the image or no ink.
int CRecognize::ShrinkToInk(const std::uint8_t* bits, int bytesPerRow, RECT& box, int width, int height) {
    if (bits == nullptr) return 0;
    const int left = std::max<int>(box.left, 0);
    const int right = std::min<int>(box.right, width - 1);
    const int top = std::max<int>(box.top, 0);
    const int bottom = std::min<int>(box.bottom, height - 1);
    if (left > right || top > bottom) return 0;
    const auto rowInked = [&](int y) {
        const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(y) * bytesPerRow;
        for (int x = left; x < right; ++x)
            if (inked(row, x)) return true;
        return false;
    };
    int first = top;
    while (first <= bottom && !rowInked(first)) ++first;
    if (first > bottom) return 0;
    // The first inked row is known by now, so the search upwards stops there at the latest.
    int last = bottom;
    while (last > first && !rowInked(last)) --last;
    const auto columnInked = [&](int x) {
        for (int y = first; y <= last; ++y)
            if (inked(bits + static_cast<std::ptrdiff_t>(y) * bytesPerRow, x)) return true;
        return false;
    };
    int firstColumn = left;
    while (firstColumn <= right && !columnInked(firstColumn)) ++firstColumn;
    if (firstColumn > right) return 0;
    int lastColumn = right;
    while (lastColumn > firstColumn && !columnInked(lastColumn)) --lastColumn;
    // The edges are the outermost inked rows and columns themselves: ink in columns 12 to 20 and
    // rows 5 to 9 gives 12, 5, 20, 9.
    box = {firstColumn, first, lastColumn, last};
    return 1;
}

// Returns the number of candidate texts written to the request. It gives 0 without a one-bit page
// image or when turning the box fails, and -1 when tightening finds no ink.
int CRecognize::RecognizeCharacter(CharacterRequest& request, int angle) {
    const CPICT_INFO* page = library_.layoutPageImage();
    if (page == nullptr || page->bits == nullptr || page->bitsPerPixel != 1) return 0;
    // Tightening works on this copy, so the caller's box keeps its edges.
    RECT box = request.box;
    if (request.tightenBox && ShrinkToInk(page->bits, page->bytesPerRow, box, page->width, page->height) == 0) return -1;

    const bool asian = request.engineMode == kAsianEngineMode;
    std::uint16_t codes[kCharacterCandidateCodes] = {};
    int count = 0;
    if (angle == 0) {
        // The width passed is that of the whole row with its padding, since the call takes no
        // separate row length: 13 bytes per row give 104.
        count = library_.recognizeCharacterBits(page->bits, page->bytesPerRow * 8, page->height, box, codes,
                                                request.charKinds, kCharacterCandidateCodes, asian);
    } else {
        // The box alone, turned upright, read as an image of its own.
        CPICT_INFO piece;
        InitCPictInfo(&piece);
        // The piece is turned only if it could be cut out, and -90 is passed as 270. Either
        // failure still releases the piece.
        if (MakeSubPictImageFromPict(page, &box, &piece) <= 0 ||
            MIMakeRotatedImage(&piece, angle == -90 ? 270 : angle) <= 0) {
            ClearCPictInfo(&piece);
            return 0;
        }
        // A half turn keeps the box's width and height; a quarter swaps them.
        const bool quarter = angle % 180 != 0;
        // A box 40 across and 60 down becomes 60 by 40 after a quarter turn, with its origin at 0,
        // 0.
        const LONG across = box.right - box.left;
        const LONG down = box.bottom - box.top;
        const RECT turned = {0, 0, quarter ? down : across, quarter ? across : down};
        count = library_.recognizeCharacterBits(piece.bits, piece.bytesPerRow * 8, piece.height, turned, codes,
                                                request.charKinds, kCharacterCandidateCodes, asian);
        // The codes are already in the local array, so the piece can go before they are used.
        ClearCPictInfo(&piece);
    }

    // A registered pattern of the same shape comes first.
    std::array<std::uint8_t, kPatternBytes> pattern{};
    // Patterns are compared for unturned boxes in Japanese mode, and an empty pattern set skips
    // the cutting.
    if (angle == 0 && request.engineMode == kJapaneseEngineMode && userPatterns_.count() > 0 &&
        CutPattern(page->bits, page->bytesPerRow, page->width, page->height, box, pattern) == PatternFileResult::kOk) {
        if (const std::uint16_t learned = userPatterns_.Match(pattern); learned != 0) {
            // Built apart so that no code is overwritten before it is read. With codes A, B, C a
            // learned B gives B, A, C; a learned code not among them goes in front, and the last
            // one drops out if the list is full.
            std::vector<std::uint16_t> ordered{learned};
            for (int i = 0; i < std::min(count, kCharacterCandidateCodes); ++i)
                if (codes[i] != learned && ordered.size() < kCharacterCandidateCodes) ordered.push_back(codes[i]);
            std::copy(ordered.begin(), ordered.end(), codes);
            count = static_cast<int>(ordered.size());
        }
    }

    // Counted apart from the codes, because one code can fill two slots.
    int texts = 0;
    for (int i = 0; i < std::min(count, kCharacterCandidateCodes); ++i) {
        const std::uint16_t code = codes[i];
        // Outside Japanese mode each code is written as its two bytes; in Japanese mode a code
        // below 0x8000 goes to the pseudo code branch instead.
        if (request.engineMode != kJapaneseEngineMode || code >= kDoubleByteCodes) {
            putText(request.candidates[texts++], {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
            // Japanese 0x8260 thus offers the full-width A and then a plain "A", while codes in
            // the kana range skip the conversion.
            const char single = request.engineMode == kJapaneseEngineMode && (code < kKanaFirst || code > kKanaLast)
                                    ? singleByteEquivalent(code)
                                    : '\0';
            if (single != '\0') putText(request.candidates[texts++], std::string(1, single));
        } else {
            std::string text = getCodeStringFromPseudoCode(code);
            if (text.size() > kPseudoTextWhole) text = text.substr(0, kPseudoTextKept) + ".";
            putText(request.candidates[texts++], text);
        }
    }
    return texts;
}

// A missing or unsuitable page image is reported as kOutsidePage, the same as a box that cannot
// lie on a page.
PatternFileResult CRecognize::CutPagePattern(const RECT& box, std::array<std::uint8_t, kPatternBytes>& out) {
    const CPICT_INFO* page = library_.layoutPageImage();
    if (page == nullptr || page->bits == nullptr || page->bitsPerPixel != 1) return PatternFileResult::kOutsidePage;
    return CutPattern(page->bits, page->bytesPerRow, page->width, page->height, box, out);
}

// Replaces recognised characters in place where their box matches a registered pattern, and
// returns how many really changed.
int CRecognize::ApplyUserPatterns(std::span<TextChar> text, std::span<const TextRect> rects) {
    if (userPatterns_.count() == 0) return 0;
    int changed = 0;
    std::array<std::uint8_t, kPatternBytes> pattern{};
    for (TextChar& record : text) {
        // Only the Japanese engine's characters: a negative index marks others.
        const int index = record.rectIndex;
        // Index 0 is skipped along with the negative ones, and so are single-byte control codes
        // below 0x20, which are not compared with patterns.
        if (index <= 0 || index >= static_cast<int>(rects.size()) || (record.leadByte == 0 && record.codeByte < 0x20))
            continue;
        const TextRect& r = rects[static_cast<std::size_t>(index)];
        if (CutPagePattern(RECT{r.left, r.top, r.right, r.bottom}, pattern) != PatternFileResult::kOk) continue;
        const std::uint16_t learned = userPatterns_.Match(pattern);
        // The two bytes are joined lead byte first, 0x82 and 0x60 to 0x8260, so a character that
        // already has the learned code is not counted.
        if (learned == 0 || learned == (record.leadByte << 8 | record.codeByte)) continue;
        record.leadByte = static_cast<std::uint8_t>(learned >> 8);
        record.codeByte = static_cast<std::uint8_t>(learned & 0xFF);
        ++changed;
    }
    return changed;
}

// Chooses the engine call: the Asian reader ignores kinds, and in the Japanese one kinds 0 means
// no restriction by character class. A library that is not open gives 0, as if nothing was read.
int OstraneLibrary::recognizeCharacterBits(const std::uint8_t* bits, int widthInBits, int height, const RECT& box,
                                           std::uint16_t* codes, int kinds, int limit, bool asian) {
    if (!isOpen()) return 0;
    if (asian) return Gbk_RecognizeCharBits(bits, widthInBits, height, &box, codes, limit);
    if (kinds != 0) return Rcg_RecognizeCharBitsKind(bits, widthInBits, height, &box, codes, kinds, limit);
    return Rcg_RecognizeCharBits(bits, widthInBits, height, &box, codes, limit);
}

}  // namespace varnel::recognition
