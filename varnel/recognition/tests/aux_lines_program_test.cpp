// The started program reading a table printed without any lines: the user
// draws an area over it, opens the auxiliary-line panel from the picture
// window's toolbar, clicks the column and row lines into the picture, and
// after OK, F6 and F8 the saved workbook (read back by openpyxl) holds the
// table with the columns the lines part. A ruled table's cell chosen by a
// click in the character-class dialog takes its own classes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/dialogs/char_class_dialog.h"
#include "ui/picture/aux_line_dialog.h"
#include "ui/picture/aux_line_panel.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::runCommand;

constexpr int kDialogWaitMs = 20000;  // a dialog or a file on a loaded machine

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

// Ink extents of the rendered table from the renderer's character boxes.
struct TableInk {
    std::vector<std::pair<int, int>> columns;  // left and right ink of each column
    std::vector<std::pair<int, int>> rows;     // top and bottom ink of each row
};

// A four-column table without frame or inner lines, its gutters narrower
// than a character: white alone does not part its columns. Ruled, it has
// solid lines around every cell.
std::string renderTable(const std::string& folder, TableInk& ink, bool ruled) {
    const std::string text = folder + "/table.in";
    std::ofstream(text) << "品名\t数量\t単価\t金額\n"
                           "りんご\t12\t150\t1,800\n"
                           "みかん\t30\t40\t1,200\n"
                           "ぶどう\t5\t480\t2,400\n";
    const std::string command = "/usr/bin/python3 " + environment("VARNEL_SOURCE_DIR") +
                                "/tools/render_pages/render_pages.py --kind ruled-table " +
                                (ruled ? "--frame solid --inner-rules solid " : "--frame none --inner-rules none ") +
                                "--page 1400x800 --margin 60px --dpi 300 --text " + text + " --out " + folder +
                                " --name table >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream boxes(folder + "/table.boxes.tsv");
    std::string line;
    std::getline(boxes, line);
    while (std::getline(boxes, line)) {
        std::istringstream fields(line);
        std::string character;
        int left = 0, top = 0, right = 0, bottom = 0, textLine = 0, row = 0, column = 0;
        fields >> character >> left >> top >> right >> bottom >> textLine >> row >> column;
        const auto widen = [](std::vector<std::pair<int, int>>& spans, int at, int from, int to) {
            if (at >= static_cast<int>(spans.size())) spans.resize(at + 1, {1 << 20, 0});
            spans[at] = {std::min(spans[at].first, from), std::max(spans[at].second, to)};
        };
        widen(ink.columns, column, left, right);
        widen(ink.rows, row, top, bottom);
    }
    return folder + "/table.tif";
}

// The workbook's cells by row and column, as openpyxl reads them.
std::map<std::pair<int, int>, std::string> readCells(const std::string& path) {
    const std::string text = runCommand("/usr/bin/python3 " + environment("VARNEL_SOURCE_DIR") +
                                        "/varnel/output/tests/read_workbook.py '" + path + "' 2>&1");
    std::map<std::pair<int, int>, std::string> cells;
    const std::regex cell("^[^!]*!([0-9]+),([0-9]+)=[sn]:(.*)$");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, cell)) cells[{std::stoi(m[1]), std::stoi(m[2])}] = m[3];
    }
    return cells;
}

