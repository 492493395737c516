#include "page_client.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "bitmap.h"
#include "codepage.h"  // for WideCharToMultiByte
#include "fld.h"
#include "fld_line_kind.h"  // for kRubyLine
#include "fld_attr.h"
#include "fld_line.h"
#include "getrecg_param.h"
#include "globalmem.h"
#include "idrava_image.h"  // for Convert8BitImageTo24BitImage
#include "module.h"
#include "document/text_records.h"  // for ConvertTextRecordsToWide, GetCharsetForLanguage
#include "textchar.h"

namespace probe_page {

namespace {

// The library's ordinals, as the program binds them.
enum Ordinal : int {
    kShowMessage = 1,
    kInitLayoutParam = 22,
    kPostLayout = 25,
    kFreeUserFldAll = 43,
    kGetRcgSFld = 45,
    kSetLayoutImageEx = 57,
    kGetLayout = 63,
    kGetRecg = 72,
    kGetLines = 85,
    kInstantRecognize = 73,
    kSetGbkLang = 108,
};

// The Asian mode's page languages (2001 simplified Chinese, 2002 traditional
// Chinese, 2003 Korean) and the GBK engine's own numbers for them.
constexpr int kFirstAsianLanguage = 2001;
constexpr int kLastAsianLanguage = 2003;
constexpr int kGbkLanguageStep = 100;

int gbkLanguageOf(int language) {
    const bool asian = language >= kFirstAsianLanguage && language <= kLastAsianLanguage;
    return asian ? (language - kFirstAsianLanguage + 1) * kGbkLanguageStep : 0;
}

// How the page is handed over: a new page, gray and colour pages binarised
// by the block threshold map, enlarged when its effective resolution is low,
// with the closed page made. White-on-black areas (a heading on a dark band)
// become black-on-white, as the program's default "extract inverted parts"
// setting for files has it.
constexpr int kNewPage = 1;
constexpr int kThresholdMap = 1;
constexpr int kEnlarge = 1;
constexpr int kExtractInverted = 1;
constexpr int kClosedPage = 1;
// SetLayoutImageEx's distortion mode that straightens a photographed page.
constexpr int kStraightenPhotograph = 1;

// The mixing grade of the program's default mixing degree.
constexpr std::uint8_t kProgramMixingGrade = 2;

// Capacities of the recognition buffers.
constexpr int kTextCapacity = 30000;
constexpr int kRectCapacity = 30000;

void writeHeader(std::uint8_t* bytes, const CPICT_INFO& image, int bitCount, int colours) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = image.width;
    header.biHeight = image.height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitCount);
    header.biCompression = BI_RGB;
    // Dots per inch to pixels per metre: an inch is 0.0254 m.
    header.biXPelsPerMeter = image.xDpi * 10000 / 254;
    header.biYPelsPerMeter = image.yDpi * 10000 / 254;
    header.biClrUsed = static_cast<DWORD>(colours);
    std::memcpy(bytes, &header, sizeof header);
}

// The charset of the program's text page for a recognition: a Japanese page
// (whose single bytes from the other engines are Western), or in the
// European mode, where the multilingual server reads, the page language's.
int textCharset(int language, bool englishEngine) {
    const bool european = !englishEngine && isMultilingualLanguage(static_cast<std::int16_t>(language));
    const bool asian = gbkLanguageOf(language) != 0;
    return varnel::document::GetCharsetForLanguage(european || asian ? language : kLanguageJapanese);
}

// Records as the program's text page shows them, in UTF-8, a line feed for
// every line-feed record.
std::string textOf(const std::vector<TextChar>& records, int charset) {
    std::u16string wide;
    if (records.empty()) return {};
    varnel::document::ConvertTextRecordsToWide(records, 0, static_cast<int>(records.size()) - 1, wide, charset, true,
                                               false);
    std::replace(wide.begin(), wide.end(), u'\r', u'\n');
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                            nullptr);
    return text;
}

}  // namespace

HGLOBAL packedDibOf(const CPICT_INFO& source) {
    CPICT_INFO colour{};
    const bool binary = source.bitsPerPixel == 1;
    // An 8-bit gray page is spread into the 24-bit rows as they are written;
    // other depths go through a 24-bit copy first.
    const bool gray = source.bitsPerPixel == 8 && source.paletteCount == 0;
    if (!binary && !gray && source.bitsPerPixel != 24 && Convert8BitImageTo24BitImage(&source, &colour) != 1)
        return nullptr;
    const CPICT_INFO& image = binary || gray || source.bitsPerPixel == 24 ? source : colour;
    const int bitCount = binary ? 1 : 24;
    const int colours = binary ? 2 : 0;
    const std::size_t stride = ((static_cast<std::size_t>(image.width) * bitCount + 31) / 32) * 4;
    const std::size_t offset = sizeof(BITMAPINFOHEADER) + 4 * colours;
    HGLOBAL block = GlobalAlloc(GHND, offset + stride * image.height);
    if (block != nullptr) {
        auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
        writeHeader(bytes, image, bitCount, colours);
        if (binary) std::memset(bytes + sizeof(BITMAPINFOHEADER), 0xFF, 3);  // entry 0 white, entry 1 black
        for (int y = 0; y < image.height; ++y) {
            const std::uint8_t* row = image.bits + static_cast<std::size_t>(y) * image.bytesPerRow;
            std::uint8_t* target = bytes + offset + stride * (image.height - 1 - y);
            if (gray) {
                for (int x = 0; x < image.width; ++x) target[3 * x] = target[3 * x + 1] = target[3 * x + 2] = row[x];
            } else {
                std::memcpy(target, row, std::min<std::size_t>(stride, image.bytesPerRow));
            }
        }
        GlobalUnlock(block);
    }
    ClearCPictInfo(&colour);
    return block;
}

