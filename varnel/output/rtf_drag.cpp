#include "output/rtf_drag.h"

#include <algorithm>

#include "base/vocabulary.h"  // for engine modes
#include "document/dib_pict.h"  // for CropAndShrinkDib
#include "document/page_results.h"  // for ReadStoredCharacters
#include "document/text_page_file.h"  // for TextPageHeader
#include "output/rtf_layout.h"  // for FontTableHeader, WriteTextShapeStart, twips, snapToA4

namespace varnel::writers::rtf {

namespace {

// The paper keeps this margin around the text (pixels).
constexpr int kMarginPixels = 20;
// Blocks break where the line thickness changes by more than this (twips).
constexpr int kLineTolerance = 60;
// Other-language text lines are narrower than Japanese ones.
constexpr double kOtherPitch = 0.8, kOtherGap = 0.7;
// Table cells without a measured character size (half-points).
constexpr int kDefaultHalfPoints = 21;

// The line pitch is the mean line height and the gap the mean space between
// lines (none for a single line); the rectangle is the lines' union.
BlockMetrics measureHorizontal(std::span<const LayoutLine> lines) {
    BlockMetrics m;
    if (lines.empty()) return m;
    long long heights = 0, gaps = 0;
    m.rect = lines[0].box;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        growBox(m.rect, lines[i].box);
        heights += lines[i].box.bottom - lines[i].box.top;
        if (i > 0) gaps += lines[i].box.top - lines[i - 1].box.bottom;
    }
    m.pitch = static_cast<int>(heights / static_cast<long long>(lines.size()));
    m.gap = lines.size() > 1 ? static_cast<int>(gaps / static_cast<long long>(lines.size() - 1)) : 0;
    return m;
}

TextRect twipsBox(const TextRect& r, int dpi) {
    return {twips(r.left, dpi), twips(r.top, dpi), twips(r.right, dpi), twips(r.bottom, dpi)};
}

class DragWriter {
public:
    DragWriter(const DragRtfRequest& q, std::string& out) : q_(q), out_(out) {}

    void pageSetup() {
        const bool portrait = q_.height >= q_.width;
        int paperW = portrait ? kA4Short : kA4Long, paperH = portrait ? kA4Long : kA4Short;
        // Placed boxes take the selection's own paper unless it is about A4.
        if (q_.shapes) {
            paperW = snapToA4(twips(q_.width, q_.dpi), paperW, 0);
            paperH = snapToA4(twips(q_.height, q_.dpi), paperH, 0);
        }
        out_ += formatRtf("\\paperw%lld\\paperh%lld ", paperW, paperH);
        const int m = twips(kMarginPixels, q_.dpi);
        out_ += formatRtf("\\margl%lld\\margr%lld\\margt%lld\\margb%lld", m, m, m, m);
        out_ += portrait ? "\\gutter0\\formshade\n" : "\\landscape\\gutter0\\formshade\n";
    }

    void blocks() {
        const int n = static_cast<int>(q_.text.records.size());
        const int k = q_.dpi * kLineTolerance / 1440;
        std::vector<LayoutLine> lines;
        int position = 0;
        for (int attempt = 0; attempt < n - 1 && position < n; ++attempt) {
            int rows = 0, columns = 0, count = 0;
            const int kind = CollectBlock(lines, position, q_.text, k, rows, columns, count);
            if (kind == kNoBlock) continue;
            const std::span<LayoutLine> measured(lines.data(), static_cast<std::size_t>(count));
            if (isTableBlock(kind)) {
                const bool vertical = isVerticalTableBlock(kind);
                if (vertical) TransposeVerticalTable(measured, rows, columns);
                table(lines, rows, columns, MeasureTableGrid(measured, rows, columns), vertical);
                continue;
            }
            const bool vertical = kind == kVerticalText || kind == kVerticalOtherText;
            BlockMetrics m = vertical ? MeasureVerticalBlock(measured) : measureHorizontal(measured);
            if (kind == kHorizontalOtherText) {
                m.pitch = static_cast<int>(m.pitch * kOtherPitch);
                m.gap = static_cast<int>(m.gap * kOtherGap);
            }
            std::string text;
            int skip = 0;
            for (int l = 1; l + skip <= count; ++l)
                text += BuildLineText(q_.text, lines, l + skip, -1, true, false, &skip,
                                      vertical ? kVerticalRun : kHorizontalRun,
                                      style(vertical ? japaneseFont() : kind == kHorizontalOtherText ? 1 : 0));
            if (vertical) verticalText(m, text);
            else horizontalText(m, text, kind == kHorizontalOtherText);
        }
    }

    // Each figure area cut out of the page image at full resolution, as a
    // device-independent bitmap in a shape behind the text.
    void pictures() {
        if (q_.picture == nullptr || q_.picture->empty()) return;
        for (const TextRect& a : q_.figures) {
            if (a.right <= 0) continue;
            const document::PackedDib cut =
                document::CropAndShrinkDib(*q_.picture, RECT{a.left, a.top, a.right, a.bottom}, 1.0);
            if (cut.empty() || !cut.rowsFit()) continue;
            WritePictureShapeStart(out_, a, q_.dpi, 0, 0);
            const std::size_t stride = cut.stride();
            out_ += formatRtf("{\\pict\\dibitmap0\\picw%lld\\pich%lld\\wbmbitspixel%lld\\wbmplanes1", cut.width(),
                              cut.height(), cut.bitCount());
            out_ += formatRtf("\\picwgoal%lld\\pichgoal%lld\\picscalex100\\picscaley100", twips(a.right - a.left, q_.dpi),
                              twips(PictureHeightPixels(a), q_.dpi));
            // The header, colour table and rows follow as raw bytes.
            const std::size_t bytes = static_cast<std::size_t>(cut.bits() - cut.data()) +
                                      stride * static_cast<std::size_t>(cut.height());
            out_ += formatRtf("\\wbmwidthbytes%lld\\bin%lld ", static_cast<long long>(stride), static_cast<long long>(bytes));
            out_.append(reinterpret_cast<const char*>(cut.data()), bytes);
            out_ += "}}}}}}";
        }
    }

private:
    RunStyle style(int startFont) const {
        return RunStyle{q_.engineMode, nullptr, FontCharsets(q_.face, q_.charset, false), startFont};
    }
    int japaneseFont() const { return q_.engineMode == kAsianEngineMode ? 1 : 0; }

