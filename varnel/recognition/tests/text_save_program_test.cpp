// The started program saving its recognised text as a user does it: the
// page recognised by its key, a word corrected in the text window by keys,
// the save dialog opened with F8 and answered by keys, and the files read
// back by iconv and xmllint. The settings of the text saves (page
// terminator, delimiters, code page) reach the files, and the save
// questions take the answers of their boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <algorithm>
#include <sys/wait.h>

#include "app/text_saving.h"               // for AskSaveQuestion
#include "base/settings_profile.h"
#include "recognition/tests/dialog_answers.h"  // for setPdfOpenPassword
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

using testing::runCommand;

// How long a loaded machine may take to show a dialog or write a file.
constexpr int kDialogWaitMs = 20000;
// Signal-to-noise ratio (dB) below which a page shown again no longer looks
// like the page image PDF shown at the same resolution.
constexpr double kLeastLikeness = 20.0;

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The PDF kinds of the save dialog.
const struct PdfKindRow {
    const char* format;  // the start of its name in the dialog
    const char* name;
} kPdfKindRows[] = {{"PDF", "text.pdf"}, {"PDF画像", "image.pdf"}, {"高圧縮", "compressed.pdf"}};

class ProgramTextSave : public StartedProgram {
protected:
    // The page recognised by its key, and the text window's view. The save
    // dialog opens in the test's folder, as the remembered text folder.
    text::COcrTxView* recognisePage() {
        frame->settings().textFolder = folder.path().toStdString();
        recogniseAllByKey();
        auto* text = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
        return text != nullptr ? text->view() : nullptr;
    }

    bool saveWithF8(const std::string& path, const char* row, const std::function<void(QFileDialog&)>& other = {}) {
        return saveResultsByF8(*frame->widget(), path, row, other);
    }
    // F8 on the main window, made active first as the user's click would.
    void pressF8() {
        QWidget* window = frame->widget();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F8);
    }
    // The removal of dotted lines turned off in "データ区切り設定", opened by
    // its button on the attribute toolbar, the boxes toggled by the space key.
    void turnOffDottedLineRemoval() {
        bool delimitingSeen = false;
        whenModalUp([&](QWidget& modal) {
            auto* settings = qobject_cast<QDialog*>(&modal);
            if (settings == nullptr || settings->windowTitle() != QString::fromUtf8("データ区切り設定")) return;
            delimitingSeen = true;
            // 横点線除去 and 縦点線除去
            for (const char* id : {"1003", "1004"}) {
                auto* box = settings->findChild<QAbstractButton*>(QString::fromLatin1(id));
                if (box == nullptr) return settings->reject();
                box->setFocus();
                if (box->isChecked()) QTest::keyClick(box, Qt::Key_Space);
                EXPECT_FALSE(box->isChecked()) << id;
            }
            QAbstractButton* set = buttonNamed(*settings, "設定");
            if (set == nullptr) return settings->reject();
            QTest::mouseClick(set, Qt::LeftButton);
        });
        QWidget* button = toolbarButton(frame->mainWindow(), kCmdDataDelimiting);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, kWindowWaitMs));
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
        ASSERT_TRUE(delimitingSeen);
    }
    // The lines (a table's rows with tabs) rendered with the renderer's
    // options, read in Japanese with the removal of dotted lines turned off
    // and saved as text by F8; *text is the saved file with full-width
    // figures and commas in their plain forms.
    void readTablePage(const std::vector<std::string>& lines, const std::string& renderOptions, QString* text) {
        std::filesystem::create_directory(file("page"));
        {
            std::ofstream input(file("page/goods.input"));
            for (const std::string& line : lines) input << line << "\n";
        }
        const std::string render = std::string("/usr/bin/python3 ") + std::getenv("VARNEL_SOURCE_DIR") +
                                   "/tools/render_pages/render_pages.py " + renderOptions + " --text " +
                                   file("page/goods.input") + " --out " + file("page") + " --name goods >/dev/null";
        ASSERT_EQ(std::system(render.c_str()), 0);
        start({file("page/goods.tif")});
        // 認識(R) > 言語(G) > 日本語(J)
        chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_G, Qt::Key_J});
        ASSERT_NO_FATAL_FAILURE(turnOffDottedLineRemoval());
        ASSERT_NE(recognisePage(), nullptr);
        const std::string path = file("goods.txt");
        ASSERT_TRUE(saveWithF8(path, "テキスト ("));
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path); }, kDialogWaitMs));
        *text = QString::fromStdString(runCommand("iconv -f SHIFT_JIS -t UTF-8 " + path))
                    .normalized(QString::NormalizationForm_KC);
    }
    // Each row's cells, split at tabs, are the expected ones.
    static void expectCells(const QStringList& rows, const std::vector<QStringList>& expected, const QString& text) {
        ASSERT_EQ(rows.size(), static_cast<qsizetype>(expected.size())) << text.toStdString();
        for (std::size_t r = 0; r < expected.size(); ++r) {
            SCOPED_TRACE("row " + std::to_string(r + 1));
            QStringList cells = rows[static_cast<qsizetype>(r)].split(QLatin1Char('\t'));
            for (QString& cell : cells) cell = cell.trimmed();
            EXPECT_EQ(cells.join(QLatin1Char('|')).toStdString(), expected[r].join(QLatin1Char('|')).toStdString());
        }
    }
    std::string file(const char* name) const { return folder.path().toStdString() + "/" + name; }

    QTemporaryDir folder;
};

