// A page read in the wrong language and read again in the right one, as a
// user does it: the language chosen from the 認識 menu with no area
// selected, then the page read again by F6 (its result replaced), after its
// result was deleted from the page list's menu, or after a new layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <string>

#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "base/messages.h"  // for LoadMessageString
#include "document/page_store.h"
#include "recognition/tests/started_program.h"
#include "res/program_resources.h"
#include "tests/test_environment.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/recg_area.h"

namespace varnel {
namespace {

// One page read by the sanitised build on a machine busy with other tests.
constexpr int kPageWaitMs = 120000;
// How often (milliseconds) the question before replacing a result is looked for.
constexpr int kAnswerEveryMs = 20;

// What the Japanese reading makes of the English page: no spaces between
// words, corner brackets for some r's.
bool readAsEnglish(const std::string& text) {
    return text.find("quick brown dog") != std::string::npos && text.find("『") == std::string::npos;
}

class ReadingAgain : public StartedProgram {
protected:
    void startActive() {
        start({testing::sharedPage("phototest.tif")}, false);
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget(), kWindowWaitMs));
    }
    std::string text() { return workspace->PageTextUtf8(pageId(1)); }
    // 認識 > レイアウト解析 > 選択画像の解析 by keys: its letter L is also
    // レイアウト処理's, so the first L only reaches the item and Return chooses it.
    void layOutAgainByKeys() {
        QWidget* window = frame->widget();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, kWindowWaitMs));
        QTest::keyClick(window, Qt::Key_R, Qt::AltModifier);
        QWidget* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = QApplication::activePopupWidget()) != nullptr; }, kMenuKeyWaitMs));
        QTest::keyClick(menu, Qt::Key_L);
        QWidget* submenu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            submenu = QApplication::activePopupWidget();
            return submenu != nullptr && submenu != menu && submenu->isVisible();
        }, kMenuKeyWaitMs));
        QTest::keyClick(submenu, Qt::Key_L);
        QTest::keyClick(submenu, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kMenuKeyWaitMs));
    }
    // F6 on the main window, the question before replacing a result
    // answered with Enter (its default, "上書き(&O)"); true once the page
    // holds a text and the program is idle again.
    bool readByF6() {
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr && dialog->isVisible() && buttonNamed(*dialog, "上書き(&O)") != nullptr)
                QTest::keyClick(dialog, Qt::Key_Return);
        });
        answering.start(kAnswerEveryMs);
        QWidget* window = frame->widget();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, kWindowWaitMs)) return false;
        QTest::keyClick(window, Qt::Key_F6);
        return QTest::qWaitFor(
            [&] {
                return workspace->pages().GetPageTextId(pageId(1)) > 0 && frame->GetBusyMode() == kBusyIdle &&
                       QApplication::activeModalWidget() == nullptr;
            },
            kPageWaitMs);
    }
};

// How the page is brought to be read again after the language changed.
enum class Way { kReplaced, kResultDeleted, kNewLayout, kPageReopened };

class ReadingAgainBy : public ReadingAgain, public ::testing::WithParamInterface<Way> {};

TEST_P(ReadingAgainBy, TheLanguageChosenAfterAWrongReading) {
    startActive();
    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_G, Qt::Key_J});
    ASSERT_TRUE(readByF6());
    const std::string wrong = text();
    ASSERT_FALSE(readAsEnglish(wrong)) << wrong;

    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_G, Qt::Key_E});
    EXPECT_EQ(frame->GetStatusText(0), LoadMessageString(kIdsLanguageForWholePage, 512));
    if (GetParam() == Way::kResultDeleted) {
        chooseByKeys(frame->widget(), {Qt::Key_L, Qt::Key_E});
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetPageTextId(pageId(1)) <= 0; }, kWindowWaitMs));
    } else if (GetParam() == Way::kPageReopened) {
        // 画像リスト > 削除 (its question answered yes), then ファイル >
        // 画像ファイルを開く with the page's file.
        chooseByKeys(frame->widget(), {Qt::Key_L, Qt::Key_D});
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().entryCount() == 0; }, kWindowWaitMs));
        whenModalUp([&](QWidget& dialog) { typeIntoFileDialog(dialog, QString::fromStdString(arguments.front())); });
        chooseByKeys(frame->widget(), {Qt::Key_F, Qt::Key_F});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return workspace->pages().entryCount() == 1 && QApplication::activeModalWidget() == nullptr; },
            kWindowWaitMs));
    } else if (GetParam() == Way::kNewLayout) {
        layOutAgainByKeys();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetBusyMode() == kBusyIdle; }, kPageWaitMs));
    }
    ASSERT_TRUE(readByF6());
    const std::string right = text();
    EXPECT_TRUE(readAsEnglish(right)) << right;
}

INSTANTIATE_TEST_SUITE_P(Ways, ReadingAgainBy,
                         ::testing::Values(Way::kReplaced, Way::kResultDeleted, Way::kNewLayout, Way::kPageReopened),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             switch (info.param) {
                             case Way::kReplaced: return "ResultReplaced";
                             case Way::kResultDeleted: return "ResultDeletedFirst";
                             case Way::kNewLayout: return "NewLayoutFirst";
                             case Way::kPageReopened: return "PageDeletedAndOpenedAgain";
                             }
                             return "";
                         });

}  // namespace
}  // namespace varnel