class AuxLinesProgram : public StartedProgram {
protected:
    // A click at an image point of the picture, at the view's zoom.
    static void clickAt(picture::COcrDwView& view, QPoint image) {
        const QPoint at(image.x() / view.reduction() - view.scrollX(), image.y() / view.reduction() - view.scrollY());
        sendMouse(view.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        sendMouse(view.viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // The picture window's tool button of the text.
    QAction* toolButton(const char* text) {
        for (QToolBar* bar : frame->mainWindow()->findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (action->text() == QString::fromUtf8(text)) return action;
        return nullptr;
    }
    // The table rendered (borderless unless ruled) and opened, a table area
    // drawn over it and selected; ink out.
    void openTable(TableInk& ink, bool ruled = false);
    // The selected area recognised (again, the old text overwritten, when
    // it was read before) and saved as a workbook; its cells out.
    void recogniseAndSave(std::map<std::pair<int, int>, std::string>& cells, const std::string& name = "table");
    void readWithLinesIn(const std::vector<int>& gutters, std::map<std::pair<int, int>, std::string>& cells);
    QTemporaryDir folder;
    picture::COcrDwView* view = nullptr;
};

// The table's cells after lines in the given gutters (0 between the first
// and second column), the area's sides and between every row; the rows are
// the keys' first numbers.
void AuxLinesProgram::openTable(TableInk& ink, bool ruled) {
    const std::string page = renderTable(folder.path().toStdString(), ink, ruled);
    ASSERT_FALSE(page.empty()) << "the renderer did not run";
    ASSERT_EQ(ink.columns.size(), 4u);
    ASSERT_EQ(ink.rows.size(), 4u);
    start({page}, false);
    frame->settings().textFolder = folder.path().toStdString();
    QWidget* window = frame->widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->viewport()->width() >= 1400 / 4; }, kWindowWaitMs));
    pressShortcut(window, Qt::Key_4, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->reduction() == 4; }, kWindowWaitMs));
    view->ScrollClamped(0, 0);

    // The area over the table, a margin of white around its ink.
    constexpr int kMargin = 24;
    const int left = ink.columns.front().first - kMargin, right = ink.columns.back().second + kMargin;
    const int top = ink.rows.front().first - kMargin, bottom = ink.rows.back().second + kMargin;
    // A table area, by the area-type menu; laid out at once, then chosen by a click.
    triggerMenu(kCmdAreaTable);
    drawArea(*view, {left, top}, {right, bottom});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->areas().HasFields(); }, kWindowWaitMs));
    if (!view->areas().HasSelection()) clickAt(*view, {left + kMargin / 2, top + kMargin / 2});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->areas().HasSelection(); }, kWindowWaitMs));
}

void AuxLinesProgram::readWithLinesIn(const std::vector<int>& gutters, std::map<std::pair<int, int>, std::string>& cells) {
    TableInk ink;
    openTable(ink);
    if (HasFatalFailure()) return;
    QWidget* window = frame->widget();
    QAction* button = toolButton("補助線設定");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, kWindowWaitMs));
    button->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->auxiliaryLinePanel() != nullptr; }, kWindowWaitMs));
    picture::CHojyosenEx& panel = *view->auxiliaryLinePanel();
    const RECT area = panel.area();
    EXPECT_LE(area.left, ink.columns.front().first) << "the table's area is the one edited";
    EXPECT_GE(area.right, ink.columns.back().second);
    // Vertical lines: the area's two sides and the middle of each gutter.
    const int midY = (area.top + area.bottom) / 2;
    clickAt(*view, {static_cast<int>(area.left) + 4, midY});
    for (const int c : gutters) clickAt(*view, {(ink.columns[c].second + ink.columns[c + 1].first) / 2, midY});
    clickAt(*view, {static_cast<int>(area.right) - 8, midY});
    // Horizontal lines: the panel's "横線作成" clicked, then the area's top
    // and bottom and between the rows. (Its Alt letter does not always
    // reach a tool window of the running program under Xvfb.)
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    QAbstractButton* addHorizontal = nullptr;
    for (QAbstractButton* b : panel.findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("横線作成(&C)")) addHorizontal = b;
    ASSERT_NE(addHorizontal, nullptr);
    QTest::mouseClick(addHorizontal, Qt::LeftButton, {}, QPoint(4, addHorizontal->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.mode() == picture::AuxLineMode::kAddHorizontal; }, kWindowWaitMs));
    const int midX = (area.left + area.right) / 2;
    clickAt(*view, {midX, static_cast<int>(area.top) + 4});
    for (std::size_t r = 0; r + 1 < ink.rows.size(); ++r)
        clickAt(*view, {midX, (ink.rows[r].second + ink.rows[r + 1].first) / 2});
    clickAt(*view, {midX, static_cast<int>(area.bottom) - 8});
    ASSERT_EQ(panel.lines().kept().size(), gutters.size() + 2 + ink.rows.size() + 1);
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) window->grab().save(QString(dir) + "/aux_lines.png");
    QTest::keyClick(&panel, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->auxiliaryLinePanel() == nullptr; }, kWindowWaitMs));
    recogniseAndSave(cells);
}

