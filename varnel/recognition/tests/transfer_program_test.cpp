// The started program's one-touch transfers, chosen by the transfer menu's
// keys after the page was recognised by its key. The outside programs are
// recording stand-ins on PATH (scripts that note their arguments and keep a
// copy of the files handed to them); what was handed over is then read by
// the real LibreOffice, pdftotext and pdfimages. Without the programs every
// transfer names the one it needs and leaves the work folder and the
// clipboard as they were.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QString>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>

#include "app/office_paste.h"  // for OfficePipeName
#include "base/folders.h"  // for MakeWorkFilePath
#include "document/language/keywords.h"
#include "document/table_file.h"  // for LoadFltAreaRecords
#include "pdfprinter.h"  // for the driver's keys
#include "registry.h"
#include "recognition/tests/layout_page_checks.h"
#include "recognition/tests/office_session.h"
#include "recognition/tests/recording_programs.h"
#include "recognition/tests/sheet_controls.h"  // for visibleButton
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/page_list.h"  // for CWListCtrl
#include "ui/text/text_frame.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::runCommand;

// A transfer writing its file and starting the program on a loaded machine.
constexpr int kTransferWaitMs = 60000;

class ProgramTransfer : public LayoutPageProgram {
protected:
    void TearDown() override {
        if (!savedPath_.isEmpty()) qputenv("PATH", savedPath_);
        office_.stop();
        LayoutPageProgram::TearDown();
    }

    // A LibreOffice of the test's own, headless, with the user's profile of
    // this test, taking connections on the program's pipe, and the file
    // opened in it as the user's open document (with the sheet's cell
    // selected).
    void startOfficeWith(const std::string& document, const std::string& cell = "") {
        ASSERT_TRUE(office_.start(document, cell));
    }
    std::string officeCommand(const std::string& arguments) { return office_.command(arguments); }
    // The office's own text export of its open document of module.
    std::string officeText(const char* module, const std::string& out) { return office_.text(module, out); }

    // PATH holds only a folder of recording stand-ins of the named programs.
    void useStandIns(std::initializer_list<const char*> names) {
        bin_ = file("bin");
        testing::writeRecordingPrograms(bin_, names);
        if (savedPath_.isEmpty()) savedPath_ = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(bin_));
        // The transfer-mode question has a case of its own.
        frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 0);
    }
    std::vector<std::string> callOf(const char* name) { return testing::recordedCall(bin_, name, kTransferWaitMs); }
    std::string handed(const std::string& path) const { return bin_ + "/handed/" + fs::path(path).filename().string(); }
    std::string officeProfile() const { return "-env:UserInstallation=file://" + file("office") + "/profile"; }

    std::string bin_;
    QByteArray savedPath_;
    testing::OfficeSession office_;
};

std::vector<std::string> workFiles() {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(MakeWorkFilePath(""))) out.push_back(entry.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Word: the pages written as a document (flowing RTF, the transfer's text
// mode) that LibreOffice opens as a new one; its text and its picture come
// out of LibreOffice's PDF of it. PDF:
// the desktop's handler gets a PDF with the page's text. Mail: the
// composer gets the text, its first line as the subject.
TEST_F(ProgramTransfer, WordPdfAndMailGetThePage) {
    const std::u32string recognised = startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    QWidget* window = frame->widget();
    useStandIns({"soffice", "xdg-open", "xdg-email"});

    chooseByKeys(window, {Qt::Key_T, Qt::Key_W});
    const std::vector<std::string> word = callOf("soffice");
    ASSERT_EQ(word.size(), 2u);
    EXPECT_EQ(word[0], "-n") << "a new document made from the file";
    EXPECT_EQ(fs::path(word[1]).extension(), ".rtf") << "flowing RTF in the transfer's text mode";
    qputenv("PATH", savedPath_);
    const std::string office = file("office");
    runCommand("soffice " + officeProfile() + " --headless --convert-to pdf --outdir " + office + " '" +
               handed(word[1]) + "' 2>&1");
    const std::string wordPdf = office + "/" + fs::path(word[1]).stem().string() + ".pdf";
    ASSERT_TRUE(fs::exists(wordPdf));
    const std::string wordText = runCommand("pdftotext '" + wordPdf + "' -");
    EXPECT_EQ(missing(letters(wordText), recognised), 0) << wordText;
    const std::string images = runCommand("pdfimages -list '" + wordPdf + "' | tail -n +3 | wc -l");
    EXPECT_GE(std::atoi(images.c_str()), 1) << "the page's picture placed in the document";

    qputenv("PATH", QByteArray::fromStdString(bin_));
    chooseByKeys(window, {Qt::Key_T, Qt::Key_P});
    const std::vector<std::string> pdf = callOf("xdg-open");
    ASSERT_EQ(pdf.size(), 1u);
    EXPECT_EQ(fs::path(pdf[0]).extension(), ".pdf");
    qputenv("PATH", savedPath_);
    EXPECT_EQ(missing(letters(runCommand("pdftotext '" + handed(pdf[0]) + "' -")), recognised), 0);
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) window->grab().save(QString(dir) + "/transferred.png");

    // Ichitaro (no menu item: the transfer bar's command): an Ichitaro
    // document, a compound file holding the page's picture, to the
    // desktop's handler.
    qputenv("PATH", QByteArray::fromStdString(bin_));
    frame->SendMessage(WM_COMMAND, kCmdTransferTaro, 0);
    const std::vector<std::string> taro = callOf("xdg-open");
    ASSERT_EQ(taro.size(), 1u);
    EXPECT_EQ(fs::path(taro[0]).extension(), ".jtd");
    qputenv("PATH", savedPath_);
    EXPECT_EQ(runCommand("/usr/bin/python3 -c 'import olefile,sys; o = olefile.OleFileIO(sys.argv[1]); "
                         "print(o.exists(\"EmbedItems/Embedding 1/\\x03EmbeddedPress\"))' '" +
                         handed(taro[0]) + "'"),
              "True\n");

    qputenv("PATH", QByteArray::fromStdString(bin_));
    frame->SendMessage(WM_COMMAND, kCmdTransferMail, 0);
    const std::vector<std::string> mail = callOf("xdg-email");
    ASSERT_EQ(mail.size(), 5u);
    EXPECT_EQ(mail[0], "--utf8");
    EXPECT_EQ(mail[1], "--subject");
    EXPECT_EQ(mail[3], "--body");
    EXPECT_EQ(missing(letters(mail[4]), recognised), 0);
    EXPECT_EQ(mail[4].rfind(mail[2], 0), 0u) << "the subject is the body's first line";
    EXPECT_EQ(mail[2].find('\n'), std::string::npos);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The transfer menu's Excel item, chosen by keys: Alt+T, then E until the
// item (the menu has two items on E) is the active one, then Return.
void chooseExcelTransferByKeys(CMainFrame& frame) {
    QWidget* window = frame.widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_T, Qt::AltModifier);
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->isVisible();
    }, kMenuKeyWaitMs));
    QAction* item = menuAction(frame.mainWindow(), kCmdTransferExcel);
    ASSERT_NE(item, nullptr);
    for (int press = 0; press < 3 && menu->activeAction() != item; ++press) QTest::keyClick(menu, Qt::Key_E);
    ASSERT_EQ(menu->activeAction(), item);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kMenuKeyWaitMs));
}

