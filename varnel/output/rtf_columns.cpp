// Column layout of the layout-keeping RTF writer: the text areas of a page's
// main writing direction are grouped, in the order of the page's area list,
// into side-by-side columns (horizontal page) or stacked tiers (vertical
// page); each group is an RTF section with columns whose paragraphs are the
// recognised lines, so that a word processor flows the text again while the
// page keeps its columns.
#include <algorithm>
#include <climits>

#include "base/vocabulary.h"  // for AreaLanguage
#include "output/rtf_layout.h"

namespace varnel::writers::rtf {

namespace {

using document::FltAreaRecord;

constexpr std::int16_t kTextArea = 'd';
constexpr std::int16_t kTableArea = 'f';
constexpr std::int16_t kFigureArea = 'e';
constexpr std::int16_t kAreaHorizontal = 0, kAreaVertical = 1;
// A single line is spaced as though its next line followed at 1.25 of its
// height (or width).
constexpr double kSingleLinePitch = 1.25;
// Blank space is written as empty 8-point lines 12 points apart; a line is
// written once the space reaches 70 % of it.
constexpr int kBlankPoints = 8, kBlankLeading = 4;
constexpr double kBlankRoundUp = 0.3;
// A line whose tallest character is this many points off its area's mean
// size or less takes the area's size, as do lines of fewer characters.
constexpr int kSizeToleranceRounded = 1, kFewCharacters = 3;

TextRect rectOf(const FltAreaRecord& a) {
    return {static_cast<int>(a.left), static_cast<int>(a.top), static_cast<int>(a.right), static_cast<int>(a.bottom)};
}

bool isTextArea(const FltAreaRecord& a, std::int16_t direction) {
    return a.classLetter == kTextArea && a.direction == direction;
}

// The edges are inclusive, hence the + 1. The first side is widened so that the product is formed
// in 64 bits.
long long areaSize(const FltAreaRecord& a) {
    return static_cast<long long>(a.right - a.left + 1) * (a.bottom - a.top + 1);
}

// One column of a horizontal section or one tier of a vertical one.
struct ColumnRecord {
    // Chosen from the language of the area that opens the column; areas joined later do not change
    // it.
    bool japaneseFont = true;  // the Japanese font f0, else the Western font f1
    // 1-based place in its section. horizontalPage also divides the content width by it to judge
    // whether an area is too wide for a column.
    int number = 1;
    TextRect rect{0, 0, 0, 0};
    // The range is inclusive and may take in tables, figures or text of the other direction, so
    // loops over it test each area again.
    int first = 0, last = 0;  // 0-based area indices
};

// One recognised line of an area.
struct ColumnLine {
    int size = 0;        // pixels
    int characters = 0;
    std::string text;
    TextRect rect{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};

}  // namespace

// Writes the columns of one page. It keeps references to the writer, the page and the output
// string, so it must not outlive them. One object serves one page, because firstSection_ decides
// where the page break goes.
class CRtfConvert::ColumnWriter {
public:
    ColumnWriter(const CRtfConvert& writer, const RtfPage& page, std::string& out)
        : writer_(writer), page_(page), areas_(page.text.areas), out_(out), content_(writer.content_) {}

