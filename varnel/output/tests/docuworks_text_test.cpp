// The page OCR text for DocuWorks: Shift-JIS lines ended by CR LF, one
// rectangle per line with characters, from page text files written as the
// text document writes them.
#include <gtest/gtest.h>

#include <array>

#include "document/tests/document_fixture.h"
#include "document/text_page_file.h"
#include "output/docuworks_text.h"
#include "output/tests/save_fixture.h"

namespace varnel::writers::testing {
namespace {

using document::TextPageContent;

// A line boundary naming its first and last rectangles.
TextChar boundary(int first, int last) {
    TextChar r{};
    r.codeByte = kTextLineBoundary;
    r.rectIndex = static_cast<std::int16_t>(first);
    // The last rectangle's number is split over two byte fields, low byte first: 9 gives userByte
    // 9 and markByte 0, while 300 would give 44 and 1.
    r.userByte = static_cast<std::uint8_t>(last & 0xFF);
    r.markByte = static_cast<std::uint8_t>(last >> 8);
    return r;
}

// Takes one Shift-JIS character of one or two bytes. Two bytes fill leadByte and codeByte; a
// single byte leaves leadByte at 0. The string must not be empty, because back() needs a
// character. Rectangle 0 stands for a typed character that has no place of its own.
TextChar letter(const std::string& sjisBytes, int rect) {
    TextChar r{};
    if (sjisBytes.size() == 2) r.leadByte = static_cast<std::uint8_t>(sjisBytes[0]);
    r.codeByte = static_cast<std::uint8_t>(sjisBytes.back());
    r.rectIndex = static_cast<std::int16_t>(rect);
    return r;
}

// Control marks keep rectIndex 0, so they name no place on the page, just as typed letters do.
TextChar control(std::uint8_t code) {
    TextChar r{};
    r.codeByte = code;
    return r;
}

TEST(DocuWorksTextTest, LinesAndTheirRectanglesFollowTheRecords) {
    // Entry 0 is the empty rectangle, so real ones count from 1. Entries 1 and 2 together span
    // (10, 20)-(69, 51): the smaller left and top, the larger right and bottom. Entry 3 has equal
    // left and right edges, for the row about a line one pixel wide.
    const std::vector<TextRect> rects{{0, 0, 0, 0}, {10, 20, 39, 49}, {40, 22, 69, 51}, {100, 5, 100, 30}};
    const std::string ni = sjis("日"), hon = sjis("本");
    // A row lists the records of one page, the text they must give and one rectangle for each line
    // closed by a boundary. Text after the last boundary still counts as text but gets no
    // rectangle.
    const struct {
        const char* name;
        std::vector<TextChar> records;
        std::string text;
        std::vector<TextRect> lines;
    } rows[] = {
        {"placed characters span their line",
         {letter(ni, 1), letter(hon, 2), boundary(1, 2), control(kTextAreaEnd)},
         ni + hon + "\r\n", {{10, 20, 69, 51}}},
        {"typed characters take the boundary's first and last rectangles",
         {letter("a", 0), letter("b", 0), boundary(1, 2)}, "ab\r\n", {{10, 20, 69, 51}}},
        {"typed characters of an unknown line", {letter("a", 0), boundary(0, 2)}, "a\r\n", {{0, 0, 1, 1}}},
        {"a boundary out of range", {letter("a", 0), boundary(1, 9)}, "a\r\n", {{0, 0, 1, 1}}},
        {"a boundary without characters adds nothing",
         {boundary(1, 2), letter("x", 1), boundary(1, 1)}, "x\r\n", {{10, 20, 39, 49}}},
        {"characters after the last boundary", {letter("x", 1), boundary(1, 1), letter("y", 2)}, "x\r\ny",
         {{10, 20, 39, 49}}},
        {"a line one pixel wide gets a width", {letter("l", 3), boundary(3, 3)}, "l\r\n", {{100, 5, 101, 30}}},
        {"tabs, line feeds and area ends are left out",
         {letter("a", 1), control(kTextTab), control(kTextLineFeed), letter("b", 2), control(kTextAreaEnd),
          boundary(1, 2)},
         "ab\r\n", {{10, 20, 69, 51}}},
        {"another engine's letter by its rectangle", {letter("A", -2), boundary(2, 2)}, "A\r\n", {{40, 22, 69, 51}}},
        // Its Western byte is no Shift-JIS character: written as is, it would
        // swallow the line's CR as the second byte of one.
        {"another engine's accented letter that Shift-JIS cannot hold",
         {letter("\xE9", -2), letter(sjis("日"), 1), boundary(2, 1)}, "?" + ni + "\r\n", {{10, 20, 69, 51}}},
        {"half-width katakana stay single bytes", {letter(sjis("ｱ"), 1), boundary(1, 1)}, sjis("ｱ") + "\r\n",
         {{10, 20, 39, 49}}},
    };
    document::testing::ScratchFolder folder;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TextPageContent page;
        page.rects = rects;
        page.records = row.records;
        const std::string path = folder.file("page.txt");
        document::testing::writeBytes(path, document::encodeTextPage(page));
        // A new builder for each row, so that no text or rectangles of the row before can show up
        // in the result.
        COcrResultParserForXDW builder;
        // The return value counts bytes, not characters: the two kanji of the first row take two
        // bytes each and CR LF two more, which makes 6.
        EXPECT_EQ(builder.MakeOcrText(path), static_cast<int>(row.text.size()));
        EXPECT_EQ(builder.ocrText(), row.text);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(builder.lineRects().size(), row.lines.size());
        for (std::size_t i = 0; i < row.lines.size(); ++i) {
            const TextRect& got = builder.lineRects()[i];
            const TextRect& want = row.lines[i];
            // The extra parentheses keep the commas inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ((std::array{got.left, got.top, got.right, got.bottom}),
                      (std::array{want.left, want.top, want.right, want.bottom}));
        }
    }
}

