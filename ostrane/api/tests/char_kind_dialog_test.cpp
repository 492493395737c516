// The character-kind table editor's operations on the catalogues, with the
// dialog answered by a script in place of the screen: what each OK writes
// (read back by the catalogue reader and by an independent one), what it
// refuses while keeping the dialog open, and that Cancel writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "api/char_kind_files.h"
#include "api/library_init.h"  // for attachLibrary
#include "api/screen.h"
#include "codepage.h"  // for win::utf8ToSjis
#include "msgbox.h"
#include "ostrane/ostrane.h"
#include "testing/command_output.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrane;

std::function<int(CharKindForm&)> script;
int runScriptedBox(HWND, CharKindForm* form) { return script(*form); }

std::vector<std::string> shownBoxes;
bool catchBox(const char*, const char* text, UINT) {
    shownBoxes.emplace_back(text);
    return true;
}

constexpr int kRegister = 1, kModify = 2, kDelete = 3, kPick = 5;
constexpr std::uint16_t kCodeA = 0x8260;  // Ａ
constexpr std::uint16_t kCodeZero = 0x824F;  // ０

class CharKindDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        attachLibrary();  // the library's messages
        static ScreenCalls calls{};
        calls.runCharKindBox = runScriptedBox;
        useScreenCalls(&calls);
        win::setMessageBoxHook(catchBox);
    }
    static void TearDownTestSuite() {
        useScreenCalls(nullptr);
        win::setMessageBoxHook(nullptr);
    }
    void SetUp() override {
        folder_ = fs::path(testing::TempDir()) /
                  ("chardlg_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "sys");
        index_ = (folder_ / "User.csp").string();
        shownBoxes.clear();
        CharspecSysEntry("");
        // Two user tables to start from.
        for (const char* title : {"伝票番号", "氏名"}) {
            CharKindTable t;
            t.title = title;
            t.setTarget(kCodeZero, true);
            ASSERT_EQ(saveCharKindTable(index_, t), kCharKindOk);
        }
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs the editor in mode with the script; its result and the title it
    // hands back (UTF-8).
    int run(int mode, const std::string& title, std::string* returned = nullptr) {
        char buffer[260] = {};
        std::strncpy(buffer, win::utf8ToSjis(title).c_str(), sizeof buffer - 1);
        const int result = CharSpecset(nullptr, index_.c_str(), buffer, mode);
        if (returned != nullptr) *returned = win::sjisToUtf8(buffer);
        return result;
    }
    std::map<std::string, std::vector<std::uint8_t>> snapshot() const {
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().string()] = {std::istreambuf_iterator<char>(in), {}};
        }
        return files;
    }
    std::string reader() const {
        return testing_tools::commandOutput("/usr/bin/python3 " + std::string(VARNEL_SOURCE_DIR) +
                                            "/ostrane/api/tests/char_kind_reader.py " + index_);
    }
    CharKindTable stored(const std::string& title) const {
        CharKindIndex index;
        EXPECT_EQ(readCharKindIndex(index_, index), kCharKindOk);
        CharKindTable t;
        const int at = index.find(win::utf8ToSjis(title));
        EXPECT_GE(at, 0) << title;
        if (at >= 0) EXPECT_EQ(readCharKindTable(index_, at, false, t), kCharKindOk);
        return t;
    }

    fs::path folder_;
    std::string index_;
};

