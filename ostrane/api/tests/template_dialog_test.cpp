// The template dialog's and the export dialog's operations on a store, with
// the dialogs answered by a script in place of the screen: what each OK
// writes, and what it refuses while keeping the dialog open.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "api/library_init.h"  // for resetLibraryState
#include "api/screen.h"
#include "api/template_store.h"
#include "fld.h"
#include "layout/driver/driver_services.h"
#include "ostrane/ostrane.h"
#include "recognition/horz_seg_params.h"
#include "records/layout_lists.h"
#include "records/library_state.h"
#include "testing/layout_page_fixture.h"

namespace {

namespace fs = std::filesystem;
using ostrane::TemplateForm;
using ostrane::TemplateStore;

// What the scripted dialogs do; each returns what the dialog closes with.
std::function<int(TemplateForm&)> templateScript;
std::function<int(ostrane::TemplateExportForm&)> exportScript;

int runScriptedTemplateBox(HWND, TemplateForm* form) { return templateScript(*form); }
int runScriptedExportBox(HWND, ostrane::TemplateExportForm* form) { return exportScript(*form); }

class TemplateDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ostrane::recognitionServices = {ostrane::resetHorzSegParams, nullptr};
        ostrane::resetLibraryState();
        ShowMessage(0);
        static ostrane::ScreenCalls calls{};
        calls.runTemplateBox = runScriptedTemplateBox;
        calls.runTemplateExportBox = runScriptedExportBox;
        ostrane::useScreenCalls(&calls);
    }
    static void TearDownTestSuite() { ostrane::useScreenCalls(nullptr); }
    void SetUp() override {
        root_ = fs::path(testing::TempDir()) /
                ("dialog_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "store");
        std::snprintf(folder_, sizeof folder_, "%s", (root_ / "store").c_str());
        layout_fixture::setGlyphPage(800, 600, 24);
        Fld* f = create_userfld(&areas_);
        f->left = 10;
        f->top = 10;
        f->right = 200;
        f->bottom = 100;
        // Two templates, "ABC" and "form2", registered through the dialog.
        for (const char* name : {"ABC", "form2"}) {
            templateScript = [name](TemplateForm& form) {
                form.name = name;
                return form.accept(form, nullptr) ? 1 : 0;
            };
            ASSERT_EQ(RegTemplate(nullptr, nullptr, &areas_, 8, 0, 0, folder_), 0);
        }
    }
    void TearDown() override {
        free_userfld_all(&areas_);
        fs::remove_all(root_);
    }
    std::vector<std::string> names() const {
        std::vector<ostrane::TemplateNameRecord> records;
        TemplateStore(folder_).listNames(records);
        std::vector<std::string> out;
        for (const auto& r : records) out.emplace_back(r.name);
        return out;
    }
    fs::path root_;
    char folder_[260] = {};
    Fld* areas_ = nullptr;
};

// Registration refuses a name that begins a stored one (AB of ABC, in any
// case) and a cut-off store, keeping the dialog open; a new name registers.
TEST_F(TemplateDialogTest, RegistrationRefusesNamesTakenAndKeepsTheDialogOpen) {
    const struct {
        const char* name;
        bool accepted;
    } rows[] = {{"AB", false}, {"ab", false}, {"form2", false}, {"Form", false}, {"new one", true}};
    std::vector<bool> answers;
    templateScript = [&](TemplateForm& form) {
        EXPECT_EQ(form.name, "テンプレート 3") << "the proposal names the next slot";
        EXPECT_EQ(form.liveCount, 2);
        for (const auto& row : rows) {
            form.name = row.name;
            answers.push_back(form.accept(form, nullptr));
        }
        return 1;
    };
    EXPECT_EQ(RegTemplate(nullptr, nullptr, &areas_, 8, 0, 0, folder_), 0);
    ASSERT_EQ(answers.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(answers[i], rows[i].accepted) << rows[i].name;
    EXPECT_EQ(names(), (std::vector<std::string>{"ABC", "form2", "new one"}));
    // No areas: nothing to register, reported, the dialog stays.
    Fld* none = nullptr;
    templateScript = [&](TemplateForm& form) {
        form.name = "empty";
        return form.accept(form, nullptr) ? 1 : 0;
    };
    EXPECT_EQ(RegTemplate(nullptr, nullptr, &none, 8, 0, 0, folder_), -1);
    EXPECT_EQ(names().size(), 3u);
}

// Modify: a name another template's name begins with is refused and the old
// name put back; a free name, the flags and the exclusion are written.
TEST_F(TemplateDialogTest, ModifyRenamesAndChangesFlagsOrRefusesATakenName) {
    templateScript = [](TemplateForm& form) {
        EXPECT_EQ(form.names.size(), 2u);
        EXPECT_EQ(form.slot, 0) << "the first live template is current";
        form.slot = 1;
        form.show(form, nullptr);
        EXPECT_EQ(form.name, "form2");
        form.name = "AB";
        EXPECT_FALSE(form.accept(form, nullptr));
        EXPECT_EQ(form.name, "form2") << "the old name is put back";
        form.name = "renamed";
        form.noAdjustment = true;
        form.excluded = true;
        EXPECT_TRUE(form.accept(form, nullptr));
        return 1;
    };
    EXPECT_EQ(ModTemplate(nullptr, nullptr, nullptr, 8, 0, 0, folder_), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"ABC", "renamed"}));
    const TemplateStore store(folder_);
    ostrane::TemplateNameRecord record;
    ASSERT_EQ(store.readName(1, record), 0);
    EXPECT_EQ(record.noAdjustment, 1);
    ostrane::TemplateIndex index;
    ASSERT_EQ(store.readIndex(index), 1);
    EXPECT_EQ(index.states[1], ostrane::kSlotExcluded);
    EXPECT_EQ(index.states[0], ostrane::kSlotActive);
}

