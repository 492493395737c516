// The delimiter dialog as the user meets it: the stored choices shown, the
// chosen ones taken back on OK and left alone on Cancel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include "ui/dialogs/delimiter_dialog.h"

namespace varnel::writers {
namespace {

// Runs the modal delimiter dialog once per way of closing it. A zero-delay timer fires inside
// DoModal's event loop, records what the two combo boxes show, picks other entries and clicks the
// real OK or Cancel button. The dialog's public choices are compared after DoModal returns.
class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "delimiter_dialog_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

QComboBox* combo(CWnd& dialog, UINT id) {
    CWnd* control = dialog.GetDlgItem(static_cast<int>(id));
    return control ? qobject_cast<QComboBox*>(control->widget()) : nullptr;
}

TEST(DelimiterDialogTest, ShowsTheStoredChoicesAndTakesTheNewOnesOnOk) {
    const struct {
        const char* name;
        int button;
        int expectedCell, expectedPage;
    } rows[] = {
        {"OK takes the choices", IDOK, 0, 2},
        {"Cancel keeps the stored ones", IDCANCEL, 1, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new dialog for each row, so both start from the defaults and not from the row before.
        CSelectCustomDelimiterDlg dialog;
        // Starting values that no correct run leaves behind, so the checks fail if the lambda did
        // not run.
        int shownCell = -1, shownPage = -1, cellItems = 0, pageItems = 0;
        QTimer::singleShot(0, [&] {
            QComboBox* cell = combo(dialog, CSelectCustomDelimiterDlg::kCellCombo);
            QComboBox* page = combo(dialog, CSelectCustomDelimiterDlg::kPageCombo);
            ASSERT_TRUE(cell && page);
            shownCell = cell->currentIndex(), shownPage = page->currentIndex();
            cellItems = cell->count(), pageItems = page->count();
            cell->setCurrentIndex(0);  // カンマ
            page->setCurrentIndex(2);  // 改行
            static_cast<QAbstractButton*>(dialog.GetDlgItem(row.button)->widget())->click();
        });
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(result, row.button);
        EXPECT_EQ(shownCell, 1) << "tab, the default";
        EXPECT_EQ(shownPage, 3) << "none, the default";
        EXPECT_EQ(cellItems, 3) << "a cell delimiter cannot be none";
        EXPECT_EQ(pageItems, 4);
        // Both rows pick entries 0 and 2 in the boxes. OK copies them into the members; after
        // Cancel these still hold 1 and 3, so a change in a box alone does not reach them.
        EXPECT_EQ(dialog.cellChoice, row.expectedCell);
        EXPECT_EQ(dialog.pageChoice, row.expectedPage);
    }
}

}  // namespace
}  // namespace varnel::writers
