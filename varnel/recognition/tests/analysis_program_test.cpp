// The text analysis as a user runs it: a rendered Japanese page in which the
// engine reads 檬 of 檸檬 as 様, recognised with Shift+F6, the Japanese
// analysis dictionary and the whole-text analysis chosen from the menus by
// keys, or run after recognition as the operation sheet asks; the misread
// word comes out marked, and no longer once the user has put it in the
// word dictionary.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/main_frame.h"
#include "base/folders.h"                // for GetUserDataFolder
#include "codepage.h"                     // for win::utf8ToSjis
#include "recognition/tests/sheet_controls.h"
#include "recognition/tests/started_program.h"
#include "recognition/user_words.h"       // for UserWordDictionary
#include "tests/test_environment.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

constexpr int kWaitMs = 60000;  // a page or an analysis on a busy machine, sanitised build

std::string fixture(const char* name) {
    return std::string(std::getenv("VARNEL_SOURCE_DIR")) + "/varnel/recognition/tests/data/" + name;
}

// The characters marked doubtful, runs apart by "/", as UTF-8.
std::string markedWords(const text::COcrTxView& view) {
    std::string out, run;
    for (const TextChar& r : view.engine().records()) {
        const bool structure = r.leadByte == 0 && (r.codeByte == kTextLineBoundary || r.codeByte == kTextAreaEnd);
        if (structure) continue;
        if ((r.markByte & 0x0F) == 1) {
            run += r.leadByte != 0 ? std::string{static_cast<char>(r.leadByte), static_cast<char>(r.codeByte)}
                                   : std::string(1, static_cast<char>(r.codeByte));
        } else if (!run.empty()) {
            out += (out.empty() ? "" : "/") + win::sjisToUtf8(run);
            run.clear();
        }
    }
    return out;
}

// Pixels of the text view near a pure colour (the marks' glyph cores; the
// page's other text is black on white).
int pixelsOf(text::COcrTxView& view, Qt::GlobalColor colour) {
    constexpr int kNear = 100;  // per channel, room for anti-aliased edges
    const QColor wanted(colour);
    const QImage shown = view.viewport()->grab().toImage();
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            if (std::abs(c.red() - wanted.red()) < kNear && std::abs(c.green() - wanted.green()) < kNear &&
                std::abs(c.blue() - wanted.blue()) < kNear)
                ++count;
        }
    return count;
}

class AnalysisProgram : public StartedProgram {
protected:
    // The user's dictionaries where the program keeps them.
    static recognition::UserWordDictionary userWords() {
        const std::string dictionaries = GetUserDataFolder() + "/Dic/";
        return {dictionaries + "Udic", dictionaries + "UserEdic.dic", dictionaries + "pdic", dictionaries + "engdic.dic"};
    }

    // Every page recognised by Shift+F6; the text window's view once it
    // shows, or null.
    text::COcrTxView* recognisedView() {
        recogniseAllByKey();
        auto* text = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
        if (text == nullptr || text->view() == nullptr) return nullptr;
        text::COcrTxView* view = text->view();
        return QTest::qWaitFor([&] { return view->isVisible(); }, kWaitMs) ? view : nullptr;
    }

    // F7 on the main window, made active as the user's click makes it.
    void pressF7() {
        QWidget* window = frame->widget();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F7);
    }

    // 認識 > 文字認識 > 解析設定: act on the sheet, then OK. The item's
    // letter S is also the area recognition's, before it in the menu: it is
    // reached as the menu's last item.
    void onAnalysisSettings(const std::function<void(QDialog&)>& act) {
        bool answered = false;
        whenModalUp([&](QWidget& modal) {
            auto* sheet = qobject_cast<QDialog*>(&modal);
            ASSERT_NE(sheet, nullptr);
            act(*sheet);
            QTest::mouseClick(visibleButton(*sheet, "OK"), Qt::LeftButton);
            answered = true;
        });
        QWidget* window = frame->widget();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_R, Qt::AltModifier);
        QWidget* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = QApplication::activePopupWidget()) != nullptr; }, kWaitMs));
        QTest::keyClick(menu, Qt::Key_M);
        QWidget* recognitionMenu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            recognitionMenu = QApplication::activePopupWidget();
            return recognitionMenu != nullptr && recognitionMenu != menu && recognitionMenu->isVisible();
        }, kWaitMs));
        QTest::keyClick(recognitionMenu, Qt::Key_Up);
        QTest::keyClick(recognitionMenu, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered && QApplication::activeModalWidget() == nullptr; }, kWaitMs));
    }
};