void AuxLinesProgram::recogniseAndSave(std::map<std::pair<int, int>, std::string>& cells, const std::string& name) {
    QWidget* window = frame->widget();
    const std::string before = workspace->PageTextUtf8(pageId(1));
    if (before.empty()) {
        ASSERT_TRUE(recogniseSelectedByKey());
    } else {
        // Read before: the question is answered with its default, "上書き".
        whenModalUp([](QWidget& question) { QTest::keyClick(&question, Qt::Key_Return); });
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F6);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return frame->GetBusyMode() == kBusyIdle && QApplication::activeModalWidget() == nullptr &&
                       workspace->PageTextUtf8(pageId(1)) != before;
            },
            kRecognitionWaitMs)) << "the page read again changed nothing";
    }
    const std::string xlsx = folder.path().toStdString() + "/" + name + ".xlsx";
    bool seen = false;
    whenModalUp([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr) return;
        seen = true;
        chooseFileType(*dialog, "Excel2007");
        typeNameAndReturn(*dialog, xlsx);
    });
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F8);
    ASSERT_TRUE(seen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(xlsx); }, kDialogWaitMs));

    cells = readCells(xlsx);
}

// Every cell's text by row, the columns parted by tabs.
std::string describeCells(const std::map<std::pair<int, int>, std::string>& cells) {
    std::string all;
    int row = -1;
    for (const auto& [at, value] : cells) {
        all += at.first == row ? "\t" : (row < 0 ? "" : "\n");
        row = at.first;
        all += value;
    }
    return all;
}

TEST_F(AuxLinesProgram, LinesInEveryGutterMakeATableWithItsFourColumns) {
    std::map<std::pair<int, int>, std::string> cells;
    readWithLinesIn({0, 1, 2}, cells);
    EXPECT_EQ(describeCells(cells), "品名\t数量\t単価\t金額\nりんご\t12\t150\t1,800\nみかん\t30\t40\t1,200\n"
                                    "ぶどう\t5\t480\t2,400");
}

// The layout follows the lines, not the white: with one column line the
// last three columns stay together in one cell per row.
TEST_F(AuxLinesProgram, OneColumnLineMakesTwoColumns) {
    std::map<std::pair<int, int>, std::string> cells;
    readWithLinesIn({0}, cells);
    EXPECT_EQ(describeCells(cells), "品名\t数量単価金額\nりんご\t121501,800\nみかん\t30401,200\nぶどう\t54802,400");
}

