// XPS documents: one fixed page per page image, in its size, with every
// recognised line as glyphs of the embedded font subset at its place,
// tables with their borders, ruled lines and pictures.
#include <algorithm>
#include <cstdio>

#include "output/office_package.h"   // for ZipPackage
#include "output/office_packages.h"

namespace varnel::writers::office {

namespace {

// Goes in front of the XML parts written below. It declares UTF-8, so the text put after it has to
// be UTF-8 as well.
constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr char kXpsNs[] = "http://schemas.microsoft.com/xps/2005/06";
constexpr char kRelNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
// A part name with its leading slash, as the glyphs and the page relationships refer to it. The
// ZIP entry has no such slash, so BuildXps cuts it off when it adds the font.
constexpr char kFontPart[] = "/Resources/Fonts/subset.ttf";
// The baseline lies this far down a line's height.
constexpr double kBaseline = 0.88;
// Cell text sits this far (pixels) inside the cell's corner.
constexpr int kCellInset = 2;

// Two decimals are kept: 12.346 becomes "12.35". The decimal separator follows the C numeric
// locale, and the markup uses commas between coordinates, so this relies on a locale that writes a
// point.
std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

// The alpha is fixed at FF, fully opaque. The mask drops a set top byte, which would otherwise
// give more than six digits: 0x123456 becomes "#FF123456".
std::string argb(std::uint32_t rgb) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, "#FF%06X", rgb & 0xFFFFFF);
    return buffer;
}

// Collects the markup of one page in body_, in drawing order, since XPS paints later elements over
// earlier ones. Use one builder for one page and call build once: body_ is not cleared, so a
// second call would repeat the elements.
class FixedPageBuilder {
public:
    explicit FixedPageBuilder(const OfficePage& page) : page_(page) {}

    // pictures is the list of the whole document and pictureParts that of this page. The number in
    // a part name is the size of the document's list after the push, so with two pictures from
    // earlier pages this page's first is image3.jpg. BuildXps counts the same way when it stores
    // the bytes; change both together.
    std::string build(std::vector<std::string>& pictures, std::vector<std::string>& pictureParts) {
        // Pictures get a pass of their own before everything else, so that text, tables and rules
        // lie on top of them whatever the order of the items.
        for (const OfficeItem& item : page_.items)
            if (const auto* p = std::get_if<OfficePicture>(&item)) {
                pictures.push_back(p->jpeg);
                pictureParts.push_back("/Resources/Images/image" + std::to_string(pictures.size()) + ".jpg");
                picture(*p, pictureParts.back());
            }
        for (const OfficeItem& item : page_.items) {
            // A picture matches none of these branches, having been drawn above. A horizontal rule
            // runs along the top edge of its box and a vertical one down the left edge; the box's
            // other dimension does not affect the stroke.
            if (const auto* a = std::get_if<OfficeTextArea>(&item)) text(*a);
            else if (const auto* t = std::get_if<OfficeTable>(&item)) table(*t);
            else if (const auto* r = std::get_if<OfficeRule>(&item)) line(r->box.left, r->box.top,
                                                                        r->horizontal ? r->box.right : r->box.left,
                                                                        r->horizontal ? r->box.top : r->box.bottom, r->colour);
        }
        // Put together last because body_ has to be complete. Page size and item positions go
        // through the same conversion with the page's dpi, which keeps them in proportion.
        return std::string(kXmlHead) + "<FixedPage xmlns=\"" + kXpsNs + "\" Width=\"" +
               number(pixelsToXps(page_.width, page_.dpi)) + "\" Height=\"" + number(pixelsToXps(page_.height, page_.dpi)) +
               "\" xml:lang=\"ja-JP\">" + body_ + "</FixedPage>";
    }

private:
    // Takes whole pixels. Fractional offsets, such as the one to the baseline, are added after the
    // conversion and are in XPS units.
    double at(int pixels) const { return pixelsToXps(pixels, page_.dpi); }

