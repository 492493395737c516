// GetLayout: lays out the program's areas that are still to be laid out (or
// the whole page) and hands back the new area list.
#include "layout/driver/driver_layout.h"  // for layoutUserFlds, LayoutImages
#include "api/areas.h"   // for releaseAreaList
#include "api/display_binding.h"
#include "records/field_create.h"
#include "api/history.h"  // for pushHistory
#include "api/layout_entry_areas.h"
#include "api/layout_entry_images.h"
#include "records/layout_lists.h"
#include "api/layout_messages.h"
#include "api/template_store.h"  // for TemplateStore::applyCellKinds
#include "records/library_state.h"
#include "api/page_image_convert.h"  // for makeClearedMask
#include "api/page_image_state.h"    // for defaultAttributes
#include "records/record_alloc.h"
#include "fld.h"
#include "idrava_image.h"
#include "idrava_transform.h"  // for MIMakeAliasingShrink1BitPict
#include "ostrane/ostrane.h"
#include "recg.h"

namespace ostrane {

namespace {

constexpr int kOutOfMemoryString = 2108;
constexpr int kReducedImageIndex = 3;
constexpr double kReduction = 0.125;
constexpr double kReductionMinBlackShare = 0.01;
// A template slot with this bit set names no template.
constexpr int kNoTemplateBit = 0x8000;

bool isMultilingual(std::int16_t language) {
    return language == kLanguageEnglish ||
           (language >= kLanguageFirstEuropean && language <= kLanguageLastMultilingual);
}

// The working area of one input area: its attributes and rectangle, the
// page call's line-splitting choices, and copies of its boxes and exclusions.
int appendWorkingArea(const Fld& area, const FldAttr& callAttributes, Fld** inputs) {
    Fld* work = createFld(inputs);
    if (work == nullptr) return kOutOfMemory;
    work->left = area.left;
    work->top = area.top;
    work->right = area.right;
    work->bottom = area.bottom;
    work->attr = area.attr;
    deriveLayoutOptions(work->attr);
    work->attr.splitAtIndentation = callAttributes.splitAtIndentation;
    work->attr.splitAtLineSize = callAttributes.splitAtLineSize;
    const Recg* boxes = area.recgs;
    for (const Recg* r = boxes ? boxes->next : nullptr; r && r != boxes; r = r->next) {
        Recg* box = createRecg(&work->recgs);
        if (box == nullptr) return kOutOfMemory;
        box->left = r->left;
        box->top = r->top;
        box->right = r->right;
        box->bottom = r->bottom;
    }
    return copyFldList(area.exclusions, &work->exclusions);
}

// A figure field with the area's attributes and rectangle, in a list of its own.
int figureField(const Fld& area, const FldAttr& attributes, Fld** list) {
    Fld* figure = createFld(list);
    if (figure == nullptr) return kOutOfMemory;
    figure->left = area.left;
    figure->top = area.top;
    figure->right = area.right;
    figure->bottom = area.bottom;
    figure->attr = attributes;
    figure->attr.classCode = kClassFigure;
    figure->laidOut = 1;
    return kSuccess;
}

struct WalkResult {
    int result = kSuccess;
    bool laidOut = false;  // an area went through the pipeline
    bool changed = false;  // an area was laid out or inserted
};

// Lays out the areas of the list still to be laid out, one at a time, and
// moves their fields to the position of the area in the list.
WalkResult layOutAreaList(const Fld* areas, const FldAttr& callAttributes) {
    LibraryState& state = libraryState();
    LayoutResult& current = state.layoutResult;
    WalkResult walk;
    int n = 0;
    for (const Fld* area = areas->next; area != areas; area = area->next) {
        if (area->laidOut != 0) {
            ++n;
            continue;
        }
        walk.changed = true;
        if (area->attr.areaType == kAreaFigure) {
            Fld* figure = nullptr;
            if (figureField(*area, area->attr, &figure) != kSuccess ||
                insertFldListAfter(&figure, &current.blockFlds, n) != kSuccess) {
                freeFldList(&figure);
                walk.result = kOutOfMemory;
                return walk;
            }
            ++n;
            continue;
        }
        LayoutResult working{};
        int result = appendWorkingArea(*area, callAttributes, &working.inputFlds);
        if (result == kSuccess) {
            result = layoutUserFlds(working, pageLayoutImages(), &state.ruledLineSet, kLayoutFull);
            walk.laidOut = true;
        }
        if (result == kOutOfMemory) {
            freeLayoutResult(working);
            walk.result = kOutOfMemory;
            return walk;
        }
        if (result != 0) {
            const int moved = countFlds(working.blockFlds);
            if (insertFldListAfter(&working.blockFlds, &current.blockFlds, n) != kSuccess ||
                addFldList(&working.horzSeparators, &current.horzSeparators) != kSuccess ||
                addFldList(&working.vertSeparators, &current.vertSeparators) != kSuccess) {
                freeLayoutResult(working);
                walk.result = kOutOfMemory;
                return walk;
            }
            n += moved;
        }
        walk.result = result;
        freeLayoutResult(working);
    }
    return walk;
}

// One page-size field: the whole page as a figure or as the field of a page
// where layout found nothing.
int pageField(const FldAttr& attributes, int right, int bottom, Fld** list) {
    Fld* field = createFld(list);
    if (field == nullptr) return kOutOfMemory;
    field->right = right;
    field->bottom = bottom;
    field->column = -1;
    field->attr = attributes;
    field->attr.classCode = kClassFigure;
    field->laidOut = 1;
    return kSuccess;
}

WalkResult layOutWholePage(FldAttr attributes, int europeanLanguage) {
    LibraryState& state = libraryState();
    LayoutResult& current = state.layoutResult;
    const CPICT_INFO& page = state.binaryImage[0];
    WalkResult walk{kSuccess, false, true};
    if (isMultilingual(attributes.language) && attributes.detectLanguage == 0) attributes.outputBlanks = 1;
    if (attributes.areaType == kAreaFigure) {
        walk.result = pageField(attributes, 8 * page.bytesPerRow - 1, page.height - 1, &current.blockFlds);
        return walk;
    }
    deriveLayoutOptions(attributes);
    if (setPageFld(&current.inputFlds, attributes, &state.binaryImage[0]) != kSuccess) {
        freeFldList(&current.inputFlds);
        walk.result = kOutOfMemory;
        return walk;
    }
    walk.laidOut = true;
    walk.result = layoutUserFlds(current, pageLayoutImages(), &state.ruledLineSet, kLayoutFull);
    if (walk.result != kSuccess) return walk;
    if (countFlds(current.blockFlds) == 0 &&
        pageField(attributes, page.width - 1, page.height - 1, &current.blockFlds) != kSuccess) {
        walk.result = kOutOfMemory;
        return walk;
    }
    if (attributes.detectLanguage == 1) {
        const std::int16_t language =
            europeanLanguage == 0 ? std::int16_t{kLanguageEnglish}
                                : static_cast<std::int16_t>(europeanLanguage + kLanguageEuropeanBase);
        const Fld* head = current.blockFlds;
        for (Fld* f = head->next; f != head; f = f->next)
            if (f->attr.language == kLanguageEnglish) f->attr.language = language;
    }
    return walk;
}

// History, the new area list in place of the old one.
int handOverAreas(Fld** areaList) {
    if (pushHistory() != 0) return 0;
    Fld* areas = nullptr;
    if (convertResultToAreas(libraryState().layoutResult, &areas) != 0) return 0;
    if (areaList == nullptr) {
        releaseAreaList(&areas);
        return kSuccess;
    }
    releaseAreaList(areaList);
    *areaList = areas;
    return kSuccess;
}

// The table cells of a page laid out with a template take the character
// kinds stored with it.
void applyTemplateCellKinds(const char* templatePath, int templateSlot) {
    if ((templateSlot & kNoTemplateBit) != 0 || templatePath == nullptr || templatePath[0] == '\0') return;
    const TemplateStore store{std::filesystem::path(templatePath)};
    store.applyCellKinds(templateSlot, libraryState().layoutResult.blockFlds);
}

int getLayout(const FldAttr& attributes, Fld** areaList, int europeanLanguage, const char* templatePath,
              int templateSlot) {
    LibraryState& state = libraryState();
    CPICT_INFO* binary = &state.binaryImage[0];
    if (binary->bits == nullptr) return 0;
    const KeptPageImages kept;
    if (!kept.kept()) return kOutOfMemory;
    Fld* const areas = areaList != nullptr ? *areaList : nullptr;
    state.layoutResult.inputFlds = areas;
    if (state.recognisedMask[0].bits == nullptr && makeClearedMask(binary, &state.recognisedMask[0]) != kSuccess) {
        state.layoutResult.inputFlds = nullptr;
        return kOutOfMemory;
    }
    CPICT_INFO* reduced = &state.binaryImage[kReducedImageIndex];
    WalkResult walk;
    walk.result = MIMakeAliasingShrink1BitPict(binary, reduced, kReduction, kReduction, kReductionMinBlackShare);
    if (walk.result == kSuccess) {
        const WalkResult laid = areas != nullptr ? layOutAreaList(areas, attributes)
                                                 : layOutWholePage(attributes, europeanLanguage);
        if (laid.changed) walk = laid;
    }
    // The caller's area list stays the caller's whatever happened.
    state.layoutResult.inputFlds = areas;
    int result = walk.result;
    if (result == kOutOfMemory) {
        state.layoutResult.inputFlds = nullptr;
        freeLayoutResult(state.layoutResult);
    } else if (result == kSuccess && walk.changed) {
        result = handOverAreas(areaList);
        if (result == kSuccess && walk.laidOut) applyTemplateCellKinds(templatePath, templateSlot);
    }
    state.layoutResult.inputFlds = nullptr;
    ClearCPictInfo(reduced);
    return result;
}

}  // namespace

}  // namespace ostrane

extern "C" int GetLayout(HWND window, const FldAttr* attributes, Fld** areaList, const char* templatePath,
                         int templateSlot, int europeanLanguage) {
    const FldAttr& callAttributes = attributes != nullptr ? *attributes : ostrane::defaultAttributes();
    const ostrane::DisplayBinding display(window);
    int result = ostrane::getLayout(callAttributes, areaList, europeanLanguage, templatePath, templateSlot);
    if (result == ostrane::kOutOfMemory) {
        ostrane::showLayoutError(window, ostrane::kOutOfMemoryString);
        result = 0;
    }
    return result == ostrane::kSuccess ? 1 : 0;
}
