// The template store on rendered forms: registering, matching a shifted scan,
// reading back the files with an independent reader, the slot limit, the
// name file made anew, damaged and hostile files, the threshold, and layout
// with a template's slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "api/library_init.h"  // for resetLibraryState
#include "api/screen.h"
#include "api/template_match.h"
#include "api/template_store.h"
#include "codepage.h"  // for win::sjisToUtf8
#include "fld.h"
#include "globalmem.h"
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
using ostrane::libraryState;
using ostrane::TemplateStore;

struct Box {
    int left, top, right, bottom;
    std::string text;
};

// Renders form (0..2) with filling (0, 1) moved by (dx, dy) and returns its
// filled boxes; the page image file is path.
std::vector<Box> renderForm(const fs::path& path, int form, int filling, int dx, int dy) {
    const std::string script = std::string(VARNEL_SOURCE_DIR) + "/ostrane/testing/form_page.py";
    const std::string command = "/usr/bin/python3 " + script + " " + path.string() + " " + std::to_string(form) + " " +
                                std::to_string(filling) + " " + std::to_string(dx) + " " + std::to_string(dy);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<Box> boxes;
    std::ifstream in(path.string() + ".tsv");
    for (std::string line; std::getline(in, line);) {
        std::istringstream row(line);
        Box b;
        row >> b.left >> b.top >> b.right >> b.bottom;
        std::getline(row >> std::ws, b.text);
        boxes.push_back(b);
    }
    return boxes;
}

// The page's areas: one text area inside each box (inside its rules).
Fld* areasOf(const std::vector<Box>& boxes) {
    constexpr int kInsideRules = 10;
    Fld* areas = nullptr;
    for (const Box& b : boxes) {
        Fld* f = create_userfld(&areas);
        f->left = b.left + kInsideRules;
        f->top = b.top + kInsideRules;
        f->right = b.right - kInsideRules;
        f->bottom = b.bottom - kInsideRules;
        f->attr.areaType = kAreaText;
        f->attr.classCode = kClassText;
        f->attr.language = kLanguageEnglish;
    }
    return areas;
}

void addSegment(RuledLineSegment** list, int x1, int y1, int x2, int y2) {
    RuledLineSegment* s = ostrane::createRuledLine(list);
    s->x1 = x1;
    s->y1 = y1;
    s->x2 = x2;
    s->y2 = y2;
}

using template_files::bytesOf;
using template_files::writeBytes;

class TemplateStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ostrane::recognitionServices = {ostrane::resetHorzSegParams, nullptr};
        ostrane::resetLibraryState();
        ShowMessage(0);
    }
    void SetUp() override {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = fs::path(testing::TempDir()) / ("templates_" + test);
        // The pages each test renders: ctest runs the tests of this file at
        // once, and a page of one name shared among them could be read while
        // another test writes it.
        pages_ = fs::path(testing::TempDir()) / ("template_pages_" + test);
        for (const fs::path& folder : {folder_, pages_}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
    }
    void TearDown() override {
        free_userfld_all(&areas_);
        ostrane::freeLayoutResult(libraryState().layoutResult);
        ostrane::freeRuledLineSet(libraryState().ruledLineSet);
        fs::remove_all(folder_);
        fs::remove_all(pages_);
    }
    // Shows the form's page to the library and finds its ruled lines.
    std::vector<Box> showForm(int form, int filling, int dx, int dy) {
        const fs::path page = pages_ / ("form_" + std::to_string(form) + "_" + std::to_string(filling) +
                                    "_" + std::to_string(dx) + "_" + std::to_string(dy) + ".tif");
        std::vector<Box> boxes = renderForm(page, form, filling, dx, dy);
        layout_fixture::setPageFromFile(page.string());
        std::int16_t h = 0, v = 0;
        EXPECT_EQ(GetLines(nullptr, &h, &v), 1);
        EXPECT_GT(h, 0);
        return boxes;
    }
    // Registers the shown page's areas under name, as the registering form
    // does: the name record of the next slot, then the template. The slot taken.
    int registerAreas(const Fld* areas, const char* name, const Fld* tableFields = nullptr) {
        const TemplateStore store(folder_);
        ostrane::TemplateIndex index;
        ostrane::TemplateNameRecord record;
        record.slot = store.readIndex(index) == 1 ? index.slotCounter : 0;
        std::snprintf(record.name, sizeof record.name, "%s", name);
        if (record.slot < ostrane::kTemplateCapacity) EXPECT_EQ(store.writeName(record), 1);
        int slot = -1;
        LibraryState& state = libraryState();
        EXPECT_EQ(store.registerTemplate(areas, tableFields, state.ruledLineSet, state.binaryImage[0],
                                         ostrane::kSlotActive, name, slot),
                  1);
        return slot;
    }
    using LibraryState = ostrane::LibraryState;
    fs::path folder_;
    fs::path pages_;
    Fld* areas_ = nullptr;
};

