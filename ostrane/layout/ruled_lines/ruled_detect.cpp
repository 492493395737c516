// Byte-oriented detection: a horizontal line is a run of dark bytes along a
// row, a vertical line a run of non-white bytes down a byte column. Each byte
// is read once per direction, through 256-entry tables.
#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "cpict_info.h"
#include "layout/image/bitimage.h"  // for pageResolution
#include "layout/resolution_scale.h"
#include "layout/ruled_line_params.h"
#include "layout/ruled_lines/ruled_lines.h"
#include "records/ruled_line.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Rows merged into one horizontal run: at least this many pixels (0.2 mm).
constexpr int kMinRowJoin = 3;
constexpr double kRowJoinTenthMm = 2.0;
// Rows into a vertical run at which its x is read, from each end (2 mm).
constexpr double kVerticalProbeTenthMm = 20.0;

// The highest bit of a byte is its leftmost pixel and a set bit is black. For 0x3C (00111100),
// black is 4, leadingWhite and trailingWhite are 2, and both black edge counts are 0. A zero byte
// gives 8 for both white counts.
struct ByteTables {
    std::array<std::uint8_t, 256> black{}, leadingWhite{}, trailingWhite{}, leadingBlack{}, trailingBlack{};
    ByteTables() {
        for (int b = 0; b < 256; ++b) {
            const auto v = static_cast<std::uint8_t>(b);
            black[b] = static_cast<std::uint8_t>(std::popcount(v));
            leadingWhite[b] = static_cast<std::uint8_t>(std::countl_zero(v));
            trailingWhite[b] = static_cast<std::uint8_t>(std::countr_zero(v));
            leadingBlack[b] = static_cast<std::uint8_t>(std::countl_one(v));
            trailingBlack[b] = static_cast<std::uint8_t>(std::countr_one(v));
        }
    }
};

const ByteTables& byteTables() {
    static const ByteTables t;
    return t;
}

bool appendSegment(RuledLineSegment** list, int x1, int y1, int x2, int y2) {
    RuledLineSegment* s = createRuledLine(list);
    if (s == nullptr) return false;
    s->x1 = x1;
    s->x2 = x2;
    s->y1 = y1;
    s->y2 = y2;
    s->mark = 1;
    return true;
}

// Runs of one row; false when memory is short.
bool detectRow(RuledLineSegment** list, const std::uint8_t* row, int bytes, int y) {
    const ByteTables& t = byteTables();
    const int dark = ruledLineParams[hDarkBytePixels];
    const int minLength = ruledLineParams[hMinRunLength];
    bool open = false;
    int start = 0;
    // A run that is too short is dropped and still returns true; false means only that a segment
    // could not be stored.
    auto close = [&](int length) { return length < minLength || appendSegment(list, start, y, start + length, y); };
    for (int j = 0; j < bytes; ++j) {
        const std::uint8_t b = row[j];
        const bool isDark = t.black[b] >= dark;
        if (!open) {
            if (!isDark) continue;
            open = true;
            // With j = 5 and byte 0x7F the start is 41. If the byte before is 0x03, its two black
            // pixels move the start back to 38.
            start = 8 * j + t.leadingWhite[b];
            // The line may begin in the previous byte's last pixels.
            if (t.leadingWhite[b] <= 2 && j > 0 && t.trailingBlack[row[j - 1]] > 0)
                start = 8 * j - t.trailingBlack[row[j - 1]];
            continue;
        }
        // An open run implies j > 0 and a dark previous byte, since the first byte that is not
        // dark closes the run.
        const std::uint8_t previous = row[j - 1];
        if (isDark) {
            // A white gap of 8 - dark pixels or more ends the run.
            if (t.trailingWhite[previous] + t.leadingWhite[b] >= 8 - dark) {
                if (!close(8 * j - t.trailingWhite[previous] - 1 - start)) return false;
                // The current byte is dark itself, so the run stays open and only its start moves.
                start = 8 * j + t.leadingWhite[b];
            }
            continue;
        }
        // For start 38, j = 9 and a previous byte 0xFF the length is 34. If this byte is 0xC0, its
        // two black pixels make it 36.
        int length = 8 * j - t.trailingWhite[previous] - start;
        // The line may end in this byte's first pixels.
        if (t.trailingWhite[previous] <= 2 && t.leadingBlack[b] > 0) length = 8 * j + t.leadingBlack[b] - start;
        if (!close(length)) return false;
        open = false;
    }
    return !open || close(8 * bytes - t.trailingWhite[row[bytes - 1]] - start);
}

}  // namespace

