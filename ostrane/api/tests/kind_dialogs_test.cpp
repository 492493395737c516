// The character-kind dialogs of template fields on the offscreen screen,
// driven by clicks: the area dialog's boxes and its table choice, and the
// table dialog's "AttrWnd" grid with its range buttons.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "api/screen.h"
#include "modal_dialog.h"  // for whenModalUp

namespace {

using ostrane::AreaKindForm;
using ostrane::TableKindForm;

constexpr int kWaitMs = 10000;
constexpr std::int16_t kDigits = 0x08;
constexpr std::int16_t kKanji = 0x04;
constexpr std::int16_t kTableKind = 0x80;

using ostrane_tests::whenModalUp;

template <class Widget>
Widget* named(QWidget& dialog, const char* text) {
    for (Widget* w : dialog.findChildren<Widget*>())
        if (w->text() == QString::fromUtf8(text)) return w;
    return nullptr;
}

// A click on a box's indicator (its middle may lie beyond a short label).
void clickBox(QCheckBox* box) {
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
}

const ostrane::ScreenCalls& calls() { return *ostrane::screen(); }

const char* const kSixKinds[] = {"ひらがな", "カタカナ", "漢字", "数字", "英字", "記号"};

// An area without a limit opens with all six kinds checked and keeps 0 after
// OK; clearing the six boxes also stores 0 (every kind); 数字 alone stores
// digits; 個別字種 with the second table stores the table's number.
TEST(AreaKindDialog, BoxesAndTableGiveTheStoredWords) {
    struct Row {
        const char* name;
        std::function<void(QWidget&)> clicks;
        std::int16_t kinds, table;
    };
    const Row rows[] = {
        {"unchanged", [](QWidget&) {}, 0, 5},
        {"all six cleared",
         [](QWidget& d) {
             for (const char* kind : kSixKinds) clickBox(named<QCheckBox>(d, kind));
         },
         0, 5},
        {"digits alone",
         [](QWidget& d) {
             for (const char* kind : kSixKinds)
                 if (std::string(kind) != "数字") clickBox(named<QCheckBox>(d, kind));
         },
         kDigits, 5},
        {"second table",
         [](QWidget& d) {
             QComboBox* list = d.findChild<QComboBox*>();
             EXPECT_FALSE(list->isEnabled()) << "no table in use yet";
             clickBox(named<QCheckBox>(d, "個別字種"));
             EXPECT_TRUE(list->isEnabled());
             EXPECT_FALSE(named<QCheckBox>(d, "数字")->isEnabled()) << "kinds or a table";
             // From the table in use (the last) up to the second.
             list->setFocus();
             QTest::keyClick(list, Qt::Key_Up);
         },
         0x3F | kTableKind, -2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AreaKindForm form;
        form.table = 5;
        form.tables = {{-1, "システム"}, {-2, "数字と記号"}, {5, "住所"}};
        bool shown = false;
        whenModalUp([&](QWidget& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("文章領域の文字種"));
            for (const char* kind : kSixKinds) EXPECT_TRUE(named<QCheckBox>(dialog, kind)->isChecked()) << kind;
            EXPECT_EQ(dialog.findChild<QComboBox*>()->currentText(), QString::fromUtf8("住所")) << "the table in use";
            row.clicks(dialog);
            shown = true;
            QTest::mouseClick(named<QPushButton>(dialog, "OK"), Qt::LeftButton);
        });
        ASSERT_EQ(calls().runAreaKindBox(nullptr, &form), 1);
        EXPECT_TRUE(shown);
        EXPECT_EQ(form.kinds, row.kinds);
        EXPECT_EQ(form.table, row.table);
    }
}

// An area whose table number names none of the listed tables (0, none
// chosen yet) shows the first; checking 個別字種 and OK without choosing
// another stores that first table, the one shown.
TEST(AreaKindDialog, TheTableShownIsTheTableStored) {
    AreaKindForm form;
    form.tables = {{-1, "システム"}, {4, "住所"}};
    whenModalUp([&](QWidget& dialog) {
        EXPECT_EQ(dialog.findChild<QComboBox*>()->currentText(), QString::fromUtf8("システム"));
        clickBox(named<QCheckBox>(dialog, "個別字種"));
        QTest::mouseClick(named<QPushButton>(dialog, "OK"), Qt::LeftButton);
    });
    ASSERT_EQ(calls().runAreaKindBox(nullptr, &form), 1);
    EXPECT_EQ(form.kinds, 0x3F | kTableKind);
    EXPECT_EQ(form.table, -1);
}

TEST(AreaKindDialog, CancelKeepsTheWordsAndACaptionNamesTheDialog) {
    AreaKindForm form;
    form.kinds = kKanji;
    form.caption = "表領域の文字種";
    whenModalUp([](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("表領域の文字種"));
        EXPECT_TRUE(named<QCheckBox>(dialog, "漢字")->isChecked());
        EXPECT_FALSE(named<QCheckBox>(dialog, "数字")->isChecked());
        EXPECT_FALSE(named<QCheckBox>(dialog, "個別字種")->isEnabled()) << "no table to choose";
        clickBox(named<QCheckBox>(dialog, "数字"));
        QTest::mouseClick(named<QPushButton>(dialog, "ｷｬﾝｾﾙ"), Qt::LeftButton);
    });
    EXPECT_EQ(calls().runAreaKindBox(nullptr, &form), 0);
    EXPECT_EQ(form.kinds, kKanji);
}

