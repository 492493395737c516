// A scanned English page laid out with Japanese and with English (alphabetic)
// attributes. Its second line has a double space before its last words,
// which reach far into the right margin: the white gap chained down that
// margin runs through them, and they must still stay in their line and
// paragraph instead of becoming a field read after all the text.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout_page.h"
#include "rendered_page.h"

namespace {

struct LanguageCase {
    const char* name;
    std::int16_t language;
};
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class AlphabeticPageTest : public ::testing::TestWithParam<LanguageCase> {
protected:
    static void SetUpTestSuite() { probe_layout::initLayoutParameters(); }
};

std::vector<const FldLine*> linesOf(const Fld& field) {
    std::vector<const FldLine*> lines;
    if (field.lines == nullptr) return lines;
    for (const FldLine* l = field.lines->next; l != field.lines; l = l->next) lines.push_back(l);
    return lines;
}

TEST_P(AlphabeticPageTest, lineReachingIntoTheMarginStaysInItsParagraph) {
    const std::string shared = testEnv("VARNEL_SHARED_DIR");
    ASSERT_FALSE(shared.empty()) << "run through ctest";
    probe_layout::PageOptions options;
    options.language = GetParam().language;
    probe_layout::LaidOutPage laidOut;
    ASSERT_TRUE(laidOut.load(shared + "/data/pages/phototest.tif", options)) << laidOut.error();
    ASSERT_EQ(laidOut.layout(options), 1);

    // A field per paragraph at most (two), never one for the line's end.
    const std::vector<const Fld*> fields = fieldsOf(laidOut.result());
    ASSERT_FALSE(fields.empty());
    ASSERT_LE(fields.size(), 2u);
    std::vector<const FldLine*> lines;
    for (const Fld* f : fields) {
        for (const FldLine* l : linesOf(*f)) lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), 8u) << "one line box per text line";
    // The second line ("ocr code and see if it works on  all types") in one
    // box, from the left margin to the end of "types", the page's rightmost ink.
    const FldLine& second = *lines[1];
    for (const FldLine* l : lines) EXPECT_LE(l->right, second.right);
    EXPECT_LT(second.left, laidOut.image().width / 10);
    EXPECT_GT(second.right, laidOut.image().width * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Languages, AlphabeticPageTest,
                         ::testing::Values(LanguageCase{"Japanese", 0}, LanguageCase{"English", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
