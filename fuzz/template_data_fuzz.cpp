// Template data files: the input is the data file of the one template of a
// store; it is loaded, placed on a page's ruled lines, and the character
// kinds of its table cells are given to a laid-out table.
#include <cstdint>
#include <filesystem>
#include <string>

#include "api/template_match.h"
#include "api/template_store.h"
#include "cpict_info.h"
#include "fld.h"
#include "fuzz_input.h"
#include "records/layout_lists.h"

namespace {

// The layout image the store is read for: an A4 page's width and height at 300 dpi.
CPICT_INFO pageImage() {
    CPICT_INFO image{};
    image.width = 2480;
    image.bytesPerRow = 310;
    image.height = 3508;
    image.xDpi = image.yDpi = 300;
    return image;
}

void addLine(RuledLineSegment** list, int x1, int y1, int x2, int y2) {
    if (RuledLineSegment* s = ostrane::createRuledLine(list)) {
        s->x1 = x1;
        s->y1 = y1;
        s->x2 = x2;
        s->y2 = y2;
    }
}

// A store with one template in slot 0, made once.
const ostrane::TemplateStore& store() {
    static const ostrane::TemplateStore made = [] {
        const std::string folder = fuzz::scratchFolder() + "/templates";
        std::filesystem::create_directories(folder);
        ostrane::TemplateStore s{std::filesystem::path(folder)};
        Fld* fields = nullptr;
        if (Fld* f = ostrane::createFld(&fields)) f->right = f->bottom = 100;
        RuledLineSet lines{};
        int slot = -1;
        s.registerTemplate(fields, nullptr, lines, pageImage(), ostrane::kSlotActive, "seed", slot);
        ostrane::freeFldList(&fields);
        return s;
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ostrane::TemplateStore& templates = store();
    if (!fuzz::writeFile((templates.folder() / ostrane::templateDataName(0)).string(), data, size)) return 0;
    RuledLineSet page{};
    addLine(&page.horizontal, 100, 200, 2000, 200);
    addLine(&page.vertical, 100, 200, 100, 1800);
    Fld* fields = nullptr;
    RuledLineSet lines{};
    ostrane::placeTemplate(templates, 0, true, page, pageImage(), nullptr, 70, &fields, lines);
    ostrane::freeFldList(&fields);
    ostrane::freeRuledLineSet(lines);
    ostrane::freeRuledLineSet(page);

    Fld* tables = nullptr;
    if (Fld* table = ostrane::createFld(&tables)) {
        table->attr.areaType = kAreaTable;
        for (int n = 1; n <= 3; ++n)
            if (Fld* cell = ostrane::createFld(&table->cells)) cell->order = cell->column = n;
    }
    templates.applyCellKinds(0, tables);
    ostrane::freeFldList(&tables);
    return 0;
}
