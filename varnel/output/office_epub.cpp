// EPUB3 books: one XHTML content document per section (a page, or the run
// of pages from one heading to the next), a navigation document listing
// the sections, the pictures and an optional cover.
#include <cstdio>

#include "output/office_package.h"   // for ZipPackage
#include "output/office_packages.h"

namespace varnel::writers::office {

namespace {

constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr char kStyleSheet[] =
    "body { margin: 1em; }\n"
    "p { margin: 0; }\n"
    ".vertical { writing-mode: vertical-rl; -epub-writing-mode: vertical-rl; }\n"
    "table { border-collapse: collapse; margin: 0.5em 0; }\n"
    "td { padding: 0.1em 0.3em; vertical-align: top; }\n"
    "img { max-width: 100%; }\n";

// Headings are about this many times the body text's size.
constexpr double kHeadingScale = 1.5;
// "EpubFontSize" is the body text's size in tenths of the reading system's.
constexpr double kFontSizeUnit = 10.0;

std::string number(long long v) { return std::to_string(v); }

std::string decimal(double v) {
    char buffer[32];
    // %g drops trailing zeros, so 1.0 is written as 1 and 1.25 stays 1.25.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// The line height of a line pitch; an unknown pitch is the first.
const char* lineHeight(int pitch) {
    switch (pitch) {
    case kPitchOneAndAHalfLines: return "1.5";
    case kPitchOneLine: return "1";
    default: return "2";
    }
}

// The book's style sheet: with a fixed text size, the paragraphs (in table
// cells too) and the headings take their sizes and every line the line pitch.
std::string styleSheet(const EpubFontInfo& font) {
    std::string css = kStyleSheet;
    // Without a fixed size no font size or line height is set, and the reading system's own values
    // apply.
    if (!font.fixedSize) return css;
    const std::string height = std::string("line-height: ") + lineHeight(font.linePitch) + ";";
    if (font.size > 0) {
        // A size of 12 gives 1.2em for the paragraphs and 1.8em for the headings.
        const double body = font.size / kFontSizeUnit;
        css += "p { font-size: " + decimal(body) + "em; " + height + " }\n";
        css += "h2 { font-size: " + decimal(body * kHeadingScale) + "em; " + height + " }\n";
    } else {
        // No usable size was given, so only the line pitch is fixed and the text keeps the
        // reader's size.
        css += "p, h2 { " + height + " }\n";
    }
    return css;
}

std::string cssColour(std::uint32_t rgb) {
    // Room for the hash sign, six digits and the terminator; the mask below keeps a value with
    // high bits set from needing more digits.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%06x", rgb & 0xFFFFFF);
    return buffer;
}

// Text is escaped first and wrapped in tags afterwards, so the tags themselves stay markup. The
// colour span goes around the ruby element, which colours the reading along with its base. Colour
// 0 gets no span and inherits the colour of the surrounding text.
std::string paragraphHtml(const OfficeParagraph& p, const char* tag) {
    std::string out = std::string("<") + tag + ">";
    for (const OfficeRun& run : p.runs) {
        std::string text = XmlEscaped(run.text);
        if (!run.reading.empty()) text = "<ruby>" + text + "<rt>" + XmlEscaped(run.reading) + "</rt></ruby>";
        if (run.colour != 0) text = "<span style=\"color:" + cssColour(run.colour) + "\">" + text + "</span>";
        out += text;
    }
    return out + "</" + tag + ">\n";
}

const char* cssBorder(int folded) {
    switch (folded) {
    case kSolidBorder: return "1px solid";
    case kDottedBorder: return "1px dotted";
    case kThickBorder: return "2px solid";
    default: return "none";
    }
}

// Rows and columns count from 1. Borders are written as a style on each cell, since they can
// differ from side to side and from cell to cell.
std::string tableHtml(const OfficeTable& table) {
    std::string out = table.vertical ? "<table class=\"vertical\">\n" : "<table>\n";
    for (int r = 1; r <= table.rows; ++r) {
        out += "<tr>";
        for (int c = 1; c <= table.columns; ++c) {
            const OfficeCell& cell = table.at(r, c);
            // The spanning cell already takes up this place in the HTML grid; a td here would push
            // the rest of the row to the right.
            if (cell.covered) continue;
            out += "<td";
            if (cell.rowSpan > 1) out += " rowspan=\"" + number(cell.rowSpan) + "\"";
            if (cell.columnSpan > 1) out += " colspan=\"" + number(cell.columnSpan) + "\"";
            out += std::string(" style=\"border-left:") + cssBorder(cell.borders[kBorderLeft]) +
                   ";border-bottom:" + cssBorder(cell.borders[kBorderBottom]) +
                   ";border-right:" + cssBorder(cell.borders[kBorderRight]) +
                   ";border-top:" + cssBorder(cell.borders[kBorderTop]) + "\">";
            for (const OfficeParagraph& p : cell.paragraphs) out += paragraphHtml(p, "p");
            out += "</td>";
        }
        out += "</tr>\n";
    }
    return out + "</table>\n";
}

// Both strings are inserted into the documents as they stand, so text must be escaped before it is
// added to either.
struct Section {
    std::string title;  // UTF-8, escaped
    std::string body;
};

// The style sheet link is relative, and so are the image links inside the body, so each document
// has to lie directly in OEBPS next to style.css.
std::string contentDocument(const Section& s) {
    return std::string(kXmlHead) +
           "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
           "xmlns:epub=\"http://www.idpf.org/2007/ops\" xml:lang=\"ja\" lang=\"ja\">\n<head><meta charset=\"UTF-8\"/>"
           "<title>" + s.title + "</title><link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/></head>\n"
           "<body>\n" + s.body + "</body>\n</html>\n";
}

}  // namespace

// The first pass only finds out whether the book has a heading at all, which decides how it is
// split. The second pass fills the sections and numbers the pictures. Packaging follows, with the
// manifest, spine and navigation growing as the files are added.
std::string BuildEpub(const std::vector<OfficePage>& pages, const BookInfo& book) {
    bool headings = false;
    for (const OfficePage& p : pages)
        for (const OfficeItem& item : p.items)
            if (const auto* area = std::get_if<OfficeTextArea>(&item)) headings = headings || area->heading;
    std::vector<Section> sections;
    std::vector<std::string> pictures;
    // Kept across page ends, so a heading at the foot of one page and another at the top of the
    // next still make one title.
    bool lastWasHeading = false;
    for (std::size_t n = 0; n < pages.size(); ++n) {
        // In a book without headings each page opens its own section here, even a page without
        // items, and the test for headings below adds no more.
        if (!headings) sections.push_back({"ページ " + number(static_cast<long long>(n + 1)), {}});
        for (const OfficeItem& item : pages[n].items) {
            const auto* area = std::get_if<OfficeTextArea>(&item);
            const bool heading = area != nullptr && area->heading;
            // In a book with headings, items before the first heading go into an untitled section.
            // After that only the first heading of a run opens a new one.
            if (sections.empty() || (heading && !lastWasHeading)) sections.push_back({});
            // The reference must be taken after the push above, which can move the elements of the
            // vector.
            Section& section = sections.back();
            if (heading) {
                // Headings one after the other make one title, joined by a blank.
                std::u16string text;
                for (const OfficeParagraph& p : area->paragraphs) text += p.text();
                if (!section.title.empty()) section.title += " ";
                section.title += XmlEscaped(text);
            }
            // Anything between two headings, a picture or table included, ends the run, so the
            // later heading opens a new section.
            lastWasHeading = heading;
            if (area != nullptr) {
                const char* tag = heading ? "h2" : "p";
                std::string html;
                for (const OfficeParagraph& p : area->paragraphs) html += paragraphHtml(p, tag);
                section.body += area->vertical ? "<div class=\"vertical\">\n" + html + "</div>\n" : "<div>\n" + html + "</div>\n";
            } else if (const auto* table = std::get_if<OfficeTable>(&item)) {
                section.body += tableHtml(*table);
            } else if (const auto* picture = std::get_if<OfficePicture>(&item)) {
                // The number in the link is the list size after the push: the first picture is
                // image1.jpg. The packaging loop below has to count from 1 in the same order.
                pictures.push_back(picture->jpeg);
                section.body += "<div><img src=\"images/image" + number(static_cast<long long>(pictures.size())) +
                                ".jpg\" alt=\"\"/></div>\n";
            }
        }
    }
    // Reached only when there are no pages; the spine and the navigation list still need one
    // entry.
    if (sections.empty()) sections.push_back({"1", {}});
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // Sections without heading text are named by their place, the third one "3", so that each
        // navigation link has something to show.
        if (sections[i].title.empty()) sections[i].title = number(static_cast<long long>(i + 1));
        if (sections[i].body.empty()) sections[i].body = "<p></p>\n";
    }

