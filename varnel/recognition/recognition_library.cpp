#include "recognition/recognition_library.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "globalmem.h"
#include "kerravin.h"         // for SetRcgEngin
#include "ostrane/ostrane.h"  // for the layout library's exports
#include "recognition/recognize.h"  // for TemplateOperation

namespace varnel::recognition {

namespace {

// Result of the recognition entry points when the engines are not open.
constexpr int kFailed = -1;
// initLayoutParam's mode value: European text in Japanese pages is read as English.
constexpr int kEnglishOnlyMode = -1;
// Records of an area read at once, as many as a page of text holds.
constexpr int kInstantRecords = 20002;
// An area read at once runs without the stop box (it is small and quick).
constexpr int kNoStopBox = 0;
constexpr int kOutOfMemory = -111;
// The template calls take the page view's reduction for the marks they draw.
constexpr std::int16_t kTemplateViewReduction = 8;
// The template calls hand back the folder they ended in, in a buffer of this size.
constexpr std::size_t kFolderBufferBytes = 260;
// One ruled line in the library's own records: seven 16-bit values (the
// ends, a mark, a kind and the direction).
constexpr std::size_t kRuledLineRecordBytes = 14;

std::array<char, kFolderBufferBytes> folderBuffer(const char* folder) {
    std::array<char, kFolderBufferBytes> buffer{};
    if (folder != nullptr) std::strncpy(buffer.data(), folder, buffer.size() - 1);
    return buffer;
}

// Lends image to a layout library call that takes a page in a movable block
// and may change its pixels or put another block in its place: what the
// call leaves in the block comes back into image.
template <class Call>
int withPageBlock(document::PackedDib& image, Call call) {
    HGLOBAL block = image.toGlobalBlock();
    const int result = call(block);
    if (document::PackedDib back = document::PackedDib::fromGlobalBlock(block); !back.empty()) image = std::move(back);
    if (block != nullptr) GlobalFree(block);
    return result;
}

}  // namespace

OstraneLibrary::~OstraneLibrary() {
    if (state_ == State::kOpen) PostLayout();
}

bool OstraneLibrary::open() {
    if (state_ == State::kClosed) {
        const std::string charKindIndex = charKindIndex_ ? charKindIndex_() : std::string();
        state_ = initLayoutParam(charKindIndex.c_str(), nullptr, 0, nullptr, 0, kEnglishOnlyMode, 0) == 1
                     ? State::kOpen
                     : State::kFailed;
    }
    return state_ == State::kOpen;
}

int OstraneLibrary::setEngineKind(int kind) { return isOpen() ? SetRcgEngin(kind) : kFailed; }

int OstraneLibrary::setLowQualityRecog(int on) { return SetLowQualityRecog(on); }

int OstraneLibrary::setObliqueRecog(int on) { return SetObliqueRecog(on); }

int OstraneLibrary::setCaptionMerge(int on) { return SetCaptionMergeFlag(on); }

int OstraneLibrary::setRubyCharKind(int kinds) { return SetRubyCharKind(kinds); }

int OstraneLibrary::setRejectLevel(unsigned level) { return SetRejectoutRecog(level); }

int OstraneLibrary::setGbkLanguage(int language) { return isOpen() ? SetGBKLang(language) : 0; }

int OstraneLibrary::getLayout(HWND window, const FldAttr* newAreaAttributes, Fld** fields,
                              const char* templateFolder, int templateIndex, int layoutOption) {
    if (!isOpen()) return 0;
    return GetLayout(window, newAreaAttributes, fields, templateFolder, templateIndex, layoutOption);
}

int OstraneLibrary::getRecg(HWND window, const document::PackedDib* dib, int zoomDivisor, GetRecgParam* request,
                            int classifyTypeface) {
    if (!isOpen()) return kFailed;
    HGLOBAL block = dib != nullptr ? dib->toGlobalBlock() : nullptr;
    const int result =
        GetRecg(window, 0, block, 0, zoomDivisor, request, 0, 0, static_cast<std::int16_t>(classifyTypeface));
    if (block != nullptr) GlobalFree(block);
    return result;
}

int OstraneLibrary::setPageImage(document::PackedDib& dib, int binarizeMode, int extractInverted, int extractPhoto) {
    constexpr int kSamePageAgain = 2;
    // Opening the engines starts the layout library afresh and would drop
    // (and leak) an image handed to it before.
    if (!isOpen()) return kFailed;
    const int result = withPageBlock(dib, [&](HGLOBAL& block) {
        return SetLayoutImage(block, kSamePageAgain, binarizeMode, 1, 0, extractInverted, extractPhoto, 0);
    });
    // The page's ruled lines are found whenever a page is shown.
    if (result == 0) findRuledLines();
    return result;
}

void OstraneLibrary::findRuledLines() {
    std::int16_t horizontal = 0, vertical = 0;
    GetLines(nullptr, &horizontal, &vertical);
}

int OstraneLibrary::instantRecognize(CPICT_INFO& picture, const FldAttr& attributes, std::vector<TextChar>& text) {
    text.clear();
    if (!isOpen()) return kFailed;
    int textCount = kInstantRecords;
    int rectCount = kInstantRecords;
    HGLOBAL textBlock = GlobalAlloc(GHND, sizeof(TextChar) * kInstantRecords);
    HGLOBAL rectBlock = GlobalAlloc(GHND, sizeof(TextRect) * kInstantRecords);
    int result = kOutOfMemory;
    if (textBlock != nullptr && rectBlock != nullptr) {
        result = InstantRecognize(&picture, &attributes, kNoStopBox, textBlock, &textCount, rectBlock, &rectCount);
        const auto* records = static_cast<const TextChar*>(GlobalLock(textBlock));
        if (result == 0 && records != nullptr) text.assign(records, records + std::clamp(textCount, 0, kInstantRecords));
        GlobalUnlock(textBlock);
    }
    if (textBlock != nullptr) GlobalFree(textBlock);
    if (rectBlock != nullptr) GlobalFree(rectBlock);
    return result;
}

int OstraneLibrary::pageOrientation() { return isOpen() ? AutoRotatePaper() : -1; }

int OstraneLibrary::removeNoise(document::PackedDib& dib, int size, const RECT* rect) {
    const auto limit = static_cast<std::int16_t>(size);
    return withPageBlock(dib, [&](HGLOBAL& block) { return RemoveNoise(block, limit, size, rect); }) == 1 ? 1 : 0;
}

int OstraneLibrary::rotateImage(int kind, CPICT_INFO* picture, const FldAttr* attributes, const RECT* rect,
                                int splitX, int* angle) {
    return RotateImage(0, static_cast<std::int16_t>(kind), picture, attributes, rect, splitX, angle);
}

void OstraneLibrary::freeAreas(Fld** fields) { free_userfld_all(fields); }

void OstraneLibrary::freeLayout(Fld** fields) { free_Sfld_all(fields, 0); }

std::vector<std::uint8_t> OstraneLibrary::ruledLines() {
    std::int16_t count = 0;
    HGLOBAL block = GetNativeKeisenData(&count);
    std::vector<std::uint8_t> records;
    if (block == nullptr) return records;
    if (const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block)); bytes != nullptr) {
        records.assign(bytes, bytes + std::min<std::size_t>(GlobalSize(block),
                                                            static_cast<std::size_t>(std::max<int>(count, 0)) *
                                                                kRuledLineRecordBytes));
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return records;
}