// Registering: a new title is saved with the cells as clicked; a title the
// user catalogue has, an empty one and one too long for its field are
// refused with the dialog kept open and nothing written.
TEST_F(CharKindDialogTest, RegisteringSavesANewTitleAndRefusesBadOnes) {
    const struct {
        std::string title;
        bool accepted;
        const char* message;
    } rows[] = {
        {"伝票番号", false, "この名称は既に存在しています"},
        {"", false, "文字種テーブルをファイルに書き込めません"},
        {std::string(250, 'x') + "長すぎる", false, "文字種テーブルをファイルに書き込めません"},
        {"数字だけ", true, nullptr},
    };
    std::vector<bool> answers;
    script = [&](CharKindForm& form) {
        EXPECT_EQ(form.caption, "文字種テーブルの登録");
        EXPECT_EQ(form.okText, "登録");
        EXPECT_EQ(form.targets.size(), kCharKindCodes);
        std::fill(form.targets.begin(), form.targets.end(), 0);
        form.targets[kCodeA - kCharKindFirstCode] = 1;  // a click on Ａ
        form.changed = true;
        for (const auto& row : rows) {
            const auto before = snapshot();
            shownBoxes.clear();
            form.title = row.title;
            const bool accepted = form.accept(form, nullptr);
            answers.push_back(accepted);
            if (!accepted) {
                EXPECT_EQ(snapshot(), before) << row.title;
                EXPECT_EQ(shownBoxes, std::vector<std::string>{row.message}) << row.title;
            }
        }
        return 1;
    };
    std::string returned;
    EXPECT_EQ(run(kRegister, ""), 1);
    ASSERT_EQ(answers, (std::vector<bool>{false, false, false, true}));
    const CharKindTable t = stored("数字だけ");
    EXPECT_EQ(t.number, 3);
    EXPECT_TRUE(t.isTarget(kCodeA));
    EXPECT_FALSE(t.isTarget(kCodeZero));
    // The independent reader sees the three tables and the one target.
    const std::string read = reader();
    EXPECT_NE(read.find("count 3 last 3"), std::string::npos) << read;
    EXPECT_NE(read.find("3 数字だけ 26981 8260"), std::string::npos) << read;
}

