/*
 * Turns a recognised page into a list of placed items: text areas, tables, ruled lines and
 * pictures. CollectOfficePage walks the text records block by block; a table block goes to
 * collectTable, a text block is measured, and in both the line walker calls a ParagraphSink that
 * builds paragraphs of runs. Item boxes stay in pixels while the page setup is in twips. Whole
 * pages and clipped parts share setupFor, so both get paper, centring and margins by the same
 * rules.
 */
#include "output/office_layout.h"

#include <algorithm>
#include <numeric>
#include <span>
#include <type_traits>

#include "base/file_helpers.h"     // for IsRectInside
#include "document/table_model.h"  // for CTableFld, GetBorderSideStyle

namespace varnel::writers::office {

namespace {

using document::CTableFld;
using rtf::LayoutLine;
using rtf::RtfPage;

// Blocks break where the line thickness changes by more than this (twips).
constexpr int kLineTolerance = 60;
// Other-language text lines are narrower than Japanese ones.
constexpr double kOtherPitch = 0.8, kOtherGap = 0.7;
// Right and bottom margins lose this much (twips) so the last line fits.
constexpr int kMarginAllowance = 210;
// Other-language text in these character sets keeps its measured pitch and gap.
constexpr int kAsianCharsets[] = {129, 134, 136};

// The input has red in the lowest byte, the result has it in the highest: 0x0000FF becomes
// 0xFF0000.
std::uint32_t rgbOf(std::int32_t colorRef) {
    const auto c = static_cast<std::uint32_t>(colorRef);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Double borders fold into thick ones, and unknown styles into none.
int foldBorder(int style) {
    switch (style) {
    case document::kBorderSolid: return kSolidBorder;
    case document::kBorderDotted: return kDottedBorder;
    case document::kBorderThick: case document::kBorderDouble: return kThickBorder;
    default: return kNoBorder;
    }
}

// Builds paragraphs of runs from a line run.
class ParagraphSink : public rtf::RunSink {
public:
    // Starts with one open paragraph, because append writes to the last one without checking that
    // it exists.
    ParagraphSink(const RtfPage& page, bool colours) : page_(page), colours_(colours) { paragraphs.emplace_back(); }
    // With colours off each run gets 0, so a change of letter colour does not split runs.
    void colour(std::int32_t letterColor) override { colour_ = colours_ ? rgbOf(letterColor) : 0; }
    void paragraph(bool) override { paragraphs.emplace_back(); }
    void westernFont() override { western_ = true; }
    void japaneseFont() override { western_ = false; }
    void character(const TextChar& r) override { append(rtf::CharacterText(r, page_.text), {}); }
    // The reading comes as a list of record indices, the base as a half-open range of them: baseTo
    // itself is not included.
    void ruby(std::span<const int> reading, int baseFrom, int baseTo) override {
        std::u16string rt, base;
        for (int i : reading) rt += rtf::CharacterText(page_.text.records[static_cast<std::size_t>(i)], page_.text);
        for (int i = baseFrom; i < baseTo; ++i) {
            const TextChar& r = page_.text.records[static_cast<std::size_t>(i)];
            // Tabs inside the base are skipped, so the text under the reading stays in one piece.
            if (!rtf::isControl(r, kTextTab)) base += rtf::CharacterText(r, page_.text);
        }
        append(base, rt);
    }
    // Drops a closing empty paragraph.
    std::vector<OfficeParagraph> take() {
        // A paragraph call after the last line leaves an empty paragraph open. A lone empty one is
        // kept, so the result has at least one entry. The list is moved out, so the sink is
        // finished after this call.
        if (paragraphs.size() > 1 && paragraphs.back().runs.empty()) paragraphs.pop_back();
        return std::move(paragraphs);
    }

    std::vector<OfficeParagraph> paragraphs;

private:
    void append(const std::u16string& text, const std::u16string& reading) {
        auto& runs = paragraphs.back().runs;
        // Plain text joins the last run only if colour and font agree and that run has no reading.
        // Text with a reading gets a run of its own, since the reading belongs to just that base.
        if (reading.empty() && !runs.empty() && runs.back().reading.empty() && runs.back().colour == colour_ &&
            runs.back().western == western_) {
            runs.back().text += text;
            return;
        }
        runs.push_back({text, colour_, reading, western_});
    }

    const RtfPage& page_;
    bool colours_;
    std::uint32_t colour_ = 0;
    bool western_ = false;
};

// The area record of the block whose first record is `first`.
const document::FltAreaRecord* blockArea(const RtfPage& page, int first, int& number) {
    const auto records = page.text.records;
    // The area number is read from the record that closes the area, so the search runs forward
    // from the block's start to the next end mark.
    for (std::size_t i = static_cast<std::size_t>(std::max(first, 0)); i < records.size(); ++i) {
        if (!rtf::isControl(records[i], kTextAreaEnd)) continue;
        number = records[i].areaNo;
        // Area numbers count from 1. One outside the table gives a null result, yet the caller
        // still receives the number that was read.
        if (number > 0 && number <= static_cast<int>(page.text.areas.size()))
            return &page.text.areas[static_cast<std::size_t>(number - 1)];
        return nullptr;
    }
    number = 0;
    return nullptr;
}

// Scales the parts so that they add up to total.
void scaleTo(std::vector<int>& parts, int total) {
    const long long sum = std::accumulate(parts.begin(), parts.end(), 0LL);
    // With nothing to scale or no target size the parts stay as they are, which also avoids
    // dividing by zero.
    if (sum <= 0 || total <= 0) return;
    // The product is formed in 64 bits against overflow, and each part is rounded down: three
    // parts of 1 scaled to 100 become 33 each.
    for (int& p : parts) p = static_cast<int>(p * static_cast<long long>(total) / sum);
}

// Combines two sources: the grid measured from the text lines, and the page's table model where it
// has one, whose sizes replace the measured ones and which adds alignment, borders and merged
// ranges. The table number, counted from 1, selects the table in the model.
OfficeTable collectTable(const RtfPage& page, int table, std::span<const LayoutLine> lines, int rows, int columns,
                         int kind, const OfficeOptions& options) {
    // The last entry of lines is the one after the counted cells. The line walker gets it too, but
    // the measuring must not, so lines has to hold at least that entry.
    const rtf::TableGrid grid = rtf::MeasureTableGrid(lines.first(lines.size() - 1), rows, columns);
    OfficeTable out;
    out.rows = rows;
    out.columns = columns;
    out.vertical = rtf::isVerticalTableBlock(kind);
    out.box = grid.rect;
    blockArea(page, lines.empty() ? 0 : lines.front().first, out.areaNumber);
    CTableFld model;
    bool haveModel = rtf::TakePageCells(page, model);
    if (haveModel) {
        RECT r{};
        model.GetTableRect(table, r);
        // A model without an area for this table counts as no model, and the measured grid is
        // kept.
        haveModel = r.right > r.left && r.bottom > r.top;
        if (haveModel) out.box = {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                                  static_cast<int>(r.bottom)};
        // Done before the cell loop, which looks the merged ranges up.
        model.BuildMergedRanges(table);
        model.ApplyMergedRanges();
    }
    // Model cell of writer cell (r, c): vertical tables are turned a quarter.
    const auto modelCell = [&](int r, int c) { return out.vertical ? std::pair{columns - c + 1, r} : std::pair{r, c}; };
    // The inverse of modelCell: in a vertical table of 3 columns, writer cell (2, 3) is model cell
    // (1, 2), and this turns (1, 2) back into (2, 3).
    const auto writerCell = [&](int mr, int mc) { return out.vertical ? std::pair{mc, columns - mr + 1} : std::pair{mr, mc}; };
    out.columnWidths = grid.columnWidths;
    out.rowHeights = grid.rowHeights;
    // Gives one entry for each column and row whatever the measuring returned, so the indexing
    // below stays in range.
    out.columnWidths.resize(static_cast<std::size_t>(columns), 0);
    out.rowHeights.resize(static_cast<std::size_t>(rows), 0);
    if (haveModel) {
        const auto size = [&](int r, int c, bool width) {
            const auto [mr, mc] = modelCell(r, c);
            std::int32_t border = 0;
            int w = 0, h = 0;
            model.GetCellSize(table, mr, mc, border, w, h, nullptr);
            // In a turned table the model's width runs along the writer's height.
            if (out.vertical) std::swap(w, h);
            return width ? w : h;
        };
        // Widths are read from the first row and heights from the first column; where the model
        // has no positive size, the measured one stays.
        for (int c = 1; c <= columns; ++c)
            if (const int w = size(1, c, true); w > 0) out.columnWidths[static_cast<std::size_t>(c - 1)] = w;
        for (int r = 1; r <= rows; ++r)
            if (const int h = size(r, 1, false); h > 0) out.rowHeights[static_cast<std::size_t>(r - 1)] = h;
    }
    // Sizes from either source are fitted to the box, which may have come from the model while the
    // sizes were measured.
    scaleTo(out.columnWidths, out.box.right - out.box.left);
    scaleTo(out.rowHeights, out.box.bottom - out.box.top);
    long long sizeSum = 0;
    int sizeCount = 0;
    // Rows without a size do not pull the average down: 20, 0 and 24 give 22.
    for (int s : grid.rowSizes)
        if (s > 0) sizeSum += s, ++sizeCount;
    out.fontHeight = sizeCount > 0 ? static_cast<int>(sizeSum / sizeCount) : 0;

    // Covered cells are stored as well, so the list holds rows times columns cells in row order.
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            OfficeCell cell;
            cell.row = r;
            cell.column = c;
            if (haveModel) {
                const auto [mr, mc] = modelCell(r, c);
                document::TableCellRecord record{};
                if (model.GetCell(table, mr, mc, record) == document::kFltOk) {
                    // Alignment codes outside 0 to 2 are pulled to the nearest valid one.
                    cell.hAlign = std::clamp<int>(record.hAlign, 0, 2);
                    cell.vAlign = std::clamp<int>(record.vAlign, 0, 2);
                    std::int32_t border = 0;
                    int w = 0, h = 0;
                    model.GetCellSize(table, mr, mc, border, w, h, nullptr);
                    cell.borders[kBorderLeft] = foldBorder(document::GetBorderSideStyle(border, document::kSideLeft));
                    cell.borders[kBorderBottom] = foldBorder(document::GetBorderSideStyle(border, document::kSideBottom));
                    cell.borders[kBorderRight] = foldBorder(document::GetBorderSideStyle(border, document::kSideRight));
                    cell.borders[kBorderTop] = foldBorder(document::GetBorderSideStyle(border, document::kSideTop));
                    document::MergedRangeRecord range{};
                    if (record.textLink > 0 && model.FindMergedRange(record.textLink, range) == document::kFltOk) {
                        // Turning a range can swap its corners, hence the minimum and the absolute
                        // differences. In a vertical table of 3 columns, model cells (1, 1) to (2,
                        // 1) become writer cells (1, 3) and (1, 2): the top-left is (1, 2) with a
                        // column span of 2.
                        const auto [r1, c1] = writerCell(range.firstRow, range.firstColumn);
                        const auto [r2, c2] = writerCell(range.lastRow, range.lastColumn);
                        const int top = std::min(r1, r2), left = std::min(c1, c2);
                        if (r == top && c == left) {
                            // Spans are cut at the table's edge, so a range that reaches further
                            // cannot run past the last row or column.
                            cell.rowSpan = std::min(std::abs(r2 - r1) + 1, rows - r + 1);
                            cell.columnSpan = std::min(std::abs(c2 - c1) + 1, columns - c + 1);
                        } else {
                            cell.covered = true;
                        }
                    }
                }
            }
            // Made for covered cells too, which thus get one empty paragraph without a walk over
            // the lines.
            ParagraphSink sink(page, options.letterColours);
            if (!cell.covered)
                rtf::WalkLineRun(page.text, lines, r, c, false, true, nullptr,
                                 out.vertical ? rtf::kVerticalRun : rtf::kHorizontalRun, options.engineMode, sink);
            cell.paragraphs = sink.take();
            out.cells.push_back(std::move(cell));
        }
    }
    // A covered cell whose range is not known by its top-left cell stands alone.
    for (OfficeCell& cell : out.cells) {
        if (!cell.covered) continue;
        // An owner is an uncovered cell that spans more than one place and whose span takes in
        // this cell.
        bool owned = false;
        for (const OfficeCell& owner : out.cells)
            owned = owned || (!owner.covered && cell.row >= owner.row && cell.row < owner.row + owner.rowSpan &&
                              cell.column >= owner.column && cell.column < owner.column + owner.columnSpan &&
                              (owner.rowSpan > 1 || owner.columnSpan > 1));
        cell.covered = owned;
    }
    return out;
}

}  // namespace