// Excel: the page goes as a workbook keeping the layout, opened by
// LibreOffice as a new document. With the option "DDEOptExWithPict" off
// it holds no picture; on (its default), the page's figure stands on the
// sheet where it stands on the page, at its size (read from the package's
// drawing part), and LibreOffice's PDF of the workbook shows it.
TEST_F(ProgramTransfer, ExcelGetsTheFigureAsAPictureWhenAsked) {
    startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    useStandIns({"soffice"});
    const std::string places = "/usr/bin/python3 " + environment("VARNEL_SOURCE_DIR") +
                               "/varnel/recognition/tests/sheet_picture_places.py ";

    frame->settings().setIntValue("Settings", "DDEOptExWithPict", 0);
    chooseExcelTransferByKeys(*frame);
    std::vector<std::string> call = callOf("soffice");
    ASSERT_EQ(call.size(), 2u);
    EXPECT_EQ(call[0], "-n");
    EXPECT_EQ(fs::path(call[1]).extension(), ".xlsx") << "the layout kept";
    EXPECT_EQ(runCommand(places + "'" + handed(call[1]) + "' 2>&1"), "") << "no picture asked for";

    frame->settings().setIntValue("Settings", "DDEOptExWithPict", 1);
    chooseExcelTransferByKeys(*frame);
    call = callOf("soffice");
    ASSERT_EQ(call.size(), 2u);
    const std::string workbook = handed(call[1]);
    const std::string placed = runCommand(places + "'" + workbook + "' 2>&1");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(placed, m, std::regex(R"(picture xl/media/\S+\.jpe?g (\d+),(\d+) (\d+)x(\d+)\n)")))
        << placed;
    // The figure of the page, (140, 260)-(700, 700) at 300 dpi, in screen
    // pixels; its area as laid out may leave out a blank margin.
    constexpr double kScreenPerPage = 96.0 / 300.0;
    constexpr double kToleranceScreenPixels = 8;  // 25 page pixels, 2 mm
    EXPECT_NEAR(std::stoi(m[1]), 140 * kScreenPerPage, kToleranceScreenPixels) << placed;
    EXPECT_NEAR(std::stoi(m[2]), 260 * kScreenPerPage, kToleranceScreenPixels) << placed;
    EXPECT_NEAR(std::stoi(m[3]), 560 * kScreenPerPage, kToleranceScreenPixels) << placed;
    EXPECT_NEAR(std::stoi(m[4]), 440 * kScreenPerPage, kToleranceScreenPixels) << placed;

    qputenv("PATH", savedPath_);
    const std::string office = file("office");
    runCommand("soffice " + officeProfile() + " --headless --convert-to pdf --outdir " + office + " '" + workbook +
               "' 2>&1");
    const std::string pdf = office + "/" + fs::path(workbook).stem().string() + ".pdf";
    ASSERT_TRUE(fs::exists(pdf));
    const std::string images = runCommand("pdfimages -list '" + pdf + "' | tail -n +3 | wc -l");
    EXPECT_EQ(std::atoi(images.c_str()), 1) << "the figure printed with the sheet";
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
        runCommand("pdftoppm -r 40 -png -singlefile '" + pdf + "' '" + std::string(dir) + "/excel_transfer'");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The transfer-mode question before a Word transfer, answered by its
