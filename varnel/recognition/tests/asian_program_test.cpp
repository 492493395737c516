// Chinese and Korean pages, and old vertical Japanese print, in the started
// program, driven as a user does it: the Asian-language recognition started from the recognition menu,
// the language chosen in its "アジア言語" submenu by keys, the page read by
// F6, the result saved as Unicode text through F8 and its dialog, and the
// file (decoded by iconv) scored against the rendered page's text by the
// shared scorer.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/vocabulary.h"  // for engine modes
#include "document/page_results.h"     // for the character sets
#include "document/text_page_store.h"  // for CTextPage::LoadTextPage
#include "recognition/tests/dialog_answers.h"
#include "recognition/tests/saving_program.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/page_list.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

using testing::runCommand;

constexpr int kDialogWaitMs = 20000;

struct AsianPage {
    const char* name;
    const char* font;       // the renderer's face of the script
    Qt::Key languageKey;    // the item's letter in "アジア言語(&A)"
    unsigned command;       // the language command that key chooses
    const char* text;       // one paragraph a line
    double maxCer;          // measured under the limit
};

const AsianPage kPages[] = {
    {"simplified", "noto-serif-sc", Qt::Key_S, kCmdLangChineseSimplified,
     "文字识别系统可以读取多种语言的印刷文字。\n"
     "今天天气很好，我们一起去公园散步吧。\n"
     "图书馆里有很多关于历史和科学的书。\n",
     0.02},
    {"traditional", "noto-serif-tc", Qt::Key_T, kCmdLangChineseTraditional,
     "這是一份用來測試繁體中文辨識的文件。\n"
     "我們明天早上要去車站買兩張火車票。\n"
     "圖書館裡有很多關於歷史與藝術的書。\n",
     0.02},
    {"korean", "noto-serif-kr", Qt::Key_H, kCmdLangHangul,
     "한국어 문서를 인식하는 시험입니다.\n"
     "오늘은 날씨가 좋아서 공원에 갑니다.\n"
     "도서관에는 역사와 과학 책이 많습니다.\n",
     0.02},
};

void PrintTo(const AsianPage& page, std::ostream* out) { *out << page.name; }

// Character error rate of a UTF-8 file against the truth by the shared
// scorer in its CJK mode (white space left out); -1 when it cannot run.
double cjkCer(const std::string& truth, const std::string& hypothesis) {
    QProcess scorer;
    scorer.start("/usr/bin/python3",
                 {QString::fromStdString(std::getenv("VARNEL_SHARED_DIR") + std::string("/tools/cer.py")), "cjk",
                  QString::fromStdString(truth), QString::fromStdString(hypothesis)});
    if (!scorer.waitForFinished(60000) || scorer.exitCode() != 0) return -1;
    std::istringstream fields(scorer.readAllStandardOutput().toStdString());
    int truthLength = 0, textLength = 0, edits = 0;
    double cer = -1;
    fields >> truthLength >> textLength >> edits >> cer;
    return cer;
}

class AsianProgram : public SavingProgram, public ::testing::WithParamInterface<AsianPage> {
protected:

    // The page rendered at 300 dpi on A5 (1-bit TIFF) with its text beside.
    // It goes to a folder of its own: the save dialog's name completion
    // would take its text file's name for the result's.
    std::string renderPage(const AsianPage& page) {
        std::filesystem::create_directory(file("page"));
        const std::string input = file("page/" + std::string(page.name) + ".input");
        std::ofstream(input) << page.text;
        const std::string command = std::string("/usr/bin/python3 ") + std::getenv("VARNEL_SOURCE_DIR") +
                                    "/tools/render_pages/render_pages.py --kind horizontal --font " + page.font +
                                    " --page a5 --size 12 --text " + input + " --out " + file("page") + " --name " +
                                    page.name + " >/dev/null";
        return std::system(command.c_str()) == 0 ? file("page/" + std::string(page.name) + ".tif") : std::string();
    }
};

