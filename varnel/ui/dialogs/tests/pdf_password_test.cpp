// The PDF protection as the user sets it: the page's checks on leaving it,
// the two dialogs that ask for a new password a second time, and the edits
// that take no more than a password may hold.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "msgbox.h"
#include "ui/dialogs/environment_pages.h"
#include "ui/dialogs/pdf_password_dialogs.h"

namespace varnel {
namespace {

// Drives the PDF password page and the two confirmation dialogs through their real widgets and
// checks what they show, refuse and store. A test queues a zero-delay timer and then calls
// DoModal, whose event loop runs the queued lambda; the lambda types, clicks and closes the
// window, so that DoModal returns. Message boxes do not have to be clicked away: a hook collects
// their texts in boxes, which the tests compare in order. Confirmations that the page opens on top
// of its sheet are answered by a polling timer, started before OK is pressed. The environment
// class makes the QApplication before the first test.
class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv for as long as it lives, so these are
        // static, as is the pointer to the application, which is not deleted.
        static int argc = 1;
        static char name[] = "pdf_password_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
// The variable exists only so that the registration runs before main. Googletest owns the
// environment from then on and calls its SetUp ahead of the first test.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

// The password edit has this id in both confirmation dialogs; the ids in the next line belong to
// the page.
constexpr int kPasswordEdit = 6020;
constexpr int kOpenOn = 6030, kOpenEdit = 6032, kPermissionsOn = 6033, kPermissionsEdit = 6035;
constexpr char kConfirmCaption[] = "PDFパスワード";
constexpr char kMismatch[] = "パスワードが一致しません。";
// How often the tests look for a dialog to answer.
constexpr int kPollMs = 20;

// Texts of the message boxes in the order they came, cleared again for each row of a table so that
// one row's boxes do not count for the next.
std::vector<std::string> boxes;

class PdfPasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        boxes.clear();
        win::setMessageBoxHook([](const char*, const char* text, UINT) {
            boxes.emplace_back(text);
            return true;
        });
    }
    // The hook is set for the whole program, not for one test, so it has to be taken out again.
    void TearDown() override { win::setMessageBoxHook(nullptr); }
};

// Null means either that no control has this id or that its widget is of another class than the
// one asked for.
template <typename Widget>
Widget* control(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    return item != nullptr ? qobject_cast<Widget*>(item->widget()) : nullptr;
}

// Replaces the edit's text by key events, so the text takes the same path as a user's typing. The
// old text is deleted first, which is why an empty string leaves the edit empty. A null edit fails
// the test and ends this function alone, not the caller.
void typeInto(QLineEdit* edit, const std::string& text) {
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Characters beyond ASCII arrive as key events carrying their text,
    // as an input method delivers them.
    for (const QChar c : QString::fromStdString(text)) {
        // For "ｱｲｳ1" the three katakana go out as events with text and only the 1 as a plain key.
        if (c.unicode() < 0x80) {
            QTest::keyClicks(edit, QString(c));
        } else {
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Clicks as the user would: a disabled button ignores it.
void press(CWnd& dialog, int button) {
    auto* widget = control<QAbstractButton>(dialog, button);
    ASSERT_NE(widget, nullptr);
    widget->click();
}

// A confirmation dialog's answers in turn, each typed and confirmed with
// OK; an empty answer presses Cancel.
void answerConfirmations(std::deque<std::string>& answers) {
    // The timer is on the heap because this function returns before the first dialog is up. It
    // takes the answers out of the caller's own deque, so the test can see afterwards whether all
    // were asked for.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &answers] {
        QWidget* modal = QApplication::activeModalWidget();
        if (answers.empty()) {
            // deleteLater, not delete, since the timer is still inside its own signal here.
            poll->deleteLater();
            poll->stop();
            return;
        }
        // The active modal window may be the sheet itself, or a dialog not yet shown; the next
        // tick looks again.
        if (modal == nullptr || modal->windowTitle() != QString::fromUtf8(kConfirmCaption) || !modal->isVisible())
            return;
        const std::string answer = answers.front();
        // One answer is used up per dialog found. With "key-7" and "Key-7" the first tick types
        // the wrong one, and a later tick finds the confirmation waiting again and types the right
        // one over it.
        answers.pop_front();
        auto* edit = modal->findChild<QLineEdit*>();
        // Only the widgets are at hand here, not the CWnd with its ids, so the buttons are told
        // apart by their labels.
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
            if (answer.empty() && button->text() == QStringLiteral("キャンセル")) button->click();
            if (!answer.empty() && button->text() == QStringLiteral("OK")) {
                typeInto(edit, answer);
                button->click();
            }
        }
    });
    poll->start(kPollMs);
}