// buttons: "レイアウト転送(&L)" sends a .docx keeping the layout and asks
// again next time; Cancel sends nothing; "テキスト転送(&T)" with the box
// not to ask again ticked sends flowing RTF, and the next transfer goes
// without the question in that mode.
TEST_F(ProgramTransfer, TheModeQuestionChoosesHowWordGetsThePage) {
    startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    QWidget* window = frame->widget();
    useStandIns({"soffice"});
    frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 1);
    // Answers the question with the button of label, the box ticked or not.
    const auto answer = [&](const char* label, bool dontAskAgain) {
        auto asked = std::make_shared<bool>(false);
        whenModalUp([=](QWidget& modal) {
            *asked = modal.windowTitle() == QStringLiteral("Wordに転送");
            auto& dialog = static_cast<QDialog&>(modal);
            if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) modal.grab().save(QString(dir) + "/mode_question.png");
            if (dontAskAgain) dialog.findChild<QCheckBox*>(QStringLiteral("1912"))->setChecked(true);
            QAbstractButton* button = visibleButton(dialog, label);
            if (button == nullptr) {
                ADD_FAILURE() << label;
                dialog.reject();
                return;
            }
            button->click();
        });
        return asked;
    };

    auto asked = answer("レイアウト転送(&L)", false);
    chooseByKeys(window, {Qt::Key_T, Qt::Key_W});
    std::vector<std::string> call = callOf("soffice");
    EXPECT_TRUE(*asked);
    ASSERT_EQ(call.size(), 2u);
    EXPECT_EQ(fs::path(call[1]).extension(), ".docx") << "the layout kept";
    EXPECT_EQ(frame->settings().intValue("Settings", "ShowPopCmdDlg"), 1);

    const std::vector<std::string> before = workFiles();
    asked = answer("キャンセル", false);
    chooseByKeys(window, {Qt::Key_T, Qt::Key_W});
    EXPECT_TRUE(*asked);
    EXPECT_EQ(workFiles(), before) << "nothing written after Cancel";

    asked = answer("テキスト転送(&T)", true);
    chooseByKeys(window, {Qt::Key_T, Qt::Key_W});
    call = callOf("soffice");
    EXPECT_TRUE(*asked);
    ASSERT_EQ(call.size(), 2u);
    EXPECT_EQ(fs::path(call[1]).extension(), ".rtf") << "flowing text";
    EXPECT_EQ(frame->settings().intValue("Settings", "ShowPopCmdDlg"), 0);

    chooseByKeys(window, {Qt::Key_T, Qt::Key_W});
    call = callOf("soffice");
    ASSERT_EQ(call.size(), 2u);
    EXPECT_EQ(fs::path(call[1]).extension(), ".rtf") << "the chosen mode kept, not asked";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Selected text goes by the clipboard into the document the user has open
// in LibreOffice Writer, at its cursor, and no file is written: the
// office's own text export of that document holds the recognised text
// before the text it had.
TEST_F(ProgramTransfer, ASelectionIsPastedIntoTheOpenWriterDocument) {
    const std::u32string recognised = startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(window, nullptr);
    text::COcrTxView* view = window->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, kWindowWaitMs));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, kWindowWaitMs));
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(view->HasSelection());
    const std::string open = file("open.txt");
    std::ofstream(open) << "既存の段落\n";
    startOfficeWith(open);
    ASSERT_FALSE(HasFailure()) << "the office started";
    QGuiApplication::clipboard()->clear();
    const std::vector<std::string> before = workFiles();
    // The mode question offers text transfer alone for a selection.
    frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 1);
    bool layoutsGreyed = false;
    whenModalUp([&](QWidget& modal) {
        auto& dialog = static_cast<QDialog&>(modal);
        QAbstractButton* layout = visibleButton(dialog, "レイアウト転送(&L)");
        QAbstractButton* columns = visibleButton(dialog, "段組み転送(&D)");
        layoutsGreyed = layout != nullptr && columns != nullptr && !layout->isEnabled() && !columns->isEnabled();
        visibleButton(dialog, "テキスト転送(&T)")->click();
    });

    chooseByKeys(frame->widget(), {Qt::Key_T, Qt::Key_W});
    EXPECT_TRUE(layoutsGreyed);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(missing(letters(QGuiApplication::clipboard()->text().toStdString()), recognised), 0);
    const std::string text = officeText("writer", file("pasted.txt"));
    EXPECT_EQ(missing(letters(text), recognised), 0) << text;
    const std::size_t existing = text.find("既存の段落");
    ASSERT_NE(existing, std::string::npos) << text;
    EXPECT_GT(existing, text.size() / 2) << "pasted at the cursor, before the document's own text\n" << text;
    EXPECT_EQ(officeCommand("count"), "1\n") << "no new document";
    EXPECT_EQ(workFiles(), before) << "no transfer file written";
}

