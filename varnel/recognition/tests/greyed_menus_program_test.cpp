// Every menu item and toolbar button the started program shows greyed is
// either waiting for a state the user can reach (its update handler's reason
// is stated here) or a command this version does not carry out yet (the
// not-built list). A greyed item with neither is a command that silently
// does nothing. Every item and button shown enabled runs its command: none
// of them answers that it is not built.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QTest>
#include <QPointer>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/unbuilt_commands.h"
#include "base/command_ids.h"
#include "base/messages.h"            // for LoadMessageString
#include "commandactions.h"           // for updateMenuCommands
#include "res/program_resources.h"    // for kIdsCommandNotBuilt
#include "recognition/tests/automation_client.h"
#include "recognition/tests/recording_programs.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/picture/picture_frame.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

// The states the menus are looked at in.
enum State : unsigned {
    kNoPage = 1,
    kPageShown = 2,
    kTextShown = 4,  // the page recognised, its text window beside the picture
    kBoth = kNoPage | kPageShown,
    kAll = kBoth | kTextShown,
    kAutomation = 8,  // the window an automation client shows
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
    {kCmdTextBehindImage, kCmdTextBehindImage, kBoth, "the page image goes behind the layout display: no text window shown"},
    {kCmdBookmarkSettings, kCmdBookmarkSettings, kBoth, "no recognised page whose areas could be headings"},
    {kCmdFullScreenText, kCmdFullScreenText, kBoth, "needs the text window beside the picture"},
    {kCmdZoomFirst, kCmdZoomLast, kNoPage, "no picture window to zoom"},
    {kCmdRotateLeft, kCmdStraightenSpreadAt, kNoPage, "no page to turn"},
    {kCmdStraightenSelection, kCmdStraightenSelection, kAll, "no selection of the image-edit tool"},
    {kCmdManualRotation, kCmdManualRotation, kNoPage, "no page to turn"},
    {kCmdAuxiliaryLines, kCmdAuxiliaryLines, kAll, "needs a selected area and the table area type"},
    {kCmdShowPictureToolBars, kCmdShowPictureToolBars, kNoPage, "no picture window whose bars to show"},
    {kCmdShowTextToolBar, kCmdShowTextToolBar, kBoth, "no text window whose bar to show"},
    {kCmdShowCandidates, kCmdShowCandidates, kBoth, "no text window whose candidate bar to show"},
    {kCmdTextScaleFirst, kCmdTextZoomLast, kBoth, "zooms the text window's layout display: no text window shown"},
    {kCmdAsianSettings, kCmdAsianEnd, kAll, "only in the multilingual modes"},
    {kCmdLangChineseSimplified, kCmdLangHangul, kAll,
     "an Asian language is chosen in the Asian mode, or before any page is open"},
    {kCmdAnalyzeSelected, kCmdAnalyzeSelected, kNoPage, "no page to lay out"},
    {kCmdAnalyzeAll, kCmdAnalyzeAll, kNoPage, "no page to lay out"},
    {kCmdRecognizeSelected, kCmdRecognizeSelected, kNoPage, "no page to recognise"},
    {kCmdRecognizeAll, kCmdRecognizeAll, kNoPage, "no page to recognise"},
    {kCmdRecognizeArea, kCmdRecognizeArea, kNoPage, "no page to recognise"},
    {kCmdTemplateRegister, kCmdTemplateRegister, kAll,
     "a page's areas become a template in template creation only (and with a page shown)"},
    {kCmdTemplateRead, kCmdTemplateMatch, kAll, "a template is put on a shown page in the Japanese engine mode only"},
    {kCmdTemplateDelete, kCmdTemplateModify, kAll, "templates are changed outside layout processing and the Asian mode"},
    {kCmdSortAutomatic, kCmdSortAsAdded, kNoPage, "no picture window with layout frames"},
    {kCmdColumnsVerticalSingle, kCmdColumnsVerticalMulti, kAll, "vertical columns are Japanese only"},
    {kCmdLineFeedNatural, kCmdLineFeedNatural, kAll, "natural line breaks are Japanese only"},
    {kCmdBlankOutput, kCmdBlankNone, kAll, "blank handling is Japanese only"},
    {kCmdRubyDelete, kCmdRubyKeep, kAll, "ruby is Japanese only"},
    {kCmdRubyButton, kCmdRubyButton, kAll, "ruby is Japanese only"},
    {kCmdDeletePage, kCmdDeletePage, kNoPage, "no page to delete"},
    {kCmdDeleteResults, kCmdDeleteResults, kBoth, "no recognition result"},
    {kCmdSortByName, kCmdSortByName, kAll, "fewer than two pages to order"},
    {kCmdImageOrder, kCmdImageOrder, kAll, "fewer than two pages to order"},
    {kCmdHoldRelease, kCmdHoldRelease, kNoPage, "no page to hold"},
    {kCmdHoldRelease, kCmdHoldRelease, kTextShown, "the selected page is recognised: there is nothing left to hold"},
    {kCmdSelectAllPages, kCmdSelectAllPages, kNoPage, "no page to select"},
    {kCmdTransferWord, kCmdTransferExcel, kNoPage, "no page to transfer"},
    {kCmdTransferPowerPoint, kCmdTransferTaro, kNoPage, "no page to transfer"},
    {kCmdTransferWeb, kCmdTransferWeb, kNoPage, "no page to transfer"},
    {kCmdTransferPdf, kCmdTransferPdf, kNoPage, "no page to transfer"},
    {kCmdTransferPdfFactory, kCmdTransferPdfFactory, kNoPage, "no page to transfer"},
    {kCmdTransferWebKeywords, kCmdTransferWebKeywords, kNoPage, "no page to transfer"},
    {kCmdTransferCloud, kCmdTransferCloud, kNoPage, "no page to transfer"},
    {kCmdCloudTargetFirst, kCmdCloudTargetLast, kAll, "no page to transfer, or no plug-in serves the service"},
    {kCmdAnalyzeButton, kCmdAnalyzeButton, kNoPage, "no page to lay out"},
    {kCmdRecognizeButton, kCmdRecognizeButton, kNoPage, "no page to recognise"},
    {kCmdQuelloryExport, kCmdQuelloryExport, kAll, "no filing product with an empty import folder is registered"},
    {kCmdCloudEvernote, kCmdCloudSkyDrive, kAll, "no plug-in beside the program serves the service"},
    {kCmdCascade, kCmdCloseAllWindows, kNoPage, "no picture or text window"},
    {kCmdCloseAllWindows, kCmdCloseAllWindows, kPageShown, "it closes the text window, and only while that is active"},
    {kCmdEditUndo, kCmdEditSelectAll, kBoth,
     "nothing to edit: no window, or the picture has no edit step, selection or clipboard image"},
    {kCmdEditUndo, kCmdEditPaste, kTextShown,
     "the text has no edit to undo and no selection, and the clipboard holds no text"},
    {kCmdRotateLeft, kCmdStraightenSpreadAt, kTextShown, "turning the page is the picture window's: the text window is active"},
    {kCmdManualRotation, kCmdManualRotation, kTextShown, "turning the page is the picture window's: the text window is active"},
    {kCmdRestoreWindow, kCmdRestoreWindow, kAll, "the main window is not minimised"},
    {kCmdSaveAsButton, kCmdSaveAsButton, kBoth, "no recognised text"},
    {kCmdAnalyzeSentence, kCmdWholeTextAnalysis, kBoth, "no text window to analyse"},
    {kCmdAnalyzeSelection, kCmdAnalyzeSelection, kTextShown, "no selection in the text to analyse"},
    {kCmdReadTextAloud, kCmdReadTextAloud, kBoth, "no text window to read aloud"},
    {kCmdFilePrint, kCmdFilePrint, kNoPage, "no page and no text to print"},
    {kCmdPrintSettings, kCmdPrintSettings, kNoPage, "no picture window whose printing it sets"},
    {kCmdFindReplace, kCmdCopyToReplaceText, kBoth, "finding and replacing is the text window's: none is shown"},
    {kCmdFindNext, kCmdReplaceAll, kTextShown, "no search text given yet"},
    {kCmdFindReject, kCmdFindReject, kBoth, "finding and replacing is the text window's: none is shown"},
    {kCmdCopyToSearchText, kCmdCopyToReplaceText, kTextShown, "the find dialog is not open"},
    {kCmdListReplaceNext, kCmdListFindNext, kAll, "the replace list is empty"},
    {kCmdListReplaceAllPages, kCmdListReplaceAllPages, kAll, "the replace list is empty"},
    {kCmdAddToReplaceList, kCmdAddToReplaceList, kAll, "no text selected in the text window"},
    {kCmdPasteResult, kCmdPasteResult, kBoth, "no recognised text to hand back to the automation client"},
    {kCmdTrainingStart, kCmdTrainingStart, kAutomation, "the training is not offered to an automation client"},
    // The picture and text windows' own buttons.
    {picture::kCmdUndoLayout, picture::kCmdUndoLayout, kAll, "no layout step to undo"},
    {picture::kCmdRedoLayout, picture::kCmdRedoLayout, kAll, "no undone layout step to redo"},
    {picture::kCmdUndoImageEdit, picture::kCmdUndoImageEdit, kAll, "no image edit to undo"},
    {kCmdOverlayFont, kCmdOverlayFont, kAll, "the text is not shown over the picture"},
    {kCmdClearAreas, kCmdClearAreas, kPageShown, "the page has no areas yet"},
    {picture::kCmdRenumberAreas, picture::kCmdRenumberAreas, kPageShown, "the page has no areas yet"},
    {picture::kCmdSeparatorTool, picture::kCmdSeparatorTool, kPageShown, "the page has no areas yet"},
    {picture::kCmdTableCellNumbers, picture::kCmdTableCellNumbers, kPageShown, "the page has no areas yet"},
    {picture::kCmdAreaNumbers, picture::kCmdAreaNumbers, kPageShown, "the page has no areas yet"},
    {kCmdAreaDeletion, kCmdAreaDeletion, kPageShown, "the page has no areas yet"},
    {picture::kCmdSortButton, picture::kCmdSortButton, kTextShown,
     "layout frames are sorted in layout work of the Japanese mode, not under the text shown over the picture"},
    {text::kCmdWebSearch, text::kCmdWebSearch, kTextShown, "no text selected to search for"},
    {kCmdChooseCandidateFirst, kCmdChooseCandidateLast, kTextShown,
     "no candidates read for the caret's character (the bar fills as the caret moves onto characters)"},
};

