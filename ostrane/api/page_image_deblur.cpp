// Camera-shake and defocus correction of a 24-bit page bitmap in place, by
// the image-correction library, with its progress box.
#include "api/page_image_deblur.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "api/message_switch.h"  // for messagesEnabled
#include "api/page_image_dib.h"    // for LockedBlock
#include "api/screen.h"
#include "dib_layout.h"          // for idrava::parseDibHeader
#include "drevant.h"
#include "globalmem.h"
#include "idrava_result.h"
#include "records/library_state.h"

namespace ostrane {

namespace {

constexpr int kCannotRead = -1;
// From this progress level on the box is shown.
constexpr int kProgressBoxLevel = 2;
// The restoration's assumptions: sensor noise (gray levels) and the contrast
// of the finest detail kept (share of the full range).
constexpr double kNoiseLevel = 3.0;
constexpr double kDetail = 0.3;
constexpr int kBytesPerPixel = 3;
constexpr std::size_t kRowAlign = 4;

// The progress box while the correction runs; none below the progress level,
// with the library's messages off or without a screen.
class ProgressBox {
public:
    explicit ProgressBox(int level) {
        if (level < kProgressBoxLevel || !messagesEnabled()) return;
        if (const ScreenCalls* shown = screen()) box_ = shown->openDeblurBox(libraryState().callerWindow);
    }
    ~ProgressBox() {
        if (box_ != nullptr) screen()->closeBox(box_);
    }
    ProgressBox(const ProgressBox&) = delete;
    ProgressBox& operator=(const ProgressBox&) = delete;

    void setStage(const char* caption) {
        if (box_ != nullptr) screen()->setDeblurStage(box_, caption);
    }
    CDialog* box() const { return box_; }

private:
    CDialog* box_ = nullptr;
};

}  // namespace

int reportCorrectionProgress(void* dialog, int percent) {
    const ScreenCalls* shown = dialog != nullptr ? screen() : nullptr;
    if (shown == nullptr) return 0;
    shown->pumpMessages();
    char text[16];
    std::snprintf(text, sizeof text, "%d ％", percent);
    shown->setDeblurPercent(static_cast<CDialog*>(dialog), text);
    return percent < 0 || percent > 100 ? 1 : 0;
}

int correctShakeAndDefocus(HGLOBAL bitmap, int progressLevel) {
    const LockedBlock block(bitmap);
    if (block.bytes() == nullptr) return kCannotRead;
    idrava::DibGeometry dib;
    if (idrava::parseDibHeader(block.bytes(), block.size(), dib) != kIdravaOk || dib.bitCount != 24 ||
        dib.width <= 0 || dib.height <= 0) {
        return kCannotRead;
    }
    const std::size_t offset = dib.headerSize + dib.colourTableBytes();
    const std::size_t rowBytes = static_cast<std::size_t>(dib.width) * kBytesPerPixel;
    const std::size_t paddedRow = (rowBytes + kRowAlign - 1) / kRowAlign * kRowAlign;
    const std::size_t height = static_cast<std::size_t>(dib.height);
    if (offset + paddedRow * height > block.size()) return kCannotRead;
    std::uint8_t* rows = block.bytes() + offset;

    ProgressBox progress(progressLevel);
    try {
        // The correction takes rows without padding: padded rows go through a packed copy.
        std::vector<std::uint8_t> packed;
        const bool copied = paddedRow != rowBytes;
        if (copied) {
            packed.resize(rowBytes * height);
            for (std::size_t y = 0; y < height; ++y) std::memcpy(&packed[y * rowBytes], rows + y * paddedRow, rowBytes);
        }
        const std::uint8_t* source = copied ? packed.data() : rows;
        double length = 0;
        double angle = 0;
        double radius = 0;
        progress.setStage("手ぶれ・ピンぼけ解析中...");
        const int estimated = DrevantGetPSF(source, dib.width, dib.height, &length, &angle, &radius,
                                            reportCorrectionProgress, progress.box());
        if (estimated != kDrevantOk && estimated != kDrevantNoBlur) return estimated;
        std::vector<std::uint8_t> restored(rowBytes * height);
        progress.setStage("手ぶれ・ピンぼけ補整処理中...");
        const int result = DrevantGetImage(source, restored.data(), dib.width, dib.height, length, angle, radius,
                                           kNoiseLevel, kDetail, reportCorrectionProgress, progress.box());
        if (result != kDrevantOk) return result;
        // Only a complete restoration replaces the page's rows.
        for (std::size_t y = 0; y < height; ++y) std::memcpy(rows + y * paddedRow, &restored[y * rowBytes], rowBytes);
        return 0;
    } catch (const std::bad_alloc&) {
        return kDrevantOutOfMemory;
    }
}

}  // namespace ostrane