// The same table through the data-delimiting settings: "データ区切り設定"
// opened by its button on the attribute toolbar, "補助線作成" pressed there, the scale
// stepped to 1/4 by the keyboard and the lines clicked into the dialog's
// own copy of the page; after its OK and "設定" the workbook holds the four
// columns the lines part.
TEST_F(AuxLinesProgram, LinesDrawnInTheDelimitingSettingsPartTheColumns) {
    TableInk ink;
    openTable(ink);
    ASSERT_FALSE(HasFatalFailure());
    QWidget* window = frame->widget();
    bool delimitingSeen = false, linesSeen = false, auxiliaryEnabled = false;
    std::size_t linesKept = 0;
    whenModalUp([&](QWidget& delimiting) {
        auto* settings = qobject_cast<QDialog*>(&delimiting);
        if (settings == nullptr || settings->windowTitle() != QString::fromUtf8("データ区切り設定")) return;
        delimitingSeen = true;
        QAbstractButton* auxiliary = buttonNamed(*settings, "補助線作成(&K)...");
        QAbstractButton* set = buttonNamed(*settings, "設定");
        if (auxiliary == nullptr || set == nullptr) return settings->reject();
        auxiliaryEnabled = auxiliary->isEnabled();
        EXPECT_FALSE(set->isEnabled()) << "nothing to set before a change";
        whenModalUp([&](QWidget& modal) {
            auto* dialog = dynamic_cast<picture::CHojyosen*>(&modal);
            if (dialog == nullptr) return static_cast<void>(qobject_cast<QDialog*>(&modal)->reject());
            linesSeen = true;
            // The scale by the arrow keys: 1/12, 1/8, 1/4, where the whole page
            // fits the panel.
            auto* scale = dialog->findChild<QAbstractSpinBox*>();
            QTest::keyClick(scale, Qt::Key_Up);
            QTest::keyClick(scale, Qt::Key_Up);
            EXPECT_EQ(dialog->divisor(), 4);
            EXPECT_EQ(scale->text(), QStringLiteral("1/4"));
            const auto clickPage = [&](int x, int y) {
                QTest::mouseClick(dialog->panel(), Qt::LeftButton, {},
                                  QPoint(x / dialog->divisor(), y / dialog->divisor()) - dialog->offsets());
            };
            RECT area{};
            view->areas().GetCurrentFieldRect(area);
            // Vertical lines: the area's sides and every gutter.
            const int midY = (area.top + area.bottom) / 2;
            clickPage(area.left + 8, midY);
            for (std::size_t c = 0; c + 1 < ink.columns.size(); ++c)
                clickPage((ink.columns[c].second + ink.columns[c + 1].first) / 2, midY);
            clickPage(area.right - 8, midY);
            // Horizontal lines, "横線作成(&H)" clicked: top, bottom and between
            // the rows.
            QAbstractButton* horizontal = buttonNamed(*dialog, "横線作成(&H)");
            QTest::mouseClick(horizontal, Qt::LeftButton, {}, QPoint(4, horizontal->height() / 2));
            EXPECT_EQ(dialog->mode(), picture::AuxLineMode::kAddHorizontal);
            const int midX = (area.left + area.right) / 2;
            clickPage(midX, area.top + 8);
            for (std::size_t r = 0; r + 1 < ink.rows.size(); ++r)
                clickPage(midX, (ink.rows[r].second + ink.rows[r + 1].first) / 2);
            clickPage(midX, area.bottom - 8);
            linesKept = dialog->lines().kept().size();
            if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
                dialog->grab().save(QString(dir) + "/aux_line_dialog_program.png");
            QTest::keyClick(dialog, Qt::Key_Return);
        }, settings);
        // (Alt letters do not reliably reach the boxes of the running
        // program under Xvfb without a window manager: buttons are clicked.)
        QTest::mouseClick(auxiliary, Qt::LeftButton);
        if (!linesSeen) return settings->reject();
        EXPECT_TRUE(QTest::qWaitFor([&] { return set->isEnabled(); }, kDialogWaitMs)) << "OK of the lines enables 設定";
        QTest::mouseClick(set, Qt::LeftButton);
    });
    // The attribute toolbar's button opens the settings.
    QWidget* button = toolbarButton(frame->mainWindow(), kCmdDataDelimiting);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, kWindowWaitMs));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    ASSERT_TRUE(delimitingSeen);
    EXPECT_TRUE(auxiliaryEnabled) << "a table area is selected while areas are laid out";
    ASSERT_TRUE(linesSeen);
    EXPECT_EQ(linesKept, ink.columns.size() + 1 + ink.rows.size() + 1);

    std::map<std::pair<int, int>, std::string> cells;
    recogniseAndSave(cells);
    EXPECT_EQ(describeCells(cells), "品名\t数量\t単価\t金額\nりんご\t12\t150\t1,800\nみかん\t30\t40\t1,200\n"
                                    "ぶどう\t5\t480\t2,400");
}

