// "転送ファイル名設定" as the user meets it: the proposed name selected
// beside its extension, typing stopped at 80 characters while a longer
// proposal stays whole, OK taking the typed name, Cancel leaving the
// proposal, and names that no file may have refused with the dialog kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "msgbox.h"                 // for win::setMessageBoxHook, IDOK, IDCANCEL
#include "res/program_resources.h"  // for registerResources
#include "ui/dialogs/small_dialogs.h"

namespace varnel {
namespace {

// Tests CAskFileName with simulated key events while it runs modally. runDialog sets the proposed
// name and the extension, queues the test's step for the dialog's event loop and returns what
// DoModal gave. A dialog that a step leaves open is closed with kLeftOpen, so a refused name can
// be told from OK and Cancel. One test goes through the accepted and cancelled cases, the other
// through refused names, whose messages a hook collects in the shared list.
class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "ask_file_name_dialog_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
        registerResources();
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

// Control ids for GetDlgItem; small_dialogs.h has no constants for them, so they must be kept
// equal to those of the dialog.
constexpr int kNameBox = 1948;
constexpr int kExtensionLabel = 1951;
// The result of a dialog the test had to close itself.
constexpr int kLeftOpen = -2;

std::vector<std::string> messages;

QLineEdit* nameBox(CAskFileName& dialog) { return qobject_cast<QLineEdit*>(dialog.GetDlgItem(kNameBox)->widget()); }

// Runs the dialog proposing name, acts on it once it is up and gives its result.
INT_PTR runDialog(CAskFileName& dialog, const std::string& name, const std::function<void(CAskFileName&)>& act) {
    dialog.m_strName = name;
    dialog.m_strExtension = ".pdf";
    QTimer::singleShot(0, [&] {
        dialog.widget()->activateWindow();
        // Window activation arrives later than the request, so the step waits for it. A failed
        // ASSERT would leave the lambda with the dialog still open, and DoModal would not return;
        // EXPECT goes on to the closing below.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.widget()));
        act(dialog);
        // A dialog closed by the step is no longer visible and keeps its own result.
        if (dialog.widget()->isVisible()) dialog.EndDialog(kLeftOpen);
    });
    return dialog.DoModal();
}

TEST(AskFileNameDialogTest, TheTypedNameIsTakenAndCancelKeepsTheProposal) {
    const std::string longName(100, 'a');
    const struct {
        const char* name;
        std::string proposed;
        std::function<void(CAskFileName&)> act;
        INT_PTR result;
        std::string taken;
    } rows[] = {
        {"typed over the selected proposal, Return",
         "phototest",
         [](CAskFileName& d) {
             // The proposal is selected, so the first key replaces it: the result is minutes, not
             // phototestminutes.
             QTest::keyClicks(nameBox(d), "minutes");
             QTest::keyClick(nameBox(d), Qt::Key_Return);
         },
         IDOK, "minutes"},
        {"typing stops at 80 characters",
         "",
         [](CAskFileName& d) {
             // 90 keys against a limit of 80: the last ten have no effect.
             QTest::keyClicks(nameBox(d), QString(90, 'b'));
             QTest::keyClick(nameBox(d), Qt::Key_Return);
         },
         IDOK, std::string(80, 'b')},
        // A proposal longer than the limit is shown and comes back whole, and
        // typing cannot make it longer.
        {"a long proposal stays whole",
         longName,
         [](CAskFileName& d) {
             // end(false) drops the selection and goes to the end; otherwise the c would replace
             // all 100 characters.
             nameBox(d)->end(false);
             QTest::keyClicks(nameBox(d), "c");
             QTest::keyClick(nameBox(d), Qt::Key_Return);
         },
         IDOK, longName},
        {"cancel", "phototest",
         [](CAskFileName& d) {
             QTest::keyClicks(nameBox(d), "minutes");
             QTest::keyClick(nameBox(d), Qt::Key_Escape);
         },
         IDCANCEL, "phototest"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CAskFileName dialog;
        QString shown, selected, extension, title;
        // The opening state is read before row.act, which changes the text and closes the dialog.
        const INT_PTR result = runDialog(dialog, row.proposed, [&](CAskFileName& d) {
            title = d.widget()->windowTitle();
            shown = nameBox(d)->text();
            selected = nameBox(d)->selectedText();
            extension = qobject_cast<QLabel*>(d.GetDlgItem(kExtensionLabel)->widget())->text();
            row.act(d);
        });
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(dialog.m_strName, row.taken);
        EXPECT_EQ(title, QStringLiteral("転送ファイル名設定"));
        EXPECT_EQ(shown.toStdString(), row.proposed);
        // Holds for the empty proposal too, where both strings are empty.
        EXPECT_EQ(selected, shown) << "the proposal is selected";
        EXPECT_EQ(extension, QStringLiteral(".pdf"));
    }
}

TEST(AskFileNameDialogTest, ANameNoFileMayHaveIsRefusedAndKept) {
    win::setMessageBoxHook([](const char*, const char* text, UINT) {
        messages.push_back(text);
        return true;
    });
    // Both paths hold a slash, which is among the characters the message lists; the dot is not.
    const struct {
        const char* name;
        const char* typed;
        const char* message;
    } rows[] = {
        {"a folder above", "../minutes", "ファイル名には次の文字は使えません。\n\\/:*?\"<>|"},
        {"an absolute path", "/tmp/minutes", "ファイル名には次の文字は使えません。\n\\/:*?\"<>|"},
        {"empty", "", "ファイル名が指定されていません。\nファイル名を入力してください。"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        messages.clear();
        CAskFileName dialog;
        bool keptOpen = false;
        QString kept;
        const INT_PTR result = runDialog(dialog, "phototest", [&](CAskFileName& d) {
            // Removes the selected proposal first. The empty row types nothing after it, so
            // without this key phototest would still be in the field.
            QTest::keyClick(nameBox(d), Qt::Key_Backspace);
            QTest::keyClicks(nameBox(d), row.typed);
            QTest::keyClick(nameBox(d), Qt::Key_Return);
            keptOpen = d.widget()->isVisible();
            kept = nameBox(d)->text();
        });
        EXPECT_TRUE(keptOpen);
        EXPECT_EQ(kept, QString::fromUtf8(row.typed)) << "what was typed stays to be mended";
        EXPECT_EQ(result, kLeftOpen);
        EXPECT_EQ(dialog.m_strName, "phototest");
        EXPECT_EQ(messages, std::vector<std::string>{row.message});
    }
    // The hook would stay in place after this test unless taken away here; the checks above are
    // all EXPECT, so this line is reached after a failed one too.
    win::setMessageBoxHook(nullptr);
}

}  // namespace
}  // namespace varnel