    ZipPackage zip;
    // The EPUB container format wants this entry first in the archive, uncompressed and without a
    // line end.
    zip.add("mimetype", "application/epub+zip", true);
    // Reading systems find the book through this file, so the path in it must match the name under
    // which the package document is added at the end.
    zip.add("META-INF/container.xml",
            std::string(kXmlHead) +
                "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
                "</rootfiles></container>\n");
    zip.add("OEBPS/style.css", styleSheet(book.font));
    std::string manifest = "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>"
                           "<item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>";
    std::string spine, navigation;
    // The cover comes first in the spine, so the book opens with it, but it gets no entry in the
    // navigation list.
    if (!book.coverJpeg.empty()) {
        zip.add("OEBPS/images/cover.jpg", book.coverJpeg, true);
        zip.add("OEBPS/cover.xhtml", contentDocument({XmlEscaped(book.title),
                                                      "<div><img src=\"images/cover.jpg\" alt=\"" +
                                                          XmlEscaped(book.title) + "\"/></div>\n"}));
        manifest += "<item id=\"cover-image\" href=\"images/cover.jpg\" media-type=\"image/jpeg\" properties=\"cover-image\"/>"
                    "<item id=\"cover\" href=\"cover.xhtml\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"cover\"/>";
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string id = number(static_cast<long long>(i + 1));
        zip.add("OEBPS/images/image" + id + ".jpg", pictures[i], true);
        manifest += "<item id=\"image" + id + "\" href=\"images/image" + id + ".jpg\" media-type=\"image/jpeg\"/>";
    }
    // The order of the sections becomes the reading order. Their titles go into the list without
    // another escape, which would turn an ampersand into visible entity text.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::string id = number(static_cast<long long>(i + 1));
        zip.add("OEBPS/section" + id + ".xhtml", contentDocument(sections[i]));
        manifest += "<item id=\"section" + id + "\" href=\"section" + id + ".xhtml\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"section" + id + "\"/>";
        navigation += "<li><a href=\"section" + id + ".xhtml\">" + sections[i].title + "</a></li>";
    }
    // The navigation document is in the manifest with the nav property but not in the spine, so
    // readers do not meet it as a page of the book.
    zip.add("OEBPS/nav.xhtml",
            std::string(kXmlHead) +
                "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
                "xml:lang=\"ja\" lang=\"ja\">\n<head><meta charset=\"UTF-8\"/><title>" + XmlEscaped(book.title) +
                "</title></head>\n<body><nav epub:type=\"toc\" id=\"toc\"><h1>" + XmlEscaped(book.title) + "</h1><ol>" +
                navigation + "</ol></nav></body>\n</html>\n");
    // Comes after the loops because it needs the finished manifest and spine. The
    // unique-identifier attribute has to name the id of the dc:identifier element, and EPUB 3
    // requires the dcterms:modified entry. An empty author leaves out dc:creator.
    zip.add("OEBPS/content.opf",
            std::string(kXmlHead) +
                "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"bookid\" xml:lang=\"ja\">"
                "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:identifier id=\"bookid\">" +
                XmlEscaped(book.identifier) + "</dc:identifier><dc:title>" + XmlEscaped(book.title) +
                "</dc:title>" + (book.author.empty() ? "" : "<dc:creator>" + XmlEscaped(book.author) + "</dc:creator>") +
                "<dc:language>ja</dc:language><meta property=\"dcterms:modified\">" +
                XmlEscaped(book.modified) + "</meta></metadata><manifest>" + manifest + "</manifest><spine>" + spine +
                "</spine></package>\n");
    return zip.archive();
}

}  // namespace varnel::writers::office