// Excel's text transfer of two recognised pages: with the current page
// alone chosen, its whole text goes by the clipboard into the sheet open in
// Calc from its active cell on, the selection made for it taken back and no
// file written; with every page chosen, both pages' text opens in Calc as
// delimited text.
TEST_F(ProgramTransfer, ExcelTextTransferPastesOnePageOrOpensEveryPage) {
    const std::string layout = layoutPage();
    ASSERT_FALSE(layout.empty());
    start({layout, testing::sharedPage("phototest.tif")}, false);
    recogniseAllByKey();
    ASSERT_TRUE(waitUntilDone(pageId(2)));
    const std::u32string first = letters(workspace->PageTextUtf8(pageId(1)));
    const std::u32string second = letters(workspace->PageTextUtf8(pageId(2)));
    ASSERT_GT(first.size(), 100u);
    ASSERT_GT(second.size(), 100u);
    // The first page alone selected in the page list, by End and Home there
    // (Home alone leaves the selection when the first page is current).
    QAbstractItemView* pageList = focusPageList(*workspace, kWindowWaitMs);
    ASSERT_NE(pageList, nullptr);
    QTest::keyClick(pageList, Qt::Key_End);
    QTest::keyClick(pageList, Qt::Key_Home);
    const std::vector<std::int16_t> firstOnly{static_cast<std::int16_t>(pageId(1))};
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pageList().selectedItemPages() == firstOnly; },
                                kWindowWaitMs));
    auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(window, nullptr);
    text::COcrTxView* view = window->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, kWindowWaitMs));
    // The page the text window shows is the one that goes.
    const std::u32string inView = letters(pageText(*view));
    const bool firstShown = missing(inView, first) < missing(inView, second);
    const std::u32string& shown = firstShown ? first : second;
    const std::u32string& other = firstShown ? second : first;
    const std::string sheet = file("open.csv");
    std::ofstream(sheet) << "kept,x\n";
    startOfficeWith(sheet, "B3");
    ASSERT_FALSE(HasFailure()) << "the office started";
    frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 0);
    chooseByKeys(frame->widget(), {Qt::Key_T, Qt::Key_N});  // "Excelレイアウト転送しない(&N)"
    frame->settings().setIntValue("Settings", "ShowTansPageSelection", 0);
    frame->settings().setIntValue("Settings", "TansPageMode", 0);  // the current page
    QGuiApplication::clipboard()->clear();
    const std::vector<std::string> before = workFiles();

    chooseExcelTransferByKeys(*frame);
    const std::u32string pasted = letters(QGuiApplication::clipboard()->text().toStdString());
    EXPECT_EQ(missing(pasted, shown), 0);
    EXPECT_GT(missing(pasted, other), static_cast<int>(other.size()) / 2) << "the other page not on the clipboard";
    EXPECT_FALSE(view->HasSelection()) << "the selection made for the transfer taken back";
    EXPECT_EQ(workFiles(), before) << "no transfer file written";
    // The sheet's text by LibreOffice's CSV export: its own first row (as
    // wide as the widest pasted row), then the page from the active cell B3
    // down. A table's cells land in cells of their own, and those holding
    // numbers are numbers in the sheet, written back in Calc's own number
    // format, so digits and separators are left out of the comparison.
    const std::string csv = officeText("calc", file("pasted.csv"));
    const std::string firstRow = csv.substr(0, csv.find('\n'));
    EXPECT_EQ(firstRow.rfind("kept,x", 0), 0u) << csv;
    EXPECT_EQ(firstRow.find_first_not_of(',', std::string_view("kept,x").size()), std::string::npos) << csv;
    const auto words = [](const std::u32string& text) {
        std::u32string out;
        for (char32_t c : text)
            if (!(c >= U'0' && c <= U'9') && c != U',' && c != U'.') out += c;
        return out;
    };
    EXPECT_EQ(missing(words(letters(csv)), words(shown)), 0) << csv;
    const std::size_t third = csv.find('\n', csv.find('\n') + 1);
    ASSERT_NE(third, std::string::npos) << csv;
    EXPECT_EQ(csv.compare(third + 1, 1, ","), 0) << "the page starts in column B of row 3\n" << csv;

    useStandIns({"soffice"});
    frame->settings().setIntValue("Settings", "TansPageMode", 1);  // every page
    chooseExcelTransferByKeys(*frame);
    const std::vector<std::string> call = callOf("soffice");
    ASSERT_EQ(call.size(), 3u);
    EXPECT_EQ(call[0], "--calc");
    EXPECT_EQ(fs::path(call[2]).extension(), ".csv");
    const std::u32string delimited = letters(runCommand("/usr/bin/iconv -f CP932 -t UTF-8 '" + handed(call[2]) + "'"));
    EXPECT_EQ(missing(delimited, first), 0);
    EXPECT_EQ(missing(delimited, second), 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Without a selection and with "DDEOptWdNewDoc" off, the pages go to Word
// as RTF on the clipboard, and Writer is raised to paste it into: xclip
// reads the X clipboard as another program would, and LibreOffice reads
// the page's text back from that RTF.
TEST_F(ProgramTransfer, PagesGoToWriterAsRtfOnTheClipboard) {
    const std::u32string recognised = startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    frame->settings().setIntValue("Settings", "DDEOptWdNewDoc", 0);
    useStandIns({"soffice"});
    const std::vector<std::string> before = workFiles();

    chooseByKeys(frame->widget(), {Qt::Key_T, Qt::Key_W});
    EXPECT_EQ(callOf("soffice"), std::vector<std::string>{"--writer"});
    qputenv("PATH", savedPath_);
    EXPECT_EQ(workFiles(), before) << "the transfer file is gone";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
        frame->widget()->grab().save(QString(dir) + "/word_by_clipboard.png");

    // xclip asks this process for the clipboard, so the event loop keeps
    // running while it waits.
    const auto readClipboard = [this](const char* target, const std::string& into) {
        QProcess xclip;
        xclip.setStandardOutputFile(QString::fromStdString(into));
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                              QStringLiteral("-o"), QStringLiteral("-t"), QString::fromLatin1(target)});
        EXPECT_TRUE(QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, kTransferWaitMs));
        EXPECT_EQ(xclip.exitCode(), 0) << target;
        std::ifstream in(into, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string targets = readClipboard("TARGETS", file("targets.txt"));
    EXPECT_NE(targets.find("text/rtf"), std::string::npos) << targets;
    EXPECT_NE(targets.find("application/rtf"), std::string::npos) << targets;
    const std::string rtf = file("clipboard.rtf");
    EXPECT_TRUE(readClipboard("text/rtf", rtf).starts_with("{\\rtf1"));
    EXPECT_EQ(readClipboard("application/rtf", file("application.rtf")), readClipboard("text/rtf", rtf));

    const std::string office = file("office");
    runCommand("soffice " + officeProfile() + " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir " +
               office + " '" + rtf + "' 2>&1");
    std::ifstream in(office + "/clipboard.txt", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(missing(letters(text), recognised), 0) << text;
}

// The rich text a drag out of the picture hands over: the page read again
// and written as RTF that keeps its layout, as paragraphs and as boxes;
// LibreOffice finds every recognised character in the PDF it makes of it.
TEST_F(ProgramTransfer, ADraggedPageGivesItsTextAsRtf) {
    const std::u32string recognised = startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    const std::string office = file("office");
    for (bool shapes : {false, true}) {
        SCOPED_TRACE(shapes ? "boxes" : "paragraphs");
        const std::string rtf = workspace->RecognizeForDragDrop(true, shapes);
        ASSERT_TRUE(rtf.starts_with("{\\rtf1")) << rtf.substr(0, 80);
        const std::string path = file(shapes ? "boxes.rtf" : "paragraphs.rtf");
        std::ofstream(path, std::ios::binary) << rtf;
        runCommand("soffice " + officeProfile() + " --headless --convert-to pdf --outdir " + office + " '" + path +
                   "' 2>&1");
        const std::string pdf = office + "/" + fs::path(path).stem().string() + ".pdf";
        EXPECT_EQ(missing(letters(runCommand("pdftotext '" + pdf + "' -")), recognised), 0);
    }
}

// Another program's window taking drops, standing in the same process: it
// keeps the rich text and the plain text of what is dropped on it.
class DropWindow : public QWidget {
public:
    DropWindow() {
        setAcceptDrops(true);
        setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    }
    QByteArray rtf;
    QString text;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override {
        event->acceptProposedAction();
        for (const QString& format : event->mimeData()->formats())
            if (format.contains(QStringLiteral("rtf"), Qt::CaseInsensitive)) rtf = event->mimeData()->data(format);
        text = event->mimeData()->text();
    }
};

// The mouse drags the page's text out of the picture with Ctrl and the left
// button and drops it on another window: in the box form the drop holds
// the page's text and its picture (LibreOffice reads both from it); plain,
// the text.
TEST_F(ProgramTransfer, AMouseDragOutOfThePictureDropsThePageOnAnotherWindow) {
    const std::u32string recognised = startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    DropWindow target;
    target.setGeometry(1000, 520, 260, 260);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    const QPoint from(60, 60), to(130, 130);
    ASSERT_FALSE(target.geometry().contains(view->viewport()->mapToGlobal(from)));

    const struct {
        const char* name;
        int plain, boxes;  // "DragDropCFFormat" and "DragDropRTFFormat"
    } rows[] = {{"rich text in boxes", 0, 0}, {"plain text", 1, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        frame->settings().setIntValue("Settings", "DragDropCFFormat", row.plain);
        frame->settings().setIntValue("Settings", "DragDropRTFFormat", row.boxes);
        target.rtf.clear();
        target.text.clear();
        // The press starts the drag, which runs its own event loop until the
        // drop: a timer there moves the mouse onto the window and lets go
        // once the drag is up.
        QTimer mover;
        bool moved = false;
        QObject::connect(&mover, &QTimer::timeout, [&] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            const bool dragUp = std::any_of(windows.begin(), windows.end(),
                                            [](QWidget* w) { return w->findChild<QDrag*>() != nullptr; });
            if (moved || !dragUp) return;
            moved = true;
            QTest::mouseMove(target.windowHandle(), to);
            QTest::mouseMove(target.windowHandle(), to + QPoint(4, 4));
            QTest::mouseRelease(target.windowHandle(), Qt::LeftButton, Qt::ControlModifier, to + QPoint(4, 4));
        });
        mover.start(50);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::ControlModifier, from);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !target.text.isEmpty() || !target.rtf.isEmpty(); }, kTransferWaitMs));
        EXPECT_TRUE(moved);
        if (row.plain != 0) {
            EXPECT_TRUE(target.rtf.isEmpty());
            EXPECT_EQ(missing(letters(target.text.toStdString()), recognised), 0) << target.text.toStdString();
            continue;
        }
        ASSERT_TRUE(target.rtf.startsWith("{\\rtf1")) << target.rtf.left(80).toStdString();
        const std::string path = file("dropped.rtf"), office = file("dropped");
        std::ofstream(path, std::ios::binary) << target.rtf.toStdString();
        runCommand("soffice " + officeProfile() + " --headless --convert-to pdf --outdir " + office + " '" + path +
                   "' 2>&1");
        const std::string pdf = office + "/dropped.pdf";
        EXPECT_EQ(missing(letters(runCommand("pdftotext '" + pdf + "' -")), recognised), 0);
        EXPECT_EQ(runCommand("pdfimages -list '" + pdf + "' | tail -n +3 | wc -l"), "1\n") << "the page's picture";
        if (const char* shot = std::getenv("VARNEL_DROP_SCREENSHOT")) {
            frame->widget()->grab().save(QString::fromUtf8(shot));
            runCommand("pdftoppm -r 50 -png -singlefile '" + pdf + "' '" + shot + ".dropped'");
        }
    }
}

