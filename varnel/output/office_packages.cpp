/*
 * Renders collected pages as WordprocessingML and packs them into the bytes of a DOCX file. One
 * builder takes the pages in order, sends each item to the write overload for its type, and lets
 * these append to a shared body text and picture list. The closing step turns both into package
 * parts, so it has to come after the last page. With the layout kept, items are positioned on the
 * page in twips; in the other modes they simply follow one another and ruled lines are left out.
 */
#include "output/office_packages.h"

#include <QString>
#include <libxml/entities.h>  // for xmlEncodeSpecialChars
#include <libxml/globals.h>   // for xmlFree
#include <algorithm>
#include <cstdio>

#include "output/office_package.h"  // for ZipPackage

namespace varnel::writers::office {

namespace {

constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char kRelationshipsNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr char kOfficeRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kImageRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr char kCoreRel[] = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
// Text below this size (points) is raised to it so it stays readable.
constexpr int kSmallestPoints = 6;
// Table cell text without a measured size (points).
constexpr int kDefaultCellPoints = 10;
// Ruby readings are this size (half-points) in Word.
constexpr int kRubyHalfPoints = 10;
// An empty paragraph of the smallest height.
constexpr char kSpacer[] =
    "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/><w:rPr><w:sz w:val=\"2\"/></w:rPr></w:pPr></w:p>";
// Ruled lines are drawn this thick (eighths of a point in Word).
constexpr int kRuleEighths = 6;

std::string number(long long v) { return std::to_string(v); }

// The mask keeps the result at six digits, which with the terminating null fits the 8-byte buffer.
// Pure blue, 0x0000FF, gives "0000FF" with its leading zeros.
std::string hexColour(std::uint32_t rgb) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%06X", rgb & 0xFFFFFF);
    return buffer;
}

// Adding half the dpi before dividing rounds to the nearest point: 53 pixels at 400 dpi are (3816
// + 200) / 400 = 10. A height of 20 pixels comes to 4 and is raised to 6, as is the 0 from an
// unknown dpi.
int points(int pixels, int dpi) { return std::max(kSmallestPoints, dpi > 0 ? (pixels * 72 + dpi / 2) / dpi : 0); }

// The values go in unescaped, so they must hold no markup characters; the callers pass fixed
// strings and numbered names.
std::string relationship(const std::string& id, const std::string& type, const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
}

std::string coreProperties(const std::string& title) {
    return std::string(kXmlHead) +
           "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
           XmlEscaped(title) + "</dc:title></cp:coreProperties>";
}

// ---------------------------------------------------------------- DOCX

class DocxBuilder {
public:
    // Both arguments are kept as references and must outlive the builder.
    DocxBuilder(const OfficeOptions& options, const PackageFonts& fonts) : options_(options), fonts_(fonts) {}

    // Word stores the properties of a section in its last paragraph, except for the final section,
    // whose properties stand directly at the end of the body. Each page is a section of its own,
    // so last must be true for the final page and for no other.
    void page(const OfficePage& p, bool last) {
        page_ = &p;
        // page_ has to be set before this, because the write overloads convert pixels with its dpi
        // and offsets.
        for (const OfficeItem& item : p.items) std::visit([this](const auto& i) { write(i); }, item);
        const std::string section = sectionProperties(p);
        if (last) body_ += section;
        else body_ += "<w:p><w:pPr>" + section + "</w:pPr></w:p>";
    }

