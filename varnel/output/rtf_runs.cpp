#include "output/rtf_runs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/vocabulary.h"           // for engine modes
#include "document/page_results.h"     // for isChineseOrKoreanCharset
#include "output/code_page_edge.h"     // for EncodeInCharset

namespace varnel::writers::rtf {

namespace {

using document::FltAreaRecord;

constexpr std::uint8_t kVerticalAreaFlag = 0x80;
// A ruby character may start this many pixels past its base run's end.
constexpr int kRubyReachPixels = 1;
// The column byte of the end of a text area as the recognition writes it.
constexpr int kTextAreaColumn = 255;

bool isDoubleByte(const TextChar& r) { return r.leadByte != 0; }

// Ideographs (with the user-defined characters) take ruby; kana and marks
// are read as they stand.
constexpr char16_t kFirstIdeograph = 0x3400, kLastIdeograph = 0x9FFF;
constexpr char16_t kFirstPrivateUse = 0xE000, kLastCompatibilityIdeograph = 0xFAFF;
bool isKanji(const TextChar& r, const RtfPageText& page) {
    const std::u16string text = CharacterText(r, page);
    if (text.size() != 1) return false;
    const char16_t c = text[0];
    return (c >= kFirstIdeograph && c <= kLastIdeograph) || (c >= kFirstPrivateUse && c <= kLastCompatibilityIdeograph);
}

bool emptyRect(const TextRect& r) { return r.right < r.left || r.bottom < r.top || (r.right == 0 && r.bottom == 0 && r.left == 0 && r.top == 0); }

const FltAreaRecord* areaOf(const RtfPageText& page, const TextChar& end) {
    const int n = end.areaNo;
    return n > 0 && n <= static_cast<int>(page.areas.size()) ? &page.areas[static_cast<std::size_t>(n - 1)] : nullptr;
}

int nextAreaEnd(std::span<const TextChar> records, int from) {
    for (int i = from; i < static_cast<int>(records.size()); ++i)
        if (isControl(records[static_cast<std::size_t>(i)], kTextAreaEnd)) return i;
    return -1;
}

// Start and end of a character on the line's axis.
int axisStart(const TextRect& r, int direction) { return direction == kVerticalRun ? r.top : r.left; }
int axisEnd(const TextRect& r, int direction) { return direction == kVerticalRun ? r.bottom : r.right; }
bool overlaps(const TextRect& a, const TextRect& b, int direction) {
    return axisStart(a, direction) <= axisEnd(b, direction) && axisStart(b, direction) <= axisEnd(a, direction);
}

void appendText(std::string& out, const char* text) { out += text; }

void appendNumber(std::string& out, const char* format, int value) { out += formatRtf(format, value); }

}  // namespace

std::string formatRtf(const char* pattern, long long a, long long b, long long c, long long d) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c, d);
    return buffer;
}

void appendHexDump(std::string& out, const std::string& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.reserve(out.size() + 2 * bytes.size());
    for (char c : bytes) {
        out += kHex[static_cast<std::uint8_t>(c) >> 4];
        out += kHex[static_cast<std::uint8_t>(c) & 0xF];
    }
}

void growBox(TextRect& box, const TextRect& r) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
}

bool isTableBlock(int kind) {
    return kind == kHorizontalTable || kind == kVerticalTable || kind == kHorizontalOtherTable ||
           kind == kVerticalOtherTable;
}
bool isVerticalTableBlock(int kind) { return kind == kVerticalTable || kind == kVerticalOtherTable; }