// The PDF printer transfer, chosen in the transfer menu: the page printed
// through the PDF printer driver goes to the desktop's handler; pdftotext
// reads the recognised text from it and qpdf finds it sound; rendered by
// pdftoppm, its text areas hold no marks of spaces or line feeds (grey
// beside the blue text) and the sheet no page frame. The driver's settings
// are as before afterwards.
// Blue text on the printed sheet, so that grey there is a mark or a frame;
// grey is below this lightness and has red and blue this close.
constexpr int kBlueText = 0xFF0000;  // 0x00BBGGRR
constexpr int kMarkGrey = 200;
constexpr int kBlueOverRed = 30;
constexpr int kSheetDpi = 100;
// The sheet pixels along its edges where a page frame would stand.
constexpr int kFrameBand = 3;

TEST_F(ProgramTransfer, PdfPrinterTransferHandsOverThePrintedPage) {
    const std::u32string recognised = startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    frame->settings().setIntValue("Settings", "ﾃｷｽﾄ色", kBlueText);
    useStandIns({"xdg-open"});
    triggerMenu(kCmdTransferPdfFactory);
    const std::vector<std::string> call = callOf("xdg-open");
    ASSERT_EQ(call.size(), 1u);
    EXPECT_EQ(fs::path(call[0]).extension(), ".pdf");
    qputenv("PATH", savedPath_);
    const std::string pdf = handed(call[0]);
    // Vertical lines are drawn with the vertical forms of their marks,
    // which read back as compatibility characters: compared in normal form.
    const std::string printed = QString::fromStdString(runCommand("pdftotext '" + pdf + "' -"))
                                    .normalized(QString::NormalizationForm_KC)
                                    .toStdString();
    const std::string expected = QString::fromStdU32String(recognised).normalized(QString::NormalizationForm_KC).toStdString();
    EXPECT_EQ(missing(letters(printed), letters(expected)), 0) << printed;
    EXPECT_NE(runCommand("qpdf --check '" + pdf + "' 2>&1").find("No syntax or stream encoding errors"),
              std::string::npos);
    // The paper is the page's size: page pixels scale to the rendered sheet.
    runCommand("pdftoppm -r " + std::to_string(kSheetDpi) + " -png -singlefile '" + pdf + "' '" + file("sheet") + "'");
    const QImage sheet(QString::fromStdString(file("sheet.png")));
    ASSERT_FALSE(sheet.isNull());
    std::istringstream pageSize(
        runCommand("/usr/bin/python3 -c 'import sys; from PIL import Image; print(*Image.open(sys.argv[1]).size)' '" +
                   layoutPage() + "'"));
    int pageWidth = 0;
    pageSize >> pageWidth;
    ASSERT_GT(pageWidth, 0);
    const double scale = static_cast<double>(sheet.width()) / pageWidth;
    const auto grey = [&](const QRect& onPage) {
        const QRect r = QRectF(QPointF(onPage.topLeft()) * scale, QSizeF(onPage.size()) * scale).toRect() & sheet.rect();
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = sheet.pixelColor(x, y);
                n += p.lightness() < kMarkGrey && std::abs(p.red() - p.blue()) < kBlueOverRed;
            }
        return n;
    };
    std::string tablePath;
    ASSERT_EQ(workspace->textPages().GetTableFilePath(tablePath, 1), 1);
    std::vector<document::FltAreaRecord> areas;
    document::LoadFltAreaRecords(areas, tablePath);
    int textAreas = 0;
    for (const document::FltAreaRecord& area : areas) {
        if (area.classLetter != document::kAreaClassText) continue;
        ++textAreas;
        EXPECT_EQ(grey(QRect(QPoint(area.left, area.top), QPoint(area.right, area.bottom))), 0)
            << "no marks in the text area at " << area.left << ", " << area.top;
    }
    EXPECT_GT(textAreas, 0);
    const int band = static_cast<int>(std::ceil(kFrameBand / scale));
    EXPECT_EQ(grey(QRect(0, 0, pageWidth, band)) + grey(QRect(0, 0, band, static_cast<int>(sheet.height() / scale))), 0)
        << "no page frame";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, pdfprinter::kBaseKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, "AutoSaveDir", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND)
        << "the driver's folder taken away again";
    RegCloseKey(key);
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
        runCommand("pdftoppm -r 50 -png -singlefile '" + pdf + "' '" + std::string(dir) + "/pdf_printer'");
}

