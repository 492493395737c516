// How large the compressed page image PDF is against the plain one, for a
// page image and its recognised text page file as the program keeps them in
// its work folder (Temp/<page>.tif and Temp/TEXT/TEXT.0001 of the user data
// folder; a program test run with VARNEL_TEST_HOME leaves them there):
//
//   varnel_pdf_size_report IMAGE TEXT_PAGE OUT_DIR [DPI [SETTING_DPI QUALITY]]
//
// Writes OUT_DIR/image.pdf and OUT_DIR/compressed.pdf the way the program's
// save does (page images through the same page model, the invisible text
// over them) and prints both sizes and their ratio. DPI stands for an image
// that names no resolution (the program's standard resolution, 400); the
// image settings default to the program's (192 dpi, quality 30).
// pdf_size_breakdown.py then says where the bytes of each file go.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/dib_pict.h"        // for ScopedPict
#include "document/text_page_file.h"  // for decodeTextPage
#include "idrava.h"                   // for LoadImageFileProc
#include "output/pdf_file.h"

namespace {

constexpr int kStandardResolution = 400, kResolutionSetting = 192, kQuality = 30;
constexpr int kJapaneseCharset = 128;

bool writePdf(const std::string& path, const CPICT_INFO& image, const varnel::document::TextPageContent& text,
              bool compressed, int resolutionSetting, int quality) {
    varnel::pdf::CPDFdata page(image.width, image.height, image.xDpi);
    const RECT whole{0, 0, image.width, image.height};
    const int pictured = compressed
                             ? page.AddPageImage(image, text.records, text.rects, resolutionSetting, quality)
                             : page.AddImageAreas(image, std::span(&whole, 1), resolutionSetting, quality);
    if (pictured == 0) return false;
    varnel::document::TextPageHeader header = text.header;
    if (header.fonts[1].charset == 0) header.fonts[1].charset = kJapaneseCharset;
    page.AddText(varnel::document::ReadTextBlocks(header, text.records, text.rects), true, false);
    varnel::pdf::CPDFfile file;
    file.AddPage(page);
    return file.Save(path) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5 && argc != 7) {
        std::fprintf(stderr, "usage: %s IMAGE TEXT_PAGE OUT_DIR [DPI [SETTING_DPI QUALITY]]\n", argv[0]);
        return 2;
    }
    const int standard = argc > 4 ? std::atoi(argv[4]) : kStandardResolution;
    const int setting = argc > 5 ? std::atoi(argv[5]) : kResolutionSetting;
    const int quality = argc > 6 ? std::atoi(argv[6]) : kQuality;

    std::string imagePath = argv[1];
    varnel::document::ScopedPict image;
    image.fileName = imagePath.data();
    if (LoadImageFileProc(&image, 0, 0) != kIdravaOk) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    if (image.xDpi <= 0) image.xDpi = image.yDpi = static_cast<std::int16_t>(standard);

    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    varnel::document::TextPageContent text;
    if (bytes.empty() || varnel::document::decodeTextPage(bytes, text) != varnel::document::TextPageError::kNone) {
        std::fprintf(stderr, "cannot read the text page %s\n", argv[2]);
        return 1;
    }

    const std::filesystem::path out = argv[3];
    const std::string plain = (out / "image.pdf").string(), compressed = (out / "compressed.pdf").string();
    if (!writePdf(plain, image, text, false, setting, quality) ||
        !writePdf(compressed, image, text, true, setting, quality)) {
        std::fprintf(stderr, "cannot write the PDFs into %s\n", argv[3]);
        return 1;
    }
    const auto large = std::filesystem::file_size(plain), small = std::filesystem::file_size(compressed);
    std::printf("%s: image PDF %ju bytes, compressed %ju bytes, ratio %.2f\n", argv[1], static_cast<std::uintmax_t>(large),
                static_cast<std::uintmax_t>(small), static_cast<double>(small) / static_cast<double>(large));
    return 0;
}