    // y is the baseline, not the top of the line, so callers add size * kBaseline to the top. x, y
    // and size are already in XPS units. No advances are written, which leaves the spacing of the
    // characters to the font's own widths. Empty text or a size of zero or less draws nothing; a
    // table without a usable font height relies on that.
    void glyphs(double x, double y, double size, const std::u16string& text, std::uint32_t colour) {
        std::string unicode = XmlEscaped(text);
        if (unicode.empty() || size <= 0) return;
        // For example "{1}" is written as "{}{1}" and shows as "{1}".
        if (unicode.front() == '{') unicode = "{}" + unicode;  // a leading brace would start an escape
        body_ += "<Glyphs FontUri=\"" + std::string(kFontPart) + "\" FontRenderingEmSize=\"" + number(size) +
                 "\" OriginX=\"" + number(x) + "\" OriginY=\"" + number(y) + "\" Fill=\"" + argb(colour) +
                 "\" UnicodeString=\"" + unicode + "\"/>";
    }

    // The end points are in pixels but the thickness is in XPS units, so a stroke is equally thick
    // at any page resolution.
    void line(int x1, int y1, int x2, int y2, std::uint32_t colour, double thickness = 1.0) {
        body_ += "<Path Data=\"M " + number(at(x1)) + "," + number(at(y1)) + " L " + number(at(x2)) + "," + number(at(y2)) +
                 "\" Stroke=\"" + argb(colour) + "\" StrokeThickness=\"" + number(thickness) + "\"/>";
    }

    // The first run's colour stands for the whole paragraph, since a paragraph is drawn in one
    // colour. Without runs it is 0, black.
    static std::uint32_t colourOf(const OfficeParagraph& p) { return p.runs.empty() ? 0 : p.runs.front().colour; }

    // Each paragraph is one line, or one column in vertical text, placed by its index, so an empty
    // paragraph still takes up its place. A negative gap counts as zero: with lineHeight 40 and
    // gap 10 lines start every 50 pixels, with gap -5 every 40.
    void text(const OfficeTextArea& area) {
        const int pitch = area.lineHeight + std::max(area.gap, 0);
        const double size = at(area.lineHeight);
        for (std::size_t i = 0; i < area.paragraphs.size(); ++i) {
            const OfficeParagraph& p = area.paragraphs[i];
            const int n = static_cast<int>(i);
            if (!area.vertical) {
                glyphs(at(area.box.left), at(area.box.top + n * pitch) + size * kBaseline, size, p.textWithReadings(), colourOf(p));
                continue;
            }
            // Columns from the right, characters one under the other.
            const std::u16string t = p.textWithReadings();
            // The gap is added back because the first column has none to its right. With right
            // 1000, lineHeight 40 and gap 10, column 0 starts at 1000 - 50 + 10 = 960 and ends at
            // the box's edge, and column 1 starts at 910 and leaves 10 pixels between them.
            const int x = area.box.right - (n + 1) * pitch + std::max(area.gap, 0);
            // Characters step by lineHeight, not by pitch: the gap lies between columns only.
            for (std::size_t k = 0; k < t.size(); ++k)
                glyphs(at(x), at(area.box.top + static_cast<int>(k) * area.lineHeight) + size * kBaseline, size,
                       t.substr(k, 1), colourOf(p));
        }
    }

