// The recognise routine over a real page store and text document, with the
// recognition library scripted.
#include <gtest/gtest.h>

#include "fld.h"
#include "pemblor.h"  // for the engines' kind flags
#include "recognition/recognize.h"
#include "recognition/store_page_source.h"
#include "recognition/tests/recognition_fixture.h"

namespace varnel::recognition {
namespace {

using testing::PagesWithDocument;
using testing::RecordingHost;
using testing::ScriptedLibrary;

// Runs the recognise and layout routine over a page store and a text document, with the library's
// behaviour scripted. A test sets the library's runs, each a result code and a number of
// characters, and the host's answers and settings; it then starts the routine and compares its
// result with the stored text, the page status, the host's records and the library's call counts.
// A page without text reads back as "-". Counters and records last for the whole test unless it
// resets them.
class RecognizePagesTest : public ::testing::Test {
protected:
    // Members are built in the order of their declaration below, not of this list: library and
    // host come before the objects that take them, and routine is last. The store holds pageCount
    // pages from the start, with their ids in world.ids.
    explicit RecognizePagesTest(int pageCount = 2)
        : world(pageCount), driver(library), source(world.pages, library),
          routine(driver, world.pages, source, host) {
        host.document = world.document.get();
        host.pages = &world.pages;
        host.textPages = &world.textPages;
    }

    int recogniseAll() {
        RecognizeRequest request;
        request.allPages = true;
        return routine.RecognizePages(request);
    }
    int recogniseSelected(std::vector<std::int16_t> ids) {
        // A request with neither allPages nor a list takes its pages from the host's selection, so
        // that is set first.
        host.selection = std::move(ids);
        return routine.RecognizePages(RecognizeRequest{});
    }
    int status(int index) { return world.pages.GetPageStatus(world.ids[static_cast<std::size_t>(index)]); }
    std::string text(int index) { return world.pageText(world.ids[static_cast<std::size_t>(index)]); }

    ScriptedLibrary library;
    RecordingHost host;
    PagesWithDocument world;
    CRecognize driver;
    StorePageSource source;
    PageRecognition routine;
};

TEST_F(RecognizePagesTest, AllPagesReachTheTextDocumentAndAreMarkedDone) {
    // Runs are used up in page order, one for each page read: {0, 3} gives the first page ABC and
    // {0, 2} the second AB.
    library.runs = {{0, 3}, {0, 2}};
    EXPECT_EQ(recogniseAll(), kRecognizeDone);
    EXPECT_EQ(text(0), "ABC");
    EXPECT_EQ(text(1), "AB");
    EXPECT_EQ(status(0), document::kPageDone);
    EXPECT_EQ(status(1), document::kPageDone);
    EXPECT_EQ(host.recognised, (std::vector<int>{world.ids[0], world.ids[1]}));
    EXPECT_TRUE(host.questions.empty());
    EXPECT_TRUE(host.shown.empty());
    // The pages had no areas: each was laid out before it was read.
    EXPECT_EQ(library.layoutCalls, 2);
}

// A second "recognise all" finds nothing unprocessed and asks once, without
// the skip button; the answer decides what happens to every page.
TEST_F(RecognizePagesTest, RepeatAsksTheRerecognitionQuestion) {
    library.runs = {{0, 3}, {0, 2}};
    ASSERT_EQ(recogniseAll(), kRecognizeDone);

    struct Row {
        const char* name;
        int answer;
        int expectedResult;
        std::string page1, page2;
    };
    // The rows build on one another. Cancel leaves ABC and AB, overwrite with one character makes
    // both A, and add with two characters puts AB behind that A, giving AAB.
    const Row rows[] = {
        {"cancel recognises nothing", kChoiceCancel, kRecognizeCancelled, "ABC", "AB"},
        {"overwrite replaces the text", kChoiceOverwrite, kRecognizeDone, "A", "A"},
        {"add puts the new text behind", kChoiceAdd, kRecognizeDone, "AAB", "AAB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.questions.clear();
        host.answers = {row.answer};
        // Assigned anew for each row, because the cancelled row reads no page and leaves its two
        // runs unused; the next row must not start with them.
        library.runs = {{0, row.answer == kChoiceOverwrite ? 1 : 2}, {0, row.answer == kChoiceOverwrite ? 1 : 2}};
        EXPECT_EQ(recogniseAll(), row.expectedResult);
        ASSERT_EQ(host.questions.size(), 1u);
        EXPECT_EQ(host.questions[0].text, kTextAllPagesDone);
        EXPECT_FALSE(host.questions[0].allowSkip);
        EXPECT_EQ(text(0), row.page1);
        EXPECT_EQ(text(1), row.page2);
    }
}

TEST_F(RecognizePagesTest, SelectedPagesWithAResultAskOnceAndSkipKeepsTheirText) {
    library.runs = {{0, 3}};
    ASSERT_EQ(recogniseSelected({world.ids[0]}), kRecognizeDone);
    // One page with a result: the dialog's own text, no skip.
    host.answers = {kChoiceCancel};
    EXPECT_EQ(recogniseSelected({world.ids[0]}), kRecognizeCancelled);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].text, "");
    EXPECT_FALSE(host.questions[0].allowSkip);
    // Several pages: the several-pages text with skip; skip leaves page 1 alone.
    host.questions.clear();
    host.answers = {kChoiceSkip};
    // One run is enough for two selected pages: skip leaves the first unread, so the four
    // characters go to the second as ABCD.
    library.runs = {{0, 4}};
    EXPECT_EQ(recogniseSelected({world.ids[0], world.ids[1]}), kRecognizeDone);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].text, kTextSomeRecognised);
    EXPECT_TRUE(host.questions[0].allowSkip);
    EXPECT_EQ(text(0), "ABC");
    EXPECT_EQ(text(1), "ABCD");
    // One read in the first call and one after the skip; the cancelled call made none.
    EXPECT_EQ(library.recgCalls, 2);
}