    // Collects columns until an area no longer fits beside or below them, then writes them as a
    // section. t is the bottom of what has been written so far, so the distance from t to the next
    // section's top becomes blank lines. `previous` is the last horizontal text area, which is
    // also the last area of the current column.
    void horizontalPage() {
        int t = content_.top;
        std::vector<ColumnRecord> columns;
        int previous = -1;
        for (int i = 0; i < count(); ++i) {
            const FltAreaRecord& a = area(i);
            if (!isTextArea(a, kAreaHorizontal)) continue;
            if (columns.empty()) {
                columns.push_back(open(i, 1));
            } else {
                const FltAreaRecord& p = area(previous);
                ColumnRecord& current = columns.back();
                const bool startsRight = p.right < a.left;
                // With a content width of 3000 and a current column numbered 3, an area more than
                // 1000 pixels wide counts as wide.
                const bool wide = (a.right - a.left) > (content_.right - content_.left) / current.number;
                // Being to the right is not enough: the area must also begin no lower than the
                // previous one ends. One that lies right but wholly below joins the current column
                // instead.
                if (startsRight && p.bottom >= a.top) {
                    // A new column beside the previous area; what the current
                    // column holds above the new area's top goes first.
                    int firstKept = current.first;
                    TextRect leading{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
                    // With areas at 100-200 and 300-900 and a new one starting at 280, the first
                    // is written ahead and the second stays beside the new one. The loop stops at
                    // the previous area at the latest, since its bottom reaches a.top, so
                    // something is always kept.
                    for (int j = current.first; j <= current.last; ++j) {
                        if (!isTextArea(area(j), kAreaHorizontal)) continue;
                        if (area(j).bottom >= a.top) break;
                        growBox(leading, rectOf(area(j)));
                        firstKept = j + 1;
                    }
                    if (firstKept > current.first) {
                        ColumnRecord above = current;
                        above.last = firstKept - 1;
                        above.rect = leading;
                        above.number = static_cast<int>(columns.size());
                        // Columns to the left of the current one go out in the same section, so
                        // the kept part starts the next section as column 1.
                        std::vector<ColumnRecord> section(columns.begin(), columns.end() - 1);
                        section.push_back(above);
                        horizontalSection(section, std::max(0, leading.top - t), false);
                        t = leading.bottom;
                        // A copy, because the assign below destroys the element that current
                        // refers to.
                        ColumnRecord kept = current;
                        kept.first = firstKept;
                        kept.number = 1;
                        kept.rect = unionOf(kept, kAreaHorizontal);
                        columns.assign(1, kept);
                    }
                    columns.push_back(open(i, static_cast<int>(columns.size()) + 1));
                } else if (startsRight || (a.right >= p.left && !wide)) {
                    growBox(current.rect, rectOf(a));
                    current.last = i;
                } else {
                    // Left of the previous area, or a heading wider than a
                    // column: the section ends.
                    const auto [top, bottom] = verticalSpan(columns);
                    horizontalSection(columns, std::max(0, top - t), false);
                    t = bottom;
                    columns.assign(1, open(i, 1));
                }
            }
            previous = i;
        }
        if (!columns.empty()) horizontalSection(columns, std::max(0, verticalSpan(columns).first - t), true);
    }

    // The counterpart of horizontalPage for lines running right to left: t is the left edge of
    // what has been written and starts at the right of the content. No area ends a section merely
    // by its width or place; whatever does not open a new tier joins the current one.
    void verticalPage() {
        int t = content_.right;
        std::vector<ColumnRecord> tiers;
        int previous = -1;
        for (int i = 0; i < count(); ++i) {
            const FltAreaRecord& a = area(i);
            if (!isTextArea(a, kAreaVertical)) continue;
            if (tiers.empty()) {
                tiers.push_back(open(i, 1));
            } else {
                const FltAreaRecord& p = area(previous);
                ColumnRecord& current = tiers.back();
                // A tier opens when the area starts below the previous one and is not wholly to
                // its left. An area further left carries on the same tier.
                if (p.bottom < a.top && a.right >= p.left) {
                    // A new tier below; what the current tier holds right of
                    // the new area goes first, as a tier of its own.
                    int firstKept = current.first;
                    TextRect leading{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
                    // If the tier's areas have left edges 800 and 300 and the new area's right
                    // edge is 700, the first goes out and t becomes 800. The previous area ends
                    // the loop at the latest, as its left edge does not exceed a.right.
                    for (int j = current.first; j <= current.last; ++j) {
                        if (!isTextArea(area(j), kAreaVertical)) continue;
                        if (area(j).left <= a.right) break;
                        growBox(leading, rectOf(area(j)));
                        firstKept = j + 1;
                    }
                    if (firstKept > current.first) {
                        ColumnRecord right = current;
                        right.last = firstKept - 1;
                        right.rect = leading;
                        right.number = 1;
                        verticalSection({right}, std::max(0, t - leading.right), false);
                        t = leading.left;
                        current.first = firstKept;
                        current.rect = unionOf(current, kAreaVertical);
                    }
                    tiers.push_back(open(i, static_cast<int>(tiers.size()) + 1));
                } else {
                    growBox(current.rect, rectOf(a));
                    current.last = i;
                }
            }
            previous = i;
        }
        if (tiers.empty()) return;
        // The smallest distance is shared by the tiers, and verticalSection adds what each one
        // lacks. With t at 2000 and right edges at 1900 and 1800, the shared space is 100 and the
        // second tier gets 200.
        int space = INT_MAX;
        for (const ColumnRecord& tier : tiers) space = std::min(space, t - tier.rect.right);
        verticalSection(tiers, std::max(0, space), true);
    }

private:
    int count() const { return static_cast<int>(areas_.size()); }
    const FltAreaRecord& area(int i) const { return areas_[static_cast<std::size_t>(i)]; }
    int dpi() const { return page_.dpi; }

    ColumnRecord open(int index, int number) const {
        ColumnRecord c;
        const std::int32_t language = area(index).language;
        c.japaneseFont = language == kAreaLanguageJapanese || language == kAreaLanguageMixed;
        c.number = number;
        c.rect = rectOf(area(index));
        c.first = c.last = index;
        return c;
    }

    // Measures a column again after its leading areas were split off. The box starts inverted; if
    // it still is at the end, no area matched and the old rectangle is returned.
    TextRect unionOf(const ColumnRecord& c, std::int16_t direction) const {
        TextRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int j = c.first; j <= c.last; ++j)
            if (isTextArea(area(j), direction)) growBox(r, rectOf(area(j)));
        return r.left > r.right ? c.rect : r;
    }

    // The list must not be empty: the result would be INT_MAX and INT_MIN, and subtracting from
    // those overflows.
    static std::pair<int, int> verticalSpan(const std::vector<ColumnRecord>& columns) {
        int top = INT_MAX, bottom = INT_MIN;
        for (const ColumnRecord& c : columns) top = std::min(top, c.rect.top), bottom = std::max(bottom, c.rect.bottom);
        return {top, bottom};
    }

    // The page's first section breaks to a new page, and later ones go on where the last ended.
    // \sectd resets the section's properties, so the style and the column list have to follow it.
    void sectionStart(const char* style) {
        out_ += "\\sectd";
        out_ += style;
        out_ += firstSection_ ? "\\sbkpage" : "\\sbknone";
        firstSection_ = false;
    }

    // \colsr0 is written before the next \colno, so it applies to the column just described.
    void columnList(const std::vector<int>& widths, bool vertical) {
        out_ += formatRtf(vertical ? "\\cols%lld\\colsx1" : "\\cols%lld\\colsx0", static_cast<long long>(widths.size()));
        for (std::size_t c = 0; c < widths.size(); ++c) {
            // The widths reach to the next column, so no space is added
            // between columns.
            if (c > 0) out_ += "\\colsr0";
            out_ += formatRtf("\\colno%lld\\colw%lld", static_cast<long long>(c + 1), twips(widths[c], dpi()));
        }
    }

    // With content from 100 to 2100 and columns starting at 150 and 1150, the widths are 1050 and
    // 950: the first column is stretched to the content's left edge and the last to its right
    // edge.
    void horizontalSection(const std::vector<ColumnRecord>& columns, int spaceBefore, bool last) {
        std::vector<int> widths;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int left = c == 0 ? content_.left : columns[c].rect.left;
            const int right = c + 1 < columns.size() ? columns[c + 1].rect.left : content_.right;
            widths.push_back(std::max(0, right - left));
        }
        sectionStart("");
        columnList(widths, false);
        out_ += "\\pard{";
        const int top = verticalSpan(columns).first;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c > 0) out_ += "\\column";
            const ColumnRecord& column = columns[c];
            // Each column is padded down to its own top. With tops at 500 and 560 and a space of
            // 40, the first gets 40 pixels of blank lines and the second 100.
            const int difference = column.rect.top - top;
            writeBlankLines(difference >= 1 ? difference + spaceBefore : spaceBefore);
            // The same edge from which the column's width was counted, so the indents add up to
            // the line's place on the page.
            const int indentBase = c == 0 ? content_.left : column.rect.left;
            int previousBottom = INT_MIN;
            for (int j = column.first; j <= column.last; ++j) {
                const FltAreaRecord& a = area(j);
                if (!isTextArea(a, kAreaHorizontal)) continue;
                const std::vector<ColumnLine> lines = collectAreaLines(j, kHorizontalRun, column.japaneseFont);
                // previousBottom stays as it was, so an area without lines becomes part of the
                // blank space before the next one.
                if (lines.empty()) continue;
                if (previousBottom != INT_MIN && previousBottom < a.top) writeBlankLines(a.top - previousBottom);
                previousBottom = a.bottom;
                writeLines(lines, column.japaneseFont, linePitch(lines, false),
                           [indentBase](const ColumnLine& l) { return l.rect.left - indentBase; });
            }
        }
        // \sect ends a section and begins another. The last one goes without it, so whatever is
        // appended next still belongs to this section.
        out_ += last ? "}\n" : "}\\sect\n";
    }