void OstraneLibrary::setRuledLines(const std::vector<std::uint8_t>& records) {
    const auto count = static_cast<std::int16_t>(records.size() / kRuledLineRecordBytes);
    HGLOBAL block = count > 0 ? GlobalAlloc(GHND, records.size()) : nullptr;
    if (void* bytes = block != nullptr ? GlobalLock(block) : nullptr; bytes != nullptr) {
        std::memcpy(bytes, records.data(), records.size());
        GlobalUnlock(block);
    }
    // A null block with a count of 0 empties the page's lines.
    SaveNativeKeisenData(block, block != nullptr ? count : 0);
    if (block != nullptr) GlobalFree(block);
}

int OstraneLibrary::matchTemplateAuto(HWND window, Fld** fields, const char* templateFolder, std::int16_t* slot) {
    return Auto_template_matching(window, nullptr, fields, kTemplateViewReduction, 0, 0, templateFolder, slot);
}

int OstraneLibrary::readTemplate(HWND window, Fld** fields, const char* templateFolder, int templateIndex,
                                 std::int16_t* slot) {
    std::array<char, kFolderBufferBytes> folder = folderBuffer(templateFolder);
    return ReadTemplate(window, nullptr, fields, kTemplateViewReduction, 0, 0, folder.data(), templateIndex, slot);
}

