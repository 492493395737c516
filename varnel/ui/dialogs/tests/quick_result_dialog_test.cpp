// The result window of an area read at once: placed below the area and
// kept on the screen, its text copied whole by the clipboard button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "ui/dialogs/quick_result_dialog.h"

namespace varnel {
namespace {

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
        const QRect placed = dialog.frameGeometry();
        EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
        EXPECT_EQ(placed.left(), c.movedLeft ? screen.right() + 1 - placed.width() : std::max(c.anchor.x(), screen.left()));
        EXPECT_EQ(placed.top(), c.movedUp ? screen.bottom() + 1 - placed.height() : std::max(c.anchor.y(), screen.top()));
    }
}

TEST(QuickResultWindow, TheClipboardButtonCopiesTheWholeText) {
    const QString text = QString::fromUtf8("一行目\n二行目 second line");
    QuickResultDialog dialog(text, {10, 10}, QFont());
    QApplication::clipboard()->clear();
    auto* copy = dialog.findChild<QToolButton*>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->toolTip(), QString::fromUtf8("クリップボードへ貼り付け"));
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>()->textCursor().selectedText().size(), text.size());
}

}  // namespace
}  // namespace varnel