TEST_F(RecognizePagesTest, NothingSelectedSaysSoAndRecognisesNothing) {
    // An empty selection doesn't count as a failure; only the message tells that nothing was read.
    EXPECT_EQ(recogniseSelected({}), kRecognizeDone);
    EXPECT_EQ(host.shown, (std::vector<std::string>{kTextNoSelectedPage}));
    EXPECT_EQ(library.recgCalls, 0);
}

TEST_F(RecognizePagesTest, TooLargePageGivesOneMessageAndStaysUnmarked) {
    struct Row {
        const char* name;
        std::vector<ScriptedLibrary::Run> runs;
        int pages;
        const char* message;
    };
    const Row rows[] = {
        {"one page of one", {{kRecgTooLarge, 0}}, 1, kTextTooLargeOne},
        {"the first of two", {{kRecgTooLarge, 0}, {0, 2}}, 2, kTextTooLargeSeveral},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs its own number of unprocessed pages, so it gets a new store, host and
        // routine. The fixture's driver and library are reused.
        PagesWithDocument fresh(row.pages);
        RecordingHost freshHost;
        freshHost.document = fresh.document.get();
        freshHost.pages = &fresh.pages;
        freshHost.textPages = &fresh.textPages;
        StorePageSource freshSource(fresh.pages, library);
        PageRecognition freshRoutine(driver, fresh.pages, freshSource, freshHost);
        library.runs.assign(row.runs.begin(), row.runs.end());
        RecognizeRequest request;
        request.allPages = true;
        EXPECT_EQ(freshRoutine.RecognizePages(request), kRecognizeFailed);
        // There is one message for the run. Its wording follows the number of pages in the run,
        // not the number too large: the second row has one such page out of two and still gets the
        // text for several.
        EXPECT_EQ(freshHost.shown, (std::vector<std::string>{row.message}));
        EXPECT_EQ(fresh.pages.GetPageStatus(fresh.ids[0]), document::kPageNotProcessed);
        EXPECT_EQ(fresh.pageText(fresh.ids[0]), "-");
        if (row.pages == 2) {
            // A page that is too large makes the result a failure but doesn't end the run, unlike
            // a stop or the error tested below: the next page is still read.
            EXPECT_EQ(fresh.pageText(fresh.ids[1]), "AB");
        }
    }
}

class ThreePagesTest : public RecognizePagesTest {
protected:
    ThreePagesTest() : RecognizePagesTest(3) {}
};

