// Every menu item the started program shows greyed is either waiting for a
// state the user can reach (its update handler's reason is stated here) or
// a command this version does not carry out yet (the not-built list). A
// greyed item with neither is a command that silently does nothing.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/unbuilt_commands.h"
#include "base/command_ids.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/picture/picture_frame.h"
#include "ui/text/text_frame.h"

namespace varnel {
namespace {

// The states the menus are looked at in.
enum State : unsigned {
    kNoPage = 1,
    kPageShown = 2,
    kTextShown = 4,  // the page recognised, its text window beside the picture
    kBoth = kNoPage | kPageShown,
    kAll = kBoth | kTextShown,
};

// A command, or a range of commands, greyed in the states of the mask and
// why its update handler greys it there.
struct GreyedItem {
    unsigned first;
    unsigned last;
    unsigned states;
    const char* reason;
};

// The program is started in English (the test pages are English).
constexpr GreyedItem kGreyed[] = {
    {kCmdTextSaveAs, kCmdTextSaveAs, kBoth, "no recognised text"},
    {kCmdSaveEditSelection, kCmdSaveEditSelection, kAll, "no selection of the image-edit tool"},
    {kCmdSavePageImages, kCmdSavePageImages, kNoPage, "no page image to save"},
    {kCmdRecentFileFirst, kCmdRecentFileFirst, kNoPage, "no file opened before: the list is empty"},
    {kCmdArrangeTopBottom, kCmdArrangeSideBySide, kBoth, "synchronised display needs the text window"},
    {kCmdTextOnPicture, kCmdTextOnPicture, kBoth, "no recognised text to put over the picture"},
    {kCmdTextLayoutDisplay, kCmdTextLayoutDisplay, kBoth, "switches the text window's display: no text window shown"},
    {kCmdFullScreenText, kCmdFullScreenText, kBoth, "needs the text window beside the picture"},
    {kCmdZoomFirst, kCmdZoomLast, kNoPage, "no picture window to zoom"},
    {kCmdRotateLeft, kCmdStraightenSpreadAt, kNoPage, "no page to turn"},
    {kCmdStraightenSelection, kCmdStraightenSelection, kAll, "no selection of the image-edit tool"},
    {kCmdManualRotation, kCmdManualRotation, kNoPage, "no page to turn"},
    {kCmdShowTransferToolBar, kCmdShowTransferToolBar, kAll, "no transfer program is set up: the bar has no buttons"},
    {kCmdAsianSettings, kCmdAsianEnd, kAll, "only in the multilingual modes"},
    {kCmdAnalyzeSelected, kCmdAnalyzeSelected, kNoPage, "no page to lay out"},
    {kCmdAnalyzeAll, kCmdAnalyzeAll, kNoPage, "no page to lay out"},
    {kCmdRecognizeSelected, kCmdRecognizeSelected, kNoPage, "no page to recognise"},
    {kCmdRecognizeAll, kCmdRecognizeAll, kNoPage, "no page to recognise"},
    {kCmdRecognizeArea, kCmdRecognizeArea, kNoPage, "no page to recognise"},
    {kCmdTemplateRegister, kCmdTemplateRegister, kAll,
     "a page's areas become a template in template creation only (and with a page shown)"},
    {kCmdSortAutomatic, kCmdSortAsAdded, kNoPage, "no picture window with layout frames"},
    {kCmdColumnsVerticalSingle, kCmdColumnsVerticalMulti, kAll, "vertical columns are Japanese only"},
    {kCmdLineFeedNatural, kCmdLineFeedNatural, kAll, "natural line breaks are Japanese only"},
    {kCmdBlankOutput, kCmdBlankNone, kAll, "blank handling is Japanese only"},
    {kCmdRubyDelete, kCmdRubyKeep, kAll, "ruby is Japanese only"},
    {kCmdDeletePage, kCmdDeletePage, kNoPage, "no page to delete"},
    {kCmdDeleteResults, kCmdDeleteResults, kBoth, "no recognition result"},
    {kCmdSortByName, kCmdSortByName, kAll, "fewer than two pages to order"},
    {kCmdImageOrder, kCmdImageOrder, kAll, "fewer than two pages to order"},
    {kCmdHoldRelease, kCmdHoldRelease, kNoPage, "no page to hold"},
    {kCmdHoldRelease, kCmdHoldRelease, kTextShown, "the selected page is recognised: there is nothing left to hold"},
    {kCmdSelectAllPages, kCmdSelectAllPages, kNoPage, "no page to select"},
    {kCmdCloudEvernote, kCmdCloudSkyDrive, kAll, "no cloud service is set up in this version"},
    {kCmdCascade, kCmdCloseAllWindows, kNoPage, "no picture or text window"},
    {kCmdCloseAllWindows, kCmdCloseAllWindows, kPageShown, "it closes the text window, and only while that is active"},
    {kCmdEditUndo, kCmdEditSelectAll, kBoth,
     "nothing to edit: no window, or the picture has no edit step, selection or clipboard image"},
    {kCmdEditUndo, kCmdEditPaste, kTextShown,
     "the text has no edit to undo and no selection, and the clipboard holds no text"},
    {kCmdRotateLeft, kCmdStraightenSpreadAt, kTextShown, "turning the page is the picture window's: the text window is active"},
    {kCmdManualRotation, kCmdManualRotation, kTextShown, "turning the page is the picture window's: the text window is active"},
    {kCmdRestoreWindow, kCmdRestoreWindow, kAll, "the main window is not minimised"},
};

struct ShownItem {
    unsigned id;
    std::string path;  // the menus and the item's text, for the failure message
};

// Opens every menu and submenu of the menu bar as the user does, which runs
// the update handlers of its items, and lists the items shown greyed.
void collectGreyed(QMenu* menu, const std::string& path, std::vector<ShownItem>& greyed) {
    menu->popup(menu->parentWidget() != nullptr ? menu->parentWidget()->mapToGlobal(QPoint(20, 20)) : QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 10000)) << path;
    std::vector<std::pair<QMenu*, std::string>> submenus;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const std::string text = path + " > " + action->text().toStdString();
        if (action->menu() != nullptr) {
            submenus.emplace_back(action->menu(), text);
        } else if (!action->isEnabled()) {
            greyed.push_back({commandIdOf(action), text});
        }
    }
    menu->hide();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 10000)) << path;
    for (const auto& [submenu, text] : submenus) collectGreyed(submenu, text, greyed);
}

