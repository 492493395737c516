// form_template FOLDER NAME PAGE BOXES: registers a form page as a page
// template of the store in FOLDER under NAME, with one English text area
// inside each box of BOXES (lines "left top right bottom text", as the form
// renderer writes them), the page's ruled lines found by the layout library.
// A fixture for tests that use templates from outside the library.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "api/library_init.h"  // for resetLibraryState
#include "api/page_image_dib.h"  // for writePageBitmap
#include "api/template_store.h"
#include "codepage.h"  // for win::utf8ToSjis
#include "fld.h"
#include "globalmem.h"
#include "idrava_file.h"   // for LoadImageFileProc
#include "idrava_image.h"  // for ClearCPictInfo
#include "layout/driver/driver_services.h"
#include "ostrane/ostrane.h"
#include "recognition/horz_seg_params.h"
#include "records/library_state.h"

namespace {

// Areas sit this far inside the boxes' rules (pixels), so that the rules stay out of them.
constexpr int kInsideRules = 10;

bool setPage(const std::string& path) {
    std::string name = path;
    CPICT_INFO image{};
    image.fileName = name.data();
    if (LoadImageFileProc(&image, 0, 0) != 1) return false;
    image.fileName = nullptr;
    HGLOBAL bitmap = nullptr;
    const bool written = ostrane::writePageBitmap(&image, &bitmap) == 1;
    ClearCPictInfo(&image);
    const bool set = written && SetLayoutImage(bitmap, 1, 1, 0, 0, 0, 1, 0) == 0;
    if (bitmap != nullptr) GlobalFree(bitmap);
    return set;
}

Fld* areasOf(const std::string& boxesPath) {
    Fld* areas = nullptr;
    std::ifstream in(boxesPath);
    for (std::string line; std::getline(in, line);) {
        std::istringstream row(line);
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!(row >> left >> top >> right >> bottom)) continue;
        Fld* f = create_userfld(&areas);
        f->left = left + kInsideRules;
        f->top = top + kInsideRules;
        f->right = right - kInsideRules;
        f->bottom = bottom - kInsideRules;
        f->attr.areaType = kAreaText;
        f->attr.classCode = kClassText;
        f->attr.language = kLanguageEnglish;
    }
    return areas;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: form_template FOLDER NAME PAGE BOXES\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string name = win::utf8ToSjis(argv[2]);
    ostrane::recognitionServices = {ostrane::resetHorzSegParams, nullptr};
    ostrane::resetLibraryState();
    ShowMessage(0);
    if (!setPage(argv[3])) {
        std::fprintf(stderr, "form_template: cannot read the page %s\n", argv[3]);
        return 1;
    }
    std::int16_t horizontal = 0, vertical = 0;
    GetLines(nullptr, &horizontal, &vertical);
    Fld* areas = areasOf(argv[4]);
    std::filesystem::create_directories(folder);
    // The name record of the next slot first, then the template, as the
    // template dialog's registering form does.
    const ostrane::TemplateStore store(folder);
    if (!store.exists() && store.create() != 1) {
        std::fprintf(stderr, "form_template: cannot create the store in %s\n", folder.c_str());
        return 1;
    }
    ostrane::TemplateIndex index;
    ostrane::TemplateNameRecord record;
    record.slot = store.readIndex(index) == 1 ? index.slotCounter : 0;
    std::snprintf(record.name, sizeof record.name, "%s", name.c_str());
    int slot = -1;
    ostrane::LibraryState& state = ostrane::libraryState();
    const bool registered =
        store.writeName(record) == 1 && store.registerTemplate(areas, nullptr, state.ruledLineSet, state.binaryImage[0],
                                                               ostrane::kSlotActive, name, slot) == 1;
    free_userfld_all(&areas);
    if (!registered) {
        std::fprintf(stderr, "form_template: the template was not registered\n");
        return 1;
    }
    std::printf("%d\n", slot);
    return 0;
}