TEST_P(AsianProgram, ReadsThePageInTheChosenLanguageAndSavesItAsUnicodeText) {
    const AsianPage& page = GetParam();
    const std::string image = renderPage(page);
    ASSERT_FALSE(image.empty());
    start({image}, false);
    frame->settings().textFolder = folder.path().toStdString();

    // 認識 > アジア系認識開始 (the item has no letter: chosen in the menu).
    QAction* asianStart = menuAction(frame->mainWindow(), kCmdAsianStart);
    ASSERT_NE(asianStart, nullptr);
    asianStart->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.m_nRecgEngineMode == kAsianEngineMode; }, kWindowWaitMs));
    // 認識(R) > 言語(G) > アジア言語(A) > the language's letter.
    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_G, Qt::Key_A, page.languageKey});
    ASSERT_EQ(frame->settings().languageCommand, page.command);

    ASSERT_TRUE(recogniseSelectedByKey());
    const std::string decoded = saveAsUnicodeText(page.name);
    ASSERT_FALSE(HasFailure());
    const double cer = cjkCer(file("page/" + std::string(page.name) + ".txt"), decoded);
    std::cout << page.name << " character error rate " << cer << ": " << runCommand("cat " + decoded) << "\n";
    EXPECT_GE(cer, 0.0) << "the scorer did not run";
    EXPECT_LE(cer, page.maxCer) << runCommand("cat " + decoded);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
        frame->mainWindow()->grab().save(QString::fromUtf8(dir) + "/asian_" + page.name + ".png");
}

// A Japanese page read after a Korean one: the Korean page read in the
// Asian mode (its text shown in the Korean result font), the mode ended by
// its menu item and Japanese chosen by keys, the Japanese page chosen in
// the page list by an arrow key (the window's title follows) and read by
// F6. Its text, copied from the text window with Ctrl+A and Ctrl+C, is
// Japanese: no Hangul from the Korean page's character set.
TEST_F(AsianProgram, AJapanesePageAfterAKoreanOneReadsAsJapanese) {
    const AsianPage japanese{"japanese", "noto-serif", Qt::Key_J, kCmdLangJapanese,
                             "日本語の文書を読み取る試験です。\n今日は天気が良いので公園へ行きます。\n", 0};
    const std::string japaneseImage = renderPage(japanese);
    const std::string koreanImage = renderPage(kPages[2]);
    ASSERT_FALSE(japaneseImage.empty());
    ASSERT_FALSE(koreanImage.empty());
    start({japaneseImage, koreanImage}, false);
    QWidget* window = frame->widget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowTitle().endsWith("korean.tif"); }, kWindowWaitMs))
        << window->windowTitle().toStdString();

    QAction* asianStart = menuAction(frame->mainWindow(), kCmdAsianStart);
    ASSERT_NE(asianStart, nullptr);
    asianStart->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.m_nRecgEngineMode == kAsianEngineMode; }, kWindowWaitMs));
    chooseByKeys(window, {Qt::Key_R, Qt::Key_G, Qt::Key_A, Qt::Key_H});
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetBusyMode() == kBusyIdle; }, kDialogWaitMs));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F6);
    ASSERT_TRUE(waitUntilDone(pageId(2)));

    // 認識 > アジア系言語認識終了, then 認識(R) > 言語(G) > 日本語(J).
    QAction* asianEnd = menuAction(frame->mainWindow(), kCmdAsianEnd);
    ASSERT_NE(asianEnd, nullptr);
    asianEnd->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.m_nRecgEngineMode == kJapaneseEngineMode; }, kWindowWaitMs));
    chooseByKeys(window, {Qt::Key_R, Qt::Key_G, Qt::Key_J});
    ASSERT_EQ(frame->settings().languageCommand, kCmdLangJapanese);

    // Left in the page list (its thumbnails stand in a row): the Japanese
    // page is shown and named in the title.
    QAbstractItemView* list = nullptr;
    for (QAbstractItemView* view : workspace->pageList().findChildren<QAbstractItemView*>())
        if (view->isVisible() && view->model() != nullptr && view->model()->rowCount() == 2) list = view;
    ASSERT_NE(list, nullptr);
    window->activateWindow();
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, kWindowWaitMs));
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle().endsWith("japanese.tif"); }, kWindowWaitMs))
        << window->windowTitle().toStdString();
    ASSERT_EQ(workspace->pages().GetCurrentPageId(), pageId(1));

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F6);
    ASSERT_TRUE(waitUntilDone(pageId(1)));
    auto* text = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(text, nullptr);
    text::COcrTxView* view = text->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, kWindowWaitMs));
    view->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::clipboard()->text().isEmpty(); }, kDialogWaitMs));
    const QString copied = QApplication::clipboard()->text();
    int hangul = 0, japaneseLetters = 0;
    for (const QChar c : copied) {
        if (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3) ++hangul;
        if ((c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF))
            ++japaneseLetters;
    }
    EXPECT_EQ(hangul, 0) << copied.toStdString();
    EXPECT_GE(japaneseLetters, 20) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QString::fromUtf8("日本語"))) << copied.toStdString();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A Chinese page read in the Asian mode shows in the mode's simplified
