// The data-delimiting dialog's button for auxiliary lines: usable only when
// the editor can open and the area is not a text area; the editor's OK
// makes "設定" usable, its Cancel does not.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include "res/program_resources.h"
#include "ui/dialogs/delimiting_dialog.h"

namespace varnel {
namespace {

// Checks how one button's state depends on a callback and on the area kind. Each row sets up a
// CDataKugiriDlg, gives it a stand-alone lambda as the editor or leaves the callback empty, and
// runs it modally. A queued lambda reads the buttons, may click the auxiliary one, reads again and
// cancels. The counter shows whether the click reached the editor.
class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "delimiting_dialog_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
        registerResources();
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

constexpr int kAuxiliaryLinesButton = 1320;

QAbstractButton* button(CWnd& dialog, int id) {
    CWnd* control = dialog.GetDlgItem(id);
    return control != nullptr ? qobject_cast<QAbstractButton*>(control->widget()) : nullptr;
}

TEST(DelimitingDialogTest, AuxiliaryLinesButtonFollowsTheEditorAndTheAreaKind) {
    const struct {
        const char* name;
        bool editor;       // the editor can open
        int areaKind;
        int editorAnswer;  // -1: not clicked
        bool buttonEnabled, setEnabledAfter;
        int opened;
    } rows[] = {
        {"a table area with the editor: its OK enables 設定", true, kCmdAreaTable, 1, true, true, 1},
        {"the editor's Cancel leaves 設定 off", true, kCmdAreaTable, 0, true, false, 1},
        {"an automatic area has the button too", true, kCmdAreaAuto, -1, true, false, 0},
        {"no picture area to draw on", false, kCmdAreaTable, -1, false, false, 0},
        {"a text area has no ruled lines", true, kCmdAreaText, -1, false, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CDataKugiriDlg dialog;
        dialog.m_bAutoAllowed = 1;
        dialog.m_nAreaKind = row.areaKind;
        int opened = 0;
        // An empty callback is how the dialog learns that the editor cannot open; the button is
        // then off even for a table area.
        if (row.editor) {
            dialog.m_editAuxiliaryLines = [&](QWidget* parent) {
                EXPECT_EQ(parent, dialog.widget());
                ++opened;
                // True stands for the editor's OK and is what enables the set button; false leaves
                // it off.
                return row.editorAnswer == 1;
            };
        }
        // setBefore starts as true, the value the test rejects, so a lambda that never ran is
        // noticed.
        bool enabled = false, setBefore = true, setAfter = false;
        QTimer::singleShot(0, [&] {
            QAbstractButton* auxiliary = button(dialog, kAuxiliaryLinesButton);
            QAbstractButton* set = button(dialog, IDOK);
            ASSERT_TRUE(auxiliary != nullptr && set != nullptr);
            enabled = auxiliary->isEnabled();
            setBefore = set->isEnabled();
            if (row.editorAnswer >= 0) auxiliary->click();
            // click() returns only after the connected code has run, so the editor has already
            // answered when this is read.
            setAfter = set->isEnabled();
            // Every row leaves by Cancel, even with the set button enabled, so DoModal has the
            // same result throughout.
            button(dialog, IDCANCEL)->click();
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(enabled, row.buttonEnabled);
        EXPECT_FALSE(setBefore) << "nothing to set before a change";
        EXPECT_EQ(setAfter, row.setEnabledAfter);
        EXPECT_EQ(opened, row.opened);
    }
}

}  // namespace
}  // namespace varnel
