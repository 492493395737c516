// Exporting templates into a new store and converting the stores of the
// earlier versions: the results read back by the store and by an
// independent reader, and failures that leave no partial store behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/library_init.h"  // for resetLibraryState
#include "api/screen.h"
#include "api/template_store.h"
#include "api/template_transfer.h"
#include "fld.h"
#include "msgbox.h"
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
using ostrane::TemplateStore;
using ostrane::TemplateStoreVersion;

using template_files::bytesOf;
using template_files::writeBytes;

void put16(std::vector<std::uint8_t>& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The independent reader's account of a store folder.
std::string readStore(const fs::path& folder) {
    return testing_tools::commandOutput("/usr/bin/python3 " + std::string(VARNEL_SOURCE_DIR) + "/ostrane/api/tests/template_store_reader.py " +
               folder.string());
}

class TemplateTransferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ostrane::recognitionServices = {ostrane::resetHorzSegParams, nullptr};
        ostrane::resetLibraryState();
        ShowMessage(0);
    }
    void SetUp() override {
        root_ = fs::path(testing::TempDir()) /
                ("transfer_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        folder_ = root_ / "store";
        fs::create_directories(folder_);
    }
    void TearDown() override {
        fs::remove_all(root_);
    }
    // Registers one area whose right edge tells the templates apart.
    void registerTemplate(int n) {
        Fld* areas = nullptr;
        Fld* f = create_userfld(&areas);
        f->left = 10;
        f->top = 20;
        f->right = 100 + n;
        f->bottom = 200;
        f->attr.areaType = kAreaText;
        const TemplateStore store(folder_);
        ostrane::TemplateIndex index;
        ostrane::TemplateNameRecord record;
        record.slot = store.readIndex(index) == 1 ? index.slotCounter : 0;
        record.noAdjustment = static_cast<std::uint8_t>(n % 2);
        std::snprintf(record.name, sizeof record.name, "form%d", n);
        ASSERT_EQ(store.writeName(record), 1);
        int slot = -1;
        ostrane::LibraryState& state = ostrane::libraryState();
        ASSERT_EQ(store.registerTemplate(areas, nullptr, state.ruledLineSet, state.binaryImage[0],
                                         ostrane::kSlotActive, record.name, slot),
                  1);
        free_userfld_all(&areas);
    }
    // The right edge of the first field of a slot's template (-1: not loadable).
    static int rightEdgeOf(const TemplateStore& store, int slot) {
        Fld* fields = nullptr;
        RuledLineSet lines{};
        int right = -1;
        if (store.loadTemplate(slot, nullptr, &fields, lines) == 1 && fields != nullptr) right = fields->next->right;
        ostrane::freeFldList(&fields);
        ostrane::freeRuledLineSet(lines);
        return right;
    }
    fs::path root_, folder_;
};

// Slots 3 and 7 of a store of eight become slots 0 and 1 of the new store
// with their names, flags, features and fields; a later registration in the
// new store keeps them.
TEST_F(TemplateTransferTest, ExportedSlotsBecomeANewStoreFromSlotZero) {
    ASSERT_NO_FATAL_FAILURE(layout_fixture::setGlyphPage(800, 600, 24));
    for (int n = 0; n < 8; ++n) ASSERT_NO_FATAL_FAILURE(registerTemplate(n));
    const TemplateStore source(folder_);
    const fs::path destination = root_ / "out" / "Template";
    ASSERT_EQ(ostrane::exportTemplates(source, {3, 7}, destination), 1);

    const TemplateStore exported(destination);
    ostrane::TemplateIndex from, to;
    ASSERT_EQ(source.readIndex(from), 1);
    ASSERT_EQ(exported.readIndex(to), 1);
    EXPECT_EQ(to.slotCounter, 2);
    std::vector<ostrane::TemplateNameRecord> names;
    ASSERT_EQ(exported.listNames(names), 1);
    ASSERT_EQ(names.size(), 2u);
    const struct {
        int oldSlot, newSlot;
    } moved[] = {{3, 0}, {7, 1}};
    for (const auto& m : moved) {
        SCOPED_TRACE(m.oldSlot);
        EXPECT_EQ(std::string(names[m.newSlot].name), "form" + std::to_string(m.oldSlot));
        EXPECT_EQ(names[m.newSlot].noAdjustment, 1);
        for (int k = 0; k < ostrane::kTemplateFeatureCount; ++k)
            EXPECT_EQ(to.features[k][m.newSlot], from.features[k][m.oldSlot]);
        EXPECT_EQ(rightEdgeOf(exported, m.newSlot), 100 + m.oldSlot);
    }
    EXPECT_EQ(readStore(destination),
              "index 90576 layout 10e 300 2 states 1,1\n"
              "data 0 slot000 name 5 fields 1 size ok features ok\n"
              "data 1 slot001 name 5 fields 1 size ok features ok\n");
    // Registering in the new store takes slot 2 and leaves 0 and 1 as they were.
    folder_ = destination;
    ASSERT_NO_FATAL_FAILURE(registerTemplate(20));
    EXPECT_EQ(rightEdgeOf(exported, 0), 103);
    EXPECT_EQ(rightEdgeOf(exported, 1), 107);
    folder_ = root_ / "store";
}

// Failures: an existing destination is refused untouched; a deleted slot, a
// damaged data file or an unreadable source fail without leaving a store.
TEST_F(TemplateTransferTest, FailedExportLeavesNoStore) {
    ASSERT_NO_FATAL_FAILURE(layout_fixture::setGlyphPage(800, 600, 24));
    for (int n = 0; n < 3; ++n) ASSERT_NO_FATAL_FAILURE(registerTemplate(n));
    const TemplateStore source(folder_);
    ASSERT_EQ(source.setSlotState(1, ostrane::kSlotDeleted), 1);
    std::vector<std::uint8_t> cut = bytesOf(folder_ / "slot002");
    cut.resize(cut.size() - 100);

    const fs::path existing = root_ / "existing";
    fs::create_directories(existing);
    writeBytes(existing / "keep", {1, 2, 3});
    EXPECT_EQ(ostrane::exportTemplates(source, {0}, existing), ostrane::kExportDestinationExists);
    EXPECT_EQ(bytesOf(existing / "keep"), (std::vector<std::uint8_t>{1, 2, 3}));

    const fs::path destination = root_ / "new";
    EXPECT_EQ(ostrane::exportTemplates(source, {0, 1}, destination), -123) << "slot 1 was deleted";
    EXPECT_FALSE(fs::exists(destination));
    writeBytes(folder_ / "slot002", cut);
    EXPECT_EQ(ostrane::exportTemplates(source, {0, 2}, destination), -123) << "slot 2 is cut short";
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_EQ(ostrane::exportTemplates(TemplateStore(root_ / "nowhere"), {0}, destination), -121);
    EXPECT_FALSE(fs::exists(destination));
}

// An old store as an earlier version wrote it: index and data files with
// 16-bit records. Each template has one field (10, 20)-(300 + slot, 200) of
// area code areaCode and language 1, two ruled lines and a 2 x 3 table
// section; slot 1's data file is cut short in its field record.
struct OldStore {
    const char* tag;
    std::size_t nameEntry, fieldRecord, lineRecord;
    const char* oldPrefix;
    const char* newPrefix;
    int areaCode;      // the area type as the old version codes it
    int expectedArea;  // the same type in the current format
};

void writeOldStore(const fs::path& folder, const OldStore& v, int slots) {
    std::vector<std::uint8_t> index(20 + 128 + 300 + 6600 + slots * v.nameEntry, 0);
    std::memcpy(index.data(), v.tag, std::strlen(v.tag));
    put16(index, 20, 300);
    put16(index, 22, slots);
    for (int s = 0; s < slots; ++s) {
        index[148 + s] = 1;
        // Feature tables: one horizontal and one vertical line, one field.
        for (const auto& [kind, value] : {std::pair{0, 1}, {1, 1}, {2, 2}, {10, 1}})
            put16(index, 448 + (kind * 300 + s) * 2, value);
        const std::string name = std::string(1, static_cast<char>('A' + s));
        std::memcpy(&index[7048 + s * v.nameEntry], name.data(), name.size());

        std::vector<std::uint8_t> data(32 + 4, 0);
        put16(data, 0, 4);  // name length
        put16(data, 2, 1);  // one horizontal line
        put16(data, 4, 1);  // one vertical line
        put16(data, 6, 1);  // one field
        std::memcpy(&data[32], "form", 4);
        std::vector<std::uint8_t> lines(2 * v.lineRecord, 0);
        if (v.lineRecord == 8) {
            put16(lines, 0, 10), put16(lines, 2, 400), put16(lines, 4, 50);  // x1 x2 y
            put16(lines, 8, 30), put16(lines, 10, 60), put16(lines, 12, 500);  // x y1 y2
        } else {
            put16(lines, 0, 10), put16(lines, 2, 400), put16(lines, 4, 50), put16(lines, 6, 50);
            put16(lines, 10, 30), put16(lines, 12, 30), put16(lines, 14, 60), put16(lines, 16, 500);
        }
        data.insert(data.end(), lines.begin(), lines.end());
        std::vector<std::uint8_t> field(v.fieldRecord, 0);
        put16(field, 0, 10), put16(field, 2, 20), put16(field, 4, 300 + s), put16(field, 6, 200);
        put16(field, 408, 60);  // more boxes than a record holds: cut to 50
        put16(field, 810, 1);   // one excluded rectangle
        put16(field, 410, 12), put16(field, 412, 22), put16(field, 414, 40), put16(field, 416, 60);
        if (v.fieldRecord < 900) {
            put16(field, 816, 1);  // language
            field[823] = static_cast<std::uint8_t>(v.areaCode);
        } else {
            field[816 + 2] = static_cast<std::uint8_t>(v.areaCode);
            put16(field, 816 + (v.fieldRecord == 912 ? 5 : 4), 1);  // language
        }
        data.insert(data.end(), field.begin(), field.end());
        const std::vector<std::uint8_t> section = {0, 0, 2, 0, 3, 0, 1, 1, 1, 1, 1, 1};
        data.insert(data.end(), section.begin(), section.end());
        if (s == 1) data.resize(data.size() - section.size() - 100);
        writeBytes(folder / (std::string(v.oldPrefix) + name), data);
    }
    writeBytes(folder / "template.tbl", index);
}

const OldStore kOldStores[] = {
    {"layout 35", 16, 870, 8, "@N", "@X", 255, kAreaTable},
    {"layout 45", 16, 872, 8, "@M", "@X", 254, kAreaFigure},
    {"layout 8e", 256, 908, 10, "", "", 2, kAreaText},
    {"layout 9e", 256, 912, 10, "", "", 255, kAreaTable},
};

// Each older version converts in place: slot 0 loads with its field, lines
// and attributes, slot 1 (cut short) is marked deleted, the old index and
// data files stay as backups, and the independent reader finds the new
// store whole.
TEST_F(TemplateTransferTest, OlderStoresConvertInPlaceWithBackups) {
    for (const OldStore& v : kOldStores) {
        SCOPED_TRACE(v.tag);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        writeOldStore(folder_, v, 2);
        const std::vector<std::uint8_t> oldIndex = bytesOf(folder_ / "template.tbl");
        const std::vector<std::uint8_t> oldData = bytesOf(folder_ / (std::string(v.oldPrefix) + "A"));
        ASSERT_NE(ostrane::templateStoreVersion(folder_), TemplateStoreVersion::Current);
        int dropped = -1;
        ASSERT_EQ(ostrane::convertTemplateStore(folder_, folder_, dropped), 1);
        EXPECT_EQ(dropped, 1);
        EXPECT_EQ(ostrane::templateStoreVersion(folder_), TemplateStoreVersion::Current);
        EXPECT_EQ(bytesOf(folder_ / "adtOld.tbl"), oldIndex);
        EXPECT_EQ(bytesOf(folder_ / (std::string(v.oldPrefix) + "A.@bk")), oldData);

        const TemplateStore store(folder_);
        ostrane::TemplateIndex index;
        ASSERT_EQ(store.readIndex(index), 1);
        EXPECT_EQ(index.slotCounter, 2);
        EXPECT_EQ(index.dataNames[0], std::string(v.newPrefix) + "A");
        EXPECT_TRUE(index.live(0));
        EXPECT_FALSE(index.live(1)) << "the cut data file is not listed";
        EXPECT_EQ(index.features[10][0], 1);
        Fld* fields = nullptr;
        RuledLineSet lines{};
        ASSERT_EQ(store.loadTemplate(0, nullptr, &fields, lines), 1);
        const Fld* f = fields->next;
        EXPECT_EQ(f->right, 300);
        EXPECT_EQ(f->attr.areaType, v.expectedArea);
        EXPECT_EQ(f->attr.language, 1);
        const auto count = [](const auto* head) {
            int n = 0;
            if (head == nullptr) return n;
            for (auto* p = head->next; p != head; p = p->next) ++n;
            return n;
        };
        EXPECT_EQ(count(f->exclusions), v.fieldRecord == 870 ? 0 : 1) << "the oldest records hold no exclusions";
        ASSERT_NE(lines.horizontal, nullptr);
        EXPECT_EQ(lines.horizontal->next->y1, 50);
        EXPECT_EQ(lines.horizontal->next->y2, 50);
        EXPECT_EQ(lines.vertical->next->x2, 30);
        EXPECT_EQ(lines.vertical->next->y2, 500);
        ostrane::freeFldList(&fields);
        ostrane::freeRuledLineSet(lines);
        const std::string prefix = v.newPrefix;
        EXPECT_EQ(readStore(folder_), "index 90576 layout 10e 300 2 states 1,254\n"
                                      "data 0 " + prefix + "A name 4 fields 1 size ok features ok\n");
    }
}

