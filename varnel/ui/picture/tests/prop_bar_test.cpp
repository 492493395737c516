// The popup property bar over an area: what it shows for an area's
// attributes, which buttons and menu items it offers, where it opens, and
// the pointer's rest that opens it.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

#include "ui/picture/prop_bar.h"
#include "ui/picture/tests/picture_fixture.h"

namespace varnel::picture::testing {
namespace {

// The defaults stand for Japanese, automatic columns and a line feed at every line, as the "table"
// case below shows. A test then changes only the fields it is about.
FldAttr record(std::uint8_t areaType, std::int16_t language = 0) {
    FldAttr r{};
    r.areaType = areaType;
    r.language = language;
    r.direction = 4;
    r.lineFeedMode = 1;
    return r;
}

std::vector<int> menuIds(CPopupPropBar& bar, int which) {
    // The caller owns the menu that BuildMenu returns, so it is freed here. A button without a
    // menu yields null and so an empty list.
    std::unique_ptr<QMenu> menu(bar.BuildMenu(which));
    std::vector<int> ids;
    if (menu)
        for (QAction* a : menu->actions()) ids.push_back(a->data().toInt());
    return ids;
}

TEST(PropBarValues, FollowTheAreasRecord) {
    struct Case {
        const char* name;
        FldAttr record;
        PropBarValues expected;
    };
    FldAttr mixed = record(kAreaText);
    mixed.mixedEuropean = 1;
    // Direction and flags together select the columns entry: direction 0 with both flags set is a
    // horizontal single column, while direction 1 with the flags left at 0 is vertical columns.
    FldAttr horizontalSingle = record(kAreaAuto);
    horizontalSingle.direction = 0;
    horizontalSingle.directionFlag = horizontalSingle.directionFlag2 = 1;
    FldAttr verticalMulti = record(kAreaAuto);
    verticalMulti.direction = 1;
    FldAttr block = record(kAreaAuto);
    block.lineFeedMode = 0;
    block.outputBlanks = 1;
    FldAttr ruby = record(kAreaAuto);
    ruby.insertRuby = 1;
    // The expected values stand in the order area type, language, columns, line feed, blanks,
    // ruby. A deletion range has no entry of its own among the area types and falls back to
    // automatic.
    const Case cases[] = {
        {"figure", record(kAreaFigure), {kCmdAreaFigure, kCmdLangJapanese, kCmdColumnsAuto, kCmdLineFeedEveryLine,
                                         kCmdBlankNone, kCmdRubyKeep}},
        {"table", record(kAreaTable), {kCmdAreaTable, kCmdLangJapanese, kCmdColumnsAuto, kCmdLineFeedEveryLine,
                                       kCmdBlankNone, kCmdRubyKeep}},
        {"text with figures", record(kAreaTextWithFigures),
         {kCmdAreaTextWithFigures, kCmdLangJapanese, kCmdColumnsAuto, kCmdLineFeedEveryLine, kCmdBlankNone, kCmdRubyKeep}},
        {"deletion range shows automatic", record(kAreaExcluded), {kCmdAreaAuto, kCmdLangJapanese, kCmdColumnsAuto,
                                                                   kCmdLineFeedEveryLine, kCmdBlankNone, kCmdRubyKeep}},
        {"English", record(kAreaText, 1), {kCmdAreaText, kCmdLangEnglish, kCmdColumnsAuto, kCmdLineFeedEveryLine,
                                           kCmdBlankNone, kCmdRubyKeep}},
        {"Japanese with English words", mixed, {kCmdAreaText, kCmdLangJapaneseMixed, kCmdColumnsAuto,
                                                kCmdLineFeedEveryLine, kCmdBlankNone, kCmdRubyKeep}},
        {"German", record(kAreaText, 1002), {kCmdAreaText, kCmdLangEuropeanFirst, kCmdColumnsAuto,
                                             kCmdLineFeedEveryLine, kCmdBlankNone, kCmdRubyKeep}},
        {"horizontal single column", horizontalSingle, {kCmdAreaAuto, kCmdLangJapanese, kCmdColumnsHorizontalSingle,
                                                        kCmdLineFeedEveryLine, kCmdBlankNone, kCmdRubyKeep}},
        {"vertical columns", verticalMulti, {kCmdAreaAuto, kCmdLangJapanese, kCmdColumnsVerticalMulti,
                                             kCmdLineFeedEveryLine, kCmdBlankNone, kCmdRubyKeep}},
        {"block line breaks with blanks", block, {kCmdAreaAuto, kCmdLangJapanese, kCmdColumnsAuto, kCmdLineFeedBlock,
                                                  kCmdBlankOutput, kCmdRubyKeep}},
        {"ruby inserted", ruby, {kCmdAreaAuto, kCmdLangJapanese, kCmdColumnsAuto, kCmdLineFeedEveryLine,
                                 kCmdBlankNone, kCmdRubyInsert}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument supplies the language command for a record such as German, 1002,
        // which is shown as the first further European language. The other cases pass -1 and take
        // the command from the record alone.
        const PropBarValues v = propBarValuesOf(c.record, c.record.language == 1002 ? kCmdLangEuropeanFirst : -1);
        EXPECT_EQ(v.areaType, c.expected.areaType);
        EXPECT_EQ(v.language, c.expected.language);
        EXPECT_EQ(v.columns, c.expected.columns);
        EXPECT_EQ(v.lineFeed, c.expected.lineFeed);
        EXPECT_EQ(v.blank, c.expected.blank);
        EXPECT_EQ(v.ruby, c.expected.ruby);
    }
}

class PropBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = makeShownView(host, engine);
        dib = makeDib(800, 600, 1, 300);
        view->SetImage(&dib, 800, 600);
    }
    void TearDown() override {
        // The view was given a pointer to dib, and dib is declared after it and so would be
        // destroyed before it. Resetting here ends the view while the image, the host and the
        // engine still exist.
        view.reset();
    }
    std::vector<bool> enabled(CPopupPropBar& bar) {
        // One entry per button in index order, so the rows of true and false in the tests are read
        // by button index.
        std::vector<bool> on;
        for (int i = 0; i < kPropButtonCount; ++i) on.push_back(bar.button(i)->isEnabled());
        return on;
    }

