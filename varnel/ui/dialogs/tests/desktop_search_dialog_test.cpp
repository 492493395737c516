// The desktop-search tool's save dialog: the path it composes, the setup
// values that say which outside tools are installed (in a registry of the
// test's own), and the dialog's own rules: its file list, the pages each
// range marks, OK held back without pages or a name, and an existing file
// that is replaced only when the user says so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "msgbox.h"  // for IDOK, IDCANCEL, win::setMessageBoxHook
#include "registry.h"
#include "ui/dialogs/desktop_search_dialog.h"

namespace varnel {
namespace {

// Covers path composition and tool detection by plain calls, and the save dialog by running it
// modally. For the dialog, the fixture prepares a temporary folder, three pages and a message box
// hook; run() then waits until the dialog is visible and hands it to the test's lambda, which
// types, clicks and closes it. Results are read afterwards from the dialog's members, from the
// selected marks in the shared page list and from the recorded box texts. The configuration folder
// must be redirected before the first registry call, so the environment does that first.
class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The registry file lives under this folder, never the user's own.
        static QTemporaryDir config;
        // The folder is static, so it stays in place for the whole run and is removed at exit.
        setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
        static int argc = 1;
        static char name[] = "desktop_search_dialog_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

TEST(DesktopSearchPath, NameJoinedToFolderWithItsExtension) {
    // The extension is looked for in the whole joined path, ignoring case, and added only if
    // absent: "memo" in /data becomes memo.TXT, while "REPORT.Txt" is left as typed. The separator
    // is added only when the name does not bring its own.
    struct Case {
        const char *folder, *name, *path;
    } cases[] = {
        {"/data/Docs", "memo", "/data/Docs/memo.TXT"},
        {"/data", "report.txt", "/data/report.txt"},                 // no second extension
        {"/data", "REPORT.Txt", "/data/REPORT.Txt"},
        {"/data/notes.TXT.d", "memo", "/data/notes.TXT.d/memo"},     // the folder's ".TXT" counts too
        {"/data", "/memo", "/data/memo.TXT"},                        // no doubled separator
    };
    for (const Case& c : cases) EXPECT_EQ(ComposeDesktopSearchPath(c.folder, c.name), c.path) << c.name;
}

// Creates the key if it is not there yet. ASSERT_EQ returns from the function on failure, which is
// why this helper returns void, and it keeps the later calls from using a key that was not opened.
void setMachineValue(const char* keyPath, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

// Called before each row, so that no value from one row is seen by the next, and once at the end
// to leave nothing for later tests. The results are ignored because the keys need not exist.
void clearMachineValues() {
    for (const char* key : {"SOFTWARE\\Justsystem\\Common\\Setup\\FileGroupSelection",
                            "SOFTWARE\\Justsystem\\Common\\Setup\\Folder"})
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
}

TEST(DesktopSearchTools, FoundFromTheSetupValues) {
    // Two independent findings. Desktop search counts as present if the selection value is 1 or
    // the search folder is not empty: selection 0 without a folder gives false, and a folder
    // without a selection gives true. The information folder depends on its own value alone.
    struct Case {
        const char* what;
        int selection;  // -1: no value
        const char *searchFolder, *infoFolder;  // nullptr: no value
        bool desktopSearch, infoFolderFound;
    } cases[] = {
        {"nothing installed", -1, nullptr, nullptr, false, false},
        {"the search components selected", 1, nullptr, nullptr, true, false},
        {"the search components not selected", 0, nullptr, nullptr, false, false},
        {"the search folder set", -1, "C:\\CBS", nullptr, true, false},
        {"the search folder empty", -1, "", nullptr, false, false},
        {"only the information folder", -1, nullptr, "C:\\IB", false, true},
        {"both", 1, nullptr, "C:\\IB", true, true},
    };
    for (const Case& c : cases) {
        clearMachineValues();
        // A selection of 0 is written as a real value; only -1 leaves it out, so "not selected"
        // and "no value" are tested apart.
        if (c.selection >= 0) {
            const DWORD value = static_cast<DWORD>(c.selection);
            setMachineValue("SOFTWARE\\Justsystem\\Common\\Setup\\FileGroupSelection", "10613", REG_DWORD, &value,
                            sizeof value);
        }
        // An empty string is still written, as a single zero byte, which differs from nullptr,
        // where no value is set.
        if (c.searchFolder != nullptr)
            setMachineValue("SOFTWARE\\Justsystem\\Common\\Setup\\Folder", "CBC", REG_SZ, c.searchFolder,
                            static_cast<DWORD>(std::strlen(c.searchFolder) + 1));
        // This path begins in lower case, unlike the one clearMachineValues deletes. Registry key
        // names ignore case, and the clean-up relies on that.
        if (c.infoFolder != nullptr)
            setMachineValue("software\\Justsystem\\Common\\Setup\\Folder", "CBIB", REG_SZ, c.infoFolder,
                            static_cast<DWORD>(std::strlen(c.infoFolder) + 1));
        const DesktopSearchTools tools = FindDesktopSearchTools();
        EXPECT_EQ(tools.desktopSearch, c.desktopSearch) << c.what;
        EXPECT_EQ(tools.infoFolder, c.infoFolderFound) << c.what;
    }
    clearMachineValues();
}

// The boxes shown, answered by their default buttons.
std::vector<std::string> shownBoxes;
// Returning true answers the box without showing it. A hook that returns false lets the box
// appear, as the last test here needs.
bool recordBox(const char*, const char* text, UINT) {
    shownBoxes.emplace_back(text);
    return true;
}

// The dialog's child widgets carry their control number as object name, so 1029 is looked up as
// "1029". The result is null if there is no such child of type W.
template <typename W>
W* control(QWidget& dialog, int id) {
    return dialog.findChild<W*>(QString::number(id));
}

class DesktopSearchDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        shownBoxes.clear();
        // The hook is shared by the whole process, so TearDown removes it; GoogleTest calls
        // TearDown even after a failed assertion.
        win::setMessageBoxHook(recordBox);
        for (std::int16_t id : {3, 5, 9}) {
            document::PageSelectItem item;
            item.pageId = id;
            pages.push_back(item);
        }
        dialog.m_strFolder = folder.path().toStdString() + "/";
        // The dialog gets a pointer, not a copy, and marks its choice in this list, where
        // selectedPages() reads it.
        dialog.m_pages = &pages;
        // The middle page is current, so a result of page 5 cannot be mistaken for the first or
        // last one.
        dialog.m_nCurrentPage = 5;
    }
    void TearDown() override { win::setMessageBoxHook(nullptr); }