TEST_F(ProgramTransfer, WithoutItsProgramATransferNamesItAndChangesNothing) {
    startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    useStandIns({});
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    const std::vector<std::string> before = workFiles();
    const struct {
        unsigned id;
        const char* program;
    } rows[] = {{kCmdTransferWord, "LibreOffice (soffice)"},
                {kCmdTransferExcel, "LibreOffice (soffice)"},
                {kCmdTransferPowerPoint, "LibreOffice (soffice)"},
                {kCmdTransferTaro, "xdg-utils (xdg-open)"},
                {kCmdTransferPdf, "xdg-utils (xdg-open)"},
                {kCmdTransferPdfFactory, "xdg-utils (xdg-open)"},
                {kCmdTransferWeb, "xdg-utils (xdg-open)"},
                {kCmdTransferWebKeywords, "xdg-utils (xdg-open)"},
                {kCmdTransferMail, "xdg-utils (xdg-email)"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        boxes.clear();
        frame->SendMessage(WM_COMMAND, row.id, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("ワンタッチ転送に失敗しました。"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(row.program), std::string::npos) << boxes[0];
    }
    EXPECT_EQ(workFiles(), before) << "no transfer file written";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

// The keywords of the recognised page are the ranking that the mecab
// command's analysis of the same lines gives under the same rules.
TEST_F(ProgramTransfer, KeywordsOfTheRecognisedPageFollowMecab) {
    startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    const std::string text = workspace->PageTextUtf8(pageId(1));
    std::vector<std::u16string> keywords;
    ASSERT_EQ(document::ExtractKeywordText(QString::fromStdString(text).toStdU16String(), 10, 1024, keywords), 1);
    std::string ours;
    for (const std::u16string& keyword : keywords) ours += QString::fromStdU16String(keyword).toStdString() + "\n";
    const std::string page = file("page.txt");
    std::ofstream(page) << text;
    const std::string expected = runCommand("/usr/bin/python3 - '" + page + "' <<'EOF'\n"
        "import sys, subprocess\n"
        "lines = open(sys.argv[1], encoding='utf-8').read().replace('\\r', '\\n').split('\\n')\n"
        "out = subprocess.run(['mecab', '-d', '/var/lib/mecab/dic/ipadic-utf8', '-F', '%ps\\t%pe\\t%m\\t%H\\n',\n"
        "                      '-E', 'EOS\\n'], input='\\n'.join(lines) + '\\n', capture_output=True, text=True).stdout\n"
        "count, first = {}, {}\n"
        "def keep(run):\n"
        "    if len(run) >= 2:\n"
        "        first.setdefault(run, len(first))\n"
        "        count[run] = count.get(run, 0) + 1\n"
        "for sentence in out.split('EOS\\n'):\n"
        "    run, end = '', None\n"
        "    for line in sentence.splitlines():\n"
        "        start, stop, surface, feature = line.split('\\t')\n"
        "        pos = feature.split(',')\n"
        "        fit = pos[0] == '名詞' and pos[1] not in ('非自立', '代名詞', '数')\n"
        "        joins = fit and run != '' and int(start) == end\n"
        "        if not joins:\n"
        "            keep(run)\n"
        "            run = ''\n"
        "        if joins or (fit and pos[1] != '接尾'):\n"
        "            run += surface\n"
        "            end = int(stop)\n"
        "    keep(run)\n"
        "size = 0\n"
        "for word in sorted(count, key=lambda w: (-count[w], first[w]))[:10]:\n"
        "    size += len(word.encode('utf-8')) + 1\n"
        "    if size > 1024:\n"
        "        break\n"
        "    print(word)\n"
        "EOF");
    EXPECT_GE(keywords.size(), 5u) << ours;
    EXPECT_EQ(ours, expected);
}

// "Web表示／検索" from the transfer menu: the recognised page's keywords
// in the keyword dialog, the best five ticked; "Web検索(&W)" hands the
// browser (a recording stand-in of xdg-open) the search of those five,
// and the dialog stays until "閉じる". The web transfer in keyword mode
// ("WebKinds" 1) offers the same dialog.
TEST_F(ProgramTransfer, KeywordSearchHandsTheBestKeywordsToTheBrowser) {
    const std::u32string recognised = startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    frame->settings().setIntValue("Settings", "SearchEngineNum", 3);  // UTF-8 query
    useStandIns({"xdg-open"});
    const auto control = [](QWidget& dialog, int id) { return dialog.findChild<QWidget*>(QString::number(id)); };
    std::vector<std::string> offered, ticked;
    bool stayedOpen = false;
    whenModalUp([&](QWidget& modal) {
        EXPECT_EQ(modal.windowTitle(), QStringLiteral("キーワードWeb検索"));
        auto* list = qobject_cast<QListWidget*>(control(modal, 1788));
        auto* search = qobject_cast<QPushButton*>(control(modal, 1789));
        if (list == nullptr || search == nullptr) {
            ADD_FAILURE() << "the keyword list and the search button";
            static_cast<QDialog&>(modal).reject();
            return;
        }
        for (int i = 0; i < list->count(); ++i) {
            offered.push_back(list->item(i)->text().toStdString());
            if (list->item(i)->checkState() == Qt::Checked) ticked.push_back(offered.back());
        }
        if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) modal.grab().save(QString(dir) + "/keywords.png");
        search->click();
        stayedOpen = modal.isVisible();
        visibleButton(static_cast<QDialog&>(modal), "閉じる")->click();
    });
    triggerMenu(kCmdTransferWebKeywords);
    EXPECT_TRUE(stayedOpen);
    ASSERT_GE(offered.size(), 5u) << "a page of Japanese text has keywords";
    EXPECT_EQ(ticked, std::vector<std::string>(offered.begin(), offered.begin() + 5));
    for (const std::string& keyword : offered) EXPECT_EQ(missing(recognised, letters(keyword)), 0) << keyword;
    const std::vector<std::string> call = callOf("xdg-open");
    ASSERT_EQ(call.size(), 1u);
    EXPECT_TRUE(call[0].starts_with("http://")) << call[0];
    const QByteArray query = QByteArray::fromStdString(call[0].substr(call[0].find("q=") + 2));
    std::string expected;
    for (const std::string& keyword : ticked) expected += (expected.empty() ? "" : " ") + keyword;
    EXPECT_EQ(QByteArray::fromPercentEncoding(query).toStdString(), expected);
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    frame->settings().setIntValue("Settings", "WebKinds", 1);
    bool offeredAgain = false;
    whenModalUp([&](QWidget& modal) {
        offeredAgain = modal.windowTitle() == QStringLiteral("キーワードWeb検索");
        static_cast<QDialog&>(modal).reject();
    });
    frame->SendMessage(WM_COMMAND, kCmdTransferWeb, 0);
    EXPECT_TRUE(offeredAgain);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The user's other applications: two set up in ツール, 起動アプリケーション
// の設定 (names, programs, 追加, OK), one parameter text edited in the
// profile. Chosen by the Tools menu's keys, the first gets the page image
// as a PNG file, the second the page's text on the clipboard and its
// parameters as arguments, taken as they stand (no shell reads them); both
// run in their own folder. A program that cannot start is said.
TEST_F(ProgramTransfer, OtherApplicationsGetThePageImageAndTheText) {
    const std::u32string recognised = startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    QWidget* window = frame->widget();
    // A program that keeps a copy of the files it is given and notes its
    // folder and arguments (each ended by a NUL byte) in "<name>.calls".
    const std::string tools = file("tools");
    fs::create_directories(tools + "/handed");
    const auto recorder = [&](const char* name) {
        const std::string script = tools + "/" + name;
        std::ofstream(script) << "#!/bin/sh\n"
                                 "for a in \"$@\"; do [ -f \"$a\" ] && /bin/cp \"$a\" handed/; done\n"
                                 "{ printf '%s\\000' \"$(pwd)\"; for a in \"$@\"; do printf '%s\\000' \"$a\"; done; } > "
                              << name << ".calls.part\n/bin/mv " << name << ".calls.part " << name << ".calls\n";
        fs::permissions(script, fs::perms::owner_all);
        return script;
    };
    const std::string imageTool = recorder("image-tool");
    const std::string textTool = recorder("text-tool");
    const auto callOf = [&](const char* name) {
        const std::string calls = tools + "/" + name + ".calls";
        EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(calls); }, kTransferWaitMs)) << name << " was started";
        std::vector<std::string> arguments;
        std::ifstream in(calls);
        for (std::string argument; std::getline(in, argument, '\0');) arguments.push_back(argument);
        return arguments;
    };

    const struct {
        const char* menuText;
        std::string program;
    } entries[] = {{"Send image (&G)", imageTool}, {"Send text (&T)", textTool}};
    bool dialogSeen = false;
    whenModalUp([&](QWidget& modal) {
        dialogSeen = modal.windowTitle() == QStringLiteral("起動アプリケーションの設定");
        auto& dialog = static_cast<QDialog&>(modal);
        // A field by the label before it, as the user sees it.
        const auto field = [&dialog](const char* label) -> QLineEdit* {
            for (QLabel* l : dialog.findChildren<QLabel*>())
                if (l->text() == QString::fromUtf8(label)) return qobject_cast<QLineEdit*>(l->buddy());
            return nullptr;
        };
        QLineEdit* name = field("メニュー名(&N):");
        QLineEdit* program = field("プログラム(&P):");
        QAbstractButton* add = visibleButton(dialog, "追加(&A)");
        ASSERT_TRUE(name != nullptr && program != nullptr && add != nullptr);
        for (const auto& entry : entries) {
            focusAndType(modal, *name, QString::fromUtf8(entry.menuText));
            focusAndType(modal, *program, QString::fromStdString(entry.program));
            add->click();
            name->clear();
            program->clear();
        }
        if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) modal.grab().save(QString(dir) + "/other_apps.png");
        visibleButton(dialog, "OK")->click();
    });
    chooseByKeys(window, {Qt::Key_O, Qt::Key_L});
    ASSERT_TRUE(dialogSeen);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(app.GetProfileString("Other Application", "MENUSTRING1", ""), "Send text (&T)");
    EXPECT_EQ(app.GetProfileString("Other Application", "APPNAME1", ""), textTool);
    EXPECT_EQ(app.GetProfileString("Other Application", "MENUSTRING2", "gone"), "") << "the unused slots emptied";
    // The items close the Tools menu.
    QAction* imageItem = menuAction(frame->mainWindow(), kCmdOtherAppFirst);
    ASSERT_NE(imageItem, nullptr);
    const QList<QAction*> toolItems = qobject_cast<QMenu*>(imageItem->parent())->actions();
    ASSERT_GE(toolItems.size(), 2);
    EXPECT_EQ(toolItems[toolItems.size() - 2]->text(), QStringLiteral("Send image (&G)"));
    EXPECT_EQ(toolItems.back()->text(), QStringLiteral("Send text (&T)"));
    // Parameters are only ever edited in the profile; quotes group, nothing
    // else is read in them.
    app.WriteProfileString("Other Application", "ARGSTRING1", "--title \"two words\" $HOME;echo");

    chooseByKeys(window, {Qt::Key_O, Qt::Key_G});
    const std::vector<std::string> image = callOf("image-tool");
    ASSERT_EQ(image.size(), 2u);
    EXPECT_EQ(fs::path(image[0]), fs::path(tools)) << "started in its own folder";
    EXPECT_EQ(fs::path(image[1]).extension(), ".png");
    EXPECT_EQ(fs::path(image[1]).parent_path(), fs::path(MakeWorkFilePath("")).parent_path());
    // The page image as PIL reads it: the page's size.
    const std::string handedImage = tools + "/handed/" + fs::path(image[1]).filename().string();
    const std::string pil = "/usr/bin/python3 -c 'import sys; from PIL import Image; print(*Image.open(sys.argv[1]).size)' ";
    EXPECT_EQ(runCommand(pil + "'" + handedImage + "'"), runCommand(pil + "'" + layoutPage() + "'"));

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    chooseByKeys(window, {Qt::Key_O, Qt::Key_T});
    const std::vector<std::string> text = callOf("text-tool");
    EXPECT_EQ(text, (std::vector<std::string>{tools, "--title", "two words", "$HOME;echo"}));
    EXPECT_EQ(missing(letters(QGuiApplication::clipboard()->text().toStdString()), recognised), 0);
    auto* textWindow = dynamic_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(textWindow, nullptr);
    EXPECT_FALSE(textWindow->view()->HasSelection()) << "the page is left without a selection";

    // A program that is not there any more.
    boxes.clear();
    app.WriteProfileString("Other Application", "APPNAME1", (tools + "/gone").c_str());
    chooseByKeys(window, {Qt::Key_O, Qt::Key_T});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "アプリケーションが起動できません。");
}

}  // namespace
}  // namespace varnel