TEST_F(ProgramTextSave, ACorrectedWordIsSavedAsTextAndAsHtml) {
    start({testing::sharedPage("phototest.tif")});
    text::COcrTxView* view = recognisePage();
    ASSERT_NE(view, nullptr);
    const std::string before = workspace->PageTextUtf8(pageId(1));
    ASSERT_GE(before.size(), 4u);
    // The first four characters become "Zebra".
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i) QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClicks(view, "Zebra");
    const std::string firstLine = "Zebra" + before.substr(4, before.find('\n') - 4);

    // The page terminator set through the dialog's option button.
    const auto terminator = [](QFileDialog& dialog) {
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("1512"));
        ASSERT_TRUE(button != nullptr && button->isEnabled());
        whenModalUp(
            [](QWidget& box) {
                auto* insert = box.findChild<QCheckBox*>(QStringLiteral("1022"));
                if (!insert->isChecked()) QTest::keyClick(insert, Qt::Key_Space);
                auto* text = box.findChild<QLineEdit*>(QStringLiteral("1511"));
                text->setFocus();
                text->selectAll();
                QTest::keyClicks(text, "== %PAGE% ==");
                QTest::keyClick(text, Qt::Key_Return);
            },
            &dialog);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    };
    ASSERT_TRUE(saveWithF8(file("page"), "テキスト (", terminator));
    const std::string text = file("page.txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(text); }, kDialogWaitMs));
    const std::string decoded = runCommand("iconv -f SHIFT_JIS -t UTF-8 " + text);
    EXPECT_EQ(decoded.substr(0, firstLine.size() + 2), firstLine + "\r\n") << decoded;
    EXPECT_NE(decoded.find("== 1 ==\r\n"), std::string::npos) << "the terminator with the page number";

    // A look at the dialog with the HTML options, when a folder is named for it.
    const auto shot = [](QFileDialog& dialog) {
        if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) dialog.grab().save(QString(dir) + "/result_save_dialog.png");
    };
    ASSERT_TRUE(saveWithF8(file("page.htm"), "HTML (", shot));
    const std::string html = file("page.htm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(html); }, kDialogWaitMs));
    const std::string lint = runCommand("xmllint --html --noout " + html + " 2>&1; echo status $?");
    EXPECT_NE(lint.find("status 0"), std::string::npos) << lint;
    // The body's text is checked by TheVisitorWritersCarryTheRecognisedText.

    EXPECT_FALSE(workspace->textDocument().IsModified()) << "the whole result was saved";
    EXPECT_EQ(frame->settings().intValue("Settings", "InsertTextPageTerm"), 1) << "the dialog's setting is kept";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The page terminator of the main window's settings reaches the text
// writer; the code page follows the type.
TEST_F(ProgramTextSave, SettingsReachTheWrittenFiles) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_NE(recognisePage(), nullptr);
    const std::string page = workspace->PageTextUtf8(pageId(1));
    const std::string secondLine = page.substr(page.find('\n') + 1, page.find('\n', page.find('\n') + 1) - page.find('\n') - 1);
    struct Row {
        const char* name;
        const char* type;
        int insertTerminator;
        const char* terminatorText;
        const char* decode;   // iconv's name of the code page
        std::string expected; // a part of the decoded file
        const char* absent;   // what it must not hold
    } const rows[] = {
        {"terminator with the page number", "テキスト (", 1, "<<%PAGE%>>", "SHIFT_JIS", "<<1>>\r\n", nullptr},
        {"no terminator when switched off", "テキスト (", 0, "<<%PAGE%>>", "SHIFT_JIS", "\r\n", "<<"},
        {"Unicode text has no terminator", "Unicodeテキスト", 1, "<<%PAGE%>>", "UTF-16", "\r\n" + secondLine, "<<"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsProfile& settings = frame->settings();
        settings.setIntValue("Settings", "InsertTextPageTerm", row.insertTerminator);
        settings.setTextValue("Settings", "TextPageTerm", row.terminatorText);
        const std::string path = file(("row" + std::to_string(++n) + ".txt").c_str());
        ASSERT_TRUE(saveWithF8(path, row.type));
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path); }, kDialogWaitMs));
        const std::string decoded = runCommand("iconv -f " + std::string(row.decode) + " -t UTF-8 " + path);
        EXPECT_NE(decoded.find(row.expected), std::string::npos) << decoded;
        if (row.absent != nullptr) {
            EXPECT_EQ(decoded.find(row.absent), std::string::npos) << decoded;
        }
        const bool wide = std::string(row.decode) == "UTF-16";
        EXPECT_EQ(readBytes(path).substr(0, 2) == "\xFF\xFE", wide) << "a byte-order mark only in Unicode";
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// HTML and user-delimited text of a page recognised in the program hold its
// text, lines split by the delimiter of the settings. Disabled: the writers
// that read the page through its result items find no item in a page the
// program recognised (the fixture pages of the writers' own tests have
// them), so these files come out empty although the save reports success.
TEST_F(ProgramTextSave, TheVisitorWritersCarryTheRecognisedText) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_NE(recognisePage(), nullptr);
    const std::string page = workspace->PageTextUtf8(pageId(1));
    const std::string firstLine = page.substr(0, page.find('\n'));
    const std::string secondLine = page.substr(page.find('\n') + 1, page.find('\n', page.find('\n') + 1) - page.find('\n') - 1);
    ASSERT_TRUE(saveWithF8(file("page.htm"), "HTML ("));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(file("page.htm")); }, kDialogWaitMs));
    const std::string body = runCommand("xmllint --html --xpath 'string(//body)' " + file("page.htm") + " 2>/dev/null");
    EXPECT_NE(body.find(firstLine), std::string::npos) << body;
    struct Row {
        const char* name;
        int lineDelimiter;  // 0 comma, 1 tab
        std::string expected;
    } const rows[] = {{"lines split by tabs", 1, "\t" + secondLine}, {"lines split by commas", 0, "," + secondLine}};
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        frame->settings().setIntValue("Settings", "LineDelimiter", row.lineDelimiter);
        const std::string path = file(("delimited" + std::to_string(++n) + ".txt").c_str());
        ASSERT_TRUE(saveWithF8(path, "任意区切り文字"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path); }, kDialogWaitMs));
        const std::string decoded = runCommand("iconv -f SHIFT_JIS -t UTF-8 " + path);
        EXPECT_NE(decoded.find(row.expected), std::string::npos) << decoded;
    }
}