    // Here the column widths are the tiers' heights, because the text runs top to bottom, and
    // blank lines move leftwards from the right edge.
    void verticalSection(const std::vector<ColumnRecord>& tiers, int spaceBefore, bool last) {
        std::vector<int> heights;
        for (std::size_t c = 0; c < tiers.size(); ++c) {
            const int top = c == 0 ? content_.top : tiers[c].rect.top;
            const int bottom = c + 1 < tiers.size() ? tiers[c + 1].rect.top : content_.bottom;
            heights.push_back(std::max(0, bottom - top));
        }
        sectionStart("\\lndscpsxn");
        columnList(heights, true);
        out_ += "\\stextflow1\\sectdefaultcl\\pard{";
        int right = INT_MIN;
        for (const ColumnRecord& tier : tiers) right = std::max(right, tier.rect.right);
        for (std::size_t c = 0; c < tiers.size(); ++c) {
            if (c > 0) out_ += "\\column";
            const ColumnRecord& tier = tiers[c];
            bool first = true;
            int previousLeft = INT_MIN;
            const int indentBase = c == 0 ? content_.top : tier.rect.top;
            for (int j = tier.first; j <= tier.last; ++j) {
                const FltAreaRecord& a = area(j);
                // A table inside the tier keeps its distance as blank lines.
                if (a.classLetter == kTableArea) {
                    // Only the gaps on either side of the table become blank lines. previousLeft
                    // then moves to the table's left edge, so the table's own width is left out.
                    if (previousLeft != INT_MIN && previousLeft - a.right >= 1) writeBlankLines(previousLeft - a.right);
                    previousLeft = a.left;
                    continue;
                }
                if (!isTextArea(a, kAreaVertical)) continue;
                if (first) {
                    // Waits for the tier's first vertical text area, so the distance is written
                    // once.
                    writeBlankLines(right - tier.rect.right + spaceBefore);
                    first = false;
                }
                const std::vector<ColumnLine> lines = collectAreaLines(j, kVerticalRun, tier.japaneseFont);
                if (lines.empty()) continue;
                if (previousLeft != INT_MIN && previousLeft > a.right) writeBlankLines(previousLeft - a.right);
                previousLeft = a.left;
                writeLines(lines, tier.japaneseFont, linePitch(lines, true),
                           [indentBase](const ColumnLine& l) { return l.rect.top - indentBase; });
            }
        }
        out_ += last ? "}\n" : "}\\sect\n";
    }

