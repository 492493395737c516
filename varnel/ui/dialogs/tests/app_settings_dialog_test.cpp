// The other-applications dialog as the user meets it: the checks of Add and
// Update with their messages, the row buttons that follow the choice of a
// row, and deleting a row after the question (Cancel its default).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "msgbox.h"
#include "res/program_resources.h"  // for registerResources
#include "ui/dialogs/app_settings_dialog.h"

namespace varnel {
namespace {

// Tests CAppSetDlg by working its real controls inside a running modal loop. Each test builds a
// dialog from generated entries; run() queues the steps, opens the dialog and presses OK after
// them, and the results are then read from entries(). What the steps see goes into local variables
// that are checked once the dialog is closed. Message boxes go through a hook into the shared
// list, except in the last part, where a timer answers a real box.
class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "app_settings_dialog_tests";
        static char* argv[] = {name, nullptr};
        // QApplication keeps references to argc and argv, so both are static and outlive this
        // call; the application itself is never deleted.
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
        registerResources();
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

// The texts of the boxes shown; they are answered with their default button.
std::vector<std::string> boxes;

class AppSettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        boxes.clear();
        // Returning true answers the box without showing it, so no test waits for a person. The
        // lambda captures nothing and reaches the list because that is a namespace variable.
        win::setMessageBoxHook([](const char*, const char* text, UINT) {
            boxes.push_back(text);
            return true;
        });
        ASSERT_TRUE(folder.isValid());
        program = folder.filePath("tool").toStdString();
        // Add looks for the program on disk, so the file has to exist; the temporary stream closes
        // it at the end of the statement.
        std::ofstream(program) << "#!/bin/sh\n";
    }
    void TearDown() override { win::setMessageBoxHook(nullptr); }

    // Runs act on the open dialog, then closes it with OK.
    static void run(CAppSetDlg& dialog, const std::function<void(CAppSetDlg&)>& act) {
        // The timer fires only once DoModal runs its event loop, so act finds the dialog open.
        // Capturing by reference works because DoModal does not return before the click on OK.
        QTimer::singleShot(0, [&] {
            act(dialog);
            click(dialog, IDOK);
        });
        dialog.DoModal();
    }
    static QWidget* control(CAppSetDlg& dialog, UINT id) { return dialog.GetDlgItem(static_cast<int>(id))->widget(); }
    // QAbstractButton::click() does nothing on a disabled button, so a click alone does not prove
    // that the button was on.
    static void click(CAppSetDlg& dialog, UINT id) { qobject_cast<QAbstractButton*>(control(dialog, id))->click(); }
    static bool enabled(CAppSetDlg& dialog, UINT id) { return control(dialog, id)->isEnabled(); }
    static void type(CAppSetDlg& dialog, UINT id, const std::string& text) {
        qobject_cast<QLineEdit*>(control(dialog, id))->setText(QString::fromStdString(text));
    }
    static void chooseRow(CAppSetDlg& dialog, int row) {
        qobject_cast<QListWidget*>(control(dialog, CAppSetDlg::kNameList))->setCurrentRow(row);
    }
    static std::vector<std::string> names(const CAppSetDlg& dialog) {
        std::vector<std::string> out;
        for (const OtherApplication& entry : dialog.entries()) out.push_back(entry.menuText);
        return out;
    }
    // entries(3) gives app0, app1 and app2 with the parameters --arg 0 to --arg 2. They share one
    // existing program, so only name and parameters tell them apart.
    std::vector<OtherApplication> entries(int count) const {
        std::vector<OtherApplication> out;
        for (int i = 0; i < count; ++i)
            out.push_back({"app" + std::to_string(i), program, "--arg " + std::to_string(i)});
        return out;
    }

    QTemporaryDir folder;
    std::string program;
};