bool isControl(const TextChar& r, std::uint8_t code) { return r.leadByte == 0 && r.codeByte == code; }
bool isRubyBoundary(const TextChar& r) {
    return isControl(r, kTextLineBoundary) && r.letterColor == kRubyLineBoundaryColor;
}
int rowOf(const TextChar& areaEnd) { return static_cast<std::uint16_t>(areaEnd.rectIndex) & 0xFF; }
int columnOf(const TextChar& areaEnd) { return static_cast<std::uint16_t>(areaEnd.rectIndex) >> 8; }
bool isCellEnd(const TextChar& areaEnd) {
    const int column = columnOf(areaEnd);
    return column > 0 && column < kTextAreaColumn;
}
int lastRectOf(const TextChar& boundary) {
    return static_cast<std::int16_t>(boundary.userByte | boundary.markByte << 8);
}

const TextRect* rectOf(const RtfPageText& page, const TextChar& r) {
    const int index = std::abs(static_cast<int>(r.rectIndex));
    if (index == 0 || index >= static_cast<int>(page.rects.size())) return nullptr;
    const TextRect& rect = page.rects[static_cast<std::size_t>(index)];
    return emptyRect(rect) ? nullptr : &rect;
}

void appendHexBytes(std::string& out, std::uint8_t lead, std::uint8_t trail) {
    char buffer[12];
    if (lead != 0) std::snprintf(buffer, sizeof buffer, "\\'%02x\\'%02x", lead, trail);
    else std::snprintf(buffer, sizeof buffer, "\\'%02x", trail);
    out += buffer;
}

std::u16string CharacterText(const TextChar& r, const RtfPageText& page) {
    const auto index = static_cast<std::size_t>(&r - page.records.data());
    return index < page.texts.size() ? page.texts[index] : std::u16string();
}

bool isSingleNonAscii(const TextChar& r, const RtfPageText& page) {
    const std::u16string text = CharacterText(r, page);
    return !isDoubleByte(r) && !text.empty() && text[0] >= 0x80;
}

namespace {

// The character's bytes in the font's code page, or false when it has none
// there. ASCII is the same in every code page a font here names.
bool encodeUnit(const char16_t& unit, int fontCharset, std::string& bytes) {
    if (unit < 0x80) {
        bytes.assign(1, static_cast<char>(unit));
        return true;
    }
    return EncodeInCharset(std::u16string_view(&unit, 1), fontCharset, bytes) && !bytes.empty();
}

}  // namespace

void appendUnicodeText(std::string& out, std::u16string_view text, int fontCharset) {
    std::string bytes;
    for (const char16_t& unit : text) {
        const auto number = static_cast<std::int16_t>(unit);  // RTF numbers characters as signed 16-bit values
        if (!encodeUnit(unit, fontCharset, bytes)) {
            appendNumber(out, "\\uc1\\u%lld?", number);
        } else if (bytes.size() == 1) {
            appendHexBytes(out, 0, static_cast<std::uint8_t>(bytes[0]));
        } else {
            appendNumber(out, "\\uc2\\u%lld", number);
            appendHexBytes(out, static_cast<std::uint8_t>(bytes[0]), static_cast<std::uint8_t>(bytes[1]));
        }
    }
}

void appendCharacter(std::string& out, const TextChar& r, const RtfPageText& page, int fontCharset) {
    appendUnicodeText(out, CharacterText(r, page), fontCharset);
}

std::string escapeFontName(const std::string& utf8, int fontCharset) {
    std::string out;
    for (const char16_t& unit : FromUtf8(utf8)) {
        std::string bytes;
        if (!encodeUnit(unit, fontCharset, bytes)) {
            appendNumber(out, "\\uc1\\u%lld?", static_cast<std::int16_t>(unit));
            continue;
        }
        for (char c : bytes) {
            const auto byte = static_cast<std::uint8_t>(c);
            const bool syntax = byte < 0x20 || c == '\\' || c == '{' || c == '}' || c == ';';
            if (bytes.size() > 1 || byte >= 0x80 || syntax) appendHexBytes(out, 0, byte);
            else out += c;
        }
    }
    return out;
}

int colourIndex(const std::vector<std::uint32_t>& colours, std::uint32_t colour) {
    const auto it = std::find(colours.begin(), colours.end(), colour);
    return it == colours.end() ? 0 : static_cast<int>(it - colours.begin()) + 1;
}