// The cell (row, column) of the grid clicked (release is what selects).
void clickCell(QAbstractScrollArea& grid, int row, int column) {
    // The headers' size from the grid's font as the grid measures it.
    const QFontMetrics metrics(grid.font());
    const QPoint at(2 * metrics.maxWidth() + column * 30 + 15, metrics.height() + 2 + row * 20 + 10);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
}

// In a 5 x 6 table, cell (2, 3) clicked, 数字 alone, then "行右": row 2,
// columns 3 to 5 take digits at once and are drawn selected; "終了" hands
// the cells back with every other cell as it was.
TEST(TableKindDialog, RowRightFromTheCurrentCellTakesTheWordsAtOnce) {
    TableKindForm form;
    form.rows = 5;
    form.columns = 6;
    form.cells.assign(5 * 6 * 2, 0);
    form.cells[0] = kKanji;
    QImage shot;
    whenModalUp([&](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("文字種ﾀﾞｲｱﾛｸﾞ"));
        auto* grid = dialog.findChild<QAbstractScrollArea*>("AttrWnd");
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(named<QCheckBox>(dialog, "漢字")->isChecked()) << "cell (0, 0) is current";
        EXPECT_FALSE(named<QCheckBox>(dialog, "数字")->isChecked());
        clickCell(*grid, 2, 3);
        EXPECT_TRUE(named<QCheckBox>(dialog, "数字")->isChecked()) << "a cell without a limit shows all six";
        for (const char* kind : kSixKinds)
            if (std::string(kind) != "数字") clickBox(named<QCheckBox>(dialog, kind));
        QTest::mouseClick(named<QPushButton>(dialog, "行右"), Qt::LeftButton);
        shot = grid->viewport()->grab().toImage();
        if (const char* keep = std::getenv("VARNEL_TEST_SHOTS"))
            dialog.grab().save(QString::fromUtf8(keep) + "/table_kind_dialog.png");
        QTest::mouseClick(named<QPushButton>(dialog, "終了"), Qt::LeftButton);
    });
    ASSERT_EQ(calls().runTableKindBox(nullptr, &form), 1);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) {
            const std::int16_t kinds = form.cells[static_cast<std::size_t>(r * 6 + c) * 2];
            const std::int16_t expected = r == 2 && c >= 3 ? kDigits : r == 0 && c == 0 ? kKanji : 0;
            EXPECT_EQ(kinds, expected) << r << "," << c;
        }
    // The selection inverts the white cells with yellow: blue.
    ASSERT_FALSE(shot.isNull());
    const QFontMetrics metrics(QFont("Arial", 10, QFont::Bold));
    const auto centre = [&](int row, int column) {
        return shot.pixel(2 * metrics.maxWidth() + column * 30 + 15, metrics.height() + 2 + row * 20 + 10);
    };
    for (int c = 0; c < 6; ++c) EXPECT_EQ(centre(2, c), c >= 3 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)) << c;
    EXPECT_EQ(centre(3, 4), qRgb(255, 255, 255));
}

