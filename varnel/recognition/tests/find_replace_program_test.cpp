// Find and replace as a user does it in the running program, on a real
// display and only with keys: a page recognised with F6 goes through the
// replace list the settings name, the find dialog opened with Ctrl+F
// replaces every match, and Ctrl+Z takes each replacement back. Chinese and
// Korean pages are found and replaced in through the Unicode form of the
// dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "base/vocabulary.h"  // for engine modes
#include "codepage.h"          // for win::sjisToUtf8
#include "recognition/tests/started_program.h"
#include "recognition/txb_api.h"  // for CTxbAPI::setLibraryFolder
#include "tests/test_environment.h"
#include "ui/text/search_dialog.h"
#include "ui/text/text_frame.h"

namespace varnel {
namespace {

constexpr int kWaitMs = 30000;  // a dialog or a key's work, sanitised build on a busy machine
constexpr std::size_t kReplaceListOption = 21;  // "置換リストで一括置換を行う" of "処理選択"

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class FindReplaceProgram : public StartedProgram {
protected:
    // The text window's view, clicked into so that it has the focus; null
    // (after a failure) when it does not come.
    text::COcrTxView* focusedTextView() {
        auto* textWindow = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
        if (textWindow == nullptr) return nullptr;
        text::COcrTxView* view = textWindow->view();
        if (!QTest::qWaitFor([&] { return view->isVisible(); }, kWaitMs)) return nullptr;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        return QTest::qWaitFor([&] { return view->hasFocus(); }, kWaitMs) ? view : nullptr;
    }
};

TEST_F(FindReplaceProgram, ReplaceListAfterRecognitionAndTheFindDialogByKeys) {
    start({testing::sharedPage("phototest.tif")});
    // The settings of an earlier session: a replace list of one pair, used
    // after recognition.
    const std::string list = (std::filesystem::temp_directory_path() /
                              ("find_replace_" + std::to_string(::getpid()) + ".lst")).string();
    std::ofstream(list, std::ios::binary) << "quick\tQUICK\r\n";
    frame->settings().replaceListFile = list;
    frame->settings().processOptions[kReplaceListOption] = 1;

    ASSERT_TRUE(recogniseSelectedByKey());
    QWidget* window = frame->widget();
    auto* textWindow = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    text::COcrTxView* view = focusedTextView();
    ASSERT_NE(view, nullptr);

    // The list changed exactly its entries: undone, the recognised text
    // comes back, and replacing its pairs in it gives the listed text.
    const std::string listed = pageText(*view);
    ASSERT_GT(occurrences(listed, "QUICK"), 0) << listed;
    EXPECT_EQ(occurrences(listed, "quick"), 0) << listed;
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    const std::string recognised = pageText(*view);
    EXPECT_EQ(replacedAll(recognised, "quick", "QUICK"), listed);
    const int browns = occurrences(recognised, "brown");
    ASSERT_GT(browns, 0) << recognised;

    // Ctrl+F opens the find dialog with the search box ready for typing;
    // Tab goes to the replacement box, Alt+A replaces all.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return textWindow->panel()->searchDialog() != nullptr && textWindow->panel()->searchDialog()->isVisible(); },
        kWaitMs));
    text::CSearchRepDlg* dialog = textWindow->panel()->searchDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, kWaitMs));
    QTest::keyClicks(QApplication::focusWidget(), "brown");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "BROWN");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return occurrences(pageText(*view), "BROWN") == browns; }, kWaitMs))
        << pageText(*view);
    EXPECT_EQ(pageText(*view), replacedAll(recognised, "brown", "BROWN"));
    if (const char* shot = std::getenv("VARNEL_FIND_SCREENSHOT")) {
        QTest::qWait(300);
        EXPECT_EQ(std::system(("import -window root " + std::string(shot)).c_str()), 0);
    }

    // F3 in the text finds the search text again (the page has none left:
    // the question at the end is answered Yes, then "not found").
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, kWaitMs));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pageText(*view), recognised);
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_F3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->engine().hasSelection(); }, kWaitMs))
        << (boxes.empty() ? std::string("no box") : boxes.back()) << " caret " << view->engine().state().caret;
    EXPECT_EQ(view->engine().state().selEnd - view->engine().state().selStart, 5);

    // Escape closes the dialog; the histories keep the texts.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, kWaitMs));
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return textWindow->panel()->searchDialog() == nullptr; }, kWaitMs));
    std::filesystem::remove(list);
}