// Enabled commands the walk that runs them leaves out, and why.
struct LeftOut {
    unsigned id;
    const char* reason;
};
constexpr LeftOut kNotRun[] = {
    {kCmdAppExit, "ends the program (the closing tests run it)"},
    {kCmdScreenCapture, "waits for a drag over the screen (the screen capture tests run it)"},
    {kCmdScreenCaptureButton, "waits for a drag over the screen (the screen capture tests run it)"},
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

// The menu items with a command, as the menus show them now.
void collectItems(QMenu* menu, const std::string& path, std::vector<std::pair<QAction*, std::string>>& items,
                  HWND owner) {
    updateMenuCommands(menu, owner);
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const std::string text = path + " > " + action->text().toStdString();
        if (action->menu() != nullptr) {
            collectItems(action->menu(), text, items, owner);
        } else if (commandIdOf(action) != 0) {
            items.emplace_back(action, text);
        }
    }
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
    static bool explained(unsigned id, State state) {
        return IsCommandNotBuilt(id) || std::any_of(std::begin(kGreyed), std::end(kGreyed), [&](const GreyedItem& g) {
                   return (g.states & state) != 0 && id >= g.first && id <= g.last;
               });
    }
    // Every window but the automation client's short menus greys some item
    // in every state: none greyed there means the walk found no menus.
    void expectEveryGreyedItemExplained(State state) {
        const std::vector<ShownItem> greyed = greyedMenuItems(frame->mainWindow());
        if ((state & kAutomation) == 0) EXPECT_FALSE(greyed.empty()) << "the menus were walked";
        for (const ShownItem& item : greyed)
            EXPECT_TRUE(explained(item.id, state)) << item.id << " " << item.path << " is greyed with no stated reason";
        // The buttons of every bar, the main window's own and those of the
        // picture and text windows inside it, once the program's idle pass
        // (which the test's event loop does not make) brought them up to
        // date; a drop-down button's choices are menu commands. A step the
        // page starts (its layout, even after the program looked idle)
        // greys the picture's tools until it ends: the bars are read again
        // while such a step runs, and a button greyed without a reason once
        // the program is idle is a fault.
        std::vector<std::string> unexplained;
        const auto readBars = [&] {
            unexplained.clear();
            if (frame->GetBusyMode() != kBusyIdle) return false;
            app.OnIdle(0);
            for (QToolBar* bar : frame->mainWindow()->findChildren<QToolBar*>()) {
                // A window that is not shown shows no buttons.
                if (bar->parentWidget() != frame->mainWindow() && !bar->isVisible()) continue;
                for (QAction* action : bar->actions()) {
                    const unsigned id = commandIdOf(action);
                    if (id == 0 || !action->isVisible() || action->isEnabled() || action->menu() != nullptr) continue;
                    if (!explained(id, state))
                        unexplained.push_back(std::to_string(id) + " " + bar->windowTitle().toStdString() + " > " +
                                              action->toolTip().toStdString());
                }
            }
            return frame->GetBusyMode() == kBusyIdle && unexplained.empty();
        };
        QTest::qWaitFor(readBars, kWindowWaitMs);
        EXPECT_EQ(frame->GetBusyMode(), kBusyIdle) << "the bars are read with the program idle";
        for (const std::string& button : unexplained) ADD_FAILURE() << button << " is greyed with no stated reason";
    }
};

