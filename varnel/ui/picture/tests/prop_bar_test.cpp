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

#include "ui/picture/tests/picture_fixture.h"
#include "ui/picture/prop_bar.h"

namespace varnel::picture::testing {
namespace {

FldAttr record(std::uint8_t areaType, std::int16_t language = 0) {
    FldAttr r{};
    r.areaType = areaType;
    r.language = language;
    r.direction = 4;
    r.lineFeedMode = 1;
    return r;
}

std::vector<int> menuIds(CPopupPropBar& bar, int which) {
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
    const Case cases[] = {
        {"figure", record(kAreaFigure), {51733, 35002, 51459, 51455, 51453, 32964}},
        {"table", record(kAreaTable), {51732, 35002, 51459, 51455, 51453, 32964}},
        {"text with figures", record(kAreaTextWithFigures), {51734, 35002, 51459, 51455, 51453, 32964}},
        {"deletion range shows automatic", record(kAreaExcluded), {51730, 35002, 51459, 51455, 51453, 32964}},
        {"English", record(kAreaText, 1), {51731, 35003, 51459, 51455, 51453, 32964}},
        {"Japanese with English words", mixed, {51731, 35004, 51459, 51455, 51453, 32964}},
        {"German", record(kAreaText, 1002), {51731, 35005, 51459, 51455, 51453, 32964}},
        {"horizontal single column", horizontalSingle, {51730, 35002, 51460, 51455, 51453, 32964}},
        {"vertical columns", verticalMulti, {51730, 35002, 51463, 51455, 51453, 32964}},
        {"block line breaks with blanks", block, {51730, 35002, 51459, 51454, 51452, 32964}},
        {"ruby inserted", ruby, {51730, 35002, 51459, 51455, 51453, 32963}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PropBarValues v = propBarValuesOf(c.record, c.record.language == 1002 ? 35005 : -1);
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
        view.reset();
    }
    std::vector<bool> enabled(CPopupPropBar& bar) {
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
    CPopupPropBar bar(host, view->viewport());
    bar.ShowForArea({50, 50, 150, 150}, record(kAreaFigure));
    EXPECT_EQ(enabled(bar), std::vector<bool>({true, false, false, false, false, false, false, false}));
    bar.ShowForArea({50, 50, 150, 150}, record(kAreaTable));
    EXPECT_EQ(enabled(bar), std::vector<bool>({true, true, true, false, true, true, true, false}));
    bar.ShowForArea({50, 50, 150, 150}, record(kAreaText, 1));
    EXPECT_EQ(enabled(bar), std::vector<bool>({true, true, true, true, false, true, false, false}));
    FldAttr block = record(kAreaText);
    block.lineFeedMode = 0;
    bar.ShowForArea({50, 50, 150, 150}, block);
    EXPECT_EQ(enabled(bar), std::vector<bool>({true, true, true, true, false, true, true, true}));
}

TEST_F(PropBarTest, MenusLeaveOutWhatTheModeAndLanguageCannotUse) {
    CPopupPropBar bar(host, view->viewport());
    bar.ShowForArea({50, 50, 150, 150}, record(kAreaText));
    EXPECT_EQ(menuIds(bar, kPropAreaType), std::vector<int>({51730, 51731, 51732, 51733, 51734}));
    EXPECT_EQ(menuIds(bar, kPropColumns), std::vector<int>({51459, 51460, 51461, 51462, 51463}));
    EXPECT_EQ(menuIds(bar, kPropLineFeed), std::vector<int>({51454, 51455, 51456}));
    EXPECT_TRUE(menuIds(bar, kPropDelimiting).empty());
    host.layoutMode = true;
    EXPECT_EQ(menuIds(bar, kPropAreaType), std::vector<int>({51731, 51732, 51733}));
    EXPECT_EQ(menuIds(bar, kPropColumns), std::vector<int>({51460, 51461, 51462, 51463}));
    host.layoutMode = false;
    bar.ShowForArea({50, 50, 150, 150}, record(kAreaText, 1));
    EXPECT_EQ(menuIds(bar, kPropColumns), std::vector<int>({51459, 51460, 51461}));
    EXPECT_EQ(menuIds(bar, kPropLineFeed), std::vector<int>({51454, 51455}));
    // The current value carries the check mark.
    std::unique_ptr<QMenu> languages(bar.BuildMenu(kPropLanguage));
    ASSERT_EQ(languages->actions().size(), 3);
    EXPECT_FALSE(languages->actions()[0]->isChecked());
    EXPECT_TRUE(languages->actions()[1]->isChecked());
}

TEST_F(PropBarTest, StaysInsideTheViewAndFollowsCommandsRunElsewhere) {
    CPopupPropBar bar(host, view->viewport());
    bar.ShowForArea({-40, 10, 150, 150}, record(kAreaText));
    EXPECT_EQ(bar.pos(), QPoint(0, 0));
    bar.ShowForArea({60, 100, 150, 150}, record(kAreaText));
    EXPECT_EQ(bar.pos(), QPoint(60, 74));
    bar.UpdateSelection(35003);
    bar.UpdateSelection(51453);
    bar.UpdateSelection(51732);
    bar.UpdateSelection(12345);  // not an attribute command
    EXPECT_EQ(bar.values().language, 35003);
    EXPECT_EQ(bar.values().areaType, 51732);
    EXPECT_FALSE(bar.button(kPropLineFeed)->isEnabled());
    // The buttons without a menu hand their command to the main window.
    bar.button(kPropDelimiting)->click();
    EXPECT_EQ(host.posted, std::vector<int>({51465}));
}

// The pointer rests on an area: after 400 ms the bar opens over it and the
// area is selected; leaving the areas closes it; with several areas
// selected it does not open.
TEST_F(PropBarTest, OpensWhenThePointerRestsOnAnArea) {
    for (const RECT& r : {RECT{40, 40, 200, 200}, RECT{300, 40, 380, 200}}) ASSERT_GT(view->AddAreaRect(r), 0);
    view->ClearAreaSelection();
    const QPoint over(100, 100);
    QCursor::setPos(view->viewport()->mapToGlobal(over));
    move(*view, over, Qt::NoButton);
    EXPECT_TRUE(view->hoverTimerRunning());
    EXPECT_EQ(view->propBar(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->propBar() != nullptr; }, 2000));
    EXPECT_EQ(view->propBarArea(), 1);
    EXPECT_EQ(view->areas().GetCurrentFieldNumber(), 1);
    EXPECT_TRUE(view->propBar()->isVisible());
    EXPECT_EQ(view->propBar()->pos(), QPoint(40, 14));

    // Off the areas, or scrolled: the bar goes.
    move(*view, QPoint(250, 250), Qt::NoButton);
    EXPECT_EQ(view->propBar(), nullptr);

    view->areas().SelectAllFields();
    move(*view, over, Qt::NoButton);
    QTest::qWait(600);
    EXPECT_EQ(view->propBar(), nullptr);
    EXPECT_TRUE(view->hoverTimerRunning());

    // The setting turns the bar off.
    view->ClearAreaSelection();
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
    EXPECT_FALSE(view->hoverTimerRunning());
    EXPECT_EQ(view->propBar(), nullptr);
}

}  // namespace
}  // namespace varnel::picture::testing