std::u16string OfficeParagraph::text() const {
    std::u16string out;
    for (const OfficeRun& run : runs) out += run.text;
    return out;
}

std::u16string WithReading(const OfficeRun& run) {
    // The reading follows its base in full-width parentheses, for output that has no ruby.
    return run.reading.empty() ? run.text : run.text + u"\uFF08" + run.reading + u"\uFF09";
}

std::u16string OfficeParagraph::textWithReadings() const {
    std::u16string out;
    for (const OfficeRun& run : runs) out += WithReading(run);
    return out;
}

// Converts UTF-16 to UTF-8 and drops what XML cannot hold. Markup characters such as & and < pass
// through unchanged, so escaping them is a separate step.
std::string XmlText(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    // Writes one code point in one to four bytes: U+3042 becomes E3 81 82.
    const auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = U+1F600. The extra step of i passes over the second half.
            put(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
            continue;
        }
        // Tab and line feed are the only characters kept below 0x20; a carriage return is dropped.
        const bool allowed = u == 0x09 || u == 0x0A || u >= 0x20;
        // A surrogate that reaches this line has no partner and would give invalid UTF-8.
        if (!allowed || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFE || u == 0xFFFF) continue;
        put(u);
    }
    return out;
}

namespace {

// Paper, centring and margins (twips) of a page of width x height pixels
// whose content spans e; figures may widen the paper.
OfficePageSetup setupFor(int width, int height, int dpi, TextRect e, std::span<const TextRect> figures,
                         const OfficeOptions& options) {
    OfficePageSetup s;
    // The edges of the extent are inclusive, hence the added pixel.
    const int cw = static_cast<int>(pixelsToTwips(e.right - e.left + 1, dpi));
    const int ch = static_cast<int>(pixelsToTwips(e.bottom - e.top + 1, dpi));
    // A square page counts as portrait.
    const bool landscape = width > height;
    s.width = rtf::snapToA4(static_cast<int>(pixelsToTwips(width, dpi)), landscape ? rtf::kA4Long : rtf::kA4Short, cw);
    s.height = rtf::snapToA4(static_cast<int>(pixelsToTwips(height, dpi)), landscape ? rtf::kA4Short : rtf::kA4Long, ch);
    for (const TextRect& f : figures) {
        s.width = std::max(s.width, static_cast<int>(pixelsToTwips(f.right, dpi)));
        s.height = std::max(s.height, static_cast<int>(pixelsToTwips(f.bottom, dpi)));
    }
    if (options.centring && options.layoutMode == kKeepLayout && dpi > 0) {
        // The paper goes back to pixels, the unit of the extent: 11906 twips at 300 dpi are 2480
        // pixels.
        const long long paperW = static_cast<long long>(s.width) * dpi / 1440;
        const long long paperH = static_cast<long long>(s.height) * dpi / 1440;
        // Half the free width less the present left edge: on paper of 2480 pixels, content from
        // 100 to 2100 moves by 140 to 240 to 2240, which leaves 240 on both sides.
        const int dx = static_cast<int>((paperW - e.right + e.left) / 2 - e.left);
        const int dy = static_cast<int>((paperH - e.bottom + e.top) / 2 - e.top);
        e = {e.left + dx, e.top + dy, e.right + dx, e.bottom + dy};
        // Only the local extent was moved, not the item boxes, so the setup carries the shift for
        // whoever places them.
        s.offsetX = static_cast<int>(pixelsToTwips(dx, dpi));
        s.offsetY = static_cast<int>(pixelsToTwips(dy, dpi));
    }
    // Content that reaches past the paper gives a margin of zero, not a negative one.
    s.marginLeft = std::max(0, static_cast<int>(pixelsToTwips(e.left, dpi)));
    s.marginTop = std::max(0, static_cast<int>(pixelsToTwips(e.top, dpi)));
    s.marginRight = std::max(0, s.width - static_cast<int>(pixelsToTwips(e.right, dpi)));
    s.marginBottom = std::max(0, s.height - static_cast<int>(pixelsToTwips(e.bottom, dpi)));
    // Margins at or below the allowance stay whole, so the subtraction cannot bring one to zero or
    // less.
    if (s.marginRight > kMarginAllowance) s.marginRight -= kMarginAllowance;
    if (s.marginBottom > kMarginAllowance) s.marginBottom -= kMarginAllowance;
    return s;
}

// The pixel box of an item.
TextRect& boxOf(OfficeItem& item) {
    return std::visit(
        [](auto& i) -> TextRect& {
            // Pictures keep their box in area; any other item type has to have a member named box,
            // or this does not compile.
            if constexpr (std::is_same_v<std::decay_t<decltype(i)>, OfficePicture>) return i.area;
            else return i.box;
        },
        item);
}

}  // namespace