// The rejected characters (the reject mark 〓) of the page found by Ctrl+R,
// run by run; past the last one the search asks to start again from the
// top (answered Yes: the first run again), also from the menu item.
TEST_F(FindReplaceProgram, RejectSearchFindsTheRejectMarksRunByRun) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_TRUE(recogniseSelectedByKey());
    text::COcrTxView* view = focusedTextView();
    ASSERT_NE(view, nullptr);

    // One mark typed at the start of the text, a run of two a few
    // characters on.
    const auto typeReject = [view] {
        QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, QStringLiteral("〓"), Qt::NoModifier);
    };
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    typeReject();
    for (int i = 0; i < 5; ++i) QTest::keyClick(view, Qt::Key_Right);
    typeReject();
    typeReject();
    std::vector<int> marks;
    const std::vector<TextChar>& records = view->engine().records();
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
        if (records[static_cast<std::size_t>(i)].leadByte == 0x81 && records[static_cast<std::size_t>(i)].codeByte == 0xAC)
            marks.push_back(i);
    ASSERT_EQ(marks.size(), 3u) << pageText(*view);
    ASSERT_EQ(marks[2], marks[1] + 1);

    const auto selected = [view] {
        const text::EditState& s = view->engine().state();
        return std::pair{static_cast<int>(s.selStart), static_cast<int>(s.selEnd - s.selStart)};
    };
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->engine().hasSelection(); }, kWaitMs));
    EXPECT_EQ(selected(), (std::pair{marks[0], 1}));
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::pair{marks[1], 2})) << "the run of two at once";
    boxes.clear();
    triggerMenu(kCmdFindReject);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, kWaitMs));
    EXPECT_EQ(boxes[0], "検索が終わりました。\nもう一度、最初から検索しますか？");
    EXPECT_EQ(selected(), (std::pair{marks[0], 1}));
}

// A page of another script or a European language, rendered (or a shared
// scan) and read in its language, its text found and replaced in through
// the Unicode find dialog. The European pages are read from a fresh
// profile, whose language is Japanese with English mixed in.
struct ForeignPage {
    const char* name;
    const char* kind;  // the renderer's kind of page and face; "file": the shared page named by text
    const char* font;
    const char* text;
    const char* search;
    const char* replacement;
    unsigned europeanLanguage = 0;  // the language command of a European page; 0 for an Asian one
};

const ForeignPage kForeignPages[] = {
    {"chinese", "horizontal", "noto-serif-sc",
     "中文识别系统可以读取中文文字。\n我们每天学习中文和数学。\n", "中文", "汉语"},
    {"korean", "horizontal", "noto-serif-kr",
     "한국어 문서를 인식하는 시험입니다.\n한국어 공부는 재미있습니다.\n", "한국어", "국어"},
    {"german", "file", "", "eurotext.tif", "ü", "ue", kCmdLangEuropeanFirst},
    {"french", "horizontal", "noto-serif", "Un élève étudie la géographie.\nLe café de la gare est célèbre.\n", "é",
     "e", kCmdLangEuropeanFirst + 1},
};

void PrintTo(const ForeignPage& page, std::ostream* out) { *out << page.name; }