    template <class Indent>
    void writeLines(const std::vector<ColumnLine>& lines, bool japaneseFont, int pitch, Indent indent) {
        const int spacing = twips(pitch, dpi());
        for (const ColumnLine& line : lines) {
            // The indent stands outside the group and would last into the next paragraph, so it is
            // written for every line, even when 0. A line starting before the base gets 0.
            out_ += formatRtf("\\li%lld ", std::max(0, twips(indent(line), dpi())));
            const int size = twips(line.size, dpi());
            // \fs counts half-points, ten twips each. The Japanese font's size is rounded and the
            // Western one's cut off: 45 pixels at 300 dpi are 216 twips, giving 22 and 21.
            out_ += japaneseFont ? formatRtf("{\\expnd0\\f0\\fs%lld\\sl%lld ", (size + 5) / 10, spacing)
                                                : formatRtf("{\\expnd0\\f1\\fs%lld\\sl%lld ", size / 10, spacing);
            out_ += line.text;
            // \par stands inside the group so that the spacing set there still holds when the
            // paragraph ends.
            out_ += "\\par}\n";
        }
    }

    // Horizontal: the mean distance between line tops; vertical: between
    // line right edges, right to left.
    static int linePitch(const std::vector<ColumnLine>& lines, bool vertical) {
        if (lines.size() == 1) {
            const TextRect& r = lines.front().rect;
            // A line whose edges are 40 pixels apart gets a pitch of 50.
            return static_cast<int>(kSingleLinePitch * (vertical ? r.right - r.left : r.bottom - r.top));
        }
        // Tops at 100, 150 and 210 give (50 + 60) / 2 = 55.
        long long sum = 0;
        for (std::size_t i = 1; i < lines.size(); ++i)
            sum += vertical ? lines[i - 1].rect.right - lines[i].rect.right : lines[i].rect.top - lines[i - 1].rect.top;
        return static_cast<int>(sum / static_cast<long long>(lines.size() - 1));
    }

