// Editing as a user does it, on a real display and only with keys, the menu
// bar and the mouse on the picture: the recognised text selected, copied,
// pasted, undone and redone; a deleted area brought back; the recognition
// attributes chosen while no area is selected.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "base/command_ids.h"
#include "base/messages.h"  // for LoadMessageString
#include "codepage.h"       // for win::sjisToUtf8
#include "document/page_store.h"
#include "document/text_records.h"
#include "fld_attr.h"
#include "recognition/attribute_commands.h"
#include "recognition/tests/started_program.h"
#include "res/program_resources.h"
#include "tests/test_environment.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/recg_area.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

constexpr int kPopupWaitMs = 5000;
constexpr int kRecognitionWaitMs = 60000;  // one page, sanitised build, busy machine

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Waits for what a chosen command does.
bool eventually(const std::function<bool()>& done) { return QTest::qWaitFor(done, kPopupWaitMs); }

unsigned languageCommand(std::int16_t language) {
    return language == kLanguageEnglish ? kCmdLangEnglish : kCmdLangJapanese;
}

class EditingProgram : public StartedProgram {
protected:
    // The program started with the page, its window active.
    void startActive(const char* page) {
        start({testing::sharedPage(page)});
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    }
    // The page read by Shift+F6 and the text window's view, given the keys
    // by a click into the text; null when that did not come about.
    text::COcrTxView* readPageIntoTheTextWindow() {
        startActive("phototest.tif");
        if (HasFatalFailure()) return nullptr;
        QTest::keyClick(frame->widget(), Qt::Key_F6, Qt::ShiftModifier);
        if (!QTest::qWaitFor(
                [&] {
                    return workspace->pages().GetPageStatus(pageId(1)) == document::kPageDone &&
                           frame->GetBusyMode() == kBusyIdle;
                },
                kRecognitionWaitMs))
            return nullptr;
        auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
        if (window == nullptr) return nullptr;
        text::COcrTxView* view = window->view();
        if (!QTest::qWaitFor([&] { return view->isVisible(); }, kPopupWaitMs)) return nullptr;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        return QTest::qWaitFor([&] { return view->hasFocus(); }, kPopupWaitMs) ? view : nullptr;
    }
    // The picture window shown at half size.
    picture::COcrDwView* picture() {
        picture::COcrDwView* view = pictureView(*frame);
        if (view == nullptr || !QTest::qWaitFor([&] { return view->viewport()->width() >= 640 / 2; }, kPopupWaitMs))
            return nullptr;
        view->SetZoomAndScroll(2, 0, 0);
        return view;
    }
};

// Select all, copy, paste, undo and the same command again to redo, with the
// keys and the Edit menu, in the text window after Shift+F6.
TEST_F(EditingProgram, TextWindowSelectsCopiesPastesUndoesAndRedoes) {
    text::COcrTxView* view = readPageIntoTheTextWindow();
    ASSERT_NE(view, nullptr);
    const std::string original = pageText(*view);
    const int sentences = occurrences(original, "quick brown");
    ASSERT_GT(sentences, 0) << original;
    const int records = view->engine().recordCount();

    // Ctrl+A: everything before the end record.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->engine().state().selStart, 0);
    EXPECT_EQ(view->engine().state().selEnd, records - 1);
    // Ctrl+C: the clipboard holds the text.
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::clipboard()->text().contains("quick brown"); }, kPopupWaitMs));
    EXPECT_EQ(occurrences(QApplication::clipboard()->text().toStdString(), "quick brown"), sentences);
    // Ctrl+End, Ctrl+V: a second copy at the end.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(occurrences(pageText(*view), "quick brown"), 2 * sentences);
    EXPECT_TRUE(frame->GetChildFrame(ChildKind::Text)->IsWindowVisible());

    // The Edit menu's undo (Alt+E, U) takes the paste back.
    chooseByKeys(frame->widget(), {Qt::Key_E, Qt::Key_U});
    EXPECT_TRUE(eventually([&] { return pageText(*view) == original; })) << pageText(*view);
    // The same command again (Ctrl+Z) redoes it, and once more undoes it.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(occurrences(pageText(*view), "quick brown"), 2 * sentences);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pageText(*view), original);

    // The Edit menu's select all (Alt+E, A) and cut (Alt+E, T), then undo.
    chooseByKeys(frame->widget(), {Qt::Key_E, Qt::Key_A});
    EXPECT_TRUE(eventually([&] { return view->engine().state().selEnd - view->engine().state().selStart == records - 1; }));
    chooseByKeys(frame->widget(), {Qt::Key_E, Qt::Key_T});
    EXPECT_TRUE(eventually([&] { return occurrences(pageText(*view), "quick brown") == 0; })) << pageText(*view);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pageText(*view), original);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The right button asks for the candidate menu of the first character
    // (the candidate cases themselves are the candidate program tests):
    // no message, and Escape closes a menu that shows without a change.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    // The menu runs its own loop: it is answered from a timer once it shows.
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&] {
        QWidget* menu = QApplication::activePopupWidget();
        if (menu == nullptr || !menu->isVisible()) return;
        escape.stop();
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    escape.start(kModalPollMs);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, QPoint(4, 4));
    escape.stop();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(pageText(*view), original);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    if (const char* shot = std::getenv("VARNEL_EDIT_SCREENSHOT")) {
        chooseByKeys(frame->widget(), {Qt::Key_E, Qt::Key_A});
        QTest::keyClick(frame->widget(), Qt::Key_E, Qt::AltModifier);
        QTest::qWait(300);
        EXPECT_EQ(std::system(("import -window root " + std::string(shot)).c_str()), 0);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    }
}