std::vector<ShownItem> greyedMenuItems(QMainWindow* window) {
    std::vector<ShownItem> greyed;
    for (QAction* top : window->menuBar()->actions()) {
        if (top->menu() == nullptr || !top->isVisible()) continue;
        collectGreyed(top->menu(), top->text().toStdString(), greyed);
    }
    return greyed;
}

class GreyedMenus : public StartedProgram {
protected:
    // The picture window's own commands follow its panel, which the window
    // system shows once the page is in it.
    bool picturePanelShown() const {
        auto* window = dynamic_cast<picture::CChildFramePict*>(frame->GetChildFrame(ChildKind::Picture));
        return window != nullptr && window->panel() != nullptr && window->panel()->isVisible();
    }
    void expectEveryGreyedItemExplained(State state) {
        const std::vector<ShownItem> greyed = greyedMenuItems(frame->mainWindow());
        EXPECT_FALSE(greyed.empty()) << "the menus were walked";
        for (const ShownItem& item : greyed) {
            if (IsCommandNotBuilt(item.id)) continue;
            const bool explained = std::any_of(std::begin(kGreyed), std::end(kGreyed), [&](const GreyedItem& g) {
                return (g.states & state) != 0 && item.id >= g.first && item.id <= g.last;
            });
            EXPECT_TRUE(explained) << item.id << " " << item.path << " is greyed with no stated reason";
        }
    }
};

TEST_F(GreyedMenus, WithoutAPageEachGreyedItemWaitsForAStateOrIsNotBuilt) {
    start({});
    expectEveryGreyedItemExplained(kNoPage);
}

TEST_F(GreyedMenus, WithAPageEachGreyedItemWaitsForAStateOrIsNotBuilt) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return workspace->pages().GetCurrentPageId() == pageId(1) &&
                   picturePanelShown() && frame->GetBusyMode() == kBusyIdle;
        },
        kRecognitionWaitMs));
    expectEveryGreyedItemExplained(kPageShown);
}

TEST_F(GreyedMenus, WithRecognisedTextEachGreyedItemWaitsForAStateOrIsNotBuilt) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_TRUE(recogniseAllUntilDone(1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* text = dynamic_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
            return text != nullptr && text->panel() != nullptr && text->panel()->isVisible() && picturePanelShown();
        },
        kWindowWaitMs));
    expectEveryGreyedItemExplained(kTextShown);
}

}  // namespace
}  // namespace varnel