// Character classes of one cell: the ruled table read once, then the
// character-class dialog opened by the menu keys beside the picture, the
// cell of "りんご" clicked in the picture, every class cleared and digits
// checked by the keyboard, "終了" by Return. Read again, that cell alone
// holds no kana; every other cell reads as before.
TEST_F(AuxLinesProgram, ClassesSetOnAClickedCellReachThatCellAloneWhenReadAgain) {
    TableInk ink;
    openTable(ink, true);
    ASSERT_FALSE(HasFatalFailure());
    std::map<std::pair<int, int>, std::string> before;
    recogniseAndSave(before, "before");
    ASSERT_EQ(before[std::pair(2, 1)], "りんご") << describeCells(before);
    ASSERT_TRUE(view->areas().HasFields()) << "the laid-out table stays after the reading";
    // The table's area chosen again by a click on its margin.
    if (!view->areas().HasSelection()) {
        Fld* table = view->areas().GetFieldList()->next;
        clickAt(*view, {table->left + 6, table->top + 6});
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->areas().GetCurrentField() != nullptr; }, kWindowWaitMs));

    QWidget* window = frame->widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    chooseByKeys(window, {Qt::Key_R, Qt::Key_M, Qt::Key_N});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->charClassDialog() != nullptr; }, kWindowWaitMs));
    CAtrSetDlg& classes = *view->charClassDialog();
    auto& dialog = *static_cast<QDialog*>(classes.widget());
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("認識字種設定"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog leaves the picture to the user";
    ASSERT_TRUE(classes.rangeEnabled()) << "a laid-out table's ranges are offered";
    for (const UINT id : {CAtrSetDlg::kIdcRangeColumn, CAtrSetDlg::kIdcRangeRow, CAtrSetDlg::kIdcRangeAll})
        EXPECT_TRUE(classes.GetDlgItem(static_cast<int>(id))->widget()->isEnabled()) << id;

    // The click on the picture chooses the cell and marks it alone.
    const QPoint apples((ink.columns[0].first + ink.columns[0].second) / 2, (ink.rows[1].first + ink.rows[1].second) / 2);
    clickAt(*view, apples);
    ASSERT_TRUE(QTest::qWaitFor([&] { return classes.highlights().size() == 1u; }, kWindowWaitMs));
    EXPECT_EQ(classes.currentChange().column, 1);
    EXPECT_EQ(classes.currentChange().row, 2);
    const RECT& marked = classes.highlights().front();
    EXPECT_TRUE(marked.left < apples.x() && apples.x() < marked.right && marked.top < apples.y() &&
                apples.y() < marked.bottom);

    const auto box = [&](const char* label) -> QCheckBox* {
        for (QCheckBox* b : dialog.findChildren<QCheckBox*>())
            if (b->text().startsWith(QString::fromUtf8(label))) return b;
        return nullptr;
    };
    QAbstractButton* clearAll = buttonNamed(dialog, "全属性解除(&C)");
    QCheckBox* digits = box("数字");
    ASSERT_TRUE(clearAll != nullptr && digits != nullptr);
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    clearAll->setFocus();
    QTest::keyClick(clearAll, Qt::Key_Space);
    digits->setFocus();
    QTest::keyClick(digits, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return digits->isChecked(); }, kWindowWaitMs));
    EXPECT_EQ(classes.currentChange().mask, kClassDigits);
    view->viewport()->repaint();
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) {
        window->grab().save(QString(dir) + "/char_class_cell.png");
        dialog.grab().save(QString(dir) + "/char_class_cell_dialog.png");
    }
    QTest::keyClick(digits, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->charClassDialog() == nullptr && frame->GetBusyMode() == kBusyIdle; },
                                kWindowWaitMs));

    std::map<std::pair<int, int>, std::string> after;
    recogniseAndSave(after, "after");
    const auto kana = [](const std::string& utf8) {
        long n = 0;
        for (const char32_t ch : QString::fromStdString(utf8).toStdU32String()) n += ch >= 0x3041 && ch <= 0x30FF;
        return n;
    };
    EXPECT_EQ(kana(after[std::pair(2, 1)]), 0) << after[std::pair(2, 1)];
    for (const auto& [at, text] : before)
        if (at != std::pair{2, 1}) EXPECT_EQ(after[at], text) << at.first << "," << at.second;
}

}  // namespace
}  // namespace varnel