// The lines of a recognised page, each once: the styled HTML and XHTML
// (the dialog's style option) break each line once and write no empty
// block before the text, so that LibreOffice, converting the HTML to PDF,
// draws no paragraph over another and pdftotext reads the lines in order,
// and its text export of the XHTML holds them all;
// the block CSV has one row per line, with no empty row.
TEST_F(ProgramTextSave, HtmlAndBlockCsvHoldEachLineOnce) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_NE(recognisePage(), nullptr);
    std::vector<std::string> lines;
    {
        std::istringstream text(workspace->PageTextUtf8(pageId(1)));
        for (std::string line; std::getline(text, line);)
            if (const std::size_t end = line.find_last_not_of(" \r"); end != std::string::npos)
                lines.push_back(line.substr(0, end + 1));
    }
    ASSERT_GE(lines.size(), 4u);
    const auto styled = [](QFileDialog& dialog) {
        auto* style = dialog.findChild<QCheckBox*>(QStringLiteral("1508"));
        ASSERT_TRUE(style != nullptr && style->isEnabled());
        if (!style->isChecked()) QTest::keyClick(style, Qt::Key_Space);
    };
    for (const char* type : {"HTML (", "XHTML ("}) {
        SCOPED_TRACE(type);
        const std::string html = file(std::string(type).front() == 'H' ? "styled.htm" : "styled_x.htm");
        ASSERT_TRUE(saveWithF8(html, type, styled));
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(html); }, kDialogWaitMs));
        const std::string bytes = readBytes(html);
        EXPECT_EQ(bytes.find("<br>\r\n<br>"), std::string::npos) << bytes;
        EXPECT_EQ(bytes.find("<br />\r\n<br />"), std::string::npos) << bytes;
        EXPECT_EQ(bytes.find("font-size:0"), std::string::npos) << "an empty block before the text\n" << bytes;
    }
    // LibreOffice's word processor draws the styled HTML; its PDF's text
    // holds the lines in order. (Its web view's PDF export drops the first
    // paragraph of any HTML page, so the page is opened as a document.)
    const std::string converted = runCommand("cd " + folder.path().toStdString() +
                                             " && HOME=" + folder.path().toStdString() +
                                             " soffice --headless --infilter='HTML (StarWriter)' --convert-to pdf"
                                             " styled.htm >/dev/null 2>&1; "
                                             "pdftotext -raw styled.pdf - 2>&1");
    // Its text export, which leaves out what it lifts into frames, holds the
    // lines of the styled XHTML too.
    const std::string exported = runCommand("cd " + folder.path().toStdString() + " && HOME=" +
                                            folder.path().toStdString() +
                                            " soffice --headless --convert-to 'txt:Text (encoded):UTF8' styled_x.htm"
                                            " >/dev/null 2>&1; cat styled_x.txt");
    for (const std::string* read : {&converted, &exported}) {
        std::size_t at = 0;
        for (const std::string& line : lines) {
            const std::size_t found = read->find(line, at);
            EXPECT_NE(found, std::string::npos) << "line \"" << line << "\" after the previous one\n" << *read;
            if (found != std::string::npos) at = found + line.size();
        }
    }

    const std::string csv = file("blocks.csv");
    ASSERT_TRUE(saveWithF8(csv, "CSV (ブロック改行)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(csv); }, kDialogWaitMs));
    // Rows as Python's csv reader finds them.
    const std::string rows = runCommand("iconv -f SHIFT_JIS -t UTF-8 " + csv +
                                        " | python3 -c \"import csv,sys\nfor r in csv.reader(sys.stdin): print(repr(r))\"");
    std::istringstream read(rows);
    std::vector<std::string> got;
    for (std::string row; std::getline(read, row);) got.push_back(row);
    EXPECT_EQ(std::count(got.begin(), got.end(), "[]"), 0) << rows;
    ASSERT_FALSE(got.empty());
    EXPECT_NE(got.front(), "[]") << "an empty first row";
    EXPECT_EQ(got.size(), lines.size()) << rows;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A table in a double ruled frame whose inner rules are dotted, read in
// Japanese with the removal of dotted lines turned off in "データ区切り設定"
// (opened by its button on the attribute toolbar, the boxes toggled by the
// space key) and saved as text by F8: each row is one line with its four
// cells apart. The table once kept two columns and ran "12", "150" and
// "1,800" of a row together.
TEST_F(ProgramTextSave, ADoubleFramedTableWithDottedRulesKeepsItsFourColumns) {
    const std::vector<QStringList> expected = {{"品名", "数量", "単価", "金額"},
                                               {"りんご", "12", "150", "1,800"},
                                               {"みかん", "30", "40", "1,200"},
                                               {"ぶどう", "5", "600", "3,000"}};
    std::vector<std::string> lines;
    for (const QStringList& row : expected) lines.push_back(row.join(QLatin1Char('\t')).toStdString());
    QString text;
    ASSERT_NO_FATAL_FAILURE(
        readTablePage(lines, "--kind ruled-table --page a5 --frame double --inner-rules dotted", &text));
    QStringList rows;
    for (const QString& row : text.split(QLatin1Char('\n'))) {
        if (!row.trimmed().isEmpty() && !row.contains(QStringLiteral("[End of Page")))
            rows << QString(row).remove(QLatin1Char('\r'));
    }
    expectCells(rows, expected, text);
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A scanned-looking text page with a table in a double frame whose inner
// rules are dotted: how it was scanned and how its rules are drawn.
struct DottedTableScan {
    const char* name;
    const char* renderOptions;
};

void PrintTo(const DottedTableScan& scan, std::ostream* os) { *os << scan.name; }

class ScannedDottedTable : public ProgramTextSave, public ::testing::WithParamInterface<DottedTableScan> {};

// Read in Japanese with the removal of dotted lines turned off and saved as
// text by F8: the table's rows are lines of four cells apart, text stays
// text. Once the table of such a page kept no columns and ran "12", "150"
// and "1,800" of a row into one word.
TEST_P(ScannedDottedTable, KeepsItsFourColumnsInTheSavedText) {
    const std::vector<QStringList> expected = {{"品名", "数量", "単価", "金額"},
                                               {"りんご", "12", "150", "1,800"},
                                               {"みかん", "30", "40", "1,200"},
                                               {"ぶどう", "5", "600", "3,000"},
                                               {"ばなな", "24", "95", "2,280"}};
    const QString before = QString::fromUtf8("今月の仕入れは次の表のとおりです。数量と単価は店ごとに異なり、金額は税込みで示しています。");
    const QString after = QString::fromUtf8("表の金額は月末にまとめて支払います。来月は梨と柿を加える予定です。");
    std::vector<std::string> lines = {"第三章　果物の仕入れ", before.toStdString()};
    for (const QStringList& row : expected) lines.push_back(row.join(QLatin1Char('\t')).toStdString());
    lines.push_back(after.toStdString());
    QString text;
    ASSERT_NO_FATAL_FAILURE(readTablePage(lines,
                                          std::string("--kind columns-table --columns 1 --page a5 --frame double "
                                                      "--rule-width 0.5pt ") +
                                              GetParam().renderOptions,
                                          &text));
    QStringList rows;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1Char('\t'))) rows << QString(line).remove(QLatin1Char('\r'));
    }
    expectCells(rows, expected, text);
    // The paragraph under the table, its lines joined again.
    EXPECT_TRUE(QString(text).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).contains(
        after.normalized(QString::NormalizationForm_KC)))
        << text.toStdString();
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Two-pixel rules (the double frame's strokes three pixels apart) unless
// the options say otherwise; the pages are binarised scans.
const DottedTableScan kDottedTableScans[] = {
    {"dotted_250dpi_blurred_turned", "--inner-rules dotted --dpi 250 --blur 1.0 --noise 8 --jpeg 50 --rotate 0.8"},
    {"dotted_300dpi_thick_rules", "--inner-rules dotted --rule-width 0.75pt --blur 0.8 --noise 6 --jpeg 70 --rotate 0.5"},
    {"dashed_300dpi", "--inner-rules dashed --blur 0.8 --noise 6 --jpeg 70 --rotate 0.5"},
};

INSTANTIATE_TEST_SUITE_P(Scans, ScannedDottedTable, ::testing::ValuesIn(kDottedTableScans),
                         [](const auto& info) { return std::string(info.param.name); });

// Pages of small type, which the layout measures as finer than their scan
// (about 370 dpi for the clean 300 dpi page), with thin dotted rules: their
// two-pixel dots were erased as specks, the table kept no columns and a
// row's figures ran together ("12150") or its cells fell apart into lines.
const DottedTableScan kThinRuleDottedTableScans[] = {
    {"dotted_300dpi_clean", "--inner-rules dotted"},
    {"dotted_200dpi", "--inner-rules dotted --dpi 200 --blur 0.6 --noise 5 --jpeg 70 --rotate 0.3"},
};

INSTANTIATE_TEST_SUITE_P(ThinRuleScans, ScannedDottedTable, ::testing::ValuesIn(kThinRuleDottedTableScans),
                         [](const auto& info) { return std::string(info.param.name); });

// A page the program still reads wrong: it straightens the page before the
// layout, and the free rotation of the 1-bit page inks a pixel when two of
// its four samples fall on ink, i.e. when a quarter of it lies on ink: thin
// strokes and dots gain about a quarter more ink (two-pixel dots
// become three-pixel crosses, a comma's tail a blob). The table keeps its
// four columns, but two thousands separators come out wrong ("1’800",
// "3000"). Inking a pixel only when most of it lies on ink reads "1,800"
// right, but "3,000" still not, and the thick-rule page above then reads
// "600" as "60". Disabled: reproduced, not fixed.
const DottedTableScan kUnreadDottedTableScans[] = {
    {"dotted_250dpi_turned_1deg", "--inner-rules dotted --dpi 250 --blur 0.7 --noise 6 --jpeg 60 --rotate 1.0"},
};

INSTANTIATE_TEST_SUITE_P(DISABLED_Scans, ScannedDottedTable, ::testing::ValuesIn(kUnreadDottedTableScans),
                         [](const auto& info) { return std::string(info.param.name); });

// A vertical page whose columns hold a comma on the same row, rendered
// clean or scanned.
struct CommaRowPage {
    const char* name;
    const char* options;  // of render_pages.py
};

class VerticalCommaRows : public ProgramTextSave, public ::testing::WithParamInterface<CommaRowPage> {};

// Read in Japanese and saved as text by F8: each column's text comes out
// whole and in order. The columns were cut at the row of commas, the lower
// parts read after the next columns; on the scanned pages even after the
// clean page was held.
TEST_P(VerticalCommaRows, ColumnsStayWholeInTheSavedText) {
    const CommaRowPage& page = GetParam();
    const std::vector<std::string> paragraphs(6, "春の朝、窓を開けると、風が入る。桜は満開で、花びらが舞う。");
    std::filesystem::create_directory(file("page"));
    {
        std::ofstream input(file("page/commas.input"));
        for (const std::string& p : paragraphs) input << p << "\n";
    }
    const std::string render = std::string("/usr/bin/python3 ") + std::getenv("VARNEL_SOURCE_DIR") +
                               "/tools/render_pages/render_pages.py --kind vertical --page a5 --text " +
                               file("page/commas.input") + " --out " + file("page") + " --name commas " +
                               page.options + " >/dev/null";
    ASSERT_EQ(std::system(render.c_str()), 0);
    start({file("page/commas.tif")});
    // 認識(R) > 言語(G) > 日本語(J)
    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_G, Qt::Key_J});
    ASSERT_NE(recognisePage(), nullptr);
    const std::string path = file("commas.txt");
    ASSERT_TRUE(saveWithF8(path, "テキスト ("));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path); }, kDialogWaitMs));
    const QString text = QString::fromStdString(runCommand("iconv -f SHIFT_JIS -t UTF-8 " + path))
                             .remove(QLatin1Char('\r'))
                             .remove(QLatin1Char('\n'));
    // Across the rows of commas and full stops, as each column runs on; a
    // mark misread on a scan is no matter here.
    const QRegularExpression column(QString::fromUtf8("開けると.風が入る.桜は満開で.花"));
    EXPECT_EQ(text.count(column), static_cast<qsizetype>(paragraphs.size())) << text.toStdString();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