    // A block's body in a box at its place, or as a paragraph. The box
    // gets half a line pitch more at either end of its lines: the font of
    // the pitch is a little wider than the characters' own boxes, and a
    // box that does not wrap would cut off the last character.
    void place(TextRect pixels, int pitch, bool vertical, const std::string& body, const char* plainEnd) {
        if (q_.shapes) {
            if (vertical) pixels.top -= pitch / 2, pixels.bottom += pitch / 2;
            else pixels.left -= pitch / 2, pixels.right += pitch / 2;
            WriteTextShapeStart(out_, twipsBox(pixels, q_.dpi), vertical);
            CloseTextShape(out_, body);
            return;
        }
        out_ += "\\pard\\plain \\dxfrtext0";
        out_ += body;
        out_ += plainEnd;
    }

    void horizontalText(BlockMetrics m, const std::string& text, bool other) {
        if (m.gap < m.rect.top) m.rect.top -= m.gap;
        const int spacing = twips(m.gap + m.pitch, q_.dpi);
        const int size = other ? twips(m.pitch, q_.dpi) / 10 : (twips(m.pitch, q_.dpi) + 5) / 10;
        place(m.rect, m.pitch, false, formatRtf(other ? "\\sl%lld\\slmult0\\f1\\fs%lld " : "\\sl%lld\\slmult0\\f0\\fs%lld ",
                                       -spacing, size) + text,
              "\\par ");
    }

    void verticalText(BlockMetrics m, const std::string& text) {
        m.rect.right += m.gap;
        const int spacing = twips(m.gap + m.pitch, q_.dpi);
        place(m.rect, m.pitch, true,
              formatRtf(" \\frmtxtbrlv\\sl%lld\\slmult0\\fs%lld \\f%lld ", -spacing, twips(m.pitch, q_.dpi) / 10,
                        japaneseFont()) + "\\expnd-2 " + text,
              "\\par");
    }

    // The cells in the rows and columns measured from their places; the
    // selection carries no ruled lines, so the cells have no borders.
    void table(const std::vector<LayoutLine>& lines, int rows, int columns, const TableGrid& grid, bool vertical) {
        std::string body;
        int size = kDefaultHalfPoints;
        const int font = japaneseFont();
        for (int r = 1; r <= rows; ++r) {
            const int rowSize = grid.rowSizes[static_cast<std::size_t>(r - 1)];
            if (rowSize > 0) size = (twips(rowSize, q_.dpi) + 5) / 10;
            body += formatRtf("\\trowd\\trgaph0\\trleft0\\trrh%lld\n", twips(grid.rowHeights[static_cast<std::size_t>(r - 1)], q_.dpi));
            long long right = 0;
            for (int c = 1; c <= columns; ++c) {
                if (vertical) body += "\\cltxtbrlv";
                right += twips(grid.columnWidths[static_cast<std::size_t>(c - 1)], q_.dpi);
                body += formatRtf("\\cellx%lld\n", right);
            }
            body += "\\pard\\plain\\qj\\intbl\n";
            for (int c = 1; c <= columns; ++c) {
                body += formatRtf("{\\plain\\f%lld\\fs%lld ", font, size);
                body += BuildLineText(q_.text, lines, r, c, false, true, nullptr, vertical ? kVerticalRun : kHorizontalRun,
                                      style(font));
                body += formatRtf("}{\\plain \\f%lld\\fs%lld \\cell}\n", font, size);
            }
            body += "\\pard\\qj\\intbl{\\plain \\row}\n";
        }
        if (q_.shapes) {
            WriteTextShapeStart(out_, twipsBox(grid.rect, q_.dpi), false);
            CloseTextShape(out_, body);
        } else {
            out_ += body;
        }
    }

    const DragRtfRequest& q_;
    std::string& out_;
};

}  // namespace

std::string MakeRtfData(const DragRtfRequest& request) {
    std::string out = FontTableHeader(request.face, request.charset, false);
    if (request.dpi <= 0) return out + "}";
    // The dragged page's records come straight from the engine, without a
    // page file: they are read as a page of the request's set (its Latin
    // letters Western) would be.
    DragRtfRequest read = request;
    if (read.text.texts.empty()) {
        document::TextPageHeader header{};
        header.fonts[0].charset = header.fonts[1].charset = static_cast<std::int16_t>(request.charset);
        document::StoredCharacters characters =
            document::ReadStoredCharacters(header, read.text.records, read.text.rects, read.text.areas);
        read.text.texts = std::move(characters.texts);
        read.text.fontHeights = std::move(characters.fontHeights);
    }
    DragWriter writer(read, out);
    writer.pageSetup();
    writer.blocks();
    if (request.shapes) writer.pictures();
    return out + "}";
}

}  // namespace varnel::writers::rtf