// An area drawn on the picture, selected with a click and deleted with the
// Delete key comes back with Ctrl+Z, where it was.
TEST_F(EditingProgram, CtrlZBringsADeletedAreaBack) {
    startActive("phototest.tif");
    picture::COcrDwView* view = picture();
    ASSERT_NE(view, nullptr);
    drawArea(*view, {22, 80}, {632, 188});
    const int count = view->areas().GetFieldCount();
    ASSERT_GE(count, 1);
    RECT kept{};
    ASSERT_EQ(view->areas().GetFieldViewRect(1, kept), 1);
    drawArea(*view, {300, 130}, {300, 130});
    ASSERT_TRUE(view->areas().HasSelection());
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_EQ(view->areas().GetFieldCount(), count - 1);

    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(view->areas().GetFieldCount(), count);
    RECT back{};
    ASSERT_EQ(view->areas().GetFieldViewRect(1, back), 1);
    EXPECT_EQ(back.left, kept.left);
    EXPECT_EQ(back.top, kept.top);
    EXPECT_EQ(back.right, kept.right);
    EXPECT_EQ(back.bottom, kept.bottom);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Redo by the keys users know from other programs: Ctrl+Y and Ctrl+Shift+Z
// take back an undo of the typed word, and do nothing when nothing was
// undone.
TEST_F(EditingProgram, CtrlYAndCtrlShiftZRedo) {
    text::COcrTxView* view = readPageIntoTheTextWindow();
    ASSERT_NE(view, nullptr);
    const std::string original = pageText(*view);
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(view, "Zebra");
    const std::string typed = pageText(*view);
    ASSERT_EQ(typed, "Zebra" + original);
    struct Step {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const std::string& after;
    } const steps[] = {
        {"Ctrl+Z undoes", Qt::Key_Z, Qt::ControlModifier, original},
        {"Ctrl+Y redoes", Qt::Key_Y, Qt::ControlModifier, typed},
        {"Ctrl+Y with nothing undone does nothing", Qt::Key_Y, Qt::ControlModifier, typed},
        {"Ctrl+Z undoes again", Qt::Key_Z, Qt::ControlModifier, original},
        {"Ctrl+Shift+Z redoes", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, typed},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        QTest::keyClick(view, step.key, step.modifiers);
        EXPECT_EQ(pageText(*view), step.after);
    }

    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The attribute commands, chosen from the 認識 menu by keys: with no area on
// the page or an area selected they say nothing; with areas but none
// selected only new areas take the choice, but for a language, which all
// the page's areas take; the status bar says which. A language chosen with
// no area selected is the shown page's alone: the defaults of the pages
// opened later keep the language of the settings (English here), so that an
// unnoticed choice never changes how the pages to come are read.
TEST_F(EditingProgram, AttributeCommandsWithNoAreaSelected) {
    startActive("phototest.tif");
    picture::COcrDwView* view = picture();
    ASSERT_NE(view, nullptr);
    enum class Areas { kNone, kSelected, kNoneSelected };
    enum class Told { kNothing, kOnlyNewAreas, kWholePage };
    struct Row {
        const char* name;
        Areas areas;
        std::initializer_list<Qt::Key> keys;
        std::int16_t language;  // the language chosen
        std::uint8_t areaType;  // the defaults' area type afterwards
        Told told;
    };
    // Rows that expect a status message come after those that expect none:
    // it stays until replaced.
    const Row rows[] = {
        {"Japanese, no area on the page", Areas::kNone, {Qt::Key_R, Qt::Key_G, Qt::Key_J}, kLanguageJapanese, kAreaAuto,
         Told::kNothing},
        {"English, the area selected", Areas::kSelected, {Qt::Key_R, Qt::Key_G, Qt::Key_E}, kLanguageEnglish, kAreaAuto,
         Told::kNothing},
        {"Japanese, no area selected", Areas::kNoneSelected, {Qt::Key_R, Qt::Key_G, Qt::Key_J}, kLanguageJapanese,
         kAreaAuto, Told::kWholePage},
        {"text areas, no area selected", Areas::kNoneSelected, {Qt::Key_R, Qt::Key_A, Qt::Key_T}, kLanguageJapanese,
         kAreaText, Told::kOnlyNewAreas},
    };
    const std::int16_t settingsLanguage = workspace->attributes().defaults().language;
    ASSERT_EQ(settingsLanguage, kLanguageEnglish);
    const auto languages = [&] {
        std::vector<std::int16_t> all;
        for (int n = 1; n <= view->areas().GetFieldCount(); ++n) {
            FldAttr attributes{};
            EXPECT_EQ(view->areas().GetFieldAttributes(n, attributes), 1);
            all.push_back(attributes.language);
        }
        return all;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.areas != Areas::kNone && !view->areas().HasFields()) drawArea(*view, {22, 80}, {632, 188});
        // A click on the area selects it, a click beside the page's text none.
        if (row.areas == Areas::kSelected) drawArea(*view, {300, 130}, {300, 130});
        if (row.areas == Areas::kNoneSelected) drawArea(*view, {5, 470}, {5, 470});
        ASSERT_EQ(view->areas().HasSelection(), row.areas == Areas::kSelected);
        const std::vector<std::int16_t> before = languages();

        chooseByKeys(frame->widget(), row.keys);
        EXPECT_TRUE(eventually([&] { return frame->settings().languageCommand == languageCommand(row.language); }));
        if (row.areas == Areas::kSelected) {
            // The selected area takes the language and stays selected.
            FldAttr selected{};
            ASSERT_EQ(view->areas().GetFieldAttributes(view->areas().GetCurrentFieldNumber(), selected), 1);
            EXPECT_EQ(selected.language, row.language);
        } else {
            // What new areas on the page get changes; the page's areas keep
            // theirs, but for a language, which is what the page is read in.
            FldAttr onThePage{};
            view->areas().GetDefaultAttributes(onThePage);
            EXPECT_EQ(onThePage.language, row.language);
            EXPECT_EQ(onThePage.areaType, row.areaType);
            // The pages opened later take the area type but not the language.
            const FldAttr& later = workspace->attributes().defaults();
            EXPECT_EQ(later.language, settingsLanguage);
            EXPECT_EQ(later.areaType, row.areaType);
            if (row.told == Told::kWholePage)
                EXPECT_EQ(languages(), std::vector<std::int16_t>(before.size(), row.language));
            else
                EXPECT_EQ(languages(), before);
        }
        const std::string status = frame->GetStatusText(0);
        EXPECT_EQ(status == LoadMessageString(kIdsAttributeForNewAreas, 512), row.told == Told::kOnlyNewAreas) << status;
        EXPECT_EQ(status == LoadMessageString(kIdsLanguageForWholePage, 512), row.told == Told::kWholePage) << status;
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace varnel
