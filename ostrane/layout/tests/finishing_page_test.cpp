// Paragraph finishing and the alphabetic line pass on rendered pages: a
// title is a field of its own, and Latin lines keep their descenders and
// ascenders inside one line box each.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout_page.h"
#include "rendered_page.h"

namespace {

// The first line becomes the title when the page is rendered with --title; the body is dense in
// letters that reach below and above the line, which the line box test relies on.
constexpr const char* kEnglish =
    "Paragraph finishing\n"
    "Typography glyphs with descenders: gypsy jogging, quickly, happy puppy jumping. Every query about judging "
    "sloppy typing goes through the same layout, whose lines must keep the tails of g, j, p, q and y.\n"
    "A second paragraph follows the first: the layout must find its lines, keep them apart from the lines "
    "above and below, and read them in order, paying attention to the tall letters b, d, f, h, k and l.\n";

constexpr const char* kJapanese =
    "段落の試験\n"
    "この文書は、段落の分け方を確かめるために作られた見本です。題名の下に本文が続き、本文の行は題名より小さく組まれます。"
    "レイアウト解析は題名を本文から分けて、別の領域にしなければなりません。\n";

// Gathers the lines of the fields in field order. Each list is a ring whose head holds no line, so
// the walk starts behind the head and stops on coming back to it; a field without a list must not
// be passed in. The pointers refer to the layout's own records and are good only as long as those
// are.
std::vector<const FldLine*> linesOf(const std::vector<const Fld*>& fields) {
    std::vector<const FldLine*> lines;
    for (const Fld* f : fields)
        for (const FldLine* l = f->lines->next; l != f->lines; l = l->next) lines.push_back(l);
    return lines;
}

class FinishingPageTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the layouts below share the same
    // parameters.
    static void SetUpTestSuite() { probe_layout::initLayoutParameters(); }
};

TEST_F(FinishingPageTest, ATitleOverItsParagraphIsAFieldOfItsOwn) {
    struct Case {
        const char* name;
        const char* text;
        const char* options;
        std::int16_t language;
    };
    const Case cases[] = {
        {"english", kEnglish, "--kind english --title --columns 1", 1},
        {"japanese", kJapanese, "--title --columns 1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderedPage page = renderPage("finishing_pages", std::string("title_") + c.name, c.text, c.options);
        ASSERT_FALSE(page.chars.empty());
        probe_layout::PageOptions options;
        // The language has to be set before load, since the same options go to both load and
        // layout.
        options.language = c.language;
        probe_layout::LaidOutPage laidOut;
        ASSERT_TRUE(laidOut.load(page.tiff, options)) << laidOut.error();
        ASSERT_EQ(laidOut.layout(options), 1);
        const std::vector<const Fld*> fields = fieldsOf(laidOut.result());
        // A field holds title or body text, never both (a wide title may
        // come out as more than one field).
        std::vector<int> titleChars(fields.size()), bodyChars(fields.size());
        for (const CharBox& ch : page.chars) {
            const int field = fieldOf(ch, fields);
            // A character outside the fields gives a negative index, so the test must stop here
            // before the index is used below.
            ASSERT_GE(field, 0);
            // The condition picks one of the two vectors, and the increment then goes to that
            // vector's count for the field.
            ++(ch.line == 0 ? titleChars : bodyChars)[field];
        }
        // A field that took no character at all passes as well; what fails is one with both counts
        // above zero.
        for (std::size_t f = 0; f < fields.size(); ++f)
            EXPECT_TRUE(titleChars[f] == 0 || bodyChars[f] == 0) << "field " << f << " mixes title and body";
    }
}

TEST_F(FinishingPageTest, LatinLinesKeepTheirDescendersAndAscenders) {
    for (const char* spacing : {"1.0", "1.15"}) {
        SCOPED_TRACE(spacing);
        // The spacing is part of the page's name, which keeps the two renderings apart.
        const RenderedPage page = renderPage("finishing_pages", std::string("descenders_") + spacing, kEnglish,
                                             std::string("--kind english --columns 1 --line-spacing ") + spacing);
        ASSERT_FALSE(page.chars.empty());
        probe_layout::PageOptions options;
        options.language = 1;
        probe_layout::LaidOutPage laidOut;
        ASSERT_TRUE(laidOut.load(page.tiff, options)) << laidOut.error();
        ASSERT_EQ(laidOut.layout(options), 1);
        // The vector of fields is a temporary, but the lines it led to stay valid while laidOut
        // lives.
        const std::vector<const FldLine*> lines = linesOf(fieldsOf(laidOut.result()));
        int cut = 0;
        for (const CharBox& ch : page.chars) {
            bool inside = false;
            // One single line box must hold the whole character, with a pixel of slack on each
            // side. A glyph whose tail falls into the next line's box counts as cut, even if the
            // two boxes together cover it.
            for (const FldLine* l : lines)
                inside = inside || (ch.left >= l->left - 1 && ch.right <= l->right + 1 && ch.top >= l->top - 1 &&
                                    ch.bottom <= l->bottom + 1);
            if (!inside) ++cut;
        }
        EXPECT_EQ(cut, 0) << "characters cut by a line box, of " << page.chars.size();
        // With room between the rows, one line box per rendered line.
        if (std::string(spacing) == "1.0") continue;
        // Rendered lines are numbered from 0, so the highest number plus one is their count.
        // Comparing for equality catches both a line split in two and two lines run together.
        int renderedLines = 0;
        for (const CharBox& ch : page.chars) renderedLines = std::max(renderedLines, ch.line + 1);
        EXPECT_EQ(lines.size(), static_cast<std::size_t>(renderedLines));
    }
}

}  // namespace
