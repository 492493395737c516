// Probe: lays out a page image as one area and prints its fields in reading
// order: class, rectangle, number of lines and of character boxes.
//
// Usage: probe_layout [--trace] [--dump STEP] [--lines] [--dpi N] [--type-dpi N] [--straighten] [--direction N]
//                     [--area-type N] [--lang ja|en|N] <image>
//   --trace       each layout step as it ends, with the sizes of the context's lists
//   --dump STEP   the context's outline tree each time the step STEP ends: every
//                 record (a line, or a block) with its members (lines of a block)
//                 and the number of their members (characters)
//   --lines       each line's box (x1 y1 x2 y2) and its number of boxes under its field
//   --dpi N       resolution to use (else the file's, or 300 when it gives none)
//   --type-dpi N  the resolution the type size gives, as setting a page measures
//                 it (else the scan's): the layout lengths follow it
//   --straighten  a turned page is straightened first
//   --direction   FldAttr direction of the area: 0 horizontal (default), 4 decide
//   --area-type   FldAttr area type: 0 automatic (default), 1, 2 text, 255 table
//   --lang        FldAttr language: ja (0, default) or en (1, laid out as alphabetic text), or a code
//   --ruled       the page's ruled lines are found first and handed to the layout
//   --dotted      dotted lines separate text and bound table cells
//   --cells       the cells of table fields: row, column, grid box, merge group and borders (top right bottom left)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "records/layout_lists.h"
#include "records/outline.h"  // for countOutlines
#include "fld.h"
#include "fld_line.h"
#include "layout/driver/hpipeline_trace.h"
#include "layout/layout_context.h"
#include "layout_page.h"

namespace {

struct Arguments {
    bool trace = false;
    std::string dumpStep;
    bool lines = false;
    bool cells = false;
    probe_layout::PageOptions page;
    std::string path;
};

bool parse(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--trace") {
            args.trace = true;
        } else if (a == "--dump" && hasValue) {
            args.dumpStep = argv[++i];
        } else if (a == "--lines") {
            args.lines = true;
        } else if (a == "--cells") {
            args.cells = true;
        } else if (a == "--ruled") {
            args.page.ruledLines = true;
        } else if (a == "--dotted") {
            args.page.dottedLines = true;
        } else if (a == "--dpi" && hasValue) {
            args.page.dpiOverride = static_cast<std::int16_t>(std::atoi(argv[++i]));
        } else if (a == "--straighten") {
            args.page.straighten = true;
        } else if (a == "--type-dpi" && hasValue) {
            args.page.typeDpi = static_cast<std::int16_t>(std::atoi(argv[++i]));
        } else if (a == "--direction" && hasValue) {
            args.page.direction = static_cast<std::uint8_t>(std::atoi(argv[++i]));
        } else if (a == "--area-type" && hasValue) {
            args.page.areaType = static_cast<std::uint8_t>(std::atoi(argv[++i]));
        } else if (a == "--lang" && hasValue) {
            const std::string lang = argv[++i];
            const int code = lang == "ja" ? 0 : lang == "en" ? 1 : std::atoi(lang.c_str());
            args.page.language = static_cast<std::int16_t>(code);
        } else if (!a.empty() && a[0] != '-' && args.path.empty()) {
            args.path = a;
        } else {
            return false;
        }
    }
    return !args.path.empty();
}

void printStep(void* /*user*/, const char* step, int result, const ostrane::LayoutContext& c) {
    using namespace ostrane;
    const std::string status = result == kNotBuilt ? "not built" : "result " + std::to_string(result);
    std::printf("step %-28s %-10s outlines %5d pictures %3d small %5d hsep %3d vsep %3d hws %3d vws %3d\n", step,
                status.c_str(), countOutlines(c.outlineLists[outlines]), countOutlines(c.outlineLists[pictures]),
                countOutlines(c.outlineLists[smallOutlines]), countOutlines(c.outlineLists[hSeparators]),
                countOutlines(c.outlineLists[vSeparators]), countOutlines(c.outlineLists[workList5]),
                countOutlines(c.outlineLists[workList6]));
}

