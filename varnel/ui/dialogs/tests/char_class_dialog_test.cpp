// The character-class dialog as the user meets it: a mask of no limit shows
// every class, the buttons and boxes change the mask, and the individual
// kind takes a catalogue table's number with the class boxes off.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <functional>

#include "res/program_resources.h"  // for registerResources
#include "ui/dialogs/char_class_dialog.h"

namespace varnel {
namespace {

// Each test drives a live modal CAtrSetDlg and checks the public members it leaves behind. It
// fills those members first, queues a lambda on a zero-delay timer and calls DoModal. The lambda
// then runs inside the dialog's own event loop, where it reads the controls, clicks them and
// closes the dialog. Results reach the expectations through locals captured by reference, which
// are read once DoModal has returned. The environment creates the QApplication before the first
// test, because Qt needs one before any widget exists.
class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv, so these are static and last as long as
        // the application does.
        static int argc = 1;
        static char name[] = "char_class_dialog_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
        registerResources();
    }
};
// GoogleTest takes ownership of the environment. Registration happens while globals are
// initialised, so SetUp runs ahead of the first test.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

// Gives null for an unknown id and also for a control that is not a button. Callers use the result
// unchecked, so the id they pass must name a button.
QAbstractButton* button(CWnd& dialog, UINT id) {
    CWnd* control = dialog.GetDlgItem(static_cast<int>(id));
    return control ? qobject_cast<QAbstractButton*>(control->widget()) : nullptr;
}

bool enabled(CWnd& dialog, UINT id) {
    CWnd* control = dialog.GetDlgItem(static_cast<int>(id));
    return control != nullptr && control->widget()->isEnabled();
}

constexpr UINT kClassIds[] = {CAtrSetDlg::kIdcHiragana, CAtrSetDlg::kIdcKatakana, CAtrSetDlg::kIdcKanji,
                              CAtrSetDlg::kIdcDigits,   CAtrSetDlg::kIdcAlphabet, CAtrSetDlg::kIdcSymbols};

int checkedClasses(CWnd& dialog) {
    int n = 0;
    for (const UINT id : kClassIds) n += button(dialog, id)->isChecked() ? 1 : 0;
    return n;
}

// A user index with one entry: table 7 titled "数字表" (Shift-JIS).
std::string catalogueWithOneTable(const QTemporaryDir& folder) {
    const std::string index = folder.path().toStdString() + "/User.csp";
    // The braces build a six-byte string with its zeros kept; a plain C string would end at the
    // first zero.
    std::string bytes = {1, 0, 7, 0, 7, 0};
    std::string title = "\x90\x94\x8E\x9A\x95\x5C";  // 数字表
    // The title field has a fixed width: six Shift-JIS bytes and 249 zeros make 255, and the file
    // comes to 261 bytes.
    title.resize(255, '\0');
    bytes += title;
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before its path is returned.
    std::ofstream(index, std::ios::binary) << bytes;
    return index;
}

TEST(CharClassDialogTest, ButtonsAndBoxesSetTheMask) {
    const struct {
        const char* name;
        int mask;
        std::function<void(CAtrSetDlg&)> act;
        UINT closeWith;
        int shownChecked;  // class boxes checked on opening
        // A mask of 0 has two readings. Going in, it checks all six boxes, and a plain OK turns it
        // into kAllCharClasses; after the clear button, OK hands back 0 itself.
        int expectedMask;
        // Tells OK from Cancel. The mask cannot: in the last row the click on letters has already
        // changed it to kClassDigits, and Cancel does not restore it.
        bool finished;
    } rows[] = {
        {"no limit shows every class", 0, [](CAtrSetDlg&) {}, IDOK, 6, kAllCharClasses, true},
        {"clear all leaves none", 0, [](CAtrSetDlg& d) { button(d, CAtrSetDlg::kIdcClearAll)->click(); }, IDOK, 6, 0,
         true},
        {"digits after clearing", 0,
         [](CAtrSetDlg& d) {
             button(d, CAtrSetDlg::kIdcClearAll)->click();
             button(d, CAtrSetDlg::kIdcDigits)->click();
         },
         IDOK, 6, kClassDigits, true},
        {"set all from kana only", kClassHiragana | kClassKatakana,
         [](CAtrSetDlg& d) { button(d, CAtrSetDlg::kIdcSetAll)->click(); }, IDOK, 2, kAllCharClasses, true},
        {"unchecking letters", kClassDigits | kClassAlphabet,
         [](CAtrSetDlg& d) { button(d, CAtrSetDlg::kIdcAlphabet)->click(); }, IDCANCEL, 2, kClassDigits, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CAtrSetDlg dialog;
        dialog.m_mask = row.mask;
        // No count of boxes can be -1, so the check on it fails if the lambda never ran.
        int shown = -1;
        bool individualOff = false;
        QTimer::singleShot(0, [&] {
            shown = checkedClasses(dialog);
            // No catalogue: the individual kind cannot be chosen.
            individualOff = !enabled(dialog, CAtrSetDlg::kIdcIndividual) && !enabled(dialog, CAtrSetDlg::kIdcTitles);
            row.act(dialog);
            if (row.closeWith == IDOK) button(dialog, IDOK)->click();
            else dialog.EndDialog(IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_EQ(shown, row.shownChecked);
        EXPECT_TRUE(individualOff);
        EXPECT_EQ(dialog.m_mask, row.expectedMask);
        EXPECT_EQ(dialog.m_finished, row.finished);
    }
}

// The individual kind: the class boxes go off, the table list on, and the
// table's number is taken.
TEST(CharClassDialogTest, TheIndividualKindTakesTheListedTable) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CAtrSetDlg dialog;
    dialog.m_specFile = catalogueWithOneTable(folder);
    dialog.m_mask = kClassDigits;
    bool before = false, classesOff = false, listOn = false;
    QString listed;
    QTimer::singleShot(0, [&] {
        // A catalogue alone does not turn the table list on; the individual kind has to be clicked
        // first.
        before = enabled(dialog, CAtrSetDlg::kIdcDigits) && !enabled(dialog, CAtrSetDlg::kIdcTitles);
        button(dialog, CAtrSetDlg::kIdcIndividual)->click();
        classesOff = !enabled(dialog, CAtrSetDlg::kIdcDigits) && !enabled(dialog, CAtrSetDlg::kIdcKanji);
        listOn = enabled(dialog, CAtrSetDlg::kIdcTitles) && enabled(dialog, CAtrSetDlg::kIdcBrowse);
        auto* titles = qobject_cast<QComboBox*>(dialog.GetDlgItem(CAtrSetDlg::kIdcTitles)->widget());
        listed = titles != nullptr ? titles->currentText() : QString();
        button(dialog, IDOK)->click();
    });
    dialog.DoModal();
    EXPECT_TRUE(before);
    EXPECT_TRUE(classesOff);
    EXPECT_TRUE(listOn);
    EXPECT_EQ(listed, QString::fromUtf8("数字表"));
    // The individual kind adds its bit to the mask. The digits bit set before opening stays,
    // though its box is now off.
    EXPECT_EQ(dialog.m_mask, kClassDigits | kClassIndividual);
    EXPECT_EQ(dialog.m_specNumber, 7);
    EXPECT_EQ(dialog.m_title, "数字表");
}

}  // namespace
}  // namespace varnel
