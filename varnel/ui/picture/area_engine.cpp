/*
 * Forwards the area calls to the layout library's functions, narrowing most numbers and codes to
 * 16 bits and turning some of its result codes into plain yes or no answers. The class keeps no
 * state of its own. Ruled lines need the most work: they travel in global memory blocks of packed
 * records, which takeLines unpacks and frees, and makeBlock builds.
 */
#include "ui/picture/area_engine.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "afxmsg.h"  // for WM_LBUTTONDOWN, WM_MOUSEMOVE, MK_LBUTTON
#include "document/stored_bytes.h"
#include "fld.h"
#include "globalmem.h"  // for GlobalAlloc, GlobalLock, GlobalSize
#include "ostrane/ostrane.h"

namespace varnel::picture {

namespace {

// A value out of range is held at the limit; a bare cast would turn 40000 into -25536, while this
// gives 32767.
std::int16_t clamp16(int value) {
    return static_cast<std::int16_t>(value < INT16_MIN ? INT16_MIN : value > INT16_MAX ? INT16_MAX : value);
}

// The library's line record: seven i16, little-endian.
constexpr std::size_t kLineRecordBytes = 14;

// The records a block holds (at most count); the block is freed.
std::vector<AuxLine> takeLines(HGLOBAL block, std::int16_t count) {
    std::vector<AuxLine> lines;
    if (block == nullptr) return lines;
    // Limited both by the count and by what the block has room for, so the reader cannot run past
    // its end. A block of 40 bytes with a count of 5 gives 40 / 14 = 2 records; a negative count
    // gives none.
    const std::size_t held = std::min<std::size_t>(GlobalSize(block) / kLineRecordBytes, count > 0 ? count : 0);
    if (const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block))) {
        document::ByteReader in(std::span(bytes, held * kLineRecordBytes));
        for (std::size_t i = 0; i < held; ++i) {
            AuxLine& l = lines.emplace_back();
            // The order of the fields is the order in the record and must match the one makeBlock
            // writes.
            for (std::int16_t* field : {&l.x1, &l.y1, &l.x2, &l.y2, &l.mark, &l.kind, &l.direction}) *field = in.i16();
        }
        GlobalUnlock(block);
    }
    // Reached even when the lock fails, so the caller must not use the handle again in either
    // case.
    GlobalFree(block);
    return lines;
}

// A movable block of the records; null when memory is short or there are none.
HGLOBAL makeBlock(const std::vector<AuxLine>& lines) {
    document::Bytes bytes;
    document::ByteWriter out(bytes);
    for (const AuxLine& l : lines)
        for (const std::int16_t field : {l.x1, l.y1, l.x2, l.y2, l.mark, l.kind, l.direction}) out.i16(field);
    // No lines means no block, which setRuledLines passes on as a count of 0.
    if (bytes.empty()) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (block == nullptr) return nullptr;
    // Once filled and unlocked, the block belongs to the caller, who has to free it.
    if (void* target = GlobalLock(block)) {
        std::memcpy(target, bytes.data(), bytes.size());
        GlobalUnlock(block);
        return block;
    }
    GlobalFree(block);
    return nullptr;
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

// Only a return of exactly 1 counts as a cell, so check the result before using the rectangle.
bool LibraryAreaEngine::cellAround(int x, int y, RECT& cell) { return GetSelectedRect(clamp16(x), clamp16(y), &cell) == 1; }

int LibraryAreaEngine::immediateLayout(const FldAttr& attributes, Fld** list, const RECT& rect, int sortOrder,
                                       int saveHistory, int autoProcessFlag, int extractPhoto) {
    // The rectangle goes through as it is, unlike the sort order; a caller that needs its
    // coordinates held to 16 bits does that first.
    return ImmediateLayout(nullptr, &attributes, list, &rect, clamp16(sortOrder), saveHistory, autoProcessFlag,
                           extractPhoto);
}

int LibraryAreaEngine::undoLayout(Fld** list) { return UndoLayout(list); }

int LibraryAreaEngine::redoLayout(Fld** list) { return RedoLayout(list); }

int LibraryAreaEngine::reorderLayout(int order, Fld** list) { return ReorderLayout(clamp16(order), list); }

bool LibraryAreaEngine::historyAvailable(int kind) { return IsEnableHistory(clamp16(kind)) == 1; }

void LibraryAreaEngine::clearHistory() { ClearAllHistory(); }

Fld* LibraryAreaEngine::layoutFields() {
    // Starts as null, so that the caller gets null if the library sets no head.
    Fld* head = nullptr;
    getRcgS_fld(&head);
    return head;
}

void LibraryAreaEngine::separators(Fld** horizontal, Fld** vertical) { getLayoutedSeparetor(horizontal, vertical); }

void LibraryAreaEngine::drawReadInTemplate(CDC& dc, int reduction, int scrollX, int scrollY) {
    DispTemplate(&dc, clamp16(reduction), clamp16(scrollX), clamp16(scrollY));
}

void LibraryAreaEngine::trackReadInTemplate(bool press, bool buttonHeld, int x, int y, int reduction) {
    // The library takes the pointer as a mouse message, so the two flags are turned into one: a
    // press is a button-down, anything else a move, with MK_LBUTTON set while the button is held.
    ProcTemplateLButton(nullptr, press ? WM_LBUTTONDOWN : WM_MOUSEMOVE, buttonHeld ? MK_LBUTTON : 0, x, y,
                        clamp16(reduction), 0, 0);
}

std::vector<AuxLine> LibraryAreaEngine::ruledLines() {
    std::int16_t count = 0;
    // The block is not freed here, because takeLines does that.
    HGLOBAL block = GetNativeKeisenData(&count);
    return takeLines(block, count);
}

void LibraryAreaEngine::setRuledLines(const std::vector<AuxLine>& lines) {
    // Deleted lines are dropped before packing, so that the count matches the records in the
    // block.
    std::vector<AuxLine> kept;
    for (const AuxLine& l : lines)
        if (!l.deleted()) kept.push_back(l);
    HGLOBAL block = makeBlock(kept);
    // A null block with a count of 0 empties the page's lines.
    SaveNativeKeisenData(block, block != nullptr ? clamp16(static_cast<int>(kept.size())) : 0);
    // The block stays ours after the save and is freed here.
    if (block != nullptr) GlobalFree(block);
}

std::vector<AuxLine> LibraryAreaEngine::proposeRuledLines(const FldAttr& attributes, const RECT& rect, bool vertical) {
    // The library's proposal kinds: 2 vertical lines, 1 horizontal ones.
    constexpr std::int16_t kProposeVertical = 2;
    constexpr std::int16_t kProposeHorizontal = 1;
    HGLOBAL block = nullptr;
    std::int16_t count = 0;
    const std::int16_t added = AddVoidruledLines(&block, &count, &attributes, rect.left, rect.top, rect.right,
                                                 rect.bottom, vertical ? kProposeVertical : kProposeHorizontal);
    // Taken before the result is looked at, so that the block is freed even when nothing was
    // proposed.
    std::vector<AuxLine> lines = takeLines(block, count);
    if (added <= 0) lines.clear();
    return lines;
}

}  // namespace varnel::picture
