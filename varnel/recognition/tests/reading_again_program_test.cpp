// A page read in the wrong language and read again in the right one, as a
// user does it: the language chosen from the 認識 menu with no area
// selected, then the page read again by F6 (its result replaced), after its
// result was deleted from the page list's menu, or after a new layout; the
// choice stays with its page, pages opened later are read in the language
// of the settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>

#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "base/command_ids.h"  // for kCmdLangEnglish
#include "base/messages.h"  // for LoadMessageString
#include "document/page_store.h"
#include "recognition/tests/started_program.h"
#include "res/program_resources.h"
#include "tests/test_environment.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/recg_area.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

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
    // The English page shown by a program whose settings read in Japanese.
    void startActive() {
        testing::setStartLanguage(testing::scratchHome() + "/config", false);
        start({testing::sharedPage("phototest.tif")}, false);
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget(), kWindowWaitMs));
    }
    std::string text(int number = 1) { return workspace->PageTextUtf8(pageId(number)); }
    // ファイル > 画像ファイルを開く with the file at path, typed into its
    // dialog; true once the page list holds count pages.
    bool openByKeys(const std::string& path, int count) {
        whenModalUp([&](QWidget& dialog) { typeIntoFileDialog(dialog, QString::fromStdString(path)); });
        chooseByKeys(frame->widget(), {Qt::Key_F, Qt::Key_F});
        return QTest::qWaitFor(
            [&] { return workspace->pages().entryCount() == count && QApplication::activeModalWidget() == nullptr; },
            kWindowWaitMs);
    }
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
    // of the number holds a text and the program is idle again.
    bool readByF6(int number = 1) {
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
                return workspace->pages().GetPageTextId(pageId(number)) > 0 && frame->GetBusyMode() == kBusyIdle &&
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
        ASSERT_TRUE(openByKeys(arguments.front(), 1));
    } else if (GetParam() == Way::kNewLayout) {
        layOutAgainByKeys();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetBusyMode() == kBusyIdle; }, kPageWaitMs));
    }
    ASSERT_TRUE(readByF6());
    const std::string right = text();
    // The language chosen with no area selected was the deleted page's
    // alone: the page opened anew, like any page opened later, is read in
    // the language of the settings, Japanese, so that an unnoticed choice
    // never changes how the pages to come are read.
    if (GetParam() == Way::kPageReopened)
        EXPECT_FALSE(readAsEnglish(right)) << right;
    else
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


// A language chosen from the menu with no area selected is the shown page's
// alone: the page is read in it, and a page opened after it is read in the
// language of the settings, as the menu shows once that page is shown.
TEST_F(ReadingAgain, ALanguageChosenWithNothingSelectedStaysWithItsPage) {
    QTemporaryDir folder;
    const std::string second = folder.path().toStdString() + "/second.tif";
    ASSERT_TRUE(std::filesystem::copy_file(testing::sharedPage("phototest.tif"), second)) << second;
    // The settings read in English, the English page is shown.
    start({testing::sharedPage("phototest.tif")});
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget(), kWindowWaitMs));
    ASSERT_EQ(frame->settings().languageCommand, kCmdLangEnglish);

    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_G, Qt::Key_J});
    ASSERT_TRUE(readByF6(1));
    const std::string first = text(1);
    EXPECT_FALSE(readAsEnglish(first)) << first;

    ASSERT_TRUE(openByKeys(second, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetCurrentPageId() == pageId(2); }, kWindowWaitMs));
    EXPECT_EQ(frame->settings().languageCommand, kCmdLangEnglish);
    ASSERT_TRUE(readByF6(2));
    const std::string next = text(2);
    EXPECT_TRUE(readAsEnglish(next)) << next;
}

// The words the saves of the English page must hold, spaces taken out (the
// PDF's text layer may space its words otherwise).
constexpr char kEnglishWords[] = "quickbrowndog";

std::string withoutSpaces(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\f' && c != '\t') out += c;
    return out;
}

// A page read in Japanese, English chosen with nothing selected and the
// page read a second time, as the user brings it there: the text the text
// window shows is the text Ctrl+A selects (and copies) and the text the
// saves write, read back by iconv and pdftotext.
class ReadingAgainSaved : public ReadingAgain, public ::testing::WithParamInterface<Way> {
protected:
    text::COcrTxView* textView() {
        auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
        return window != nullptr && window->IsWindowVisible() ? window->view() : nullptr;
    }
    // Ctrl+A then Ctrl+C in the text view, as after the user's click into
    // it; the clipboard's text.
    std::string selectAllAndCopy(text::COcrTxView& view) {
        view.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.window(), kWindowWaitMs));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            view.setFocus();
            return view.hasFocus();
        }, kWindowWaitMs));
        QApplication::clipboard()->clear();
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        if (!view.HasSelection()) return {};
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QTest::qWaitFor([] { return !QApplication::clipboard()->text().isEmpty(); }, kWindowWaitMs);
        return QApplication::clipboard()->text().toStdString();
    }
    // The page saved by F8 as the type of row into name; the file's path.
    std::string saved(const char* row, const char* name) {
        const std::string path = folder.path().toStdString() + "/" + name;
        EXPECT_TRUE(saveResultsByF8(*frame->widget(), path, row)) << row;
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path); }, kWindowWaitMs)) << path;
        return path;
    }

    QTemporaryDir folder;
};

TEST_P(ReadingAgainSaved, TheShownTextIsSelectedAndSaved) {
    startActive();
    frame->settings().textFolder = folder.path().toStdString();
    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_G, Qt::Key_J});
    ASSERT_TRUE(readByF6()) << modalDescription();
    // The first reading looked at and copied whole, as a user checks it.
    ASSERT_NE(textView(), nullptr);
    EXPECT_FALSE(selectAllAndCopy(*textView()).empty());
    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_G, Qt::Key_E});
    if (GetParam() == Way::kResultDeleted) {
        chooseByKeys(frame->widget(), {Qt::Key_L, Qt::Key_E});
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetPageTextId(pageId(1)) <= 0; }, kWindowWaitMs));
    }
    ASSERT_TRUE(readByF6());
    text::COcrTxView* view = textView();
    ASSERT_NE(view, nullptr);
    const std::string shown = pageText(*view);
    ASSERT_NE(withoutSpaces(shown).find(kEnglishWords), std::string::npos) << shown;

    EXPECT_NE(withoutSpaces(selectAllAndCopy(*view)).find(kEnglishWords), std::string::npos) << "Ctrl+A and Ctrl+C";
    const std::string text = testing::runCommand("iconv -f SHIFT_JIS -t UTF-8 '" + saved("テキスト (", "page.txt") + "'");
    EXPECT_NE(withoutSpaces(text).find(kEnglishWords), std::string::npos) << text;
    const std::string pdf = testing::runCommand("pdftotext -enc UTF-8 '" + saved("PDF (", "page.pdf") + "' - 2>/dev/null");
    EXPECT_NE(withoutSpaces(pdf).find(kEnglishWords), std::string::npos) << pdf;
}

INSTANTIATE_TEST_SUITE_P(Ways, ReadingAgainSaved, ::testing::Values(Way::kReplaced, Way::kResultDeleted),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             return info.param == Way::kReplaced ? "ResultReplaced" : "ResultDeletedFirst";
                         });

}  // namespace
}  // namespace varnel