const CommaRowPage kCommaRowPages[] = {
    {"clean_300", "--dpi 300"},
    {"scanned_300", "--dpi 300 --blur 0.6 --noise 5 --jpeg 70 --rotate 0.3"},
    {"scanned_250", "--dpi 250 --blur 0.9 --noise 5 --jpeg 70 --rotate 0.6"},
};
INSTANTIATE_TEST_SUITE_P(Pages, VerticalCommaRows, ::testing::ValuesIn(kCommaRowPages),
                         [](const auto& info) { return std::string(info.param.name); });

// An existing name is asked about: No keeps the dialog up and the file as it
// was; Cancel then saves nothing.
TEST_F(ProgramTextSave, NoToTheOverwriteQuestionKeepsTheFile) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_NE(recognisePage(), nullptr);
    const std::string path = file("kept.txt");
    std::ofstream(path) << "earlier";
    // The question is shown, to be answered by its key.
    win::setMessageBoxHook(nullptr);
    win::setMessageBoxesEnabled(true);
    bool asked = false, stillOpen = false;
    whenModalUp([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        whenModalUp(
            [&asked, &stillOpen, dialog](QWidget& box) {
                asked = true;
                // Once the dialog is back, Escape ends it.
                whenModalUp(
                    [&stillOpen, dialog](QWidget& again) {
                        stillOpen = &again == dialog;
                        QTest::keyClick(&again, Qt::Key_Escape);
                    },
                    &box);
                QTest::keyClick(&box, Qt::Key_N);  // いいえ(&N)
            },
            dialog);
        typeNameAndReturn(*dialog, path);
    });
    pressF8();
    win::setMessageBoxesEnabled(false);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(readBytes(path), "earlier");
}