class UnicodeFindProgram : public FindReplaceProgram, public ::testing::WithParamInterface<ForeignPage> {
protected:
    std::string renderPage(const ForeignPage& page) {
        const std::string base = folder.path().toStdString() + "/";
        const std::string input = base + page.name + ".input";
        std::ofstream(input) << page.text;
        const std::string command = std::string("/usr/bin/python3 ") + std::getenv("VARNEL_SOURCE_DIR") +
                                    "/tools/render_pages/render_pages.py --kind " + page.kind + " --font " +
                                    page.font + " --page a5 --size 14 --text " + input + " --out " + base +
                                    " --name " + page.name + " >/dev/null";
        return std::system(command.c_str()) == 0 ? base + page.name + ".tif" : std::string();
    }
    // The text view's text in UTF-8, read in the page's code page.
    static std::string unicodeText(const text::COcrTxView& view) {
        std::u16string wide;
        const auto& records = view.engine().records();
        document::ConvertTextRecordsToWide(records, 0, static_cast<int>(records.size()) - 1, wide, view.charset(),
                                           false, false);
        return QString::fromStdU16String(wide).toStdString();
    }
    // Characters beyond ASCII reach the focused box as key events with text.
    static void typeText(const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // The page read in its language's engine mode.
    void startInLanguage(const ForeignPage& page) {
        const std::string image = std::string(page.kind) == "file" ? testing::sharedPage(page.text) : renderPage(page);
        ASSERT_FALSE(image.empty());
        start({image}, false);
        if (page.europeanLanguage != 0) {
            // The European mode and the page's language, by the main window's
            // mode and language commands (the mode has no menu item). The
            // multilingual library sits beside the program, not this test.
            workspace->bridge().setLibraryFolder(std::getenv("VARNEL_BIN_DIR"));
            frame->SendMessage(WM_COMMAND, kCmdMultilingualToggle, 0);
            ASSERT_EQ(app.m_nRecgEngineMode, kMultilingualEngineMode);
            ASSERT_EQ(workspace->multilingualLoaded(), 1);
            frame->SendMessage(WM_COMMAND, page.europeanLanguage, 0);
        } else {
            // 認識 > アジア系認識開始, then 認識(R) > 言語(G) > アジア言語(A) > the language.
            QAction* asianStart = menuAction(frame->mainWindow(), kCmdAsianStart);
            ASSERT_NE(asianStart, nullptr);
            asianStart->trigger();
            ASSERT_TRUE(QTest::qWaitFor([&] { return app.m_nRecgEngineMode == kAsianEngineMode; }, kWaitMs));
            chooseByKeys(frame->widget(),
                         {Qt::Key_R, Qt::Key_G, Qt::Key_A, std::string(page.name) == "korean" ? Qt::Key_H : Qt::Key_S});
        }
        ASSERT_TRUE(recogniseSelectedByKey());
        textWindow = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
        ASSERT_NE(textWindow, nullptr);
        view = focusedTextView();
        ASSERT_NE(view, nullptr);
    }
    // Ctrl+F in the text: the find dialog, shown and active.
    text::CSearchRepDlg* findDialogByKeys() {
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        text::CSearchRepDlg* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            dialog = textWindow->panel()->searchDialog();
            return dialog != nullptr && dialog->isVisible() && dialog->isActiveWindow();
        }, kWaitMs));
        return dialog;
    }
    QTemporaryDir folder;
    text::CChildFrameText* textWindow = nullptr;
    text::COcrTxView* view = nullptr;
};

TEST_P(UnicodeFindProgram, TheUnicodeDialogFindsAndReplacesThePagesCharacters) {
    const ForeignPage& page = GetParam();
    startInLanguage(page);
    if (HasFatalFailure()) return;
    const std::string recognised = unicodeText(*view);
    const int matches = occurrences(recognised, page.search);
    ASSERT_GT(matches, 0) << recognised;

    // Ctrl+F: the Unicode form of the dialog, the search box ready.
    text::CSearchRepDlg* dialog = findDialogByKeys();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->templateId(), text::CSearchRepDlg::kUnicodeTemplate);
    // Its boxes show the text in the multilingual library's font of the
    // page's language (the Hangul font for Korean, the simplified Chinese
    // font for Chinese).
    LOGFONTA libraryFont{};
    ASSERT_EQ(workspace->GetMultilingualFont(libraryFont), 1);
    std::cout << page.name << ": the boxes' font is " << libraryFont.lfFaceName << "\n";
    for (const int box : {text::CSearchRepDlg::kSearchCombo, text::CSearchRepDlg::kReplaceCombo})
        EXPECT_EQ(dialog->findChild<QComboBox*>(QString::number(box))->font().family().toStdString(),
                  win::sjisToUtf8(libraryFont.lfFaceName));
    // A selection the window held is in the box: typed over.
    if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget())) box->selectAll();
    typeText(QString::fromUtf8(page.search));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    typeText(QString::fromUtf8(page.replacement));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return occurrences(unicodeText(*view), page.search) == 0; }, kWaitMs))
        << unicodeText(*view);
    EXPECT_EQ(unicodeText(*view), replacedAll(recognised, page.search, page.replacement));
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) {
        QTest::qWait(300);
        EXPECT_EQ(std::system(("import -window root " + std::string(dir) + "/find_" + page.name + ".png").c_str()), 0);
    }
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return textWindow->panel()->searchDialog() == nullptr; }, kWaitMs));
}

// A Korean page read in the Asian mode keeps the spaces between its words
// (five on the page, three in its first line and two in its second).
using KoreanWordsProgram = UnicodeFindProgram;

TEST_F(KoreanWordsProgram, TheWordsOfAKoreanPageStayApart) {
    const ForeignPage& page = kForeignPages[1];
    ASSERT_EQ(std::string(page.name), "korean");
    startInLanguage(page);
    if (HasFatalFailure()) return;
    const std::string recognised = unicodeText(*view);
    EXPECT_GE(occurrences(recognised, " "), 4) << recognised;
    EXPECT_GT(occurrences(recognised, "한국어 "), 0) << recognised;
}

// The find dialog's keyboard on a French page: "拡張ｷｰﾎﾞｰﾄﾞ(&E)..." opens the
// multilingual library's keyboard at the main window's bottom right; a
// click on its "é" types into the search box, and that character is then
// found in the text. Closing the dialog closes the keyboard.
using KeyboardFindProgram = UnicodeFindProgram;