// Answers what a command opens, as a user who cancels does: every dialog
// and menu gets Escape, the desktop's viewer opens nothing.
class Canceller {
public:
    Canceller() {
        for (const char* scheme : {"file", "http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher_, "setSource");
        timer_.setInterval(kModalPollMs);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            QWidget* target = QApplication::activePopupWidget();
            if (target == nullptr) target = QApplication::activeModalWidget();
            // From the event loop: a question that the Escape brings up is
            // answered by a later round.
            if (target != nullptr) QTimer::singleShot(0, target, [target] { QTest::keyClick(target, Qt::Key_Escape); });
        });
        timer_.start();
    }
    ~Canceller() {
        for (const char* scheme : {"file", "http", "https", "mailto"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

private:
    // Takes the addresses in place of the desktop (it fetches nothing).
    QTextBrowser catcher_;
    QTimer timer_;
};

class EnabledCommands : public GreyedMenus {
protected:
    bool leftOut(unsigned id) const {
        return std::any_of(std::begin(kNotRun), std::end(kNotRun), [id](const LeftOut& l) { return l.id == id; });
    }
    // Runs the command through its item or button (act), waits until the
    // program is idle with nothing open, and checks it did not answer that it
    // is not built.
    void expectRuns(unsigned id, const std::string& path, const std::function<void()>& act) {
        boxes.clear();
        act();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr &&
                       frame->GetBusyMode() == kBusyIdle;
            },
            kWindowWaitMs))
            << path << " left the program busy: " << modalDescription();
        const std::string notBuilt = LoadMessageString(kIdsCommandNotBuilt);
        for (const std::string& box : boxes) EXPECT_NE(box, notBuilt) << id << " " << path << " is shown enabled but not built";
        ++run;
    }
    int run = 0;
    // The buttons clicked, by the object name of their bar.
    std::map<std::string, int> clicked;

