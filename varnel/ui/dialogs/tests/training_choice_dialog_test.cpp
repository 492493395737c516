// The first-use training choice as the user meets it: its texts, colours
// and bold font over the background picture, its height from the dialog
// base unit with every control still inside, and what each way of closing
// it chooses.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

#include "dialogfont.h"             // for dialogFont, dialogBaseUnits
#include "res/program_resources.h"  // for registerResources
#include "ui/dialogs/training_choice_dialog.h"

namespace varnel {
namespace {

class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "training_choice_dialog_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
        registerResources();
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

using Dlg = COcrTrainingDlg;

// The result of a dialog the test had to close itself.
constexpr int kLeftOpen = -2;

QWidget* control(CWnd& dialog, UINT id) {
    CWnd* item = dialog.GetDlgItem(static_cast<int>(id));
    return item != nullptr ? item->widget() : nullptr;
}

QAbstractButton* button(CWnd& dialog, UINT id) { return qobject_cast<QAbstractButton*>(control(dialog, id)); }

QString textOf(CWnd& dialog, UINT id) {
    if (auto* label = qobject_cast<QLabel*>(control(dialog, id))) return label->text();
    if (auto* pressable = button(dialog, id)) return pressable->text();
    return QStringLiteral("(missing)");
}

TEST(TrainingChoiceDialogTest, EachWayOfClosingGivesItsChoice) {
    const struct {
        const char* name;
        std::function<void(Dlg&)> close;
        INT_PTR result;
        TrainingChoice choice;
    } rows[] = {
        {"the training button", [](Dlg& d) { button(d, Dlg::kIdcGuidedTraining)->click(); }, IDOK,
         TrainingChoice::kGuidedTraining},
        {"the start-at-once button", [](Dlg& d) { button(d, Dlg::kIdcStartAtOnce)->click(); }, IDOK,
         TrainingChoice::kStartAtOnce},
        // Space on the button that holds the focus at opening: the first one.
        {"space on the focused first button",
         [](Dlg& d) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d.widget(), Qt::Key_Space); },
         IDOK, TrainingChoice::kGuidedTraining},
        // Neither choice made: nothing is started.
        {"escape", [](Dlg& d) { QTest::keyClick(d.widget(), Qt::Key_Escape); }, IDCANCEL, TrainingChoice::kStartAtOnce},
        {"the close box", [](Dlg& d) { d.widget()->close(); }, IDCANCEL, TrainingChoice::kStartAtOnce},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Dlg dialog;
        QTimer::singleShot(0, [&] {
            dialog.widget()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.widget()));
            row.close(dialog);
            // A way that did not close it must not leave the test waiting.
            if (dialog.widget()->isVisible()) {
                ADD_FAILURE() << "still open";
                dialog.EndDialog(kLeftOpen);
            }
        });
        EXPECT_EQ(dialog.DoModal(), row.result);
        EXPECT_EQ(dialog.choice(), row.choice);
    }
}

TEST(TrainingChoiceDialogTest, TextsColoursAndPlace) {
    Dlg dialog;
    QImage shown;
    QTimer::singleShot(0, [&] {
        QWidget* window = dialog.widget();
        EXPECT_TRUE(window->windowTitle().isEmpty()) << "no caption";
        const struct {
            UINT id;
            const char* text;
        } texts[] = {
            {Dlg::kIdcGuidedTraining, "基本操作を行う(&T)"},
            {Dlg::kIdcTrainingLead, "初めての方はこちらをお選び下さい。"},
            {Dlg::kIdcTrainingNote, "画面下部に基本的な操作手順をお知らせします。\nそれに従って操作を行ってください。"},
            {Dlg::kIdcStartAtOnce, "直ぐに使う(&U)"},
            {Dlg::kIdcStartLead, "基本的な操作方法をご存じの方はこちらをお選び下さい。"},
            {Dlg::kIdcStartNote, "基本操作手順のお知らせはヘルプバーのトレーニング開始を選択すれば実行できます。"},
        };
        for (const auto& row : texts) {
            SCOPED_TRACE(row.id);
            EXPECT_EQ(textOf(dialog, row.id), QString::fromUtf8(row.text));
            EXPECT_TRUE(control(dialog, row.id)->font().bold());
            EXPECT_TRUE(control(dialog, row.id)->isVisible());
        }
        ASSERT_NE(button(dialog, IDCANCEL), nullptr);
        EXPECT_FALSE(button(dialog, IDCANCEL)->isVisible()) << "Cancel is there for Escape only";

        const struct {
            UINT id;
            QColor colour;
        } colours[] = {
            {Dlg::kIdcStartNote, QColor(255, 64, 0)},
            {Dlg::kIdcTrainingNote, QColor(0, 0, 0)},
            {Dlg::kIdcTrainingLead, QColor(0, 64, 0)},
            {Dlg::kIdcStartLead, QColor(0, 64, 0)},
        };
        for (const auto& row : colours) {
            SCOPED_TRACE(row.id);
            QWidget* label = control(dialog, row.id);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), row.colour);
            EXPECT_FALSE(label->autoFillBackground()) << "the picture shows through";
        }

        // 260 eighths of the horizontal base unit of the dialog's font.
        const QSize base = dialogBaseUnits(dialogFont("ＭＳ Ｐゴシック", 9));
        EXPECT_EQ(window->height(), static_cast<int>(std::lround(260.0 * base.width() / 8.0)));
        // Nothing is cut off by the new height.
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (!child->isVisible() || child->parentWidget() != window) continue;
            EXPECT_TRUE(window->rect().contains(child->geometry()))
                << child->metaObject()->className() << " at " << child->geometry().bottom() << " of "
                << window->height();
        }
        shown = window->grab().toImage();
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    ASSERT_FALSE(shown.isNull());
    // The background picture: its dark green band down the left edge, and
    // pale paper (not the window's plain grey) at the bottom right corner.
    EXPECT_EQ(shown.pixelColor(1, shown.height() / 2), QColor(0, 64, 0));
    const QColor corner = shown.pixelColor(shown.width() - 2, shown.height() - 2);
    EXPECT_GT(corner.green(), corner.red()) << corner.name().toStdString();
    EXPECT_GT(corner.green(), 225);
}

}  // namespace
}  // namespace varnel