// Chinese font, and its stored page names that font in its first slot
// only. The environment sheet (tools menu by keys) allows only the colours
// on its font page there; a new text colour with OK, while
// "ChangeAllTextFont" is on, applies the mode's fonts to every page: the
// Chinese page takes the simplified Chinese font into its first and third
// slots, and the text window keeps showing it.
TEST_F(AsianProgram, TheSheetAppliesTheAsianFontsToThePages) {
    const std::string image = renderPage(kPages[0]);
    ASSERT_FALSE(image.empty());
    start({image}, false);
    QAction* asianStart = menuAction(frame->mainWindow(), kCmdAsianStart);
    ASSERT_NE(asianStart, nullptr);
    asianStart->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.m_nRecgEngineMode == kAsianEngineMode; }, kWindowWaitMs));
    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_G, Qt::Key_A, kPages[0].languageKey});
    ASSERT_EQ(frame->settings().languageCommand, kPages[0].command);
    ASSERT_TRUE(recogniseSelectedByKey());
    ASSERT_EQ(frame->settings().intValue("Settings", "ChangeAllTextFont"), 1);

    auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(window, nullptr);
    text::COcrTxView* view = window->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, kWindowWaitMs));
    ASSERT_EQ(view->TextFont().charset, document::kCharsetSimplifiedChinese);
    const std::string asianFace = view->TextFont().face;
    const QString asianFamily = view->viewport()->font().family();
    ASSERT_FALSE(asianFace.empty());

    // The stored page names the font in its first slot only.
    {
        document::TextPageHeader before{};
        std::vector<TextChar> records;
        ASSERT_GE(workspace->textPages().LoadTextPage(before, records, 1, nullptr, nullptr), 0);
        ASSERT_EQ(document::FontFaceUtf8(before.fonts[0]), asianFace);
        ASSERT_NE(document::FontFaceUtf8(before.fonts[2]), asianFace);
    }
    onToolsSheet(*frame, Qt::Key_E, [&](QDialog& sheet) {
        choosePage(sheet, "表示", "フォント");
        for (const char* button : {"表示フォント設定(&F)...", "日本語フォント設定(&J)...", "欧文フォント設定(&E)...",
                                   "候補文字フォント設定(&K)..."}) {
            QAbstractButton* b = visibleButton(sheet, button);
            ASSERT_NE(b, nullptr) << button;
            EXPECT_FALSE(b->isEnabled()) << button;
        }
        pressAndAnswer(sheet, "文字の色設定(&T)...", [&](bool& done) { answerColorDialog(sheet, "#000080", done); });
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->viewport()->font().family() == asianFamily; }, kWindowWaitMs))
        << view->viewport()->font().family().toStdString();
    EXPECT_EQ(view->TextFont().face, asianFace);

    document::TextPageHeader header{};
    std::vector<TextChar> records;
    ASSERT_GE(workspace->textPages().LoadTextPage(header, records, 1, nullptr, nullptr), 0);
    EXPECT_EQ(document::FontFaceUtf8(header.fonts[0]), asianFace);
    EXPECT_EQ(document::FontFaceUtf8(header.fonts[2]), asianFace);
    EXPECT_EQ(header.fonts[0].charset, document::kCharsetSimplifiedChinese);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
        frame->mainWindow()->grab().save(QString::fromUtf8(dir) + "/asian_font_after_sheet.png");
}