    // Runs every menu item shown enabled, each command once; the number of
    // items the menus hold.
    size_t runEveryEnabledMenuItem() {
        QMainWindow* window = frame->mainWindow();
        std::vector<std::pair<QAction*, std::string>> items;
        for (QAction* top : window->menuBar()->actions()) {
            if (top->menu() != nullptr && top->isVisible())
                collectItems(top->menu(), top->text().toStdString(), items, frame->GetSafeHwnd());
        }
        std::vector<unsigned> done;
        for (const auto& [action, path] : items) {
            const unsigned id = commandIdOf(action);
            if (leftOut(id) || std::find(done.begin(), done.end(), id) != done.end()) continue;
            // The state the commands before left: the item as its menu shows it now.
            if (auto* menu = qobject_cast<QMenu*>(action->parent())) updateMenuCommands(menu, frame->GetSafeHwnd());
            if (!action->isEnabled() || !action->isVisible()) continue;
            done.push_back(id);
            expectRuns(id, path, [action = action] { action->trigger(); });
        }
        return items.size();
    }
    // Clicks every button shown enabled on every toolbar: the main window's
    // own and those of the picture and text windows inside it (the text
    // toolbar and the candidate bar); a greyed one must have its reason in
    // the state. The number of buttons shown.
    int clickEveryEnabledButton(State state) {
        int buttons = 0;
        QMainWindow* window = frame->mainWindow();
        // The bars and their commands as they stand before the first click:
        // a click may rebuild a bar (the picture toolbar follows the working
        // mode), so each button is looked for again when its turn comes.
        std::vector<std::pair<QPointer<QToolBar>, std::vector<unsigned>>> bars;
        for (QToolBar* bar : window->findChildren<QToolBar*>()) {
            // A window that is not shown shows no buttons.
            if (bar->parentWidget() != window && !bar->isVisible()) continue;
            std::vector<unsigned> ids;
            for (const QAction* action : bar->actions())
                if (const unsigned id = commandIdOf(action); id != 0) ids.push_back(id);
            bars.emplace_back(bar, std::move(ids));
        }
        for (const auto& [bar, ids] : bars) {
            for (const unsigned id : ids) {
                if (bar == nullptr) break;
                const QList<QAction*> actions = bar->actions();
                const auto found = std::find_if(actions.begin(), actions.end(),
                                                [id](const QAction* a) { return commandIdOf(a) == id; });
                if (found == actions.end() || !(*found)->isVisible()) continue;
                QAction* action = *found;
                ++buttons;
                const std::string path = bar->windowTitle().toStdString() + " > " + action->toolTip().toStdString() +
                                         " " + action->text().toStdString();
                // The buttons follow their commands on the program's idle
                // pass, which the test's event loop does not make (a drop-down
                // button is a menu of its own: its choices are commands of
                // their own). The main window's own buttons are its commands;
                // the inner windows' buttons ask their own window.
                if (action->menu() == nullptr && bar->parentWidget() == window) {
                    const bool available = frame->IsCommandAvailable(id);
                    EXPECT_TRUE(QTest::qWaitFor([&] {
                        app.OnIdle(0);
                        return action->isEnabled() == available;
                    }, kWindowWaitMs)) << path;
                } else {
                    app.OnIdle(0);
                }
                if (!action->isEnabled()) {
                    EXPECT_TRUE(explained(id, state)) << id << " " << path << " is greyed with no stated reason";
                    continue;
                }
                if (leftOut(id) || !bar->isVisible()) continue;
                auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
                if (button == nullptr) {
                    ADD_FAILURE() << path << " has no button";
                    continue;
                }
                // A drop-down button offers its choices, menu commands of their own.
                if (action->menu() != nullptr) EXPECT_FALSE(action->menu()->actions().isEmpty()) << path;
                expectRuns(id, path, [button] { QTest::mouseClick(button, Qt::LeftButton); });
                ++clicked[bar->objectName().toStdString()];
                // The full-screen display hides the bars: its own key leaves
                // it, and the walk goes on over the bars as they were.
                // Without a window manager the window that has just gone
                // full screen can miss its first key (once, in a loaded
                // run): the key is pressed until the display is left.
                if (frame->IsFullScreen()) {
                    EXPECT_TRUE(QTest::qWaitFor(
                        [&] {
                            pressShortcut(frame->widget(), Qt::Key_M, Qt::ControlModifier);
                            return !frame->IsFullScreen();
                        },
                        kMenuKeyWaitMs))
                        << path;
                }
                EXPECT_FALSE(frame->IsFullScreen()) << path;
            }
        }
        return buttons;
    }
};

