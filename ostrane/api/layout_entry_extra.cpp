// Noise removal on the library's 1-bit page, the first sentence of the page,
// the page's ruled lines for the program, and the library's device context.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/image/bitimage.h"  // for removeNoiseInRect, eraseSmallComponents
#include "codepage.h"  // for win::utf8ToSjis
#include "dib_layout.h"  // for idrava::parseDibHeader
#include "api/display_binding.h"
#include "records/ruled_line.h"
#include "api/layout_messages.h"
#include "records/library_state.h"
#include "api/page_image_convert.h"  // for makeClosedImage
#include "api/page_image_dib.h"      // for readPageBitmap
#include "api/page_image_state.h"
#include "records/status.h"
#include "globalmem.h"
#include "layout/ruled_lines/ruled_lines.h"  // for extractPageRuledLines
#include "idrava_image.h"     // for MICopyCPictToCPict, ClearCPictInfo
#include "ostrane/ostrane.h"
#include "recognition/rdriver.h"  // for recognizeFirstSentence

namespace ostrane {

namespace {

constexpr int kNoPage = -1;

// Flips in the caller's 1-bit bitmap every pixel the cleaning changed
// (before ^ after), which holds whichever palette index is black.
void copyBackChanges(HGLOBAL bitmap, const CPICT_INFO& before, const CPICT_INFO& after) {
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(bitmap));
    if (bytes == nullptr) return;
    idrava::DibGeometry dib;
    // readPageBitmap has checked this header and the block's size.
    idrava::parseDibHeader(bytes, GlobalSize(bitmap), dib);
    std::uint8_t* bits = bytes + dib.headerSize + dib.colourTableBytes();
    const std::size_t rowBytes = std::min<std::size_t>(dib.rowBytes(), after.bytesPerRow);
    for (std::int32_t y = 0; y < after.height; ++y) {
        std::uint8_t* row = bits + dib.rowBytes() * static_cast<std::size_t>(dib.topDown ? y : dib.height - 1 - y);
        const std::size_t offset = static_cast<std::size_t>(y) * after.bytesPerRow;
        for (std::size_t i = 0; i < rowBytes; ++i) row[i] ^= before.bits[offset + i] ^ after.bits[offset + i];
    }
    GlobalUnlock(bitmap);
}

// The caller's bitmap read again, when it is a 1-bit image of the page's
// size; an empty image otherwise. Returns 1 or -111.
int readCallerPage(HGLOBAL bitmap, const CPICT_INFO& page, CPICT_INFO* image) {
    const int read = readPageBitmap(bitmap, image);
    if (read == kOutOfMemory) return kOutOfMemory;
    const bool samePage = read == kSuccess && image->bitsPerPixel == 1 && image->width == page.width &&
                          image->height == page.height;
    if (!samePage) ClearCPictInfo(image);
    return kSuccess;
}

int cleanPage(CPICT_INFO* page, std::int16_t size, int extra, const RECT* rect) {
    // The rectangle's edges are 16-bit values.
    const auto edge = [](LONG value) { return std::int32_t{static_cast<std::int16_t>(value)}; };
    LayoutRect area{};
    if (rect != nullptr) area = {edge(rect->left), edge(rect->top), edge(rect->right), edge(rect->bottom)};
    const LayoutRect* inside = rect != nullptr ? &area : nullptr;
    if (size < 0) return removeNoiseInRect(page, inside);
    pageImageState().noiseSize = size + extra;
    return eraseSmallComponents(page, inside, size + extra);
}

int removeNoise(HGLOBAL bitmap, std::int16_t size, int extra, const RECT* rect) {
    LibraryState& state = libraryState();
    CPICT_INFO* page = &state.binaryImage[0];
    if (page->bits == nullptr) return kNoPage;
    CPICT_INFO fresh{};
    if (readCallerPage(bitmap, *page, &fresh) != kSuccess) return kOutOfMemory;
    // Only a 1-bit bitmap of the page replaces the page and takes the result.
    const bool copyBack = fresh.bits != nullptr;
    CPICT_INFO before{};
    if (copyBack) {
        fresh.effectiveDpi = page->effectiveDpi;
        ClearCPictInfo(page);
        *page = fresh;
        if (MICopyCPictToCPict(page, &before) != 1) return kOutOfMemory;
    }
    int result = cleanPage(page, size, extra, rect);
    if (result == kSuccess && copyBack) copyBackChanges(bitmap, before, *page);
    ClearCPictInfo(&before);
    if (result == kSuccess && state.closedImage[0].bits != nullptr)
        result = makeClosedImage(page, &state.closedImage[0]);
    return result;
}

// Copies the sentence (2 x characters + 1 bytes long) into the caller's
// buffer of capacity bytes, cut to the whole characters that fit with the
// terminator.
void copySentence(const std::vector<std::uint8_t>& sentence, int sentenceLength, char* text, int capacity) {
    if (text == nullptr || capacity <= 0) return;
    const int characters = std::min(sentenceLength / 2, (capacity - 1) / 2);
    const std::size_t bytes = std::min<std::size_t>(2 * characters, sentence.size());
    std::copy_n(sentence.begin(), bytes, text);
    text[bytes] = '\0';
}

}  // namespace

}  // namespace ostrane

extern "C" int RemoveNoise(HGLOBAL bitmap, std::int16_t size, int extra, const RECT* rect) {
    const int result = ostrane::removeNoise(bitmap, size, extra, rect);
    // This warning's text ends with a blank.
    if (result == ostrane::kOutOfMemory)
        ostrane::showLayoutWarning(win::utf8ToSjis("メモリーが足りません ").c_str());
    return result;
}

extern "C" int FirstSentence(char* text, int* length, int minChars, const FldAttr* attributes) {
    ostrane::LibraryState& state = ostrane::libraryState();
    std::vector<std::uint8_t> sentence;
    int sentenceLength = 0;
    CPICT_INFO* closed = state.closedImage[0].bits != nullptr ? &state.closedImage[0] : nullptr;
    const int result = ostrane::recognizeFirstSentence(sentence, sentenceLength, minChars, attributes,
                                                       &state.binaryImage[0], &state.recognisedMask[0],
                                                       &state.ruledLineSet, closed);
    if (length == nullptr) return result;
    ostrane::copySentence(sentence, sentenceLength, text, *length);
    *length = sentenceLength;
    return result;
}

extern "C" int GetLines(HWND window, std::int16_t* horizontalCount, std::int16_t* verticalCount) {
    ostrane::LibraryState& state = ostrane::libraryState();
    const ostrane::DisplayBinding display(window);
    const CPICT_INFO* source = state.closedImage[0].bits != nullptr ? state.closedImage : state.binaryImage;
    const int found = ostrane::extractPageRuledLines(state.ruledLineSet, source, ostrane::kRuledLinesForLayout);
    if (horizontalCount != nullptr)
        *horizontalCount = static_cast<std::int16_t>(ostrane::countRuledLines(state.ruledLineSet.horizontal));
    if (verticalCount != nullptr)
        *verticalCount = static_cast<std::int16_t>(ostrane::countRuledLines(state.ruledLineSet.vertical));
    return found == ostrane::kOutOfMemory ? found : 1;
}

extern "C" CDC* GetghDCImage() { return ostrane::libraryState().callerDc; }

extern "C" void SetghDCImage(CDC* dc) { ostrane::libraryState().callerDc = dc; }