template <class F>
bool OstraneClient::bind(F*& function, int ordinal) {
    function = reinterpret_cast<F*>(GetProcAddress(module_, MAKEINTRESOURCE(static_cast<WORD>(ordinal))));
    if (function == nullptr) error_ = "ordinal " + std::to_string(ordinal) + " is missing";
    return function != nullptr;
}

bool OstraneClient::open(const std::string& folder) {
    module_ = LoadLibraryA((folder + "/ostrane.dll").c_str());
    if (module_ == nullptr) {
        error_ = "cannot load the layout library from " + folder;
        return false;
    }
    if (!bind(showMessage_, kShowMessage) || !bind(initLayoutParam_, kInitLayoutParam) ||
        !bind(postLayout_, kPostLayout) || !bind(setLayoutImageEx_, kSetLayoutImageEx) ||
        !bind(getLayout_, kGetLayout) || !bind(getLaidOutFields_, kGetRcgSFld) || !bind(freeAreas_, kFreeUserFldAll) ||
        !bind(getRecg_, kGetRecg) || !bind(getLines_, kGetLines) ||
        !bind(instantRecognize_, kInstantRecognize) || !bind(setGbkLang_, kSetGbkLang)) {
        return false;
    }
    showMessage_(0);
    if (initLayoutParam_("", nullptr, 0, nullptr, 0, 0, 0) != 1) {
        error_ = "the engines do not open";
        postLayout_ = nullptr;
        return false;
    }
    return true;
}

OstraneClient::~OstraneClient() {
    if (freeAreas_ != nullptr) freeAreas_(&areas_);
    if (postLayout_ != nullptr) postLayout_();
    if (module_ != nullptr) FreeLibrary(module_);
}

int OstraneClient::setPage(const CPICT_INFO& image, bool photographed) {
    LayoutImagePage page{packedDibOf(image)};
    if (page.bitmap == nullptr) return -111;
    int width = 0;
    int height = 0;
    const int result = setLayoutImageEx_(&page, nullptr, &width, &height, kNewPage, kThresholdMap, 0, kEnlarge,
                                         photographed ? kStraightenPhotograph : 0,
                                         kExtractInverted, kClosedPage, 0);
    GlobalFree(page.bitmap);
    if (result == 0 && width > 0 && height > 0 && image.width > 0 && image.height > 0) {
        scaleX_ = static_cast<double>(width) / image.width;
        scaleY_ = static_cast<double>(height) / image.height;
    }
    return result;
}

int OstraneClient::layout(int language, bool ruledLines, bool detectLatin) {
    if (ruledLines) {
        std::int16_t horizontal = 0, vertical = 0;
        if (getLines_(nullptr, &horizontal, &vertical) != 1) return -111;
    }
    // As in the program's Asian mode, the GBK engine reads the language and
    // the areas carry none of their own.
    const int gbkLanguage = gbkLanguageOf(language);
    if (setGbkLang_(gbkLanguage) != 1) return -1;
    FldAttr attributes{};
    attributes.language = static_cast<std::int16_t>(gbkLanguage != 0 ? kLanguageJapanese : language);
    attributes.direction = 4;
    attributes.option15 = 2;
    attributes.splitAtIndentation = attributes.splitAtLineSize = 1;
    if (detectLatin && attributes.language == kLanguageJapanese) {
        attributes.detectLanguage = 1;
        attributes.mixedEuropean = 1;
        attributes.mixingGrade = kProgramMixingGrade;
    }
    freeAreas_(&areas_);
    language_ = language;
    return getLayout_(nullptr, &attributes, &areas_, nullptr, 0x8000, 0);
}

