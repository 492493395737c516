// The text view as a user meets it: a recognised page of two text areas, a
// table cell and a ruby line, typed into, deleted from, pasted into and
// undone with the keyboard, saved back to its page text file and read again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDropEvent>
#include <QTableWidget>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QInputMethodEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QClipboard>
#include <QMainWindow>
#include <QToolBar>
#include <QMimeData>
#include <QWindow>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "base/command_ids.h"          // for kCmdLearnCharacter, kCmdDivideCharacter
#include "base/save_formats.h"          // for kKindText
#include "base/vocabulary.h"            // for the engine modes
#include "codepage.h"                   // for win::sjisToUtf8
#include "commandactions.h"
#include "document/text_records.h"
#include "output/tests/save_fixture.h"  // for SavedPagesTest, ResultBuilder
#include "recognition/text_analysis.h"  // for TextAnalyser
#include "recognition/user_words.h"     // for UserWordDictionary
#include "recognition/word_dictionaries.h"  // for CompileEnglishWords, CompileJapaneseWords
#include "ui/text/keyword_search_dialog.h"
#include "ui/text/search_dialog.h"
#include "ui/text/text_frame.h"
#include "ui/text/tests/menu_answer.h"  // for answerMenuWith
#include "ui/text/text_handover.h"
#include "ui/text/text_print.h"
#include "ui/text/text_view.h"
#include "ui/text/web_search.h"
#include "pdfprinter.h"                 // for the driver's keys
#include "msgbox.h"                    // for win::setMessageBoxHook, IDCANCEL
#include "registry.h"

namespace varnel::text {
namespace {

using namespace varnel::writers::testing;

class RecordingHost : public TextFrameHost {
public:
    void showWarning(unsigned id) override { warnings.push_back(id); }
    int busyMode() const override { return busy; }
    TextColors colors() const override { return palette; }
    void showTextCaretInPicture() override { ++caretShownInPicture; }
    CloseAnswer askSaveResult(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
    bool saveResultAs() override { return ++saves, saveSucceeds; }
    void setTextColorMode(int mode) override { palette.mode = mode; }
    void hideTextWindow() override { ++hidden; }
    void showPageNumber(int current, int count) override { pageNumber = {current, count}; }

    std::vector<unsigned> warnings;
    std::vector<std::string> questions;
    int busy = 0;
    TextColors palette;
    int caretShownInPicture = 0;
    CloseAnswer answer = CloseAnswer::kNo;
    int saves = 0;
    bool saveSucceeds = true;
    int hidden = 0;
    std::pair<int, int> pageNumber{-1, -1};
    std::string currentPageImageName() const override { return "/pages/fixture.png"; }
    DisplayFont displayFont() const override { return font; }
    DisplayFont font;
    int caretShape() const override { return 0; }
    std::string replaceListPath() const override { return listPath; }
    void setReplaceListPath(const std::string& path) override { listPath = path; }
    int replaceListLimit() const override { return listLimit; }
    std::vector<std::string> searchHistory(bool replacement, bool unicode) const override {
        return histories[(unicode ? 2 : 0) + (replacement ? 1 : 0)];
    }
    void storeSearchHistory(bool replacement, bool unicode, const std::vector<std::string>& entries) override {
        histories[(unicode ? 2 : 0) + (replacement ? 1 : 0)] = entries;
    }
    std::string listPath;
    int listLimit = 100;
    // Japanese search and replacement, Unicode search and replacement.
    std::vector<std::string> histories[4];
    int storedDisplayMode() const override { return displayMode; }
    void storeDisplayMode(int mode) override { displayMode = mode; }
    int textReduction() const override { return reduction; }
    int reduction = 1;
    void layoutZoomEntered(int) override {}
    void stepTextReduction(int) override {}
    void textZoomChanged() override {}
    bool folderWatching() const override { return watching; }
    bool watching = false;
    bool isAutomation() const override { return automation; }
    bool automation = false;
    int typefaceMode() const override { return 0; }
    std::optional<DisplayFont> typefaceFont(int) const override { return std::nullopt; }
    void setPageImageBehindText(bool on) override { behindText = on; }
    int displayMode = kPlainDisplay;
    void caretMoved() override { ++caretMoves; }
    void updatePictureTextOverlay() override {}
    void endSyncDisplay() override { ++syncEnds; }
    void showSourcePage(int pageId) override { sourcePages.push_back(pageId); }
    void tileForSyncDisplay(int arrangement) override { tilings.push_back(arrangement); }
    bool showTextOnPicture(bool) override { return false; }
    bool canShowTextOnPicture() const override { return true; }
    int textPageOfCurrentPicture() const override { return 0; }
    void resultClosed() override {}
    void candidateMenu() override { ++candidateMenus; }
    void keepRecoveryCheckpoint() override { ++checkpoints; }
    int checkpoints = 0;
    // The character reading: the areas asked for, answered with candidates.
    std::vector<std::string> characterCandidates(int page, const TextRect& area) override {
        readAreas.push_back(area);
        readPages.push_back(page);
        return candidateTexts;
    }
    bool learnsChosenCandidates() const override { return learnChosen; }
    bool learnCharacter(int, const TextRect& area, std::string& character, LearnSource source) override {
        learnedAreas.push_back(area);
        learnedFrom.push_back(source);
        suggested.push_back(character);
        if (learnedAs.empty()) return false;
        character = learnedAs;
        return true;
    }
    QImage pageImage(int) const override { return {}; }
    int pageResolution(int) const override { return 0; }
    std::vector<PrintablePage> resultPages() const override { return printable; }
    std::vector<PrintablePage> printable;
    bool pageImageBehindText() const override { return behindText; }
    void stepPage(int direction) override { pageSteps.push_back(direction); }
    bool editCellAttributes(CellAttributes& cell) override { return cellDialog && cellDialog(cell); }
    std::function<bool(CellAttributes&)> cellDialog;
    bool behindText = false;
    std::vector<int> pageSteps;
    bool divideCharacter(int, const TextRect& area, bool vertical, std::vector<DividedPiece>& out) override {
        dividedAreas.push_back(area);
        dividedVertically = vertical;
        out = pieces;
        return !pieces.empty();
    }
    int candidateMenus = 0;
    std::vector<std::string> candidateTexts;
    std::vector<TextRect> readAreas;
    std::vector<int> readPages;
    std::string learnedAs;  // empty: the registration is cancelled
    std::vector<TextRect> learnedAreas;
    std::vector<LearnSource> learnedFrom;
    std::vector<std::string> suggested;  // the character each registration was offered
    bool learnChosen = false;            // chosen candidates are learned
    std::vector<DividedPiece> pieces;
    std::vector<TextRect> dividedAreas;
    bool dividedVertically = false;
    int caretMoves = 0;
    int syncEnds = 0;
    std::vector<int> sourcePages;
    std::vector<int> tilings;

    // The multilingual library's side, as the engine mode leaves it.
    int engineMode() const override { return engine; }
    bool multilingualLoaded() const override { return loaded; }
    bool multilingualFont(DisplayFont& out) override {
        if (libraryFont.face.empty()) return false;
        out = libraryFont;
        return true;
    }
    void setMultilingualFont(const DisplayFont& given) override { fontsGiven.push_back(given); }
    bool openVirtualKeyboard() override { return ++keyboards, true; }
    bool openVirtualKeyboardFor(HWND) override { return ++keyboards, true; }
    void virtualKeyboardClosed() override {}
    void closeVirtualKeyboard() override {}
    // The font dialog: started from font, answered with chosen (none: Cancel).
    bool chooseFont(DisplayFont& start) override {
        dialogStarts.push_back(start);
        if (!chosen) return false;
        start = *chosen;
        return true;
    }
    int searchEngine() const override { return engineNumber; }
    void showError(const std::string& text) override { errors.push_back(text); }
    void showInformation(const std::string& text) override { notes.push_back(text); }
    int engineNumber = 3;
    std::vector<std::string> errors;
    std::vector<std::string> notes;  // information messages

    int engine = 0;
    bool loaded = false;
    DisplayFont libraryFont;
    std::vector<DisplayFont> fontsGiven;
    int keyboards = 0;
    std::vector<DisplayFont> dialogStarts;
    std::optional<DisplayFont> chosen;
};

// Line marks show as "|", area ends as "#", the end record as nothing.
std::string shown(const std::vector<TextChar>& records) {
    std::u16string wide;
    for (const TextChar& r : records) {
        if (isControlCode(r, kTextLineBoundary)) wide += u'|';
        else if (isControlCode(r, kTextAreaEnd)) wide += u'#';
        else if (isControlCode(r, kTextLineFeed)) wide += u'\n';
        else if (!isControlCode(r, kTextEnd)) {
            std::u16string one;
            const TextChar single[1] = {r};
            document::ConvertTextRecordsToWide(single, 0, 0, one, 128, false, false);
            wide += one;
        }
    }
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())).toStdString();
}

// The fixture page's text, as shown.
constexpr char kPageText[] = "ab cd\n|にほん\n|日本\n|#x\n|#ef\n|#";

class TextViewTest : public SavedPagesTest {
public:
    TextViewTest() {
        Fld* list = fields.list();
        fields.add(list, 'd', 100, 100, 900, 300);
        Fld& table = fields.add(list, 'f', 100, 400, 900, 500);
        fields.cell(table, 1, 1, 100, 400, 800, 100);
        fields.add(list, 'd', 100, 600, 900, 700);
        ResultBuilder r;
        const auto line = [&r](const char* utf8, int top, std::int32_t boundaryColor = 0) {
            r.line(utf8, 120, top, 30);
            r.records.back().letterColor = boundaryColor;
            r.records.insert(r.records.end() - 1, TextChar{0, kTextLineFeed, 0, 0, 0, 0, 0, 0, 0, 0});
        };
        line("ab cd", 110);
        line("にほん", 150, kRubyLineBoundaryColor);
        line("日本", 180);
        r.areaEnd(1);
        line("x", 430);
        r.areaEnd(2, 1, 1);
        line("ef", 630);
        r.areaEnd(3);
        pageId = addPageWithResult("fixture.png", r, list);
        textView = std::make_unique<COcrTxView>(doc, textPages, host);
        textView->resize(400, 300);
        textView->show();
        textView->setFocus();
        QApplication::processEvents();
    }

    std::string text() const { return shown(textView->engine().records()); }
    const EditState& state() const { return textView->engine().state(); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(textView.get(), k, m); }
    // Places the caret before record index.
    void caretAt(int index) { textView->engine().setCaret(index); }
    int indexOf(const std::string& utf8) const {
        const std::string all = text();
        const auto at = all.find(utf8);
        // Records up to the byte offset: one per UTF-8 character.
        return static_cast<int>(QString::fromStdString(all.substr(0, at)).size());
    }