    // Runs the dialog with act on it once it is up; the dialog's result.
    int run(const std::function<void(QDialog&)>& act) {
        bool acted = false;
        QTimer poll;
        // Polls until a visible modal dialog exists, because act needs its widgets. The flag is
        // set before act is called, so a tick that arrives while act is still running cannot start
        // it a second time.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (acted || shown == nullptr || !shown->isVisible()) return;
            acted = true;
            act(*shown);
        });
        poll.start(10);
        return dialog.DoModal();
    }
    std::vector<int> selectedPages() const {
        std::vector<int> selected;
        for (const document::PageSelectItem& item : pages)
            if (item.selected == 1) selected.push_back(item.pageId);
        return selected;
    }
    static QPushButton* ok(QDialog& shown) {
        return shown.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    }
    static void typeName(QDialog& shown, const char* name) {
        QLineEdit* box = control<QLineEdit>(shown, 1029);
        box->setFocus();
        // With the old text selected, the typed name replaces it instead of being added to it. Key
        // events are used so that the box reacts as it does to a user.
        box->selectAll();
        QTest::keyClicks(box, QString::fromUtf8(name));
    }

    // Members are destroyed in reverse order, so the dialog goes before the page list it points to
    // and before the folder.
    QTemporaryDir folder;
    document::PageSelection pages;
    CSaveCB dialog;
};

TEST_F(DesktopSearchDialogTest, ListsTheTextFilesAndTakesAChosenName) {
    // One name in each case and one of another kind: the list must ignore case and leave out
    // c.rtf.
    for (const char* name : {"a.txt", "B.TXT", "c.rtf"}) std::ofstream(folder.filePath(name).toStdString()) << "x";
    QStringList listed;
    ASSERT_EQ(run([&](QDialog& shown) {
                  auto* files = control<QListWidget>(shown, 1051);
                  for (int i = 0; i < files->count(); ++i) listed << files->item(i)->text();
                  EXPECT_EQ(control<QLabel>(shown, 1379)->text(), folder.path()) << "shown without its final /";
                  EXPECT_FALSE(ok(shown)->isEnabled()) << "no name yet";
                  // Selecting a row puts its name in the name box. The typed "memo" then replaces
                  // it, and the saved path follows the box and not the selected row.
                  files->setCurrentRow(static_cast<int>(listed.indexOf(QStringLiteral("a.txt"))));
                  EXPECT_EQ(control<QLineEdit>(shown, 1029)->text(), QStringLiteral("a.txt"));
                  typeName(shown, "memo");
                  ok(shown)->click();
              }),
              IDOK);
    // Sorted so that the check does not depend on the order shown. Capitals sort before small
    // letters, hence B.TXT first.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("B.TXT"), QStringLiteral("a.txt")}));
    EXPECT_EQ(dialog.m_strFileName, folder.path().toStdString() + "/memo.TXT");
    EXPECT_EQ(selectedPages(), std::vector<int>({5})) << "the current page, no range preset";
}

