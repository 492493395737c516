// Bookmarks and headings: marks added, refused twice, removed and written
// to the pages' table files; headings found by character size; the dialog
// driven by its keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <fstream>

#include "document/table_file.h"
#include "msgbox.h"
#include "output/tests/save_fixture.h"  // for ResultBuilder, sjis
#include "tests/test_environment.h"
#include "ui/dialogs/bookmark_dialog.h"

namespace varnel {
namespace {

using writers::testing::ResultBuilder;

// At 144 dpi a pixel is a half-point.
constexpr int kHalfPointDpi = 144;

std::vector<std::string>& boxes() {
    static std::vector<std::string> shown;
    return shown;
}
bool recordBox(const char*, const char* text, UINT) {
    boxes().emplace_back(text);
    return true;
}

document::FltAreaRecord area(int sequence, char kind, int left, int top, int right, int bottom, int heading = 0) {
    document::FltAreaRecord a{};
    a.sequence = static_cast<std::int16_t>(sequence);
    a.classLetter = kind;
    a.left = left, a.top = top, a.right = right, a.bottom = bottom;
    a.headingMark = heading;
    return a;
}

void writeTableFile(const std::string& path, std::vector<document::FltAreaRecord> areas) {
    document::TableFileContent content;
    content.areas = std::move(areas);
    const auto bytes = document::encodeTableFile(content);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::vector<int> headingFlags(const std::string& path) {
    std::vector<document::FltAreaRecord> areas;
    document::LoadFltAreaRecords(areas, path);
    std::vector<int> flags;
    for (const auto& a : areas) flags.push_back(a.headingMark);
    return flags;
}

// Page 1: body text (21 half-points, 10 characters), a title of 32
// half-points (6 characters), a larger title of 40 (3), one large
// character alone (40), a figure. Page 2: body text with a heading flag
// already set. Page 3: no recognition result.
class BookmarkTest : public ::testing::Test {
protected:
    BookmarkTest() {
        const std::string folder = testing::freshFolder("bookmarks");
        ResultBuilder one;
        one.line("本文本文本文本文本文", 100, 400, 20);
        one.areaEnd(1);
        one.line("見出しの例題", 100, 100, 31);
        one.areaEnd(2);
        one.line("大見出", 100, 200, 39);
        one.areaEnd(3);
        one.line("大", 100, 300, 39);
        one.areaEnd(4);
        one.control(kTextEnd);
        first.number = 1, first.tablePath = folder + "/1.flt", first.resolution = kHalfPointDpi;
        first.records = one.records, first.rects = one.rects;
        writeTableFile(first.tablePath, {area(1, 'd', 100, 400, 320, 421), area(2, 'd', 100, 100, 300, 132),
                                         area(3, 'd', 100, 200, 220, 240), area(4, 'd', 100, 300, 140, 340),
                                         area(5, 'e', 400, 100, 600, 300)});
        ResultBuilder two;
        two.line("第二頁", 100, 100, 20);
        two.areaEnd(1);
        two.control(kTextEnd);
        second.number = 2, second.tablePath = folder + "/2.flt", second.resolution = kHalfPointDpi;
        second.records = two.records, second.rects = two.rects;
        writeTableFile(second.tablePath, {area(1, 'd', 100, 100, 170, 121, 1)});
        third.number = 3;
    }
    std::vector<BookmarkPage> pages() const { return {first, second, third}; }

    BookmarkPage first, second, third;
};

TEST(HeadingSize, IsTheCommonestSizeFourHalfPointsAboveTheBody) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> counts;  // size, characters
        int expected;
    } const cases[] = {
        {"body 21, titles 32", {{21, 500}, {24, 90}, {32, 40}, {40, 10}}, 32},
        {"sizes just above the body are not headings", {{21, 500}, {22, 90}, {24, 80}}, 0},
        {"four above the body counts", {{21, 500}, {25, 3}}, 25},
        {"equal counts: the smaller size", {{21, 500}, {30, 7}, {36, 7}}, 30},
        {"a second peak as high as the body's is the heading", {{10, 50}, {40, 50}, {44, 3}}, 40},
        {"nothing at all", {}, 0},
        {"body at the top of the scale", {{97, 5}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadingHistogram histogram{};
        for (const auto& [size, count] : c.counts) histogram[static_cast<std::size_t>(size)] = count;
        EXPECT_EQ(FindHeadingSize(histogram), c.expected);
    }
}

TEST_F(BookmarkTest, ExtractionTakesAreasStrictlyBetweenTheHeadingSizeAndTwiceIt) {
    BookmarkSet set(pages());
    ASSERT_EQ(set.bookmarks().size(), 1u);  // page 2's flag
    const HeadingHistogram histogram = set.sizeHistogram();
    EXPECT_EQ(histogram[21], 10 + 3);  // page 1's body and page 2's line
    EXPECT_EQ(histogram[32], 6);
    EXPECT_EQ(histogram[40], 4);
    EXPECT_EQ(set.extractHeadings(), 32);
    // The title at exactly 32 is not taken, nor the single large character.
    ASSERT_EQ(set.bookmarks().size(), 1u);
    EXPECT_EQ(set.bookmarks()[0].page, 1);
    EXPECT_EQ(set.bookmarks()[0].areaIndex, 2);
    EXPECT_EQ(set.bookmarks()[0].text, "大見出");
}

TEST_F(BookmarkTest, NoHeadingSizeLeavesTheBookmarks) {
    first.records.clear();  // only page 2's body is left to measure
    BookmarkSet set(pages());
    EXPECT_EQ(set.extractHeadings(), 0);
    ASSERT_EQ(set.bookmarks().size(), 1u);
    EXPECT_EQ(set.bookmarks()[0].page, 2);
}

TEST_F(BookmarkTest, MarksAreAddedOnceRemovedAndWrittenToEveryPage) {
    struct Step {
        const char* name;
        enum { kAdd, kRemove, kRemoveAll } action;
        int page, areaIndex;  // kAdd: the area; kRemove: the list row in page
        bool added;
        std::vector<std::pair<int, int>> list;  // (page, area index) afterwards
    } const steps[] = {
        {"page 2's flag is read", Step::kAdd, 2, 0, false, {{2, 0}}},
        {"a title", Step::kAdd, 1, 1, true, {{2, 0}, {1, 1}}},
        {"the same title again", Step::kAdd, 1, 1, false, {{2, 0}, {1, 1}}},
        {"a figure is never a bookmark", Step::kAdd, 1, 4, false, {{2, 0}, {1, 1}}},
        {"a page without a result has none", Step::kAdd, 3, 0, false, {{2, 0}, {1, 1}}},
        {"the body", Step::kAdd, 1, 0, true, {{2, 0}, {1, 1}, {1, 0}}},
        {"the first row removed", Step::kRemove, 0, 0, false, {{1, 1}, {1, 0}}},
        {"a row past the end", Step::kRemove, 5, 0, false, {{1, 1}, {1, 0}}},
    };
    BookmarkSet set(pages());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.action == Step::kAdd) EXPECT_EQ(set.add(s.page, s.areaIndex), s.added);
        else if (s.action == Step::kRemove) set.remove(static_cast<std::size_t>(s.page));
        std::vector<std::pair<int, int>> list;
        for (const BookmarkEntry& b : set.bookmarks()) list.emplace_back(b.page, b.areaIndex);
        EXPECT_EQ(list, s.list);
    }
    // The page's areas show their marks.
    const auto areas = set.pageAreas(1);
    ASSERT_EQ(areas.size(), 4u);  // the figure is not among them
    EXPECT_TRUE(areas[0].marked);
    EXPECT_TRUE(areas[1].marked);
    EXPECT_FALSE(areas[2].marked);
    EXPECT_EQ(areas[1].text, "見出しの例題");
    EXPECT_EQ(set.save(), 0);
    EXPECT_EQ(headingFlags(first.tablePath), (std::vector<int>{1, 1, 0, 0, 0}));
    EXPECT_EQ(headingFlags(second.tablePath), (std::vector<int>{0}));
    // Read again, the marks are the same; all removed and saved, none.
    BookmarkSet again(pages());
    EXPECT_EQ(again.bookmarks().size(), 2u);
    again.removeAll();
    EXPECT_EQ(again.save(), 0);
    EXPECT_EQ(headingFlags(first.tablePath), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(BookmarkTest, AnUnwritableTableFileIsCounted) {
    BookmarkSet set(pages());
    std::remove(second.tablePath.c_str());
    EXPECT_EQ(set.save(), 1);
}

TEST_F(BookmarkTest, TheDialogIsDrivenByItsKeys) {
    CBookmarkSet dialog(pages(), 1);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    boxes().clear();
    win::setMessageBoxHook(recordBox);
    QTreeWidget* list = dialog.list();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // The thumbnail takes the focus; Right chooses the first area, Right
    // the second; Space adds it.
    auto* thumbnail = dialog.findChild<QWidget*>(QStringLiteral("thumbnail"));
    ASSERT_NE(thumbnail, nullptr);
    thumbnail->setFocus();
    QTest::keyClick(thumbnail, Qt::Key_Right);
    QTest::keyClick(thumbnail, Qt::Key_Right);
    EXPECT_EQ(dialog.chosenArea(), 1);
    EXPECT_EQ(dialog.findChild<QLineEdit*>()->text().trimmed(), QString::fromUtf8("見出しの例題"));
    QTest::keyClick(thumbnail, Qt::Key_Space);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(1), "1");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "2");
    if (const char* path = std::getenv("VARNEL_BOOKMARK_SCREENSHOT")) dialog.grab().save(QString::fromUtf8(path));
    // The same area again: refused with a box.
    QTest::keyClick(thumbnail, Qt::Key_Right);
    QTest::keyClick(thumbnail, Qt::Key_Right);
    QTest::keyClick(thumbnail, Qt::Key_Space);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "すでに登録されています");
    EXPECT_EQ(list->topLevelItemCount(), 2);
    // Alt+N shows page 2 (a button's letter clicks it a moment later);
    // Enter on the second row goes back to page 1.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.shownPage() == 2; }));
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(1));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(dialog.shownPage(), 1);
    EXPECT_TRUE(dialog.isVisible()) << "Enter on the list does not close the dialog";
    // Alt+R removes the selected row (page 1's title); OK writes the files.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() == 1; }));
    win::setMessageBoxHook(nullptr);
    dialog.accept();
    EXPECT_EQ(headingFlags(first.tablePath), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(headingFlags(second.tablePath), (std::vector<int>{1}));
}

}  // namespace
}  // namespace varnel