// Both passwords are stored in both dialogs, so the last row can show that the permissions dialog
// compares with its own password and does not take the open one. "open-Key1" against "Open-Key1"
// shows that case counts.
TEST_F(PdfPasswordTest, ARetypedPasswordMustMatchByteForByte) {
    PdfSecuritySettings security;
    security.openPassword = "Open-Key1";
    security.permissionsPassword = "Perm-Key2";
    struct Row {
        const char* name;
        bool permissions;  // which dialog
        const char* typed;
    } const rows[] = {
        {"open password, the same", false, "Open-Key1"},
        {"open password, one letter in another case", false, "open-Key1"},
        {"permissions password, the same", true, "Perm-Key2"},
        {"permissions password, the open one", true, "Open-Key1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        boxes.clear();
        CPdfPasswordDlg open;
        CPdfConfirmPW permissions;
        // Both dialogs are made but only the chosen one is run; the cast gives the two branches a
        // common type.
        CDialog& dialog = row.permissions ? static_cast<CDialog&>(permissions) : open;
        open.m_security = permissions.m_security = security;
        const std::string expected = row.permissions ? security.permissionsPassword : security.openPassword;
        const bool matches = expected == row.typed;
        bool stayedOpen = false;
        QString selected;
        // Queued before DoModal, which blocks until the dialog closes, and run by its event loop
        // once the controls exist.
        QTimer::singleShot(0, [&] {
            auto* edit = control<QLineEdit>(dialog, kPasswordEdit);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            EXPECT_TRUE(edit->text().isEmpty());
            typeInto(edit, row.typed);
            press(dialog, IDOK);
            // A match has closed the dialog already, so there is nothing left to look at or
            // cancel.
            if (matches) return;
            // Noted before Cancel, which closes the dialog and ends DoModal.
            stayedOpen = dialog.widget()->isVisible();
            selected = edit->selectedText();
            press(dialog, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), matches ? IDOK : IDCANCEL);
        if (matches) {
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{kMismatch});
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(selected, QString::fromUtf8(row.typed)) << "the whole text selected for typing again";
        }
    }
}

// Only printAllowed is set, so only the first label, 6021, may read as allowed. A missing label
// gives an empty string and fails the comparison.
TEST_F(PdfPasswordTest, ThePermissionsDialogShowsWhatIsAllowed) {
    CPdfConfirmPW dialog;
    dialog.m_security.printAllowed = 1;
    std::vector<QString> shown;
    QTimer::singleShot(0, [&] {
        for (const int id : {6021, 6022, 6023}) {
            auto* label = control<QLabel>(dialog, id);
            shown.push_back(label != nullptr ? label->text() : QString());
        }
        press(dialog, IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(shown, (std::vector<QString>{"許可", "なし", "なし"}));
}

TEST_F(PdfPasswordTest, NoEditTakesAThirtyThirdCharacter) {
    // One character more than the 32 the page's messages allow, so the last one has to be dropped.
    const std::string typed(33, 'a');
    CPdfPasswordDlg dialog;
    QString inDialog;
    QTimer::singleShot(0, [&] {
        auto* edit = control<QLineEdit>(dialog, kPasswordEdit);
        typeInto(edit, typed);
        inDialog = edit->text();
        press(dialog, IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(inDialog.size(), kPdfPasswordMaxChars);

    CPropPageSavePDF page;
    // Both switches are on because a disabled edit ignores keys, and the page enables its password
    // edits by them.
    page.m_security.openPasswordOn = page.m_security.permissionsPasswordOn = 1;
    CPropertySheet sheet("環境設定");
    sheet.AddPage(&page);
    std::vector<qsizetype> onPage;
    QTimer::singleShot(0, [&] {
        for (const int id : {kOpenEdit, kPermissionsEdit}) {
            auto* edit = control<QLineEdit>(page, id);
            typeInto(edit, typed);
            onPage.push_back(edit->text().size());
        }
        // Cancel, as OK would start the page's checks on the typed passwords.
        press(sheet, IDCANCEL);
    });
    sheet.DoModal();
    EXPECT_EQ(onPage, (std::vector<qsizetype>{kPdfPasswordMaxChars, kPdfPasswordMaxChars}));
}

// A row stores passwords, types over them, presses OK and answers the confirmations. A page that
// refuses keeps the sheet up, and the test then cancels it, so the result of DoModal tells refused
// from accepted.
TEST_F(PdfPasswordTest, LeavingThePageChecksNewPasswords) {
    struct Row {
        const char* name;
        const char* storedOpen;
        const char* storedPermissions;
        int permissionsOn;
        // An empty string is not the same as nullptr: it clears the edit, which is how the rows
        // with an empty password come about.
        const char* typedOpen;         // nullptr: left as shown
        const char* typedPermissions;  // nullptr: left as shown
        std::deque<std::string> confirmations;
        bool accepted;
        // Where both passwords become equal, the confirmation is answered and the refusal still
        // follows, so the page compares the two only after the retyping.
        std::vector<std::string> messages;
        // After a refusal these are the stored values again: "new-1" typed over "old-1" and then
        // cancelled leaves "old-1".
        const char* open;  // the page's passwords afterwards
        const char* permissions;
    } rows[] = {
        {"an empty open password", "", "", 0, "", nullptr, {}, false,
         {"PDFファイルを開くパスワードは1文字以上、32文字以内で設定してください。"}, "", ""},
        {"a full-width character", "", "", 0, "ａｂｃ", nullptr, {}, false,
         {"PDFファイルを開くパスワードは半角英数字で指定してください。"}, "", ""},
        {"half-width katakana, confirmed", "", "", 0, "ｱｲｳ1", nullptr, {"ｱｲｳ1"}, true, {}, "ｱｲｳ1", ""},
        {"a mistyped confirmation, then the right one", "", "", 0, "Key-7", nullptr, {"key-7", "Key-7"}, true,
         {kMismatch}, "Key-7", ""},
        {"a cancelled confirmation keeps the old one", "old-1", "", 0, "new-1", nullptr, {""}, false, {}, "old-1", ""},
        {"the permissions password made equal to the open one", "same-1", "prev-1", 1, nullptr, "same-1", {"same-1"},
         false, {"PDFファイルを開くパスワードと権限パスワードを同じに設定しないでください"}, "same-1", "prev-1"},
        {"the open password made equal to the permissions one", "old-2", "same-2", 1, "same-2", nullptr, {"same-2"},
         false, {"PDFファイルを開くパスワードと権限パスワードを同じに設定しないでください"}, "old-2", "same-2"},
        {"an empty permissions password", "o-3", "", 1, nullptr, "", {}, false,
         {"権限パスワードは1文字以上、32文字以内で設定してください。"}, "o-3", ""},
        {"unchanged passwords are taken at once", "o-4", "p-4", 1, nullptr, nullptr, {}, true, {}, "o-4", "p-4"},
    };
    // Not const, since the answers are taken out of the row as they are used.
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        boxes.clear();
        CPropPageSavePDF page;
        page.m_security.openPasswordOn = 1;
        page.m_security.openPassword = row.storedOpen;
        page.m_security.permissionsPasswordOn = row.permissionsOn;
        page.m_security.permissionsPassword = row.storedPermissions;
        CPropertySheet sheet("環境設定");
        sheet.AddPage(&page);
        QString permissionsShown;
        QTimer::singleShot(0, [&] {
            if (row.typedOpen != nullptr) typeInto(control<QLineEdit>(page, kOpenEdit), row.typedOpen);
            if (row.typedPermissions != nullptr)
                typeInto(control<QLineEdit>(page, kPermissionsEdit), row.typedPermissions);
            // Has to run before OK is pressed, because that click does not return until the
            // confirmations it opens are closed.
            answerConfirmations(row.confirmations);
            press(sheet, IDOK);
            if (!sheet.widget()->isVisible()) return;
            // Read while the refused page is still up: "same-1" typed over "prev-1" must show as
            // "prev-1" again, not just be stored so.
            permissionsShown = control<QLineEdit>(page, kPermissionsEdit)->text();
            press(sheet, IDCANCEL);
        });
        EXPECT_EQ(sheet.DoModal(), row.accepted ? IDOK : IDCANCEL);
        EXPECT_TRUE(row.confirmations.empty()) << "every confirmation asked for";
        EXPECT_EQ(boxes, row.messages);
        EXPECT_EQ(page.m_security.openPassword, row.open);
        EXPECT_EQ(page.m_security.permissionsPassword, row.permissions);
        if (!row.accepted && row.permissionsOn != 0) {
            EXPECT_EQ(permissionsShown, QString::fromUtf8(row.permissions));
        }
    }
}

// A new page has both switches off, so all five controls start disabled. Both boxes are clicked
// before the second look, which finds all five enabled.
TEST_F(PdfPasswordTest, TheCheckBoxesEnableTheirControls) {
    CPropPageSavePDF page;
    CPropertySheet sheet("環境設定");
    sheet.AddPage(&page);
    std::vector<bool> before, after;
    QTimer::singleShot(0, [&] {
        const int controls[] = {kOpenEdit, kPermissionsEdit, 6013, 6014, 6015};
        for (const int id : controls) before.push_back(page.GetDlgItem(id)->widget()->isEnabled());
        press(page, kOpenOn);
        press(page, kPermissionsOn);
        for (const int id : controls) after.push_back(page.GetDlgItem(id)->widget()->isEnabled());
        press(sheet, IDCANCEL);
    });
    sheet.DoModal();
    EXPECT_EQ(before, (std::vector<bool>{false, false, false, false, false}));
    EXPECT_EQ(after, (std::vector<bool>{true, true, true, true, true}));
}

}  // namespace
}  // namespace varnel