// Add: refused with its message for a full list, an empty or repeated name,
// a program that is not there; otherwise the row comes last.
TEST_F(AppSettingsDialogTest, AddChecksTheFieldsFirst) {
    // Each refused row breaks one condition and meets the others, which ties the message to its
    // own check: the second, for example, offers app1 to a list of app0 and app1, with a program
    // that exists.
    const struct {
        const char* name;
        int entries;
        std::string menuText;
        bool programThere;
        const char* message;  // nullptr: added
    } rows[] = {
        {"an eleventh entry", 10, "new", true, "これ以上登録できません。"},
        {"a name the list has", 2, "app1", true, "メニュー項目が重複しています。"},
        {"a program that is not there", 2, "new", false, "ファイルが見つかりません。"},
        {"a new name and a program", 2, "new", true, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        boxes.clear();
        CAppSetDlg dialog(entries(row.entries));
        bool addOffAtStart = false, addOnWhenTyped = false, rowButtonsAfter = false;
        run(dialog, [&](CAppSetDlg& d) {
            addOffAtStart = !enabled(d, CAppSetDlg::kAddButton) && !enabled(d, CAppSetDlg::kDeleteButton);
            type(d, CAppSetDlg::kNameEdit, row.menuText);
            type(d, CAppSetDlg::kProgramEdit, row.programThere ? program : program + ".gone");
            addOnWhenTyped = enabled(d, CAppSetDlg::kAddButton);
            click(d, CAppSetDlg::kAddButton);
            rowButtonsAfter = enabled(d, CAppSetDlg::kUpdateButton) && enabled(d, CAppSetDlg::kDeleteButton);
        });
        EXPECT_TRUE(addOffAtStart);
        EXPECT_TRUE(addOnWhenTyped);
        if (row.message != nullptr) {
            ASSERT_EQ(boxes.size(), 1u);
            // rfind from position 0 can match only at the start, so this compares the beginning
            // and leaves further text in the box free.
            EXPECT_EQ(boxes[0].rfind(row.message, 0), 0u) << boxes[0];
            EXPECT_EQ(dialog.entries().size(), static_cast<size_t>(row.entries));
        } else {
            EXPECT_TRUE(boxes.empty());
            ASSERT_EQ(dialog.entries().size(), 3u);
            EXPECT_EQ(dialog.entries().back().menuText, "new");
            EXPECT_EQ(dialog.entries().back().program, program);
            EXPECT_EQ(dialog.entries().back().arguments, "") << "new entries get no parameters";
            EXPECT_TRUE(rowButtonsAfter);
        }
    }
}

// A chosen row fills the fields; Update replaces it in place, keeping its
// parameters, and refuses a name another row has.
TEST_F(AppSettingsDialogTest, UpdateReplacesTheChosenRow) {
    CAppSetDlg dialog(entries(3));
    std::string shownName;
    bool addOff = false;
    run(dialog, [&](CAppSetDlg& d) {
        chooseRow(d, 1);
        shownName = qobject_cast<QLineEdit*>(control(d, CAppSetDlg::kNameEdit))->text().toStdString();
        addOff = !enabled(d, CAppSetDlg::kAddButton) && enabled(d, CAppSetDlg::kUpdateButton);
        // app2 belongs to the third row, so this Update is refused; the second row stays chosen,
        // and the next Update, with a free name, goes to it.
        type(d, CAppSetDlg::kNameEdit, "app2");
        click(d, CAppSetDlg::kUpdateButton);
        type(d, CAppSetDlg::kNameEdit, "renamed");
        type(d, CAppSetDlg::kProgramEdit, "/usr/bin/env");
        click(d, CAppSetDlg::kUpdateButton);
    });
    EXPECT_EQ(shownName, "app1");
    EXPECT_TRUE(addOff);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "メニュー項目が重複しています。");
    EXPECT_EQ(names(dialog), (std::vector<std::string>{"app0", "renamed", "app2"}));
    EXPECT_EQ(dialog.entries()[1].program, "/usr/bin/env");
    EXPECT_EQ(dialog.entries()[1].arguments, "--arg 1");
}

// Delete asks first, Cancel the default: answered by default nothing goes;
// answered OK the row goes and the rest close up.
TEST_F(AppSettingsDialogTest, DeleteAsksAndClosesTheGap) {
    {
        CAppSetDlg dialog(entries(5));
        run(dialog, [&](CAppSetDlg& d) {
            chooseRow(d, 2);
            click(d, CAppSetDlg::kDeleteButton);
        });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "このプログラムをメニューから削除します。");
        EXPECT_EQ(dialog.entries().size(), 5u);
    }
    // Without the hook a real QMessageBox opens, and its own loop holds up the click on Delete
    // until it is answered. The timer below therefore has to be started before that click.
    win::setMessageBoxHook(nullptr);
    CAppSetDlg dialog(entries(5));
    bool cleared = false;
    run(dialog, [&](CAppSetDlg& d) {
        chooseRow(d, 2);
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The active modal widget may still be the settings dialog, for which the cast gives
            // null; the next tick, 10 ms later, looks again.
            if (box == nullptr || !box->isVisible()) return;
            // The timer is inside its own signal, so it is deleted later; stopping it keeps it
            // from firing again while the box closes.
            poll->deleteLater();
            poll->stop();
            box->button(QMessageBox::Ok)->click();
        });
        poll->start(10);
        click(d, CAppSetDlg::kDeleteButton);
        // Reached only after the box is answered, so it sees the state after the deletion.
        cleared = qobject_cast<QLineEdit*>(control(d, CAppSetDlg::kNameEdit))->text().isEmpty() &&
                  !enabled(d, CAppSetDlg::kDeleteButton);
    });
    EXPECT_EQ(names(dialog), (std::vector<std::string>{"app0", "app1", "app3", "app4"}));
    EXPECT_TRUE(cleared);
}

}  // namespace
}  // namespace varnel
