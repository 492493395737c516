// The recognition driver: when layout runs, the request block it builds, and
// which results take the counts over.
#include <gtest/gtest.h>

#include <array>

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

}  // namespace
}  // namespace varnel::recognition