// A store whose folder cannot take new files converts into another folder and
// leaves the old one untouched; a folder that already holds a store is
// refused; an unknown tag converts nothing.
TEST_F(TemplateTransferTest, ReadOnlyStoreConvertsIntoAnotherFolder) {
    const OldStore& v = kOldStores[3];
    writeOldStore(folder_, v, 1);
    writeBytes(folder_ / "template.tnm", std::vector<std::uint8_t>(88, 0x41));
    const std::vector<std::uint8_t> oldIndex = bytesOf(folder_ / "template.tbl");
    // A folder in which no file can be created (permissions do not hold for
    // every user, a folder in the probe's place does).
    fs::create_directory(folder_ / "template.new");
    ASSERT_FALSE(ostrane::canConvertInPlace(folder_));

    const fs::path target = root_ / "target";
    fs::create_directories(target);
    int dropped = -1;
    ASSERT_EQ(ostrane::convertTemplateStore(folder_, target, dropped), 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(bytesOf(folder_ / "template.tbl"), oldIndex);
    EXPECT_EQ(bytesOf(target / "template.tnm"), std::vector<std::uint8_t>(88, 0x41));
    EXPECT_EQ(rightEdgeOf(TemplateStore(target), 0), 300);
    EXPECT_EQ(ostrane::convertTemplateStore(folder_, target, dropped), -121) << "the target holds a store now";

    std::vector<std::uint8_t> unknown = oldIndex;
    std::memcpy(unknown.data(), "layout 77", 9);
    writeBytes(folder_ / "template.tbl", unknown);
    EXPECT_EQ(ostrane::templateStoreVersion(folder_), TemplateStoreVersion::Unknown);
    EXPECT_EQ(ostrane::convertTemplateStore(folder_, folder_, dropped), ostrane::kUnknownStoreVersion);
    EXPECT_EQ(bytesOf(folder_ / "template.tbl"), unknown);
}

// The folder browser and the template dialog answered by scripts, for a
// dialog opened on an older store that cannot be converted in its folder.
std::vector<std::string> browserStarts;
std::vector<std::string> browserAnswers;  // folders chosen in turn; "" cancels
std::vector<std::string> boxTexts;
std::string dialogFolder;
std::vector<std::string> dialogNames;

void chooseScripted(HWND, const char* title, const char* start, char* chosen, int capacity) {
    EXPECT_STREQ(title, "更新テンプレートフォルダの選択");
    browserStarts.emplace_back(start);
    const std::string answer = browserAnswers.empty() ? std::string() : browserAnswers.front();
    if (!browserAnswers.empty()) browserAnswers.erase(browserAnswers.begin());
    std::snprintf(chosen, static_cast<std::size_t>(capacity), "%s", answer.c_str());
}
int runShownTemplateBox(HWND, ostrane::TemplateForm* form) {
    dialogFolder = form->folder;
    for (const auto& [slot, name] : form->names) dialogNames.push_back(name);
    return 0;
}
bool catchBox(const char*, const char* text, UINT) {
    boxTexts.emplace_back(text);
    return true;
}

// A dialog opened on an older store whose folder takes no new file asks for
// a folder to convert it into: a folder that holds a store already is
// refused with a message and asked again; the store is converted into the
// chosen one, which the dialog then shows and which becomes the caller's
// folder, while the old store stays as it was. The browser starts at that
// folder the next time; cancelling it opens no dialog and converts nothing.
TEST_F(TemplateTransferTest, AReadOnlyStoreIsConvertedIntoAChosenFolderAndUsed) {
    static ostrane::ScreenCalls calls{};
    calls.chooseFolder = chooseScripted;
    calls.runTemplateBox = runShownTemplateBox;
    ostrane::useScreenCalls(&calls);
    win::setMessageBoxHook(catchBox);
    browserStarts.clear(), boxTexts.clear(), dialogNames.clear(), dialogFolder.clear();

    writeOldStore(folder_, kOldStores[3], 1);
    fs::create_directory(folder_ / "template.new");  // nothing can be created in the folder
    std::ofstream(folder_ / "template.new" / "keep") << "x";
    const std::vector<std::uint8_t> oldIndex = bytesOf(folder_ / "template.tbl");
    const fs::path taken = root_ / "taken", target = root_ / "target";
    fs::create_directories(taken);
    fs::create_directories(target);
    std::ofstream(taken / "template.tbl") << "a store";
    browserAnswers = {taken.string(), target.string()};

    char folder[260] = {};
    std::snprintf(folder, sizeof folder, "%s", folder_.c_str());
    EXPECT_EQ(ConfTemplate(nullptr, nullptr, nullptr, 8, 0, 0, folder, 0), -1) << "the dialog cancelled";
    EXPECT_EQ(boxTexts, (std::vector<std::string>{
                            "すでにこのフォルダにはテンプレートが存在します。\n別のフォルダを選択してください"}));
    EXPECT_EQ(browserStarts.size(), 2u);
    EXPECT_EQ(dialogFolder, target.string()) << "the dialog shows the converted store";
    EXPECT_EQ(dialogNames.size(), 1u) << "the one template of the old store";
    EXPECT_EQ(std::string(folder), target.string()) << "the caller's folder is the new one";
    EXPECT_EQ(ostrane::templateStoreVersion(target), TemplateStoreVersion::Current);
    EXPECT_EQ(rightEdgeOf(TemplateStore(target), 0), 300);
    EXPECT_EQ(bytesOf(folder_ / "template.tbl"), oldIndex) << "the old store untouched";

    // The next conversion's browser starts at the last target; a cancel
    // leaves everything as it was and shows nothing.
    const fs::path second = root_ / "second";
    fs::create_directories(second);
    writeOldStore(second, kOldStores[2], 1);
    fs::create_directory(second / "template.new");
    std::ofstream(second / "template.new" / "keep") << "x";
    const std::vector<std::uint8_t> secondIndex = bytesOf(second / "template.tbl");
    browserStarts.clear(), boxTexts.clear(), dialogFolder.clear();
    browserAnswers = {""};
    std::snprintf(folder, sizeof folder, "%s", second.c_str());
    EXPECT_EQ(ConfTemplate(nullptr, nullptr, nullptr, 8, 0, 0, folder, 0), -1);
    EXPECT_EQ(browserStarts, (std::vector<std::string>{target.string()}));
    EXPECT_TRUE(dialogFolder.empty()) << "no dialog";
    EXPECT_TRUE(boxTexts.empty());
    EXPECT_EQ(std::string(folder), second.string());
    EXPECT_EQ(bytesOf(second / "template.tbl"), secondIndex);

    win::setMessageBoxHook(nullptr);
    ostrane::useScreenCalls(nullptr);
}

}  // namespace