    // Call once, after every page has been added: the picture parts, their relationships and the
    // document part are made from what the pages left in pictures_ and body_. A part added here
    // under a new XML name also needs its Override in the content types, while pictures are
    // covered by the jpeg default.
    void finish(ZipPackage& zip, const std::string& title) {
        std::string types = std::string(kXmlHead) +
                            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                            "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
                            "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                            "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
                            "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                            "</Types>";
        zip.add("[Content_Types].xml", types);
        zip.add("_rels/.rels", std::string(kXmlHead) + "<Relationships xmlns=\"" + kRelationshipsNs + "\">" +
                                   relationship("rId1", std::string(kOfficeRelNs) + "/officeDocument", "word/document.xml") +
                                   relationship("rId2", kCoreRel, "docProps/core.xml") + "</Relationships>");
        zip.add("docProps/core.xml", coreProperties(title));
        // These are the document defaults, used by runs that name no font of their own. Only the
        // title and font names need escaping in this method, since the body text was escaped when
        // it was written.
        const std::string fonts = "<w:rFonts w:ascii=\"" + XmlEscaped(fonts_.western) + "\" w:hAnsi=\"" +
                                  XmlEscaped(fonts_.western) + "\" w:eastAsia=\"" + XmlEscaped(fonts_.japanese) + "\"/>";
        zip.add("word/styles.xml", std::string(kXmlHead) + "<w:styles xmlns:w=\"" + kWordNs +
                                       "\"><w:docDefaults><w:rPrDefault><w:rPr>" + fonts +
                                       "<w:lang w:eastAsia=\"ja-JP\"/></w:rPr></w:rPrDefault></w:docDefaults>"
                                       "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
                                       "</w:styles>");
        std::string rels = std::string(kXmlHead) + "<Relationships xmlns=\"" + kRelationshipsNs + "\">" +
                           relationship("rIdStyles", std::string(kOfficeRelNs) + "/styles", "styles.xml");
        // The number i + 1 has to match the id that write(OfficePicture) took from the list size,
        // so the first picture is rIdImage1 in both places. JPEG data hardly shrinks further, so
        // the parts are stored uncompressed.
        for (std::size_t i = 0; i < pictures_.size(); ++i) {
            const std::string name = "media/image" + number(static_cast<long long>(i + 1)) + ".jpeg";
            rels += relationship("rIdImage" + number(static_cast<long long>(i + 1)), kImageRel, name);
            zip.add("word/" + name, pictures_[i], true);
        }
        zip.add("word/_rels/document.xml.rels", rels + "</Relationships>");
        zip.add("word/document.xml",
                std::string(kXmlHead) + "<w:document xmlns:w=\"" + kWordNs + "\" xmlns:r=\"" + kOfficeRelNs +
                    "\" xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>" +
                    body_ + "</w:body></w:document>");
    }

private:
    static constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

    // True when items get page positions; frames, floating tables, anchored pictures and ruled
    // lines all depend on it.
    bool placed() const { return options_.layoutMode == kKeepLayout; }
    // Page positions in twips: the offset is already in twips and is added after the conversion.
    // At 400 dpi, pixel 200 becomes 720 plus the offset.
    long long x(int pixels) const { return page_->setup.offsetX + pixelsToTwips(pixels, page_->dpi); }
    long long y(int pixels) const { return page_->setup.offsetY + pixelsToTwips(pixels, page_->dpi); }
    // For lengths, which must not take the page offset.
    long long twips(int pixels) const { return pixelsToTwips(pixels, page_->dpi); }

    // Gives an empty string when the layout is not kept, so callers can insert the result without
    // a test. extraWidth is in pixels and widens the frame to the right. The height is a minimum,
    // so text that needs more room makes the frame grow instead of being cut.
    std::string frame(const TextRect& box, int extraWidth) const {
        if (!placed()) return {};
        return "<w:framePr w:w=\"" + number(twips(box.right - box.left + extraWidth)) + "\" w:h=\"" +
               number(twips(box.bottom - box.top)) + "\" w:hRule=\"atLeast\" w:wrap=\"around\" w:hAnchor=\"page\" "
               "w:vAnchor=\"page\" w:x=\"" + number(x(box.left)) + "\" w:y=\"" + number(y(box.top)) + "\"/>";
    }

    // halfPoints is the size in Word's unit, so 10 point text comes in as 20. Each run carries its
    // own size and colour, because the styles part sets neither.
    std::string runs(const OfficeParagraph& paragraph, int halfPoints) const {
        std::string out;
        for (const OfficeRun& run : paragraph.runs) {
            std::string properties = "<w:rPr>";
            if (run.western)
                properties += "<w:rFonts w:ascii=\"" + XmlEscaped(fonts_.western) + "\" w:hAnsi=\"" +
                              XmlEscaped(fonts_.western) + "\"/>";
            // Black is the value 0 and is written by leaving the colour out.
            if (run.colour != 0) properties += "<w:color w:val=\"" + hexColour(run.colour) + "\"/>";
            properties += "<w:sz w:val=\"" + number(halfPoints) + "\"/><w:szCs w:val=\"" + number(halfPoints) + "\"/></w:rPr>";
            // Without xml:space, Word would drop blanks at the start or end of a run.
            const std::string text = "<w:t xml:space=\"preserve\">" + XmlEscaped(run.text) + "</w:t>";
            if (run.reading.empty()) {
                out += "<w:r>" + properties + text + "</w:r>";
                continue;
            }
            // A reading turns the run into a ruby element, with the normal run as its base. The
            // reading is raised by the full base size to stand above it, while its own size is
            // fixed and does not follow the base.
            out += "<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val=\"distributeSpace\"/><w:hps w:val=\"" +
                   number(kRubyHalfPoints) + "\"/><w:hpsRaise w:val=\"" + number(halfPoints) +
                   "\"/><w:hpsBaseText w:val=\"" + number(halfPoints) +
                   "\"/><w:lid w:val=\"ja-JP\"/></w:rubyPr><w:rt><w:r><w:rPr><w:sz w:val=\"" + number(kRubyHalfPoints) +
                   "\"/></w:rPr><w:t xml:space=\"preserve\">" + XmlEscaped(run.reading) +
                   "</w:t></w:r></w:rt><w:rubyBase><w:r>" + properties + text + "</w:r></w:rubyBase></w:ruby></w:r>";
        }
        return out;
    }