int FindLineEnd(std::span<const TextChar> records, int start, int end, int& out) {
    for (int i = start; i < end && i < static_cast<int>(records.size()); ++i) {
        if (isControl(records[static_cast<std::size_t>(i)], kTextLineBoundary)) {
            out = i;
            return isRubyBoundary(records[static_cast<std::size_t>(i)]) ? 2 : 0;
        }
    }
    out = end;
    return 0;
}

int CollectBlock(std::vector<LayoutLine>& lines, int& position, const RtfPageText& page, int k, int& rows,
                 int& columns, int& lineCount) {
    const auto& records = page.records;
    const int n = static_cast<int>(records.size());
    lines.clear();
    struct Accumulator {
        TextRect box{32767, 32767, -1, -1};
        int first = -1, tallest = 0, widest = 0, sizeSum = 0, sizeCount = 0;
        bool other = false, any = false;
    } acc;
    int kind = kNoBlock, nonRuby = 0, tableArea = -1, lastEnd = -1;
    long long thicknessSum = 0;
    rows = columns = 0;
    int i = position;
    int next = n;
    for (; i < n; ++i) {
        const TextChar& r = records[static_cast<std::size_t>(i)];
        if (!isControl(r, kTextLineBoundary) && !isControl(r, kTextAreaEnd)) {
            if (acc.first < 0) acc.first = i;
            if (r.rectIndex == 0) continue;
            if (r.rectIndex < 0) acc.other = true;
            const TextRect* box = rectOf(page, r);
            if (box == nullptr) continue;
            growBox(acc.box, *box);
            acc.any = true;
            acc.tallest = std::max(acc.tallest, box->bottom - box->top + 1);
            acc.widest = std::max(acc.widest, box->right - box->left + 1);
            int size = 0;
            if (acc.other && document::isChineseOrKoreanCharset(page.charset)) {
                size = box->bottom - box->top + 1;
            } else if (static_cast<std::size_t>(i) < page.fontHeights.size()) {
                size = page.fontHeights[static_cast<std::size_t>(i)];
            }
            if (size > 0) acc.sizeSum += size, ++acc.sizeCount;
            continue;
        }
        if (isControl(r, kTextAreaEnd)) {
            lastEnd = i;
            if (isTableBlock(kind)) continue;
            next = i + 1;
            break;
        }
        // A line boundary.
        const int endIndex = nextAreaEnd(records, i);
        if (endIndex < 0 || records[static_cast<std::size_t>(endIndex)].areaNo == 0) {
            position = n;
            return kNoBlock;
        }
        const TextChar& end = records[static_cast<std::size_t>(endIndex)];
        const bool vertical = (end.markByte & kVerticalAreaFlag) != 0;
        const FltAreaRecord* area = areaOf(page, end);
        const bool otherLanguage = area != nullptr && area->language != 0;
        const int average = acc.sizeCount > 0 ? acc.sizeSum / acc.sizeCount : 0;
        const int column = columnOf(end);
        LayoutLine line;
        line.typeface = r.typeface;
        if (isCellEnd(end)) {
            const int row = rowOf(end);
            // The cells of one table share its area number.
            if (isTableBlock(kind) && end.areaNo != tableArea) {
                next = lastEnd + 1;
                break;
            }
            line.first = acc.first >= 0 ? acc.first : i;
            line.box = acc.any ? acc.box : TextRect{0, 0, 0, 0};
            line.line = row;
            line.column = column;
            line.size = average;
            kind = vertical ? (otherLanguage ? kVerticalOtherTable : kVerticalTable)
                            : (otherLanguage ? kHorizontalOtherTable : kHorizontalTable);
            rows = std::max(rows, row);
            columns = std::max(columns, column);
            lines.push_back(line);
            tableArea = end.areaNo;
        } else {
            if (isTableBlock(kind)) {
                next = lastEnd + 1;
                break;
            }
            TextChar firstRef = r, lastRef = r;
            lastRef.rectIndex = static_cast<std::int16_t>(lastRectOf(r));
            const TextRect* f = rectOf(page, firstRef);
            const TextRect* l = rectOf(page, lastRef);
            if (f == nullptr) f = acc.any ? &acc.box : nullptr;
            if (l == nullptr) l = f;
            TextRect box = acc.box;
            int thickness = 0;
            if (f != nullptr && vertical) {
                box = {std::min(f->left, l->left), f->top, std::max(f->right, l->right), l->bottom};
                thickness = box.right - box.left + 1;
                if (acc.any) {
                    box.top = std::min(acc.box.top, box.top);
                    box.bottom = std::max(acc.box.bottom, l->bottom);
                    thickness = acc.widest;
                }
            } else if (f != nullptr) {
                box = {f->left, std::min(f->top, l->top), l->right, std::max(f->bottom, l->bottom)};
                thickness = box.bottom - box.top + 1;
                if (acc.any) {
                    box.left = std::min(acc.box.left, f->left);
                    box.right = std::max(acc.box.right, l->right);
                    box.top = acc.box.top;
                    thickness = acc.tallest;
                }
            }
            const bool ruby = isRubyBoundary(r);
            if (nonRuby > 0 && !ruby && f != nullptr) {
                const long long mean = thicknessSum / nonRuby;
                if (thickness - k > mean || thickness + k < mean) {
                    next = acc.first >= 0 ? acc.first : i;
                    break;
                }
            }
            line.first = acc.first >= 0 ? acc.first : i;
            if (f != nullptr) {
                line.box = vertical ? TextRect{box.left, box.top, box.left + thickness, box.bottom}
                                    : TextRect{box.left, box.top, box.right, box.top + thickness};
            }
            line.line = static_cast<int>(lines.size()) + 1;
            line.column = -1;
            line.size = ruby ? -average : average;
            kind = vertical ? (otherLanguage ? kVerticalOtherText : kVerticalText)
                            : (otherLanguage ? kHorizontalOtherText : kHorizontalText);
            lines.push_back(line);
            if (!ruby && f != nullptr) {
                ++nonRuby;
                thicknessSum += thickness;
            }
        }
        acc = Accumulator{};
    }
    if (i >= n) next = n;
    position = next;
    LayoutLine sentinel;
    sentinel.first = next;
    lineCount = static_cast<int>(lines.size());
    lines.push_back(sentinel);
    return lineCount > 0 ? kind : kNoBlock;
}