std::vector<LineBox> OstraneClient::lineBoxes() const {
    std::vector<LineBox> boxes;
    Fld* fields = nullptr;
    getLaidOutFields_(&fields);
    // Back to the given image: the library's pixel x spans given pixels
    // x / scale to (x + 1) / scale.
    const auto givenX = [&](int x, int end) { return static_cast<int>(std::floor((x + end) / scaleX_)) - end; };
    const auto givenY = [&](int y, int end) { return static_cast<int>(std::floor((y + end) / scaleY_)) - end; };
    // A line one library pixel thin still covers part of a given pixel: the
    // box keeps at least that one (its far edge never passes its near edge).
    const auto addLines = [&](const Fld* field) {
        for (const FldLine* l = field->lines ? field->lines->next : nullptr; l && l != field->lines; l = l->next) {
            const int left = givenX(l->left, 0), top = givenY(l->top, 0);
            boxes.push_back({left, top, std::max(left, givenX(l->right, 1)), std::max(top, givenY(l->bottom, 1)),
                             l->flag == kRubyLine});
        }
    };
    for (const Fld* f = fields ? fields->next : nullptr; f && f != fields; f = f->next) {
        addLines(f);
        for (const Fld* c = f->cells ? f->cells->next : nullptr; c && c != f->cells; c = c->next) addLines(c);
    }
    return boxes;
}

template <class Visit>
int OstraneClient::runGetRecg(HGLOBAL bitmap, bool englishEngine, Visit visit) {
    HGLOBAL requestBlock = GlobalAlloc(GHND, sizeof(GetRecgParam));
    HGLOBAL textBlock = GlobalAlloc(GHND, sizeof(TextChar) * kTextCapacity);
    HGLOBAL rectBlock = GlobalAlloc(GHND, sizeof(TextRect) * kRectCapacity);
    int result = -111;
    if (requestBlock != nullptr && textBlock != nullptr && rectBlock != nullptr) {
        auto* request = static_cast<GetRecgParam*>(GlobalLock(requestBlock));
        request->records = static_cast<TextChar*>(GlobalLock(textBlock));
        request->recordCapacity = kTextCapacity;
        request->rects = static_cast<TextRect*>(GlobalLock(rectBlock));
        request->rectCapacity = kRectCapacity;
        request->englishEngineForced = englishEngine ? 1 : 0;
        result = getRecg_(nullptr, 0, bitmap, 0, 1, request, 0, 0, 0);
        for (int i = 0; i < request->recordCount; ++i) visit(request->records[i]);
        GlobalUnlock(rectBlock);
        GlobalUnlock(textBlock);
        GlobalUnlock(requestBlock);
    }
    GlobalFree(rectBlock);
    GlobalFree(textBlock);
    GlobalFree(requestBlock);
    return result;
}

int OstraneClient::recognise(std::string& text, bool englishEngine) {
    std::vector<TextChar> records;
    const int result = runGetRecg(nullptr, englishEngine, [&](const TextChar& c) { records.push_back(c); });
    text = textOf(records, textCharset(language_, englishEngine));
    return result;
}

int OstraneClient::recogniseColours(const CPICT_INFO& colourPage, std::vector<ColouredChar>& chars) {
    HGLOBAL bitmap = packedDibOf(colourPage);
    if (bitmap == nullptr) return -111;
    chars.clear();
    const int charset = textCharset(language_, false);
    const int result = runGetRecg(bitmap, false, [&](const TextChar& c) {
        const std::string character = textOf({c}, charset);
        // Characters only: blanks, line feeds and tabs carry no colour.
        if (!character.empty() && static_cast<unsigned char>(character[0]) > 0x20) chars.push_back({character, c.letterColor});
    });
    GlobalFree(bitmap);
    return result;
}

int OstraneClient::recogniseInstantly(const CPICT_INFO& image, int language, std::string& text) {
    // As in the program's Asian mode, the GBK engine reads the language and
    // the areas carry none of their own.
    const int gbkLanguage = gbkLanguageOf(language);
    if (setGbkLang_(gbkLanguage) != 1) return -1;
    FldAttr attributes{};
    attributes.language = static_cast<std::int16_t>(gbkLanguage != 0 ? kLanguageJapanese : language);
    attributes.direction = 4;
    attributes.option15 = 2;
    attributes.splitAtIndentation = attributes.splitAtLineSize = 1;
    HGLOBAL textBlock = GlobalAlloc(GHND, sizeof(TextChar) * kTextCapacity);
    HGLOBAL rectBlock = GlobalAlloc(GHND, sizeof(TextRect) * kRectCapacity);
    int result = -111;
    if (textBlock != nullptr && rectBlock != nullptr) {
        CPICT_INFO page = image;  // the call may take over a 1-bit page's descriptor, never its owner's
        int textCount = kTextCapacity;
        int rectCount = kRectCapacity;
        result = instantRecognize_(&page, &attributes, 0, textBlock, &textCount, rectBlock, &rectCount);
        const auto* records = static_cast<const TextChar*>(GlobalLock(textBlock));
        text = textOf(std::vector<TextChar>(records, records + std::max(textCount, 0)), textCharset(language, false));
        GlobalUnlock(textBlock);
    }
    GlobalFree(rectBlock);
    GlobalFree(textBlock);
    return result;
}

}  // namespace probe_page
