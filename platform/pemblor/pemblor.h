// Character-kind restrictions and character-size rules shared by the
// recognition engines. Codes are Shift-JIS (lead byte times 256 plus trail
// byte). All functions are exported with C linkage; callers bind them by
// name.
#pragma once

#include <cstdint>

struct FldLine;
struct Recg;

// Kind flags of setRecogCharKind (only the low byte counts; 0 = all kinds).
enum RecogCharKind : std::int16_t {
    kKindHiragana = 0x01,
    kKindKatakana = 0x02,
    kKindKanji = 0x04,
    kKindDigits = 0x08,
    kKindLetters = 0x10,
    kKindSymbols = 0x20,
    kKindTable = 0x80,  // the character-kind table named by the table number
};

// Results of setRecogCharKind below 1.
enum PemblorError {
    kCharKindFileUnreadable = -121,  // the table file does not open
    kCharKindFileBroken = -128,      // the table file has the wrong size
};

extern "C" {

// The user catalogue's index file: user tables lie in its folder. 1, or 0
// for a null or over-long path (nothing changes).
int SetCharspecFilename(const char* path);
// The system default table file; system tables lie in its folder. It
// restricts every recognition when it can be read. 1, or 0 as above.
int SetSysCharspecFilename(const char* path);

// Selects what the engines may answer: kinds (RecogCharKind flags; 0 all),
// and with kKindTable the table tableNumber (positive: user table, negative:
// system table, 0: the system default table). 1 on success; a PemblorError
// when a table cannot be used (the previous choice then stays).
int setRecogCharKind(std::int16_t kinds, std::int16_t tableNumber);
// Makes the engines read a changed table again when it is the one in use. 1,
// or a PemblorError.
int UpdateCharSpecTable(std::int16_t tableNumber);
// Fills buffer (one byte per code from 0x8140 on, size bytes) with 1 for the
// codes the engines can recognise and 0 for the others. Returns size, or 0
// for a null buffer or a size below 1.
int GetDefaultRcgCharSpec(std::uint8_t* buffer, int size);

// 1 when the current choice allows the code. The engines ask this.
int isRecogTargetCode(std::uint16_t code);
// 1 when the current choice restricts anything at all.
int isRecogTargetRestricted();
// The RecogCharKind flag of a code (0 for codes of none of the six kinds).
int pemblorKindOfCode(std::uint16_t code);

// Size rules. The standard size of a code is the full character cell its box
// stands for: box size divided by the share of the cell the code's shape
// fills. Codes of a stable size (kanji and full-size kana) give reliable
// cells; others are only checked not to exceed the line's cell.
int getStdWidth(std::uint16_t code, int width);
int getStdHeight(std::uint16_t code, int height);
int isStableSizeChar(std::uint16_t code);
// 1 when the recognised character of box fits the line's character size
// within tolerance percent (both directions; only across / only along the
// line for H and V). 0 when it does not, or for a box without candidates.
int chkCharSize(const Recg* box, const FldLine* line, int tolerance);
int chkCharHSize(const Recg* box, const FldLine* line, int tolerance);
int chkCharVSize(const Recg* box, const FldLine* line, int tolerance);
// 1 when the code can be the left (side 'L', 76) or right ('R', 82) half of a
// character split in two.
int isHorizontalRadical(std::uint16_t code, int side);
// Puts code first in the box's candidates (with the first score), moving it
// up when it is there already. 1, or 0 for a null box.
int setcode2cand(Recg* box, std::uint16_t code);
// Text of a code below 0x8000 (the engines answer single-byte characters with
// such codes): the character itself; "" for codes without a text.
const char* getCodeStringFromPseudoCode(std::uint16_t code);

}  // extern "C"
