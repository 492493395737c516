// Page probe: lays out (and recognises) an image file through the layout
// library's exported interface, exactly as the program does: the library is
// loaded from the program's folder and bound by ordinal.
//
//   probe_page [--lines] [--ruled] [--instant] [--camera] [--lang ja|en|mixed|CODE] [--dpi N] IMAGE
//
// --lang takes the layout library's language codes; 2001, 2002 and 2003
// (simplified Chinese, traditional Chinese, Korean) read the page with the
// Asian-language engine, as the program's Asian mode does; mixed reads a
// Japanese page whose Latin areas are found by their script, as the
// program's default language (Japanese with English mixed in) does.
// Prints the recognised text in UTF-8 in reading order, or with --lines the
// box of every text line (x1 y1 x2 y2, inclusive, in the pixels of IMAGE
// even where the library enlarged the page), one a line; a line of ruby
// (readings set over a text line) ends in the word "ruby". With --ruled the
// page's ruled lines are found before the layout, so that ruled tables come
// out as tables: their text cell by cell, a tab between the cells of a row.
// With --instant the image is read by InstantRecognize, which straightens,
// finds the ruled lines and lays out a page of its own. With --camera the
// image is set as a photographed page, which the library straightens first.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fld_attr.h"      // for kLanguageEnglish
#include "globalmem.h"     // for win::keepFreedHeapForReuse
#include "idrava_file.h"   // for LoadImageFileProc
#include "idrava_image.h"  // for ClearCPictInfo
#include "page_client.h"

namespace {

// Resolution assumed for a file that states none.
constexpr int kDefaultDpi = 300;

struct Options {
    bool lines = false;
    bool ruled = false;
    bool instant = false;
    bool camera = false;
    int language = 0;  // Japanese
    bool mixed = false;
    int dpi = 0;
    std::string image;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--lines") {
            options.lines = true;
        } else if (arg == "--ruled") {
            options.ruled = true;
        } else if (arg == "--camera") {
            options.camera = true;
        } else if (arg == "--instant") {
            options.instant = true;
        } else if (arg == "--lang" && i + 1 < argc) {
            const std::string lang = argv[++i];
            options.mixed = lang == "mixed";
            options.language = lang == "ja" || options.mixed ? 0 : lang == "en" ? kLanguageEnglish : std::atoi(lang.c_str());
        } else if (arg == "--dpi" && i + 1 < argc) {
            options.dpi = std::atoi(argv[++i]);
        } else if (!arg.empty() && arg[0] != '-' && options.image.empty()) {
            options.image = arg;
        } else {
            return false;
        }
    }
    return !options.image.empty();
}

// The folder of this program, where the libraries lie beside it.
std::string programFolder(const char* argv0) {
    const std::string path = argv0;
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
    win::keepFreedHeapForReuse();
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: probe_page [--lines] [--ruled] [--instant] [--camera] [--lang ja|en|mixed|CODE] [--dpi N] IMAGE\n");
        return 2;
    }
    std::vector<char> name(options.image.begin(), options.image.end());
    name.push_back('\0');
    CPICT_INFO image{};
    image.fileName = name.data();
    if (LoadImageFileProc(&image, 0, 0) != 1) {
        std::fprintf(stderr, "cannot load %s\n", options.image.c_str());
        return 1;
    }
    image.fileName = nullptr;
    if (options.dpi > 0 || image.xDpi <= 0) {
        image.xDpi = image.yDpi = static_cast<std::int16_t>(options.dpi > 0 ? options.dpi : kDefaultDpi);
    }
    probe_page::OstraneClient client;
    const bool opened = client.open(programFolder(argv[0]));
    if (!opened) {
        ClearCPictInfo(&image);
        std::fprintf(stderr, "%s\n", client.error().c_str());
        return 1;
    }
    if (options.instant) {
        std::string text;
        const int recognised = client.recogniseInstantly(image, options.language, text);
        ClearCPictInfo(&image);
        std::fputs(text.c_str(), stdout);
        if (recognised != 0) {
            std::fprintf(stderr, "recognition ended with %d\n", recognised);
            return 1;
        }
        return 0;
    }
    const int set = client.setPage(image, options.camera);
    ClearCPictInfo(&image);
    if (set != 0) {
        std::fprintf(stderr, "the page was refused (%d)\n", set);
        return 1;
    }
    if (client.layout(options.language, options.ruled, options.mixed) != 1) {
        std::fprintf(stderr, "layout failed\n");
        return 1;
    }
    if (options.lines) {
        for (const probe_page::LineBox& b : client.lineBoxes())
            std::printf("%d %d %d %d%s\n", b.left, b.top, b.right, b.bottom, b.ruby ? " ruby" : "");
        return 0;
    }
    std::string text;
    // English is read by the English engine; other language codes by the
    // multilingual server where it is bound.
    const int recognised = client.recognise(text, options.language == kLanguageEnglish);
    std::fputs(text.c_str(), stdout);
    if (recognised != 0) {
        std::fprintf(stderr, "recognition ended with %d\n", recognised);
        return 1;
    }
    return 0;
}