TEST_F(ThreePagesTest, StopKeepsFinishedPagesAndLeavesTheRestUntouched) {
    // The third run is never taken: the stop on the second page ends the loop, so the library is
    // called twice. A stop shows no message, unlike a failure.
    library.runs = {{0, 3}, {kRecgStopped, 0}, {0, 5}};
    EXPECT_EQ(recogniseAll(), kRecognizeCancelled);
    EXPECT_EQ(text(0), "ABC");
    EXPECT_EQ(status(0), document::kPageDone);
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text(i), "-");
        EXPECT_EQ(status(i), document::kPageNotProcessed);
    }
    EXPECT_EQ(library.recgCalls, 2);
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(ThreePagesTest, AFailingPageEndsTheRunWithItsMessage) {
    // The error on the second page ends the run, so the third page needs no script. The first page
    // was stored and marked before that and keeps its result.
    library.runs = {{0, 3}, {-5, 0}};
    EXPECT_EQ(recogniseAll(), kRecognizeFailed);
    EXPECT_EQ(host.shown, (std::vector<std::string>{kTextRecognitionFailed}));
    EXPECT_EQ(status(0), document::kPageDone);
    EXPECT_EQ(status(1), document::kPageNotProcessed);
    EXPECT_EQ(library.recgCalls, 2);
}

TEST_F(RecognizePagesTest, APageWithoutCharactersGetsOneAreaEndAndCountsAsDone) {
    library.runs = {{0, 0}, {0, 0}};
    EXPECT_EQ(recogniseAll(), kRecognizeDone);
    EXPECT_EQ(status(0), document::kPageDone);
    std::vector<TextChar> records;
    // A read that succeeds with no characters must still leave something in the text document: the
    // end mark of area 1. That gives the page a result, and it can be marked done.
    ASSERT_GT(world.document->LoadTextPageRecords(records, 1), 0);
    ASSERT_GE(records.size(), 1u);
    EXPECT_EQ(records[0].codeByte, kTextAreaEnd);
    EXPECT_EQ(records[0].areaNo, 1);
}

TEST_F(RecognizePagesTest, WithoutATextDocumentNothingIsMarked) {
    // The library's run succeeds here; the missing document is what makes the call fail. Marking a
    // page done and reporting it as recognised both depend on its text having been stored.
    host.document = nullptr;
    library.runs = {{0, 3}};
    EXPECT_EQ(recogniseAll(), kRecognizeFailed);
    EXPECT_EQ(status(0), document::kPageNotProcessed);
    EXPECT_TRUE(host.recognised.empty());
}

TEST_F(ThreePagesTest, LayoutOfAllPagesStopsAtAPageThatCannotBeLaidOut) {
    // True lays out all pages, false those the host has selected. Layout alone doesn't read any
    // text, so recgCalls stays 0.
    EXPECT_TRUE(routine.AnalyzeLayout(true));
    EXPECT_EQ(library.layoutCalls, 3);
    EXPECT_EQ(library.recgCalls, 0);
    library.layoutCalls = 0;
    // A result of 0 means the layout failed. The first page then ends the loop, giving one call
    // where the run above made three.
    library.layoutResult = 0;
    EXPECT_FALSE(routine.AnalyzeLayout(true));
    EXPECT_EQ(library.layoutCalls, 1);
}

// A layout that fails leaves the areas the user drew on the page; they
// were dropped before.
TEST_F(ThreePagesTest, AFailedLayoutKeepsTheAreasTheUserDrew) {
    Fld head{}, drawn{};
    head.next = head.prev = &drawn;
    drawn.next = drawn.prev = &head;
    // The page has to be shown first: prepareRequest then hands out ppFields, through which the
    // shown page's area pointer can be set. Writing head there puts the drawn area on the page.
    ASSERT_TRUE(source.showPage(world.ids[0]));
    RecgPageInfo page;
    ASSERT_TRUE(source.prepareRequest(page, false));
    *page.ppFields = &head;
    host.selection = {world.ids[0]};
    library.layoutResult = 0;
    EXPECT_FALSE(routine.AnalyzeLayout(false));
    EXPECT_EQ(library.layoutCalls, 1);
    EXPECT_TRUE(source.hasAreas());
    // Comparing the pointer shows that the same ring of areas is still in place, not a
    // replacement.
    EXPECT_EQ(world.pages.currentFields(), &head);
}

