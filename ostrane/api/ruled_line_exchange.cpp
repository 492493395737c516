// The page's ruled lines exchanged with the program as movable blocks of
// fixed-size little-endian records: read out, written back, simplified for
// the PDF writer, and the void lines of a table area added.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "fld_attr.h"
#include "globalmem.h"
#include "layout/driver/void_ruled_lines.h"  // for findVoidRuledLines
#include "layout/layout_context.h"
#include "ostrane/ostrane.h"
#include "records/le_bytes.h"
#include "records/library_state.h"
#include "records/ruled_line.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Native record: x1, y1, x2, y2, mark, kind, direction (seven i16).
constexpr std::size_t kNativeRecordSize = 14;
constexpr std::int16_t kHorizontalRecord = 0;
constexpr std::int16_t kVerticalRecord = 1;
// Record counts are 16-bit.
constexpr int kMaxRecords = std::numeric_limits<std::int16_t>::max();
// Void-line search types: vertical lines only, or both directions.
constexpr std::int16_t kVoidVerticalOnly = 2;
constexpr std::int16_t kVoidBoth = 3;
// Writing directions that count as horizontal.
constexpr std::uint8_t kDirectionsHorizontal[] = {0, 2, 4};
constexpr std::uint8_t kHorizontalWriting = 0;
constexpr std::uint8_t kVerticalWriting = 1;
constexpr int kNoVoidLine = -1;

// Borrows a segment from the library's lists, so it is valid only until those lists are freed.
struct Line {
    const RuledLineSegment* segment;
    std::int16_t direction;
};

// Both lists in order, horizontal first, at most a 16-bit count of them.
std::vector<Line> pageLines() {
    std::vector<Line> lines;
    const RuledLineSet& set = libraryState().ruledLineSet;
    for (const auto& [head, direction] : {std::pair{set.horizontal, kHorizontalRecord},
                                          std::pair{set.vertical, kVerticalRecord}}) {
        if (head == nullptr) continue;
        // The limit is shared by both directions: 32767 horizontal lines would leave no room for
        // vertical ones.
        for (const RuledLineSegment* s = head->next; s != head && std::ssize(lines) < kMaxRecords; s = s->next)
            lines.push_back({s, direction});
    }
    return lines;
}

// Coordinates keep only their low 16 bits here, as the record has no room for more.
void writeNative(ByteWriter& out, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                 std::int16_t mark, std::uint16_t kind, std::int16_t direction) {
    for (const std::int32_t v : {x1, y1, x2, y2}) out.i16(static_cast<std::int16_t>(v));
    out.i16(mark);
    out.u16(kind);
    out.i16(direction);
}