    ScriptedHost host;
    RecordingEngine engine;
    std::unique_ptr<COcrDwView> view;
    document::PackedDib dib;
};

TEST_F(PropBarTest, ButtonsAreOfferedByAreaTypeAndLanguage) {
    // One bar serves all four records, so each call must also switch back on what the record
    // before had switched off. A figure leaves only the first button; the last button is on only
    // for the record with lineFeedMode 0.
    CPopupPropBar bar(host, view->viewport());
    bar.ShowForArea({50, 50, 150, 150}, record(kAreaFigure));
    EXPECT_EQ(enabled(bar), std::vector<bool>({true, false, false, false, false, false, false, false}));
    bar.ShowForArea({50, 50, 150, 150}, record(kAreaTable));
    EXPECT_EQ(enabled(bar), std::vector<bool>({true, true, true, false, true, true, true, false}));
    bar.ShowForArea({50, 50, 150, 150}, record(kAreaText, 1));
    EXPECT_EQ(enabled(bar), std::vector<bool>({true, true, true, true, false, true, false, false}));
    FldAttr block = record(kAreaText);
    // record() sets 1, which would leave the last button off.
    block.lineFeedMode = 0;
    bar.ShowForArea({50, 50, 150, 150}, block);
    EXPECT_EQ(enabled(bar), std::vector<bool>({true, true, true, true, false, true, true, true}));
}

TEST_F(PropBarTest, MenusLeaveOutWhatTheModeAndLanguageCannotUse) {
    CPopupPropBar bar(host, view->viewport());
    bar.ShowForArea({50, 50, 150, 150}, record(kAreaText));
    EXPECT_EQ(menuIds(bar, kPropAreaType), std::vector<int>({kCmdAreaAuto, kCmdAreaText, kCmdAreaTable,
                                                             kCmdAreaFigure, kCmdAreaTextWithFigures}));
    EXPECT_EQ(menuIds(bar, kPropColumns), std::vector<int>({kCmdColumnsAuto, kCmdColumnsHorizontalSingle,
                                                            kCmdColumnsHorizontalMulti, kCmdColumnsVerticalSingle,
                                                            kCmdColumnsVerticalMulti}));
    EXPECT_EQ(menuIds(bar, kPropLineFeed), std::vector<int>({kCmdLineFeedBlock, kCmdLineFeedEveryLine,
                                                             kCmdLineFeedNatural}));
    EXPECT_TRUE(menuIds(bar, kPropDelimiting).empty());
    // The bar is not shown again after this change, so BuildMenu has to ask the host for the mode
    // each time it is called. In this mode the automatic entries disappear.
    host.layoutMode = true;
    EXPECT_EQ(menuIds(bar, kPropAreaType), std::vector<int>({kCmdAreaText, kCmdAreaTable, kCmdAreaFigure}));
    EXPECT_EQ(menuIds(bar, kPropColumns), std::vector<int>({kCmdColumnsHorizontalSingle, kCmdColumnsHorizontalMulti,
                                                            kCmdColumnsVerticalSingle, kCmdColumnsVerticalMulti}));
    // Back to the normal mode, so that whatever is missing below is due to the language: English
    // loses the vertical columns and the natural line feed.
    host.layoutMode = false;
    bar.ShowForArea({50, 50, 150, 150}, record(kAreaText, 1));
    EXPECT_EQ(menuIds(bar, kPropColumns), std::vector<int>({kCmdColumnsAuto, kCmdColumnsHorizontalSingle,
                                                            kCmdColumnsHorizontalMulti}));
    EXPECT_EQ(menuIds(bar, kPropLineFeed), std::vector<int>({kCmdLineFeedBlock, kCmdLineFeedEveryLine}));
    // The current value carries the check mark.
    std::unique_ptr<QMenu> languages(bar.BuildMenu(kPropLanguage));
    // Fatal on a wrong count, because the entries are indexed below. The second one belongs to
    // language 1, which the bar was last shown for.
    ASSERT_EQ(languages->actions().size(), 3);
    EXPECT_FALSE(languages->actions()[0]->isChecked());
    EXPECT_TRUE(languages->actions()[1]->isChecked());
}

TEST_F(PropBarTest, StaysInsideTheViewAndFollowsCommandsRunElsewhere) {
    CPopupPropBar bar(host, view->viewport());
    bar.ShowForArea({-40, 10, 150, 150}, record(kAreaText));
    // The bar opens 26 pixels above the area's top at its left edge. Here that would be (-40,
    // -16), and both coordinates are raised to 0.
    EXPECT_EQ(bar.pos(), QPoint(0, 0));
    bar.ShowForArea({60, 100, 150, 150}, record(kAreaText));
    // Enough room on both sides: x stays 60, and y is 100 - 26 = 74.
    EXPECT_EQ(bar.pos(), QPoint(60, 74));
    // Each command replaces only the value of its own group, so the language set here must survive
    // the blank and area commands that follow. An unknown command changes nothing.
    bar.UpdateSelection(kCmdLangEnglish);
    bar.UpdateSelection(kCmdBlankNone);
    bar.UpdateSelection(kCmdAreaTable);
    bar.UpdateSelection(12345);  // not an attribute command
    EXPECT_EQ(bar.values().language, kCmdLangEnglish);
    EXPECT_EQ(bar.values().areaType, kCmdAreaTable);
    EXPECT_FALSE(bar.button(kPropLineFeed)->isEnabled());
    // The buttons without a menu hand their command to the main window.
    bar.button(kPropDelimiting)->click();
    // The exact list also shows that the updates above posted nothing: they only change what the
    // bar displays.
    EXPECT_EQ(host.posted, std::vector<int>({kCmdDataDelimiting}));
}

// The pointer rests on an area: after 400 ms the bar opens over it and the
// area is selected; leaving the areas closes it; with several areas
// selected it does not open.
TEST_F(PropBarTest, OpensWhenThePointerRestsOnAnArea) {
    // The point (100, 100) lies in the first area only, and (250, 250) below both, since they end
    // at y = 200.
    for (const RECT& r : {RECT{40, 40, 200, 200}, RECT{300, 40, 380, 200}}) ASSERT_GT(view->AddAreaRect(r), 0);
    // With nothing selected at the start, the current field 1 seen later comes from the bar's
    // opening.
    view->ClearAreaSelection();
    const QPoint over(100, 100);
    // The real cursor is placed to match the move event sent next, so that both tell the view the
    // same position.
    QCursor::setPos(view->viewport()->mapToGlobal(over));
    move(*view, over, Qt::NoButton);
    EXPECT_TRUE(view->hoverTimerRunning());
    // The move only starts the timer; the bar must not appear before it has run out.
    EXPECT_EQ(view->propBar(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->propBar() != nullptr; }, 30000));  // the hover delay, on a busy machine
    EXPECT_EQ(view->propBarArea(), 1);
    EXPECT_EQ(view->areas().GetCurrentFieldNumber(), 1);
    EXPECT_TRUE(view->propBar()->isVisible());
    // The area's corner is (40, 40), and 40 - 26 = 14.
    EXPECT_EQ(view->propBar()->pos(), QPoint(40, 14));