// The questions of the saves in their boxes: the default answers of the
// message boxes, and every button of the overwrite box with "yes to all".
TEST_F(ProgramTextSave, SaveQuestionsTakeTheAnswerOfTheirBox) {
    start({});
    using document::Answer;
    using document::AskStyle;
    struct Row {
        const char* name;
        AskStyle style;
        const char* button;  // the overwrite box's button to press; null: the box's default
        Answer expected;
    } const rows[] = {
        {"yes/no defaults to no", AskStyle::kYesNoDefaultNo, nullptr, Answer::kNo},
        {"ok/cancel defaults to cancel", AskStyle::kOkCancelDefaultCancel, nullptr, Answer::kCancel},
        {"yes/no/cancel defaults to yes", AskStyle::kYesNoCancel, nullptr, Answer::kYes},
        {"overwrite: yes", AskStyle::kYesNoCancelAll, "はい(&Y)", Answer::kYes},
        {"overwrite: no", AskStyle::kYesNoCancelAll, "いいえ(&N)", Answer::kNo},
        {"overwrite: cancel", AskStyle::kYesNoCancelAll, "キャンセル", Answer::kCancel},
        {"overwrite: yes to all", AskStyle::kYesNoCancelAll, "すべて上書き(&A)", Answer::kYesToAll},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        boxes.clear();
        if (row.button != nullptr)
            whenModalUp([&row](QWidget& box) {
                for (QAbstractButton* button : box.findChildren<QAbstractButton*>())
                    if (button->text() == QString::fromUtf8(row.button)) button->click();
            });
        EXPECT_EQ(AskSaveQuestion(frame, "a.txt は既に存在します。\n上書きしますか？", row.style), row.expected);
        EXPECT_EQ(boxes.size(), row.button != nullptr ? 0u : 1u);
    }
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

// The page saved as each PDF kind through the save dialog: qpdf finds the
// file sound and pdftotext finds the recognised text in it.
TEST_F(ProgramTextSave, PdfSavesCarryTheRecognisedText) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_NE(recognisePage(), nullptr);
    const std::string page = workspace->PageTextUtf8(pageId(1));
    const auto squeeze = [](const std::string& s) {
        std::string out;
        for (const char c : s)
            if (c != ' ' && c != '\n' && c != '\r' && c != '\f' && c != '\t') out += c;
        return out;
    };
    const std::string firstLine = squeeze(page.substr(0, page.find('\n')));
    for (const PdfKindRow& row : kPdfKindRows) {
        SCOPED_TRACE(row.format);
        const std::string path = file(row.name);
        ASSERT_TRUE(saveWithF8(path, row.format));
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path); }, kDialogWaitMs));
        EXPECT_NE(runCommand("qpdf --check " + path + " 2>&1").find("No syntax or stream encoding errors"),
                  std::string::npos);
        const std::string text = squeeze(runCommand("pdftotext -enc UTF-8 " + path + " - 2>/dev/null"));
        EXPECT_NE(text.find(firstLine), std::string::npos) << firstLine << "\n" << text;
    }
    // The window after the saves and the compressed page, to be looked at.
    if (const char* shot = std::getenv("VARNEL_PDF_SAVE_SCREENSHOT")) {
        frame->widget()->grab().save(QString::fromUtf8(shot));
        runCommand("pdftoppm -r 60 -png -singlefile " + file("compressed.pdf") + " " + shot + ".page");
    }
}