OfficePageSetup ComputePageSetup(const RtfPage& page, const OfficeOptions& options) {
    TextRect e{0, 0, page.width - 1, page.height - 1};
    rtf::GetContentExtent(page, e);  // a page without content keeps the whole page
    return setupFor(page.width, page.height, page.dpi, e, page.figures, options);
}

OfficePage ClipOfficePage(const OfficePage& page, const TextRect& clip, const OfficeOptions& options) {
    OfficePage out;
    out.dpi = page.dpi;
    out.width = clip.right - clip.left;
    out.height = clip.bottom - clip.top;
    // Starts inside out, with left and top at the far edges, so the first item kept sets all four
    // sides.
    TextRect extent{out.width, out.height, 0, 0};
    std::vector<TextRect> pictures;
    // Works on a copy of each item, because the box is changed below and the source page must stay
    // as it is for another clip.
    for (OfficeItem item : page.items) {
        TextRect& box = boxOf(item);
        if (!IsRectInside({box.left, box.top, box.right, box.bottom}, {clip.left, clip.top, clip.right, clip.bottom}))
            continue;
        // Positions become relative to the clip: with a clip starting at 1000, a left edge of 1200
        // becomes 200.
        box = {box.left - clip.left, box.top - clip.top, box.right - clip.left, box.bottom - clip.top};
        extent = {std::min(extent.left, box.left), std::min(extent.top, box.top), std::max(extent.right, box.right),
                  std::max(extent.bottom, box.bottom)};
        if (std::holds_alternative<OfficePicture>(item)) pictures.push_back(box);
        out.items.push_back(std::move(item));
    }
    if (out.items.empty()) extent = {0, 0, out.width - 1, out.height - 1};  // an empty half keeps its whole page
    out.setup = setupFor(out.width, out.height, out.dpi, extent, pictures, options);
    return out;
}