    // Off the areas, or scrolled: the bar goes.
    move(*view, QPoint(250, 250), Qt::NoButton);
    EXPECT_EQ(view->propBar(), nullptr);

    view->areas().SelectAllFields();
    move(*view, over, Qt::NoButton);
    // A fixed wait, as there is no event to wait for when nothing should happen. It has to be
    // longer than the 400 ms delay, or the check would pass before the timer had fired.
    QTest::qWait(600);
    EXPECT_EQ(view->propBar(), nullptr);
    // Several selected areas do not stop the timer; they only keep the bar from opening when it
    // fires.
    EXPECT_TRUE(view->hoverTimerRunning());

    // The setting turns the bar off.
    view->ClearAreaSelection();
    // The selection is cleared first, so the setting is the only thing left that can hold the bar
    // back. The timer was still running, so the next move has to stop it.
    host.settings["ShowPopupPropBar"] = 0;
    move(*view, over, Qt::NoButton);
    EXPECT_FALSE(view->hoverTimerRunning());
}

// While the main window is busy the bar never opens.
TEST_F(PropBarTest, StaysClosedWhileBusy) {
    ASSERT_GT(view->AddAreaRect({40, 40, 200, 200}), 0);
    view->ClearAreaSelection();
    host.busy = 2;
    move(*view, QPoint(100, 100), Qt::NoButton);
    // Unlike with several selected areas, the timer does not even start while busy, so no waiting
    // is needed before looking for the bar.
    EXPECT_FALSE(view->hoverTimerRunning());
    EXPECT_EQ(view->propBar(), nullptr);
}

}  // namespace
}  // namespace varnel::picture::testing