TEST(TableKindDialog, EscapeDropsTheChanges) {
    TableKindForm form;
    form.rows = 2;
    form.columns = 2;
    form.cells.assign(8, kDigits);
    whenModalUp([](QWidget& dialog) {
        QTest::mouseClick(named<QPushButton>(dialog, "全"), Qt::LeftButton);
        QTest::mouseClick(named<QPushButton>(dialog, "全解除"), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(calls().runTableKindBox(nullptr, &form), 0);
    EXPECT_EQ(form.cells, std::vector<std::int16_t>(8, kDigits));
}

// The character-kind table editor's grid, clicked as a user does: a
// Shift-click with no earlier click inverts its code alone; after a click,
// a Shift-click inverts every code from the one before up to it (the
// earlier code stays as its own click left it), backwards as well; a
// Shift-click on the last code inverts it again; the cell of 0x8140 takes
// no click. OK then hands the table back.
TEST(CharKindGrid, ClicksAndShiftClickRangesInvertTheCodes) {
    constexpr int kFirstCode = 0x8140, kLastCode = 0xEAA5, kColumns = 16;
    constexpr int kRows = (kLastCode - kFirstCode) / kColumns + 1;
    ostrane::CharKindForm form;
    form.mode = ostrane::CharKindDialogMode::Register;
    form.caption = "認識文字の設定";
    form.okText = "登録";
    form.title = "範囲";
    form.targets.assign(kLastCode - kFirstCode + 1, 0);
    whenModalUp([](QWidget& dialog) {
        auto* grid = dialog.findChild<QWidget*>("charKindGrid");
        ASSERT_NE(grid, nullptr);
        auto* bar = grid->findChild<QScrollBar*>();
        ASSERT_NE(bar, nullptr);
        // The grid's geometry from its scroll bar: the rows it shows, the
        // cell size and the width of the row headers left of the cells.
        const int visibleRows = kRows - bar->maximum();
        const int cell = grid->height() / visibleRows;
        const int headers = bar->x() - kColumns * cell;
        ASSERT_GT(cell, 0);
        const auto click = [&](int code, bool shift) {
            const int offset = code - kFirstCode;
            const QPoint at(headers + offset % kColumns * cell + cell / 2, offset / kColumns * cell + cell / 2);
            QTest::mouseClick(grid, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::KeyboardModifiers(), at);
        };
        click(0x8150, true);   // no anchor yet: itself alone
        click(0x8141, false);  // the anchor
        click(0x8145, true);   // 0x8142 .. 0x8145
        click(0x8143, true);   // back: 0x8144 and 0x8143 again
        click(0x8143, true);   // the anchor itself once more
        click(0x8140, false);  // not a code to click
        named<QPushButton>(dialog, "登録")->click();
    });
    ASSERT_EQ(calls().runCharKindBox(nullptr, &form), 1);
    std::vector<int> targets;
    for (std::size_t i = 0; i < form.targets.size(); ++i)
        if (form.targets[i] != 0) targets.push_back(kFirstCode + static_cast<int>(i));
    EXPECT_EQ(targets, (std::vector<int>{0x8141, 0x8142, 0x8143, 0x8145, 0x8150}));
    EXPECT_TRUE(form.changed);
    EXPECT_EQ(form.title, "範囲");
}

}  // namespace
