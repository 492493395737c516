// What the page and document model asks of the layout engine: field files,
// the page image hand-over, the current layout result and its separators.
// The program binds it to the layout library; tests give a scripted engine.
#pragma once

#include <cstdint>
#include <vector>

#include "cpict_info.h"           // for CPICT_INFO
#include "document/packed_dib.h"

struct Fld;

namespace varnel::document {

// One separator of a page table file (24 bytes stored): the layout engine's
// record, kinds 1, 2, 101, 102 from its separator info, -1 and -2 for the
// separators left out of that info.
struct SeparatorRecord {
    std::int32_t left, top, right, bottom;
    std::int32_t letterColor;
    std::int32_t kind;
};

class LayoutEngine {
public:
    virtual ~LayoutEngine() = default;

    // The field file of a page and its companions; results as the layout
    // library's SaveFldToFile and LoadFldFromFile.
    virtual int saveFields(const char* path, const Fld* areas, const char* templateName,
                           std::int16_t templateIndex) = 0;
    virtual int loadFields(const char* path, Fld** areas, int withResult, char* nameBuffer, int nameCapacity,
                           std::int16_t* templateIndex) = 0;

    // Page image hand-over (operation 1 new page, 2 edited, 4 shown again).
    // The engine may correct the image in place (a camera page's blur).
    virtual int setLayoutImage(PackedDib& dib, int operation, int binarizeMode, int conversionFlag, int distortion,
                               int extractInverted, int extractPhoto, int blur) = 0;
    // May replace the image; reports the resulting geometry.
    virtual int setLayoutImageEx(PackedDib& dib, int* resolution, int* width, int* height, int operation,
                                 int binarizeMode, int conversionFlag, int normalize, int distortion,
                                 int extractInverted, int extractPhoto, int blur) = 0;
    // The engine's current 1-bit page, or null.
    virtual CPICT_INFO* layoutImage() = 0;

    // The current layout result (getRcgS_fld), or null.
    virtual Fld* currentFields() = 0;
    // The separator info of the engine's page (kinds 1, 2, 101, 102) and the
    // separators marked as left out of it (kinds -1 horizontal, -2 vertical).
    virtual std::vector<SeparatorRecord> separatorInfo() = 0;
    virtual std::vector<SeparatorRecord> leftOutSeparators() = 0;
};

}  // namespace varnel::document