TEST_F(RecognizePagesTest, LayoutAsksBeforeLayingOutPagesAlreadyRecognised) {
    library.runs = {{0, 3}, {0, 2}};
    ASSERT_EQ(recogniseAll(), kRecognizeDone);
    // Recognition already laid out both pages, so the count restarts for the calls made by the
    // layout command itself.
    library.layoutCalls = 0;
    host.confirmAnswer = false;
    EXPECT_FALSE(routine.AnalyzeLayout(true));
    EXPECT_EQ(host.confirmations, (std::vector<std::string>{kTextLayoutAllDone}));
    EXPECT_EQ(library.layoutCalls, 0);
    host.confirmAnswer = true;
    EXPECT_TRUE(routine.AnalyzeLayout(true));
    EXPECT_EQ(library.layoutCalls, 2);
    // The text of the pages stays.
    EXPECT_EQ(text(0), "ABC");
}

TEST_F(RecognizePagesTest, LayoutOfNoSelectedPageSaysSo) {
    host.selection.clear();
    // Without a selection layout returns false, while RecognizePages returns done in the same
    // case; the message is the same.
    EXPECT_FALSE(routine.AnalyzeLayout(false));
    EXPECT_EQ(host.shown, (std::vector<std::string>{kTextNoSelectedPage}));
    EXPECT_EQ(library.layoutCalls, 0);
}

// Automation's "Conv2SingleByteChar": 2 lists all 38 symbols, another
// non-zero value none with the conversion off, 0 the frame's setting.
TEST_F(RecognizePagesTest, HalfWidthListFollowsAutomationOrTheSetting) {
    struct Row {
        const char* name;
        bool automation;
        int convert;
        // A symbol takes two bytes: all 38 make 76, and the two in the frame's setting make 4.
        int halfWidthOn, listBytes;
    };
    const Row rows[] = {
        {"automation asks for every symbol", true, 2, 1, 76},
        {"automation asks for none", true, 1, 0, 0},
        {"the frame's setting", false, 2, 1, 4},
    };
    host.values.halfWidth = true;
    host.values.halfWidthSymbols = "\x81\x49\x81\x94";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.values.automation = row.automation;
        // The last row keeps the value 2 but turns automation off, so the value must be ignored
        // and the frame's setting used.
        host.values.convertToSingleByte = row.convert;
        library.seen.clear();
        library.runs = {{0, 1}};
        // From the second row on the page already has a result and the routine asks first;
        // overwrite lets it read the page again.
        host.answers = {kChoiceOverwrite};
        recogniseSelected({world.ids[0]});
        ASSERT_EQ(library.seen.size(), 1u);
        EXPECT_EQ(library.seen[0].halfWidthOn, row.halfWidthOn);
        EXPECT_EQ(library.seen[0].halfWidthListBytes, row.listBytes);
        EXPECT_EQ(library.seen[0].halfWidthList.size(), static_cast<std::size_t>(row.listBytes));
    }
}

