// The recognition driver: when layout runs, the request block it builds, and
// which results take the counts over.
#include <gtest/gtest.h>

#include <array>

#include "document/page_results.h"  // for kCharsetJapanese
#include "document/text_records.h"  // for ConvertTextRecordsToWide
#include "fld.h"
#include "recognition/recognize.h"
#include "recognition/tests/recognition_fixture.h"

namespace varnel::recognition {
namespace {

using testing::ScriptedLibrary;

TEST(NeedsLayout, FollowsTheLaidOutFlagsOfTheList) {
    Fld head{}, a{}, b{};
    struct Row {
        const char* name;
        const Fld* list;
        bool expected;
        void (*build)(Fld&, Fld&, Fld&);
    };
    const Row rows[] = {
        {"no list", nullptr, true, [](Fld&, Fld&, Fld&) {}},
        {"a head without links", &head, true, [](Fld& h, Fld&, Fld&) { h.next = h.prev = nullptr; }},
        {"a head alone is not laid out", &head, false, [](Fld& h, Fld&, Fld&) { h.next = h.prev = &h; }},
        {"all laid out", &head, false,
         [](Fld& h, Fld& x, Fld& y) {
             h.next = &x, x.next = &y, y.next = &h;
             x.laidOut = y.laidOut = 1;
         }},
        {"one still to lay out", &head, true,
         [](Fld& h, Fld& x, Fld& y) {
             h.next = &x, x.next = &y, y.next = &h;
             x.laidOut = 1, y.laidOut = 0;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.build(head, a, b);
        EXPECT_EQ(NeedsLayout(row.list), row.expected);
    }
}

class DriverTest : public ::testing::Test {
protected:
    DriverTest() : driver(library) { buffers.attach(page); }
    ScriptedLibrary library;
    CRecognize driver;
    PageResultBuffers buffers;
    RecgPageInfo page;
    PageRunOptions options;
};

TEST_F(DriverTest, ResultsMapToRecordsAddedOrTheirCodes) {
    struct Row {
        const char* name;
        int libraryResult;
        int expected;
        std::int16_t countAfter;
    };
    const Row rows[] = {
        {"success: records added", kRecgSuccess, 4, 4},
        {"stopped", kRecgStopped, kPageRunStopped, 0},
        {"too large", kRecgTooLarge, kPageRunTooLarge, 0},
        {"other failure", -7, kPageRunFailed, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        buffers.attach(page);
        library.runs = {{row.libraryResult, 3}};
        EXPECT_EQ(driver.RecognizePage(page, options), row.expected);
        // A failed run leaves the counts as they were.
        EXPECT_EQ(page.nText, row.countAfter);
    }
}

TEST_F(DriverTest, RequestBlockCarriesTheCapacitiesAndOptions) {
    const char symbols[] = "\x81\x49\x81\x94\x81\x93";
    page.halfWidth = 1;
    page.halfWidthCount = 3;
    page.halfWidthSymbols = symbols;
    page.engineLevel = 11;
    page.slantRecog = 1;
    page.lowQuality = 1;
    options.englishEngine = 1;
    options.noRepaint = 1;
    library.runs = {{0, 2}};
    ASSERT_EQ(driver.RecognizePage(page, options), 3);
    ASSERT_EQ(library.seen.size(), 1u);
    const ScriptedLibrary::Seen& s = library.seen[0];
    EXPECT_EQ(s.recordCapacity, kRecognitionCapacity);
    EXPECT_EQ(s.rectCapacity, kRecognitionCapacity);
    EXPECT_EQ(s.halfWidthOn, 1);
    EXPECT_EQ(s.halfWidthListBytes, 6);  // three double-byte symbols
    EXPECT_EQ(s.halfWidthList, std::string(symbols, 6));
    EXPECT_EQ(s.statusDisplay, 1);
    EXPECT_EQ(s.engineKind, 9);
    EXPECT_EQ(s.englishForced, 1);
    EXPECT_FALSE(s.confidences);
    EXPECT_EQ(library.engineKind, 11);
    // The page's switches reach the engines before they read.
    EXPECT_EQ(library.oblique, 1);
    EXPECT_EQ(library.lowQuality, 1);
}

// A second run with the same request appends behind the first and reports
// only what it added.
TEST_F(DriverTest, ASecondRunAppendsAndReportsTheDifference) {
    library.runs = {{0, 2}, {0, 4}};
    ASSERT_EQ(driver.RecognizePage(page, options), 3);
    EXPECT_EQ(driver.RecognizePage(page, options), 5);
    EXPECT_EQ(page.nText, 8);
    EXPECT_EQ(library.seen[1].recordCountIn, 3);
}

// A vertical page laid out with its ruled lines is read again without them,
// and the reading that reads more as Japanese stays with its layout; other
// pages are read once.
TEST_F(DriverTest, AVerticalRuledPageKeepsTheReadingThatReadsMoreAsJapanese) {
    const std::vector<std::uint8_t> rules(14, 1);  // one ruled line's record
    // The first 60 characters of the two readings of a rendered page of old
    // vertical print in two framed tiers with a rule beside every second
    // column: laid out without its rules (11.5 % character error on the
    // page), and with them (72 %: the frame taken for a table, the columns
    // read out of order).
    const std::u16string prose = u"夏の間だけ、冬の市場は若い職人を育てている。雨の日でも、森の研究所は昔の姿を今に残す。有の流れを見ながら、港の朝市は静か";
    const std::u16string noise = u"夏の間だけ、冬の市場は若い職人を育てて台は静かに人を迎える。毎週土曜日には、川し┠よくにんいる。雨の日でも、森の研究所は";
    struct Row {
        const char* name;
        std::uint8_t direction;
        bool ruled;
        std::vector<ScriptedLibrary::Run> runs;
        std::u16string kept;
        int readings;
        bool keptLayoutRuled;
    };
    const Row rows[] = {
        {"the ruled reading is worse: the plain one stays", kDirectionMeasuredVertical, true,
         {{0, 0, noise}, {0, 0, prose}}, prose, 2, false},
        {"the ruled reading is better: it is read again with its rules", kDirectionVertical, true,
         {{0, 0, prose}, {0, 0, noise}, {0, 0, prose}}, prose, 3, true},
        {"a horizontal page is read once", kDirectionMeasuredHorizontal, true, {{0, 0, noise}}, noise, 1, true},
        {"a page without ruled lines is read once", kDirectionVertical, false, {{0, 0, noise}}, noise, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedLibrary scripted;
        CRecognize reader(scripted);
        scripted.layoutDirection = row.direction;
        if (row.ruled) scripted.lines = rules;
        scripted.runs.assign(row.runs.begin(), row.runs.end());
        Fld* areas = nullptr;
        page.ppFields = &areas;
        buffers.attach(page);
        const int count = reader.RecognizePage(page, options);
        ASSERT_GT(count, 0);
        EXPECT_EQ(scripted.recgCalls, row.readings);
        EXPECT_EQ(scripted.layoutCalls, row.readings);
        // The page's records and the last layout are the kept reading's.
        std::u16string text;
        {
            const LockedPageResults results(page);
            document::ConvertTextRecordsToWide(results.text().first(static_cast<std::size_t>(page.nText)), 0,
                                               page.nText - 1, text, document::kCharsetJapanese, true, false);
        }
        EXPECT_TRUE(text == row.kept);
        EXPECT_EQ(count, page.nText);
        EXPECT_EQ(scripted.linesSeen.back().empty(), !row.keptLayoutRuled);
        // The page keeps the ruled lines it had.
        EXPECT_EQ(scripted.lines.empty(), !row.ruled);
        ASSERT_NE(areas, nullptr);
    }
}

// Areas the user drew are never laid out again.
TEST_F(DriverTest, APageWithItsOwnAreasIsReadOnce) {
    library.layoutDirection = kDirectionVertical;
    library.lines.assign(14, 1);
    Fld head{}, area{};
    head.next = head.prev = &area;
    area.next = area.prev = &head;
    area.attr.direction = kDirectionVertical;
    area.laidOut = 0;
    Fld* areas = &head;
    page.ppFields = &areas;
    library.runs = {{0, 3}};
    EXPECT_EQ(driver.RecognizePage(page, options), 4);
    EXPECT_EQ(library.recgCalls, 1);
    EXPECT_EQ(areas, &head);
}

}  // namespace
}  // namespace varnel::recognition
