// The separators of the current layout for the program: their list heads and
// a global block of separator records; and the ruled-line cell around a point.
#include <cstdint>
#include <cstring>

#include "records/ruled_line.h"
#include "records/layout_lists.h"
#include "api/page_image_dib.h"  // for readPageBitmap
#include "records/library_state.h"
#include "fld.h"
#include "globalmem.h"
#include "idrava_image.h"  // for ClearCPictInfo
#include "ostrane/ostrane.h"
#include "recognition/box_helpers.h"  // for getLetterColor

namespace ostrane {

namespace {

// Separator flags in the class byte of a separator record.
constexpr std::uint8_t kNearTable = 0x01;
constexpr std::uint8_t kUserLine = 0x04;
constexpr std::uint8_t kDotted = 0x10;
constexpr std::int32_t kSolidKind = 1;
constexpr std::int32_t kDottedKind = 1;     // added for a dotted line
constexpr std::int32_t kNearTableKind = 100;  // added for a separator in or near a table

std::int32_t separatorKind(std::uint8_t flags) {
    std::int32_t kind = kSolidKind;
    if (flags & kDotted) kind += kDottedKind;
    if (flags & kNearTable) kind += kNearTableKind;
    return kind;
}

// The letter colour of a separator lying inside a colour or gray page; 0 otherwise.
std::int32_t separatorColour(const Fld& s, const CPICT_INFO* page) {
    if (page == nullptr || page->bitsPerPixel <= 1 || s.right >= page->width || s.bottom >= page->height) return 0;
    const std::int32_t rect[4] = {s.left, s.top, s.right, s.bottom};
    return getLetterColor(rect, page);
}

// Writes the records of one separator list; horizontal lines at least two
// rows high, vertical ones at least two columns wide (in place as well).
SeparatorRecord* writeSeparators(Fld* head, bool horizontal, const CPICT_INFO* page, SeparatorRecord* out) {
    for (Fld* s = head ? head->next : nullptr; s && s != head; s = s->next) {
        if (s->attr.classCode & kUserLine) continue;
        if (horizontal && s->bottom <= s->top) s->bottom = s->top + 1;
        if (!horizontal && s->right <= s->left) s->right = s->left + 1;
        *out++ = {s->left, s->top, s->right, s->bottom, separatorColour(*s, page), separatorKind(s->attr.classCode)};
    }
    return out;
}

const RuledLineSegment* firstSegment(const RuledLineSegment* head) {
    return head != nullptr && head->next != head ? head->next : nullptr;
}

bool spansX(const RuledLineSegment* s, int x) { return s->x1 <= x && x <= s->x2; }
bool spansY(const RuledLineSegment* s, int y) { return s->y1 <= y && y <= s->y2; }

// The cell rectangle, or false when the point lies in none.
bool selectedCell(int x, int y, const RuledLineSet& set, RECT& cell) {
    const RuledLineSegment* hHead = set.horizontal;
    const RuledLineSegment* below = nullptr;
    for (const RuledLineSegment* s = firstSegment(hHead); s && s != hHead; s = s->next) {
        if (s->y1 >= y && spansX(s, x)) {
            below = s;
            break;
        }
    }
    if (below == nullptr) return false;
    const auto edge = [](std::int32_t value) { return static_cast<std::int16_t>(value); };
    cell = {edge(below->x1), edge(y), edge(below->x2), edge(below->y1)};
    if (below == firstSegment(hHead)) return true;
    const RuledLineSegment* above = nullptr;
    for (const RuledLineSegment* s = below->prev; s != hHead; s = s->prev) {
        if (s->y1 < y && spansX(s, x)) {
            above = s;
            break;
        }
    }
    if (above == nullptr) return true;
    const RuledLineSegment* vHead = set.vertical;
    if (firstSegment(vHead) == nullptr) return false;
    const RuledLineSegment* right = nullptr;
    for (const RuledLineSegment* s = vHead->next; s != vHead; s = s->next) {
        if (s->x1 >= x && spansY(s, y)) {
            right = s;
            break;
        }
    }
    if (right == vHead->next) {
        cell = {edge(below->x1), edge(above->y1), edge(right->x1), edge(below->y1)};
        return true;
    }
    const RuledLineSegment* left = nullptr;
    for (const RuledLineSegment* s = right ? right->prev : vHead->prev; s != vHead; s = s->prev) {
        if (s->x1 < x && spansY(s, y)) {
            left = s;
            break;
        }
    }
    const std::int32_t l = left ? left->x1 : right ? above->x1 : below->x1;
    const std::int32_t r = right ? right->x1 : left ? above->x2 : below->x2;
    cell = {edge(l), edge(above->y1), edge(r), edge(below->y1)};
    return true;
}

}  // namespace

}  // namespace ostrane

extern "C" int getLayoutedSeparetor(Fld** horizontal, Fld** vertical) {
    const LayoutResult& result = ostrane::libraryState().layoutResult;
    *horizontal = result.horzSeparators;
    *vertical = result.vertSeparators;
    return 1;
}

extern "C" int GetLayoutedSeparetorInfo(HGLOBAL* records, HGLOBAL bitmap) {
    LayoutResult& result = ostrane::libraryState().layoutResult;
    *records = nullptr;
    const int capacity = ostrane::countFlds(result.horzSeparators) + ostrane::countFlds(result.vertSeparators);
    if (capacity == 0) return 0;
    HGLOBAL block = GlobalAlloc(GHND, capacity * sizeof(SeparatorRecord));
    if (block == nullptr) return 0;
    CPICT_INFO page{};
    const bool havePage = bitmap != nullptr && ostrane::readPageBitmap(bitmap, &page) == ostrane::kSuccess;
    auto* first = static_cast<SeparatorRecord*>(GlobalLock(block));
    SeparatorRecord* end = ostrane::writeSeparators(result.horzSeparators, true, havePage ? &page : nullptr, first);
    end = ostrane::writeSeparators(result.vertSeparators, false, havePage ? &page : nullptr, end);
    GlobalUnlock(block);
    ClearCPictInfo(&page);
    const int written = static_cast<int>(end - first);
    if (written == 0) GlobalFree(block);
    else *records = block;
    return written;
}

extern "C" int GetSelectedRect(std::int16_t x, std::int16_t y, RECT* rect) {
    ostrane::LibraryState& state = ostrane::libraryState();
    RECT cell{};
    if (!ostrane::selectedCell(x, y, state.ruledLineSet, cell)) return 0;
    state.selectedRect = cell;
    *rect = cell;
    return 1;
}