TEST_F(EnabledCommands, EveryEnabledMenuItemRunsItsCommand) {
    start({});
    const Canceller cancel;
    EXPECT_GT(runEveryEnabledMenuItem(), 100u) << "the menus were walked";
    EXPECT_GT(run, 50) << "enabled items were run";
}

TEST_F(EnabledCommands, EveryToolbarButtonRunsItsCommandOrIsGreyedForAReason) {
    start({});
    const Canceller cancel;
    EXPECT_GT(clickEveryEnabledButton(kNoPage), 15) << "the toolbars were walked";
}

// The window an automation client shows, with the client's page
// recognised: the same for its own menus and bars.
TEST_F(EnabledCommands, TheAutomationWindowsItemsAndButtonsRunOrAreGreyedForAReason) {
    AutomationClient client;
    ASSERT_TRUE(client.connected()) << "the test's session bus";
    start({"-Automation"});
    ASSERT_EQ(client.call("OcrInit", {QString()}).toInt(), 0) << client.lastError().toStdString();
    const QVariant none = QVariant::fromValue(qint16{0});
    const QString page = QString::fromStdString(testing::sharedPage("phototest.tif"));
    ASSERT_EQ(client.call("OcrFileReadEx", {page, none, none, none}).toInt(), 0) << client.lastError().toStdString();
    ASSERT_TRUE(client.setProperty("WindowVisible", 1));
    ASSERT_EQ(client.call("OcrRecognize").toInt(), 0) << client.lastError().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return frame->GetChildFrame(ChildKind::Text) != nullptr && picturePanelShown() && frame->GetBusyMode() == kBusyIdle;
    }, kWindowWaitMs));
    // The client offers the hand-back items, as its user edit mode does.
    ASSERT_TRUE(client.setProperty("UserState", -101));
    const Canceller cancel;
    expectEveryGreyedItemExplained(State(kTextShown | kAutomation));
    EXPECT_GT(clickEveryEnabledButton(State(kTextShown | kAutomation)), 10) << "the toolbars were walked";
    EXPECT_EQ(client.property("UserState").toInt(), 1) << "貼付け ran";
    // The menus last: キャンセル, answered with its default (OK), discards
    // the pages.
    EXPECT_EQ(runEveryEnabledMenuItem(), 4u) << "貼付け, キャンセル and the two window arrangements";
    EXPECT_GE(run, 5) << "enabled items and buttons were run";
    EXPECT_EQ(client.property("UserState").toInt(), -1) << "キャンセル ran after 貼付け";
    EXPECT_EQ(workspace->pages().entryCount(), 0) << "キャンセル discarded the pages";
}

