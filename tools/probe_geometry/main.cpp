// Geometry probe: measures the skew and the orientation of page files
// through the layout library's exports, as the program calls them.
//
//   probe_geometry [--dpi N] [--read [--straighten | --camera LEVEL]] IMAGE...
//
// Prints one line per image: the file, the skew result and angle (degrees,
// positive for lines falling to the right), the orientation (0, 90, 180 or
// 270: the counter-clockwise turn that makes the page upright; -1
// undecided), and the milliseconds each measurement took. With --read the
// page is laid out and recognised (after straightening it with RotateImage
// when --straighten is given) and the text is written to IMAGE.read.txt.
// With --camera the page is set as a photographed colour page (adaptive
// binarisation) with the given shake and defocus correction level (0: none).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "globalmem.h"
#include "module.h"  // for LoadLibraryA, GetProcAddress
#include "idrava_file.h"   // for LoadImageFileProc
#include "idrava_image.h"  // for ClearCPictInfo
#include "page_client.h"

namespace {

// Resolution assumed for a file that states none.
constexpr int kDefaultDpi = 300;
constexpr int kAutoRotateEx = 98;
constexpr int kAutoRotatePaper = 99;
constexpr int kGetLayoutImage = 61;
constexpr int kRotateImage = 60;
constexpr std::int16_t kStraightenPage = 5;
constexpr int kSetLayoutImageEx = 57;
// SetLayoutImageEx's distortion mode of a photographed page corrected for
// shake and defocus only.
constexpr int kShakeCorrection = 2;

std::string programFolder(const char* argv0) {
    const std::string path = argv0;
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

template <class F>
F* exportOf(HMODULE module, int ordinal) {
    return reinterpret_cast<F*>(GetProcAddress(module, MAKEINTRESOURCE(static_cast<WORD>(ordinal))));
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    int dpi = 0;
    bool read = false;
    bool straighten = false;
    int camera = -1;
    std::vector<std::string> images;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dpi") == 0 && i + 1 < argc) {
            dpi = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--read") == 0) {
            read = true;
        } else if (std::strcmp(argv[i], "--straighten") == 0) {
            straighten = true;
        } else if (std::strcmp(argv[i], "--camera") == 0 && i + 1 < argc) {
            camera = std::atoi(argv[++i]);
        } else {
            images.emplace_back(argv[i]);
        }
    }
    if (images.empty()) {
        std::fprintf(stderr, "usage: probe_geometry [--dpi N] IMAGE...\n");
        return 2;
    }
    const std::string folder = programFolder(argv[0]);
    probe_page::OstraneClient client;
    if (!client.open(folder)) {
        std::fprintf(stderr, "probe_geometry: %s\n", client.error().c_str());
        return 1;
    }
    HMODULE module = LoadLibraryA((folder + "/ostrane.dll").c_str());
    auto* autoRotateEx = exportOf<decltype(AutoRotateEx)>(module, kAutoRotateEx);
    auto* autoRotatePaper = exportOf<decltype(AutoRotatePaper)>(module, kAutoRotatePaper);
    auto* getLayoutImage = exportOf<decltype(GetLayoutImage)>(module, kGetLayoutImage);
    auto* rotateImage = exportOf<decltype(RotateImage)>(module, kRotateImage);
    auto* setLayoutImageEx = exportOf<decltype(SetLayoutImageEx)>(module, kSetLayoutImageEx);
    if (autoRotateEx == nullptr || autoRotatePaper == nullptr || getLayoutImage == nullptr || rotateImage == nullptr) {
        std::fprintf(stderr, "probe_geometry: the geometry exports are missing\n");
        return 1;
    }
    int failures = 0;
    for (const std::string& path : images) {
        CPICT_INFO image{};
        std::vector<char> name(path.begin(), path.end());
        name.push_back('\0');
        image.fileName = name.data();
        if (LoadImageFileProc(&image, 0, 0) != 1) {
            std::fprintf(stderr, "probe_geometry: cannot read %s\n", path.c_str());
            ++failures;
            continue;
        }
        if (dpi > 0 || image.xDpi <= 0) image.xDpi = image.yDpi = static_cast<std::int16_t>(dpi > 0 ? dpi : kDefaultDpi);
        const int set = client.setPage(image);
        ClearCPictInfo(&image);
        if (set != 0) {
            std::fprintf(stderr, "probe_geometry: the library refused %s (%d)\n", path.c_str(), set);
            ++failures;
            continue;
        }
        // The page's bits as AutoRotateEx takes them: rows of whole 16-bit words.
        const CPICT_INFO& page = *getLayoutImage();
        const int width = page.width;
        const int rowBytes = (width + 15) / 16 * 2;
        HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(rowBytes) * page.height);
        auto* rows = static_cast<std::uint8_t*>(GlobalLock(bits));
        for (int y = 0; y < page.height; ++y)
            std::memcpy(rows + static_cast<std::size_t>(y) * rowBytes,
                        page.bits + static_cast<std::size_t>(y) * page.bytesPerRow,
                        static_cast<std::size_t>(std::min(rowBytes, page.bytesPerRow)));
        GlobalUnlock(bits);
        const int height = page.height;

        int tenths = 0;
        int cx = 0;
        int cy = 0;
        auto start = std::chrono::steady_clock::now();
        const int skew = autoRotateEx(bits, width, height, nullptr, 0, nullptr, &tenths, &cx, &cy);
        const double skewMs = millisecondsSince(start);
        GlobalFree(bits);
        start = std::chrono::steady_clock::now();
        const int orientation = autoRotatePaper();
        const double orientationMs = millisecondsSince(start);
        std::printf("%s\tskew %d\t%.1f\torientation %d\t%.0f ms\t%.0f ms\n", path.c_str(), skew, tenths / 10.0,
                    orientation, skewMs, orientationMs);
        if (!read) continue;
        // AutoRotateEx made the copy the page: set the file's page again.
        CPICT_INFO again{};
        again.fileName = name.data();
        if (LoadImageFileProc(&again, 0, 0) != 1) continue;
        if (dpi > 0 || again.xDpi <= 0) again.xDpi = again.yDpi = static_cast<std::int16_t>(dpi > 0 ? dpi : kDefaultDpi);
        if (camera >= 0) {
            LayoutImagePage photo{probe_page::packedDibOf(again)};
            setLayoutImageEx(&photo, nullptr, nullptr, nullptr, 1, 1, 0, 0, kShakeCorrection, 0, 1, camera);
            GlobalFree(photo.bitmap);
        } else {
            client.setPage(again);
        }
        ClearCPictInfo(&again);
        if (straighten) {
            int angle = 0;
            rotateImage(0, kStraightenPage, nullptr, nullptr, nullptr, 0, &angle);
        }
        std::string text;
        if (client.layout(0) == 1) client.recognise(text);
        if (FILE* out = std::fopen((path + ".read.txt").c_str(), "w")) {
            std::fputs(text.c_str(), out);
            std::fclose(out);
        }
    }
    FreeLibrary(module);
    return failures == 0 ? 0 : 1;
}