    void writeBlankLines(int pixels) {
        if (pixels <= 0 || dpi() <= 0) return;
        out_ += formatRtf("{\\expnd0\\sl%lld\\f0\\fs%lld ", (kBlankPoints + kBlankLeading) * 20, kBlankPoints * 2);
        const double points = static_cast<double>(pixels) * 72 / dpi();
        // The leading is taken off once before dividing by the 12-point pitch. At 300 dpi, 125
        // pixels are 30 points: 26 / 12 + 0.3 is 2.47, so two lines. 50 pixels are 12 points, give
        // 0.97 and write none.
        const int count = static_cast<int>((points - kBlankLeading) / (kBlankPoints + kBlankLeading) + kBlankRoundUp);
        for (int i = 0; i < count; ++i) out_ += "\\par";
        out_ += "}\n";
    }

    // The lines of area `index`: its records run from after the end-of-area
    // record before its own one. A ruby line joins the line after it.
    std::vector<ColumnLine> collectAreaLines(int index, int direction, bool japaneseFont) const {
        const auto& records = page_.text.records;
        const int n = static_cast<int>(records.size());
        int end = -1;
        // Area numbers in the records are 1-based, so index 0 looks for areaNo 1. An area without
        // an end record gives no lines, and the callers pass over it.
        for (int i = 0; i < n && end < 0; ++i)
            if (isControl(records[static_cast<std::size_t>(i)], kTextAreaEnd) &&
                records[static_cast<std::size_t>(i)].areaNo == index + 1)
                end = i;
        if (end < 0) return {};
        int start = end;
        while (start > 0 && !isControl(records[static_cast<std::size_t>(start - 1)], kTextAreaEnd)) --start;
        const FltAreaRecord& a = area(index);
        // Rounds to the nearest point: 50 pixels at 300 dpi give (3600 + 150) / 300 = 12.
        const auto points = [this](int pixels) { return (pixels * 72 + dpi() / 2) / dpi(); };
        std::vector<ColumnLine> lines;
        int lineStart = start, rubyStart = -1, tallest = 0;
        ColumnLine line;
        for (int i = start; i < end; ++i) {
            const TextChar& r = records[static_cast<std::size_t>(i)];
            if (isControl(r, kTextLineBoundary)) {
                if (isRubyBoundary(r)) {
                    // The reading above is measured with nothing: its base line is.
                    rubyStart = lineStart;
                    line = ColumnLine{};
                    tallest = 0;
                } else {
                    // A line in which no character had a box is dropped, along with any ruby above
                    // it.
                    if (line.characters > 0) {
                        // With an average of 50 pixels at 300 dpi (12 points), a tallest character
                        // of 54 pixels (13 points) takes the area's 50, while one of 58 (14
                        // points) keeps its own size. This evens out small differences between
                        // lines and stops one or two characters from setting a size.
                        const bool areaSize = a.averageSize > 0 &&
                                              (line.characters < kFewCharacters ||
                                               std::abs(points(tallest) - points(a.averageSize)) <= kSizeToleranceRounded);
                        line.size = areaSize ? a.averageSize : tallest;
                        // The run begins at the ruby's first record when there is one, so reading
                        // and base line are built together. The second entry starts just past this
                        // boundary.
                        const LayoutLine run[] = {{rubyStart >= 0 ? rubyStart : lineStart, {}, 1, -1, 0, 0},
                                                  {i + 1, {}, 0, -1, 0, 0}};
                        line.text = BuildLineText(page_.text, run, 1, -1, false, false, nullptr, direction,
                                                  writer_.style(japaneseFont ? 0 : 1));
                        lines.push_back(std::move(line));
                    }
                    line = ColumnLine{};
                    tallest = 0;
                    rubyStart = -1;
                }
                lineStart = i + 1;
                continue;
            }
            if (isControl(r, kTextLineFeed)) continue;
            // Records without a box add neither to the count nor to the measurements.
            if (const TextRect* box = rectOf(page_.text, r)) {
                growBox(line.rect, *box);
                tallest = std::max(tallest, box->bottom - box->top + 1);
                ++line.characters;
            }
        }
        return lines;
    }