BlockMetrics MeasureHorizontalBlock(std::span<const LayoutLine> lines) {
    BlockMetrics m;
    if (lines.empty()) return m;
    long long h = 0, g = 0;
    int counted = 0;
    const LayoutLine* previous = nullptr;
    m.rect = lines[0].box;
    for (const LayoutLine& line : lines) {
        growBox(m.rect, line.box);
        if (line.size <= 0) continue;
        if (previous != nullptr) g += line.box.top - previous->box.bottom;
        h += std::max(line.size, line.box.bottom - line.box.top + 1);
        ++counted;
        previous = &line;
    }
    m.pitch = counted > 0 ? static_cast<int>(h / counted)
                          : (m.rect.bottom - m.rect.top + 1) / static_cast<int>(lines.size());
    m.gap = counted > 1 ? static_cast<int>(g / (counted - 1)) : m.pitch / 5;
    if (lines.size() == 1) {
        m.rect.left -= m.pitch / 2;
        m.rect.right += m.pitch / 2;
        m.rect.top -= m.gap / 2;
        m.rect.bottom += m.gap / 2;
    }
    return m;
}

BlockMetrics MeasureVerticalBlock(std::span<const LayoutLine> lines) {
    BlockMetrics m;
    if (lines.empty()) return m;
    long long widths = 0, g = 0;
    int counted = 0;
    m.rect = lines[0].box;
    for (const LayoutLine& line : lines) growBox(m.rect, line.box);
    if (lines.size() > 1 && lines[0].size > 0) {
        widths = lines[0].box.right - lines[0].box.left + 1;
        counted = 1;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].size <= 0) continue;
        if (lines[i - 1].size > 0) g += lines[i - 1].box.left - lines[i].box.right + 1;
        else if (i >= 2) g += lines[i - 2].box.left - lines[i].box.right + 1;
        widths += lines[i].box.right - lines[i].box.left + 1;
        ++counted;
    }
    m.pitch = counted > 0 ? static_cast<int>(widths / counted)
                          : (m.rect.right - m.rect.left + 1) / static_cast<int>(lines.size());
    m.gap = counted > 1 ? static_cast<int>(g / (counted - 1)) : m.pitch / 5;
    return m;
}

