// Areas the program creates and releases through the library, and edits of
// the current result's fields by number.
#include "api/areas.h"

#include <initializer_list>

#include "records/circular_list.h"   // for linkAfter, linkBefore, unlink
#include "api/history.h"         // for pushHistory, pushHistoryFrom
#include "api/screen.h"          // for screen, ScreenCalls
#include "records/layout_lists.h"    // for createFld, removeFld, freeLayoutResult
#include "records/library_state.h"   // for libraryState
#include "records/record_alloc.h"    // for freeFld
#include "fld.h"
#include "fld_line.h"
#include "ostrane.h"

namespace ostrane {

namespace {

// Attribute kinds of ChangeFldForm.
enum FldFormKind : std::int16_t {
    kFormLanguage = 1,
    kFormOutputBlanks = 2,
    kFormLineFeedMode = 4,
    kFormCharKinds = 5,
    kFormMixedEuropean = 6,
    kFormMixingGrade = 7,
};

void copyFormAttribute(const FldAttr& from, FldAttr& to, std::int16_t kind) {
    switch (kind) {
    case kFormLanguage: to.language = from.language; break;
    case kFormOutputBlanks: to.outputBlanks = from.outputBlanks; break;
    case kFormLineFeedMode: to.lineFeedMode = from.lineFeedMode; break;
    case kFormCharKinds: to.charKinds[0] = from.charKinds[0]; break;
    case kFormMixedEuropean: to.mixedEuropean = from.mixedEuropean; break;
    case kFormMixingGrade: to.mixingGrade = from.mixingGrade; break;
    default: break;
    }
}

void releaseArea(Fld* area) {
    area->lines = nullptr;
    freeFld(area);
}

}  // namespace

Fld* fldByNumber(int number) {
    const Fld* head = libraryState().layoutResult.blockFlds;
    if (head == nullptr || number < 1) return nullptr;
    int n = 0;
    for (Fld* f = head->next; f != head; f = f->next) {
        if (++n == number) return f;
    }
    return nullptr;
}

void releaseAreaList(Fld** areas) {
    if (areas == nullptr || *areas == nullptr) return;
    Fld* head = *areas;
    for (Fld* area = head->next; area != head;) {
        Fld* following = area->next;
        releaseArea(area);
        area = following;
    }
    releaseArea(head);
    *areas = nullptr;
}

}  // namespace ostrane

using ostrane::libraryState;

extern "C" {

Fld* create_userfld(Fld** areas) {
    Fld* area = ostrane::createFld(areas);
    if (area != nullptr) area->laidOut = 0;
    return area;
}

int free_userfld(Fld* area) {
    if (area != nullptr) ostrane::releaseArea(area);
    return 0;
}

int free_userfld_all(Fld** areas) {
    ostrane::releaseAreaList(areas);
    return 0;
}

int free_Sfld_all(Fld** areas, int saveHistory) {
    ostrane::LibraryState& state = libraryState();
    if (saveHistory && state.historyPosition != 0) {
        // Keeps the restored state reachable by undo; on -111 nothing is released.
        const int made = ostrane::pushHistoryFrom(state.historyPosition);
        if (made != 0) return made;
    }
    ostrane::freeLayoutResult(state.layoutResult);
    ostrane::releaseAreaList(areas);
    // Saving an empty result copies nothing, so it cannot run out of memory.
    return saveHistory ? ostrane::pushHistory() : 0;
}

int getRcgS_fld(Fld** out) {
    if (out != nullptr) *out = libraryState().layoutResult.blockFlds;
    return 1;
}

void ForgetFldReading(Fld* field) {
    if (field == nullptr || field->lines == nullptr) return;
    for (FldLine* line = field->lines->next; line != field->lines; line = line->next) ostrane::freeRecgList(&line->chars);
}

int DeleteFld(std::int16_t number, std::int16_t) {
    LayoutResult& result = libraryState().layoutResult;
    if (result.blockFlds == nullptr) return 0;
    if (ostrane::countFlds(result.blockFlds) == 1) {
        for (auto list : {&LayoutResult::blockFlds, &LayoutResult::horzSeparators, &LayoutResult::vertSeparators,
                          &LayoutResult::erasedLines}) {
            ostrane::freeFldList(&(result.*list));
        }
        // The window that showed the result draws the page without it.
        const ostrane::ScreenCalls* shown = ostrane::screen();
        if (shown != nullptr && libraryState().resultWindow != nullptr) shown->repaintWindow(libraryState().resultWindow);
        return 1;
    }
    ostrane::removeFld(ostrane::fldByNumber(number));
    return 1;
}

int ExchangeFld(std::int16_t target, std::int16_t moved) {
    Fld* targetFld = ostrane::fldByNumber(target);
    Fld* movedFld = ostrane::fldByNumber(moved);
    if (targetFld == nullptr || movedFld == nullptr) return 0;
    if (targetFld == movedFld) return 1;
    ostrane::list::unlink(movedFld);
    if (moved < target) {
        ostrane::list::linkAfter(targetFld, movedFld);
    } else {
        ostrane::list::linkBefore(targetFld, movedFld);
    }
    return 1;
}

int ChangeFldForm(const FldAttr* attributes, std::int16_t number, std::int16_t kind) {
    Fld* field = ostrane::fldByNumber(number);
    if (field == nullptr) return 0;
    if (field->attr.classCode == kClassGroup) {
        // A table's attributes live in its cells; the group itself is not changed.
        return field->cells != nullptr && !ostrane::list::isEmpty(field->cells) ? 1 : 0;
    }
    if (attributes != nullptr) ostrane::copyFormAttribute(*attributes, field->attr, kind);
    return 1;
}

}  // extern "C"
