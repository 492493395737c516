// The exported functions: thin over the target choice and the size rules.
#include "pemblor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "char_kinds.h"     // for kindOfCode
#include "codepage.h"       // for win::sjisToUtf8, to tell codes with a character
#include "fld_line.h"       // for FldLine
#include "module.h"         // for VARNEL_ORDINAL_TABLE
#include "recg.h"           // for Recg
#include "recog_targets.h"  // for RecogTargets
#include "size_rules.h"     // for cellShareOf

// Callers bind these by name; the table numbers them in the header's order.
VARNEL_ORDINAL_TABLE({1, "SetCharspecFilename"}, {2, "SetSysCharspecFilename"}, {3, "setRecogCharKind"},
                     {4, "UpdateCharSpecTable"}, {5, "GetDefaultRcgCharSpec"}, {6, "isRecogTargetCode"},
                     {7, "isRecogTargetRestricted"}, {8, "pemblorKindOfCode"}, {9, "getStdWidth"}, {10, "getStdHeight"},
                     {11, "isStableSizeChar"}, {12, "chkCharSize"}, {13, "chkCharHSize"}, {14, "chkCharVSize"},
                     {15, "isHorizontalRadical"}, {16, "setcode2cand"}, {17, "getCodeStringFromPseudoCode"});

namespace {

constexpr std::size_t kMaxPath = 259;

// Line measures among FldLine::lineValues, as the segmentation keeps them.
constexpr int kLineCharWidth = 1;
constexpr int kLineCharHeight = 2;

// The limit leaves out the terminator. A null or longer path is refused before RecogTargets sees
// it, so the setters return 0 and change nothing.
bool validPath(const char* path) { return path && std::strlen(path) <= kMaxPath; }

// Scales a measured size up to that of the full cell: 20 pixels at a share of 0.5 give 40. The
// lower bound of 0.05 prevents division by zero and limits the enlargement to twentyfold.
int standardSize(int size, float share) {
    return static_cast<int>(std::lround(size / std::max(share, 0.05f)));
}

// The tolerance is a percentage, kept in integers by multiplying instead of dividing. With
// reference 40 and tolerance 10, a standard size of 44 fits (400 <= 400) and 45 does not (500 >
// 400).
bool fitsWithin(int standard, int reference, int tolerance) {
    return std::abs(standard - reference) * 100 <= reference * tolerance;
}

// Bounds the size only from above: with reference 40 and tolerance 10, anything up to 44 passes,
// however small.
bool notLarger(int size, int reference, int tolerance) { return size * 100 <= reference * (100 + tolerance); }

// Checks the box's first code across (width) and/or along (height) the cell.
int checkSize(const Recg* box, const FldLine* line, int tolerance, bool width, bool height) {
    if (!box || !line || box->candCount < 1) return 0;
    const int cellWidth = line->lineValues[kLineCharWidth], cellHeight = line->lineValues[kLineCharHeight];
    // The box edges are inclusive, hence the + 1: left 10 and right 29 make a width of 20.
    const int boxWidth = box->right - box->left + 1, boxHeight = box->bottom - box->top + 1;
    const pemblor::CellShare share = pemblor::cellShareOf(box->codes[0]);
    bool fits = true;
    // A cell measure of zero or less skips its check, so a line without measures rejects nothing.
    // Characters without a stable size get only the upper bound, as their box cannot be scaled to
    // a cell reliably.
    if (width && cellWidth > 0)
        fits &= share.stable ? fitsWithin(standardSize(boxWidth, share.width), cellWidth, tolerance)
                             : notLarger(boxWidth, cellWidth, tolerance);
    if (height && cellHeight > 0)
        fits &= share.stable ? fitsWithin(standardSize(boxHeight, share.height), cellHeight, tolerance)
                             : notLarger(boxHeight, cellHeight, tolerance);
    return fits ? 1 : 0;
}

}  // namespace