void TransposeVerticalTable(std::span<LayoutLine> lines, int& rows, int& columns) {
    for (LayoutLine& line : lines) {
        const int oldRow = line.line;
        line.line = line.column;
        line.column = rows - oldRow + 1;
    }
    std::swap(rows, columns);
}

namespace {

// Widths (or heights) from the edges of each column (or row); 0 edges unset.
std::vector<int> spansFromEdges(const std::vector<int>& low, const std::vector<int>& high) {
    const std::size_t count = low.size();
    std::vector<int> out(count, 0);
    if (count == 0) return out;
    int start = low[0];
    for (std::size_t c = 0; c + 1 < count; ++c) {
        const bool set = high[c] > 0 || low[c] > 0;
        if (!set) {
            out[c] = 0;
            start = low[c + 1];
            continue;
        }
        const bool nextSet = high[c + 1] > 0 || low[c + 1] > 0;
        const int boundary = nextSet ? high[c] + (low[c + 1] - high[c]) / 2 : high[c];
        out[c] = boundary - start;
        start = boundary;
    }
    const std::size_t last = count - 1;
    out[last] = (high[last] > 0 || low[last] > 0) ? high[last] - start : 0;
    return out;
}

}  // namespace

TableGrid MeasureTableGrid(std::span<const LayoutLine> lines, int rows, int columns) {
    TableGrid grid;
    if (rows <= 0 || columns <= 0) return grid;
    std::vector<int> left(static_cast<std::size_t>(columns), 0), right(left), top(static_cast<std::size_t>(rows), 0),
        bottom(top);
    for (const LayoutLine& line : lines) {
        if (line.line < 1 || line.line > rows || line.column < 1 || line.column > columns) continue;
        const auto c = static_cast<std::size_t>(line.column - 1), r = static_cast<std::size_t>(line.line - 1);
        if (line.box.right <= 0 && line.box.bottom <= 0) continue;
        left[c] = left[c] == 0 ? line.box.left : std::min(left[c], line.box.left);
        right[c] = std::max(right[c], line.box.right);
        top[r] = top[r] == 0 ? line.box.top : std::min(top[r], line.box.top);
        bottom[r] = std::max(bottom[r], line.box.bottom);
    }
    grid.columnWidths = spansFromEdges(left, right);
    grid.rowHeights = spansFromEdges(top, bottom);
    // Empty columns take the narrowest width seen.
    auto& widths = grid.columnWidths;
    int smallest = 0, positive = 0;
    long long sum = 0;
    for (int w : widths) {
        if (w > 0) {
            smallest = smallest == 0 ? w : std::min(smallest, w);
            ++positive;
            sum += w;
        }
    }
    const int fill = smallest > 0 ? smallest : positive > 0 ? static_cast<int>(sum / positive) : 40;
    for (std::size_t c = 0; c + 1 < widths.size(); ++c)
        if (widths[c] <= 0) widths[c] = fill;
    auto& heights = grid.rowHeights;
    positive = 0;
    sum = 0;
    for (int h : heights)
        if (h > 0) ++positive, sum += h;
    if (positive > 2)
        for (std::size_t r = 0; r + 1 < heights.size(); ++r)
            if (heights[r] <= 0) heights[r] = static_cast<int>(sum / positive);
    grid.rowSizes.assign(static_cast<std::size_t>(rows), 0);
    if (rows == 1 && columns == 1) {
        long long s = 0;
        int count = 0;
        for (const LayoutLine& line : lines)
            if (line.column > 0 && line.size > 0 && line.box.bottom > line.box.top) s += line.size, ++count;
        grid.rowSizes[0] = count > 0 ? static_cast<int>(s / count) : 0;
    } else {
        for (int r = 1; r <= rows; ++r) {
            long long s = 0;
            int count = 0;
            for (const LayoutLine& line : lines)
                if (line.column > 0 && line.line == r && line.size > 2) s += line.size, ++count;
            grid.rowSizes[static_cast<std::size_t>(r - 1)] = count > 0 ? static_cast<int>(s / count) : 0;
        }
    }
    const int firstLeft = *std::min_element(left.begin(), left.end(), [](int a, int b) { return (a > 0 ? a : 1 << 30) < (b > 0 ? b : 1 << 30); });
    const int firstTop = *std::min_element(top.begin(), top.end(), [](int a, int b) { return (a > 0 ? a : 1 << 30) < (b > 0 ? b : 1 << 30); });
    long long totalWidth = 0, totalHeight = 0;
    for (int w : widths) totalWidth += w;
    for (int h : heights) totalHeight += h;
    grid.rect = {firstLeft, firstTop, firstLeft + static_cast<int>(totalWidth), firstTop + static_cast<int>(totalHeight)};
    return grid;
}