// An open password set on the environment sheet's PDF page, and no
// permissions password: every PDF kind saved through the save dialog needs
// the password to be opened (readers try an empty password as the owner's
// too), and opens with it.
TEST_F(ProgramTextSave, AnOpenPasswordProtectsEveryPdfKind) {
    constexpr char kPassword[] = "Slip-e2e-7";
    start({testing::sharedPage("phototest.tif")});
    ASSERT_NE(recognisePage(), nullptr);
    bool confirmed = false;
    onToolsSheet(*frame, Qt::Key_E, [&](QDialog& sheet) { setPdfOpenPassword(sheet, kPassword, confirmed); });
    ASSERT_TRUE(confirmed);
    const std::string page = workspace->PageTextUtf8(pageId(1));
    const std::string word = page.substr(0, page.find(' '));
    for (const PdfKindRow& row : kPdfKindRows) {
        SCOPED_TRACE(row.format);
        const std::string path = file(row.name);
        ASSERT_TRUE(saveWithF8(path, row.format));
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path); }, kDialogWaitMs));
        // qpdf's exit status 0: a password is needed to open the file.
        EXPECT_EQ(WEXITSTATUS(std::system(("qpdf --requires-password " + path).c_str())), 0)
            << runCommand("qpdf --show-encryption " + path + " 2>&1");
        EXPECT_NE(WEXITSTATUS(std::system(("pdftotext " + path + " /dev/null 2>/dev/null").c_str())), 0);
        const std::string text = runCommand("pdftotext -enc UTF-8 -upw " + std::string(kPassword) + " " + path + " -");
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    }
}