    // Cell rows and columns count from 1, while the edge lists start at 0 with the table's corner.
    // The edges are indexed without a check, so t.columns and t.rows must not exceed the number of
    // widths and heights.
    void table(const OfficeTable& t) {
        std::vector<int> xs{t.box.left}, ys{t.box.top};
        // Running sums give one edge more than there are columns: left 10 with widths 100 and 50
        // gives 10, 110, 160.
        for (int w : t.columnWidths) xs.push_back(xs.back() + w);
        for (int h : t.rowHeights) ys.push_back(ys.back() + h);
        // Without a font height, half the first row's height serves. With no rows either the size
        // is 0 and glyphs draws nothing.
        const double size = at(t.fontHeight > 0 ? t.fontHeight : (t.rowHeights.empty() ? 0 : t.rowHeights.front() / 2));
        for (const OfficeCell& cell : t.cells) {
            // Skipping these keeps their borders and text out of the merged cell that lies over
            // them.
            if (cell.covered) continue;
            const int left = xs[static_cast<std::size_t>(cell.column - 1)];
            const int top = ys[static_cast<std::size_t>(cell.row - 1)];
            // The span is cut at the table's edge: in a table of 3 columns, a cell in column 3
            // with span 2 gives min(2 + 2, 3) = 3, the right edge of the last column.
            const int right = xs[static_cast<std::size_t>(std::min(cell.column - 1 + cell.columnSpan, t.columns))];
            const int bottom = ys[static_cast<std::size_t>(std::min(cell.row - 1 + cell.rowSpan, t.rows))];
            // Indexed by the border value, which therefore has to stay within 0 to 3. Value 0 is
            // never looked up, as the tests below skip it.
            const double thick[] = {0, 1.0, 1.0, 2.0};
            if (cell.borders[kBorderLeft]) line(left, top, left, bottom, 0, thick[cell.borders[kBorderLeft]]);
            if (cell.borders[kBorderTop]) line(left, top, right, top, 0, thick[cell.borders[kBorderTop]]);
            if (cell.borders[kBorderRight]) line(right, top, right, bottom, 0, thick[cell.borders[kBorderRight]]);
            if (cell.borders[kBorderBottom]) line(left, bottom, right, bottom, 0, thick[cell.borders[kBorderBottom]]);
            // From here y is in XPS units and moves down one font size per paragraph. Nothing
            // wraps or clips the text at the cell's bottom edge.
            double y = at(top + kCellInset) + size * kBaseline;
            for (const OfficeParagraph& p : cell.paragraphs) {
                glyphs(at(left + kCellInset), y, size, p.textWithReadings(), colourOf(p));
                y += size;
            }
        }
    }

    // Draws the area as a closed rectangle filled with the image. part must be the name that also
    // goes into the page's relationships, because the brush finds the image by it.
    void picture(const OfficePicture& p, const std::string& part) {
        const double x = at(p.area.left), y = at(p.area.top);
        const double w = at(p.area.right - p.area.left), h = at(p.area.bottom - p.area.top);
        body_ += "<Path Data=\"M " + number(x) + "," + number(y) + " L " + number(x + w) + "," + number(y) + " " +
                 number(x + w) + "," + number(y + h) + " " + number(x) + "," + number(y + h) +
                 " Z\"><Path.Fill><ImageBrush ImageSource=\"" + part + "\" Viewbox=\"0,0," + number(w) + "," + number(h) +
                 "\" ViewboxUnits=\"Absolute\" Viewport=\"" + number(x) + "," + number(y) + "," + number(w) + "," +
                 number(h) + "\" ViewportUnits=\"Absolute\"/></Path.Fill></Path>";
    }

    // Not a copy, so the page has to outlive the builder. BuildXps uses the builder within a
    // single expression.
    const OfficePage& page_;
    std::string body_;
};

// The arguments go in unescaped; callers pass only fixed strings and generated names, which hold
// no XML special characters.
std::string relationship(const std::string& id, const std::string& type, const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
}

}  // namespace