void WalkLineRun(const RtfPageText& page, std::span<const LayoutLine> lines, int line, int column,
                 bool lineFeedParagraphs, bool boundaryParagraphs, int* rubySkip, int direction, int engineMode,
                 RunSink& sink) {
    const auto& records = page.records;
    const int count = static_cast<int>(lines.size()) - 1;  // the last entry only marks the end
    int found = -1;
    for (int l = 0; l < count; ++l) {
        if (lines[static_cast<std::size_t>(l)].column == column && lines[static_cast<std::size_t>(l)].line == line) {
            found = l;
            break;
        }
    }
    if (found < 0) return;
    const int start = lines[static_cast<std::size_t>(found)].first;
    int last = found;
    if (column > 0) {
        while (last + 1 < count && lines[static_cast<std::size_t>(last + 1)].column == column &&
               lines[static_cast<std::size_t>(last + 1)].line == line)
            ++last;
    }
    int end = lines[static_cast<std::size_t>(last + 1)].first;
    // A ruby line takes its base line in.
    int checked = start;
    for (;;) {
        bool ruby = false;
        for (int i = checked; i < end && i < static_cast<int>(records.size()); ++i)
            ruby = ruby || isRubyBoundary(records[static_cast<std::size_t>(i)]);
        if (!ruby || last + 1 >= count) break;
        checked = end;
        ++last;
        end = lines[static_cast<std::size_t>(last + 1)].first;
        if (rubySkip != nullptr) ++*rubySkip;
    }
    end = std::min(end, static_cast<int>(records.size()));

    bool western = false, japanese = false, check = true;
    const auto paragraph = [&](int i) {
        sink.paragraph(i > start && isSingleNonAscii(records[static_cast<std::size_t>(i - 1)], page));
        check = true;
    };
    for (int i = start; i < end; ++i) {
        const TextChar& r = records[static_cast<std::size_t>(i)];
        if (i == 0 || r.letterColor != records[static_cast<std::size_t>(i - 1)].letterColor) sink.colour(r.letterColor);
        if (isControl(r, kTextAreaEnd)) break;
        if (isControl(r, kTextTab)) continue;
        if (isControl(r, kTextLineFeed)) {
            const bool nearEnd = i >= end - 2;
            const bool endTwoOn = i + 2 < static_cast<int>(records.size()) &&
                                  isControl(records[static_cast<std::size_t>(i + 2)], kTextAreaEnd);
            if (lineFeedParagraphs && (!nearEnd || !endTwoOn)) paragraph(i);
            continue;
        }
        if (isControl(r, kTextLineBoundary)) {
            const bool nextEnd = i + 1 < static_cast<int>(records.size()) &&
                                 isControl(records[static_cast<std::size_t>(i + 1)], kTextAreaEnd);
            if (boundaryParagraphs && !nextEnd) paragraph(i);
            continue;
        }
        if (!isDoubleByte(r)) {
            if (engineMode == kJapaneseEngineMode && !western && r.rectIndex < 0) {
                sink.westernFont();
                western = true;
                japanese = false;
            }
            sink.character(r);
            continue;
        }
        if (engineMode != kJapaneseEngineMode) {
            sink.character(r);
            continue;
        }
        int boundary = end;
        const bool ruby = check && FindLineEnd(records, i, end, boundary) == 2;
        check = ruby;
        if (!japanese) {
            sink.japaneseFont();
            japanese = true;
            western = false;
        }
        if (ruby) {
            i = WalkRubyGroups(page, i, boundary, boundary + 1, end, direction, sink);
            check = true;
            continue;
        }
        sink.character(r);
    }
}