TEST(DocuWorksTextTest, AFailedPageKeepsTheTextBuiltBeforeAndRectanglesMove) {
    document::testing::ScratchFolder folder;
    TextPageContent page;
    page.rects = {{0, 0, 0, 0}, {10, 20, 39, 49}};
    page.records = {letter("a", 1), boundary(1, 1)};
    const std::string path = folder.file("page.txt");
    document::testing::writeBytes(path, document::encodeTextPage(page));
    COcrResultParserForXDW builder;
    // Three bytes: the letter, CR and LF.
    ASSERT_EQ(builder.MakeOcrText(path), 3);
    // The first argument moves rectangles sideways, the second up or down: left 10 becomes 15, top
    // 20 becomes 10 and bottom 49 becomes 39.
    builder.OffsetRects(5, -10);
    EXPECT_EQ(builder.lineRects().front().left, 15);
    EXPECT_EQ(builder.lineRects().front().top, 10);
    EXPECT_EQ(builder.lineRects().front().bottom, 39);
    // A missing or truncated file, and a page of control marks only.
    TextPageContent controls;
    // The rectangles are those of the good page, and the boundary below names a valid one, so the
    // lack of characters is what makes this page yield nothing.
    controls.rects = page.rects;
    controls.records = {control(kTextTab), boundary(1, 1)};
    document::testing::writeBytes(folder.file("controls.txt"), document::encodeTextPage(controls));
    document::testing::writeBytes(folder.file("short.txt"), document::Bytes{1, 2, 3});
    // The same builder goes through the three names, so the text and the single rectangle of the
    // good page have to survive each failure in turn.
    for (const char* name : {"missing.txt", "short.txt", "controls.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(builder.MakeOcrText(folder.file(name)), 0);
        EXPECT_EQ(builder.ocrText(), "a\r\n");
        EXPECT_EQ(builder.lineRects().size(), 1u);
    }
}

}  // namespace
}  // namespace varnel::writers::testing