int OstraneLibrary::templateDialog(TemplateOperation operation, HWND window, Fld** fields,
                                   std::string& templateFolder) {
    using Dialog = int (*)(HWND, const FldAttr*, Fld**, std::int16_t, std::int16_t, std::int16_t, char*);
    // Browsing takes one more argument, which the library does not use.
    const auto browse = [](HWND owner, const FldAttr* attributes, Fld** areas, std::int16_t value, std::int16_t x,
                           std::int16_t y, char* folder) {
        return ConfTemplate(owner, attributes, areas, value, x, y, folder, 0);
    };
    Dialog dialog = RegTemplate;
    switch (operation) {
    case TemplateOperation::Register: dialog = RegTemplate; break;
    case TemplateOperation::Read: dialog = RedTemplate; break;
    case TemplateOperation::Match: dialog = MatTemplate; break;
    case TemplateOperation::Modify: dialog = ModTemplate; break;
    case TemplateOperation::Delete: dialog = DelTemplate; break;
    case TemplateOperation::Browse: dialog = browse; break;
    }
    std::array<char, kFolderBufferBytes> folder = folderBuffer(templateFolder.c_str());
    const int result = dialog(window, nullptr, fields, kTemplateViewReduction, 0, 0, folder.data());
    if (result >= 0) templateFolder = folder.data();
    return result;
}

int OstraneLibrary::endTemplateReadIn(bool accepted, Fld** fields, std::string& templateFolder) {
    std::array<char, kFolderBufferBytes> folder = folderBuffer(templateFolder.c_str());
    const int result = GetReadinTemplate(accepted ? 1 : 0, fields, folder.data());
    if (result >= 0) templateFolder = folder.data();
    return result;
}

int OstraneLibrary::exportTemplates(HWND window, const std::string& templateFolder) {
    return ExportTemplate(window, templateFolder.c_str());
}

int OstraneLibrary::saveFields(const char* path, const Fld* areas, const char* templateName,
                               std::int16_t templateIndex) {
    return SaveFldToFile(path, areas, templateName, templateIndex);
}

int OstraneLibrary::loadFields(const char* path, Fld** areas, int withResult, char* nameBuffer, int nameCapacity,
                               std::int16_t* templateIndex) {
    return LoadFldFromFile(path, areas, withResult, nameBuffer, nameCapacity, templateIndex, nullptr);
}

int OstraneLibrary::setLayoutImage(document::PackedDib& dib, int operation, int binarizeMode, int conversionFlag,
                                   int distortion, int extractInverted, int extractPhoto, int blur) {
    // As for setPageImage: an image handed over before the library opens is lost.
    if (!isOpen()) return kFailed;
    return withPageBlock(dib, [&](HGLOBAL& block) {
        return SetLayoutImage(block, operation, binarizeMode, conversionFlag, distortion, extractInverted,
                              extractPhoto, blur);
    });
}

int OstraneLibrary::setLayoutImageEx(document::PackedDib& dib, int* resolution, int* width, int* height,
                                     int operation, int binarizeMode, int conversionFlag, int normalize,
                                     int distortion, int extractInverted, int extractPhoto, int blur) {
    return withPageBlock(dib, [&](HGLOBAL& block) {
        LayoutImagePage page{block};
        const int result = SetLayoutImageEx(&page, resolution, width, height, operation, binarizeMode,
                                            conversionFlag, normalize, distortion, extractInverted, extractPhoto,
                                            blur);
        block = page.bitmap;
        return result;
    });
}

CPICT_INFO* OstraneLibrary::layoutImage() { return GetLayoutImage(); }

Fld* OstraneLibrary::currentFields() {
    Fld* fields = nullptr;
    getRcgS_fld(&fields);
    return fields;
}

std::vector<document::SeparatorRecord> OstraneLibrary::separatorInfo() {
    std::vector<document::SeparatorRecord> out;
    HGLOBAL block = nullptr;
    // Without a bitmap the library answers for the page it holds.
    const int count = GetLayoutedSeparetorInfo(&block, nullptr);
    if (block == nullptr) return out;
    if (count > 0) {
        const auto* records = static_cast<const ::SeparatorRecord*>(GlobalLock(block));
        for (int i = 0; i < count; ++i) {
            const ::SeparatorRecord& s = records[i];
            out.push_back({s.left, s.top, s.right, s.bottom, s.letterColor, s.kind});
        }
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return out;
}

std::vector<document::SeparatorRecord> OstraneLibrary::leftOutSeparators() {
    // The layout library does not yet mark separators as left out of its
    // separator info, so there are none to add.
    return {};
}

}  // namespace varnel::recognition
