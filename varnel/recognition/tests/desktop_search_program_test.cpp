// The started program's saves into the outside tools' folders: the File
// menu offers them only where the machine's registry says the tools are
// installed; each is chosen from the menu, its dialog answered by keys.
// iconv reads the written text back.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cstring>
#include <filesystem>

#include "app/vnl_ocr_app.h"  // for GetVnlApp
#include "recognition/tests/layout_page_checks.h"
#include "recognition/tests/started_program.h"
#include "registry.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::runCommand;

// An upper limit of 60 seconds, not a fixed delay: qWaitFor returns as soon as its condition
// holds.
constexpr int kSaveWaitMs = 60000;
// Both the setup helper and TearDown use this key, so what a test writes is what gets deleted.
constexpr char kSetupFolderKey[] = "SOFTWARE\\Justsystem\\Common\\Setup\\Folder";
constexpr char kProfileSection[] = "VUROVURORAV";

// Writes one named string value under the setup key, creating the key if it is absent. An ASSERT
// here only leaves this helper, so the caller runs on after a failure unless it checks
// HasFailure().
void setMachineFolder(const char* name, const std::string& folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSetupFolderKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // The size of REG_SZ data includes the terminating null: "C:\CBSearch" has 11 characters and
    // is stored as 12 bytes.
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                             static_cast<DWORD>(folder.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The File menu's item texts, separators as "-".
QStringList fileMenuTexts(QMainWindow* window) {
    QStringList texts;
    // The first menu of the bar is taken as the File menu. The texts keep their "&" mnemonics, so
    // expected strings must contain them too.
    for (QAction* action : window->menuBar()->actions().front()->menu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

class ProgramDesktopSearch : public LayoutPageProgram {
protected:
    // Deleting the key drops its values, so a folder set by one test cannot make its menu item
    // appear in the next, which expects it to be absent.
    void TearDown() override {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kSetupFolderKey);
        LayoutPageProgram::TearDown();
    }
};

TEST_F(ProgramDesktopSearch, TheTextGoesIntoTheSearchToolsFolder) {
    setMachineFolder("CBC", "C:\\CBSearch");
    const std::u32string recognised = startAndRecognise();
    // Catches failures raised inside the two helpers above, whose own ASSERTs do not end this
    // test.
    ASSERT_FALSE(HasFailure()) << "the page recognised";

    const QStringList texts = fileMenuTexts(frame->mainWindow());
    const auto item = texts.indexOf(QStringLiteral("CBSearch フォルダへ保存(&W)..."));
    // indexOf gives -1 for a missing item; stopping here keeps the mid() below from comparing the
    // start of the menu instead.
    ASSERT_GE(item, 0) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts.mid(item + 1, 2), (QStringList{QStringLiteral("-"), QStringLiteral("印刷(&P)...")}));
    EXPECT_FALSE(texts.contains(QStringLiteral("インターネットブーメラン情報フォルダへ保存(&J)...")))
        << "the information folder is not installed";

    const std::string searchFolder = file("cbsearch");
    fs::create_directories(searchFolder);
    // The profile entry names a different folder from the registry value, so finding the file
    // there shows that the profile decides where the save goes.
    GetVnlApp()->WriteProfileString(kProfileSection, "CB_FOLDER", searchFolder.c_str());
    bool seen = false;
    // Registered before the item is triggered, because a modal dialog opened by the trigger can
    // hold this thread until it is answered.
    whenModalUp([&seen](QWidget& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("1029"));
        if (name == nullptr) return;
        seen = true;
        // Typed without an extension; the file awaited below is minutes.TXT, so the save has to
        // add it.
        QTest::keyClicks(name, QStringLiteral("minutes"));
        if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
            dialog.grab().save(QString(dir) + "/desktop_search_dialog.png");
        QTest::keyClick(name, Qt::Key_Return);
    });
    // "&W" is also the work file's save in this menu: the item is clicked.
    QAction* save = menuAction(frame->mainWindow(), kCmdDesktopSearchSave);
    ASSERT_NE(save, nullptr);
    save->trigger();
    const std::string written = searchFolder + "/minutes.TXT";
    // Existence is tested first because file_size throws for a missing file, and the size test
    // skips a file that is created but still empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(written) && fs::file_size(written) > 0; }, kSaveWaitMs))
        << "the text was written";
    EXPECT_TRUE(seen);
    const std::string text = runCommand("iconv -f CP932 -t UTF-8 '" + written + "'");
    EXPECT_EQ(missing(letters(text), recognised), 0) << text;
    EXPECT_EQ(GetVnlApp()->GetProfileString(kProfileSection, "CB_FOLDER", ""), searchFolder) << "the folder kept";
}

// Only the information folder installed: its item alone, and its save
// opens the save dialog in the stored folder; the folder saved into is kept.
TEST_F(ProgramDesktopSearch, TheInformationFolderSavesThroughTheSaveDialog) {
    setMachineFolder("CBIB", "C:\\Boomerang");
    const std::u32string recognised = startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    const QStringList texts = fileMenuTexts(frame->mainWindow());
    EXPECT_FALSE(texts.contains(QStringLiteral("CBSearch フォルダへ保存(&W)...")));
    ASSERT_TRUE(texts.contains(QStringLiteral("インターネットブーメラン情報フォルダへ保存(&J)...")));

    const std::string infoFolder = file("info");
    // A second folder, distinct from the stored one, separates where the dialog opens from where
    // the file is saved.
    const std::string chosenFolder = file("chosen");
    fs::create_directories(infoFolder);
    fs::create_directories(chosenFolder);
    GetVnlApp()->WriteProfileString(kProfileSection, "IB_FOLDER", infoFolder.c_str());
    QString openedIn;
    whenModalUp([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr) return;
        // Read before the path is typed, while the dialog still shows its starting folder. If
        // another kind of window came up, this stays empty and the comparison with infoFolder
        // fails.
        openedIn = dialog->directory().absolutePath();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("インターネットブーメラン情報フォルダへ保存"));
        chooseFileType(*dialog, "テキスト (");
        // A folder of the user's choice, typed as a whole path.
        typeIntoFileDialog(*dialog, QString::fromStdString(chosenFolder + "/saved.txt"));
    });
    // J is the mnemonic in the item's own text, "(&J)".
    chooseByKeys(frame->widget(), {Qt::Key_F, Qt::Key_J});
    const std::string written = chosenFolder + "/saved.txt";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(written) && fs::file_size(written) > 0; }, kSaveWaitMs));
    EXPECT_EQ(openedIn.toStdString(), infoFolder);
    const std::string text = runCommand("iconv -f CP932 -t UTF-8 '" + written + "'");
    EXPECT_EQ(missing(letters(text), recognised), 0) << text;
    // The entry began as infoFolder, so this passes only if the save replaced it with the folder
    // of the typed path.
    EXPECT_EQ(GetVnlApp()->GetProfileString(kProfileSection, "IB_FOLDER", ""), chosenFolder);
}

}  // namespace
}  // namespace varnel