// A catalogue that has handed out every number takes no new table, and says so.
TEST_F(CharKindDialogTest, AFullCatalogueRefusesANewTable) {
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(index_, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bytes[2] = 0xFF, bytes[3] = 0x7F;  // last number 32767
    std::ofstream(index_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
    const auto before = snapshot();
    bool accepted = true;
    script = [&](CharKindForm& form) {
        form.title = "もう一つ";
        accepted = form.accept(form, nullptr);
        return 0;  // the user gives up
    };
    EXPECT_EQ(run(kRegister, ""), -1);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(shownBoxes, (std::vector<std::string>{"文字種テーブルをファイルに書き込めません"}));
    EXPECT_EQ(snapshot(), before);
}

// Cancel after changes in any mode leaves every file byte for byte.
TEST_F(CharKindDialogTest, CancelLeavesTheFilesAsTheyWere) {
    for (const int mode : {kRegister, kModify, kDelete, kPick}) {
        SCOPED_TRACE(mode);
        const auto before = snapshot();
        script = [](CharKindForm& form) {
            form.title = "取消";
            std::fill(form.targets.begin(), form.targets.end(), 1);
            form.changed = true;
            return 0;
        };
        std::string returned = "unchanged";
        EXPECT_EQ(run(mode, "氏名", &returned), -1);
        EXPECT_EQ(returned, "氏名") << "the caller's title stays";
        EXPECT_EQ(snapshot(), before);
    }
}

// Modify: the list is sorted, the current title shown first; the chosen
// table is rewritten under its own number; leaving a changed table for
// another asks, and OK saves it first.
TEST_F(CharKindDialogTest, ModifyRewritesTheChosenTableAndSavesBeforeLeavingIt) {
    script = [](CharKindForm& form) {
        EXPECT_EQ(form.caption, "文字種テーブルの修正");
        EXPECT_EQ(form.items.size(), 2u);
        EXPECT_EQ(form.items[static_cast<std::size_t>(form.chosen)].title, "氏名");
        EXPECT_EQ(form.targets[kCodeZero - kCharKindFirstCode], 1) << "the stored table is loaded";
        form.targets[kCodeA - kCharKindFirstCode] = 1;
        form.changed = true;
        // Another table chosen: asked, answered OK, saved.
        EXPECT_TRUE(form.leave(form, nullptr));
        form.chosen = 1 - form.chosen;
        form.load(form);
        EXPECT_EQ(form.title, "伝票番号");
        EXPECT_FALSE(form.changed);
        form.targets[kCodeZero - kCharKindFirstCode] = 0;
        form.changed = true;
        return form.accept(form, nullptr) ? 1 : 0;
    };
    std::string returned;
    EXPECT_EQ(run(kModify, "氏名", &returned), 1);
    EXPECT_EQ(returned, "伝票番号");
    EXPECT_EQ(shownBoxes, (std::vector<std::string>{"現在のテーブルは変更されています。変更を保存しますか"}));
    const CharKindTable name = stored("氏名");
    EXPECT_EQ(name.number, 2);
    EXPECT_TRUE(name.isTarget(kCodeA));
    const CharKindTable slip = stored("伝票番号");
    EXPECT_EQ(slip.number, 1);
    EXPECT_FALSE(slip.isTarget(kCodeZero));
    EXPECT_NE(reader().find("count 2 last 2"), std::string::npos);
}

// Delete asks with the title and removes the entry and its table file; the
// next new table still gets a fresh number.
TEST_F(CharKindDialogTest, DeleteRemovesTheTableAndItsFileAfterAsking) {
    script = [](CharKindForm& form) {
        EXPECT_EQ(form.okText, "削除");
        return form.accept(form, nullptr) ? 1 : 0;
    };
    EXPECT_EQ(run(kDelete, "氏名"), 1);
    EXPECT_EQ(shownBoxes, (std::vector<std::string>{"文字種設定 氏名 を削除しますか"}));
    EXPECT_FALSE(fs::exists(folder_ / "Charkind00002"));
    EXPECT_TRUE(fs::exists(folder_ / "Charkind00001"));
    const std::string read = reader();
    EXPECT_NE(read.find("count 1 last 2"), std::string::npos) << read;
    EXPECT_EQ(read.find("氏名"), std::string::npos) << read;
}

// Picking lists the system tables too; the second system table is loaded
// from its own entry and its title handed back. Nothing is written.
TEST_F(CharKindDialogTest, PickingLoadsTheChosenSystemTableFromItsOwnEntry) {
    const std::string system = (folder_ / "sys" / "System.csp").string();
    for (const auto& [title, code] : {std::pair{"システム一", kCodeZero}, std::pair{"システム二", kCodeA}}) {
        CharKindTable t;
        t.title = title;
        t.setTarget(code, true);
        ASSERT_EQ(saveCharKindTable(system, t), kCharKindOk);
    }
    // System tables are named with an @ before the number.
    for (const char* n : {"00001", "00002"})
        fs::rename(folder_ / "sys" / (std::string("Charkind") + n), folder_ / "sys" / (std::string("Charkind@") + n));
    ASSERT_EQ(CharspecSysEntry(system.c_str()), 0);
    const auto before = snapshot();
    script = [](CharKindForm& form) {
        EXPECT_EQ(form.items.size(), 4u);
        const auto second = std::find_if(form.items.begin(), form.items.end(),
                                         [](const CharKindForm::Item& i) { return i.title == "システム二"; });
        EXPECT_TRUE(second != form.items.end() && second->system);
        form.chosen = static_cast<int>(second - form.items.begin());
        form.load(form);
        EXPECT_EQ(form.targets[kCodeA - kCharKindFirstCode], 1);
        EXPECT_EQ(form.targets[kCodeZero - kCharKindFirstCode], 0);
        return form.accept(form, nullptr) ? 1 : 0;
    };
    std::string returned;
    EXPECT_EQ(run(kPick, "", &returned), 1);
    EXPECT_EQ(returned, "システム二");
    EXPECT_EQ(snapshot(), before);
    CharspecSysEntry("");
}

// Nothing to modify, delete or pick: said so, and the dialog is not shown.
TEST_F(CharKindDialogTest, AnEmptyCatalogueIsSaidAndNotShown) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    bool shown = false;
    script = [&](CharKindForm&) {
        shown = true;
        return 1;
    };
    EXPECT_EQ(run(kModify, ""), -1);
    EXPECT_FALSE(shown);
    EXPECT_EQ(shownBoxes, (std::vector<std::string>{"登録されている文字種がありません。"}));
}

}  // namespace