    // The font size comes from the line height and the line pitch from line height plus gap. At
    // 400 dpi, a line of 53 pixels with a gap of 27 gives 20 half-points and a pitch of 80 pixels,
    // or 288 twips.
    void write(const OfficeTextArea& area) {
        const int dpi = page_->dpi;
        const int halfPoints = 2 * points(area.lineHeight, dpi);
        const long long pitch = pixelsToTwips(std::max(area.gap, 0) + area.lineHeight, dpi);
        TextRect box = area.box;
        // The pitch counts a gap with the first line too, so the frame of horizontal text starts
        // one gap higher. The test keeps the top above zero: with a gap of 27, a top of 20 stays
        // where it is.
        if (!area.vertical && box.top > area.gap) box.top -= area.gap;
        // Vertical text advances sideways, so there the additional gap goes into the width. The
        // order of frame, spacing and text direction follows the schema for paragraph properties.
        std::string properties = frame(box, area.vertical ? area.gap : 0);
        properties += "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"" + number(std::max<long long>(pitch, 1)) +
                      "\" w:lineRule=\"atLeast\"/>";
        if (area.vertical) properties += "<w:textDirection w:val=\"tbRl\"/>";
        // Word joins neighbouring paragraphs with identical frame properties into one frame, which
        // is why all paragraphs of the area share a single properties string.
        for (const OfficeParagraph& p : area.paragraphs)
            body_ += "<w:p><w:pPr>" + properties + "</w:pPr>" + runs(p, halfPoints) + "</w:p>";
    }

    static const char* borderName(int folded) {
        switch (folded) {
        case kSolidBorder: return "single";
        case kDottedBorder: return "dotted";
        case kThickBorder: return "thick";
        default: return "nil";
        }
    }