namespace {

// Runs as RTF: colour switches by the colour table, "\par" paragraphs, the
// font switches and ruby as "EQ \o\ad" fields.
class RtfRunSink : public RunSink {
public:
    RtfRunSink(std::string& out, const RtfPageText& page, const std::vector<std::uint32_t>* colours,
               const RtfFonts& fonts, int startFont = 0)
        : out_(out), page_(page), colours_(colours), fonts_(fonts),
          charset_(startFont == 1 ? fonts.western : fonts.japanese) {}
    void colour(std::int32_t letterColor) override {
        if (colours_ == nullptr) return;
        const int index = colourIndex(*colours_, static_cast<std::uint32_t>(letterColor));
        if (index > 0) appendNumber(out_, "\\cf%lld ", index);
    }
    void paragraph(bool afterSingleHigh) override {
        if (afterSingleHigh) out_ += ' ';
        out_ += "\\par ";
    }
    void westernFont() override {
        appendText(out_, "\\f1 ");
        charset_ = fonts_.western;
    }
    void japaneseFont() override {
        appendText(out_, "\\f0 ");
        charset_ = fonts_.japanese;
    }
    void character(const TextChar& r) override { appendCharacter(out_, r, page_, charset_); }
    void ruby(std::span<const int> reading, int baseFrom, int baseTo) override {
        out_ += "{\\field{\\*\\fldinst EQ \\\\* jc2 \\\\* hps10 \\\\o\\\\ad(\\\\s\\\\up 13(";
        for (int r : reading) appendCharacter(out_, page_.records[static_cast<std::size_t>(r)], page_, charset_);
        out_ += "),";
        for (int i = baseFrom; i < baseTo; ++i) {
            const TextChar& r = page_.records[static_cast<std::size_t>(i)];
            if (!isControl(r, kTextTab)) appendCharacter(out_, r, page_, charset_);
        }
        out_ += ")}{\\fldrslt}}";
    }

private:
    std::string& out_;
    const RtfPageText& page_;
    const std::vector<std::uint32_t>* colours_;
    RtfFonts fonts_;
    int charset_;  // of the font in effect
};

}  // namespace

std::string BuildLineText(const RtfPageText& page, std::span<const LayoutLine> lines, int line, int column,
                          bool lineFeedParagraphs, bool boundaryParagraphs, int* rubySkip, int direction,
                          const RunStyle& style) {
    std::string out;
    RtfRunSink sink(out, page, style.colours, style.fonts, style.startFont);
    WalkLineRun(page, lines, line, column, lineFeedParagraphs, boundaryParagraphs, rubySkip, direction,
                style.engineMode, sink);
    return out;
}