void printRecord(const Outline& r, const std::string& label, int depth) {
    std::printf("%*s%s %d %d %d %d class %d members %d\n", 2 * depth, "", label.c_str(), r.left, r.top, r.right,
                r.bottom, r.classCode, ostrane::countOutlines(r.subOutlines));
}

// The records of the list and their members, each with its own member count.
void printOutlineTree(const Outline* list) {
    if (list == nullptr) return;
    int index = 0;
    for (const Outline* r = list->next; r != list; r = r->next, ++index) {
        printRecord(*r, std::to_string(index), 1);
        if (r->subOutlines == nullptr) continue;
        int member = 0;
        for (const Outline* m = r->subOutlines->next; m != r->subOutlines; m = m->next, ++member) {
            printRecord(*m, std::to_string(index) + "." + std::to_string(member), 2);
        }
    }
}

struct DumpRequest {
    const Arguments* args;
    int times = 0;
};

void traceStep(void* user, const char* step, int result, const ostrane::LayoutContext& c) {
    auto& request = *static_cast<DumpRequest*>(user);
    if (request.args->trace) printStep(nullptr, step, result, c);
    if (request.args->dumpStep != step) return;
    std::printf("dump %s #%d result %d records %d char %dx%d gaps %d %d columns %d spacing %d\n", step,
                ++request.times, result, ostrane::countOutlines(c.outlineLists[ostrane::outlines]), c.charWidth,
                c.charHeight, c.gapH, c.gapV, c.columnWidth, c.columnSpacing);
    printOutlineTree(c.outlineLists[ostrane::outlines]);
}

void printCells(const Fld& table) {
    if (table.cells == nullptr) return;
    for (const Fld* c = table.cells->next; c != table.cells; c = c->next) {
        std::printf("  cell row %d column %d box %d %d %d %d merge %d borders %d %d %d %d lines %d\n", c->order,
                    c->column, c->cellLeft, c->cellTop, c->cellWidth, c->cellHeight, c->mergeGroup, c->borderTop,
                    c->borderRight, c->borderBottom, c->borderLeft, ostrane::countLines(c->lines));
    }
}

void printField(const Fld& f, bool withLines) {
    int boxes = 0;
    const int lines = ostrane::countLines(f.lines);
    if (f.lines != nullptr) {
        for (const FldLine* l = f.lines->next; l != f.lines; l = l->next) boxes += ostrane::countRecgs(l->text);
    }
    std::printf("field %d class %c rect %d %d %d %d lines %d boxes %d\n", f.order, f.attr.classCode, f.left, f.top,
                f.right, f.bottom, lines, boxes);
    if (!withLines || f.lines == nullptr) return;
    for (const FldLine* l = f.lines->next; l != f.lines; l = l->next) {
        std::printf("  line %d %d %d %d boxes %d\n", l->left, l->top, l->right, l->bottom, ostrane::countRecgs(l->text));
    }
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!parse(argc, argv, args)) {
        std::fprintf(stderr,
                     "usage: probe_layout [--trace] [--dump STEP] [--lines] [--dpi N] [--type-dpi N] [--straighten] "
                     "[--direction N] [--area-type N] [--lang ja|en|N] [--ruled] [--dotted] [--cells] <image>\n");
        return 2;
    }
    probe_layout::initLayoutParameters();
    DumpRequest dump{&args};
    if (args.trace || !args.dumpStep.empty()) {
        ostrane::layoutTraceParams.sink = traceStep;
        ostrane::layoutTraceParams.user = &dump;
    }
    probe_layout::LaidOutPage page;
    if (!page.load(args.path, args.page)) {
        std::fprintf(stderr, "probe_layout: %s\n", page.error().c_str());
        return 1;
    }
    const int result = page.layout(args.page);
    const CPICT_INFO& image = page.image();
    std::printf("page %d x %d dpi %d result %d\n", image.width, image.height, image.yDpi, result);
    const Fld* fields = page.result().blockFlds;
    if (fields != nullptr) {
        for (const Fld* f = fields->next; f != fields; f = f->next) {
            printField(*f, args.lines);
            if (args.cells) printCells(*f);
        }
    }
    std::printf("separators horizontal %d vertical %d\n", ostrane::countFlds(page.result().horzSeparators),
                ostrane::countFlds(page.result().vertSeparators));
    return result == 1 ? 0 : 1;
}