    // Expects a width for each column, a height for each row and rows x columns cells, as they are
    // indexed without a check. Merged cells are written the Word way: a column span becomes one
    // wide cell, whereas a row span is repeated in each row it crosses.
    void write(const OfficeTable& table) {
        const int dpi = page_->dpi;
        const int halfPoints = 2 * (table.fontHeight > 0 ? points(table.fontHeight, dpi) : kDefaultCellPoints);
        long long width = 0;
        std::string grid = "<w:tblGrid>";
        // The table width is summed from the converted columns so that it agrees with the grid.
        // Three columns of 33 pixels at 400 dpi give 3 x 118 = 354 twips, while converting 99
        // pixels at once would give 356.
        for (int w : table.columnWidths) {
            grid += "<w:gridCol w:w=\"" + number(twips(w)) + "\"/>";
            width += twips(w);
        }
        grid += "</w:tblGrid>";
        // A floating table right after a frame takes the frame away in
        // some readers: an empty paragraph stands between them.
        std::string out = placed() ? kSpacer : "";
        out += "<w:tbl><w:tblPr>";
        if (placed())
            out += "<w:tblpPr w:horzAnchor=\"page\" w:vertAnchor=\"page\" w:tblpX=\"" + number(x(table.box.left)) +
                   "\" w:tblpY=\"" + number(y(table.box.top)) + "\"/>";
        out += "<w:tblW w:w=\"" + number(width) + "\" w:type=\"dxa\"/><w:tblLayout w:type=\"fixed\"/>"
               "<w:tblCellMar><w:left w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar>"
               "</w:tblPr>" + grid;
        // Maps a grid position to the top-left cell of the merged range that holds it, or to the
        // cell itself when nothing is merged. The result is null if no uncovered cell reaches the
        // position.
        const auto owner = [&table](int r, int c) -> const OfficeCell* {
            for (const OfficeCell& o : table.cells)
                if (!o.covered && r >= o.row && r < o.row + o.rowSpan && c >= o.column && c < o.column + o.columnSpan)
                    return &o;
            return nullptr;
        };
        for (int r = 1; r <= table.rows; ++r) {
            out += "<w:tr><w:trPr><w:trHeight w:val=\"" +
                   number(twips(table.rowHeights[static_cast<std::size_t>(r - 1)])) + "\" w:hRule=\"atLeast\"/></w:trPr>";
            // There is no step in the loop head, because c jumps past the whole cell at the end.
            // With a 2 x 2 cell at row 1, column 2 of four columns, row 2 visits columns 1, 2 and
            // 4. The jump relies on a columnSpan of at least 1.
            for (int c = 1; c <= table.columns;) {
                const OfficeCell* cell = owner(r, c);
                if (cell == nullptr) cell = &table.at(r, c);
                long long cellWidth = 0;
                // Starts from the owning cell's column, which is 1-based, and adds up converted
                // widths so that the cell fits the grid exactly.
                for (int k = 0; k < cell->columnSpan; ++k)
                    cellWidth += twips(table.columnWidths[static_cast<std::size_t>(cell->column - 1 + k)]);
                out += "<w:tc><w:tcPr><w:tcW w:w=\"" + number(cellWidth) + "\" w:type=\"dxa\"/>";
                if (cell->columnSpan > 1) out += "<w:gridSpan w:val=\"" + number(cell->columnSpan) + "\"/>";
                // The first row of a range restarts the merge and the rows below continue it; both
                // need the same gridSpan to line up.
                if (cell->rowSpan > 1) out += cell->row == r ? "<w:vMerge w:val=\"restart\"/>" : "<w:vMerge/>";
                static constexpr const char* kSides[] = {"left", "bottom", "right", "top"};
                out += "<w:tcBorders>";
                // kSides is indexed by BorderSide, but the loop runs top, left, bottom, right, the
                // order the schema asks for in tcBorders.
                for (int side : {kBorderTop, kBorderLeft, kBorderBottom, kBorderRight})
                    out += "<w:" + std::string(kSides[side]) + " w:val=\"" + borderName(cell->borders[static_cast<std::size_t>(side)]) +
                           "\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>";
                out += "</w:tcBorders>";
                // Here and in kAlign the cell's value is the index, so it must be 0, 1 or 2.
                static constexpr const char* kVertical[] = {"top", "center", "bottom"};
                out += "<w:vAlign w:val=\"" + std::string(kVertical[cell->vAlign]) + "\"/>";
                if (table.vertical) out += "<w:textDirection w:val=\"tbRl\"/>";
                out += "</w:tcPr>";
                static constexpr const char* kAlign[] = {"left", "center", "right"};
                const std::string paragraphStart =
                    "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/><w:jc w:val=\"" +
                    std::string(kAlign[cell->hAlign]) + "\"/></w:pPr>";
                // Word requires a paragraph in every cell, even an empty one. The continued rows
                // of a merged range get an empty paragraph too, so its text is written just once,
                // in the first row.
                if (cell->row != r || cell->paragraphs.empty()) {
                    out += paragraphStart + "</w:p>";
                } else {
                    for (const OfficeParagraph& p : cell->paragraphs) out += paragraphStart + runs(p, halfPoints) + "</w:p>";
                }
                out += "</w:tc>";
                c = cell->column + cell->columnSpan;
            }
            out += "</w:tr>";
        }
        body_ += out + "</w:tbl>";
        // Word needs a paragraph between a table and what follows.
        body_ += kSpacer;
    }

    // A ruled line is an empty framed paragraph with a border on one side. It needs a page
    // position, so the modes without one skip it.
    void write(const OfficeRule& rule) {
        if (!placed()) return;
        const std::string border = std::string("w:val=\"") + (rule.dashed ? "dashed" : "single") + "\" w:sz=\"" +
                                   number(kRuleEighths) + "\" w:space=\"0\" w:color=\"" + hexColour(rule.colour) + "\"";
        TextRect box = rule.box;
        // The frame shrinks to one pixel across the line, at its top or left edge. The drawn
        // thickness comes from kRuleEighths and not from the measured box.
        if (rule.horizontal) box.bottom = box.top + 1;
        else box.right = box.left + 1;
        body_ += "<w:p><w:pPr>" + frame(box, 0) + "<w:pBdr>" +
                 (rule.horizontal ? "<w:top " + border + "/>" : "<w:left " + border + "/>") +
                 "</w:pBdr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"20\" w:lineRule=\"exact\"/></w:pPr></w:p>";
    }