// The page recognised, its text beside the picture and the caret on a
// character whose candidates fill the candidate bar: every button of the
// main window's bars and of the picture and text windows' bars.
TEST_F(EnabledCommands, WithRecognisedTextEveryButtonOfEveryWindowRunsOrIsGreyedForAReason) {
    // A Japanese page, whose characters have candidates.
    start({std::string(std::getenv("VARNEL_SOURCE_DIR")) + "/varnel/recognition/tests/data/misread_page1.tif"}, false);
    ASSERT_TRUE(recogniseAllUntilDone(1));
    auto* text = dynamic_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->panel()->isVisible() && picturePanelShown(); }, kWindowWaitMs));
    // The caret moved onto a character by key: the bar offers its candidates.
    text::COcrTxView* view = text->view();
    view->activateWindow();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, kWindowWaitMs));
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Right);
    QAction* firstCandidate = nullptr;
    for (QAction* action : text->panel()->candidateBar()->actions())
        if (commandIdOf(action) == kCmdChooseCandidateFirst) firstCandidate = action;
    ASSERT_NE(firstCandidate, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        app.OnIdle(0);
        return firstCandidate->isEnabled();
    }, kWindowWaitMs)) << "the candidate bar was filled; caret at " << view->engine().state().caret;
    // The office and desktop programs the transfer buttons start are
    // recording stand-ins found first on PATH: nothing outlives the test.
    const std::string bin = testing::freshFolder("walk_programs");
    testing::writeRecordingPrograms(bin, {"soffice", "xdg-open", "xdg-email"});
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin) + ":" + path);
    const Canceller cancel;
    EXPECT_GT(clickEveryEnabledButton(kTextShown), 60) << "the toolbars of the three windows were walked";
    qputenv("PATH", path);
    EXPECT_TRUE(std::filesystem::exists(bin + "/soffice.calls")) << "the office transfers handed their files over";
    EXPECT_GT(run, 30) << "enabled buttons were clicked";
    EXPECT_GE(clicked["TextToolBar"], 10) << "the text toolbar's buttons were clicked";
    EXPECT_GE(clicked["KouhoToolBar"], 1) << "a candidate was clicked";
}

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