TEST_F(AnalysisProgram, TheWholeTextAnalysisMarksTheMisreadWordUntilTheUserKnowsIt) {
    start({fixture("misread_page1.tif")}, false);
    // Every case starts without the user's Japanese words.
    const recognition::UserWordDictionary words = userWords();
    std::filesystem::remove(words.japanesePath());
    text::COcrTxView* shown = recognisedView();
    ASSERT_NE(shown, nullptr);
    text::COcrTxView& view = *shown;
    const std::string read = pageText(view);
    ASSERT_NE(read.find("檸様"), std::string::npos) << read;
    EXPECT_EQ(markedWords(view), "");

    QWidget* window = frame->widget();
    // 認識 > 解析辞書 > 日本語, then 認識 > 全文解析.
    chooseByKeys(window, {Qt::Key_R, Qt::Key_D, Qt::Key_N});
    chooseByKeys(window, {Qt::Key_R, Qt::Key_W});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !markedWords(view).empty() && frame->GetBusyMode() == kBusyIdle; },
                                kWaitMs));
    // The misread word, and nothing of the rightly read text.
    EXPECT_EQ(markedWords(view), "檸様");
    EXPECT_GT(pixelsOf(view, Qt::red), 0);
    EXPECT_EQ(pixelsOf(view, Qt::green), 0);

    // 認識 > 文字認識 > 解析設定: the error colour becomes green, and the
    // marks on show take it at once.
    onAnalysisSettings([](QDialog& sheet) { chooseByArrows(listAfter(sheet, "誤り色(&M):"), 1); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pixelsOf(view, Qt::green) > 0; }, kWaitMs));
    EXPECT_EQ(pixelsOf(view, Qt::red), 0);
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) frame->mainWindow()->grab().save(QString::fromUtf8(shot));

    // The user takes the word as right: F7 finds nothing any more.
    recognition::JapaneseWord word;
    word.word = u"檸様";
    ASSERT_EQ(recognition::UserWordDictionary(words).addJapanese(word), recognition::WordResult::kDone);
    ASSERT_NO_FATAL_FAILURE(pressF7());
    ASSERT_TRUE(QTest::qWaitFor([&] { return markedWords(view).empty() && frame->GetBusyMode() == kBusyIdle; },
                                kWaitMs));
    std::filesystem::remove(words.japanesePath());
}

// The operation sheet's recognition tab, by keys and clicks: "誤認識解析を行う"
// and "テキストを画像ウィンドウに表示する" ticked. The next recognition marks
// the misread word by itself and puts the text over the picture.
TEST_F(AnalysisProgram, TheSheetsChoicesAnalyseAndShowTheTextOverThePictureAfterRecognition) {
    start({fixture("misread_page1.tif")}, false);
    const recognition::UserWordDictionary words = userWords();
    std::filesystem::remove(words.japanesePath());
    QWidget* window = frame->widget();
    chooseByKeys(window, {Qt::Key_R, Qt::Key_D, Qt::Key_N});  // 認識 > 解析辞書 > 日本語
    onToolsSheet(*frame, Qt::Key_O, [](QDialog& sheet) {
        showTab(sheet, "認識");
        for (const char* box : {"誤認識解析を行う(&L)", "テキストを画像ウィンドウに表示する(&O)"}) {
            QAbstractButton* button = visibleButton(sheet, box);
            ASSERT_NE(button, nullptr) << box;
            ASSERT_TRUE(button->isEnabled()) << box;
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
            EXPECT_TRUE(button->isChecked()) << box;
        }
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    text::COcrTxView* shown = recognisedView();
    ASSERT_NE(shown, nullptr);
    text::COcrTxView& view = *shown;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !markedWords(view).empty() && frame->GetBusyMode() == kBusyIdle; },
                                kWaitMs));
    EXPECT_EQ(markedWords(view), "檸様");
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.IsTextOnPicture(); }, kWaitMs));
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) frame->mainWindow()->grab().save(QString::fromUtf8(shot));
}