    int pageId = 0;
    RecordingHost host;
    std::unique_ptr<COcrTxView> textView;
};

TEST_F(TextViewTest, ShowsThePageWithItsMarks) {
    EXPECT_EQ(text(), kPageText);
    EXPECT_GT(textView->engine().lineCount(), 5);
    EXPECT_EQ(textView->engine().records().back().codeByte, kTextEnd);
}


// Narrows the view so that "ab c" no longer fits on a line: "ab cd" wraps
// after its space.
void wrapFirstLine(COcrTxView& view) {
    const int clientWidth = view.engine().widthOf(0, 4) + kWrapMarginPixels;
    view.resize(view.width() + clientWidth - view.viewport()->width(), view.height());
    QApplication::processEvents();
    ASSERT_EQ(view.viewport()->width(), clientWidth);
}

TEST_F(TextViewTest, WrapsAtTheLastSpaceBeforeTheOverflowingWord) {
    wrapFirstLine(*textView);
    EXPECT_EQ(textView->engine().lineStart(1), 3);  // "ab " | "cd\n"
}

TEST_F(TextViewTest, EndStopsBeforeTheLastCharacterOfAWrappedLine) {
    wrapFirstLine(*textView);
    caretAt(0);
    key(Qt::Key_End);
    EXPECT_EQ(state().caret, 2);  // before the space that ends "ab "
    EXPECT_EQ(state().caretLine, 0);
    caretAt(3);
    key(Qt::Key_End);
    EXPECT_EQ(state().caret, 5);  // before the line feed of "cd\n"
}

TEST_F(TextViewTest, TheCaretNeverStandsBeforeAMark) {
    const auto& records = textView->engine().records();
    caretAt(0);
    std::vector<int> visited;
    for (int step = 0; step < textView->engine().recordCount(); ++step) {
        key(Qt::Key_Right);
        visited.push_back(state().caret);
    }
    for (int step = 0; step < textView->engine().recordCount(); ++step) {
        key(Qt::Key_Left);
        visited.push_back(state().caret);
    }
    for (int line = 0; line < textView->engine().lineCount(); ++line) {
        for (const int x : {-5, 0, 1, 3000}) visited.push_back(textView->engine().charIndexFromPoint(x, line));
        key(Qt::Key_Down);
        visited.push_back(state().caret);
    }
    for (const int index : visited) EXPECT_FALSE(isMark(records[static_cast<std::size_t>(index)])) << index;
    EXPECT_EQ(visited[textView->engine().recordCount() - 1], textView->engine().recordCount() - 1);
}

TEST_F(TextViewTest, ClickAndDragSelect) {
    const int lineHeight = state().lineHeight;
    const int xAfterB = textView->engine().widthOf(0, 2);
    QTest::mousePress(textView->viewport(), Qt::LeftButton, {}, QPoint(1, lineHeight / 2));
    QTest::mouseMove(textView->viewport(), QPoint(xAfterB, lineHeight / 2));
    QTest::mouseRelease(textView->viewport(), Qt::LeftButton, {}, QPoint(xAfterB, lineHeight / 2));
    EXPECT_EQ(state().selStart, 0);
    EXPECT_EQ(state().selEnd, 2);
    EXPECT_EQ(textView->GetSelectionText(), u"ab");
}

TEST_F(TextViewTest, MiddleClickPansUntilTheNextClick) {
    QTest::mousePress(textView->viewport(), Qt::MiddleButton, {}, QPoint(50, 50));
    QTest::mouseRelease(textView->viewport(), Qt::MiddleButton, {}, QPoint(50, 50));
    EXPECT_EQ(textView->panState(), kPanNeutral);
    QTest::mouseMove(textView->viewport(), QPoint(50, 46));  // 4 up: neutral
    EXPECT_EQ(textView->panState(), kPanNeutral);
    QTest::mouseMove(textView->viewport(), QPoint(50, 45));  // 5 up
    EXPECT_EQ(textView->panState(), kPanUp);
    QTest::mouseClick(textView->viewport(), Qt::MiddleButton, {}, QPoint(50, 45));
    EXPECT_EQ(textView->panState(), kPanOff);
}

TEST_F(TextViewTest, PanStepsGrowWithTheDistanceFromTheOrigin) {
    QTest::mouseClick(textView->viewport(), Qt::MiddleButton, {}, QPoint(50, 50));
    QTest::mouseMove(textView->viewport(), QPoint(100, 50));  // 50 right
    EXPECT_EQ(textView->panState(), kPanRight);
    EXPECT_EQ(textView->panStep(), 5);
    QTest::mouseMove(textView->viewport(), QPoint(50, 100));  // 50 down
    EXPECT_EQ(textView->panState(), kPanDown);
    EXPECT_EQ(textView->panStep(), 10);
    QTest::keyClick(textView.get(), Qt::Key_Shift);  // a key up ends panning
    EXPECT_EQ(textView->panState(), kPanOff);
}

TEST_F(TextViewTest, HoldingTheMouseBelowTheWindowExtendsTheSelection) {
    textView->resize(400, state().lineHeight * 3 + 4);
    QApplication::processEvents();
    ASSERT_GT(state().maxTopLine, 1);
    QTest::mousePress(textView->viewport(), Qt::LeftButton, {}, QPoint(1, 2));
    QTest::mouseMove(textView->viewport(), QPoint(20, textView->viewport()->height() + 20));
    QTest::qWait(500);  // two steps of the selection
    QTest::mouseRelease(textView->viewport(), Qt::LeftButton, {}, QPoint(20, textView->viewport()->height() + 20));
    EXPECT_GE(state().topLine, 1);
    EXPECT_GE(textView->engine().lineOf(state().selEnd), 2);
    EXPECT_EQ(state().selStart, 0);
}

TEST_F(TextViewTest, WheelScrollsOneLinePerMessage) {
    textView->resize(400, state().lineHeight * 3 + 4);
    QApplication::processEvents();
    ASSERT_GT(state().maxTopLine, 1);
    QWheelEvent wheel(QPointF(10, 10), textView->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -360),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(textView->viewport(), &wheel);
    EXPECT_EQ(state().topLine, 1);
}

TEST_F(TextViewTest, SavedPageReadsBackWithItsEditAndState) {
    caretAt(1);
    QTest::keyClicks(textView.get(), "Q");
    textView->engine().select(2, 4, 2);
    ASSERT_EQ(textView->SavePageText(), 1);
    std::vector<TextChar> before = textView->engine().records();
    TextPageHeader headerBefore = doc.header();

    std::string path;
    ASSERT_TRUE(textPages.GetTextFilePath(path, 1));
    int status = 0;
    const std::string fields =
        run("python3 " + std::string(getenv("VARNEL_SOURCE_DIR")) +
                "/varnel/document/tests/stored_forms_reader.py text " + path,
            status);
    ASSERT_EQ(status, 0) << fields;
    EXPECT_NE(fields.find("records=" + std::to_string(before.size()) + "\n"), std::string::npos) << fields;
    EXPECT_NE(fields.find("page_id=" + std::to_string(pageId) + "\n"), std::string::npos) << fields;
    EXPECT_NE(fields.find("caret=2\nselection=2,4\nmodified=1\n"), std::string::npos) << fields;
    EXPECT_NE(fields.find("text=0061:1 0051:0 0062:2"), std::string::npos) << fields;

    // Another view over the same store reads the same page back.
    textView.reset();
    NullView other;
    doc.AttachView(&other);
    document::TextPageHeader header{};
    std::vector<TextChar> records;
    std::vector<TextRect> rects;
    ASSERT_EQ(textPages.LoadTextPageForView(header, records, 1, rects, nullptr), 1);
    ASSERT_EQ(records.size(), before.size());
    const auto fieldsOf = [](const TextChar& r) {
        return std::make_tuple(r.leadByte, r.codeByte, r.rectIndex, r.userByte, r.markByte, r.areaNo, r.typeface,
                               r.letterColor, r.charClass, r.charSize);
    };
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(fieldsOf(records[i]), fieldsOf(before[i])) << i;
    document::Bytes a, b;
    document::ByteWriter writeA(a), writeB(b);
    writeTextPageHeader(writeA, headerBefore);
    writeTextPageHeader(writeB, header);
    EXPECT_EQ(a, b);
}

TEST_F(TextViewTest, ACorrectedWordReachesTheSavedTextFile) {
    textView->engine().select(3, 5, 3);  // "cd"
    QTest::keyClicks(textView.get(), "XY");
    SavedPagesTest::host.chosenPath = out("page.txt");
    SavedPagesTest::host.chosenKind = document::kKindText;
    ASSERT_NE(commands.SaveResultAs("", "save"), 0);
    int status = 0;
    const std::string saved = run("iconv -f CP932 -t UTF-8 " + out("page.txt"), status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(saved.find("ab XY"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("cd"), std::string::npos) << saved;
}

TEST_F(TextViewTest, APageWithoutAFontTakesTheSettingsFontAndKeepsIt) {
    host.font = {"IPAゴシック", 10, 128, 700, false};
    doc.editableHeader().fonts[0].face[0] = '\0';
    textView->ResetDisplay();
    const TextPageHeader& h = doc.header();
    EXPECT_EQ(win::sjisToUtf8(h.fonts[0].face), "IPAゴシック");
    EXPECT_EQ(h.pointSize, 10);
    EXPECT_EQ(h.fonts[0].weight, 700);
    EXPECT_TRUE(textView->viewport()->font().bold());
    // A page that has a font keeps it.
    host.font.face = "Other";
    textView->ResetDisplay();
    EXPECT_EQ(win::sjisToUtf8(doc.header().fonts[0].face), "IPAゴシック");
}

TEST_F(TextViewTest, ANewResultIsShownFromItsStart) {
    textView->engine().select(3, 9, 3);
    ResultBuilder r;
    r.line("second page", 100, 100, 30);
    r.areaEnd(1);
    Fld* list = fields.list();
    fields.add(list, 'd', 100, 100, 900, 200);
    addPageWithResult("second.png", r, list);
    EXPECT_EQ(text(), "second page|#");
    EXPECT_EQ(state().caret, 0);
    EXPECT_EQ(state().selStart, state().selEnd);
    EXPECT_EQ(state().topLine, 0);
}

TEST_F(TextViewTest, LoadPageOutsideTheStoreChangesNothing) {
    caretAt(3);
    EXPECT_EQ(textView->LoadPage(0), 1);
    EXPECT_EQ(textView->LoadPage(2), 1);
    EXPECT_EQ(state().caret, 3);
    EXPECT_EQ(text(), kPageText);
}

TEST_F(TextViewTest, RtfOfOneCharacterAndALineBreak) {
    textView->engine().select(indexOf("x"), indexOf("x") + 2, indexOf("x"));  // "x" and its line feed
    const std::string path = out("selection.rtf");
    ASSERT_EQ(textView->WriteSelectionAsRtf(path), 0);
    const std::string expected =
        "{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0\\froman\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9"
        "{\\*\\falt \\'96\\'be\\'92\\'a9};}{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\froman\\fcharset0 "
        "Arial;}}\n\\sectd\\sbkpage\\cols1\\colsx1\\pard{\\f0\\fs21 \\'78\\par \\par}\\sect}\n";
    EXPECT_EQ(readText(path), expected);
    int status = 0;
    const std::string printed = run("unrtf --text " + path + " 2>/dev/null", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(printed.find("\nx\n"), std::string::npos) << printed;
}

TEST_F(TextViewTest, HandOverFilesWithoutASelectionAreNotWritten) {
    caretAt(0);
    EXPECT_EQ(textView->WriteSelectionAsRtf(out("none.rtf")), -1);
    EXPECT_EQ(textView->WriteSelectionAsHtml(out("none.html")), 0);
    EXPECT_EQ(textView->WriteSelectionAsText(out("none.txt"), true, true), 0);
    EXPECT_FALSE(std::filesystem::exists(out("none.rtf")));
}

TEST(HandOver, TextAndHtmlForms) {
    struct Row {
        const char* name;
        bool join, hyphen;
        const char* expected;
    } rows[] = {
        {"kept as it is", false, false, "co-\r\nop, a\r\nb"},
        {"hyphen and comma joined", false, true, "co-op, a\r\nb"},
        {"every line joined", true, false, "co-op, ab"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(textHandOver("co-\r\nop, a\r\nb", row.join, row.hyphen), row.expected);
    }
    EXPECT_EQ(htmlHandOver("a\r\n"), "<HTML><BODY><PRE>\r\na\r\n</PRE></BODY></HTML>\r\n");
}

TEST_F(TextViewTest, CaretAndPageImageFollowEachOther) {
    textView->SetSyncDisplay();
    // "日" of the third line lies in the box (120, 180)-(148, 210).
    ASSERT_EQ(textView->MoveCaretToImagePoint(130, 190), 1);
    EXPECT_EQ(state().caret, indexOf("日本"));
    EXPECT_GE(host.caretShownInPicture, 1);
    TextRect box{};
    ASSERT_EQ(textView->GetCaretCharRect(box), 0);
    EXPECT_EQ(box.left, 120);
    EXPECT_EQ(box.top, 180);
    EXPECT_EQ(textView->MoveCaretToImagePoint(5, 5), 0);  // no character there
    caretAt(indexOf("x") + 1);  // the line feed after "x" has no box
    EXPECT_EQ(textView->GetCaretCharRect(box), kCaretHasNoBox);
}

TEST_F(TextViewTest, ComposedTextIsShownButEntersThePageOnlyWhenCommitted) {
    caretAt(0);
    const QImage before = textView->viewport()->grab().toImage();
    QInputMethodEvent composing(QStringLiteral("かん"), {});
    QApplication::sendEvent(textView.get(), &composing);
    EXPECT_EQ(text(), kPageText);
    EXPECT_NE(textView->viewport()->grab().toImage(), before);
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("漢"));
    QApplication::sendEvent(textView.get(), &committed);
    EXPECT_EQ(text(), std::string("漢") + kPageText);
    EXPECT_EQ(textView->GetUndoKind(), kUndoTyping);
}

TEST_F(TextViewTest, TheViewKeepsItsEditingKeysFromTheWindowsShortcuts) {
    QAction shortcut(textView.get());
    int stolen = 0;
    QObject::connect(&shortcut, &QAction::triggered, [&stolen] { ++stolen; });
    shortcut.setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(QKeySequence::Copy), QKeySequence(Qt::Key_A)});
    shortcut.setShortcutContext(Qt::ApplicationShortcut);
    textView->window()->addAction(&shortcut);
    caretAt(0);
    key(Qt::Key_Delete);
    key(Qt::Key_A);
    EXPECT_EQ(stolen, 0);
    EXPECT_EQ(text().substr(0, 3), "ab ");  // "a" deleted, "a" typed
    // Other keys still reach the window's shortcuts.
    shortcut.setShortcut(QKeySequence(Qt::Key_F9));
    key(Qt::Key_F9);
    EXPECT_EQ(stolen, 1);
}

TEST_F(TextViewTest, AClickBelowTheTextPutsTheCaretAtItsEnd) {
    QTest::mouseClick(textView->viewport(), Qt::LeftButton, {}, QPoint(5, textView->viewport()->height() - 2));
    EXPECT_EQ(state().caret, textView->engine().recordCount() - 1);
}

TEST_F(TextViewTest, BusyModesBlockTheMouse) {
    host.busy = 4;
    QTest::mouseClick(textView->viewport(), Qt::LeftButton, {}, QPoint(1, state().lineHeight * 2 + 2));
    EXPECT_EQ(state().caret, 0);
}


// Drags text over the view and drops it at a client point, through the
// window as the platform delivers drags; whether the drop was taken.
bool dropText(COcrTxView& view, const QString& text, QPoint at) {
    QMimeData data;
    data.setText(text);
    QWindow* window = view.window()->windowHandle();
    const QPoint point = view.viewport()->mapTo(view.window(), at);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDragMoveEvent move(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    QDropEvent drop(QPointF(point), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

TEST_F(TextViewTest, DroppedTextIsInsertedWhereItFalls) {
    const QPoint afterA(textView->engine().widthOf(0, 1), state().lineHeight / 2);
    ASSERT_TRUE(dropText(*textView, QStringLiteral("XY"), afterA));
    EXPECT_EQ(text().substr(0, 5), "aXYb ");
    EXPECT_EQ(textView->GetUndoKind(), kUndoPaste);
    textView->Undo();
    EXPECT_EQ(text(), kPageText);

    struct Row {
        const char* name;
        int characters;
        std::vector<unsigned> warnings;
    } rows[] = {
        {"too long for a drop", 20002, {kMsgClipboardTooLarge}},
        {"empty", 0, {kMsgClipboardTooLarge}},
        {"past the page's capacity", kMaxRecordsAfterInsert - textView->engine().recordCount() + 1, {kMsgCannotInsert}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.warnings.clear();
        EXPECT_FALSE(dropText(*textView, QString(row.characters, QChar(u'q')), afterA));
        EXPECT_EQ(host.warnings, row.warnings);
        EXPECT_EQ(text(), kPageText);
    }
}

TEST_F(TextViewTest, LetterColoursAreDrawnInTheirColour) {
    // "x" of the table cell recognised in pure red.
    doc.editableRecords()[static_cast<std::size_t>(indexOf("x"))].letterColor = 0x0000FF;
    const auto redPixels = [this] {
        const QImage image = textView->viewport()->grab().toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) red += image.pixel(x, y) == qRgb(255, 0, 0);
        return red;
    };
    host.palette.mode = kColorDefault;
    EXPECT_EQ(redPixels(), 0);
    host.palette.mode = kColorLetterColour;
    EXPECT_GT(redPixels(), 0);

    // A tab is drawn as its arrow in the tab colour whatever the mode.
    host.palette.mode = kColorDefault;
    host.palette.classColors[kTabColorIndex] = 2;  // red in the 16-colour table
    caretAt(0);
    key(Qt::Key_Tab);
    EXPECT_EQ(text().substr(0, 2), "\ta");
    EXPECT_GT(redPixels(), 0);
}

// The text window in a main frame's area, as the program shows it.
class TextWindowTest : public TextViewTest {
public:
    TextWindowTest() {
        textView.reset();
        EXPECT_TRUE(mainFrame.LoadFrame(0));
        child = new CChildFrameText(doc, textPages, host);
        EXPECT_TRUE(child->Create("テキスト", &mainFrame));
        mainFrame.MDIActivate(child);
        mainFrame.mainWindow()->show();
        QApplication::processEvents();
    }
    ~TextWindowTest() override {
        if (child->GetSafeHwnd() != nullptr) child->DestroyWindow();
        // The window's widgets go now, while the document they point to is
        // still there, not in a later test's event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    COcrTxView& view() { return *child->view(); }
    TextFramePanel& panel() { return *child->panel(); }
    // The toolbar button of a command.
    QAction* button(int id) {
        for (QAction* action : panel().textBar()->actions())
            if (commandIdOf(action) == static_cast<UINT>(id)) return action;
        return nullptr;
    }

    CMDIFrameWnd mainFrame;
    CChildFrameText* child = nullptr;
};

// The zoom button's image follows the main window's text zoom when the bar
// is refreshed, except while folder watching runs.
TEST_F(TextWindowTest, TheZoomButtonFollowsTheTextZoomOutsideFolderWatching) {
    EXPECT_EQ(panel().buttonImage(kCmdTextScaleSetting), 20) << "1/1";
    const struct {
        int reduction;
        bool watching;
        int image;
    } rows[] = {{4, false, 23}, {16, false, 28}, {2, true, 28}, {2, false, 21}, {12, false, 27}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reduction);
        host.reduction = row.reduction;
        host.watching = row.watching;
        panel().RefreshTextToolBar();
        EXPECT_EQ(panel().buttonImage(kCmdTextScaleSetting), row.image);
    }
    EXPECT_EQ(panel().buttonImage(kCmdWebSearch), -1) << "a theme picture";
}

// For an automation client the text toolbar offers no full-screen display.
TEST_F(TextWindowTest, TheFullScreenButtonIsHiddenForAnAutomationClient) {
    EXPECT_TRUE(button(kCmdFullScreenText)->isVisible());
    host.automation = true;
    auto* automated = new CChildFrameText(doc, textPages, host);
    ASSERT_TRUE(automated->Create("テキスト", &mainFrame));
    for (QAction* action : automated->panel()->textBar()->actions())
        if (commandIdOf(action) == kCmdFullScreenText) EXPECT_FALSE(action->isVisible());
    automated->DestroyWindow();
}

TEST_F(TextWindowTest, ClosingDiscardsThePageAfterAskingAndKeepsTheWindow) {
    view().engine().setCaret(0);
    QTest::keyClicks(&view(), "z");
    ASSERT_TRUE(doc.IsModified());

    // The close box of the window in the area.
    host.answer = CloseAnswer::kCancel;
    child->childWindow()->close();
    QApplication::processEvents();
    EXPECT_EQ(textPages.GetTextPageCount(), 1);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "fixture の認識結果を保存しますか？");

    host.answer = CloseAnswer::kNo;
    child->childWindow()->close();
    QApplication::processEvents();
    EXPECT_EQ(textPages.GetTextPageCount(), 0);
    EXPECT_EQ(host.hidden, 1);
    EXPECT_EQ(host.pageNumber, std::make_pair(0, 0));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view().engine().recordCount(), 1);  // the end record alone
    EXPECT_NE(child->GetSafeHwnd(), nullptr);
}

TEST_F(TextWindowTest, CommandsFromTheMainFrameFollowTheirUpdateState) {
    struct Recorder : CCmdUI {
        using CCmdUI::CCmdUI;
        void Enable(BOOL on) override { enabled = on; }
        void SetCheck(int check) override { checked = check; }
        BOOL enabled = -1;
        int checked = -1;
    };
    const auto update = [this](int id) {
        Recorder ui(static_cast<UINT>(id), nullptr);
        EXPECT_TRUE(mainFrame.OnCmdMsg(static_cast<UINT>(id), CN_UPDATE_COMMAND_UI, &ui, nullptr));
        return ui;
    };
    view().engine().setCaret(0);
    EXPECT_FALSE(update(kCmdEditCopy).enabled);
    EXPECT_FALSE(update(kCmdEditUndo).enabled);
    view().engine().select(0, 2, 0);
    EXPECT_TRUE(update(kCmdEditCut).enabled);
    ASSERT_TRUE(mainFrame.OnCmdMsg(kCmdEditCut, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "ab");
    EXPECT_TRUE(update(kCmdEditUndo).enabled);
    ASSERT_TRUE(mainFrame.OnCmdMsg(kCmdEditUndo, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(shown(view().engine().records()), kPageText);

    ASSERT_TRUE(mainFrame.OnCmdMsg(kCmdColorDefault + int{kColorCharKind}, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(host.palette.mode, kColorCharKind);
    EXPECT_EQ(update(kCmdColorDefault + int{kColorCharKind}).checked, 1);
    EXPECT_EQ(update(kCmdColorDefault).checked, 0);
    host.busy = 4;
    EXPECT_FALSE(update(kCmdColorDefault).enabled);
}

TEST_F(TextWindowTest, ToolbarButtonsFollowOnIdleAndUnderTheBusyMode) {
    QAction* colours = button(kCmdColorMenu);
    QAction* search = button(32934);
    ASSERT_NE(colours, nullptr);
    ASSERT_NE(search, nullptr);
    updateIdleCommands();
    EXPECT_TRUE(colours->isEnabled());
    EXPECT_FALSE(search->isEnabled());  // web search is not built
    beginCommandsBusy();
    EXPECT_FALSE(colours->isEnabled());
    endCommandsBusy();
    EXPECT_TRUE(colours->isEnabled());
}

// The font button and the virtual keyboard button, as the engine modes
// leave them: the keyboard button comes with the first multilingual mode
// and stays.
TEST_F(TextWindowTest, FontAndKeyboardButtonsFollowTheEngineMode) {
    struct Row {
        const char* name;
        int engine;
        bool loaded;
        bool keyboard;
        bool multilingualFont;
    } const rows[] = {
        {"Japanese", 0, false, false, false},
        {"European with the library's font", 1, true, true, true},
        {"European without the library's font entry", 1, false, true, false},
        {"Asian", 2, true, true, true},
        {"back to Japanese keeps the keyboard button", 0, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.engine = row.engine;
        host.loaded = row.loaded;
        panel().SetToolBarForEngine(row.engine);
        EXPECT_EQ(button(kCmdVirtualKeyboard)->isVisible(), row.keyboard);
        EXPECT_EQ(button(kCmdMultilingualFont)->isVisible(), row.multilingualFont);
        EXPECT_EQ(button(kCmdDisplayFont)->isVisible(), !row.multilingualFont);
    }
}

TEST_F(TextWindowTest, FontCommandsSetThePagesDisplayFont) {
    const DisplayFont before = view().TextFont();
    // Japanese mode: the display font, started from the page's own.
    host.chosen = DisplayFont{"DejaVu Serif", 20, 0, 700, true};
    ASSERT_TRUE(mainFrame.OnCmdMsg(kCmdDisplayFont, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(host.dialogStarts.size(), 1u);
    EXPECT_EQ(host.dialogStarts[0].face, before.face);
    DisplayFont now = view().TextFont();
    EXPECT_EQ(now.face, "DejaVu Serif");
    EXPECT_EQ(now.pointSize, 20);
    EXPECT_EQ(now.weight, 700);
    EXPECT_TRUE(now.italic);
    EXPECT_EQ(doc.header().font1Height, -20 * 96 / 72);
    EXPECT_EQ(view().viewport()->font().family().toStdString(), "DejaVu Serif");

    // European mode: the same button gives the result font of the library,
    // started from the library's font at the page's size; Cancel keeps all.
    host.engine = 1;
    host.libraryFont = DisplayFont{"Century", 9, 0, 400, false};
    host.chosen.reset();
    ASSERT_TRUE(mainFrame.OnCmdMsg(kCmdDisplayFont, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(host.dialogStarts.size(), 2u);
    EXPECT_EQ(host.dialogStarts[1].face, "Century");
    EXPECT_EQ(host.dialogStarts[1].pointSize, 20);
    EXPECT_EQ(view().TextFont().face, "DejaVu Serif");
}

TEST_F(TextWindowTest, KeyboardButtonHandsTheTextFontToTheLibrary) {
    host.engine = 1;
    host.loaded = true;
    panel().SetToolBarForEngine(1);
    // A Shift-JIS page has no use for the keyboard's European letters.
    view().SetTextFont(DisplayFont{"DejaVu Sans", 12, 128, 400, false});
    updateIdleCommands();
    EXPECT_FALSE(button(kCmdVirtualKeyboard)->isEnabled());
    view().SetTextFont(DisplayFont{"DejaVu Sans", 12, 0, 400, false});
    updateIdleCommands();
    EXPECT_TRUE(button(kCmdVirtualKeyboard)->isEnabled());
    button(kCmdVirtualKeyboard)->trigger();
    EXPECT_EQ(host.keyboards, 1);
    ASSERT_EQ(host.fontsGiven.size(), 1u);
    EXPECT_EQ(host.fontsGiven[0].face, "DejaVu Sans");
    EXPECT_EQ(host.fontsGiven[0].charset, 0);
    // Not in the Asian mode, nor while busy.
    host.engine = 2;
    updateIdleCommands();
    EXPECT_FALSE(button(kCmdVirtualKeyboard)->isEnabled());
}

// The program opens the text window while it recognises, that is busy: the
// buttons it had then come back as their update handlers say.
TEST_F(TextViewTest, AWindowOpenedWhileBusyShowsItsButtonsRightAfterwards) {
    textView.reset();
    // A replace list with a pair: its button has work to do.
    host.listPath = folder.file("replace.lst");
    std::ofstream(host.listPath, std::ios::binary) << "a\tb\r\n";
    CMDIFrameWnd mainFrame;
    ASSERT_TRUE(mainFrame.LoadFrame(0));
    beginCommandsBusy();
    auto* child = new CChildFrameText(doc, textPages, host);
    ASSERT_TRUE(child->Create("テキスト", &mainFrame));
    mainFrame.mainWindow()->show();
    QApplication::processEvents();
    endCommandsBusy();
    // A selection, which the web search and the selection's buttons need.
    child->view()->SelectAll();
    updateIdleCommands();
    for (QAction* action : child->panel()->textBar()->actions()) {
        const int id = static_cast<int>(commandIdOf(action));
        // Buttons of another engine mode are not on the bar.
        if (id == 0 || !action->isVisible()) continue;
        SCOPED_TRACE(id);
        // The zoom buttons wait for the layout display; the window shows the plain one.
        const bool layoutOnly = id == kCmdTextScaleSetting || id == kCmdTextScaleStep;
        EXPECT_EQ(action->isEnabled(), child->panel()->HandlesCommand(id) && !layoutOnly);
    }
    child->DestroyWindow();
    // The window's widgets go now, while the document they point to is
    // still there, not in a later test's event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The editing acceptance cases: keys and commands in, text and caret out.
struct EditCase {
    const char* name;  // a test name
    std::function<void(TextViewTest&)> steps;
    std::string expected;
    std::vector<unsigned> warnings;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

const EditCase kEditCases[] = {
    // Typing two characters is one undo step
    {"TypingThenUndoRemovesBoth",
     [](TextViewTest& t) {
         t.caretAt(1);
         QTest::keyClicks(t.textView.get(), "zy");
         EXPECT_EQ(t.text().substr(0, 4), "azyb");
         t.textView->Undo();
     },
     kPageText, {}},
    // Redo types them again
    {"RedoTypesAgain",
     [](TextViewTest& t) {
         t.caretAt(1);
         QTest::keyClicks(t.textView.get(), "zy");
         t.textView->Undo();
         t.textView->Undo();
     },
     "azyb cd\n|にほん\n|日本\n|#x\n|#ef\n|#", {}},
    // Three deletes are undone by one undo
    {"ThreeDeletesOneUndo",
     [](TextViewTest& t) {
         t.caretAt(0);
         t.key(Qt::Key_Delete), t.key(Qt::Key_Delete), t.key(Qt::Key_Delete);
         EXPECT_EQ(t.text().substr(0, 2), "cd");
         t.key(Qt::Key_Z, Qt::ControlModifier);
     },
     kPageText, {}},
    // A caret move between deletes makes the last run the undo step
    {"CaretMoveSplitsDeleteRuns",
     [](TextViewTest& t) {
         t.caretAt(0);
         t.key(Qt::Key_Delete);
         t.key(Qt::Key_Right);
         t.key(Qt::Key_Delete), t.key(Qt::Key_Delete);
         t.textView->Undo();
     },
     "b cd\n|にほん\n|日本\n|#x\n|#ef\n|#", {}},
    // Delete on a mixed selection keeps the marks in order, caret after them
    {"MixedDeleteKeepsMarks",
     [](TextViewTest& t) {
         const int start = t.indexOf("日本") + 1;
         const int end = t.indexOf("ef") + 1;
         t.textView->engine().select(start, end, start);
         t.key(Qt::Key_Delete);
         EXPECT_EQ(t.state().caret, start + 4);  // | # | #
     },
     "ab cd\n|にほん\n|日|#|#f\n|#", {}},
    // The mixed delete is undone whole
    {"MixedDeleteUndone",
     [](TextViewTest& t) {
         const int start = t.indexOf("日本") + 1;
         t.textView->engine().select(start, t.indexOf("ef") + 1, start);
         t.key(Qt::Key_Delete);
         t.textView->Undo();
     },
     kPageText, {}},
    // Delete on marks only changes nothing
    {"DeleteOnMarksOnly",
     [](TextViewTest& t) {
         const int areaEnd = t.indexOf("#x");
         t.textView->engine().select(areaEnd - 1, areaEnd + 1, areaEnd - 1);  // | #
         t.key(Qt::Key_Delete);
     },
     kPageText, {}},
    // Backspace after a line mark deletes the character before it
    {"BackspaceOverLineMark",
     [](TextViewTest& t) {
         t.caretAt(t.indexOf("にほん"));
         t.key(Qt::Key_Backspace);
     },
     "ab cd|にほん\n|日本\n|#x\n|#ef\n|#", {}},
    // Cutting marks only does nothing
    {"CutMarksOnly",
     [](TextViewTest& t) {
         const int areaEnd = t.indexOf("#x");
         t.textView->engine().select(areaEnd - 1, areaEnd + 1, areaEnd - 1);
         t.textView->Cut();
     },
     kPageText, {}},
    // Cut and paste move text, paste is one undo step
    {"CutThenPasteUndone",
     [](TextViewTest& t) {
         t.textView->engine().select(0, 2, 0);
         t.key(Qt::Key_X, Qt::ControlModifier);
         t.caretAt(t.indexOf("x"));
         t.key(Qt::Key_V, Qt::ControlModifier);
         EXPECT_EQ(t.text(), " cd\n|にほん\n|日本\n|#abx\n|#ef\n|#");
         t.textView->Undo();
     },
     " cd\n|にほん\n|日本\n|#x\n|#ef\n|#", {}},
    // A paste of 20,002 characters is refused
    {"PasteTooLong",
     [](TextViewTest& t) {
         QApplication::clipboard()->setText(QString(20002, QChar(u'q')));
         t.caretAt(0);
         t.textView->Paste();
     },
     kPageText, {kMsgClipboardTooLarge}},
    // An empty clipboard text is refused
    {"PasteEmpty",
     [](TextViewTest& t) {
         QApplication::clipboard()->setText(QString());
         t.textView->Paste();
     },
     kPageText, {kMsgClipboardTooLarge}},
    // A paste that passes the page's capacity is refused
    {"PastePastCapacity",
     [](TextViewTest& t) {
         const int room = kMaxRecordsAfterInsert - t.textView->engine().recordCount();
         QApplication::clipboard()->setText(QString(room + 1, QChar(u'q')));
         t.caretAt(0);
         t.textView->Paste();
     },
     kPageText, {kMsgCannotInsert}},
    // A paste that just fits is taken
    {"PasteJustFits",
     [](TextViewTest& t) {
         const int room = kMaxRecordsAfterInsert - t.textView->engine().recordCount();
         QApplication::clipboard()->setText(QString(room, QChar(u'q')));
         t.caretAt(t.textView->engine().recordCount() - 1);
         t.textView->Paste();
         EXPECT_EQ(t.textView->engine().recordCount(), kMaxRecordsAfterInsert);
         t.textView->Undo();
     },
     kPageText, {}},
    // Japanese text from the input method
    {"InputMethodResult",
     [](TextViewTest& t) {
         t.caretAt(0);
         QInputMethodEvent event;
         event.setCommitString(QString::fromUtf8("漢字"));
         QApplication::sendEvent(t.textView.get(), &event);
         EXPECT_EQ(t.textView->engine().records()[0].charSize, 10);
         EXPECT_EQ(t.textView->engine().records()[0].rectIndex, 0);
     },
     std::string("漢字") + kPageText, {}},
    // Japanese copied from the page pastes back with the same codes
    {"CopyPasteKeepsJapanese",
     [](TextViewTest& t) {
         const int start = t.indexOf("にほん");
         t.textView->engine().select(start, start + 3, start);
         t.key(Qt::Key_C, Qt::ControlModifier);
         EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "にほん");
         t.caretAt(0);
         t.key(Qt::Key_V, Qt::ControlModifier);
     },
     std::string("にほん") + kPageText, {}},
    // Enter types a line feed
    {"EnterTypesLineFeed",
     [](TextViewTest& t) {
         t.caretAt(2);
         t.key(Qt::Key_Return);
     },
     "ab\n cd\n|にほん\n|日本\n|#x\n|#ef\n|#", {}},
};

class EditCases : public TextViewTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditCases, GiveTheirText) {
    const EditCase& c = GetParam();
    c.steps(*this);
    EXPECT_EQ(text(), c.expected);
    EXPECT_EQ(host.warnings, c.warnings);
    const auto& records = textView->engine().records();
    EXPECT_FALSE(isMark(records[state().caret])) << "caret before a mark at " << state().caret;
}

INSTANTIATE_TEST_SUITE_P(Table, EditCases, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// ---- Candidates ----

std::string sjis(const char* utf8) { return win::utf8ToSjis(utf8); }

class CandidateTest : public TextViewTest {
public:
    TextRect boxOf(int index) const {
        const TextChar& r = textView->engine().records()[static_cast<std::size_t>(index)];
        return doc.charRects()[static_cast<std::size_t>(r.rectIndex)];
    }
};

bool sameBox(const TextRect& a, const TextRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(CandidateTest, AChosenCandidateReplacesTheCharacterKeepsItsBoxAndUndoes) {
    const int at = indexOf("日本");
    const TextRect box = boxOf(at);
    const int rectIndex = textView->engine().records()[static_cast<std::size_t>(at)].rectIndex;
    host.candidateTexts = {sjis("目"), sjis("曰"), sjis("日")};
    caretAt(at);
    answerMenuWith(textView.get(), Qt::Key_1);
    ASSERT_EQ(textView->ShowCandidateMenu(), 1);
    EXPECT_EQ(text(), "ab cd\n|にほん\n|目本\n|#x\n|#ef\n|#");
    ASSERT_EQ(host.readAreas.size(), 1U);
    EXPECT_TRUE(sameBox(host.readAreas[0], box));
    EXPECT_EQ(host.readPages[0], pageId);
    const TextChar& replaced = textView->engine().records()[static_cast<std::size_t>(at)];
    EXPECT_EQ(replaced.rectIndex, rectIndex);
    EXPECT_EQ(replaced.charSize, kInsertedCharSize);
    EXPECT_EQ(textView->GetUndoKind(), kUndoKeepMarks);
    EXPECT_TRUE(doc.IsModified());
    textView->Undo();
    EXPECT_EQ(text(), kPageText);
}

TEST_F(CandidateTest, AThreeCharacterCandidateDividesTheBoxIntoThreeEqualWidths) {
    const int at = indexOf("日本");
    const TextRect box = boxOf(at);
    host.candidateTexts = {sjis("abc")};
    caretAt(at);
    ASSERT_EQ(textView->RecognizeCandidates().size(), 1U);
    ASSERT_TRUE(textView->ChooseCandidate(0));
    EXPECT_EQ(text(), "ab cd\n|にほん\n|abc本\n|#x\n|#ef\n|#");
    const int w = (box.right - box.left + 1) / 3;
    for (int k = 0; k < 3; ++k) {
        const TextRect piece = boxOf(at + k);
        EXPECT_TRUE(sameBox(piece, {box.left + k * w, box.top, box.left + (k + 1) * w, box.bottom})) << k;
    }
}

TEST_F(CandidateTest, ATwoCharacterSelectionBecomesOneCharacterOverBothBoxes) {
    const int at = indexOf("日本");
    const TextRect first = boxOf(at);
    const TextRect second = boxOf(at + 1);
    host.candidateTexts = {sjis("旦")};
    textView->engine().select(at, at + 2, at);
    ASSERT_EQ(textView->RecognizeCandidates().size(), 1U);
    EXPECT_TRUE(sameBox(host.readAreas.back(), {first.left, std::min(first.top, second.top), second.right,
                                                std::max(first.bottom, second.bottom)}));
    ASSERT_TRUE(textView->ChooseCandidate(0));
    EXPECT_EQ(text(), "ab cd\n|にほん\n|旦\n|#x\n|#ef\n|#");
    EXPECT_TRUE(sameBox(boxOf(at), host.readAreas.back()));
}

TEST_F(CandidateTest, SelectionsOverLineMarksAndCharactersWithoutBoxes) {
    host.candidateTexts = {sjis("目")};
    int start = 0;
    int length = 0;
    const int at = indexOf("日本");
    // Ending on the line's mark (its line feed deleted first): the mark is left out.
    caretAt(at + 2);
    textView->DeleteKey();
    ASSERT_EQ(text(), "ab cd\n|にほん\n|日本|#x\n|#ef\n|#");
    textView->engine().select(at, at + 3, at);
    ASSERT_TRUE(textView->CandidateRange(start, length));
    EXPECT_EQ(start, at);
    EXPECT_EQ(length, 2);
    // Crossing a line mark: no menu, nothing read.
    textView->engine().select(at - 2, at + 1, at - 2);
    EXPECT_FALSE(textView->CandidateRange(start, length));
    EXPECT_EQ(textView->ShowCandidateMenu(), 0);
    EXPECT_TRUE(host.readAreas.empty());
    // A line feed is no character.
    caretAt(indexOf("x") + 1);
    EXPECT_EQ(textView->ShowCandidateMenu(), 0);
    // Without candidates no menu opens.
    host.candidateTexts.clear();
    caretAt(at);
    EXPECT_EQ(textView->ShowCandidateMenu(), 0);
    EXPECT_EQ(text(), "ab cd\n|にほん\n|日本|#x\n|#ef\n|#");
}

TEST_F(CandidateTest, TheAsianModeTakesOneDoubleByteCode) {
    host.engine = 2;
    host.candidateTexts = {sjis("目曰")};
    caretAt(indexOf("日本"));
    textView->RecognizeCandidates();
    ASSERT_TRUE(textView->ChooseCandidate(0));
    EXPECT_EQ(text(), "ab cd\n|にほん\n|目本\n|#x\n|#ef\n|#");
}

TEST_F(CandidateTest, CtrlWithTheKeypadTakesThatCandidate) {
    host.candidateTexts = {sjis("目"), sjis("曰")};
    caretAt(indexOf("日本"));
    key(Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier);  // beyond the two: ignored
    EXPECT_EQ(text(), kPageText);
    key(Qt::Key_2, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(text(), "ab cd\n|にほん\n|曰本\n|#x\n|#ef\n|#");
}

TEST_F(CandidateTest, LearningReplacesTheCharacterOnlyWhenRegistered) {
    const int at = indexOf("日本");
    caretAt(at);
    EXPECT_FALSE(textView->OnCandidateCommand(kCmdLearnCharacter));  // cancelled
    EXPECT_EQ(text(), kPageText);
    host.learnedAs = sjis("目");
    EXPECT_TRUE(textView->OnCandidateCommand(kCmdLearnCharacter));
    EXPECT_EQ(text(), "ab cd\n|にほん\n|目本\n|#x\n|#ef\n|#");
    ASSERT_EQ(host.learnedAreas.size(), 2U);
    EXPECT_TRUE(sameBox(host.learnedAreas[1], boxOf(at)));
}

// A candidate chosen while chosen candidates are learned: which choices are
// offered to the registration first, and what a refusal leaves.
struct ChosenLearningCase {
    const char* name;
    int engine;
    bool learnChosen;
    bool twoSelected;     // 日本 selected instead of the caret on 日
    const char* chosen;   // the second candidate (UTF-8)
    const char* registers;  // what the registration answers (UTF-8); empty: refused or cancelled
    const char* expected;   // the page text after the choice
    const char* offered;    // the character offered to the registration; null: none
};

class ChosenLearningTest : public CandidateTest, public ::testing::WithParamInterface<ChosenLearningCase> {};

TEST_P(ChosenLearningTest, OnlyARegisteredChoiceReplacesTheCharacter) {
    const ChosenLearningCase& c = GetParam();
    const int at = indexOf("日本");
    const TextRect box = boxOf(at);
    host.engine = c.engine;
    host.learnChosen = c.learnChosen;
    host.learnedAs = sjis(c.registers);
    host.candidateTexts = {sjis("目"), sjis(c.chosen)};
    if (c.twoSelected)
        textView->engine().select(at, at + 2, at);
    else
        caretAt(at);
    ASSERT_EQ(textView->RecognizeCandidates().size(), 2U);
    EXPECT_EQ(textView->ChooseCandidate(1), std::string(c.expected) != kPageText);
    EXPECT_EQ(text(), c.expected);
    if (c.offered == nullptr) {
        EXPECT_TRUE(host.learnedAreas.empty());
        return;
    }
    ASSERT_EQ(host.learnedAreas.size(), 1U);
    EXPECT_TRUE(sameBox(host.learnedAreas[0], box));
    EXPECT_EQ(host.learnedFrom[0], LearnSource::kChosenCandidate);
    EXPECT_EQ(host.suggested[0], sjis(c.offered));
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, ChosenLearningTest,
    ::testing::Values(
        ChosenLearningCase{"LearningOff", 0, false, false, "曰", "", "ab cd\n|にほん\n|曰本\n|#x\n|#ef\n|#", nullptr},
        ChosenLearningCase{"Registered", 0, true, false, "曰", "曰", "ab cd\n|にほん\n|曰本\n|#x\n|#ef\n|#", "曰"},
        ChosenLearningCase{"Refused", 0, true, false, "曰", "", kPageText, "曰"},
        ChosenLearningCase{"MultilingualEngine", 1, true, false, "曰", "", kPageText, "曰"},
        ChosenLearningCase{"FirstCharacterOffered", 0, true, false, "旦那", "旦",
                           "ab cd\n|にほん\n|旦那本\n|#x\n|#ef\n|#", "旦"},
        ChosenLearningCase{"SelectionNotLearned", 0, true, true, "曰", "", "ab cd\n|にほん\n|曰\n|#x\n|#ef\n|#", nullptr},
        ChosenLearningCase{"AsianEngineNotLearned", 2, true, false, "曰", "", "ab cd\n|にほん\n|曰本\n|#x\n|#ef\n|#",
                           nullptr}),
    [](const ::testing::TestParamInfo<ChosenLearningCase>& info) { return std::string(info.param.name); });

TEST_F(CandidateTest, ADividedCharacterBecomesItsPiecesWithTheirBoxes) {
    const int at = indexOf("日本");
    const TextRect box = boxOf(at);
    caretAt(at);
    EXPECT_FALSE(textView->OnCandidateCommand(kCmdDivideCharacter));  // cancelled
    const TextRect left{box.left, box.top, box.left + 12, box.bottom};
    const TextRect right{box.left + 14, box.top, box.right, box.bottom};
    host.pieces = {{sjis("口"), left}, {"", {}}, {sjis("一"), right}};
    ASSERT_TRUE(textView->OnCandidateCommand(kCmdDivideCharacter));
    EXPECT_EQ(text(), "ab cd\n|にほん\n|口一本\n|#x\n|#ef\n|#");
    EXPECT_TRUE(sameBox(boxOf(at), left));
    EXPECT_TRUE(sameBox(boxOf(at + 1), right));
    EXPECT_FALSE(host.dividedVertically);
    textView->Undo();
    EXPECT_EQ(text(), kPageText);
}

TEST(CandidateLabels, FollowTheCharacterClass) {
    const std::pair<const char*, const char*> cases[] = {
        {"１", "全数"}, {"Ａ", "全英"}, {"ａ", "全英"}, {"、", "全記"}, {"カ", "全ｶﾅ"}, {"日", "全"},
        {"あ", "全"},   {"A", "半英"},  {"7", "半数"},  {"ｶ", "半"},    {"-", "半記"},
    };
    for (const auto& [character, label] : cases)
        EXPECT_STREQ(CandidateClassLabel(win::utf8ToSjis(character)), label) << character;
}


// ---- Text analysis ----

// A page of a Japanese area with the misreadings 人ロ (for 人口) and the
// unknown word 檸檬 running over a line end, and an English area with two
// misspellings.
class TextAnalysisTest : public SavedPagesTest {
public:
    TextAnalysisTest()
        : words(dir.filePath("Udic").toStdString(), dir.filePath("UserEdic.dic").toStdString(),
                dir.filePath("pdic").toStdString(), dir.filePath("engdic.dic").toStdString()) {
        Fld* list = fields.list();
        fields.add(list, 'd', 100, 100, 900, 300);
        fields.add(list, 'd', 100, 400, 900, 500);
        ResultBuilder r;
        r.line("この檸", 120, 110, 30);
        r.line("檬の香りが人ロに満ちた", 120, 150, 30);
        r.areaEnd(1);
        r.line("teh quick brwn fox", 120, 410, 30);
        r.areaEnd(2);
        addPageWithResult("analysis.png", r, list);
        view = std::make_unique<COcrTxView>(doc, textPages, host);
        view->resize(400, 300);
        view->show();
        QApplication::processEvents();
    }
    // The marked characters, words apart by "/".
    std::string marked() const {
        std::vector<TextChar> run;
        std::string out;
        const auto& records = view->engine().records();
        for (std::size_t i = 0; i < records.size(); ++i) {
            const TextChar& r = records[i];
            const bool mark = isControlCode(r, kTextLineBoundary) || isControlCode(r, kTextAreaEnd);
            if (mark) continue;  // a word runs on over a line end
            if ((r.markByte & 0x0F) == 1) {
                run.push_back(r);
            } else if (!run.empty()) {
                out += (out.empty() ? "" : "/") + shown(run);
                run.clear();
            }
        }
        return out;
    }
    // Registered as the word dialog does: into the list, then compiled for
    // the analyser.
    void registerEnglish(const char* word) {
        ASSERT_EQ(words.addEnglish(word), recognition::WordResult::kDone);
        ASSERT_EQ(recognition::CompileEnglishWords(words), recognition::CompileResult::kBuilt);
    }
    int mark(recognition::AnalysisLanguage language, AnalysisRange range = AnalysisRange::kWhole) {
        auto analyser = recognition::TextAnalyser::Open(language, words);
        EXPECT_NE(analyser, nullptr);
        return analyser ? view->MarkDoubtfulWords(*analyser, range, u"。") : -2;
    }

    QTemporaryDir dir;
    recognition::UserWordDictionary words;
    RecordingHost host;
    std::unique_ptr<COcrTxView> view;
};

TEST_F(TextAnalysisTest, JapaneseMarksUnknownWordsAndLookalikesUntilTheUserKnowsThem) {
    EXPECT_EQ(mark(recognition::AnalysisLanguage::kJapanese), 2);
    // The word over the line end is marked whole; the English area's Latin
    // words are no Japanese misreadings.
    EXPECT_EQ(marked(), "檸檬/ロ");
    // The line and area marks keep their direction byte.
    for (const TextChar& r : view->engine().records())
        if (isControlCode(r, kTextLineBoundary) || isControlCode(r, kTextAreaEnd)) EXPECT_NE(r.markByte, 1);

    recognition::JapaneseWord lemon;
    lemon.word = u"檸檬";
    lemon.reading = u"れもん";
    ASSERT_EQ(words.addJapanese(lemon), recognition::WordResult::kDone);
    ASSERT_EQ(recognition::CompileJapaneseWords(words), recognition::CompileResult::kBuilt);
    EXPECT_EQ(mark(recognition::AnalysisLanguage::kJapanese), 1);
    EXPECT_EQ(marked(), "ロ");
}

TEST_F(TextAnalysisTest, EnglishMarksMisspellingsAndTakesTheUsersWords) {
    EXPECT_EQ(mark(recognition::AnalysisLanguage::kEnglish), 2);
    EXPECT_EQ(marked(), "teh/brwn");
    registerEnglish("brwn");
    EXPECT_EQ(mark(recognition::AnalysisLanguage::kEnglish), 1);
    EXPECT_EQ(marked(), "teh");
}

TEST_F(TextAnalysisTest, RangesMarkOnlyTheirPartAndClearItsOldMarks) {
    // The selection: the second line alone (人ロ, the second half of 檸檬).
    const int second = 4;  // after この檸 and its line mark
    const int secondLength = 11;
    view->engine().select(second, second + secondLength, second + secondLength);
    EXPECT_EQ(mark(recognition::AnalysisLanguage::kJapanese, AnalysisRange::kSelection), 2);
    EXPECT_EQ(marked(), "檬/ロ");
    // Without a selection there is nothing to analyse.
    view->engine().setCaret(0);
    EXPECT_EQ(mark(recognition::AnalysisLanguage::kJapanese, AnalysisRange::kSelection), -1);
    // From the caret in the English area: the Japanese marks stay, the
    // English ones come.
    const int english = static_cast<int>(QString::fromStdString("この檸|檬の香りが人ロに満ちた|#").size());
    view->engine().setCaret(english);
    EXPECT_EQ(mark(recognition::AnalysisLanguage::kEnglish, AnalysisRange::kFromCaret), 2);
    EXPECT_EQ(marked(), "檬/ロ/teh/brwn");
    // The whole text again: old marks of the range are cleared first.
    registerEnglish("teh");
    registerEnglish("brwn");
    EXPECT_EQ(mark(recognition::AnalysisLanguage::kEnglish), 0);
    EXPECT_EQ(marked(), "");
}

// ---- Web search ----

// Keeps the addresses handed to the desktop's URL service instead of
// opening them: the service's double, not the code's.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    std::vector<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

// The bytes of a percent-encoded text read back as EUC-JP by iconv.
std::string eucJpByIconv(const QByteArray& encoded) {
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("EUC-JP"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8")});
    EXPECT_TRUE(iconv.waitForStarted());
    iconv.write(QByteArray::fromPercentEncoding(encoded));
    iconv.closeWriteChannel();
    EXPECT_TRUE(iconv.waitForFinished(60000));
    return iconv.readAllStandardOutput().toStdString();
}

TEST_F(TextWindowTest, WebSearchHandsTheSelectionEncodedToTheDesktop) {
    // "a&b #c" typed and "かな" committed by the input method after "ab cd".
    view().engine().setCaret(0);
    QTest::keyClicks(&view(), "a&b #c");
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("かな"));
    QApplication::sendEvent(&view(), &commit);
    ASSERT_EQ(shown(view().engine().records()).substr(0, std::string("a&b #cかなab").size()), "a&b #cかなab");
    view().engine().select(0, 8, 8);
    UrlRecorder recorder;
    host.engineNumber = 3;  // UTF-8
    updateIdleCommands();
    ASSERT_TRUE(button(kCmdWebSearch)->isEnabled());
    button(kCmdWebSearch)->trigger();
    host.engineNumber = 0;  // full-width EUC-JP
    button(kCmdWebSearch)->trigger();
    ASSERT_EQ(recorder.urls.size(), 2u);
    EXPECT_TRUE(host.errors.empty());

    const QByteArray google = recorder.urls[0].toEncoded();
    const QByteArray googleKey = "q=";
    ASSERT_TRUE(google.startsWith("http://")) << google.toStdString();
    const QByteArray query = google.mid(google.indexOf(googleKey) + googleKey.size());
    // Nothing of the text stands bare: it cannot end the query or start a fragment.
    EXPECT_EQ(query.indexOf('&'), -1) << google.toStdString();
    EXPECT_EQ(query.indexOf('#'), -1);
    EXPECT_EQ(query.indexOf(' '), -1);
    EXPECT_FALSE(recorder.urls[0].hasFragment());
    EXPECT_EQ(QUrl::fromPercentEncoding(query).toStdString(), "a&b #cかな");

    const QByteArray yahoo = recorder.urls[1].toEncoded();
    const QByteArray yahooQuery = yahoo.mid(yahoo.indexOf("p=") + 2);
    EXPECT_EQ(yahooQuery.indexOf('&'), -1) << yahoo.toStdString();
    EXPECT_EQ(yahooQuery.indexOf(' '), -1);
    EXPECT_EQ(eucJpByIconv(yahooQuery), "ａ＆ｂ ＃ｃかな");
}

TEST_F(TextWindowTest, WebSearchRefusesLongSelectionsAndNamesFailures) {
    view().engine().setCaret(0);
    QTest::keyClicks(&view(), QString(76, QLatin1Char('x')));
    UrlRecorder recorder;
    view().engine().select(0, 76, 76);
    panel().OnCommand(kCmdWebSearch);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "選択された文字数が多すぎます。\n75文字以下にしてください。");
    // 75 records are searched.
    view().engine().select(0, 75, 75);
    panel().OnCommand(kCmdWebSearch);
    EXPECT_EQ(recorder.urls.size(), 1u);
    // A service number the settings cannot hold.
    host.engineNumber = 9;
    panel().OnCommand(kCmdWebSearch);
    ASSERT_EQ(host.errors.size(), 2u);
    EXPECT_EQ(host.errors[1], "Web検索は失敗しました");
}

// Runs act on the next modal dialog once it is up (it runs its own loop,
// so the call that opens it returns only afterwards).
void whenDialogUp(std::function<void(QDialog&)> act) {
    constexpr int kPollMs = 10;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start(kPollMs);
}

// The keyword dialog's controls by their ids.
struct KeywordDialogControls {
    explicit KeywordDialogControls(QDialog& dialog)
        : list(dialog.findChild<QListWidget*>(QStringLiteral("1788"))),
          search(dialog.findChild<QPushButton*>(QStringLiteral("1789"))),
          tickAll(dialog.findChild<QPushButton*>(QStringLiteral("1790"))),
          untickAll(dialog.findChild<QPushButton*>(QStringLiteral("1791"))),
          ownWords(dialog.findChild<QLineEdit*>(QStringLiteral("1792"))) {}
    bool complete() const { return list && search && tickAll && untickAll && ownWords; }
    std::vector<std::string> ticked() const {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked) out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    QListWidget* list;
    QPushButton* search;
    QPushButton* tickAll;
    QPushButton* untickAll;
    QLineEdit* ownWords;
};

// Runs act on the keyword dialog once it is up, with its controls.
void whenKeywordDialogUp(std::function<void(QDialog&, KeywordDialogControls&)> act) {
    whenDialogUp([act](QDialog& shown) {
        KeywordDialogControls controls(shown);
        if (!controls.complete()) {
            ADD_FAILURE() << "the dialog's controls";
            shown.reject();
            return;
        }
        act(shown, controls);
    });
}

// The dialog ticks the best five keywords (all of fewer), searches the
// ticked ones with the user's own words after them, and allows no search
// with nothing to search; it stays open until closed.
TEST(KeywordWebSearchDialog, TicksTheBestFiveAndSearchesWhatIsKept) {
    const struct {
        const char* name;
        std::vector<std::u16string> keywords;
        std::vector<std::string> tickedAtFirst;
    } rows[] = {
        {"three: all ticked", {u"東京", u"大学", u"研究"}, {"東京", "大学", "研究"}},
        {"eight: the first five",
         {u"一", u"二", u"三", u"四", u"五", u"六", u"七", u"八"},
         {"一", "二", "三", "四", "五"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::u16string> queries;
        CKeywordWebSearch dialog(row.keywords, [&queries](const std::u16string& q) { queries.push_back(q); });
        std::vector<std::string> tickedAtFirst;
        bool searchDisabledWhenEmpty = false;
        whenKeywordDialogUp([&](QDialog& shown, KeywordDialogControls& controls) {
            tickedAtFirst = controls.ticked();
            controls.search->click();
            controls.untickAll->click();
            searchDisabledWhenEmpty = !controls.search->isEnabled();
            QTest::keyClicks(controls.ownWords, QStringLiteral("  own word "));
            controls.search->click();  // the own words alone
            controls.tickAll->click();
            controls.search->click();  // every keyword, then the own words
            for (QPushButton* button : shown.findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("閉じる")) button->click();
        });
        dialog.DoModal();
        EXPECT_EQ(tickedAtFirst, row.tickedAtFirst);
        EXPECT_TRUE(searchDisabledWhenEmpty);
        std::u16string first, all;
        for (std::size_t i = 0; i < row.keywords.size(); ++i) {
            if (i < row.tickedAtFirst.size()) first += row.keywords[i] + u" ";
            all += row.keywords[i] + u" ";
        }
        first.pop_back();
        ASSERT_EQ(queries.size(), 3u);
        EXPECT_EQ(queries[0], first);
        EXPECT_EQ(queries[1], u"  own word") << "only the end is trimmed";
        EXPECT_EQ(queries[2], all + u"  own word");
    }
}

// "キーワードWeb検索" on the shown page: the keywords of its text, the most
// frequent first, searched with the chosen service; a page without text
// says so and opens nothing.
TEST_F(TextWindowTest, KeywordWebSearchOffersThePagesKeywords) {
    view().engine().setCaret(0);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("東京大学の研究所で東京大学の学生が研究所の図書館へ行く。"));
    QApplication::sendEvent(&view(), &commit);
    UrlRecorder recorder;
    host.engineNumber = 3;  // UTF-8
    updateIdleCommands();
    ASSERT_TRUE(button(kCmdKeywordWebSearch)->isEnabled());
    std::vector<std::string> offered;
    whenKeywordDialogUp([&](QDialog& shown, KeywordDialogControls& controls) {
        for (int i = 0; i < controls.list->count(); ++i) offered.push_back(controls.list->item(i)->text().toStdString());
        controls.search->click();
        shown.reject();
    });
    button(kCmdKeywordWebSearch)->trigger();
    ASSERT_GE(offered.size(), 2u);
    EXPECT_EQ(offered[0], "東京大学") << "twice on the page";
    EXPECT_EQ(offered[1], "研究所");
    ASSERT_EQ(recorder.urls.size(), 1u);
    const QByteArray url = recorder.urls[0].toEncoded();
    const QByteArray query = QByteArray::fromPercentEncoding(url.mid(url.indexOf("q=") + 2));
    EXPECT_TRUE(query.startsWith("東京大学 研究所")) << query.toStdString();
    EXPECT_TRUE(host.errors.empty());

    // The page closed without saving: the view holds its end record alone.
    host.answer = CloseAnswer::kNo;
    child->childWindow()->close();
    QApplication::processEvents();
    ASSERT_EQ(view().engine().recordCount(), 1);
    panel().OnCommand(kCmdKeywordWebSearch);
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(host.notes[0], "認識結果に日本語認識文字が含まれていません。\nキーワードWeb検索は日本語認識文字のみ有効です。");
    EXPECT_EQ(recorder.urls.size(), 1u);
}

struct UrlCase {
    const char* name;
    std::u16string text;
    int engine;
    SearchTextKind kind;
    const char* query;  // after the service's query key
};

TEST(WebSearchUrl, EncodesAsEachServiceReadsIt) {
    const UrlCase cases[] = {
        // Letters and digits full-width in EUC-JP; the space escaped, not bare.
        {"yahoo full-width", u"abc 123", 0, SearchTextKind::kJapanesePage, "%A3%E1%A3%E2%A3%E3%20%A3%B1%A3%B2%A3%B3"},
        {"google utf-8", u"abc", 3, SearchTextKind::kJapanesePage, "%61%62%63"},
        // Half-width kana with a voiced mark become one full-width letter.
        {"goo half-width kana", u"ｶﾞｯ", 1, SearchTextKind::kJapanesePage, "%A5%AC%A5%C3"},
        {"goo unicode", u"a", 1, SearchTextKind::kUnicode, "%61%00"},
        {"infoseek utf-8", u"日&", 2, SearchTextKind::kJapanesePage, "%E6%97%A5%26"},
        // A character outside the BMP goes as proper UTF-8.
        {"google supplementary", u"𠮷", 3, SearchTextKind::kUnicode, "%F0%A0%AE%B7"},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = WebSearchUrl(c.text, c.engine, c.kind);
        ASSERT_GE(url.size(), std::string(c.query).size());
        EXPECT_EQ(url.substr(url.size() - std::string(c.query).size()), c.query) << url;
        EXPECT_EQ(url.rfind("http://", 0), 0u);
    }
    EXPECT_EQ(WebSearchUrl(u"abc", 4, SearchTextKind::kJapanesePage), "");
    EXPECT_EQ(WebSearchUrl(u"abc", -1, SearchTextKind::kUnicode), "");
}

}  // namespace
}  // namespace varnel::text

namespace varnel::text {
namespace {

bool sameRecords(const std::vector<TextChar>& a, const std::vector<TextChar>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TextChar)) == 0;
}

CellText cellsOfUtf8(const char* utf8) { return CellsFromSjis(win::utf8ToSjis(utf8)); }


TEST_F(TextViewTest, ReplaceAllIsUndoneInOneStepToTheSameRecordsAndRedone) {
    const std::vector<TextChar> before = textView->engine().records();
    TextSearchState search;
    search.search = CellsFromSjis(std::string("\n\x01", 2));  // a line feed and the line mark after it
    search.replace = cellsOfUtf8("／");
    ASSERT_EQ(textView->ReplaceAll(search, {}), 5);
    EXPECT_EQ(text(), "ab cd／にほん／日本／#x／#ef／#");
    const std::vector<TextChar> after = textView->engine().records();
    EXPECT_TRUE(doc.IsModified());
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(sameRecords(textView->engine().records(), before));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(sameRecords(textView->engine().records(), after));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), kPageText);
}

TEST_F(TextViewTest, AReplaceAllPastTheRecordLimitLeavesThePageAsItWas) {
    const std::vector<TextChar> before = textView->engine().records();
    TextSearchState search;
    search.search = cellsOfUtf8("a");
    search.replace = CellText(kMaxSearchCells, SearchCell{0, 'z'});
    // 150 records for each "a": the page passes 20,001 records.
    std::vector<TextChar>& records = doc.editableRecords();
    TextChar a{};
    a.codeByte = 'a';
    records.insert(records.begin(), 140, a);
    textView->ResetDisplay();
    const std::vector<TextChar> grown = textView->engine().records();
    EXPECT_EQ(textView->ReplaceAll(search, {}), -1);
    EXPECT_TRUE(sameRecords(textView->engine().records(), grown));
    EXPECT_NE(std::find(host.warnings.begin(), host.warnings.end(), kMsgCannotInsert), host.warnings.end());
}

TEST_F(TextViewTest, FindSelectsMatchesPassesTheSelectedOneAndReplacesOnlyTheSearchText) {
    TextSearchState search;
    search.search = cellsOfUtf8("本");
    search.replace = cellsOfUtf8("ほん");
    ASSERT_TRUE(textView->FindFrom(search, {}, false));
    EXPECT_EQ(state().selStart, 13);
    EXPECT_EQ(state().selEnd, 14);
    EXPECT_FALSE(textView->FindFrom(search, {}, false));  // the selected match is passed, no second one
    EXPECT_TRUE(textView->FindFrom(search, {}, true));   // from the start again
    EXPECT_EQ(textView->ReplaceFound(search), 1);
    EXPECT_EQ(text(), "ab cd\n|にほん\n|日ほん\n|#x\n|#ef\n|#");
    // Without the search text selected nothing is replaced.
    EXPECT_EQ(textView->ReplaceFound(search), 0);
    search.searchDown = false;
    search.search = cellsOfUtf8("ほん");
    ASSERT_TRUE(textView->FindFrom(search, {}, true));  // from the end backwards: the last one
    EXPECT_EQ(state().selStart, 13);
    ASSERT_TRUE(textView->FindFrom(search, {}, false));  // and on to the one before
    EXPECT_EQ(state().selStart, 8);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), kPageText);
}

// The multilingual engines' pages hold their own code page's bytes: the
// find dialog in those modes is the Unicode one, and what is typed into it
// finds and replaces the page's characters.
// Typed characters beyond ASCII reach a widget as key events with text only.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

struct ForeignPage {
    const char* language;
    int charset;
    const char16_t* line;  // put before the fixture's text
    const char16_t* search;
    const char16_t* replacement;
    const char16_t* replaced;  // the line after replace all
};
constexpr ForeignPage kForeignPages[] = {
    {"European", 0, u"café Café caf", u"é", u"e", u"cafe Cafe caf"},
    {"Chinese", 134, u"中文和中文", u"中文", u"汉语", u"汉语和汉语"},
    {"Korean", 129, u"한국어 책, 한국어", u"한국어", u"말", u"말 책, 말"},
};

class UnicodeFindTest : public TextWindowTest, public ::testing::WithParamInterface<ForeignPage> {
public:
    // The page's text in the language's code page before the fixture's.
    void showForeignPage() {
        const ForeignPage& page = GetParam();
        host.engine = page.charset == 0 ? 1 : 2;
        // The page's font, as recognition in that language names it.
        document::TextPageFont& font = doc.editableHeader().fonts[0];
        std::strcpy(font.face, "Noto Sans CJK SC");
        font.charset = static_cast<std::int16_t>(page.charset);
        std::vector<TextChar> line;
        document::WideToTextRecords(page.line, line, page.charset);
        std::vector<TextChar>& records = doc.editableRecords();
        records.insert(records.begin(), line.begin(), line.end());
        lineLength = static_cast<int>(line.size());
        view().ResetDisplay();
    }
    std::u16string foreignLine() const {
        std::u16string wide;
        document::ConvertBlockToWide(child->view()->engine().records(), 0, lineLength - 1, wide, GetParam().charset);
        return wide.substr(0, std::u16string(GetParam().replaced).size());
    }
    CSearchRepDlg& openDialog() {
        panel().OnCommand(kCmdFindReplace);
        CSearchRepDlg* dialog = panel().searchDialog();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    template <class Widget>
    Widget* control(CSearchRepDlg& dialog, int id) {
        return dialog.findChild<Widget*>(QString::number(id));
    }
    int lineLength = 0;
};

TEST_P(UnicodeFindTest, TypedTextIsFoundAndReplacedInThePagesCodePage) {
    showForeignPage();
    CSearchRepDlg& dialog = openDialog();
    EXPECT_EQ(dialog.templateId(), CSearchRepDlg::kUnicodeTemplate);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("検索・置換"));
    // No list mode in this form, and the case box hidden.
    dialog.show();
    EXPECT_FALSE(control<QPushButton>(dialog, CSearchRepDlg::kListModeButton)->isVisible());
    EXPECT_FALSE(control<QCheckBox>(dialog, CSearchRepDlg::kMatchCaseCheck)->isVisible());
    auto* search = control<QComboBox>(dialog, CSearchRepDlg::kSearchCombo);
    auto* replacement = control<QComboBox>(dialog, CSearchRepDlg::kReplaceCombo);
    typeText(search->lineEdit(), QString::fromStdU16String(GetParam().search));
    typeText(replacement->lineEdit(), QString::fromStdU16String(GetParam().replacement));
    EXPECT_EQ(panel().searchState().search.size(), std::u16string(GetParam().search).size());

    // Find next selects the first match at the start of the page.
    view().engine().setCaret(0);
    QTest::mouseClick(control<QPushButton>(dialog, CSearchRepDlg::kFindNextButton), Qt::LeftButton);
    ASSERT_TRUE(view().engine().hasSelection());
    std::u16string found;
    document::ConvertBlockToWide(view().engine().records(), view().engine().state().selStart,
                                 view().engine().state().selEnd - 1, found, GetParam().charset);
    EXPECT_EQ(found, GetParam().search);

    QTest::mouseClick(control<QPushButton>(dialog, CSearchRepDlg::kReplaceAllButton), Qt::LeftButton);
    EXPECT_EQ(foreignLine(), GetParam().replaced);

    // Closing keeps the typed texts in the Unicode histories only.
    QTest::mouseClick(control<QPushButton>(dialog, IDCANCEL), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel().searchDialog(), nullptr);
    ASSERT_FALSE(host.histories[2].empty());
    EXPECT_EQ(QString::fromStdString(host.histories[2][0]).toStdU16String(), GetParam().search);
    EXPECT_TRUE(host.histories[0].empty());
}

TEST_P(UnicodeFindTest, TheSelectionGoesIntoTheSearchBoxInUnicode) {
    showForeignPage();
    const std::u16string line = GetParam().line;
    const int at = static_cast<int>(line.find(GetParam().search));
    const int end = at + static_cast<int>(std::u16string(GetParam().search).size());
    view().engine().select(at, end, end);
    CSearchRepDlg& dialog = openDialog();
    EXPECT_EQ(control<QComboBox>(dialog, CSearchRepDlg::kSearchCombo)->currentText().toStdU16String(),
              GetParam().search);
}

void PrintTo(const ForeignPage& page, std::ostream* out) { *out << page.language; }

INSTANTIATE_TEST_SUITE_P(Languages, UnicodeFindTest, ::testing::ValuesIn(kForeignPages),
                         [](const auto& info) { return std::string(info.param.language); });

// The boxes shown since the hook was set.
std::vector<std::string> shownBoxes;
struct BoxRecorder {
    BoxRecorder() {
        shownBoxes.clear();
        win::setMessageBoxHook([](const char*, const char* text, UINT) {
            shownBoxes.emplace_back(text);
            return true;
        });
    }
    ~BoxRecorder() { win::setMessageBoxHook(nullptr); }
};

// ---- Areas in the code pages of their languages ----

// A page whose areas keep the code pages of the languages they were read
// in: Japanese (the page's own), English in the Western code page (its
// curly quotes, apostrophe and accented letters one byte each, placed like
// any character, so that only the area's language names the code page),
// Korean and simplified Chinese.
constexpr std::int16_t kEnglishLanguage = 1, kKoreanLanguage = 2003, kChineseLanguage = 2001;
const std::u16string kAreaTexts[] = {u"東京の研究所", u"“Café” l’été", u"한국어 문장 한국어", u"简体中文字"};

class AreaCodePagesTest : public TextWindowTest {
public:
    AreaCodePagesTest() {
        const std::int16_t languages[] = {0, kEnglishLanguage, kKoreanLanguage, kChineseLanguage};
        const char* codePages[] = {"CP932", "CP1252", "CP949", "CP936"};
        Fld* list = fields.list();
        ResultBuilder r;
        for (int i = 0; i < 4; ++i) {
            fields.add(list, 'd', 100, 100 + 100 * i, 900, 160 + 100 * i).attr.language = languages[i];
            r.lineIn(codePages[i], QString::fromStdU16String(kAreaTexts[i]).toStdString(), 110, 110 + 100 * i, 40);
            r.areaEnd(i + 1);
        }
        addPageWithResult("areas.tif", r, list);
    }
    // The page's text as the window copies it.
    std::u16string pageText() {
        view().engine().setCaret(0);
        return view().GetTextOrSelection();
    }
    // The record of the first occurrence of part in the area (from 0): one
    // record a character, each area followed by its line mark and its end.
    static int recordOf(int area, const std::u16string& part) {
        int first = 0;
        for (int i = 0; i < area; ++i) first += static_cast<int>(kAreaTexts[i].size()) + 2;
        return first + static_cast<int>(kAreaTexts[area].find(part));
    }
    void select(int area, const std::u16string& part) {
        const int at = recordOf(area, part);
        view().engine().select(at, at + static_cast<int>(part.size()), at + static_cast<int>(part.size()));
    }
};

TEST_F(AreaCodePagesTest, TheWindowShowsEachAreaInItsCodePage) {
    EXPECT_EQ(pageText(), kAreaTexts[0] + kAreaTexts[1] + kAreaTexts[2] + kAreaTexts[3]);
}

// Typed text is found in the code page of each area, whatever the form of
// the dialog: the match is selected as typed and replace all writes the
// replacement in that code page.
class AreaFindTest : public AreaCodePagesTest, public ::testing::WithParamInterface<int> {};

TEST_P(AreaFindTest, TypedTextIsFoundAndReplacedInTheCodePageOfEachArea) {
    BoxRecorder boxes;
    host.engine = GetParam();
    panel().OnCommand(kCmdFindReplace);
    CSearchRepDlg* dialog = panel().searchDialog();
    ASSERT_NE(dialog, nullptr);
    auto* search = dialog->findChild<QComboBox*>(QString::number(CSearchRepDlg::kSearchCombo));
    auto* replacement = dialog->findChild<QComboBox*>(QString::number(CSearchRepDlg::kReplaceCombo));
    const struct {
        const char16_t* search;
        const char16_t* replacement;
        const char16_t* areaAfter;
    } rows[] = {
        {u"“Café”", u"«Cafe»", u"«Cafe» l’été"},
        {u"l’été", u"l'ete", u"«Cafe» l'ete"},
        {u"한국어", u"말", u"말 문장 말"},
        {u"中文", u"汉语", u"简体汉语字"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.search).toStdString());
        search->lineEdit()->clear();
        typeText(search->lineEdit(), QString::fromUtf16(row.search));
        replacement->lineEdit()->clear();
        typeText(replacement->lineEdit(), QString::fromUtf16(row.replacement));
        view().engine().setCaret(0);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(CSearchRepDlg::kFindNextButton)),
                          Qt::LeftButton);
        ASSERT_TRUE(view().engine().hasSelection()) << (shownBoxes.empty() ? "" : shownBoxes.back());
        EXPECT_EQ(view().GetTextOrSelection(), row.search);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(CSearchRepDlg::kReplaceAllButton)),
                          Qt::LeftButton);
        const std::u16string after = pageText();
        EXPECT_NE(after.find(row.areaAfter), std::u16string::npos) << QString::fromStdU16String(after).toStdString();
        EXPECT_EQ(after.find(row.search), std::u16string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(EngineModes, AreaFindTest,
                         ::testing::Values(kJapaneseEngineMode, kMultilingualEngineMode, kAsianEngineMode),
                         [](const auto& info) {
                             return std::string(info.param == kJapaneseEngineMode       ? "Japanese"
                                                : info.param == kMultilingualEngineMode ? "Multilingual"
                                                                                        : "Asian");
                         });

TEST_F(AreaCodePagesTest, TheSelectionGoesIntoTheUnicodeDialogInItsAreasCodePage) {
    host.engine = kMultilingualEngineMode;
    for (const auto& [area, part] : {std::pair{1, std::u16string(u"“Café”")}, std::pair{2, std::u16string(u"한국어")},
                                     std::pair{3, std::u16string(u"简体")}}) {
        select(area, part);
        panel().OnCommand(kCmdFindReplace);
        CSearchRepDlg* dialog = panel().searchDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->templateId(), CSearchRepDlg::kUnicodeTemplate);
        EXPECT_EQ(dialog->findChild<QComboBox*>(QString::number(CSearchRepDlg::kSearchCombo))->currentText(),
                  QString::fromStdU16String(part));
    }
}

// The keywords of the page come from its text with each area in its own
// code page: no keyword is made of another code page's bytes.
TEST_F(AreaCodePagesTest, KeywordsAreTakenFromEachAreaInItsCodePage) {
    EXPECT_EQ(view().TextAsLines(), kAreaTexts[0] + u"\r\n" + kAreaTexts[1] + u"\r\n" + kAreaTexts[2] + u"\r\n" +
                                        kAreaTexts[3] + u"\r\n");
    UrlRecorder recorder;
    std::vector<std::u16string> offered;
    whenKeywordDialogUp([&](QDialog& shown, KeywordDialogControls& controls) {
        for (int i = 0; i < controls.list->count(); ++i)
            offered.push_back(controls.list->item(i)->text().toStdU16String());
        shown.reject();
    });
    panel().OnCommand(kCmdKeywordWebSearch);
    ASSERT_FALSE(offered.empty());
    for (const std::u16string& keyword : offered) {
        const bool inAnArea = std::any_of(std::begin(kAreaTexts), std::end(kAreaTexts), [&](const std::u16string& t) {
            return t.find(keyword) != std::u16string::npos;
        });
        EXPECT_TRUE(inAnArea) << QString::fromStdU16String(keyword).toStdString();
    }
}

// The web search of the Asian mode hands on the selection in its area's
// code page.
TEST_F(AreaCodePagesTest, TheAsianWebSearchHandsOnTheSelectionInItsAreasCodePage) {
    host.engine = kAsianEngineMode;
    host.engineNumber = 3;  // UTF-8
    UrlRecorder recorder;
    for (const auto& [area, part] : {std::pair{2, std::u16string(u"한국어")}, std::pair{3, std::u16string(u"中文")},
                                     std::pair{1, std::u16string(u"l’été")}}) {
        select(area, part);
        panel().OnCommand(kCmdWebSearch);
        ASSERT_FALSE(recorder.urls.empty());
        const QByteArray url = recorder.urls.back().toEncoded();
        EXPECT_EQ(QUrl::fromPercentEncoding(url.mid(url.indexOf("q=") + 2)), QString::fromStdU16String(part));
    }
    EXPECT_TRUE(host.errors.empty());
}

// "Add the selection to the replace list" with no find dialog open: the
// pair is in the list file as soon as OK is pressed, and the window's list
// is read again; a listed search text never gets the dialog.
TEST_F(TextWindowTest, AddingTheSelectionToTheReplaceListWritesThePairAtOnce) {
    BoxRecorder recorder;
    QTemporaryDir folder;
    host.listPath = folder.filePath(QStringLiteral("replace.lst")).toStdString();
    view().engine().select(0, 2, 2);  // "ab"
    ASSERT_TRUE(panel().OnUpdateCommand(kCmdAddToReplaceList).enabled);
    bool shown = false;
    whenDialogUp([&shown](QDialog& dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("置換リストに追加"));
        auto* search = dialog.findChild<QComboBox*>(QStringLiteral("21311"));
        auto* replacement = dialog.findChild<QComboBox*>(QStringLiteral("21312"));
        EXPECT_EQ(search->currentText(), QStringLiteral("ab"));
        // The replacement box is the dialog's focus.
        EXPECT_TRUE(dialog.focusWidget() == replacement || dialog.focusWidget() == replacement->lineEdit());
        typeText(replacement->lineEdit(), QString::fromUtf8("ＡＢ"));
        QTest::keyClick(replacement->lineEdit(), Qt::Key_Return);
    });
    panel().OnCommand(kCmdAddToReplaceList);
    ASSERT_TRUE(shown);
    std::ifstream in(host.listPath, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(win::sjisToUtf8(file), "ab\tＡＢ\r\n");
    ASSERT_EQ(panel().replaceList().size(), 1u);
    EXPECT_EQ(host.histories[1].at(0), "ＡＢ");

    // The same search text again: the message, no dialog.
    shown = false;
    panel().OnCommand(kCmdAddToReplaceList);
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0], "検索文字列は既に登録されています。");
    // 76 characters are too many.
    std::vector<TextChar>& records = doc.editableRecords();
    TextChar x{};
    x.codeByte = 'x';
    records.insert(records.begin(), 80, x);
    view().ResetDisplay();
    view().engine().select(0, 76, 76);
    panel().OnCommand(kCmdAddToReplaceList);
    ASSERT_EQ(shownBoxes.size(), 2u);
    EXPECT_EQ(shownBoxes[1], "選択された文字数が多すぎます。\n75文字以下にしてください。");
}

// Rows of the find dialog's replace list dragged to another place: the
// window's list takes the new order and the dialog saves it on closing.
TEST_F(TextWindowTest, DraggedReplaceListRowsChangeTheOrderAndAreSaved) {
    BoxRecorder recorder;
    QTemporaryDir folder;
    host.listPath = folder.filePath(QStringLiteral("order.lst")).toStdString();
    std::ofstream(host.listPath, std::ios::binary) << "a\t1\r\nb\t2\r\nc\t3\r\n";
    panel().OnCommand(kCmdFindReplace);
    CSearchRepDlg* dialog = panel().searchDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->ToggleListMode();
    auto* list = dialog->findChild<QTableWidget*>(QString::number(CSearchRepDlg::kListView));
    ASSERT_EQ(list->rowCount(), 3);
    // "c" dropped onto the top of "a".
    list->selectRow(2);
    std::unique_ptr<QMimeData> rows(list->model()->mimeData(list->selectionModel()->selectedIndexes()));
    const QRect first = list->visualRect(list->model()->index(0, 0));
    const QPoint at(first.center().x(), first.top() + 1);
    QDragEnterEvent enter(at, Qt::MoveAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("c"));
    EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral("a"));
    EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("3"));
    ASSERT_EQ(panel().replaceList().size(), 3u);
    EXPECT_EQ(panel().replaceList()[0].search, CellsFromSjis("c"));
    EXPECT_TRUE(dialog->listModified());
    // Closing saves the changed order (the question answered Yes).
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(IDCANCEL)), Qt::LeftButton);
    std::ifstream in(host.listPath, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "c\t3\r\na\t1\r\nb\t2\r\n");
}

// Several rows dragged at once keep their order at the drop place: onto a
// row's upper half they go before it, onto its lower half after it, and
// onto the empty space below the rows at the end.
TEST_F(TextWindowTest, SeveralDraggedReplaceListRowsKeepTheirOrderAtTheDropPlace) {
    BoxRecorder recorder;
    struct Row {
        std::vector<int> dragged;
        int onto;         // the row under the pointer; -1 below the last row
        bool lowerHalf;
        const char* order;
    };
    const Row rows[] = {
        // Each row starts from the order the one before left ("abcde" first).
        {{0, 2, 4}, 3, false, "baced"},  // non-adjacent rows before a row between them
        {{0, 1}, 4, true, "cedba"},      // after the last row
        {{1, 3}, -1, false, "cdaeb"},    // below the rows: the end
        {{3}, 0, false, "ecdab"},        // one row to the top
    };
    QTemporaryDir folder;
    host.listPath = folder.filePath(QStringLiteral("order.lst")).toStdString();
    std::ofstream(host.listPath, std::ios::binary) << "a\t1\r\nb\t2\r\nc\t3\r\nd\t4\r\ne\t5\r\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.order);
        panel().OnCommand(kCmdFindReplace);
        CSearchRepDlg* dialog = panel().searchDialog();
        ASSERT_NE(dialog, nullptr);
        if (!dialog->findChild<QTableWidget*>(QString::number(CSearchRepDlg::kListView))->isVisible())
            dialog->ToggleListMode();
        auto* list = dialog->findChild<QTableWidget*>(QString::number(CSearchRepDlg::kListView));
        ASSERT_EQ(list->rowCount(), 5);
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->clearSelection();
        for (int dragged : row.dragged) list->selectRow(dragged);
        std::unique_ptr<QMimeData> data(list->model()->mimeData(list->selectionModel()->selectedIndexes()));
        QPoint at;
        if (row.onto < 0) {
            const QRect last = list->visualRect(list->model()->index(4, 0));
            at = QPoint(last.center().x(), last.bottom() + 8);
            ASSERT_LT(at.y(), list->viewport()->height()) << "room below the rows";
        } else {
            const QRect target = list->visualRect(list->model()->index(row.onto, 0));
            at = QPoint(target.center().x(), row.lowerHalf ? target.bottom() - 1 : target.top() + 1);
        }
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &drop);
        std::string order, numbers;
        for (int i = 0; i < list->rowCount(); ++i) {
            order += list->item(i, 0)->text().toStdString();
            numbers += list->item(i, 1)->text().toStdString();
        }
        EXPECT_EQ(order, row.order);
        // Each replacement stays with its search text.
        for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(numbers[i] - '1', order[i] - 'a');
        EXPECT_EQ(list->selectionModel()->selectedRows().size(), row.dragged.size()) << "the moved rows stay selected";
        // Closed (the question of saving answered Yes) before the next row.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(IDCANCEL)), Qt::LeftButton);
    }
    std::ifstream in(host.listPath, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "e\t5\r\nc\t3\r\nd\t4\r\na\t1\r\nb\t2\r\n");
}