// A new movable, zero-filled block holding bytes; null when bytes is empty or memory is short.
HGLOBAL blockOf(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    if (block == nullptr) return nullptr;
    void* at = GlobalLock(block);
    // A block that cannot be locked is freed here, since the caller would get no handle to free it
    // by.
    if (at == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(at, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// A block of one record per page line, written by `write`; the count is set
// to 0 first and to the number of records once the block is made.
template <class Write>
HGLOBAL pageLinesBlock(std::int16_t* count, Write write) {
    if (count != nullptr) *count = 0;
    const std::vector<Line> lines = pageLines();
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    for (const Line& l : lines) write(out, l);
    HGLOBAL block = blockOf(bytes);
    // The count stays 0 when there is no block, so a null handle never comes with a positive
    // count. The limit in pageLines makes the cast lossless.
    if (block != nullptr && count != nullptr) *count = static_cast<std::int16_t>(lines.size());
    return block;
}

void freePageLines() {
    RuledLineSet& set = libraryState().ruledLineSet;
    freeRuledLineList(&set.horizontal);
    freeRuledLineList(&set.vertical);
}

std::int16_t low16(int value) { return static_cast<std::int16_t>(value); }

}  // namespace

}  // namespace ostrane

using namespace ostrane;

// Writes the lines with their end points unchanged, in the layout SaveNativeKeisenData reads back.
// No handle is kept here, so freeing the block is up to the caller.
extern "C" HGLOBAL GetNativeKeisenData(std::int16_t* count) {
    return pageLinesBlock(count, [](ByteWriter& out, const Line& l) {
        const RuledLineSegment& s = *l.segment;
        writeNative(out, s.x1, s.y1, s.x2, s.y2, s.mark, s.kind, l.direction);
    });
}

// Replaces the page's ruled lines with the block's records. A null block clears them when count is
// 0 and leaves them alone otherwise, returning -1 both times.
extern "C" int SaveNativeKeisenData(HGLOBAL block, std::int16_t count) {
    if (block == nullptr) {
        if (count == 0) freePageLines();
        return -1;
    }
    // The old lines go before the block is looked at, so a block with no usable record leaves the
    // page without lines.
    freePageLines();
    // The records read are those the block holds, whatever count says.
    const std::size_t held = GlobalSize(block) / kNativeRecordSize;
    // A negative count reads nothing. With room for 2 records and a count of 5, 2 are read.
    const std::size_t wanted = std::min<std::size_t>(held, count > 0 ? static_cast<std::size_t>(count) : 0);
    if (wanted == 0) return kNothingDone;
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
    if (bytes == nullptr) return -1;
    ByteReader in(std::span(bytes, wanted * kNativeRecordSize));
    RuledLineSet& set = libraryState().ruledLineSet;
    int result = kNothingDone;
    for (std::size_t i = 0; i < wanted; ++i) {
        const std::int16_t x1 = in.i16(), y1 = in.i16(), x2 = in.i16(), y2 = in.i16();
        const std::int16_t mark = in.i16();
        const std::uint16_t kind = in.u16();
        const std::int16_t direction = in.i16();
        // All seven words have been read by now, so skipping a record leaves the reader at the
        // start of the next one.
        if (x1 < 0 || (direction != kHorizontalRecord && direction != kVerticalRecord)) continue;
        RuledLineSegment* s = createRuledLine(direction == kHorizontalRecord ? &set.horizontal : &set.vertical);
        // Lines created before memory ran out stay in the page's lists. The break, unlike a
        // return, still reaches the unlock.
        if (s == nullptr) {
            result = kOutOfMemory;
            break;
        }
        s->x1 = x1;
        s->y1 = y1;
        s->x2 = x2;
        s->y2 = y2;
        s->mark = mark;
        s->kind = kind;
    }
    GlobalUnlock(block);
    return result;
}

// Each record is four 32-bit values without mark, kind or direction. A slanted line is
// straightened to its middle: a horizontal one with y1 = 100 and y2 = 105 is written with y = 102
// at both ends.
extern "C" HGLOBAL GetKeisenData(std::int16_t* count) {
    return pageLinesBlock(count, [](ByteWriter& out, const Line& l) {
        const RuledLineSegment& s = *l.segment;
        if (l.direction == kHorizontalRecord) {
            const std::int32_t y = (s.y1 + s.y2) / 2;
            for (const std::int32_t v : {s.x1, y, s.x2, y}) out.i32(v);
        } else {
            const std::int32_t x = (s.x1 + s.x2) / 2;
            for (const std::int32_t v : {x, s.y1, x, s.y2}) out.i32(v);
        }
    });
}

// Appends the void lines found in the rectangle to the caller's block of native records and
// returns how many were added. The block and count are updated only after the new records have
// been copied in.
extern "C" std::int16_t AddVoidruledLines(HGLOBAL* block, std::int16_t* count, const FldAttr* attributes, int left,
                                          int top, int right, int bottom, std::int16_t type) {
    if (block == nullptr || count == nullptr || attributes == nullptr) return kNoVoidLine;
    LibraryState& state = libraryState();
    const LayoutRect rect{low16(left), low16(top), low16(right), low16(bottom)};
    // Type 2 searches vertical lines only and type 3 both directions; any other type searches
    // horizontal lines only.
    const bool vertical = type == kVoidVerticalOnly || type == kVoidBoth;
    const bool horizontal = type != kVoidVerticalOnly;
    const bool horizontalWriting = std::ranges::find(kDirectionsHorizontal, attributes->direction) !=
                                   std::end(kDirectionsHorizontal);
    // The search gets a null pointer in place of a closed image that has no bits.
    CPICT_INFO* closed = state.closedImage[0].bits != nullptr ? &state.closedImage[0] : nullptr;
    RuledLineSet found{};
    const int searched = findVoidRuledLines(found, rect, &state.ruledLineSet, horizontal, vertical,
                                            horizontalWriting ? kHorizontalWriting : kVerticalWriting,
                                            &state.binaryImage[0], closed);
    auto release = [&found] {
        freeRuledLineList(&found.horizontal);
        freeRuledLineList(&found.vertical);
    };
    // The search may have stored some lines before running out of memory, so the lists are
    // released here too.
    if (searched == kOutOfMemory) {
        release();
        return kOutOfMemory;
    }
    // The records already in the block are those it holds, whatever the count says.
    const std::size_t held = *block != nullptr ? GlobalSize(*block) / kNativeRecordSize : 0;
    const std::size_t existing = std::min<std::size_t>(held, *count > 0 ? static_cast<std::size_t>(*count) : 0);
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    int added = 0;
    for (const auto& [head, direction] : {std::pair{found.horizontal, kHorizontalRecord},
                                          std::pair{found.vertical, kVerticalRecord}}) {
        if (head == nullptr) continue;
        for (const RuledLineSegment* s = head->next; s != head; s = s->next) {
            // Keeps the total within the 16-bit count: with 32760 records already there, at most 7
            // are added. The break leaves only the inner loop, but the test then stops the
            // vertical list at its first line as well.
            if (static_cast<int>(existing) + added >= kMaxRecords) break;
            if (direction == kHorizontalRecord) {
                // The line is levelled to its middle and stretched to the area's edges, never
                // shortened: with rect.left = 50, a start at 60 moves to 50 and a start at 40
                // stays.
                const std::int32_t y = (s->y1 + s->y2) / 2;
                writeNative(out, std::min(s->x1, rect.left), y, std::max(s->x2, rect.right), y, s->mark, s->kind,
                            direction);
            } else {
                const std::int32_t x = (s->x1 + s->x2) / 2;
                writeNative(out, x, std::min(s->y1, rect.top), x, std::max(s->y2, rect.bottom), s->mark, s->kind,
                            direction);
            }
            ++added;
        }
    }
    // The records are now copied into bytes, so the found lists are no longer needed on any path
    // below.
    release();
    if (added == 0) return kNoVoidLine;
    const std::size_t size = (existing + static_cast<std::size_t>(added)) * kNativeRecordSize;
    // Reallocation keeps the existing records but may return another handle, which is why the
    // caller's handle is replaced at the end.
    HGLOBAL grown = *block != nullptr ? GlobalReAlloc(*block, size, GMEM_MOVEABLE | GMEM_ZEROINIT)
                                      : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    // A failed reallocation leaves the old block valid, and the caller's handle and count still
    // describe it.
    if (grown == nullptr) return kNoVoidLine;
    auto* at = static_cast<std::uint8_t*>(GlobalLock(grown));
    if (at == nullptr) return kNoVoidLine;
    // New records go right behind the counted ones: with 3 existing records they start at byte 42.
    std::memcpy(at + existing * kNativeRecordSize, bytes.data(), bytes.size());
    GlobalUnlock(grown);
    *block = grown;
    *count = static_cast<std::int16_t>(existing + static_cast<std::size_t>(added));
    return static_cast<std::int16_t>(added);
}
