// The request of one page's recognition or layout run: the page image, its
// field list, the attributes that layout gives to new areas, the caller's
// result buffers and the page's recognition settings. Nothing in it is owned
// by the record: the image, handles and pointers belong to whoever filled
// them. The result buffers are movable blocks, as the libraries fill them.
#pragma once

#include <cstdint>
#include <span>

#include "document/packed_dib.h"
#include "windef.h"               // for HGLOBAL

struct Fld;
struct FldAttr;
struct TextChar;
struct TextRect;

namespace varnel::recognition {

// Capacity the layout library is told for each of the two result buffers.
inline constexpr int kRecognitionCapacity = 20000;
// Records and rectangles the page buffers hold: the library's capacity and
// the spare slots the multilingual library may fill.
inline constexpr int kPageBufferSlots = 20012;

struct RecgPageInfo {
    const document::PackedDib* image = nullptr;  // the page image
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t dpi = 0;
    HGLOBAL hText = nullptr;  // TextChar records
    std::int16_t nText = 0;   // in: records already there; out: the total after a successful run
    HGLOBAL hRects = nullptr;  // TextRect records indexed by the text records
    std::int16_t nRects = 0;
    HGLOBAL hConf = nullptr;  // one confidence byte per record, or null
    std::int16_t nConf = 0;
    std::int16_t recordTag = 0;  // written by the multilingual library into every record's user byte
    std::int16_t halfWidth = 0;  // 1: full-width digits, letters and listed symbols become single bytes
    std::int16_t halfWidthCount = 0;  // double-byte symbols in halfWidthSymbols
    const char* halfWidthSymbols = nullptr;  // Shift-JIS codes, lead byte first, not terminated
    std::int16_t cellSeparator = 0;  // 0 tab, 1 comma
    std::int16_t areaEndCode = 0;    // 0 line feed, 1 tab, 2 comma
    std::int16_t lineEndHyphen = 0;
    FldAttr* pNewAreaAttr = nullptr;  // attributes of the areas layout creates
    Fld** ppFields = nullptr;          // the variable holding the head of the page's field list
    std::int32_t ignoreTextInImage = 0;
    std::int32_t minCharSize = 0;
    std::int32_t maxCharSize = 0;
    std::int32_t lowQuality = 0;
    std::int32_t engineLevel = 2;  // the Japanese engine's kind
    std::int32_t slantRecog = 0;
    std::int32_t rejectLevel = 0;  // > 0: set instead of the engine kind
};

// The two result buffers of a page run, movable and zero-filled, freed with
// the object.
class PageResultBuffers {
public:
    PageResultBuffers();
    ~PageResultBuffers();
    PageResultBuffers(const PageResultBuffers&) = delete;
    PageResultBuffers& operator=(const PageResultBuffers&) = delete;

    bool valid() const { return text_ != nullptr && rects_ != nullptr; }
    HGLOBAL text() const { return text_; }
    HGLOBAL rects() const { return rects_; }
    // Hands the buffers to the request with counts 0 and no confidences.
    void attach(RecgPageInfo& page) const;

private:
    HGLOBAL text_ = nullptr;
    HGLOBAL rects_ = nullptr;
};

// A request's result buffers locked while it lives, as whole spans of
// records for the code that reads or fills them; a missing buffer gives an
// empty span.
class LockedPageResults {
public:
    explicit LockedPageResults(const RecgPageInfo& page);
    ~LockedPageResults();
    LockedPageResults(const LockedPageResults&) = delete;
    LockedPageResults& operator=(const LockedPageResults&) = delete;

    std::span<TextChar> text() const { return text_; }
    std::span<TextRect> rects() const { return rects_; }

private:
    const RecgPageInfo& page_;
    std::span<TextChar> text_;
    std::span<TextRect> rects_;
};

}  // namespace varnel::recognition