// The English check of phototest, whose only misspelt word is "ocr": word
// by word in its dialog (the first suggestion chosen by keys replaces it,
// one undo brings it back, and the word can be registered as the user's
// own), then corrected by itself with the first suggestion.
TEST_F(AnalysisProgram, TheEnglishCheckReplacesWordsByTheUsersChoiceOrByItself) {
    start({testing::sharedPage("phototest.tif")}, false);
    const recognition::UserWordDictionary words = userWords();
    std::filesystem::remove(words.englishPath());
    std::filesystem::remove(words.compiledEnglishPath());
    text::COcrTxView* shown = recognisedView();
    ASSERT_NE(shown, nullptr);
    text::COcrTxView& view = *shown;
    const std::string read = pageText(view);
    ASSERT_NE(read.find("ocr code"), std::string::npos) << read;
    QWidget* window = frame->widget();
    // 認識 > 解析辞書 > 英語, and the interactive English check.
    chooseByKeys(window, {Qt::Key_R, Qt::Key_D, Qt::Key_E});
    onAnalysisSettings([](QDialog& sheet) {
        QTest::mouseClick(visibleButton(sheet, "対話型解析(&C)"), Qt::LeftButton, {}, QPoint(4, 4));
    });

    // F7: the dialog shows the word and its suggestions; the first one is
    // chosen in the list by keys and replaces the word.
    std::string shownWord;
    std::string firstCandidate;
    whenModalUp([&](QWidget& modal) {
        EXPECT_EQ(modal.windowTitle(), QStringLiteral("英語スペルチェッカー"));
        auto* word = modal.findChild<QLineEdit*>();
        auto* candidates = modal.findChild<QListWidget*>();
        ASSERT_TRUE(word != nullptr && candidates != nullptr && candidates->count() > 0);
        shownWord = word->text().toStdString();
        firstCandidate = candidates->item(0)->text().toStdString();
        if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) modal.grab().save(QString::fromUtf8(shot));
        candidates->setFocus();
        QTest::keyClick(candidates, Qt::Key_Down);
        EXPECT_EQ(word->text().toStdString(), firstCandidate);
        QTest::mouseClick(visibleButton(static_cast<QDialog&>(modal), "置換(&R)"), Qt::LeftButton);
    });
    ASSERT_NO_FATAL_FAILURE(pressF7());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr &&
                                             frame->GetBusyMode() == kBusyIdle; }, kWaitMs));
    EXPECT_EQ(shownWord, "ocr");
    EXPECT_EQ(firstCandidate, "OCR");
    EXPECT_NE(pageText(view).find("OCR code"), std::string::npos) << pageText(view);
    // One undo brings the whole check back.
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pageText(view), read);

    // The word registered as the user's own from the dialog, which is then closed.
    showBoxes = false;
    boxes.clear();
    whenModalUp([&](QWidget& modal) {
        QTest::mouseClick(visibleButton(static_cast<QDialog&>(modal), "登録(&G)"), Qt::LeftButton);
        QTest::mouseClick(visibleButton(static_cast<QDialog&>(modal), "閉じる"), Qt::LeftButton);
    });
    ASSERT_NO_FATAL_FAILURE(pressF7());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr &&
                                             frame->GetBusyMode() == kBusyIdle; }, kWaitMs));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "単語登録しました。");
    EXPECT_TRUE(recognition::UserWordDictionary(words).containsEnglish("ocr"));
    EXPECT_EQ(testing::runCommand("cat '" + words.compiledEnglishPath() + "'"), "1\nocr\n") << "compiled for the next analysis";
    EXPECT_EQ(pageText(view), read);

    // Corrected by itself: the dictionary emptied again (the list and its
    // compiled form), 一括解析置換, F7.
    std::filesystem::remove(words.englishPath());
    std::filesystem::remove(words.compiledEnglishPath());
    onAnalysisSettings([](QDialog& sheet) {
        QTest::mouseClick(visibleButton(sheet, "一括解析置換(&R)"), Qt::LeftButton, {}, QPoint(4, 4));
    });
    ASSERT_NO_FATAL_FAILURE(pressF7());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageText(view).find("OCR code") != std::string::npos &&
                                             frame->GetBusyMode() == kBusyIdle; }, kWaitMs));
    // The rest of the page is as it was read.
    std::string expected = read;
    expected.replace(expected.find("ocr code"), 3, "OCR");
    EXPECT_EQ(pageText(view), expected);
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pageText(view), read);
}

}  // namespace
}  // namespace varnel
