// Presentations: one slide per page, its text areas as text boxes at their
// places (vertical ones with East Asian vertical text), tables as slide
// tables with merged cells, ruled lines as lines and pictures behind it all.
#include <algorithm>
#include <cstdio>

#include "output/office_package.h"   // for ZipPackage
#include "output/office_packages.h"

namespace varnel::writers::office {

namespace {

// Each page passes through a SlideBuilder, which turns its items into one run of shape XML and
// hands back the JPEG bytes of its pictures separately. BuildPptx wraps that XML in a slide part,
// stores the pictures as media parts and ties the two together by relationship ids that both sides
// spell alike. While it goes through the pages it also gathers the content types, slide ids and
// presentation relationships, so the parts holding those lists are added after the last slide. One
// blank layout, one master and one theme serve the whole presentation, and carry only what the
// format demands of them.
constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char kNamespaces[] =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
// The namespace of the relationship lists themselves; kOfficeRel below is instead the beginning of
// a relationship's type. It ends in a slash so that a word such as "slide" or "image" can be
// appended directly.
constexpr char kRelNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr char kOfficeRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Ends in a dot: the callers append the part's kind, such as "slide+xml".
constexpr char kPresentationType[] = "application/vnd.openxmlformats-officedocument.presentationml.";
// Slide sizes the format accepts (EMU).
constexpr long long kSmallestSlide = 914400, kLargestSlide = 51206400;
// Text below this size (hundredths of a point) is raised to it.
constexpr int kSmallestSize = 600;
// Hundredths of a point, so 10 pt; used for tables whose fontHeight is zero or less.
constexpr int kDefaultCellSize = 1000;
// Line widths (EMU): ruled lines and cell borders, thick borders.
constexpr int kLineEmu = 12700, kThickLineEmu = 28575;
// The group header that has to open every shape tree, used alike by the slides, the master and the
// layout. It takes shape id 1, so the shapes of a slide have to be numbered from 2.
constexpr char kEmptyTree[] =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
    "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";

std::string number(long long v) { return std::to_string(v); }

// Six upper-case digits, padded with zeros: 0x1FF gives "0001FF". The mask drops anything above
// the 24 colour bits, so the text and its final zero always fit the eight bytes.
std::string hexColour(std::uint32_t rgb) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%06X", rgb & 0xFFFFFF);
    return buffer;
}

// The values go in unescaped, which holds because the callers here pass only fixed texts and
// numbers. A target is relative to the folder of the part that owns the list: the presentation
// names "slides/slide1.xml", while a slide has to climb with "../media/" first.
std::string relationship(const std::string& id, const std::string& type, const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
}

// The smallest theme the format takes: all twelve scheme colours in their set order, a major and a
// minor font, and three entries in each style list. Shapes on the slides state their own colours
// and fonts, so little of this shows.
std::string theme() {
    std::string colours;
    static constexpr struct {
        const char* name;
        const char* rgb;
    } kScheme[] = {{"dk1", "000000"}, {"lt1", "FFFFFF"}, {"dk2", "1F497D"}, {"lt2", "EEECE1"},
                   {"accent1", "4F81BD"}, {"accent2", "C0504D"}, {"accent3", "9BBB59"}, {"accent4", "8064A2"},
                   {"accent5", "4BACC6"}, {"accent6", "F79646"}, {"hlink", "0000FF"}, {"folHlink", "800080"}};
    for (const auto& c : kScheme)
        colours += std::string("<a:") + c.name + "><a:srgbClr val=\"" + c.rgb + "\"/></a:" + c.name + ">";
    // phClr stands for the colour of whichever shape uses the style. The same fill serves three
    // times over because each style list needs at least three entries.
    const std::string fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    const std::string line = "<a:ln w=\"9525\">" + fill + "</a:ln>";
    return std::string(kXmlHead) + "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Page\">"
           "<a:themeElements><a:clrScheme name=\"Page\">" + colours + "</a:clrScheme>"
           "<a:fontScheme name=\"Page\"><a:majorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
           "<a:minorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
           "<a:fmtScheme name=\"Page\"><a:fillStyleLst>" + fill + fill + fill + "</a:fillStyleLst>"
           "<a:lnStyleLst>" + line + line + line + "</a:lnStyleLst>"
           "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
           "<a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
           "<a:bgFillStyleLst>" + fill + fill + fill + "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

// Builds one slide from one page. The page and fonts are held by reference and must outlive the
// builder. Since tree_ and id_ only grow, a builder is good for a single build call.
class SlideBuilder {
public:
    SlideBuilder(const OfficePage& page, const PackageFonts& fonts) : page_(page), fonts_(fonts) {}

    // The slide's shape tree; its pictures go to pictures (named by rIdImageN).
    std::string build(std::vector<std::string>& pictures) {
        // Pictures first, so that the text lies over them.
        for (const OfficeItem& item : page_.items)
            if (const auto* p = std::get_if<OfficePicture>(&item)) {
                // Stored before the shape is written, so that size() is already the picture's
                // number counted from 1. The first picture refers to rIdImage1, the id BuildPptx
                // gives to pictures[0].
                pictures.push_back(p->jpeg);
                picture(*p, pictures.size());
            }
        // Shapes later in the tree are drawn over earlier ones, so the remaining items keep the
        // page's own order among themselves. Pictures match none of the three kinds and are passed
        // over here.
        for (const OfficeItem& item : page_.items) {
            if (const auto* a = std::get_if<OfficeTextArea>(&item)) text(*a);
            else if (const auto* t = std::get_if<OfficeTable>(&item)) table(*t);
            else if (const auto* r = std::get_if<OfficeRule>(&item)) rule(*r);
        }
        return tree_;
    }

private:
    // Positions are scaled by this page's own resolution, not by that of the first page, which
    // sets the slide size.
    long long emu(int pixels) const { return pixelsToEmu(pixels, page_.dpi); }
    // The prefix ns depends on the owner: "a" inside the properties of shapes and pictures, "p"
    // for the frame of a table. Width and height are at least one pixel, so a box with left and
    // right both 100 still gets an extent.
    std::string transform(const TextRect& box, const char* ns) const {
        return std::string("<") + ns + ":xfrm><a:off x=\"" + number(emu(box.left)) + "\" y=\"" + number(emu(box.top)) +
               "\"/><a:ext cx=\"" + number(emu(std::max(box.right - box.left, 1))) + "\" cy=\"" +
               number(emu(std::max(box.bottom - box.top, 1))) + "\"/></" + ns + ":xfrm>";
    }
    // Raises the counter before using it, so the first shape of a slide has id 2 and is named, for
    // example, "Text 2". Every shape must take its id here to keep the ids unique within the
    // slide.
    std::string nonVisual(const char* name) {
        ++id_;
        return "<p:cNvPr id=\"" + number(id_) + "\" name=\"" + name + " " + number(id_) + "\"/>";
    }
    // Pixels to hundredths of a point, 7200 to the inch: 50 pixels at 300 dpi give 1200, or 12 pt.
    // 20 pixels would give 480 and are raised to 600. A page without a resolution also gets 600
    // rather than a division by zero.
    int size(int pixels) const {
        return std::max(kSmallestSize, page_.dpi > 0 ? pixels * 7200 / page_.dpi : 0);
    }
    // All runs share one size; only the colour varies from run to run. align counts 0 left, 1
    // centre, 2 right, and other values are clamped, so 5 becomes right.
    std::string paragraphs(const std::vector<OfficeParagraph>& list, int hundredths, int align) const {
        static constexpr const char* kAlign[] = {"l", "ctr", "r"};
        std::string out;
        for (const OfficeParagraph& p : list) {
            out += std::string("<a:p><a:pPr algn=\"") + kAlign[std::clamp(align, 0, 2)] + "\"/>";
            for (const OfficeRun& run : p.runs) {
                // Both typefaces are named on each run: the program showing the slide takes the
                // latin one for Western letters and the ea one for Japanese characters, so mixed
                // text needs no splitting here.
                out += "<a:r><a:rPr lang=\"ja-JP\" sz=\"" + number(hundredths) + "\" dirty=\"0\"><a:solidFill><a:srgbClr val=\"" +
                       hexColour(run.colour) + "\"/></a:solidFill><a:latin typeface=\"" + XmlEscaped(fonts_.western) +
                       "\"/><a:ea typeface=\"" + XmlEscaped(fonts_.japanese) + "\"/></a:rPr><a:t>" +
                       XmlEscaped(WithReading(run)) + "</a:t></a:r>";
            }
            // Gives the paragraph's end the same size, so that a paragraph without runs keeps the
            // height of its line.
            out += "<a:endParaRPr lang=\"ja-JP\" sz=\"" + number(hundredths) + "\"/></a:p>";
        }
        // A text body must hold at least one paragraph, even for an empty area or a covered table
        // cell.
        if (list.empty()) out = "<a:p><a:endParaRPr lang=\"ja-JP\"/></a:p>";
        return out;
    }

    // The insets are set to zero because the default margins would push the text away from its
    // recognised place, and automatic fitting is off so that the computed size stays. Alignment is
    // always left, or the top in vertical text.
    void text(const OfficeTextArea& area) {
        TextRect box = area.box;
        // Vertical lines run from right to left, so the extra width lies before the first line:
        // with a gap of 12, a right edge of 500 becomes 512. A negative gap leaves the box as it
        // is.
        if (area.vertical) box.right += std::max(area.gap, 0);
        tree_ += "<p:sp><p:nvSpPr>" + nonVisual("Text") + "<p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>" +
                 transform(box, "a") + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>"
                 "<p:txBody><a:bodyPr wrap=\"square\" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"" +
                 (area.vertical ? " vert=\"eaVert\"" : "") + "><a:noAutofit/></a:bodyPr><a:lstStyle/>" +
                 paragraphs(area.paragraphs, size(area.lineHeight), 0) + "</p:txBody></p:sp>";
    }

    // An absent border is written out as a line without fill, so each cell states all four sides.
    // Only the thick kind gets the 2.25 pt width; dotted and the other kinds are 1 pt wide.
    static std::string border(const char* side, int folded) {
        if (folded == kNoBorder) return std::string("<a:") + side + " w=\"0\"><a:noFill/></a:" + side + ">";
        std::string out = std::string("<a:") + side + " w=\"" + number(folded == kThickBorder ? kThickLineEmu : kLineEmu) +
                          "\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>";
        // The dash has to follow the fill, as the format fixes the order of a line's children.
        if (folded == kDottedBorder) out += "<a:prstDash val=\"sysDot\"/>";
        return out + "</a:" + side + ">";
    }

    // Slide tables need a cell element at every grid position, so positions covered by a merged
    // cell are written too, marked as continuations. Rows and columns count from 1, while
    // rowHeights counts from 0 and needs an entry for each row.
    void table(const OfficeTable& t) {
        const int hundredths = t.fontHeight > 0 ? size(t.fontHeight) : kDefaultCellSize;
        std::string out = "<p:graphicFrame><p:nvGraphicFramePr>" + nonVisual("Table") +
                          "<p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/>"
                          "</p:nvGraphicFramePr>" + transform(t.box, "p") +
                          "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">"
                          "<a:tbl><a:tblPr/><a:tblGrid>";
        for (int w : t.columnWidths) out += "<a:gridCol w=\"" + number(emu(w)) + "\"/>";
        out += "</a:tblGrid>";
        // Finds the merged cell that a covered position belongs to. A cell at row 2, column 3
        // spanning two rows and two columns owns rows 2 to 3 and columns 3 to 4.
        const auto owner = [&t](int r, int c) -> const OfficeCell* {
            for (const OfficeCell& o : t.cells)
                if (!o.covered && r >= o.row && r < o.row + o.rowSpan && c >= o.column && c < o.column + o.columnSpan)
                    return &o;
            return nullptr;
        };
        for (int r = 1; r <= t.rows; ++r) {
            out += "<a:tr h=\"" + number(emu(t.rowHeights[static_cast<std::size_t>(r - 1)])) + "\">";
            for (int c = 1; c <= t.columns; ++c) {
                const OfficeCell& cell = t.at(r, c);
                const OfficeCell* o = cell.covered ? owner(r, c) : &cell;
                // With no owner found the position stands for itself, so that o can be read below
                // without another check.
                if (o == nullptr) o = &cell;
                out += "<a:tc";
                if (!cell.covered) {
                    if (cell.rowSpan > 1) out += " rowSpan=\"" + number(cell.rowSpan) + "\"";
                    if (cell.columnSpan > 1) out += " gridSpan=\"" + number(cell.columnSpan) + "\"";
                } else {
                    // Continuing the example of a cell at row 2, column 3 with spans of two:
                    // position (2,4) gets hMerge only, (3,3) vMerge only and (3,4) both.
                    if (c > o->column) out += " hMerge=\"1\"";
                    if (r > o->row) out += " vMerge=\"1\"";
                }
                // The text appears only in the owning cell; a covered position passes an empty
                // list and gets the single empty paragraph. The last tag is left open for the
                // attributes that follow.
                out += "><a:txBody><a:bodyPr/><a:lstStyle/>" +
                       paragraphs(cell.covered ? std::vector<OfficeParagraph>{} : cell.paragraphs, hundredths, cell.hAlign) +
                       "</a:txBody><a:tcPr marL=\"0\" marR=\"0\" marT=\"0\" marB=\"0\"";
                if (t.vertical) out += " vert=\"eaVert\"";
                static constexpr const char* kAnchor[] = {"t", "ctr", "b"};
                // vAlign must be 0, 1 or 2, as it indexes the anchors directly. The borders come
                // from the owner, so every position of a merged cell carries the same four. They
                // must stand in the order left, right, top, bottom, with the fill after them.
                out += std::string(" anchor=\"") + kAnchor[cell.vAlign] + "\">" + border("lnL", o->borders[kBorderLeft]) +
                       border("lnR", o->borders[kBorderRight]) + border("lnT", o->borders[kBorderTop]) +
                       border("lnB", o->borders[kBorderBottom]) + "<a:noFill/></a:tcPr></a:tc>";
            }
            out += "</a:tr>";
        }
        tree_ += out + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    }

    void rule(const OfficeRule& rule) {
        TextRect box = rule.box;
        if (rule.horizontal) box.bottom = box.top;
        else box.right = box.left;
        tree_ += "<p:cxnSp><p:nvCxnSpPr>" + nonVisual("Line") + "<p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr><p:spPr>" +
                 "<a:xfrm><a:off x=\"" + number(emu(box.left)) + "\" y=\"" + number(emu(box.top)) + "\"/><a:ext cx=\"" +
                 number(emu(box.right - box.left)) + "\" cy=\"" + number(emu(box.bottom - box.top)) + "\"/></a:xfrm>"
                 "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom><a:ln w=\"" + number(kLineEmu) +
                 "\"><a:solidFill><a:srgbClr val=\"" + hexColour(rule.colour) + "\"/></a:solidFill>" +
                 (rule.dashed ? "<a:prstDash val=\"dash\"/>" : "") + "</a:ln></p:spPr></p:cxnSp>";
    }

    // index counts from 1 within the slide, and the id made from it must match the relationship
    // BuildPptx writes. The image is stretched to fill its area, whatever its own pixel size.
    void picture(const OfficePicture& p, std::size_t index) {
        tree_ += "<p:pic><p:nvPicPr>" + nonVisual("Picture") + "<p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
                 "<a:blip r:embed=\"rIdImage" + number(static_cast<long long>(index)) +
                 "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" + transform(p.area, "a") +
                 "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    }

    const OfficePage& page_;
    const PackageFonts& fonts_;
    std::string tree_;
    // The last id given out; 1 belongs to the group header in kEmptyTree.
    long long id_ = 1;
};

}  // namespace

// Needs at least one page, since the slide size is read from the first.
std::string BuildPptx(const std::vector<OfficePage>& pages, const PackageFonts& fonts, const std::string& title) {
    ZipPackage zip;
    // Default entries give a type by file extension, which is why the media parts must be named
    // ".jpeg". Parts with a type of their own need an Override, and the loop adds one for each
    // slide.
    std::string types = std::string(kXmlHead) +
                        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
                        "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"" + kPresentationType + "presentation.main+xml\"/>"
                        "<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" ContentType=\"" + kPresentationType + "slideMaster+xml\"/>"
                        "<Override PartName=\"/ppt/slideLayouts/slideLayout1.xml\" ContentType=\"" + kPresentationType + "slideLayout+xml\"/>"
                        "<Override PartName=\"/ppt/theme/theme1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
                        "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";
    // The ids here are the ones presentation.xml refers to, so a change to rIdMaster or rIdSlideN
    // must be made in both.
    std::string slideIds, presentationRels = relationship("rIdMaster", std::string(kOfficeRel) + "slideMaster",
                                                          "slideMasters/slideMaster1.xml") +
                                             relationship("rIdTheme", std::string(kOfficeRel) + "theme", "theme/theme1.xml");
    // Runs on across slides to keep the media names distinct, while the relationship ids start
    // again on each slide. If slide 1 has two pictures, the first picture of slide 2 is
    // image3.jpeg under rIdImage1.
    int imageCount = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string n = number(static_cast<long long>(i + 1));
        std::vector<std::string> pictures;
        const std::string tree = SlideBuilder(pages[i], fonts).build(pictures);
        std::string rels = relationship("rIdLayout", std::string(kOfficeRel) + "slideLayout", "../slideLayouts/slideLayout1.xml");
        for (std::size_t k = 0; k < pictures.size(); ++k) {
            const std::string file = "image" + number(++imageCount) + ".jpeg";
            zip.add("ppt/media/" + file, pictures[k], true);
            rels += relationship("rIdImage" + number(static_cast<long long>(k + 1)), std::string(kOfficeRel) + "image",
                                 "../media/" + file);
        }
        zip.add("ppt/slides/slide" + n + ".xml", std::string(kXmlHead) + "<p:sld " + kNamespaces + "><p:cSld><p:spTree>" +
                                                     kEmptyTree + tree + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
        zip.add("ppt/slides/_rels/slide" + n + ".xml.rels",
                std::string(kXmlHead) + "<Relationships xmlns=\"" + kRelNs + "\">" + rels + "</Relationships>");
        types += "<Override PartName=\"/ppt/slides/slide" + n + ".xml\" ContentType=\"" + kPresentationType + "slide+xml\"/>";
        // Slide ids may not be below 256, so the first slide has 256 and the third 258. The order
        // of these entries is the order in which the slides are shown.
        slideIds += "<p:sldId id=\"" + number(static_cast<long long>(256 + i)) + "\" r:id=\"rIdSlide" + n + "\"/>";
        presentationRels += relationship("rIdSlide" + n, std::string(kOfficeRel) + "slide", "slides/slide" + n + ".xml");
    }
    // The slides take the first page's size.
    const OfficePage& first = pages.front();
    // A width that comes to 800000 is raised to 914400. Only the slide is clamped: the shapes keep
    // their positions, and later pages are not scaled to this size.
    const long long cx = std::clamp(pixelsToEmu(first.width, first.dpi), kSmallestSlide, kLargestSlide);
    const long long cy = std::clamp(pixelsToEmu(first.height, first.dpi), kSmallestSlide, kLargestSlide);
    // Closed only now, because the loop was still adding the slides' overrides.
    zip.add("[Content_Types].xml", types + "</Types>");
    // The package's own relationships, from which a reader finds the presentation and its
    // properties.
    zip.add("_rels/.rels", std::string(kXmlHead) + "<Relationships xmlns=\"" + kRelNs + "\">" +
                               relationship("rId1", std::string(kOfficeRel) + "officeDocument", "ppt/presentation.xml") +
                               relationship("rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                                            "docProps/core.xml") + "</Relationships>");
    zip.add("docProps/core.xml", std::string(kXmlHead) +
                                     "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                                     "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" + XmlEscaped(title) +
                                     "</dc:title></cp:coreProperties>");
    // The master's id and the layout's id share one range starting at 2147483648 and must differ,
    // hence 2147483649 for the layout. The master list, slide list and sizes stand in the order
    // the format sets.
    zip.add("ppt/presentation.xml", std::string(kXmlHead) + "<p:presentation " + kNamespaces +
                                        "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rIdMaster\"/></p:sldMasterIdLst>"
                                        "<p:sldIdLst>" + slideIds + "</p:sldIdLst><p:sldSz cx=\"" + number(cx) + "\" cy=\"" +
                                        number(cy) + "\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>");
    zip.add("ppt/_rels/presentation.xml.rels",
            std::string(kXmlHead) + "<Relationships xmlns=\"" + kRelNs + "\">" + presentationRels + "</Relationships>");
    // The master draws nothing, but its colour map is required: it ties names such as bg1 and tx1
    // to the theme's lt1 and dk1.
    zip.add("ppt/slideMasters/slideMaster1.xml",
            std::string(kXmlHead) + "<p:sldMaster " + kNamespaces + "><p:cSld><p:spTree>" + kEmptyTree +
                "</p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" "
                "hlink=\"hlink\" folHlink=\"folHlink\"/><p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rIdLayout\"/>"
                "</p:sldLayoutIdLst></p:sldMaster>");
    zip.add("ppt/slideMasters/_rels/slideMaster1.xml.rels",
            std::string(kXmlHead) + "<Relationships xmlns=\"" + kRelNs + "\">" +
                relationship("rIdLayout", std::string(kOfficeRel) + "slideLayout", "../slideLayouts/slideLayout1.xml") +
                relationship("rIdTheme", std::string(kOfficeRel) + "theme", "../theme/theme1.xml") + "</Relationships>");
    // A blank layout without placeholders, so the slides inherit no empty title or text boxes.
    zip.add("ppt/slideLayouts/slideLayout1.xml",
            std::string(kXmlHead) + "<p:sldLayout " + kNamespaces + " type=\"blank\" preserve=\"1\"><p:cSld name=\"Blank\"><p:spTree>" +
                kEmptyTree + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>");
    // Master and layout refer to each other, so this link back is needed as well as the master's
    // link to the layout.
    zip.add("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
            std::string(kXmlHead) + "<Relationships xmlns=\"" + kRelNs + "\">" +
                relationship("rIdMaster", std::string(kOfficeRel) + "slideMaster", "../slideMasters/slideMaster1.xml") +
                "</Relationships>");
    zip.add("ppt/theme/theme1.xml", theme());
    // Taken last, once every part named in the content types and relationships has been added.
    return zip.archive();
}

}  // namespace varnel::writers::office
