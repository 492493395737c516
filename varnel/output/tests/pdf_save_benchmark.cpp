// How long a 50-page image PDF with invisible text takes to write: A4 pages
// at 300 dpi, grey, each with 40 lines of 50 characters. Prints the seconds.
#include <chrono>
#include <cstdio>
#include <vector>

#include "idrava.h"
#include "document/text_page_file.h"  // for TextPageHeader
#include "output/pdf_file.h"

namespace {

constexpr int kPages = 50, kWidth = 2480, kHeight = 3508, kDpi = 300;
constexpr int kLines = 40, kCharsPerLine = 50, kCell = 48;
constexpr int kResolutionSetting = 192, kQuality = 30;

}  // namespace

int main() {
    CPICT_INFO page{};
    InitCPictInfo(&page);
    // The size, depth and resolution must be set before CreateNewImageToCPictInfo, since the
    // drawing below relies on the bits and bytesPerRow it sets up.
    page.width = kWidth, page.height = kHeight, page.bitsPerPixel = 8, page.xDpi = page.yDpi = kDpi;
    CreateNewImageToCPictInfo(&page);
    std::vector<TextChar> records;
    // Entry 0 is a placeholder, so the first character's rectIndex is 1 and the control records,
    // left at 0, point to no character's box.
    std::vector<TextRect> rects{TextRect{0, 0, 0, 0}};
    for (int line = 0; line < kLines; ++line) {
        for (int i = 0; i < kCharsPerLine; ++i) {
            const int left = 100 + i * kCell, top = 200 + line * 80;
            // Each 48-pixel cell gets a 40-pixel square of diagonal stripes, black where x + y is
            // a multiple of 3.
            for (int y = top; y < top + kCell - 8; ++y)
                for (int x = left; x < left + kCell - 8; ++x) page.bits[y * page.bytesPerRow + x] = (x + y) % 3 ? 255 : 0;
            TextChar r{};
            r.leadByte = 0x93, r.codeByte = 0xFA;  // 日
            r.rectIndex = static_cast<std::int16_t>(rects.size());
            // The right and bottom edges are inclusive: a character at left 100 is drawn up to x =
            // 139, which is 100 + 48 - 9.
            rects.push_back({left, top, left + kCell - 9, top + kCell - 9});
            records.push_back(r);
        }
        TextChar end{};
        end.codeByte = kTextLineBoundary;
        records.push_back(end);
    }
    TextChar area{};
    area.codeByte = kTextAreaEnd;
    records.push_back(area);
    varnel::document::TextPageHeader header{};
    header.fonts[0].charset = header.fonts[1].charset = varnel::document::kCharsetJapanese;
    const std::vector<varnel::document::TextBlock> blocks = varnel::document::ReadTextBlocks(header, records, rects);
    // Drawing the page and reading the text blocks stay outside the measured time; building all 50
    // page models and saving the file fall inside it.
    const auto start = std::chrono::steady_clock::now();
    varnel::pdf::CPDFfile file;
    for (int p = 0; p < kPages; ++p) {
        varnel::pdf::CPDFdata model(kWidth, kHeight, kDpi);
        const RECT whole{0, 0, kWidth, kHeight};
        model.AddImageAreas(page, std::span(&whole, 1), kResolutionSetting, kQuality);
        model.AddText(blocks, true, false);
        file.AddPage(model);
    }
    const int saved = file.Save("/tmp/varnel-pdf-benchmark.pdf");
    // Taken before the file is removed, so the clean-up is not counted.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d pages, image PDF with invisible text: %.2f s (%s)\n", kPages, seconds, saved ? "written" : "failed");
    std::remove("/tmp/varnel-pdf-benchmark.pdf");
    ClearCPictInfo(&page);
    return saved ? 0 : 1;
}