TEST_F(KeyboardFindProgram, TheDialogsKeyboardTypesACharacterThatIsFound) {
    const ForeignPage& page = kForeignPages[3];
    ASSERT_EQ(std::string(page.search), "é");
    startInLanguage(page);
    if (HasFatalFailure()) return;
    ASSERT_GT(occurrences(unicodeText(*view), page.search), 0) << unicodeText(*view);
    view->engine().setCaret(0);

    text::CSearchRepDlg* dialog = findDialogByKeys();
    ASSERT_NE(dialog, nullptr);
    auto* button = dialog->findChild<QPushButton*>(QString::number(text::CSearchMlDlg::kKeyboardButton));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    auto* search = dialog->findChild<QComboBox*>(QString::number(text::CSearchRepDlg::kSearchCombo));
    ASSERT_NE(search, nullptr);
    search->setEditText(QString());

    // Alt+E: the keyboard comes up beside the main window's bottom right.
    QTest::keyClick(dialog, Qt::Key_E, Qt::AltModifier);
    QWidget* keyboard = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == QString::fromUtf8("仮想キーボード")) keyboard = top;
        return keyboard != nullptr;
    }, kWaitMs));
    EXPECT_TRUE(workspace->virtualKeyboardOpen());
    const QWidget* main = frame->widget();
    const QPoint mainCorner = main->mapToGlobal(QPoint(main->width(), main->height()));
    const QRect placed = keyboard->geometry();
    // The keyboard keeps a margin of 2 pixels from the corner.
    EXPECT_EQ(placed.x() + placed.width(), mainCorner.x() - 2);
    EXPECT_EQ(placed.y() + placed.height(), mainCorner.y() - 2);

    // Its key "é" (0xE9 of the European code page: column 9, row 6 of the
    // grid of 24 x 28 pixel keys from (10, 10)).
    constexpr int kColumn = 9, kRow = 6;
    const QPoint key(10 + kColumn * 24 + 12, 10 + kRow * 28 + 14);
    QTest::mouseClick(keyboard, Qt::LeftButton, {}, key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->currentText() == QString::fromUtf8("é"); }, kWaitMs))
        << search->currentText().toStdString();
    EXPECT_TRUE(search->hasFocus() || search->isAncestorOf(QApplication::focusWidget()));

    // 次を検索(&F): the first "é" of the text is selected.
    QTest::keyClick(dialog, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->HasSelection(); }, kWaitMs));
    const text::EditState& state = view->engine().state();
    std::u16string found;
    document::ConvertTextRecordsToWide(view->engine().records(), std::min(state.selStart, state.selEnd),
                                       std::max(state.selStart, state.selEnd) - 1, found, view->charset(), false,
                                       false);
    EXPECT_EQ(QString::fromStdU16String(found), QString::fromUtf8("é"));
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) {
        QTest::qWait(300);
        EXPECT_EQ(std::system(("import -window root " + std::string(dir) + "/find_keyboard.png").c_str()), 0);
    }

    // The dialog closed: the keyboard goes with it.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, kWaitMs));
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return textWindow->panel()->searchDialog() == nullptr; }, kWaitMs));
    EXPECT_FALSE(workspace->virtualKeyboardOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == QString::fromUtf8("仮想キーボード")) return false;
        return true;
    }, kWaitMs));
}

// What the user types into the find dialog of a Korean page stays the
// characters typed, also those the page's code page lacks: a Japanese
// search word is shown as typed when the dialog opens again and heads its
// history, and the keyboard's "é" arrives as "é".
class KoreanFindProgram : public UnicodeFindProgram {
protected:
    void SetUp() override {
        startInLanguage(kForeignPages[1]);
    }
    QComboBox* searchBox(text::CSearchRepDlg* dialog) {
        return dialog->findChild<QComboBox*>(QString::number(text::CSearchRepDlg::kSearchCombo));
    }
};