// Items are listed by kind: text areas and tables in record order, then ruled lines, then
// pictures. Code that writes them in list order, as BuildEpub does, puts a page's pictures after
// its text.
OfficePage CollectOfficePage(const RtfPage& page, const std::vector<rtf::PagePicture>& pictures,
                             const OfficeOptions& options) {
    OfficePage out;
    out.dpi = page.dpi;
    out.width = page.width;
    out.height = page.height;
    out.setup = ComputePageSetup(page, options);
    // The tolerance in pixels, rounded down: 12 at 300 dpi.
    const int k = page.dpi * kLineTolerance / 1440;
    const bool asian = std::find(std::begin(kAsianCharsets), std::end(kAsianCharsets), page.text.charset) !=
                       std::end(kAsianCharsets);
    const int n = static_cast<int>(page.text.records.size());
    std::vector<LayoutLine> lines;
    int position = 0, table = 0;
    // The limit on attempts ends the loop even if a call finds no block and leaves position where
    // it was.
    for (int attempt = 0; attempt < n - 1 && position < n; ++attempt) {
        int rows = 0, columns = 0, count = 0;
        const int blockStart = position;
        const int kind = rtf::CollectBlock(lines, position, page.text, k, rows, columns, count);
        if (kind == rtf::kNoBlock) continue;
        if (rtf::isTableBlock(kind)) {
            // Counts table blocks in the order they are met; collectTable asks the model for the
            // table of this number, so both must run in the same order.
            ++table;
            std::span<LayoutLine> cells(lines.data(), static_cast<std::size_t>(count));
            // Turns the cells in place, before the view with the extra entry is made for
            // collectTable, which expects writer order.
            if (rtf::isVerticalTableBlock(kind)) rtf::TransposeVerticalTable(cells, rows, columns);
            const std::span<const LayoutLine> withEnd(lines.data(), static_cast<std::size_t>(count) + 1);
            out.items.emplace_back(collectTable(page, table, withEnd, rows, columns, kind, options));
            continue;
        }
        const bool vertical = kind == rtf::kVerticalText || kind == rtf::kVerticalOtherText;
        const std::span<const LayoutLine> measured(lines.data(), static_cast<std::size_t>(count));
        rtf::BlockMetrics m = vertical ? rtf::MeasureVerticalBlock(measured) : rtf::MeasureHorizontalBlock(measured);
        if (kind == rtf::kHorizontalOtherText && !asian) {
            // A pitch of 50 becomes 40, and a gap of 10 becomes 7.
            m.pitch = static_cast<int>(m.pitch * kOtherPitch);
            m.gap = static_cast<int>(m.gap * kOtherGap);
        }
        OfficeTextArea area;
        area.box = m.rect;
        area.vertical = vertical;
        area.lineHeight = m.pitch;
        area.gap = m.gap;
        // A block without lines is looked up from the record where it started. The area number is
        // filled in even when no area record is found.
        if (const auto* record = blockArea(page, count > 0 ? lines.front().first : blockStart, area.areaNumber))
            area.heading = record->headingMark == 1;
        ParagraphSink sink(page, options.letterColours);
        const std::span<const LayoutLine> withEnd(lines.data(), static_cast<std::size_t>(count) + 1);
        // Shared by the walks over one block: lines that WalkLineRun counts here move the next
        // start forward and bring the end of the loop nearer.
        int skip = 0;
        for (int l = 1; l + skip <= count; ++l) {
            rtf::WalkLineRun(page.text, withEnd, l + skip, -1, true, false, &skip,
                             vertical ? rtf::kVerticalRun : rtf::kHorizontalRun, options.engineMode, sink);
            // Each recognised line its own paragraph when asked.
            if (options.layoutMode == kLineBreakLayout) sink.paragraph(false);
        }
        area.paragraphs = sink.take();
        // Blocks whose paragraphs hold no base text add no item.
        const bool empty = std::all_of(area.paragraphs.begin(), area.paragraphs.end(),
                                       [](const OfficeParagraph& p) { return p.text().empty(); });
        if (!empty) out.items.emplace_back(std::move(area));
    }
    if (options.ruledLines && page.table) {
        for (const document::SeparatorRecord& s : document::SeparatorsOfKinds(page.table->separators, 1)) {
            if (s.kind == 0) continue;
            OfficeRule rule;
            rule.box = {s.left, s.top, s.right, s.bottom};
            // A line as wide as it is high counts as vertical.
            rule.horizontal = s.right - s.left > s.bottom - s.top;
            rule.dashed = s.kind == 2;
            rule.colour = options.letterColours ? rgbOf(s.letterColor) : 0;
            out.items.emplace_back(rule);
        }
    }
    for (const rtf::PagePicture& p : pictures) out.items.emplace_back(OfficePicture{p.area, p.jpeg});
    return out;
}

}  // namespace varnel::writers::office