    const CRtfConvert& writer_;
    const RtfPage& page_;
    const std::vector<FltAreaRecord>& areas_;
    std::string& out_;
    const TextRect content_;
    // True until the page's first section has been started.
    bool firstSection_ = true;
};

// Compares covered surface, not the number of areas: one vertical area of 1000 x 1000 outweighs
// three horizontal ones of 500 x 500. Tables count, figures do not, and a tie or a page without
// areas is horizontal.
int CRtfConvert::GetPageTextDirection(const RtfPage& page) {
    long long vertical = 0, horizontal = 0;
    for (const FltAreaRecord& a : page.text.areas) {
        if (a.classLetter == kFigureArea) continue;
        (a.direction == kAreaVertical ? vertical : horizontal) += areaSize(a);
    }
    return vertical > horizontal ? kVerticalRun : kHorizontalRun;
}

// The columns take in only text areas of the page's main direction. writeBlocks comes after them
// and is given the same direction.
void CRtfConvert::WriteColumnLayoutPage(std::string& out, const RtfPage& page, bool formFields) {
    const int direction = GetPageTextDirection(page);
    ColumnWriter columns(*this, page, out);
    if (direction == kVerticalRun) columns.verticalPage();
    else columns.horizontalPage();
    writeBlocks(out, page, formFields, direction);
}

}  // namespace varnel::writers::rtf