TEST_F(KoreanFindProgram, AJapaneseSearchWordIsKeptAsTypedAcrossOpenings) {
    if (HasFatalFailure()) return;
    // "検" has no code in the Korean code page; "句" has one that in the
    // Japanese code page is another character.
    const QString word = QString::fromUtf8("検索句");
    text::CSearchRepDlg* dialog = findDialogByKeys();
    ASSERT_NE(dialog, nullptr);
    if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget())) box->selectAll();
    typeText(word);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    // The page has no such word: the search says so.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::find(boxes.begin(), boxes.end(), "文字列が見つかりません。") != boxes.end();
    }, kWaitMs)) << (boxes.empty() ? std::string("no box") : boxes.back());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, kWaitMs));
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return textWindow->panel()->searchDialog() == nullptr; }, kWaitMs));

    // Back in the text, Ctrl+F again.
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    view = focusedTextView();
    ASSERT_NE(view, nullptr);
    dialog = findDialogByKeys();
    ASSERT_NE(dialog, nullptr);
    QComboBox* search = searchBox(dialog);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->currentText(), word);
    ASSERT_GT(search->count(), 0);
    EXPECT_EQ(search->itemText(0), word);
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return textWindow->panel()->searchDialog() == nullptr; }, kWaitMs));
}

TEST_F(KoreanFindProgram, TheKeyboardsKeysArriveAsTheCharactersShown) {
    if (HasFatalFailure()) return;
    text::CSearchRepDlg* dialog = findDialogByKeys();
    ASSERT_NE(dialog, nullptr);
    QComboBox* search = searchBox(dialog);
    ASSERT_NE(search, nullptr);
    search->setEditText(QString());
    // The keyboard is the multilingual library's, which sits beside the
    // program, not this test.
    workspace->bridge().setLibraryFolder(std::getenv("VARNEL_BIN_DIR"));
    QTest::keyClick(dialog, Qt::Key_E, Qt::AltModifier);
    QWidget* keyboard = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == QString::fromUtf8("仮想キーボード")) keyboard = top;
        return keyboard != nullptr;
    }, kWaitMs));
    // Its keys "é" (column 9, row 6) and "ß" (column 15, row 5) of the grid
    // of 24 x 28 pixel keys from (10, 10).
    for (const auto& [column, row] : {std::pair{9, 6}, std::pair{15, 5}})
        QTest::mouseClick(keyboard, Qt::LeftButton, {}, QPoint(10 + column * 24 + 12, 10 + row * 28 + 14));
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->currentText().size() == 2; }, kWaitMs))
        << search->currentText().toStdString();
    EXPECT_EQ(search->currentText(), QString::fromUtf8("éß"));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, kWaitMs));
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return textWindow->panel()->searchDialog() == nullptr; }, kWaitMs));
}

INSTANTIATE_TEST_SUITE_P(Pages, UnicodeFindProgram, ::testing::ValuesIn(kForeignPages),
                         [](const auto& info) { return std::string(info.param.name); });

// A European page read in English: its areas keep the Western code page
// while the page's own is Japanese. Each word typed into the find dialog
// (Ctrl+F), with its closing quote, guillemets or accented letter, is found
// by Alt+F as typed, and Alt+A replaces it with letters of that code page.
using AreaCodePageFindProgram = UnicodeFindProgram;

TEST_F(AreaCodePageFindProgram, WordsOfAWesternAreaAreFoundAndReplacedAsTyped) {
    start({testing::sharedPage("eurotext.tif")});
    ASSERT_TRUE(recogniseSelectedByKey());
    textWindow = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(textWindow, nullptr);
    const struct {
        const char16_t* search;
        const char16_t* replacement;
    } rows[] = {{u"schnelle\u201d", u"schnelle\u201c"}, {u"\u00abrapide\u00bb", u"\u00bbrapide\u00ab"},
                {u"\u00e9o", u"\u00e8o"}};
    for (const auto& row : rows) {
        const QString search = QString::fromUtf16(row.search), replacement = QString::fromUtf16(row.replacement);
        SCOPED_TRACE(search.toStdString());
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
        view = focusedTextView();
        ASSERT_NE(view, nullptr);
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        const QString before = QString::fromStdU16String(view->GetTextOrSelection());
        ASSERT_TRUE(before.contains(search)) << before.toStdString();
        text::CSearchRepDlg* dialog = findDialogByKeys();
        ASSERT_NE(dialog, nullptr);
        if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget())) box->selectAll();
        typeText(search);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->engine().hasSelection(); }, kWaitMs))
            << (boxes.empty() ? std::string("no box") : boxes.back());
        EXPECT_EQ(QString::fromStdU16String(view->GetTextOrSelection()), search);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget())) box->selectAll();
        typeText(replacement);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QString after;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            view->engine().setCaret(0);
            after = QString::fromStdU16String(view->GetTextOrSelection());
            return !after.contains(search);
        }, kWaitMs)) << after.toStdString();
        EXPECT_EQ(after, QString(before).replace(search, replacement, Qt::CaseInsensitive));
        QTest::keyClick(dialog, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return textWindow->panel()->searchDialog() == nullptr; }, kWaitMs));
    }
}

}  // namespace
}  // namespace varnel
