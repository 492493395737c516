// Word, PowerPoint, XPS and EPUB3 saves of recognised pages, read back by
// independent readers: unzip and xmllint for every package part,
// python-docx for the Word document's paragraphs and table, LibreOffice
// (to PDF, then pdftotext) for the Word document and the presentation,
// mutool for XPS and epubcheck for the book.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "base/save_formats.h"
#include "document/stored_bytes.h"
#include "output/office_packages.h"
#include "output/saved_pages.h"  // for kPageBackground
#include "output/tests/save_fixture.h"

namespace varnel::writers::testing {
namespace {

namespace fs = std::filesystem;

// The fixture page's text in reading order, without white space.
constexpr char kPageText[] = "ABC,D日本語xy\"z1,5";

// The shell's "command -v" ends with status 0 only when it finds the tool. Tests use this to skip
// a check by an optional reader instead of failing on a machine without it.
bool have(const char* tool) {
    int status = 0;
    run(std::string("command -v ") + tool + " >/dev/null", status);
    return status == 0;
}

// Drops blanks and breaks so that a reader's own line wrapping does not count. The form feed is in
// the list because pdftotext ends each page with one. These bytes never occur inside a longer
// UTF-8 sequence, so Japanese text stays whole; a no-break space is not removed.
std::string squeezed(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\f' || c == '\r' || c == '\t'; });
    return text;
}

// unzip -t, then xmllint on every XML part; the failures' output.
std::string packageFaults(const std::string& path, const std::string& folder) {
    int status = 0;
    // The archive test runs first, and its output is returned at once when it fails: unpacking a
    // broken archive would only bury the cause under later errors.
    std::string log = run("unzip -tq '" + path + "' 2>&1", status);
    if (status != 0) return log;
    fs::create_directories(folder);
    // With -o the tool overwrites without asking; a prompt would leave the test waiting.
    run("unzip -qo '" + path + "' -d '" + folder + "' 2>&1", status);
    std::string faults;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        // Besides plain XML these are the relationship parts, the book's package file and pages,
        // and the page, document and sequence parts of XPS. Other files, such as pictures or the
        // style sheet, are not XML and would fail xmllint.
        if (!entry.is_regular_file() ||
            (ext != ".xml" && ext != ".rels" && ext != ".xhtml" && ext != ".opf" && ext != ".fpage" &&
             ext != ".fdoc" && ext != ".fdseq"))
            continue;
        const std::string out = run("xmllint --noout '" + entry.path().string() + "' 2>&1", status);
        if (status != 0) faults += out;
    }
    // Empty when each part parsed, so callers compare the result with "" and a failure prints the
    // complaints themselves.
    return faults;
}

// Converts the file with LibreOffice and returns the text of the PDF without white space. The PDF
// is named after the input's stem, so two inputs with the same stem need different folders.
std::string officePdfText(const std::string& file, const std::string& folder) {
    int status = 0;
    const std::string log = run("soffice -env:UserInstallation=file://" + folder + "/profile --headless --convert-to pdf"
                                " --outdir '" + folder + "' '" + file + "' 2>&1", status);
    const std::string pdf = folder + "/" + fs::path(file).stem().string() + ".pdf";
    // The log takes the place of the text, so the caller's comparison fails and shows why no PDF
    // was made.
    if (!fs::exists(pdf)) return "no PDF: " + log;
    return squeezed(run("pdftotext -layout '" + pdf + "' -", status));
}

// The pictures a file carries, as read_pictures.py decodes them.
std::string readPictures(const std::string& path) {
    // VARNEL_SOURCE_DIR has to be set, since a string cannot be built from a null pointer. Errors
    // of the script are merged into its output and so show up in the caller's comparison.
    int status = 0;
    return run("/usr/bin/python3 " + std::string(std::getenv("VARNEL_SOURCE_DIR")) +
                   "/varnel/output/tests/read_pictures.py '" + path + "' 2>&1",
               status);
}

// Saves the fixture's pages and hands back the path for the outside readers. Each call to save
// sets the layout, picture and ruled line options again, so a test that needs another value for
// one of them has to call SaveByFormat itself, as the whole-page test does.
class OfficeSaveTest : public SavedPagesTest {
protected:
    // layout: the layout of the package, which Word 2007 takes from the RTF
    // mode and the others from "RTFlayout" (1 keeps the page layout).
    std::string save(const std::string& name, int kind, int layout = 1) {
        // Both options are set, whichever of them the format reads, so a test passes one number
        // for any kind.
        host.options.rtfLayout = layout;
        host.options.rtfMode = layout;
        host.options.imageOutput = 1;
        host.options.ruledLines = 1;
        PageSelection list = allPages();
        const std::string path = out(name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function returning a string. The first host message, if there is one, explains the
        // failure.
        EXPECT_EQ(commands.SaveByFormat(path, kind, list, false, 0), 1) << (host.messages.empty() ? "" : host.messages.front());
        return path;
    }
};

TEST_F(OfficeSaveTest, EveryPackageIsAWellFormedZipOfWellFormedParts) {
    addFixturePage("scan.tif");
    for (const auto& [name, kind] : {std::pair{"page.docx", kKindWordXml}, std::pair{"page.pptx", kKindPowerPointXml},
                                     std::pair{"page.xps", kKindXps}, std::pair{"page.epub", kKindEpub}}) {
        SCOPED_TRACE(name);
        const std::string path = save(name, kind);
        // Each package is unpacked to a folder of its own; in a shared one, parts of an earlier
        // package would be checked again under the wrong name.
        EXPECT_EQ(packageFaults(path, out(std::string(name) + ".parts")), "");
    }
    // The message is only evaluated when the expectation fails, so front() is never called on an
    // empty list. The same holds for the similar lines further down.
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
}

TEST_F(OfficeSaveTest, WordDocumentHoldsTheParagraphsTheTableAndThePicture) {
    addFixturePage("scan.tif");
    // Layout 0 lets the text flow and 1 keeps the page layout; both have to give the same
    // paragraphs, table and picture count.
    for (int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        const std::string path = save("layout" + std::to_string(layout) + ".docx", kKindWordXml, layout);
        int status = 0;
        // The quoted 'EOF' stops the shell from expanding anything in the script. Python reads the
        // program from standard input, which leaves the document's path as argv[1]. Pictures are
        // counted both inline and anchored, since the layouts may place them either way.
        const std::string read = run("/usr/bin/python3 - '" + path + "' <<'EOF'\n"
                                     "import sys, docx\n"
                                     "d = docx.Document(sys.argv[1])\n"
                                     "print('|'.join(p.text for p in d.paragraphs if p.text))\n"
                                     "for t in d.tables:\n"
                                     "    print(len(t.rows), len(t.columns), ';'.join(c.text for r in t.rows for c in r.cells))\n"
                                     "print(len(d.inline_shapes) + len(d.element.body.findall('.//{http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing}anchor')))\n"
                                     "EOF", status);
        ASSERT_EQ(status, 0) << read;
        // Two paragraphs, then a table of 2 rows and 2 columns whose last cell is empty, hence the
        // closing semicolon, then one picture. The table's text is missing from the first line
        // because d.paragraphs lists only those directly in the body.
        EXPECT_EQ(read, "ABC,D|日本語\n2 2 x;y\"z;1,5;\n1\n");
        EXPECT_EQ(officePdfText(path, out("office" + std::to_string(layout))), kPageText);
    }
}

TEST_F(OfficeSaveTest, PresentationAndXpsShowThePageText) {
    addFixturePage("scan.tif");
    const std::string pptx = save("slides.pptx", kKindPowerPointXml);
    EXPECT_EQ(officePdfText(pptx, out("office")), kPageText);
    // The XPS file is saved before the tool is looked for, so the save itself is still tested
    // where mutool is absent.
    const std::string xps = save("page.xps", kKindXps);
    if (!have("mutool")) GTEST_SKIP() << "mutool (mupdf-tools) is not installed";
    int status = 0;
    // Warnings go to /dev/null, as they would otherwise be mixed into the text being compared.
    const std::string text = run("mutool draw -q -F txt -o - '" + xps + "' 2>/dev/null", status);
    ASSERT_EQ(status, 0) << text;
    EXPECT_EQ(squeezed(text), kPageText);
}

TEST_F(OfficeSaveTest, BookPassesEpubcheckAndHoldsThePageText) {
    addFixturePage("scan.tif");
    host.options.epubTitlePage = 1;
    const std::string path = save("book.epub", kKindEpub);
    // The mimetype comes first and uncompressed.
    const std::string bytes = readText(path);
    // A ZIP entry starts with a fixed header of 30 bytes, followed by its name and then its data.
    // The 8 letters of "mimetype" and the 20 of the media type make 28. They are adjacent and
    // readable only if the entry is first, is stored uncompressed and has no extra field.
    EXPECT_EQ(bytes.substr(30, 28), "mimetypeapplication/epub+zip");
    int status = 0;
    // Joins the text of the section files in name order. Readings in rt elements are left out, so
    // that only base text is compared, and the blanks and line breaks of the markup are removed.
    const std::string text = run("python3 - '" + path + "' <<'EOF'\n"
                                 "import sys, zipfile, xml.etree.ElementTree as E\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "ns = '{http://www.w3.org/1999/xhtml}'\n"
                                 "out = ''\n"
                                 "for n in sorted(x for x in z.namelist() if x.startswith('OEBPS/section')):\n"
                                 "    body = E.fromstring(z.read(n)).find(ns + 'body')\n"
                                 "    out += ''.join(t for e in body.iter() if e.tag != ns + 'rt' for t in [e.text or ''] )\n"
                                 "print(out.replace(' ', '').replace('\\n', ''))\n"
                                 "EOF", status);
    ASSERT_EQ(status, 0) << text;
    EXPECT_EQ(text, std::string(kPageText) + "\n");
    if (!have("epubcheck")) GTEST_SKIP() << "epubcheck is not installed";
    // The installed command's own path is handed to Java, so the file found there has to be one
    // that Java can open as a jar.
    const std::string log = run("java -jar \"$(command -v epubcheck)\" '" + path + "' 2>&1", status);
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

// The text size and line spacing the settings choose, read back as the
// reading system meets them: the rules of the book's style sheet that
// select the paragraphs and headings its sections hold.
TEST_F(OfficeSaveTest, BookTakesTheTextSizeAndLineSpacingOfTheSettings) {
    addFixturePage("scan.tif");
    // The first area is a heading, so the sections hold h2 and p elements.
    markFirstAreaAsHeading(1);
    // Settings of one book and the style they must lead to. With fixed false the size and pitch
    // are still filled in, to show that they are then ignored.
    struct Row {
        const char* name;
        bool fixed;
        int size, pitch;
        const char* styles;  // per element: its font size and line height ("-": not set)
    };
    // A paragraph gets a tenth of the size in em and a heading half as much again: 15 gives 1.5em
    // and 2.25em. Pitch 0, 1 and 2 mean line heights of 2, 1.5 and 1. Size 0 sets no font size but
    // still sets the line height.
    const Row rows[] = {
        {"sizes left to the reader", false, 20, 1, "h2 - -|p - -"},
        {"large, two lines", true, 20, 0, "h2 3em 2|p 2em 2"},
        {"middle, one and a half lines", true, 15, 1, "h2 2.25em 1.5|p 1.5em 1.5"},
        {"small, one line", true, 10, 2, "h2 1.5em 1|p 1em 1"},
        {"no size stored, one line", true, 0, 2, "h2 - 1|p - 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.settings.epubFont = {row.fixed, row.size, row.pitch};
        // The row's name is also the file name. The epubcheck run after the loop opens the
        // "middle" book by that name, so renaming the row means changing it there too.
        const std::string path = save(std::string(row.name) + ".epub", kKindEpub);
        int status = 0;
        // Collects which of p and h2 the sections really use, then reads the declarations for
        // those selectors out of the style sheet. A later rule replaces an earlier one for the
        // same property. Sorting puts h2 before p, the order of the expected strings.
        const std::string styles =
            run("python3 - '" + path + "' <<'EOF'\n"
                "import re, sys, zipfile, xml.etree.ElementTree as E\n"
                "z = zipfile.ZipFile(sys.argv[1])\n"
                "ns = '{http://www.w3.org/1999/xhtml}'\n"
                "tags = set()\n"
                "for n in z.namelist():\n"
                "    if n.startswith('OEBPS/section'):\n"
                "        tags |= {e.tag[len(ns):] for e in E.fromstring(z.read(n)).iter() if e.tag in (ns + 'p', ns + 'h2')}\n"
                "css = z.read('OEBPS/style.css').decode()\n"
                "found = {}\n"
                "for selectors, body in re.findall(r'([^{}]+)\\{([^}]*)\\}', css):\n"
                "    for tag in (s.strip() for s in selectors.split(',')):\n"
                "        for name, value in re.findall(r'([-a-z]+)\\s*:\\s*([^;]+)', body):\n"
                "            found.setdefault(tag, {})[name] = value.strip()\n"
                "print('|'.join(t + ' ' + found.get(t, {}).get('font-size', '-') + ' ' +\n"
                "               found.get(t, {}).get('line-height', '-') for t in sorted(tags)))\n"
                "EOF",
                status);
        ASSERT_EQ(status, 0) << styles;
        EXPECT_EQ(styles, std::string(row.styles) + "\n");
    }
    // The skip comes after the loop, so the styles of the five rows are compared even where
    // epubcheck is missing.
    if (!have("epubcheck")) GTEST_SKIP() << "epubcheck is not installed";
    int status = 0;
    const std::string log =
        run("java -jar \"$(command -v epubcheck)\" '" + out("middle, one and a half lines.epub") + "' 2>&1", status);
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

TEST_F(OfficeSaveTest, MarkupAndControlCharactersCannotBreakAnyPart) {
    // The page holds the five characters that XML reserves, then a bell character (0x07), which
    // XML 1.0 does not allow even in escaped form, then an opening brace, which has a meaning in
    // RTF.
    ResultBuilder r;
    r.line("<&\">'", 120, 110, 30);
    r.character(std::string(1, '\x07'), {300, 110, 329, 139});
    r.line("{b", 340, 110, 30);
    r.areaEnd(1);
    Fld* list = fields.list();
    // The area runs from (100, 100) to (900, 200) and so encloses both lines and the bell between
    // them.
    fields.add(list, 'd', 100, 100, 900, 200);
    addPageWithResult("scan.tif", r, list);
    // The title and author reach the book's own parts by another way than the page text, so they
    // carry markup and a control character too. The blank after \x01 ends the escape; a hex digit
    // there would be read as part of it.
    host.options.epubTitle = "<&\"\x01 title";
    host.options.epubAuthor = "a&b";
    for (const auto& [name, kind] : {std::pair{"odd.docx", kKindWordXml}, std::pair{"odd.pptx", kKindPowerPointXml},
                                     std::pair{"odd.xps", kKindXps}, std::pair{"odd.epub", kKindEpub}}) {
        SCOPED_TRACE(name);
        const std::string path = save(name, kind);
        EXPECT_EQ(packageFaults(path, out(std::string(name) + ".parts")), "");
    }
    // The bell is gone while the text on both sides of it is kept in full, so the control
    // character is dropped without taking its neighbours along.
    EXPECT_EQ(officePdfText(out("odd.docx"), out("office")), "<&\">'{b");
}

// LibreOffice shows every character of the HTML and XHTML pages, with and
// without the page layout: its text export (which leaves out what it lifts
// into frames) and the PDF of the page opened in its word processor both
// hold the whole page text, in reading order.
TEST_F(OfficeSaveTest, LibreOfficeShowsTheWholeWebPage) {
    addFixturePage("page.tif");
    const std::string folder = out("converted");
    // Returns the path of the converted file, or the log in its place. That is no readable path,
    // so the comparison that follows fails and prints the log.
    const auto convert = [&](const std::string& path, const std::string& options, const char* extension) {
        int status = 0;
        const std::string log = run("soffice -env:UserInstallation=file://" + folder + "/profile --headless " +
                                        options + " --outdir '" + folder + "' '" + path + "' 2>&1",
                                    status);
        const std::string converted = folder + "/" + fs::path(path).stem().string() + extension;
        return fs::exists(converted) ? converted : "no file: " + log;
    };
    // The empty cell's no-break space (UTF-8) is no text.
    const auto visible = [](std::string text) {
        // Each pass removes one two-byte no-break space and searches again from the start; the
        // text gets shorter every time, so the loop ends.
        for (std::size_t at = text.find("\xc2\xa0"); at != std::string::npos; at = text.find("\xc2\xa0"))
            text.erase(at, 2);
        return squeezed(text);
    };
    for (const int layout : {1, 0}) {
        for (const auto& [kind, name] : {std::pair{kKindHtml, "page"}, std::pair{kKindXhtml, "pagex"}}) {
            // The layout number and the "x" give the four pages different stems: page1, pagex1,
            // page0 and pagex0. They are converted into one folder, where equal stems would
            // overwrite each other's results.
            const std::string file = std::string(name) + std::to_string(layout) + ".htm";
            SCOPED_TRACE(file);
            const std::string path = save(file, kind, layout);
            const std::string text = convert(path, "--convert-to 'txt:Text (encoded):UTF8'", ".txt");
            // The text export starts with the three-byte UTF-8 mark EF BB BF, which is therefore
            // part of the expected text.
            EXPECT_EQ(visible(readText(text)), std::string("\xef\xbb\xbf") + kPageText) << text;
            // The input filter is named explicitly, because the choice of module decides how the
            // page is laid out and printed.
            const std::string pdf = convert(path, "--infilter='HTML (StarWriter)' --convert-to pdf", ".pdf");
            int status = 0;
            EXPECT_EQ(visible(run("pdftotext -raw '" + pdf + "' - 2>&1", status)), kPageText) << pdf;
            // The layout page as LibreOffice prints it, to be looked at.
            if (const char* shot = std::getenv("VARNEL_WEB_PAGE_SHOT"); shot != nullptr && layout == 1)
                run("pdftoppm -r 60 -png -singlefile '" + pdf + "' '" + shot + name + "'", status);
        }
    }
}

// The folder "gone" is never made, so no writer can create its file. Each must return 0, leave
// nothing behind and report exactly one message that holds the path.
TEST_F(OfficeSaveTest, ASaveIntoAMissingFolderFailsNamingThePath) {
    addFixturePage("scan.tif");
    for (int kind : {kKindWordXml, kKindPowerPointXml, kKindXps, kKindEpub}) {
        SCOPED_TRACE(kind);
        // Cleared for each kind, so that the count of one below belongs to this save alone.
        host.messages.clear();
        PageSelection list = allPages();
        const std::string path = out("gone/result");
        EXPECT_EQ(commands.SaveByFormat(path, kind, list, false, 0), 0);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].find(path), std::string::npos) << host.messages[0];
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST_F(OfficeSaveTest, ASaveIntoAReadOnlyFolderKeepsTheEarlierFile) {
    // The superuser may write in spite of the permissions, so the save would succeed and the test
    // would prove nothing.
    if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind the superuser";
    addFixturePage("scan.tif");
    const std::string path = out("kept.docx");
    document::testing::writeBytes(path, document::Bytes{'o', 'l', 'd'});
    // Without the write permission no file can be created, renamed or deleted in the folder,
    // though the old one can still be reached and read.
    fs::permissions(out(""), fs::perms::owner_read | fs::perms::owner_exec);
    PageSelection list = allPages();
    // EXPECT lets the test go on after a failure, so the line below gives the folder its
    // permissions back in either case.
    EXPECT_EQ(commands.SaveByFormat(path, kKindWordXml, list, false, 0), 0);
    fs::permissions(out(""), fs::perms::owner_all);
    // A failed save must not cost the user the earlier document: its three bytes are still there.
    EXPECT_EQ(readText(path), "old");
}

// No free reader of Ichitaro documents exists: the compound file is read
// by olefile and its streams by the layout the format has; the embedded
// bitmap of the figure is decoded by PIL.
TEST_F(OfficeSaveTest, IchitaroDocumentHoldsItsStreamsThePageTextAndTheFigure) {
    addFixturePage("scan.tif");
    host.settings.pictureDpi = 100;  // half the page's resolution
    const std::string path = save("page.jtd", kKindTaro);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    int status = 0;
    // The script walks the streams by offset. A text block is the 8-byte mark "TextV.01", a
    // big-endian count of UTF-16 codes and the text, so the text starts 12 bytes after the mark.
    // Frame has a 16-byte head with the frame count at 12, then records of 60 bytes. EmbeddingInfo
    // is little-endian, unlike the other two.
    const std::string read = run("/usr/bin/python3 - '" + path + "' <<'EOF'\n"
                                 "import sys, struct, olefile\n"
                                 "o = olefile.OleFileIO(sys.argv[1])\n"
                                 "print(sorted('/'.join(e) for e in o.listdir()))\n"
                                 "print(o.root.clsid)\n"
                                 "print(o.get_size('DocumentViewStyles'), o.get_size('Font'))\n"
                                 "d = o.openstream('LayoutBoxText').read()\n"
                                 "texts = []\n"
                                 "at = d.find(b'TextV.01')\n"
                                 "while at >= 0:\n"
                                 "    n = struct.unpack('>I', d[at + 8:at + 12])[0]\n"
                                 "    texts.append(d[at + 12:at + 12 + 2 * n].decode('utf-16-be', 'replace'))\n"
                                 "    at = d.find(b'TextV.01', at + 12)\n"
                                 "print(texts[0].replace('\\n', '|'))\n"
                                 "print(all(s in texts[1] for s in ('x', 'y\"z', '1,5')))\n"
                                 "f = o.openstream('Frame').read()\n"
                                 "print(struct.unpack('>I', f[12:16])[0], (len(f) - 16) // 60)\n"
                                 "print([struct.unpack('>H', f[16 + 60 * i + 8:16 + 60 * i + 10])[0] for i in range(3)])\n"
                                 "info = o.openstream('EmbedItems/EmbeddingInfo').read()\n"
                                 "print(len(info), struct.unpack('<III', info[16 + 0:16 + 12]), struct.unpack('<I', info[16 + 46:16 + 50])[0])\n"
                                 "print(len(o.openstream('EmbedFrame').read()))\n"
                                 "print(o.openstream(['EmbedItems', 'Embedding 1', '\\x03EmbeddedPress']).read()[:4])\n"
                                 "EOF", status);
    ASSERT_EQ(status, 0) << read;
    // "3 3" is the frame count in the head beside the one worked out from the stream's length;
    // they have to agree. The kinds "[2, 2, 1]" are the text and table frames followed by the
    // picture frame. The table's cells are only searched for, so the padding between them is free
    // to change.
    EXPECT_EQ(read,
              "['\\x04JSRV_SegmentInformation', 'DocumentText', 'DocumentViewStyles', 'EmbedFrame', "
              "'EmbedItems/Embedding 1/\\x03EmbeddedPress', 'EmbedItems/EmbeddingInfo', 'Font', 'Frame', 'LayoutBox', "
              "'LayoutBoxText']\n"
              "78597001-1D84-11CF-9713-0020AFD806F4\n"
              "1706 150\n"
              "ABC,D|日本語\n"
              "True\n"
              "3 3\n"
              "[2, 2, 1]\n"
              "142 (256, 3, 1) 3\n"
              "108\n"
              "b'DIB\\x00'\n");
    // The embedded bitmap is decoded as a picture, which shows that its header and pixels fit
    // together, and its size is that of the figure at half resolution.
    EXPECT_EQ(readPictures(path), "picture bmp 151x76\n");
}

// With the whole page asked for, the document's first frame shows the page
// image (its text painted out) and the figure gets no frame of its own.
TEST_F(OfficeSaveTest, IchitaroDocumentCanShowTheWholePageBehindItsFrames) {
    addFixturePage("scan.tif");
    // Half the page's 200 dpi. The page area is 999 x 799 pixels with both edges counted, and
    // halving rounds up, which gives the 500 x 400 checked below.
    host.settings.pictureDpi = 100;
    host.options.rtfLayout = 1;
    // Set here and saved through SaveByFormat directly, because the save helper would put
    // imageOutput back to 1.
    host.options.imageOutput = document::kPageBackground;
    PageSelection list = allPages();
    const std::string path = out("whole.jtd");
    ASSERT_EQ(commands.SaveByFormat(path, kKindTaro, list, false, 0), 1);
    int status = 0;
    const std::string read = run("/usr/bin/python3 - '" + path + "' <<'EOF'\n"
                                 "import sys, struct, olefile\n"
                                 "o = olefile.OleFileIO(sys.argv[1])\n"
                                 "f = o.openstream('Frame').read()\n"
                                 "print([struct.unpack('>H', f[16 + 60 * i + 8:16 + 60 * i + 10])[0] for i in range((len(f) - 16) // 60)])\n"
                                 "EOF", status);
    // Kind 1, the picture frame, now comes first and so lies ahead of the text and table frames.
    // There are still three frames, because the page picture takes the place of the figure's own.
    EXPECT_EQ(read, "[1, 2, 2]\n");
    // The page (1, 1)-(999, 799) at half its resolution.
    EXPECT_EQ(readPictures(path), "picture bmp 500x400\n");
}

// A spread of two text columns with a wide empty band between them: with
// the split it becomes two pages of the document, each frame placed from
// its half's left edge, in the order the split asks; without, one page.
TEST_F(OfficeSaveTest, IchitaroSpreadIsSavedAsTwoHalves) {
    addSpreadPage();
    // A left edge is pixels x 2540 / 200: the left frame at 100 pixels gives 1270 and the right
    // one at 600 gives 7620. With the split the right half starts at 500, so its frame is again
    // 100 pixels in and also gives 1270.
    const struct {
        int split;
        const char* read;
    } cases[] = {
        // Texts in document order, then each frame's left edge (1/100 mm at 200 dpi).
        {0, "左頁|右頁 1270,7620\n"},
        {1, "左頁|右頁 1270,1270\n"},  // the gutter at 500: the right frame 100 pixels into its half
        {2, "右頁|左頁 1270,1270\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.split);
        // 0 keeps the spread as one page, 1 puts the left half first and 2 the right half, the
        // order of a book read from right to left.
        host.options.spreadSplit = c.split;
        const std::string path = save("spread" + std::to_string(c.split) + ".jtd", kKindTaro);
        int status = 0;
        // The left edge is a big-endian number at offset 26 of each 60-byte frame record. The
        // texts are stripped because their blocks carry line ends that do not matter here.
        const std::string read = run("/usr/bin/python3 - '" + path + "' <<'EOF'\n"
                                     "import sys, struct, olefile\n"
                                     "o = olefile.OleFileIO(sys.argv[1])\n"
                                     "d = o.openstream('LayoutBoxText').read()\n"
                                     "texts = []\n"
                                     "at = d.find(b'TextV.01')\n"
                                     "while at >= 0:\n"
                                     "    n = struct.unpack('>I', d[at + 8:at + 12])[0]\n"
                                     "    texts.append(d[at + 12:at + 12 + 2 * n].decode('utf-16-be').strip())\n"
                                     "    at = d.find(b'TextV.01', at + 12)\n"
                                     "f = o.openstream('Frame').read()\n"
                                     "lefts = [struct.unpack('>I', f[16 + 60 * i + 26:16 + 60 * i + 30])[0] for i in range((len(f) - 16) // 60)]\n"
                                     "print('|'.join(texts), ','.join(map(str, lefts)))\n"
                                     "EOF", status);
        EXPECT_EQ(read, c.read);
    }
}

// The spread in the layout-keeping packages: with the split, LibreOffice
// prints each half on a page of its own, in the order the split asks;
// without it one page holds both.
TEST_F(OfficeSaveTest, PackageSpreadIsSavedAsTwoHalves) {
    addSpreadPage();
    const struct {
        int kind, split, layout;
        const char* pages;
    } cases[] = {
        {kKindWordXml, 0, 1, "左頁右頁"},
        {kKindWordXml, 1, 1, "左頁|右頁"},
        {kKindWordXml, 2, 1, "右頁|左頁"},
        {kKindPowerPointXml, 2, 1, "右頁|左頁"},
    };
    // Numbers the files, since the converted PDFs land in one folder and three of the four cases
    // are Word documents; with equal names a failed conversion could pass on the PDF of an earlier
    // case.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " split " + std::to_string(c.split) + " layout " + std::to_string(c.layout));
        host.options.spreadSplit = c.split;
        const std::string name = "spread" + std::to_string(++n) + (c.kind == kKindWordXml ? ".docx" : ".pptx");
        const std::string path = save(name, c.kind, c.layout);
        const std::string folder = out("office");
        int status = 0;
        const std::string log = run("soffice -env:UserInstallation=file://" + folder + "/profile --headless "
                                    "--convert-to pdf --outdir '" + folder + "' '" + path + "' 2>&1", status);
        // The pages' texts without blanks, parted by "|".
        const std::string text = run("pdftotext '" + folder + "/" + fs::path(path).stem().string() +
                                         ".pdf' - | tr -d ' \\n' | sed 's/\\f$//' | tr '\\f' '|'",
                                     status);
        // Each form feed of pdftotext ends a page. The last one is cut off and the others become
        // "|", so one bar means two pages, and a text without a bar means that both halves share a
        // page.
        EXPECT_EQ(text, c.pages) << log;
    }
}

// A reading over two kanji: ruby in Word and the book, the reading in
// brackets after its base in the presentation and XPS.
TEST(OfficeRubyTest, AReadingLineBecomesRubyOfTheLineBelow) {
    ResultBuilder r;
    r.line("かんじ", 104, 80, 16);
    // The last record at this point is the boundary that closed the reading's line. Its colour is
    // what marks the line as a reading, so this has to run before the next line is added.
    r.records.back().letterColor = kRubyLineBoundaryColor;
    // The base line lies below the reading, is larger and spans it from side to side: 100 to the
    // left against 104.
    r.line("漢字", 100, 100, 30);
    r.areaEnd(1);
    // The page is put together by hand, without a store or a save command, so that the collecting
    // step and the three package builders can be tested on their own.
    rtf::RtfPage page;
    page.text.records = r.records;
    page.text.rects = r.rects;
    page.dpi = 144;
    page.width = 1000;
    page.height = 1400;
    // Has to come after the records and rectangles are in place and before collecting, which
    // expects the text in the form a stored page has.
    readAsStored(page.text);
    const office::OfficePage collected = office::CollectOfficePage(page, {}, office::OfficeOptions{});
    // These size checks stop the test before front() or an index reaches into an empty list.
    ASSERT_EQ(collected.items.size(), 1u);
    const auto& area = std::get<office::OfficeTextArea>(collected.items.front());
    ASSERT_EQ(area.paragraphs.size(), 1u);
    // One paragraph with one run: the reading has not become a line of its own but travels with
    // the kanji it belongs to, which is what lets each builder choose how to show it.
    ASSERT_EQ(area.paragraphs[0].runs.size(), 1u);
    EXPECT_EQ(area.paragraphs[0].runs[0].text, u"漢字");
    EXPECT_EQ(area.paragraphs[0].runs[0].reading, u"かんじ");

    document::testing::ScratchFolder folder;
    // Writes the package's bytes to a file and returns one part of it as text; unzip -p prints the
    // part without unpacking anything to disk.
    const auto part = [&folder](const std::string& bytes, const char* name, const char* inside) {
        const std::string path = folder.file(name);
        document::testing::writeBytes(path, document::Bytes(bytes.begin(), bytes.end()));
        int status = 0;
        return run("unzip -p '" + path + "' '" + inside + "'", status);
    };
    // The same collected page goes to the three builders, so the differences checked below come
    // from the builders alone.
    const std::vector<office::OfficePage> pages{collected};
    const std::string docx = part(office::BuildDocx(pages, {}, {}, "t"), "r.docx", "word/document.xml");
    // Word counts w:sz in half points, so the value 10 makes the reading 5 points high.
    EXPECT_NE(docx.find("<w:rt><w:r><w:rPr><w:sz w:val=\"10\"/></w:rPr><w:t xml:space=\"preserve\">かんじ</w:t>"),
              std::string::npos) << docx;
    office::BookInfo book;
    book.title = "t";
    const std::string epub = part(office::BuildEpub(pages, book), "r.epub", "OEBPS/section1.xhtml");
    EXPECT_NE(epub.find("<ruby>漢字<rt>かんじ</rt></ruby>"), std::string::npos) << epub;
    const std::string pptx = part(office::BuildPptx(pages, {}, "t"), "r.pptx", "ppt/slides/slide1.xml");
    // The brackets are the full-width ones of Japanese text, and base and reading stay together in
    // a single text element.
    EXPECT_NE(pptx.find("<a:t>漢字（かんじ）</a:t>"), std::string::npos) << pptx;
}

}  // namespace
}  // namespace varnel::writers::testing