// Changing the engine mode changes the dialog's form: the open Japanese
// dialog is ended (its histories kept) and the Unicode one takes its place.
TEST_F(TextWindowTest, TheFindDialogFollowsTheEngineMode) {
    panel().OnCommand(kCmdFindReplace);
    CSearchRepDlg* japanese = panel().searchDialog();
    ASSERT_NE(japanese, nullptr);
    EXPECT_EQ(japanese->templateId(), CSearchRepDlg::kJapaneseTemplate);
    auto* search = japanese->findChild<QComboBox*>(QString::number(CSearchRepDlg::kSearchCombo));
    typeText(search->lineEdit(), QString::fromUtf8("日本"));
    QTest::mouseClick(japanese->findChild<QPushButton*>(QString::number(CSearchRepDlg::kFindNextButton)),
                      Qt::LeftButton);
    host.engine = 1;
    panel().OnCommand(kCmdFindReplace);
    ASSERT_NE(panel().searchDialog(), nullptr);
    EXPECT_EQ(panel().searchDialog()->templateId(), CSearchRepDlg::kUnicodeTemplate);
    ASSERT_FALSE(host.histories[0].empty());
    EXPECT_EQ(host.histories[0][0], "日本");
}

}  // namespace
}  // namespace varnel::text

namespace varnel::text {
namespace {

// A page printed into a PDF file: the pdftotext command reads its text back,
// the title first; a text longer than a sheet goes on to a second one.
TEST_F(TextViewTest, APrintedPageReadsBackWithPdftotextAndContinuesOnANewSheet) {
    const auto print = [this](const std::string& pdf, const std::vector<TextChar>& records) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        QPainter painter(&printer);
        // A Japanese page's character sets.
        document::TextPageHeader header{};
        header.fonts[0].charset = header.fonts[1].charset = document::kCharsetJapanese;
        PrintPlainText(painter, printer, "テキスト - fixture.png", records,
                       document::ReadStoredCharacters(header, records, {}, {}), QFont("DejaVu Sans", 12));
    };
    const std::string pdf = out("printed.pdf");
    std::filesystem::create_directories(std::filesystem::path(pdf).parent_path());
    print(pdf, textView->engine().records());
    int status = 0;
    // The font's ligatures and radical glyphs read back as their
    // compatibility characters: compared in their normal form.
    const std::string text = QString::fromStdString(run("pdftotext -enc UTF-8 -layout " + pdf + " -", status))
                                 .normalized(QString::NormalizationForm_KC)
                                 .toStdString();
    ASSERT_EQ(status, 0) << text;
    const std::vector<std::string> lines = {"テキスト - fixture.png", "ab cd", "にほん", "日本", "x", "ef"};
    std::size_t at = 0;
    for (const std::string& line : lines) {
        at = text.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " in\n" << text;
    }
    // Two hundred lines with a tab each: the tab prints as a space, and the
    // text goes on over further sheets.
    std::vector<TextChar> many;
    for (int i = 0; i < 200; ++i) {
        const std::string line = i == 0 ? "first\tline 123" : i == 199 ? "last\tline" : "middle\tline";
        for (const char c : line) many.push_back(TextChar{0, static_cast<std::uint8_t>(c), 0, 0, 0, 0, 0, 0, 0, 0});
        many.push_back(TextChar{0, kTextLineFeed, 0, 0, 0, 0, 0, 0, 0, 0});
    }
    const std::string longPdf = out("long.pdf");
    print(longPdf, many);
    const std::string longText = QString::fromStdString(run("pdftotext -enc UTF-8 " + longPdf + " -", status))
                                     .normalized(QString::NormalizationForm_KC)
                                     .toStdString();
    EXPECT_NE(longText.find("first line 123"), std::string::npos) << longText.substr(0, 300);
    EXPECT_NE(longText.find("last line"), std::string::npos);
    const std::string info = run("pdfinfo " + longPdf, status);
    EXPECT_EQ(info.find("Pages:          1\n"), std::string::npos) << info;
}

// The driver's registry values as a test sees them: a text, a number, or
// nothing when the value is not there.
std::optional<std::string> driverValue(const char* keyPath, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    char data[512] = {};
    DWORD size = sizeof data - 1;
    DWORD type = 0;
    const LSTATUS status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    if (type == REG_DWORD) return std::to_string(*reinterpret_cast<const std::uint32_t*>(data));
    return win::sjisToUtf8(data);
}

void setDriverNumber(const char* keyPath, const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// The page printed through the PDF printer driver: pdftotext reads its
// text, qpdf finds the file sound, the paper is the image's size (1000 x
// 800 pixels at 200 dpi: 360 x 288 points); afterwards the display, the
// page and every driver value are as before, a value missing before
// missing again. A file where the folder should be gets nothing written
// and loses nothing.
TEST_F(TextWindowTest, PrintsThroughThePdfPrinterAndPutsItsSettingsBack) {
    setDriverNumber(pdfprinter::kDriverDataKey, "MarginLeft", 7);
    setDriverNumber(pdfprinter::kDriverDataKey, "Resolution", 600);
    const std::string folder = out("driver");
    std::filesystem::create_directories(folder);
    document::PdfPrinterJob job{folder + "/頁 1.pdf", {{1, 1000, 800, 200}}, "題名", "", "著者", ""};
    ASSERT_EQ(view().displayMode(), kPlainDisplay);
    EXPECT_EQ(panel().PrintToPdfFactory(job), document::PdfPrinterResult::kPrinted);
    int status = 0;
    const std::string quoted = "'" + job.path + "'";
    // The layout display places each character in its box: read back
    // with the gaps between them left out.
    std::string text = run("pdftotext -enc UTF-8 " + quoted + " -", status);
    EXPECT_EQ(status, 0);
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    for (const char* expected : {"abcd", "にほん", "日本", "x", "ef"}) EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_NE(run("qpdf --check " + quoted + " 2>&1", status).find("No syntax or stream encoding errors"),
              std::string::npos);
    const std::string info = run("pdfinfo " + quoted, status);
    EXPECT_NE(info.find("360 x 288 pts"), std::string::npos) << info;
    EXPECT_EQ(view().displayMode(), kPlainDisplay);
    EXPECT_EQ(textPages.GetCurrentTextPage(), 1);
    EXPECT_EQ(driverValue(pdfprinter::kDriverDataKey, "MarginLeft"), "7");
    EXPECT_EQ(driverValue(pdfprinter::kDriverDataKey, "Resolution"), "600");
    EXPECT_EQ(driverValue(pdfprinter::kDriverDataKey, "MarginTop"), std::nullopt);
    EXPECT_EQ(driverValue(pdfprinter::kBaseKey, "AutoSaveDir"), std::nullopt);

    const std::string blocker = out("blocker");
    std::ofstream(blocker) << "kept";
    job.path = blocker + "/page.pdf";
    EXPECT_EQ(panel().PrintToPdfFactory(job), document::PdfPrinterResult::kCannotWrite);
    EXPECT_EQ(readText(blocker), "kept");
    EXPECT_EQ(driverValue(pdfprinter::kDriverDataKey, "MarginLeft"), "7");
    EXPECT_EQ(driverValue(pdfprinter::kBaseKey, "AutoSaveDir"), std::nullopt);
    EXPECT_EQ(view().displayMode(), kPlainDisplay);
}

}  // namespace
}  // namespace varnel::text