// "変更...": modify mode refuses a folder without a store or without a live
// template and keeps its own; it takes a folder with templates and shows its
// first one. Registration takes any folder and proposes its next slot.
TEST_F(TemplateDialogTest, ChangingTheFolderNeedsAStoreExceptWhenRegistering) {
    fs::create_directories(root_ / "empty");
    fs::create_directories(root_ / "other");
    fs::create_directories(root_ / "second");
    ASSERT_EQ(TemplateStore(root_ / "other").create(), 1);
    char other[260] = {};
    std::snprintf(other, sizeof other, "%s", (root_ / "other").c_str());
    templateScript = [&](TemplateForm& form) {
        form.name = "third";
        return form.accept(form, nullptr) ? 1 : 0;
    };
    ASSERT_EQ(RegTemplate(nullptr, nullptr, &areas_, 8, 0, 0, other), 0);
    const std::string own = (root_ / "store").string();
    ASSERT_EQ(TemplateStore(root_ / "second").create(), 1);  // a store without a live template
    const struct {
        const char* name;
        std::string folder;
        bool taken;
    } rows[] = {
        {"no store", (root_ / "empty").string(), false},
        {"no live template", (root_ / "second").string(), false},
        {"a store with a template", (root_ / "other").string(), true},
    };
    templateScript = [&](TemplateForm& form) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            const std::string before = form.folder;
            EXPECT_EQ(form.changeFolder(form, nullptr, row.folder.c_str()), row.taken);
            EXPECT_EQ(form.folder, row.taken ? row.folder : before);
        }
        EXPECT_EQ(form.names.size(), 1u);
        EXPECT_EQ(form.name, "third") << "the new folder's first template is shown";
        EXPECT_NE(form.caption.find((root_ / "other").string()), std::string::npos);
        return 1;
    };
    EXPECT_EQ(ModTemplate(nullptr, nullptr, nullptr, 8, 0, 0, folder_), 0);
    EXPECT_EQ(std::string(folder_), (root_ / "other").string()) << "the folder in use goes back to the caller";

    templateScript = [&](TemplateForm& form) {
        EXPECT_TRUE(form.changeFolder(form, nullptr, (root_ / "empty").c_str()));
        EXPECT_EQ(form.name, "テンプレート 1");
        EXPECT_EQ(form.liveCount, 0);
        form.name = "first here";
        return form.accept(form, nullptr) ? 1 : 0;
    };
    std::snprintf(folder_, sizeof folder_, "%s", own.c_str());
    EXPECT_EQ(RegTemplate(nullptr, nullptr, &areas_, 8, 0, 0, folder_), 0);
    std::vector<ostrane::TemplateNameRecord> records;
    ASSERT_EQ(TemplateStore(root_ / "empty").listNames(records), 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].name, "first here");
}

// Delete: the confirmed template's slot is deleted with its data file; the
// dialog's result says so.
TEST_F(TemplateDialogTest, DeleteRemovesTheChosenTemplateAndItsData) {
    templateScript = [](TemplateForm& form) {
        form.slot = 0;
        return form.accept(form, nullptr) ? 1 : 0;
    };
    EXPECT_EQ(DelTemplate(nullptr, nullptr, nullptr, 8, 0, 0, folder_), 1);
    EXPECT_EQ(names(), std::vector<std::string>{"form2"});
    EXPECT_FALSE(fs::exists(root_ / "store" / "slot000"));
    EXPECT_TRUE(fs::exists(root_ / "store" / "slot001"));
}

// Export: an existing destination is refused with the dialog kept open; the
// chosen templates go into the new folder, renumbered from 0.
TEST_F(TemplateDialogTest, ExportRefusesAnExistingFolderThenExportsTheChoice) {
    fs::create_directories(root_ / "taken");
    exportScript = [&](ostrane::TemplateExportForm& form) {
        EXPECT_EQ(form.names.size(), 2u);
        form.chosen = {1};
        form.destination = (root_ / "taken").string();
        EXPECT_FALSE(form.accept(form, nullptr));
        form.destination = (root_ / "out").string();
        EXPECT_TRUE(form.accept(form, nullptr));
        return 1;
    };
    EXPECT_EQ(ExportTemplate(nullptr, folder_), 1);
    std::vector<ostrane::TemplateNameRecord> exported;
    ASSERT_EQ(TemplateStore(root_ / "out").listNames(exported), 1);
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_STREQ(exported[0].name, "form2");
    EXPECT_TRUE(fs::is_empty(root_ / "taken"));
}

}  // namespace