// A reader follows the chain from the root relationships to the document sequence, the document,
// its pages and their resources, so the names written in one part must match the entries added for
// the next. font is stored unchanged as the part that all glyphs refer to.
std::string BuildXps(const std::vector<OfficePage>& pages, const std::string& font) {
    ZipPackage zip;
    // Types are given by extension only, so a part with a new extension needs an entry here.
    zip.add("[Content_Types].xml",
            std::string(kXmlHead) + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"fdseq\" ContentType=\"application/vnd.ms-package.xps-fixeddocumentsequence+xml\"/>"
            "<Default Extension=\"fdoc\" ContentType=\"application/vnd.ms-package.xps-fixeddocument+xml\"/>"
            "<Default Extension=\"fpage\" ContentType=\"application/vnd.ms-package.xps-fixedpage+xml\"/>"
            "<Default Extension=\"ttf\" ContentType=\"application/vnd.ms-opentype\"/>"
            "<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/></Types>");
    zip.add("_rels/.rels", std::string(kXmlHead) + "<Relationships xmlns=\"" + kRelNs + "\">" +
                               relationship("R0", "http://schemas.microsoft.com/xps/2005/06/fixedrepresentation",
                                            "/FixedDocumentSequence.fdseq") + "</Relationships>");
    zip.add("FixedDocumentSequence.fdseq", std::string(kXmlHead) + "<FixedDocumentSequence xmlns=\"" + kXpsNs +
                                               "\"><DocumentReference Source=\"/Documents/1/FixedDocument.fdoc\"/>"
                                               "</FixedDocumentSequence>");
    std::string document = std::string(kXmlHead) + "<FixedDocument xmlns=\"" + kXpsNs + "\">";
    // Shared by all pages so that image numbers never repeat within the package.
    std::vector<std::string> pictures;
    std::size_t added = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        std::vector<std::string> parts;
        const std::string fixedPage = FixedPageBuilder(pages[i]).build(pictures, parts);
        zip.add("Documents/1/Pages/" + n + ".fpage", fixedPage);
        // Written for every page, even one without text. The ids only have to differ within one
        // page's relationships: "F" for the font, "I1", "I2" and so on for pictures.
        std::string rels = relationship("F", "http://schemas.microsoft.com/xps/2005/06/required-resource", kFontPart);
        for (std::size_t k = 0; k < parts.size(); ++k)
            rels += relationship("I" + std::to_string(k + 1), "http://schemas.microsoft.com/xps/2005/06/required-resource",
                                 parts[k]);
        // The package format fixes this place: the relationships of Pages/1.fpage are in
        // Pages/_rels/1.fpage.rels.
        zip.add("Documents/1/Pages/_rels/" + n + ".fpage.rels",
                std::string(kXmlHead) + "<Relationships xmlns=\"" + kRelNs + "\">" + rels + "</Relationships>");
        document += "<PageContent Source=\"Pages/" + n + ".fpage\"/>";
        // added carries over from page to page, so only this page's new pictures are stored. After
        // a first page with two pictures it is 2, and the next page's picture becomes image3.jpg.
        for (; added < pictures.size(); ++added)
            zip.add("Resources/Images/image" + std::to_string(added + 1) + ".jpg", pictures[added], true);
    }
    // Added after the loop because the list of pages is complete only now.
    zip.add("Documents/1/FixedDocument.fdoc", document + "</FixedDocument>");
    zip.add(std::string(kFontPart).substr(1), font);
    return zip.archive();
}

// Gathers the UTF-16 units of the same textWithReadings strings that FixedPageBuilder draws. An
// item type that starts to draw text there must be added here too, or its characters are missing
// from this list. Covered cells are included although they are not drawn, which only makes the
// list longer.
std::vector<std::uint32_t> UsedCharacters(const std::vector<OfficePage>& pages) {
    std::vector<std::uint32_t> codes;
    const auto take = [&codes](const std::vector<OfficeParagraph>& list) {
        for (const OfficeParagraph& p : list)
            for (char16_t c : p.textWithReadings()) codes.push_back(c);
    };
    for (const OfficePage& page : pages)
        for (const OfficeItem& item : page.items) {
            if (const auto* a = std::get_if<OfficeTextArea>(&item)) take(a->paragraphs);
            else if (const auto* t = std::get_if<OfficeTable>(&item))
                for (const OfficeCell& cell : t->cells) take(cell.paragraphs);
        }
    // unique removes equal neighbours only, so the sort has to come first: b, a, b becomes a, b, b
    // and then a, b.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

}  // namespace varnel::writers::office
