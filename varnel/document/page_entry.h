// One page of the page store, the 580-byte record that the recovery state and
// the OCR work file hold byte for byte, and the records that pass pages and
// page selections between the store and its callers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/packed_dib.h"

struct Fld;

namespace varnel::document {

class ByteReader;
class ByteWriter;

inline constexpr std::size_t kPathBytes = 260;       // every stored path and name
inline constexpr std::size_t kPageEntryBytes = 580;  // stored form of PageEntry

enum PageStatus : std::int16_t {
    kPageNotProcessed = 0,  // 未
    kPageDone = 1,          // 済
    kPageOnHold = 2,        // 保留
};

// Where a page stands between its image and its result
// (CDrawListDlg::GetPageProcessState).
enum PageProcessState : int {
    kProcessMissing = -1,
    kProcessSetAsideUnrecognised = 0,  // no result, marked done or on hold
    kProcessUnrecognised = 1,          // no result, not processed
    kProcessResultWithImage = 2,
    kProcessResultWithoutImage = 3,
};

// How a page image was prepared; selects the corrections and is stored.
enum SourceKind : std::int16_t {
    kSourceScanner = 1,
    kSourceImageFile = 2,
    kSourceCamera = 4,
};

enum WindowArrangement : std::int16_t {
    kArrangeNormal = 0,
    kArrangeSideBySide = 1,
    kArrangeStacked = 2,
};

// Binarisation modes handed to the layout engine with a page.
inline constexpr std::int32_t kBinarizeOrdinary = 2;
inline constexpr std::int32_t kBinarizeCamera = 99;

// Field order is the stored order; comments give the stored offsets.
struct PageEntry {
    std::int16_t pageId;           // 0: > 0 for a live entry
    std::int16_t resultCount;      // 2: > 0 once recognised
    std::int16_t textId;           // 4: id of the page's text, 0 without
    std::int16_t width;            // 6
    std::int16_t height;           // 8
    std::int16_t resolution;       // 10: > 0 while the page has an image
    std::int16_t status;           // 12: PageStatus
    std::uint8_t reserved14[2];    // 14: kept as read
    char imagePath[kPathBytes];    // 16: work-folder image file
    char sourceName[kPathBytes];   // 276: file or scan the image came from
    std::int32_t reserved536[4];   // 536: kept as read
    std::int16_t windowArrangement;  // 552: WindowArrangement
    std::int16_t sourceKind;         // 554: SourceKind
    std::int16_t rotation;           // 556: degrees 0..359
    std::int16_t newResultMark;      // 558: recognised in the current automatic run
    std::int32_t multiLevel;         // 560: more than one bit per pixel
    std::int32_t binarizeMode;       // 564
    std::uint8_t reserved568[4];     // 568: kept as read
    std::int32_t extractInverted;    // 572
    std::int32_t extractPhoto;       // 576
};

void writePageEntry(ByteWriter& out, const PageEntry& entry);
// False when the input is short. Texts are kept as stored; one without a
// terminator is cut at its last byte so that it can be used as a string.
bool readPageEntry(ByteReader& in, PageEntry& entry);

// One page image with its layout state, owned by the caller.
struct PageRecord {
    char* name = nullptr;          // a buffer for the source name, or the stored image path
    PackedDib dib;                 // the page image, or none
    std::int16_t width = 0, height = 0, resolution = 0;
    std::int16_t multiLevel = 0;
    Fld* fields = nullptr;         // the layout engine's field list
    char* templateName = nullptr;  // 260-byte name of the applied template
    std::int16_t templateIndex = -1;
    std::int16_t sourceKind = 0;
    std::int16_t rotation = 0;
};

// One row of a page selection.
struct PageSelectItem {
    std::int16_t selected = 0;
    std::int16_t pageId = 0;
    char name[kPathBytes] = {};  // file-name part of the page's source name
};

}  // namespace varnel::document