int WriteRubyField(std::string& out, const RtfPageText& page, int rubyStart, int rubyBoundary, int baseStart,
                   int baseEnd, int direction, const RtfFonts& fonts) {
    RtfRunSink sink(out, page, nullptr, fonts);
    return WalkRubyGroups(page, rubyStart, rubyBoundary, baseStart, baseEnd, direction, sink);
}

int WalkRubyGroups(const RtfPageText& page, int rubyStart, int rubyBoundary, int baseStart, int baseEnd, int direction,
                   RunSink& sink) {
    const auto& records = page.records;
    const auto at = [&](int i) -> const TextChar& { return records[static_cast<std::size_t>(i)]; };
    std::vector<int> rubies;
    for (int i = rubyStart; i < rubyBoundary; ++i)
        if (isDoubleByte(at(i)) && at(i).rectIndex > 0 && rectOf(page, at(i)) != nullptr) rubies.push_back(i);
    int lineEnd = baseStart;
    while (lineEnd < baseEnd && !isControl(at(lineEnd), kTextLineBoundary) && !isControl(at(lineEnd), kTextLineFeed) &&
           !isControl(at(lineEnd), kTextAreaEnd))
        ++lineEnd;
    const auto box = [&](int i) { return *rectOf(page, at(i)); };
    const auto placed = [&](int i) {
        return rectOf(page, at(i)) != nullptr && !(at(i).leadByte == 0 && at(i).codeByte == kTextSpace);
    };
    const auto plain = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            if (!isControl(at(i), kTextTab)) sink.character(at(i));
    };
    std::size_t current = 0;
    int written = baseStart, basePosition = baseStart;
    while (current < rubies.size()) {
        const TextRect ruby = box(rubies[current]);
        int position = -1;
        for (int j = basePosition; j < lineEnd; ++j) {
            if (!placed(j)) continue;
            const TextRect b = box(j);
            if (!overlaps(b, ruby, direction) && axisStart(b, direction) <= axisStart(ruby, direction)) continue;
            if (isKanji(at(j), page)) {
                position = j;
                break;
            }
            if (position < 0) position = j;
        }
        if (position < 0) position = std::max(written, lineEnd - 1);
        if (position >= lineEnd || position < written) {
            // No base character is left: the rest of the ruby goes out plainly.
            for (std::size_t r = current; r < rubies.size(); ++r) sink.character(at(rubies[r]));
            break;
        }
        // The base run: consecutive kanji that a remaining ruby character reaches.
        std::size_t next = current;
        int baseRunEnd = position;
        for (int j = position; j < lineEnd && isKanji(at(j), page) && placed(j); ++j) {
            std::size_t reach = next;
            while (reach < rubies.size() && axisStart(box(rubies[reach]), direction) < axisEnd(box(j), direction)) ++reach;
            if (reach == next) break;
            next = reach;
            baseRunEnd = j + 1;
        }
        if (baseRunEnd == position) baseRunEnd = position + 1;
        const int baseLastEnd = placed(baseRunEnd - 1) ? axisEnd(box(baseRunEnd - 1), direction) : axisEnd(ruby, direction);
        std::size_t rubyEnd = current;
        while (rubyEnd < rubies.size() && axisStart(box(rubies[rubyEnd]), direction) <= baseLastEnd + kRubyReachPixels)
            ++rubyEnd;
        if (rubyEnd == current) rubyEnd = current + 1;  // a ruby character is never dropped
        plain(written, position);
        sink.ruby(std::span<const int>(rubies).subspan(current, rubyEnd - current), position, baseRunEnd);
        written = basePosition = baseRunEnd;
        current = rubyEnd;
    }
    plain(written, lineEnd);
    return lineEnd - 1;
}

}  // namespace varnel::writers::rtf