#include "text_view_test.moc"

namespace varnel::text {
namespace {

// The print choice lists the pages by their names and gives back the text
// page numbers of the ones chosen: all, the current one, or the ones
// checked in the list; the range without a page is refused, the focus on
// the list and the dialog still open.
TEST(TextPrintChoice, GivesTheChosenPagesTextNumbersAndRefusesAnEmptyRange) {
    const BoxRecorder boxes;
    const std::vector<PrintablePage> pages{{"a.png", 3}, {"b.png", 5}, {"c.png", 7}};
    struct Case {
        Qt::Key mnemonic;
        std::vector<int> chosen;
    };
    for (const Case& c : {Case{Qt::Key_A, {3, 5, 7}}, Case{Qt::Key_C, {5}}, Case{Qt::Key_R, {7}}}) {
        shownBoxes.clear();
        QWidget owner;
        owner.show();
        COcrTextPrint dialog("printer", pages, 5, &owner);
        dialog.setModal(true);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* list = dialog.findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(1)->text(), "b.png");
        QTest::keyClick(&dialog, c.mnemonic, Qt::AltModifier);
        // The mnemonic's button is clicked a moment after the key.
        QAbstractButton* chosen = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        ASSERT_NE(chosen, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chosen->isChecked(); }));
        if (c.mnemonic == Qt::Key_R) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->isEnabled(); }));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(shownBoxes, std::vector<std::string>{"印刷範囲が指定されていません。"});
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), 0);
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
            QTest::keyClick(list, Qt::Key_End);
            QTest::keyClick(list, Qt::Key_Space);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.chosenPages(), c.chosen);
        if (c.mnemonic != Qt::Key_R) EXPECT_TRUE(shownBoxes.empty());
    }
}