INSTANTIATE_TEST_SUITE_P(Pages, AsianProgram, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

// Old vertical print opened by ファイル > 画像ファイルを開く, read by F6 and
// saved as Unicode text by F8. A vertical page with ruled lines is laid out
// and read with them and without them, and keeps the reading that reads
// more as Japanese: two framed tiers with ruby and a rule beside every
// second column (the rules make the layout take the frame for a table: 48 %
// character error with them, 14 % without) keep the reading without; a
// page in a double frame with underlines keeps the one with them (0.7 %).
struct OldPrintPage {
    const char* name;
    const char* look;  // the renderer's arguments besides the text
    double maxCer;     // measured under the limit
};

const OldPrintPage kOldPrintPages[] = {
    {"tiers", "--page a5 --size 11 --text-frame --frame solid --tiers 2 --tier-rule --underline 2 --ruby --worn 0.3"
              " --seed 33 --dpi 300 --blur 0.6 --noise 6 --jpeg 80",
     0.2},
    {"framed", "--page a5 --size 12 --text-frame --frame double --underline 3 --font noto-serif --seed 6 --worn 0.3"
               " --blur 0.6 --noise 6",
     0.02},
};

void PrintTo(const OldPrintPage& page, std::ostream* out) { *out << page.name; }

class OldPrintProgram : public SavingProgram, public ::testing::WithParamInterface<OldPrintPage> {};

TEST_P(OldPrintProgram, AVerticalRuledPageKeepsTheReadingThatReadsMoreAsJapanese) {
    const OldPrintPage& page = GetParam();
    const std::string name(page.name);
    std::filesystem::create_directory(file("page"));
    const std::string renderer = std::getenv("VARNEL_SOURCE_DIR") + std::string("/tools/render_pages");
    const std::string input = file("page/body.input");
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import sys; sys.path.insert(0, '" + renderer +
                           "'); from render_pages import magazine_paragraphs; "
                           "print('\\n'.join(magazine_paragraphs(True)[1:]))\" > " + input)
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("/usr/bin/python3 " + renderer + "/render_pages.py --kind vertical --text " + input + " " +
                           page.look + " --out " + file("page") + " --name " + name + " >/dev/null")
                              .c_str()),
              0);
    start({}, false);
    frame->settings().textFolder = folder.path().toStdString();

    whenModalUp([&](QWidget& open) { typeIntoFileDialog(open, QString::fromStdString(file("page/" + name + ".png"))); });
    chooseByKeys(frame->widget(), {Qt::Key_F, Qt::Key_F});
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().entryCount() == 1; }, kWindowWaitMs));
    QWidget* window = frame->widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F6);
    // Read up to three times (with, without and again with the rules).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return workspace->pages().GetPageStatus(pageId(1)) == document::kPageDone && frame->GetBusyMode() == kBusyIdle; },
        3 * kRecognitionWaitMs));

    const std::string decoded = saveAsUnicodeText(name);
    ASSERT_FALSE(HasFailure());
    const double cer = cjkCer(file("page/" + name + ".txt"), decoded);
    std::cout << name << " character error rate " << cer << "\n";
    EXPECT_GE(cer, 0.0) << "the scorer did not run";
    EXPECT_LE(cer, page.maxCer) << runCommand("cat " + decoded);
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
        frame->mainWindow()->grab().save(QString::fromUtf8(dir) + "/old_print_" + QString::fromStdString(name) + ".png");
}

INSTANTIATE_TEST_SUITE_P(Pages, OldPrintProgram, ::testing::ValuesIn(kOldPrintPages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnel
