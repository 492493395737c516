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
#include "api/tests/template_test_files.h"
#include "testing/command_output.h"
#include "testing/layout_page_fixture.h"

namespace {

namespace fs = std::filesystem;
using ostrane::TemplateForm;
using ostrane::TemplateStore;

// What the scripted dialogs do; each returns what the dialog closes with.
std::function<int(TemplateForm&)> templateScript;
std::function<int(ostrane::TemplateExportForm&)> exportScript;
std::function<int(ostrane::AreaKindForm&)> areaKindScript;
std::function<int(ostrane::TableKindForm&)> tableKindScript;

int runScriptedTemplateBox(HWND, TemplateForm* form) { return templateScript(*form); }
int runScriptedExportBox(HWND, ostrane::TemplateExportForm* form) { return exportScript(*form); }
int runScriptedAreaKindBox(HWND, ostrane::AreaKindForm* form) { return areaKindScript(*form); }
int runScriptedTableKindBox(HWND, ostrane::TableKindForm* form) { return tableKindScript(*form); }

// The independent reader's account of a data file's fields and table sections.
std::string readFields(const fs::path& dataFile) {
    return testing_tools::commandOutput("/usr/bin/python3 " + std::string(VARNEL_SOURCE_DIR) +
                                        "/ostrane/api/tests/template_store_reader.py --fields " + dataFile.string());
}

// The form's first field, which the attribute controls edit.
Fld& firstField(TemplateForm& form) { return *form.previewFields->next; }

constexpr std::int16_t kDigits = 0x08;
constexpr std::int16_t kHiragana = 0x01;
constexpr std::int16_t kTableKind = 0x80;

class TemplateDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ostrane::recognitionServices = {ostrane::resetHorzSegParams, nullptr};
        ostrane::resetLibraryState();
        ShowMessage(0);
        static ostrane::ScreenCalls calls{};
        calls.runTemplateBox = runScriptedTemplateBox;
        calls.runTemplateExportBox = runScriptedExportBox;
        calls.runAreaKindBox = runScriptedAreaKindBox;
        calls.runTableKindBox = runScriptedTableKindBox;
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

// Browse: the dialog lists the store's templates without changing them;
// OK gives the slot of the template shown, Cancel -1.
TEST_F(TemplateDialogTest, BrowseChoosesTheTemplateShownAndChangesNothing) {
    std::vector<std::string> listed;
    templateScript = [&](TemplateForm& form) {
        EXPECT_EQ(form.mode, ostrane::TemplateDialogMode::Browse);
        EXPECT_EQ(form.caption.rfind("テンプレート参照: ", 0), 0u) << form.caption;
        for (const auto& [slot, name] : form.names) listed.push_back(name);
        EXPECT_TRUE(form.confirmable) << "the first template is shown";
        form.slot = 1;
        form.show(form, nullptr);
        return form.accept(form, nullptr) ? 1 : 0;
    };
    EXPECT_EQ(ConfTemplate(nullptr, nullptr, nullptr, 8, 0, 0, folder_, 0), 1);
    EXPECT_EQ(listed, (std::vector<std::string>{"ABC", "form2"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"ABC", "form2"}));
    templateScript = [](TemplateForm&) { return 0; };
    EXPECT_EQ(ConfTemplate(nullptr, nullptr, nullptr, 8, 0, 0, folder_, 0), -1);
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

// Modify: an attribute changed in the dialog and the kinds confirmed in the
// area kind dialog are written into the template's field record at once;
// the rest of the data file stays byte for byte. A cancelled kind dialog
// writes nothing.
TEST_F(TemplateDialogTest, ModifyWritesTheChangedFieldAtOnce) {
    const fs::path data = root_ / "store" / "slot000";
    const std::vector<std::uint8_t> before = template_files::bytesOf(data);
    areaKindScript = [](ostrane::AreaKindForm& form) {
        EXPECT_EQ(form.kinds, 0) << "no limit yet";
        EXPECT_TRUE(form.caption.empty()) << "the dialog's own title for a text area";
        form.kinds = kDigits;
        return 1;
    };
    templateScript = [](TemplateForm& form) {
        EXPECT_EQ(form.selectedField, 1);
        Fld& field = firstField(form);
        field.attr.areaType = kAreaText;
        field.attr.hDottedLines = 1;
        EXPECT_TRUE(form.fieldChanged(form, nullptr));
        EXPECT_TRUE(form.changeKinds(form, nullptr));
        EXPECT_EQ(field.attr.charKinds[0], kDigits);
        return 1;
    };
    EXPECT_EQ(ModTemplate(nullptr, nullptr, nullptr, 8, 0, 0, folder_), 0);
    EXPECT_NE(readFields(data).find("field 1 type 2 language 0 mixed 0 direction"), std::string::npos) << readFields(data);
    EXPECT_NE(readFields(data).find("dotted 1,0 blanks 0 kinds 8,0"), std::string::npos) << readFields(data);
    const std::vector<std::uint8_t> after = template_files::bytesOf(data);
    ASSERT_EQ(after.size(), before.size());
    // Only the field's attribute block (at 1624 of its record) changed.
    const std::size_t record = after.size() - 1730;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i < record + 1624 || i >= record + 1682) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    }

    // Cancelled: the kinds stay and no file changes.
    const std::vector<std::uint8_t> written = template_files::bytesOf(data);
    const std::vector<std::uint8_t> index = template_files::bytesOf(root_ / "store" / "template.tbl");
    areaKindScript = [](ostrane::AreaKindForm& form) {
        form.kinds = kHiragana;
        return 0;
    };
    templateScript = [](TemplateForm& form) {
        EXPECT_FALSE(form.changeKinds(form, nullptr));
        EXPECT_EQ(firstField(form).attr.charKinds[0], kDigits);
        return 1;
    };
    EXPECT_EQ(ModTemplate(nullptr, nullptr, nullptr, 8, 0, 0, folder_), 0);
    EXPECT_EQ(template_files::bytesOf(data), written);
    EXPECT_EQ(template_files::bytesOf(root_ / "store" / "template.tbl"), index);
}

// Registration edits a copy of the page's areas: the template takes the
// kinds chosen, the page's areas keep theirs, and a cancelled registration
// writes nothing.
TEST_F(TemplateDialogTest, RegistrationStoresTheEditedCopyAndLeavesThePageAlone) {
    areaKindScript = [](ostrane::AreaKindForm& form) {
        form.kinds = kTableKind;
        form.table = 3;
        return 1;
    };
    templateScript = [](TemplateForm& form) {
        form.name = "kinds";
        EXPECT_TRUE(form.changeKinds(form, nullptr));
        firstField(form).attr.language = kLanguageEnglish;
        EXPECT_TRUE(form.fieldChanged(form, nullptr));
        return form.accept(form, nullptr) ? 1 : 0;
    };
    ASSERT_EQ(RegTemplate(nullptr, nullptr, &areas_, 8, 0, 0, folder_), 0);
    EXPECT_NE(readFields(root_ / "store" / "slot002").find("language 1 mixed 0"), std::string::npos);
    EXPECT_NE(readFields(root_ / "store" / "slot002").find("kinds 128,3"), std::string::npos)
        << readFields(root_ / "store" / "slot002");
    EXPECT_EQ(areas_->next->attr.charKinds[0], 0) << "the page's area is unchanged";
    EXPECT_EQ(areas_->next->attr.language, kLanguageJapanese);

    std::vector<std::vector<std::uint8_t>> files;
    for (const char* name : {"template.tbl", "template.tnm", "slot000", "slot001", "slot002"})
        files.push_back(template_files::bytesOf(root_ / "store" / name));
    templateScript = [](TemplateForm& form) {
        form.name = "never";
        EXPECT_TRUE(form.changeKinds(form, nullptr));
        return 0;
    };
    EXPECT_EQ(RegTemplate(nullptr, nullptr, &areas_, 8, 0, 0, folder_), -1);
    std::size_t i = 0;
    for (const char* name : {"template.tbl", "template.tnm", "slot000", "slot001", "slot002"})
        EXPECT_EQ(template_files::bytesOf(root_ / "store" / name), files[i++]) << name;
    EXPECT_FALSE(fs::exists(root_ / "store" / "slot003"));
}

// A table field: registered with its cells' kinds from the laid-out table
// (set in the cell dialog), then changed again in modify mode in the
// template's table section; a table without cells gets the area dialog
// titled for tables.
TEST_F(TemplateDialogTest, TableCellKindsGoIntoTheTemplatesTableSection) {
    Fld*& laidOut = ostrane::libraryState().layoutResult.blockFlds;
    ASSERT_EQ(laidOut, nullptr);
    Fld* table = ostrane::createFld(&laidOut);
    table->attr.areaType = kAreaTable;
    for (int row = 1; row <= 2; ++row)
        for (int column = 1; column <= 3; ++column) {
            Fld* cell = ostrane::createFld(&table->cells);
            cell->order = row;
            cell->column = column;
        }
    Fld* page = nullptr;
    Fld* area = create_userfld(&page);
    area->right = 300;
    area->bottom = 200;
    area->attr.areaType = kAreaTable;
    tableKindScript = [](ostrane::TableKindForm& form) {
        EXPECT_EQ(form.rows, 2);
        EXPECT_EQ(form.columns, 3);
        for (std::size_t i = 0; i < form.cells.size(); i += 2) form.cells[i] = kDigits;
        form.cells[(1 * 3 + 2) * 2] = kTableKind;
        form.cells[(1 * 3 + 2) * 2 + 1] = 4;
        return 1;
    };
    templateScript = [](TemplateForm& form) {
        form.name = "table";
        EXPECT_TRUE(form.changeKinds(form, nullptr));
        return form.accept(form, nullptr) ? 1 : 0;
    };
    ASSERT_EQ(RegTemplate(nullptr, nullptr, &page, 8, 0, 0, folder_), 0);
    const fs::path data = root_ / "store" / "slot002";
    EXPECT_NE(readFields(data).find("section 0 2x3 8,0 8,0 8,0 8,0 8,0 128,4"), std::string::npos) << readFields(data);

    tableKindScript = [](ostrane::TableKindForm& form) {
        EXPECT_EQ(form.cells[0], kDigits) << "the stored section";
        form.cells[0] = kHiragana;
        return 1;
    };
    // Modify mode on the table's template: the kinds button's answer.
    const auto changeInModify = [&](bool confirmed) {
        templateScript = [confirmed](TemplateForm& form) {
            form.slot = 2;
            form.show(form, nullptr);
            EXPECT_EQ(form.changeKinds(form, nullptr), confirmed);
            return 1;
        };
        EXPECT_EQ(ModTemplate(nullptr, nullptr, nullptr, 8, 0, 0, folder_), 0);
    };
    changeInModify(true);
    EXPECT_NE(readFields(data).find("section 0 2x3 1,0 8,0 8,0 8,0 8,0 128,4"), std::string::npos) << readFields(data);

    // Escape in the cell dialog: the section stays as it is.
    const std::vector<std::uint8_t> kept = template_files::bytesOf(data);
    tableKindScript = [](ostrane::TableKindForm& form) {
        form.cells[0] = kDigits;
        return 0;
    };
    changeInModify(false);
    EXPECT_EQ(template_files::bytesOf(data), kept);

    // Without laid-out cells the table field's own words are edited.
    ostrane::freeFldList(&laidOut);
    std::string caption;
    areaKindScript = [&](ostrane::AreaKindForm& form) {
        caption = form.caption;
        form.kinds = kDigits;
        return 1;
    };
    templateScript = [](TemplateForm& form) {
        form.name = "bare table";
        EXPECT_TRUE(form.changeKinds(form, nullptr));
        EXPECT_EQ(firstField(form).attr.charKinds[0], kDigits);
        return form.accept(form, nullptr) ? 1 : 0;
    };
    ASSERT_EQ(RegTemplate(nullptr, nullptr, &page, 8, 0, 0, folder_), 0);
    EXPECT_EQ(caption, "表領域の文字種");
    free_userfld_all(&page);
}

}  // namespace
