/*
 * Holds one page state and one constant set of default attributes, each built on its first call;
 * callers share the state by reference, so their changes last between calls.
 */
#include "api/page_image_state.h"

#include "fld_attr.h"

namespace ostrane {

namespace {

FldAttr makeDefaultAttributes() {
    FldAttr attributes{};
    attributes.areaType = kAreaAuto;
    attributes.direction = kDirectionByPage;
    attributes.option15 = 2;
    attributes.splitAtIndentation = 1;
    attributes.splitAtLineSize = 1;
    return attributes;
}

}  // namespace

PageImageState& pageImageState() {
    static PageImageState state;
    return state;
}

const FldAttr& defaultAttributes() {
    static const FldAttr attributes = makeDefaultAttributes();
    return attributes;
}

}  // namespace ostrane