// A page on yellow paper saved as HTML with the page image behind the
// text: its recognised characters are painted out in the paper's colour, so
// that the picture holds no white (the page had none), read back by PIL.
TEST_F(ProgramTextSave, APageImageOnColouredPaperHasNoWhiteBoxes) {
    const std::string yellow = file("yellow.png");
    ASSERT_EQ(runCommand("convert " + testing::sharedPage("phototest.tif") +
                         " -colorspace sRGB +level-colors 'black,#ffe080' -type TrueColor " + yellow + " 2>&1"),
              "");
    start({yellow});
    ASSERT_NE(recognisePage(), nullptr);
    frame->settings().pictureOutputMode = 2;  // the page image behind the text
    const std::string html = file("yellow.htm");
    ASSERT_TRUE(saveWithF8(html, "HTML ("));
    const std::string picture = file("yellow001.jpg");
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(html) && std::filesystem::exists(picture); },
                                kDialogWaitMs));
    // Per mille of pixels far bluer than the paper (its blue is 0x80).
    const std::string white = runCommand("/usr/bin/python3 -c \"import sys\nfrom PIL import Image\n"
                                         "p=Image.open(sys.argv[1]).convert('RGB')\n"
                                         "b=p.getchannel('B').histogram()\n"
                                         "print(sum(b[200:]) * 1000 // sum(b))\" " + picture + " 2>&1");
    EXPECT_EQ(white, "0\n") << "white boxes where the characters were";
}

