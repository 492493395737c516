/*
 * Holds the one table of function pointers through which the recognition driver reaches the layout
 * code, filled on first use with the real functions. Readers get a reference to it, so an
 * installed table takes effect at the next call through layoutServices(). The last entry is built
 * here: it lays out a sheared line as a single text area.
 */
#include "recognition/rdriver_layout_services.h"

#include <cstdlib>

#include "cpict_info.h"
#include "records/ruled_line.h"        // for RuledLineSet
#include "records/layout_lists.h"  // for createFld
#include "fld.h"
#include "layout/driver/driver_layout.h"  // for layoutUserFlds
#include "layout/slant/line_slant.h"
#include "recognition/bracket_rereading.h"
#include "layout_result.h"

namespace ostrane {

namespace {


int layOutOneTextArea(const FldAttr& attributes, CPICT_INFO* sheared, LayoutResult& result) {
    Fld* area = createFld(&result.inputFlds);
    if (area == nullptr) return kOutOfMemory;
    // Edges are inclusive: an image 200 pixels wide gives right = 199.
    area->right = sheared->width - 1;
    area->bottom = sheared->height - 1;
    area->attr = attributes;
    area->attr.areaType = kAreaText;
    // The one line is neither filtered for small fields nor checked again,
    // and is read as a single column.
    area->attr.removeUnreadable = 0;
    area->attr.smallFieldCheck = 0;
    area->attr.directionFlag = 1;
    CPICT_INFO reduced{};
    const RuledLineSet noRules{};
    const LayoutImages images{sheared, sheared, nullptr, &reduced};
    const int status = layoutUserFlds(result, images, &noRules, kLayoutFull);
    // Runs whether the layout succeeded or failed; free accepts the null left when no bits were
    // allocated.
    std::free(reduced.bits);
    return status;
}

LayoutServices& current() {
    static LayoutServices services{rerecognizeBracketedText, estimateLineSlant, shearLineImage, shearLineCharRects,
                                   layOutOneTextArea};
    return services;
}

}  // namespace

const LayoutServices& layoutServices() { return current(); }

LayoutServices installLayoutServices(const LayoutServices& services) {
    // A copy, since current() returns a reference and the next statement overwrites what it refers
    // to.
    const LayoutServices previous = current();
    current() = services;
    return previous;
}

}  // namespace ostrane