// Three forms registered; a scan of form 2 with another filling, moved by
// (+30, +12), matches form 2 and gets its areas moved by the same amount.
// An independent reader finds the index and data files as laid down, and
// layout with the template's slot lays out the moved areas.
TEST_F(TemplateStoreTest, ShiftedScanOfTheThirdFormMatchesItWithItsAreasMoved) {
    std::vector<std::vector<Box>> registered;
    for (int form = 0; form < 3; ++form) {
        registered.push_back(showForm(form, 0, 0, 0));
        Fld* areas = areasOf(registered.back());
        EXPECT_EQ(registerAreas(areas, ("form" + std::to_string(form)).c_str()), form);
        free_userfld_all(&areas);
    }

    const std::string reader = std::string(VARNEL_SOURCE_DIR) + "/ostrane/api/tests/template_store_reader.py";
    const std::string report = testing_tools::commandOutput("/usr/bin/python3 " + reader + " " + folder_.string());
    EXPECT_NE(report.find("index 90576 layout 10e 300 3 states 1,1,1"), std::string::npos) << report;
    for (int slot = 0; slot < 3; ++slot) {
        const std::string data = "data " + std::to_string(slot) + " slot00" + std::to_string(slot) + " name 5 fields " +
                                 std::to_string(registered[slot].size()) + " size ok features ok";
        EXPECT_NE(report.find(data), std::string::npos) << data << "\n" << report;
    }

    showForm(2, 1, 30, 12);
    areas_ = nullptr;
    std::int16_t slot = -1;
    const std::string folder = folder_.string();
    ASSERT_EQ(Auto_template_matching(nullptr, nullptr, &areas_, 8, 0, 0, folder.c_str(), &slot), 0);
    EXPECT_EQ(slot, 2);
    const std::vector<const Fld*> areas = layout_fixture::recordsOf(areas_);
    ASSERT_EQ(areas.size(), registered[2].size());
    constexpr int kInsideRules = 10;
    constexpr int kTolerance = 2;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(areas[i]->left, registered[2][i].left + kInsideRules + 30, kTolerance);
        EXPECT_NEAR(areas[i]->top, registered[2][i].top + kInsideRules + 12, kTolerance);
        EXPECT_NEAR(areas[i]->right, registered[2][i].right - kInsideRules + 30, kTolerance);
        EXPECT_NEAR(areas[i]->bottom, registered[2][i].bottom - kInsideRules + 12, kTolerance);
        EXPECT_EQ(areas[i]->laidOut, 0) << "to be laid out";
        EXPECT_EQ(areas[i]->attr.fixedArea, kAreaOrdinary);
    }

    // Laid out with the template's slot, each area gives fields inside it.
    FldAttr attributes{};
    ASSERT_EQ(GetLayout(nullptr, &attributes, &areas_, folder.c_str(), slot, 0), 1);
    const std::vector<const Fld*> laid = layout_fixture::recordsOf(areas_);
    ASSERT_GE(laid.size(), 3u);
    for (const Fld* f : laid) {
        EXPECT_EQ(f->laidOut, 1);
        const bool inside = std::any_of(registered[2].begin(), registered[2].end(), [&](const Box& b) {
            return f->left >= b.left + 30 && f->right <= b.right + 30 && f->top >= b.top + 12 &&
                   f->bottom <= b.bottom + 12;
        });
        EXPECT_TRUE(inside) << f->left << "," << f->top << " " << f->right << "," << f->bottom;
    }

    // A blank page has no lines to match.
    ostrane::freeRuledLineSet(libraryState().ruledLineSet);
    Fld* before = areas_;
    EXPECT_EQ(Auto_template_matching(nullptr, nullptr, &areas_, 8, 0, 0, folder.c_str(), &slot),
              ostrane::kTemplateNoMatch);
    EXPECT_EQ(areas_, before) << "the page keeps its areas";
}

// Lines of 700 and 300 pixels; a page that has only the 700 one scores
// exactly 70, the default threshold: the store's match takes it, a chosen
// template read with adjustment does not count it as placed (but is read).
TEST_F(TemplateStoreTest, ScoreExactlyAtTheThresholdMatchesButDoesNotPlace) {
    LibraryState& state = libraryState();
    ASSERT_NO_FATAL_FAILURE(layout_fixture::setGlyphPage(1600, 1200, 24));
    state.binaryImage[0].xDpi = 400;
    ostrane::freeRuledLineSet(state.ruledLineSet);
    addSegment(&state.ruledLineSet.horizontal, 100, 200, 799, 200);
    addSegment(&state.ruledLineSet.horizontal, 100, 600, 399, 600);
    Fld* areas = nullptr;
    Fld* f = create_userfld(&areas);
    f->left = 120;
    f->top = 220;
    f->right = 700;
    f->bottom = 580;
    EXPECT_EQ(registerAreas(areas, "lines"), 0);
    free_userfld_all(&areas);
    ostrane::freeRuledLineSet(state.ruledLineSet);
    addSegment(&state.ruledLineSet.horizontal, 100, 200, 799, 200);

    const TemplateStore store(folder_);
    const ostrane::TemplateThresholds t = ostrane::scaledTemplateThresholds(400, 70);
    RuledLineSet lines{};
    Fld* fields = nullptr;
    ASSERT_EQ(store.loadTemplate(0, nullptr, &fields, lines), 1);
    EXPECT_DOUBLE_EQ(ostrane::ruledLineCoincidence(state.ruledLineSet, lines, 0, 0, t), 70.0);
    ostrane::freeRuledLineSet(lines);
    ostrane::freeFldList(&fields);

    int slot = -1;
    double best = 0;
    EXPECT_EQ(ostrane::matchTemplateStore(store, state.ruledLineSet, state.binaryImage[0], nullptr, 70, &fields, lines,
                                          slot, best),
              1);
    EXPECT_EQ(slot, 0);
    EXPECT_DOUBLE_EQ(best, 70.0);
    ostrane::freeRuledLineSet(lines);
    ostrane::freeFldList(&fields);
    EXPECT_EQ(ostrane::placeTemplate(store, 0, true, state.ruledLineSet, state.binaryImage[0], nullptr, 70, &fields,
                                     lines),
              ostrane::kTemplateNoMatch);
    ostrane::freeRuledLineSet(lines);
    ostrane::freeFldList(&fields);
    EXPECT_EQ(ostrane::matchTemplateStore(store, state.ruledLineSet, state.binaryImage[0], nullptr, 71, &fields, lines,
                                          slot, best),
              ostrane::kTemplateNoMatch);
    ostrane::freeRuledLineSet(lines);
    ostrane::freeFldList(&fields);
    // Read by the user, it is still handed to the page.
    std::string folder = folder_.string();
    std::int16_t read = -1;
    EXPECT_EQ(ReadTemplate(nullptr, nullptr, &areas_, 8, 0, 0, folder.data(), 0, &read), 0);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(layout_fixture::recordsOf(areas_).size(), 1u);
}

