// The result window of an area read at once: placed below the area and
// kept on the screen, its text copied whole by the clipboard button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <utility>
#include <vector>

#include "ui/dialogs/quick_result_dialog.h"

namespace varnel {
namespace {

// Checks where the result window places itself and how its text is handed on. The dialogs are
// built and used directly, without a modal loop, but need a QApplication to exist already. Buttons
// are found by their tool tips. The text leaves in two ways: through the function given to the
// constructor, called with a target number and the text, and through the clipboard, which is
// cleared first so that older content cannot pass for the result.
TEST(QuickResultWindow, StaysOnTheScreenBelowTheArea) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QPoint anchor;
        bool movedLeft;
        bool movedUp;
    };
    const Case cases[] = {
        {"inside: at the anchor", screen.topLeft() + QPoint(20, 30), false, false},
        {"at the right edge: moved left", QPoint(screen.right() - 5, screen.top() + 30), true, false},
        {"at the bottom: moved up", QPoint(screen.left() + 20, screen.bottom() - 5), false, true},
        {"off the top left: at the corner", QPoint(-300, -200), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickResultDialog dialog(QStringLiteral("text"), c.anchor, QFont());
        // Read without showing the dialog, so the constructor must have placed it.
        const QRect placed = dialog.frameGeometry();
        EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
        // QRect::right() is the last pixel inside, hence the + 1: with right() at 999, a window
        // 200 wide moves to 999 + 1 - 200 = 800. An anchor at -300 on a screen starting at 0 gives
        // 0.
        EXPECT_EQ(placed.left(), c.movedLeft ? screen.right() + 1 - placed.width() : std::max(c.anchor.x(), screen.left()));
        EXPECT_EQ(placed.top(), c.movedUp ? screen.bottom() + 1 - placed.height() : std::max(c.anchor.y(), screen.top()));
    }
}

// Null if no button has exactly this tip.
QToolButton* buttonWithTip(const QDialog& dialog, const char* tip) {
    for (QToolButton* button : dialog.findChildren<QToolButton*>())
        if (button->toolTip() == QString::fromUtf8(tip)) return button;
    return nullptr;
}

// Word and Excel get the whole text (also left on the clipboard) through
// the program's transfer; without one the two buttons are not shown.
TEST(QuickResultWindow, WordAndExcelButtonsHandTheTextOn) {
    const QString text = QString::fromUtf8("一行目\n二行目 second line");
    std::vector<std::pair<int, QString>> handed;
    QuickResultDialog dialog(text, {10, 10}, QFont(), [&](int target, const QString& t) { handed.emplace_back(target, t); });
    // Children of a window not shown count as invisible, so the check of the button needs this.
    dialog.show();
    QToolButton* word = buttonWithTip(dialog, "Wordへ貼り付け");
    QToolButton* excel = buttonWithTip(dialog, "Excelへ貼り付け");
    ASSERT_NE(word, nullptr);
    ASSERT_NE(excel, nullptr);
    EXPECT_TRUE(word->isVisible());
    QApplication::clipboard()->clear();
    QTest::mouseClick(word, Qt::LeftButton);
    QTest::mouseClick(excel, Qt::LeftButton);
    // In the order of the clicks, with the line break and the Japanese text intact.
    const std::vector<std::pair<int, QString>> expected{{QuickResultDialog::kToWord, text},
                                                        {QuickResultDialog::kToExcel, text}};
    EXPECT_EQ(handed, expected);
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    EXPECT_TRUE(dialog.isVisible()) << "the window stays open";

    QuickResultDialog alone(text, {10, 10}, QFont());
    // Shown as well, so that the buttons are invisible because they are hidden themselves; they
    // still exist and are found.
    alone.show();
    EXPECT_FALSE(buttonWithTip(alone, "Wordへ貼り付け")->isVisible());
    EXPECT_FALSE(buttonWithTip(alone, "Excelへ貼り付け")->isVisible());
}

TEST(QuickResultWindow, TheClipboardButtonCopiesTheWholeText) {
    const QString text = QString::fromUtf8("一行目\n二行目 second line");
    QuickResultDialog dialog(text, {10, 10}, QFont());
    QApplication::clipboard()->clear();
    QToolButton* copy = buttonWithTip(dialog, "クリップボードへ貼り付け");
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    // The button leaves the whole text selected. Only the lengths are compared, because
    // selectedText() gives a paragraph separator in place of the line break.
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>()->textCursor().selectedText().size(), text.size());
}

}  // namespace
}  // namespace varnel