// A real scan saved with the program's default image settings as the page
// image PDF and as the compressed one: the compressed file holds the same
// text, a JPEG background under 1-bit letter masks, and shown again looks
// like the page image PDF. The two sizes are measured into the test's
// properties (--gtest_output=xml).
class ProgramCompressedPdf : public ProgramTextSave, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProgramCompressedPdf, KeepsTextAndLooksOfThePageImagePdf) {
    start({testing::sharedPage(GetParam())});
    ASSERT_NE(recognisePage(), nullptr);
    const std::string image = file("image.pdf"), compressed = file("compressed.pdf");
    for (const auto& [row, path] : {std::pair{"PDF画像", image}, std::pair{"高圧縮", compressed}}) {
        ASSERT_TRUE(saveWithF8(path, row));
        ASSERT_TRUE(QTest::qWaitFor([&path = path] { return std::filesystem::exists(path); }, kDialogWaitMs));
    }
    const auto small = std::filesystem::file_size(compressed), large = std::filesystem::file_size(image);
    RecordProperty("image_pdf_bytes", std::to_string(large));
    RecordProperty("compressed_pdf_bytes", std::to_string(small));

    const auto text = [](const std::string& pdf) { return runCommand("pdftotext -enc UTF-8 " + pdf + " - 2>/dev/null"); };
    EXPECT_GT(text(compressed).size(), 100u);
    EXPECT_EQ(text(compressed), text(image));
    // The first image is the background, every other one a letter mask.
    const std::string images = runCommand("pdfimages -list " + compressed + " | tail -n +3 | awk '{print $3, $9}' | uniq -c");
    RecordProperty("compressed_images", images);
    EXPECT_EQ(images.substr(images.find_first_not_of(' '), images.find('\n') - images.find_first_not_of(' ')), "1 image jpeg")
        << images;
    EXPECT_NE(images.find("stencil ccitt"), std::string::npos) << images;
    // Both shown at 100 dpi differ by little more than the JPEG's loss.
    for (const auto& [pdf, name] : {std::pair{image, "image"}, std::pair{compressed, "compressed"}})
        runCommand("pdftoppm -r 100 -gray -png -singlefile " + pdf + " " + file(name));
    const std::string psnr =
        runCommand("compare -metric PSNR " + file("image.png") + " " + file("compressed.png") + " null: 2>&1");
    RecordProperty("psnr", psnr);
    EXPECT_GT(std::atof(psnr.c_str()), kLeastLikeness) << psnr;
    if (const char* shot = std::getenv("VARNEL_COMPRESSED_PDF_PAGE"))
        std::filesystem::copy_file(file("compressed.png"), shot, std::filesystem::copy_options::overwrite_existing);
}

// Two pages measured, a third kept aside as an untuned check.
INSTANTIATE_TEST_SUITE_P(RealScans, ProgramCompressedPdf,
                         ::testing::Values("ndl_meiji_vertical_02.jpg", "1029114_5.jpg", "doclaynet_page_01.jpg"));

}  // namespace
}  // namespace varnel
