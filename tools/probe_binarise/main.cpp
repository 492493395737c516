// Probe: renders an unevenly lit gray page from a real page (the page times
// a left-to-right lighting ramp) and binarises it with a fixed threshold of
// 128 and with each binarisation mode, writing every result as a 1-bit PNG
// for an OCR engine to read.
//
// Usage: probe_binarise <page image> <output folder> [darkest lighting, 0..1]
// The page is read by the image library (any depth) and turned gray.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <string>

#include "layout/binarise/binarise.h"
#include "idrava_image.h"  // for InitCPictInfo, ClearCPictInfo
#include "layout/binarise/threshold_map.h"  // for binariseWithBlockThresholds
#include "test_images.h"   // for OwnedImage, loadGrayImage

namespace {

// Gray level of paper and of ink under full light.
constexpr double kPaper = 235.0;
constexpr double kInk = 25.0;
// Window half-size of the adaptive binarisation: 18 tenths of a millimetre
// (dpi x 18 x 4 / 100 / 10), and its contrast limit in gray levels, as the
// page image interface uses them.
constexpr int kAdaptiveTenthsMm = 18;
constexpr int kAdaptiveContrast = 10;

// Lights the gray page with a ramp from 1 at the left edge to `darkest` at
// the right edge.
void lightUnevenly(CPICT_INFO& gray, double darkest) {
    for (int y = 0; y < gray.height; ++y) {
        std::uint8_t* row = gray.bits + static_cast<std::ptrdiff_t>(y) * gray.bytesPerRow;
        for (int x = 0; x < gray.width; ++x) {
            const double light = 1.0 - (1.0 - darkest) * x / std::max(1, gray.width - 1);
            const double reflectance = kInk + (kPaper - kInk) * row[x] / 255.0;
            row[x] = static_cast<std::uint8_t>(reflectance * light + 0.5);
        }
    }
}

bool save(const CPICT_INFO& binary, const QString& path) {
    QImage out(binary.width, binary.height, QImage::Format_Mono);
    out.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    const int bytes = (binary.width + 7) / 8;
    for (int y = 0; y < binary.height; ++y)
        std::memcpy(out.scanLine(y), binary.bits + static_cast<std::ptrdiff_t>(y) * binary.bytesPerRow, bytes);
    out.setDotsPerMeterX(static_cast<int>(binary.xDpi / 0.0254 + 0.5));
    out.setDotsPerMeterY(static_cast<int>(binary.yDpi / 0.0254 + 0.5));
    return out.save(path);
}

// Runs one binarisation into a fresh descriptor and writes it.
template <typename Binarise>
bool run(const char* name, const QDir& folder, Binarise binarise) {
    CPICT_INFO binary;
    InitCPictInfo(&binary);
    const int result = binarise(&binary);
    const bool ok = result == 1 && binary.bits && save(binary, folder.filePath(QString(name) + ".png"));
    std::printf("%-10s %s\n", name, ok ? "written" : "FAILED");
    ClearCPictInfo(&binary);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <page image> <output folder> [darkest lighting]\n", argv[0]);
        return 2;
    }
    OwnedImage page;
    if (!loadGrayImage(page, argv[1])) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const double darkest = argc > 3 ? std::stod(argv[3]) : 0.35;
    QDir folder(QString::fromLocal8Bit(argv[2]));
    folder.mkpath(".");

    CPICT_INFO& gray = page.info;
    gray.effectiveDpi = gray.xDpi;
    lightUnevenly(gray, darkest);
    QImage(gray.bits, gray.width, gray.height, gray.bytesPerRow, QImage::Format_Grayscale8)
        .save(folder.filePath("lit.png"));
    const int dpi = gray.xDpi;

    bool ok = true;
    ok &= run("fixed128", folder, [&](CPICT_INFO* b) { return ostrane::binarizeByThreshold(&gray, b, 128); });
    ok &= run("otsu", folder, [&](CPICT_INFO* b) { return ostrane::binarizeGrayImage(&gray, b, ostrane::kBinarizeAuto); });
    ok &= run("map", folder, [&](CPICT_INFO* b) { return ostrane::binariseWithBlockThresholds(&gray, b); });
    ok &= run("chosen", folder, [&](CPICT_INFO* b) {
        return ostrane::binarizeGrayImage(&gray, b, ostrane::kBinarizeChooseByHistogram);
    });
    const int halfSize = dpi * kAdaptiveTenthsMm * 4 / 100 / 10;
    ok &= run("adaptive", folder,
              [&](CPICT_INFO* b) { return ostrane::binarizeGrayAdaptive(&gray, b, halfSize, kAdaptiveContrast); });
    return ok ? 0 : 1;
}