// The layout display's print scale: a page that fits the sheet (in whole
// millimetres, with room) at its real size, any other fitted to the sheet.
TEST(LayoutPrintScale, RealSizeWhenThePageFitsElseFitted) {
    struct Case {
        QSize image;
        int resolution;
        QSize sheetMm;
        QSize sheetPixels;
        int deviceDpi;
        double scale;
    };
    const Case cases[] = {
        // 152 × 101 mm on a 190 × 277 mm sheet at 1200 dpi: real size.
        {{1800, 1200}, 300, {190, 277}, {8976, 13087}, 1200, 4.0},
        // 304 × 203 mm: fitted to the sheet's width.
        {{1800, 1200}, 150, {190, 277}, {8976, 13087}, 1200, 8976.0 / 1800},
        // Exactly the sheet's width in whole millimetres: no room, fitted.
        {{2245, 1200}, 300, {190, 277}, {8976, 13087}, 1200, 8976.0 / 2245},
        // Too high for the sheet though narrow enough: fitted to its height.
        {{600, 4000}, 300, {190, 277}, {8976, 13087}, 1200, 13087.0 / 4000},
        // Under a millimetre wide but too high: fitted to the height.
        {{10, 4000}, 300, {190, 277}, {8976, 13087}, 1200, 13087.0 / 4000},
        // A tiny image: real size.
        {{10, 10}, 300, {190, 277}, {8976, 13087}, 1200, 4.0},
        // The resolution unknown: fitted.
        {{1800, 1200}, 0, {190, 277}, {8976, 13087}, 1200, 8976.0 / 1800},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LayoutPrintScale(c.image, c.resolution, c.sheetMm, c.sheetPixels, c.deviceDpi), c.scale)
            << c.image.width() << "x" << c.image.height() << " at " << c.resolution;
}

}  // namespace
}  // namespace varnel::text
