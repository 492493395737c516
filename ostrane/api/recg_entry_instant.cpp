// InstantRecognize: recognises an image given directly, with its own page
// images, layout and ruled lines, leaving the library's page alone.
#include <algorithm>
#include <cstdint>

#include "layout/driver/driver_layout.h"  // for layoutUserFlds
#include "records/field_create.h"
#include "records/ruled_line.h"
#include "api/layout_entry_areas.h"  // for deriveLayoutOptions
#include "records/layout_lists.h"
#include "records/library_state.h"
#include "api/page_image_convert.h"
#include "api/page_image_state.h"  // for defaultAttributes
#include "fld_attr.h"
#include "globalmem.h"
#include "idrava_image.h"
#include "layout/orientation/orientation.h"  // for detectAndRotatePage
#include "layout/page_measure.h"               // for measureEffectiveResolution
#include "layout/ruled_lines/ruled_lines.h"    // for extractPageRuledLines
#include "layout/skew/skew.h"                  // for deskewImage
#include "layout_result.h"
#include "ostrane/ostrane.h"
#include "recognition/engine_choice.h"  // for recognizeFldList
#include "recognition/gbk_language.h"   // for SetGBKLang
#include "recognition/recog_output.h"   // for beginRecogOutput, getRecogOutputCounts
#include "textchar.h"

namespace ostrane {

namespace {

constexpr int kUnsupportedDepth = -1;
// The binarisation mode whose page set straightens gray and colour pages itself.
constexpr int kDeskewedByBinarisation = 4;
// Resolution of the private images until the page is measured.
constexpr std::int16_t kAssumedDpi = 400;

// The private page: image sets, layout result and ruled lines of one call.
struct PrivatePage {
    CPICT_INFO binary[kImageSetSize]{};
    CPICT_INFO gray[kImageSetSize]{};
    CPICT_INFO colour[kImageSetSize]{};
    CPICT_INFO closed[kImageSetSize]{};
    CPICT_INFO mask[kImageSetSize]{};
    LayoutResult result{};
    RuledLineSet rules{};
    ~PrivatePage() {
        for (CPICT_INFO* set : {binary, gray, colour, closed, mask}) releaseImageSet(set);
        freeLayoutResult(result);
        freeRuledLineList(&rules.horizontal);
        freeRuledLineList(&rules.vertical);
    }
    PageImageSets sets() { return {binary, gray, colour, closed, mask}; }
};

// Locks a caller's buffer for the call; the capacity is what the caller
// announces, limited to what its block holds.
template <class T>
class LockedBuffer {
public:
    LockedBuffer(HGLOBAL block, int announced)
        : block_(block), data_(block ? static_cast<T*>(GlobalLock(block)) : nullptr),
          capacity_(data_ ? std::min<std::size_t>(std::max(announced, 0), GlobalSize(block) / sizeof(T)) : 0) {}
    ~LockedBuffer() {
        if (data_ != nullptr) GlobalUnlock(block_);
    }
    LockedBuffer(const LockedBuffer&) = delete;
    LockedBuffer& operator=(const LockedBuffer&) = delete;
    T* data() const { return data_; }
    int capacity() const { return static_cast<int>(capacity_); }

private:
    HGLOBAL block_;
    T* data_;
    std::size_t capacity_;
};

// The page images of the caller's image; the caller's image is copied, never taken over.
int makePrivateImages(const CPICT_INFO& image, PrivatePage& page) {
    CPICT_INFO work{};
    if (MICopyCPictToCPict(&image, &work) != 1) return kOutOfMemory;
    int pageKind = kPageBinary;
    const int made = makePageImages(&work, page.sets(), pageImageState().binMode, &pageKind);
    ClearCPictInfo(&work);
    return made;
}

void storeResolution(PrivatePage& page, std::int16_t dpi) {
    for (CPICT_INFO* image : {page.binary, page.gray, page.colour, page.mask}) image->effectiveDpi = dpi;
}

int layOutPage(const FldAttr* attributes, PrivatePage& page) {
    // A figure area has nothing to lay out: the page is laid out with the
    // library's default attributes instead.
    FldAttr a = attributes != nullptr && attributes->areaType != kAreaFigure ? *attributes : defaultAttributes();
    deriveLayoutOptions(a);
    if (setPageFld(&page.result.inputFlds, a, page.binary) != kSuccess) return kOutOfMemory;
    const LayoutImages images{page.binary, page.mask, nullptr, &page.binary[3]};
    return layoutUserFlds(page.result, images, &page.rules, kLayoutFull);
}

}  // namespace

}  // namespace ostrane

extern "C" int InstantRecognize(CPICT_INFO* image, const FldAttr* attributes, int stopBoxEnabled, HGLOBAL textBlock,
                                int* textCount, HGLOBAL rectBlock, int* rectCount) {
    using namespace ostrane;
    ostrane::SetGBKLang(0);
    libraryState().callerWindow = nullptr;
    if (image == nullptr || image->bits == nullptr) return kUnsupportedDepth;
    const int depth = image->bitsPerPixel;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return kUnsupportedDepth;
    PrivatePage page;
    int result = makePrivateImages(*image, page);
    if (result != kSuccess) return result == kOutOfMemory ? kOutOfMemory : kUnsupportedDepth;
    storeResolution(page, kAssumedDpi);
    std::int16_t dpi = -1;
    result = measureEffectiveResolution(&dpi, page.binary);
    if (result == kOutOfMemory) return kOutOfMemory;
    if (result == kSuccess) storeResolution(page, dpi);
    releaseImageSet(page.gray);
    releaseImageSet(page.colour);
    // Upright first, then straight: skew is measured on text lines that run
    // the way they are read.
    int angle = 0;
    result = detectAndRotatePage(page.binary, true, &angle);
    if (result == kOrientationNoBits) return 0;
    if (result == kOrientationFailed) return kOutOfMemory;
    if (depth == 1 || pageImageState().binMode != kDeskewedByBinarisation) {
        const FldAttr& defaults = defaultAttributes();
        double degrees = 0;
        double unused = 0;
        LayoutRect r1{};
        LayoutRect r2{};
        result = deskewImage(&degrees, &unused, &r1, &r2, page.binary, static_cast<std::int8_t>(defaults.areaType),
                             defaults.direction, false, true);
        if (result == kDeskewNoBits) return 0;
        if (result == kDeskewFailed) return kOutOfMemory;
    }
    // Speckle would be laid out as text; a page that cannot be cleaned is left.
    if (removePageSpeckle(page.binary) == kOutOfMemory) return 0;
    if (makeClearedMask(page.binary, page.mask) != kSuccess) return kOutOfMemory;
    // The page's ruled lines make its tables and separate its areas.
    if (extractPageRuledLines(page.rules, page.binary, kRuledLinesForLayout) == kOutOfMemory) return kOutOfMemory;
    result = layOutPage(attributes, page);
    if (result == kOutOfMemory) return kOutOfMemory;

    LockedBuffer<TextChar> text(textBlock, textCount ? *textCount : 0);
    LockedBuffer<TextRect> rects(rectBlock, rectCount ? *rectCount : 0);
    if (text.data() == nullptr || rects.data() == nullptr) return kOutOfMemory;
    beginRecogOutput(text.data(), text.capacity(), rects.data(), rects.capacity(), stopBoxEnabled);
    const CPICT_INFO& binary = page.binary[0];
    result = recognizeFldList(page.result.blockFlds, 8 * binary.bytesPerRow, binary.height, &page.result, nullptr,
                              &binary, nullptr);
    getRecogOutputCounts(textCount, rectCount);
    return result;
}