extern "C" {

int SetCharspecFilename(const char* path) {
    if (!validPath(path)) return 0;
    pemblor::RecogTargets::instance().setUserIndexPath(path);
    return 1;
}

int SetSysCharspecFilename(const char* path) {
    if (!validPath(path)) return 0;
    pemblor::RecogTargets::instance().setSystemTablePath(path);
    return 1;
}

int setRecogCharKind(std::int16_t kinds, std::int16_t tableNumber) {
    return pemblor::RecogTargets::instance().select(kinds, tableNumber);
}

int UpdateCharSpecTable(std::int16_t tableNumber) { return pemblor::RecogTargets::instance().reload(tableNumber); }

// Fills one byte per code, entry i standing for 0x8140 + i. Entry 0 is the space and becomes 0;
// 0xEAA4 is entry 26980, and entries after it are 0.
int GetDefaultRcgCharSpec(std::uint8_t* buffer, int size) {
    if (!buffer || size < 1) return 0;
    for (int i = 0; i < size; ++i) {
        const int code = 0x8140 + i;
        // Shift-JIS puts the lead byte first, so the code is split high byte before low.
        const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        // A target is a character of the code page other than the space.
        const std::string text = code > 0xFFFF ? std::string() : win::sjisToUtf8(std::string_view(bytes, 2));
        // The three bytes are U+FFFD in UTF-8, the replacement character, which marks a code
        // without a character of its own.
        buffer[i] = code != 0x8140 && code <= 0xEAA4 && text != "\xEF\xBF\xBD" && !text.empty() ? 1 : 0;
    }
    return size;
}

int isRecogTargetCode(std::uint16_t code) { return pemblor::RecogTargets::instance().allows(code) ? 1 : 0; }
int isRecogTargetRestricted() { return pemblor::RecogTargets::instance().restricts() ? 1 : 0; }
int pemblorKindOfCode(std::uint16_t code) { return pemblor::kindOfCode(code); }

int getStdWidth(std::uint16_t code, int width) { return standardSize(width, pemblor::cellShareOf(code).width); }
int getStdHeight(std::uint16_t code, int height) { return standardSize(height, pemblor::cellShareOf(code).height); }
int isStableSizeChar(std::uint16_t code) { return pemblor::cellShareOf(code).stable ? 1 : 0; }

int chkCharSize(const Recg* box, const FldLine* line, int tolerance) { return checkSize(box, line, tolerance, true, true); }
int chkCharHSize(const Recg* box, const FldLine* line, int tolerance) { return checkSize(box, line, tolerance, true, false); }
int chkCharVSize(const Recg* box, const FldLine* line, int tolerance) { return checkSize(box, line, tolerance, false, true); }

// Only the capital letters 'L' and 'R' name a side; any other value gives 0.
int isHorizontalRadical(std::uint16_t code, int side) {
    if (side == 'L') return pemblor::isLeftRadical(code) ? 1 : 0;
    if (side == 'R') return pemblor::isRightRadical(code) ? 1 : 0;
    return 0;
}

// Moves a code to the front of the candidates, or inserts it there. From A, B, C, choosing C gives
// C, A, B and still three candidates, while a new D gives D, A, B, C and four. In a full list a
// new code pushes out the last candidate.
int setcode2cand(Recg* box, std::uint16_t code) {
    if (!box) return 0;
    // The stored count is limited to the array size, so a wrong value cannot lead the search or
    // the shift out of bounds.
    const int count = std::clamp<int>(box->candCount, 0, Recg::kMaxCandidates);
    // Taken before the shift, so that the new front starts with the score of the former best and
    // does not rank below it.
    const std::int16_t firstScore = count > 0 ? box->scores[0] : 0;
    int at = static_cast<int>(std::find(box->codes, box->codes + count, code) - box->codes);
    if (at == count) at = std::min(count, Recg::kMaxCandidates - 1);  // not there: the last slot makes room
    // Runs from the back to the front; the other direction would overwrite entries before they
    // were copied.
    for (int i = at; i > 0; --i) {
        box->codes[i] = box->codes[i - 1];
        box->scores[i] = box->scores[i - 1];
        box->candBytes[i] = box->candBytes[i - 1];
        box->candSizes[i] = box->candSizes[i - 1];
    }
    box->codes[0] = code;
    box->scores[0] = firstScore;
    box->candBytes[0] = code > 0xFF ? 2 : 1;
    // A code already present has at + 1 <= count, so the count stays. A new one raises it by one,
    // up to kMaxCandidates.
    box->candCount = static_cast<std::int16_t>(std::max(count, std::min(at + 1, static_cast<int>(Recg::kMaxCandidates))));
    return 1;
}

// The result lives in one static buffer that the next successful call overwrites, so callers have
// to copy it to keep it, and threads must not share it. Codes outside printable ASCII give an
// empty string.
const char* getCodeStringFromPseudoCode(std::uint16_t code) {
    static char text[2];
    if (code < 0x20 || code > 0x7E) return "";
    text[0] = static_cast<char>(code);
    text[1] = '\0';
    return text;
}

}  // extern "C"