// The match dialog's "次候補" over four stored templates: form 2 with all
// its boxes (slot 0), form 0 (1), form 2 with its first box (2) and with
// its first two (3). A scan of form 2 matches slot 0; each step goes to the
// next copy of form 2 that matching may take, cyclically, passing over form 0
// (below the threshold) and copies kept out of matching; OK hands the last
// one shown to the page.
TEST_F(TemplateStoreTest, NextCandidateStepsThroughTheTemplatesThatMatch) {
    const std::vector<Box> form2 = showForm(2, 0, 0, 0);
    const std::vector<std::vector<Box>> kept = {form2, {}, {form2[0]}, {form2[0], form2[1]}};
    for (int slot = 0; slot < 4; ++slot) {
        const std::vector<Box> boxes = slot == 1 ? showForm(0, 0, 0, 0) : showForm(2, 0, 0, 0);
        Fld* areas = areasOf(slot == 1 ? boxes : kept[static_cast<std::size_t>(slot)]);
        EXPECT_EQ(registerAreas(areas, ("t" + std::to_string(slot)).c_str()), slot);
        free_userfld_all(&areas);
    }
    static std::function<int(ostrane::TemplateForm&)> script;
    static ostrane::ScreenCalls calls{};
    calls.runTemplateBox = [](HWND, ostrane::TemplateForm* form) { return script(*form); };
    ostrane::useScreenCalls(&calls);
    const struct {
        const char* name;
        std::vector<int> excluded;
        std::vector<int> shown;  // after the match, then after each step
    } rows[] = {
        {"all copies take part", {}, {0, 2, 3, 0, 2}},
        {"one copy kept out", {3}, {0, 2, 0, 2}},
        {"a single copy comes back", {2, 3}, {0, 0, 0}},
    };
    const TemplateStore store(folder_);
    char folder[260] = {};  // the dialog writes the folder in use back into it
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (int slot : {2, 3}) {
            const bool out = std::find(row.excluded.begin(), row.excluded.end(), slot) != row.excluded.end();
            ASSERT_EQ(store.setSlotState(slot, out ? ostrane::kSlotExcluded : ostrane::kSlotActive), 1);
        }
        showForm(2, 1, 30, 12);
        std::vector<int> shown;
        script = [&](ostrane::TemplateForm& form) {
            // Before a match there is nothing to step from.
            form.nextCandidate(form, nullptr);
            EXPECT_FALSE(form.confirmable);
            form.act(form, nullptr);
            for (std::size_t i = 0; i < row.shown.size() && form.confirmable; ++i) {
                shown.push_back(form.slot);
                if (i + 1 < row.shown.size()) form.nextCandidate(form, nullptr);
            }
            return form.accept(form, nullptr) ? 1 : 0;
        };
        free_userfld_all(&areas_);
        const int last = row.shown.back();
        std::snprintf(folder, sizeof folder, "%s", folder_.c_str());
        EXPECT_EQ(MatTemplate(nullptr, nullptr, &areas_, 8, 0, 0, folder), last + 1);
        EXPECT_EQ(shown, row.shown);
        // The page has the areas of the template shown last, moved onto the scan.
        const std::vector<const Fld*> areas = layout_fixture::recordsOf(areas_);
        ASSERT_EQ(areas.size(), kept[static_cast<std::size_t>(last)].size());
        EXPECT_NEAR(areas[0]->left, form2[0].left + 10 + 30, 2);
        EXPECT_NEAR(areas[0]->top, form2[0].top + 10 + 12, 2);
    }
    ostrane::useScreenCalls(nullptr);
}

// 300 live templates fill the store: one more is refused; a deleted slot is
// taken by the next registration and the slot counter stays 300. A missing
// name file is made anew with default names; deleted slots are not listed.
TEST_F(TemplateStoreTest, SlotLimitRefusesOneMoreAndADeletedSlotIsReused) {
    LibraryState& state = libraryState();
    ASSERT_NO_FATAL_FAILURE(layout_fixture::setGlyphPage(800, 600, 24));
    Fld* areas = nullptr;
    Fld* f = create_userfld(&areas);
    f->right = 100;
    f->bottom = 100;
    const TemplateStore store(folder_);
    for (int i = 0; i < ostrane::kTemplateCapacity; ++i) ASSERT_EQ(registerAreas(areas, "t"), i);
    int slot = -1;
    EXPECT_EQ(store.registerTemplate(areas, nullptr, state.ruledLineSet, state.binaryImage[0], ostrane::kSlotActive,
                                     "t", slot),
              ostrane::kTemplateStoreFull);
    ASSERT_EQ(store.setSlotState(7, ostrane::kSlotDeleted), 1);
    EXPECT_FALSE(fs::exists(folder_ / "slot007"));
    EXPECT_EQ(registerAreas(areas, "t"), 7);
    ostrane::TemplateIndex index;
    ASSERT_EQ(store.readIndex(index), 1);
    EXPECT_EQ(index.slotCounter, 300);
    EXPECT_TRUE(fs::exists(folder_ / "slot007"));
    free_userfld_all(&areas);

    ASSERT_EQ(store.setSlotState(3, ostrane::kSlotDeleted), 1);
    fs::remove(folder_ / "template.tnm");
    HGLOBAL block = nullptr;
    const std::string folder = folder_.string();
    ASSERT_EQ(GetTemplateRefnameAll(&block, folder.c_str()), 299);
    EXPECT_EQ(fs::file_size(folder_ / "template.tnm"), 300u * 88);
    const auto* records = static_cast<const std::uint8_t*>(GlobalLock(block));
    const auto name = [&](int i) { return win::sjisToUtf8(reinterpret_cast<const char*>(records + i * 88 + 8)); };
    EXPECT_EQ(name(0), "管理番号0のﾃﾝﾌﾟﾚｰﾄ*");
    EXPECT_EQ(records[3 * 88], 4) << "slot 3 is left out";
    EXPECT_EQ(name(3), "管理番号4のﾃﾝﾌﾟﾚｰﾄ*");
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_EQ(GetTemplateRefnameAll(nullptr, folder.c_str()), -1);
}