// The engine mode and the Asian language chosen decide which engine the
// layout library reads the page with: the Asian-language engine in the
// chosen language only in the Asian mode, else the Japanese engines.
TEST_F(RecognizePagesTest, TheAsianModeReadsThePageWithTheAsianEngineInItsLanguage) {
    // In the Asian mode the languages 1, 2 and 3 give 100, 200 and 300; in the other modes the
    // value is 0 whatever language is chosen. The Japanese row after Korean shows that the earlier
    // language doesn't stay in force.
    const struct {
        const char* name;
        int mode, asianLanguage;
        int gbkLanguage;  // in force while the page is read
    } rows[] = {
        {"Japanese mode", kJapaneseEngineMode, 1, 0},
        {"Asian mode, simplified Chinese", kAsianEngineMode, 1, 100},
        {"Asian mode, traditional Chinese", kAsianEngineMode, 2, 200},
        {"Asian mode, Korean", kAsianEngineMode, 3, 300},
        {"back in the Japanese mode", kJapaneseEngineMode, 3, 0},
        {"European mode", kMultilingualEngineMode, 2, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        host.values.engineMode = row.mode;
        host.values.asianLanguage = row.asianLanguage;
        library.gbkLanguages.clear();
        library.runs = {{0, 1}};
        host.answers = {kChoiceOverwrite};
        ASSERT_EQ(recogniseSelected({world.ids[0]}), kRecognizeDone);
        ASSERT_FALSE(library.gbkLanguages.empty());
        EXPECT_EQ(library.gbkLanguages.back(), row.gbkLanguage);
    }
}

// The layout tells Latin areas from Japanese ones by their script only on a
// Japanese page, with English mixed in or the automatic language choice on;
// the Latin areas are English unless the automatic choice names a European
// language. The mixed-dictionary flag stays set when a European language is
// chosen: that page's areas are read in their language, not as English.
TEST_F(RecognizePagesTest, OnlyAJapanesePageHasItsLatinAreasDetected) {
    constexpr int kChosenEuropean = 2;  // the automatic choice's European language (French)
    host.values.layoutOption = kChosenEuropean;
    // detect is 1 for Japanese with mixed or autoLanguage set, mixedWords is 1 for Japanese with
    // mixed set, and european is layoutOption whenever autoLanguage is on, whatever the page's
    // language, else 0. So Japanese with autoLanguage alone gives 1, 0, 2, and German with mixed
    // gives 0, 0, 0.
    const struct {
        const char* name;
        int language;  // of new areas
        bool mixed, autoLanguage;
        int detect, mixedWords, european;
    } rows[] = {
        {"Japanese with English mixed in", kLanguageJapanese, true, false, 1, 1, 0},
        {"Japanese, the automatic choice on", kLanguageJapanese, false, true, 1, 0, kChosenEuropean},
        {"Japanese mixed, the automatic choice on", kLanguageJapanese, true, true, 1, 1, kChosenEuropean},
        {"Japanese alone", kLanguageJapanese, false, false, 0, 0, 0},
        {"German, the mixed flag still set", kLanguageEuropeanBase + 1, true, false, 0, 0, 0},
        {"French, the automatic choice on", kLanguageEuropeanBase + 2, true, true, 0, 0, kChosenEuropean},
        {"English", kLanguageEnglish, false, true, 0, 0, kChosenEuropean},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FldAttr defaults{};
        defaults.language = static_cast<std::int16_t>(row.language);
        source.setDefaultAttributes(defaults);
        host.values.mixedEuropean = row.mixed;
        host.values.autoLanguage = row.autoLanguage;
        library.layoutAttributes.clear();
        library.layoutEuropeanLanguages.clear();
        library.runs = {{0, 1}};
        host.answers = {kChoiceOverwrite};
        ASSERT_EQ(recogniseSelected({world.ids[0]}), kRecognizeDone);
        // back() needs an element, so the test ends here if the page was read again without a new
        // layout.
        ASSERT_FALSE(library.layoutAttributes.empty());
        EXPECT_EQ(library.layoutAttributes.back().detectLanguage, row.detect);
        EXPECT_EQ(library.layoutAttributes.back().mixedEuropean, row.mixedWords);
        EXPECT_EQ(library.layoutAttributes.back().language, row.language);
        EXPECT_EQ(library.layoutEuropeanLanguages.back(), row.european);
    }
}

// "ルビ文字種" reaches the layout library as the engines' kind flags before
// the page is read: the ruby lines are read with those kana only.
TEST_F(RecognizePagesTest, TheRubyKanaChosenReachTheLibraryBeforeThePageIsRead) {
    // Kana covers both scripts, so its two flags are combined; the other choices pass a single
    // flag.
    const struct {
        const char* name;
        int chosen;
        int kinds;
    } rows[] = {
        {"kana", kRubyKana, kKindHiragana | kKindKatakana},
        {"hiragana", kRubyHiragana, kKindHiragana},
        {"katakana", kRubyKatakana, kKindKatakana},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        host.values.rubyCharKind = row.chosen;
        // Reset between rows, so that a row can't pass on the value the one before it left.
        library.rubyCharKinds = -1;
        library.runs = {{0, 1}};
        host.answers = {kChoiceOverwrite};
        ASSERT_EQ(recogniseSelected({world.ids[0]}), kRecognizeDone);
        EXPECT_EQ(library.rubyCharKinds, row.kinds);
    }
}

}  // namespace
}  // namespace varnel::recognition