TEST_F(DesktopSearchDialogTest, ThePresetTakesEveryPage) {
    dialog.m_nPresetAll = dialog.m_nPresetAllPages = 1;
    ASSERT_EQ(run([&](QDialog& shown) {
                  EXPECT_TRUE(control<QRadioButton>(shown, 20702)->isChecked());
                  // Button 20722 is off while all pages are taken; the next test sees it come on
                  // with range 20704.
                  EXPECT_FALSE(control<QPushButton>(shown, 20722)->isEnabled());
                  typeName(shown, "all");
                  ok(shown)->click();
              }),
              IDOK);
    EXPECT_EQ(selectedPages(), std::vector<int>({3, 5, 9}));
}

TEST_F(DesktopSearchDialogTest, ARangeWithoutPagesHoldsOkBack) {
    ASSERT_EQ(run([&](QDialog& shown) {
                  typeName(shown, "memo");
                  EXPECT_TRUE(ok(shown)->isEnabled());
                  // The name is already valid here, so OK going off can only come from the range,
                  // which has no pages yet.
                  control<QRadioButton>(shown, 20704)->click();
                  EXPECT_TRUE(control<QPushButton>(shown, 20722)->isEnabled());
                  EXPECT_FALSE(ok(shown)->isEnabled()) << "no page chosen";
                  // Return in a line edit normally triggers the dialog's default button, so this
                  // tries the other way to OK.
                  QTest::keyClick(control<QLineEdit>(shown, 1029), Qt::Key_Return);
                  EXPECT_TRUE(shown.isVisible()) << "Return does not get past the rule";
                  shown.reject();
              }),
              IDCANCEL);
    // The file name is filled in on OK only; after a cancel it is still empty, though "memo" was
    // typed.
    EXPECT_TRUE(dialog.m_strFileName.empty());
}

// The question's default is Cancel: the dialog stays, the file is kept.
TEST_F(DesktopSearchDialogTest, AnExistingFileIsReplacedOnlyWhenAsked) {
    const std::string existing = folder.path().toStdString() + "/memo.TXT";
    std::ofstream(existing) << "kept";
    bool stayed = false;
    ASSERT_EQ(run([&](QDialog& shown) {
                  typeName(shown, "memo");
                  ok(shown)->click();
                  // The hook answers the question within click(), so the dialog's state can be
                  // read straight away. It must be read before reject(), which hides the dialog.
                  stayed = shown.isVisible() && shown.result() != QDialog::Accepted;
                  shown.reject();
              }),
              IDCANCEL);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0], existing + " ファイル は既に存在します。\n上書きしますか？");
}

// Without a folder the dialog asks for one first; the answer OK opens the
// folder browser, which the test cannot answer here: a cancelled question
// ends the dialog at once.
TEST_F(DesktopSearchDialogTest, NoFolderAsksForOne) {
    // Undoes the folder that SetUp gave, and the hook set next replaces the recording one, since
    // this box must really appear.
    dialog.m_strFolder.clear();
    win::setMessageBoxHook([](const char*, const char* text, UINT type) {
        shownBoxes.emplace_back(text);
        // The mask keeps only the bits for the set of buttons, so icon and default-button flags do
        // not affect the comparison.
        EXPECT_EQ(type & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
        return false;  // shown: closed below by Escape
    });
    bool opened = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr || opened) return;
        // Only the first modal widget gets the Escape; later ticks do nothing. In a box with OK
        // and Cancel, Escape counts as Cancel.
        opened = true;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    poll.start(10);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0], "認識結果を格納するCBSearchフォルダが設定されていません。\nフォルダを指定してください。");
}

}  // namespace
}  // namespace varnel