    void write(const OfficePicture& picture) {
        // The picture is added before its number is taken, so ids start at 1 and run on through
        // the whole document, not per page.
        pictures_.push_back(picture.jpeg);
        const std::string id = number(static_cast<long long>(pictures_.size()));
        const int dpi = page_->dpi;
        const std::string cx = number(pixelsToEmu(picture.area.right - picture.area.left, dpi));
        const std::string cy = number(pixelsToEmu(picture.area.bottom - picture.area.top, dpi));
        // Shared by both placements. Only an anchored picture takes the wrapping element, so it is
        // left out for an inline one.
        const std::string graphic =
            "<wp:extent cx=\"" + cx + "\" cy=\"" + cy + "\"/>" +
            (placed() ? "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/>" : "") +
            "<wp:docPr id=\"" + id + "\" name=\"Picture " + id +
            "\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
            "<pic:nvPicPr><pic:cNvPr id=\"" + id + "\" name=\"image" + id + ".jpeg\"/><pic:cNvPicPr/></pic:nvPicPr>"
            "<pic:blipFill><a:blip r:embed=\"rIdImage" + id + "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
            "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy +
            "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>";
        if (placed()) {
            // An inch is 914400 EMU or 1440 twips, hence 635. Positions go through x() and y()
            // first, so pictures get the same centring offset and rounding as the text frames: 720
            // twips become 457200 EMU.
            const long long emuPerTwip = 635;
            body_ += "<w:p><w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" "
                     "relativeHeight=\"" + id + "\" behindDoc=\"1\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
                     "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>" +
                     number(x(picture.area.left) * emuPerTwip) + "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>" +
                     number(y(picture.area.top) * emuPerTwip) + "</wp:posOffset></wp:positionV>" + graphic +
                     "</wp:anchor></w:drawing></w:r></w:p>";
        } else {
            body_ += "<w:p><w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">" + graphic +
                     "</wp:inline></w:drawing></w:r></w:p>";
        }
    }

    // Uses the page passed in and not page_. Width and height are written as they are, with the
    // landscape mark added when the width is larger; a square page counts as portrait.
    static std::string sectionProperties(const OfficePage& p) {
        const OfficePageSetup& s = p.setup;
        std::string out = "<w:sectPr><w:pgSz w:w=\"" + number(s.width) + "\" w:h=\"" + number(s.height) + "\"";
        if (s.width > s.height) out += " w:orient=\"landscape\"";
        return out + "/><w:pgMar w:top=\"" + number(s.marginTop) + "\" w:right=\"" + number(s.marginRight) +
               "\" w:bottom=\"" + number(s.marginBottom) + "\" w:left=\"" + number(s.marginLeft) +
               "\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>";
    }

    const OfficeOptions& options_;
    const PackageFonts& fonts_;
    // Points to the caller's page and is replaced at each call of page().
    const OfficePage* page_ = nullptr;
    std::string body_;
    std::vector<std::string> pictures_;
};

}  // namespace

// XmlText has already removed control characters, the null among them, so the C string handed to
// libxml holds the whole text. The result is allocated by libxml and must go back through xmlFree
// once copied.
std::string XmlEscaped(std::u16string_view text) {
    const std::string utf8 = XmlText(text);
    // Markup characters and quotes become entities, as the XML reader needs.
    xmlChar* escaped = xmlEncodeSpecialChars(nullptr, reinterpret_cast<const xmlChar*>(utf8.c_str()));
    if (escaped == nullptr) return {};
    std::string out(reinterpret_cast<const char*>(escaped));
    xmlFree(escaped);
    return out;
}

// Converts to UTF-16 first so that titles and font names pass through the same character filter as
// the page text.
std::string XmlEscaped(const std::string& utf8) {
    return XmlEscaped(QString::fromStdString(utf8).toStdU16String());
}

// The pages appear in the order given. The result is empty when the archive cannot be built, so
// callers should test for that before saving.
std::string BuildDocx(const std::vector<OfficePage>& pages, const OfficeOptions& options, const PackageFonts& fonts,
                      const std::string& title) {
    DocxBuilder builder(options, fonts);
    for (std::size_t i = 0; i < pages.size(); ++i) builder.page(pages[i], i + 1 == pages.size());
    ZipPackage zip;
    builder.finish(zip, title);
    return zip.archive();
}

}  // namespace varnel::writers::office