// Data files cut short, claiming more than they hold, holding more than a
// form can, or with counts beyond the record capacities: each read gives
// -123 and leaves the page as it was.
TEST_F(TemplateStoreTest, DamagedDataFilesAreRefused) {
    const std::vector<Box> boxes = showForm(0, 0, 0, 0);
    Fld* areas = areasOf(boxes);
    Fld* table = create_userfld(&areas);
    table->attr.areaType = kAreaTable;
    table->right = table->bottom = 50;
    Fld* cell = ostrane::createFld(&table->cells);
    cell->order = cell->column = 1;
    ASSERT_EQ(registerAreas(areas, "form", areas), 0);
    free_userfld_all(&areas);
    const fs::path data = folder_ / "slot000";
    const std::vector<std::uint8_t> good = bytesOf(data);
    const std::size_t fieldsEnd = good.size() - 10;  // before the table section

    const auto withInt = [&](std::size_t at, std::int32_t value) {
        std::vector<std::uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
        return bytes;
    };
    const auto cut = [&](std::size_t size) { return std::vector<std::uint8_t>(good.begin(), good.begin() + size); };
    const auto longer = [&](std::size_t extra) {
        std::vector<std::uint8_t> bytes = good;
        bytes.insert(bytes.end(), extra, 0x7F);
        return bytes;
    };
    const std::size_t firstField = fieldsEnd - 4 * 1730;
    struct Row {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Row rows[] = {
        {"empty", {}},
        {"half a header", cut(30)},
        {"header only", cut(64)},
        {"cut in the lines", cut(64 + 4 + 20)},
        {"cut in a field", cut(firstField + 900)},
        {"cut in the table section", cut(good.size() - 3)},
        {"a partial section after the end", longer(5)},
        {"a section larger than the rest", longer(6)},
        {"name length beyond its buffer", withInt(0, 5000)},
        {"negative line count", withInt(4, -1)},
        {"a billion vertical lines", withInt(8, 1'000'000'000)},
        {"more fields than the file holds", withInt(12, 7)},
        {"51 character boxes", withInt(firstField + 816 - 2, 51 << 16)},
        {"negative exclusion count", withInt(firstField + 1618 - 2, 0xFFFF << 16)},
        {"a ruled line beyond any page", withInt(64 + 4, 1'677'670'401)},
        {"a field left of the page", withInt(firstField, -5)},
    };
    const std::string folder = folder_.string();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeBytes(data, row.bytes);
        Fld* fields = nullptr;
        RuledLineSet lines{};
        EXPECT_EQ(TemplateStore(folder_).loadTemplate(0, nullptr, &fields, lines), -123);
        ostrane::freeFldList(&fields);
        ostrane::freeRuledLineSet(lines);
        std::string buffer = folder;
        std::int16_t slot = -1;
        EXPECT_EQ(ReadTemplate(nullptr, nullptr, &areas_, 8, 0, 0, buffer.data(), 0, &slot), -123);
        EXPECT_EQ(areas_, nullptr);
        EXPECT_EQ(slot, -1);
    }
    writeBytes(data, good);
    Fld* fields = nullptr;
    RuledLineSet lines{};
    EXPECT_EQ(TemplateStore(folder_).loadTemplate(0, nullptr, &fields, lines), 1);
    EXPECT_EQ(ostrane::countFlds(fields), 4);
    ostrane::freeFldList(&fields);
    ostrane::freeRuledLineSet(lines);
}

// A name entry of the index that is not one plain name inside the folder
// never becomes a path: the slot reads as damaged.
TEST_F(TemplateStoreTest, IndexNamesOutsideTheFolderAreRefused) {
    ASSERT_NO_FATAL_FAILURE(layout_fixture::setGlyphPage(800, 600, 24));
    Fld* areas = nullptr;
    Fld* f = create_userfld(&areas);
    f->right = f->bottom = 100;
    ASSERT_EQ(registerAreas(areas, "t"), 0);
    free_userfld_all(&areas);
    const fs::path outside = folder_.parent_path() / "outside_template";
    fs::copy_file(folder_ / "slot000", outside, fs::copy_options::overwrite_existing);
    const std::vector<std::uint8_t> index = bytesOf(folder_ / "template.tbl");
    for (const std::string name : {"../outside_template", "/etc/passwd", "template.tnm", "template.tbl", "..", "",
                                   "a/../slot000", "a\\b"}) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes = index;
        std::fill(bytes.begin() + 13776, bytes.begin() + 13776 + 256, 0);
        std::copy(name.begin(), name.end(), bytes.begin() + 13776);
        writeBytes(folder_ / "template.tbl", bytes);
        Fld* fields = nullptr;
        RuledLineSet lines{};
        EXPECT_EQ(TemplateStore(folder_).loadTemplate(0, nullptr, &fields, lines), -123);
        EXPECT_EQ(fields, nullptr);
        ostrane::freeRuledLineSet(lines);
    }
    fs::remove(outside);
    // An index of another size or tag is damaged as a whole.
    std::vector<std::uint8_t> bytes = index;
    bytes.pop_back();
    writeBytes(folder_ / "template.tbl", bytes);
    ostrane::TemplateIndex read;
    EXPECT_EQ(TemplateStore(folder_).readIndex(read), -123);
    bytes = index;
    bytes[24] = 0xFF;  // a slot counter of 511
    bytes[25] = 0x01;
    writeBytes(folder_ / "template.tbl", bytes);
    EXPECT_EQ(TemplateStore(folder_).readIndex(read), -123);
}

// A registration whose data file cannot be written leaves the index as it
// was: no slot is listed without its data.
TEST_F(TemplateStoreTest, FailedRegistrationListsNothing) {
    ASSERT_NO_FATAL_FAILURE(layout_fixture::setGlyphPage(800, 600, 24));
    Fld* areas = nullptr;
    Fld* f = create_userfld(&areas);
    f->right = f->bottom = 100;
    const TemplateStore store(folder_);
    ASSERT_EQ(store.create(), 1);
    const std::vector<std::uint8_t> before = bytesOf(folder_ / "template.tbl");
    fs::create_directory(folder_ / "slot000.new");  // in the way of the data file's writing
    int slot = -1;
    LibraryState& state = libraryState();
    EXPECT_EQ(store.registerTemplate(areas, nullptr, state.ruledLineSet, state.binaryImage[0], ostrane::kSlotActive,
                                     "t", slot),
              ostrane::kWriteFailed);
    EXPECT_EQ(bytesOf(folder_ / "template.tbl"), before);
    EXPECT_EQ(store.registerTemplate(nullptr, nullptr, state.ruledLineSet, state.binaryImage[0], ostrane::kSlotActive,
                                     "t", slot),
              ostrane::kTemplateNoFields);
    free_userfld_all(&areas);
}

// The table cells of a page laid out with a template take the kinds stored
// with it, cell by cell; cells beyond the stored grid take its last row or
// column.
TEST_F(TemplateStoreTest, TableCellsTakeTheStoredCharacterKinds) {
    ASSERT_NO_FATAL_FAILURE(layout_fixture::setGlyphPage(800, 600, 24));
    const auto tableWithCells = [](Fld** list, int rows, int columns, std::int16_t base) {
        Fld* table = create_userfld(list);
        table->attr.classCode = kClassGroup;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                Fld* cell = ostrane::createFld(&table->cells);
                cell->order = r;
                cell->column = c;
                cell->attr.charKinds[0] = static_cast<std::int16_t>(base + r * 10 + c);
                cell->attr.charKinds[1] = static_cast<std::int16_t>(-r);
            }
        return table;
    };
    Fld* registered = nullptr;
    tableWithCells(&registered, 2, 3, 100);
    ASSERT_EQ(registerAreas(registered, "table", registered), 0);
    Fld* page = nullptr;
    tableWithCells(&page, 3, 3, 0);
    ASSERT_EQ(TemplateStore(folder_).applyCellKinds(0, page), 1);
    for (const Fld* cell : layout_fixture::recordsOf(page->next->cells)) {
        SCOPED_TRACE(cell->order * 10 + cell->column);
        const int row = std::min(cell->order, 2);
        EXPECT_EQ(cell->attr.charKinds[0], 100 + row * 10 + cell->column);
        EXPECT_EQ(cell->attr.charKinds[1], -row);
    }
    free_userfld_all(&registered);
    free_userfld_all(&page);
}

}  // namespace