// Needs a circular list in ascending row order: cursor only moves forward past runs too high for
// s, and the scan stops at the first run too low.
void joinHorizontalRuns(RuledLineSegment* head, int xTolerance, int yTolerance) {
    if (head == nullptr) return;
    RuledLineSegment* cursor = head->next;
    for (RuledLineSegment* s = head->next; s != head; s = s->next) {
        while (cursor != head && cursor->y1 < s->y1 - yTolerance) cursor = cursor->next;
        for (RuledLineSegment* c = cursor; c != head;) {
            // The limits are taken anew for each candidate because s widens with every merge.
            // After 10..50 absorbs 45..90, a following run at 80..120 is within reach too.
            const int left = s->x1 - xTolerance, right = s->x2 + xTolerance;
            const int top = s->y1 - yTolerance, bottom = s->y2 + yTolerance;
            if (c == s) {
                c = c->next;
                continue;
            }
            if (c->y2 > bottom) break;
            if (c->y2 < top || c->y1 > bottom || c->x2 < left || c->x1 > right) {
                c = c->next;
                continue;
            }
            // The merged run stays on the topmost row it absorbed.
            s->y1 = std::min(s->y1, c->y1);
            // Keeping the upper row also holds the lower limit in place: with a tolerance of 3, a
            // run on row 10 absorbs rows up to 13 but not row 14.
            s->y2 = std::min(s->y2, c->y2);
            s->x1 = std::min(s->x1, c->x1);
            s->x2 = std::max(s->x2, c->x2);
            RuledLineSegment* following = c->next;
            // The cursor must leave c before c is removed, or the next s would start from a
            // removed segment.
            if (cursor == c) cursor = following;
            removeRuledLine(c);
            c = following;
        }
    }
    sortHorizontalRuledLines(head);
}

// On kOutOfMemory the runs found so far stay in the list, and the caller has to free them.
int detectHorizontalRuns(RuledLineSegment** list, const CPICT_INFO& image) {
    if (image.bits == nullptr || image.bytesPerRow <= 0) return kSuccess;
    for (int y = 0; y < image.height; ++y) {
        if (!detectRow(list, image.bits + static_cast<std::size_t>(y) * image.bytesPerRow, image.bytesPerRow, y))
            return kOutOfMemory;
    }
    // At 300 dpi 0.2 mm is about 2.4 pixels, so the minimum of 3 applies; at 600 dpi it is about
    // 4.7 and the scaled value wins.
    const int rowJoin = std::max(kMinRowJoin, tenthMillimetresToPixels(pageResolution(&image), kRowJoinTenthMm));
    joinHorizontalRuns(*list, 0, rowJoin);
    return kSuccess;
}

int detectVerticalRuns(RuledLineSegment** list, const CPICT_INFO& image) {
    if (image.bits == nullptr || image.bytesPerRow <= 0 || image.height <= 0) return kSuccess;
    const ByteTables& t = byteTables();
    const int probe = tenthMillimetresToPixels(pageResolution(&image), kVerticalProbeTenthMm);
    const int minRows = ruledLineParams[vMinRunLength] - 1;
    const int bytes = image.bytesPerRow;
    auto at = [&](int row, int column) {
        row = std::clamp(row, 0, image.height - 1);
        return image.bits[static_cast<std::size_t>(row) * bytes + column];
    };
    // First row of the open run in each byte column, or -1 when none is open.
    std::vector<int> start(bytes, -1);
    auto close = [&](int column, int bottomRow, int endRow) {
        const int top = start[column];
        // Reset before the length test, so that a dropped run also frees its column for the next
        // one.
        start[column] = -1;
        if (bottomRow - top < minRows) return true;
        // Only x is read at the probe rows; the y values remain the run's ends. In column 12 a
        // probed byte 0x18 has three leading white pixels, giving x = 99.
        return appendSegment(list, 8 * column + t.leadingWhite[at(top + probe, column)], top,
                             8 * column + t.leadingWhite[at(bottomRow - probe, column)], endRow);
    };
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.bits + static_cast<std::size_t>(y) * bytes;
        for (int i = 0; i < bytes; ++i) {
            if (row[i] != 0) {
                if (start[i] < 0) start[i] = y;
            } else if (start[i] >= 0 && !close(i, y, y)) {
                return kOutOfMemory;
            }
        }
    }
    // Runs that reach the last row met no white byte to close them. Their height is counted to
    // image.height, while the stored end stays on the last row.
    for (int i = 0; i < bytes; ++i) {
        if (start[i] >= 0 && !close(i, image.height, image.height - 1)) return kOutOfMemory;
    }
    // Runs were appended in the order in which they ended, so the list needs sorting before later
    // steps walk it.
    sortVerticalRuledLines(*list);
    return kSuccess;
}

}  // namespace ostrane
