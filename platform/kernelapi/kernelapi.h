// KernelAPI: the multilingual recognition engine that the multilingual
// server drives. Pages come from image files, zones tell the engine where to
// read, a flag per engine language number chooses the languages, and the
// recognised letters come back as 56-byte records with their boxes, line,
// paragraph and zone ends and the spaces before them.
//
// The library is loaded at run time and bound by ordinal (kOrdinal* below);
// every call answers a RECERR, 0 on success. Backed by Tesseract: a language
// whose data is not installed is refused by kRecSetLanguages.
#pragma once

#include <cstdint>

extern "C" {

using RECERR = std::uint32_t;

// Result codes. Codes with the high bit set are errors; the others succeed.
enum KernelResult : RECERR {
    REC_OK = 0,
    REC_NOTHING_RECOGNIZED_WARN = 0x0004C902,  // recognised, no letter found
    REC_CODEPAGE_END_WARN = 0x0004C303,        // no further code page name
    REC_PARAMETER_ERR = 0x8004C001,            // a null or out-of-range argument
    REC_MEMORY_ERR = 0x8004C002,
    REC_CODEPAGE_ERR = 0x8004C304,             // unknown code page name
    REC_UNENCODABLE_ERR = 0x8004C305,          // the letter has no code in the code page
    REC_STOPPED_ERR = 0x8004C405,              // the progress callback asked to stop
    REC_LANGUAGE_ERR = 0x8004C501,             // a language without installed data, or none chosen
    REC_ENGINE_ERR = 0x8004C502,               // the recogniser could not be started
    REC_FILE_OPEN_ERR = 0x8004C701,
    REC_IMAGE_FORMAT_ERR = 0x8004C702,         // not an image file this engine reads
    REC_IMAGE_TOO_LARGE_ERR = 0x8004C70E,
    REC_ZONE_ERR = 0x8004C801,                 // a zone outside the page or upside down
    REC_CHARACTER_KINDS_ERR = 0x8004C802,      // a zone's character-kind table cannot be used
    REC_IMAGE_SIZE_ERR = 0x8004CA06,           // the image's size is refused
};

// Number of engine language numbers (flags of kRecSetLanguages).
inline constexpr int kKernelLanguageCount = 124;

struct KernelImageFile;
struct KernelPage;
using HIMGFILE = KernelImageFile*;
using HPAGE = KernelPage*;

// Zone types (ZONE::type).
enum KernelZoneType : std::int32_t {
    ZONE_FLOW = 0,            // horizontal text
    ZONE_EXCLUDED = 2,        // not read
    ZONE_VERTICAL_CJK = 6,    // vertical Japanese, Chinese or Korean text
};

// A zone of a page, 60 bytes. Edges are inclusive page pixels.
struct ZONE {
    std::int32_t left, top, right, bottom;
    std::int32_t type;         // KernelZoneType
    std::int32_t reserved20[2];
    std::int32_t filling;      // the caller's image-kind value; kept
    std::int32_t module;       // the caller's recogniser choice; kept
    std::int32_t checks;       // kept
    // The area's character kinds and table number, as pemblor's
    // setRecogCharKind takes them (0 and 0: every character): the zone is
    // read with only the characters they allow.
    std::int16_t kinds;
    std::int16_t kindTable;
    std::uint8_t reserved44[16];
};
static_assert(sizeof(ZONE) == 60);

// Flags of LETTER::flags.
enum KernelLetterFlag : std::uint16_t {
    LETTER_LINE_END = 0x0001,
    LETTER_PARAGRAPH_END = 0x0008,
    LETTER_ZONE_END = 0x0010,
};

// A recognised letter, 56 bytes.
struct LETTER {
    std::int16_t left, top, width, height;  // box in page pixels
    std::uint8_t reserved8[8];
    std::uint16_t zone;         // zone index, from 0 in zone order
    std::uint16_t code;         // UTF-16 code
    std::uint8_t uncertainty;   // 0 sure .. 255 guessed
    std::uint8_t reserved21[7];
    std::uint16_t spacesBefore; // spaces between this letter and the one before it on the line
    std::uint8_t reserved30[10];
    std::uint16_t flags;        // KernelLetterFlag
    std::uint8_t reserved42[14];
};
static_assert(sizeof(LETTER) == 56);

// Progress callback: stage 4 preparing, 5 reading the zones, 6 inside a
// zone, 7 finishing, with the percentage of the stage. A non-zero answer
// stops recognition (kRecRecognize returns REC_STOPPED_ERR).
using KernelProgressCallback = RECERR (*)(int stage, int percent);

// Ordinals of the entry points.
enum KernelOrdinal : std::uint16_t {
    kOrdinalSetProgressCallback = 21,
    kOrdinalGetZoneCount = 33,
    kOrdinalGetZoneInfo = 34,
    kOrdinalDeleteAllZones = 37,
    kOrdinalInsertZone = 40,
    kOrdinalGetLetters = 85,
    kOrdinalFreeRecognitionData = 91,
    kOrdinalFree = 92,
    kOrdinalSetProgressSetup = 163,
    kOrdinalSetLanguages = 165,
    kOrdinalRecognize = 184,
    kOrdinalSelectCodePage = 199,
    kOrdinalGetCodePageAlias = 201,
    kOrdinalGetCurrentCodePage = 203,
    kOrdinalGetNextCodePage = 204,
    kOrdinalFreeImg = 246,
    kOrdinalOpenImgFile = 250,
    kOrdinalCloseImgFile = 252,
    kOrdinalLoadImg = 254,
    kOrdinalGetImgFilePageCount = 271,
    kOrdinalConvertUnicode2CodePage = 290,
};

// Opens an image file (BMP, TIFF, PNG) for reading; mode and format are the
// caller's (not used).
RECERR kRecOpenImgFile(const char* path, HIMGFILE* file, int mode, int format);
RECERR kRecGetImgFilePageCount(HIMGFILE file, int* count);
// Loads page pageIndex (-1: the first) of an open file. REC_IMAGE_TOO_LARGE_ERR
// for an image wider or higher than the engine reads.
RECERR kRecLoadImg(int session, HIMGFILE file, HPAGE* page, int pageIndex);
RECERR kRecCloseImgFile(HIMGFILE file);
// Frees a page with its zones and recognition data; null is allowed.
RECERR kRecFreeImg(HPAGE page);

RECERR kRecDeleteAllZones(HPAGE page);
RECERR kRecGetZoneCount(HPAGE page, int* count);
// Inserts a zone before position (at the end when position is the count).
// A zone is clipped to the page; REC_ZONE_ERR when nothing of it is on it.
RECERR kRecInsertZone(HPAGE page, int kind, const ZONE* zone, int position);
RECERR kRecGetZoneInfo(HPAGE page, int kind, ZONE* zone, int position);

// One flag per engine language number; at least one must be set.
RECERR kRecSetLanguages(int session, const std::int32_t* flags);
RECERR kRecSetProgressSetup(int session, int options);
// callback may be null (no progress, no stop).
RECERR kRecSetCBProgMon(int session, KernelProgressCallback callback, void* unused);

// Reads every zone of the page, in zone order, each with the characters its
// kinds allow (pemblor's filter). outputPath: a file to write the text to
// ("" for none); letters are kept for kRecGetLetters either way.
// REC_NOTHING_RECOGNIZED_WARN when no zone holds a letter;
// REC_CHARACTER_KINDS_ERR, nothing read, when a zone's table cannot be used.
RECERR kRecRecognize(int session, HPAGE page, const char* outputPath);
// The letters of the last recognition, in a new array to free with kRecFree.
RECERR kRecGetLetters(HPAGE page, int kind, LETTER** letters, int* count);
RECERR kRecFree(void* memory);
RECERR kRecFreeRecognitionData(HPAGE page);

// Code pages by name: the current one (which restarts the enumeration), then
// every name the engine knows, one per kRecGetNextCodePage, a name's
// alternative name and code page number, and the choice of the current one.
// Names hold at most size - 1 bytes.
RECERR kRecGetCurrentCodePage(char* name, int size);
RECERR kRecGetNextCodePage(char* name, int size);
RECERR kRecGetCodePageAlias(const char* name, char* alias, int size, int* number);
RECERR kRecSelectCodePage(int session, const char* name);
// The bytes of a UTF-16 code in the current code page (length in, out).
RECERR kRecConvertUnicode2CodePage(int session, std::uint16_t code, char* bytes, int* length);

}  // extern "C"
