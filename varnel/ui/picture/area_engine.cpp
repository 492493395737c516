#include "ui/picture/area_engine.h"

#include "afxmsg.h"  // for WM_LBUTTONDOWN, WM_MOUSEMOVE, MK_LBUTTON
#include "fld.h"
#include "ostrane/ostrane.h"

namespace varnel::picture {

namespace {

std::int16_t clamp16(int value) {
    return static_cast<std::int16_t>(value < INT16_MIN ? INT16_MIN : value > INT16_MAX ? INT16_MAX : value);
}

}  // namespace

Fld* LibraryAreaEngine::createArea(Fld** list) { return create_userfld(list); }

void LibraryAreaEngine::freeArea(Fld* area) { free_userfld(area); }

void LibraryAreaEngine::freeAllAreas(Fld** list, int saveHistory) { free_Sfld_all(list, saveHistory); }

void LibraryAreaEngine::deleteLaidOut(int number) { DeleteFld(clamp16(number), 0); }

void LibraryAreaEngine::exchangeLaidOut(int target, int moved) { ExchangeFld(clamp16(target), clamp16(moved)); }

void LibraryAreaEngine::copyAttribute(const FldAttr& attributes, int number, int kind) {
    ChangeFldForm(&attributes, clamp16(number), clamp16(kind));
}

bool LibraryAreaEngine::cellAround(int x, int y, RECT& cell) { return GetSelectedRect(clamp16(x), clamp16(y), &cell) == 1; }

int LibraryAreaEngine::immediateLayout(const FldAttr& attributes, Fld** list, const RECT& rect, int sortOrder,
                                       int saveHistory, int autoProcessFlag, int extractPhoto) {
    return ImmediateLayout(nullptr, &attributes, list, &rect, clamp16(sortOrder), saveHistory, autoProcessFlag,
                           extractPhoto);
}

int LibraryAreaEngine::undoLayout(Fld** list) { return UndoLayout(list); }

int LibraryAreaEngine::redoLayout(Fld** list) { return RedoLayout(list); }

int LibraryAreaEngine::reorderLayout(int order, Fld** list) { return ReorderLayout(clamp16(order), list); }

bool LibraryAreaEngine::historyAvailable(int kind) { return IsEnableHistory(clamp16(kind)) == 1; }

void LibraryAreaEngine::clearHistory() { ClearAllHistory(); }

Fld* LibraryAreaEngine::layoutFields() {
    Fld* head = nullptr;
    getRcgS_fld(&head);
    return head;
}

void LibraryAreaEngine::separators(Fld** horizontal, Fld** vertical) { getLayoutedSeparetor(horizontal, vertical); }

void LibraryAreaEngine::drawReadInTemplate(CDC& dc, int reduction, int scrollX, int scrollY) {
    DispTemplate(&dc, clamp16(reduction), clamp16(scrollX), clamp16(scrollY));
}

void LibraryAreaEngine::trackReadInTemplate(bool press, bool buttonHeld, int x, int y, int reduction) {
    ProcTemplateLButton(nullptr, press ? WM_LBUTTONDOWN : WM_MOUSEMOVE, buttonHeld ? MK_LBUTTON : 0, x, y,
                        clamp16(reduction), 0, 0);
}

}  // namespace varnel::picture
