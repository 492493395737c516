// The engine modes with the real libraries: starting and ending the European
// and Asian modes, what a switch does to the areas and the area-setting mode,
// and a real European page read through the multilingual library into the
// text document.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <filesystem>

#include "app/recognition_workspace.h"
#include "document/page_store.h"
#include "document/text_document.h"
#include "fld.h"
#include "msgbox.h"
#include "ostrane/ostrane.h"
#include "recognition/attribute_commands.h"
#include "recognition/recognize.h"             // for TemplateMode
#include "recognition/tests/memory_profile.h"
#include "recognition/txb_api.h"
#include "tests/test_environment.h"
#include "textchar.h"

namespace varnel::recognition {
namespace {

class MemoryProfile : public testing::MemoryProfile {
public:
    std::string& at(const char* key) { return values[std::string(kMultilingualSection) + "/" + key]; }
};

// The multilingual library's language number of German.
constexpr int kLibraryGerman = 2;

// The records' text as UTF-8: single bytes are Windows-1252 in the European
// mode, read back with iconv rather than our own tables.
std::string europeanText(const std::vector<TextChar>& records) {
    std::string bytes;
    for (const TextChar& c : records) {
        if (c.codeByte == kTextLineFeed) bytes += '\n';
        else if (c.leadByte == 0 && c.codeByte >= kTextSpace) bytes += static_cast<char>(c.codeByte);
    }
    iconv_t converter = iconv_open("UTF-8", "CP1252");
    std::string out(bytes.size() * 4, '\0');
    char* in = bytes.data();
    char* to = out.data();
    std::size_t inLeft = bytes.size(), outLeft = out.size();
    iconv(converter, &in, &inLeft, &to, &outLeft);
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

// A workspace with the main window's side kept in members.
struct ModeBench {
    explicit ModeBench(const std::string& name, bool withLibrary = true) {
        folder = varnel::testing::freshFolder(name);
        for (const char* sub : {"PRV", "TEXT", "FLT", "FLA", "FLD", "FLD/Image"})
            std::filesystem::create_directories(folder + "/" + sub);
        profile.at("言語") = std::to_string(kLibraryGerman);
        WorkspaceWindow window;
        window.busyMode = [this] { return busy; };
        window.setBusyMode = [this](int mode) { busy = mode; };
        window.settings = [this] { return settings; };
        window.setEngineMode = [this](int mode) { settings.engineMode = mode; };
        window.engineModeChanged = [this](int mode) { toolbarModes.push_back(mode); };
        window.areaSettingMode = [this] { return areaSetting; };
        window.setAreaSettingMode = [this](int mode) { areaSetting = mode; };
        window.profile = &profile;
        window.saveRecoveryBackup = [this] { ++checkpoints; };
        const char* bin = std::getenv("VARNEL_BIN_DIR");
        window.libraryFolder = withLibrary && bin != nullptr ? bin : folder;
        window.userFolder = folder;
        workspace = std::make_unique<RecognitionWorkspace>(folder, window);
    }

    // The page's field file, read without its images.
    std::string fieldFile(int pageId) {
        document::PageEntry entry{};
        workspace->pages().CopyPageEntry(pageId, entry);
        return workspace->pages().fieldFilePath(entry);
    }
    int areaCount(int pageId) {
        Fld* areas = nullptr;
        char name[260] = {};
        std::int16_t index = 0;
        // A copy away from the page's images: the areas alone are read.
        const std::string copy = folder + "/areas-only.fld";
        std::filesystem::remove(copy);
        if (std::filesystem::exists(fieldFile(pageId))) std::filesystem::copy_file(fieldFile(pageId), copy);
        LoadFldFromFile(copy.c_str(), &areas, 0, name, sizeof name, &index, nullptr);
        int count = 0;
        for (const Fld* f = areas != nullptr ? areas->next : nullptr; f != nullptr && f != areas; f = f->next) ++count;
        if (areas != nullptr) free_userfld_all(&areas);
        return count;
    }

    std::string folder;
    int busy = 0;
    int areaSetting = kAreaSettingLayout;
    std::vector<int> toolbarModes;
    int checkpoints = 0;
    MemoryProfile profile;
    RecognitionSettings settings;
    std::unique_ptr<RecognitionWorkspace> workspace;
};

class EngineModeTest : public ::testing::Test {
protected:
    ModeBench bench{"engines"};
    RecognitionWorkspace* workspace = bench.workspace.get();
};

TEST_F(EngineModeTest, ARealEuropeanPageIsReadThroughTheMultilingualLibrary) {
    const int id = workspace->AddImageFile(varnel::testing::sharedPage("eurotext.tif"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(workspace->BeginMultilingualMode(false), 1);
    ASSERT_EQ(workspace->multilingualLoaded(), 1);
    ASSERT_EQ(bench.settings.engineMode, kMultilingualEngineMode);

    EXPECT_TRUE(workspace->RecognizeMultilingual(MultilingualPages::kUnrecognised));
    const int number = workspace->pages().GetResultPageNumber(id);
    ASSERT_GT(number, 0);
    std::vector<TextChar> records;
    ASSERT_GT(workspace->textDocument().LoadTextPageRecords(records, number), 0);
    const std::string text = europeanText(records);
    // German umlauts and quotes and the French guillemets reach the document.
    EXPECT_NE(text.find("über den faulen Hund"), std::string::npos) << text;
    EXPECT_NE(text.find("braune Fuchs"), std::string::npos) << text;
    EXPECT_NE(text.find("«rapide»"), std::string::npos) << text;
    EXPECT_EQ(workspace->pages().GetPageStatus(id), document::kPageDone);
    EXPECT_EQ(bench.busy, 0);
}

// The recognise commands keep their road in the European mode: the layout
// library hands the German areas to the multilingual library itself.
TEST_F(EngineModeTest, TheRecogniseCommandReadsAGermanPageInTheEuropeanMode) {
    const int id = workspace->AddImageFile(varnel::testing::sharedPage("eurotext.tif"));
    ASSERT_GT(id, 0);
    workspace->BeginMultilingualMode(false);
    workspace->attributes().OnRecognitionLanguage(kCmdLangEuropeanFirst);  // German
    EXPECT_EQ(workspace->OnRecognizeAll(), kRecognizeDone);
    std::vector<TextChar> records;
    ASSERT_GT(workspace->textDocument().LoadTextPageRecords(records, workspace->pages().GetResultPageNumber(id)), 0);
    const std::string text = europeanText(records);
    EXPECT_NE(text.find("über den faulen Hund"), std::string::npos) << text;
    EXPECT_NE(text.find("„schnelle”"), std::string::npos) << text;
    EXPECT_EQ(workspace->pages().GetPageStatus(id), document::kPageDone);
}

TEST_F(EngineModeTest, AnotherRunAsksBeforeReplacingAResult) {
    const int id = workspace->AddImageFile(varnel::testing::sharedPage("eurotext.tif"));
    workspace->BeginMultilingualMode(false);
    ASSERT_TRUE(workspace->RecognizeMultilingual(MultilingualPages::kUnrecognised));
    // No unrecognised page is left: that run ends at once with its message.
    static std::vector<std::string> boxes;
    boxes.clear();
    win::setMessageBoxHook([](const char*, const char* text, UINT) {
        boxes.push_back(text);
        return true;
    });
    EXPECT_FALSE(workspace->RecognizeMultilingual(MultilingualPages::kUnrecognised));
    win::setMessageBoxHook(nullptr);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_GT(workspace->pages().GetPageTextId(id), 0);
}

// A switch between engine modes, as a row: the mode before, the call, and
// what the program shows and keeps afterwards.
enum class Call { kBeginEuropean, kBeginAsian, kEnd, kEndClosing };
struct SwitchCase {
    const char* name;
    int before;
    Call call;
    int after;
    int areaSettingAfter;
    int toolbarMode;  // the mode the frames were told of; -1 none
    bool areasCleared;
    const char* savedMode;  // the mode kept for the next start
};

const SwitchCase kSwitches[] = {
    {"European from Japanese", kJapaneseEngineMode, Call::kBeginEuropean, kMultilingualEngineMode, kAreaSettingTemplate,
     kMultilingualEngineMode, true, ""},
    {"Asian from Japanese", kJapaneseEngineMode, Call::kBeginAsian, kAsianEngineMode, kAreaSettingLayout, kAsianEngineMode, true,
     ""},
    {"European again returns to Japanese", kMultilingualEngineMode, Call::kBeginEuropean, kJapaneseEngineMode,
     kAreaSettingLayout, kJapaneseEngineMode, true, ""},
    {"ending European", kMultilingualEngineMode, Call::kEnd, kJapaneseEngineMode, kAreaSettingLayout, kJapaneseEngineMode, true,
     "0"},
    {"ending Asian", kAsianEngineMode, Call::kEnd, kJapaneseEngineMode, kAreaSettingLayout, kJapaneseEngineMode, true, "0"},
    {"closing in European", kMultilingualEngineMode, Call::kEndClosing, kMultilingualEngineMode, kAreaSettingLayout, -1, true,
     "1"},
    {"closing in Asian", kAsianEngineMode, Call::kEndClosing, kAsianEngineMode, kAreaSettingLayout, -1, false, "2"},
};

TEST(EngineModes, SwitchesAsTheUserMeetsThem) {
    for (const SwitchCase& c : kSwitches) {
        SCOPED_TRACE(c.name);
        ModeBench b(std::string("engines-") + std::to_string(&c - kSwitches));
        const int id = b.workspace->AddImageFile(varnel::testing::sharedPage("phototest.tif"));
        ASSERT_GT(id, 0);
        // A page with areas (laid out in the Japanese mode, as the European
        // one lays out nothing), in the mode before the switch.
        ASSERT_TRUE(b.workspace->OnAnalyzeAll());
        const std::string areas = b.fieldFile(id), kept = b.folder + "/kept.fld";
        std::filesystem::copy_file(areas, kept);
        if (c.before != kJapaneseEngineMode) b.workspace->BeginMultilingualMode(c.before == kAsianEngineMode);
        ASSERT_EQ(b.settings.engineMode, c.before);
        std::filesystem::copy_file(kept, areas, std::filesystem::copy_options::overwrite_existing);
        ASSERT_GT(b.areaCount(id), 0);
        b.toolbarModes.clear();

        switch (c.call) {
        case Call::kBeginEuropean: b.workspace->BeginMultilingualMode(false); break;
        case Call::kBeginAsian: b.workspace->BeginMultilingualMode(true); break;
        case Call::kEnd: b.workspace->EndMultilingualMode(false); break;
        case Call::kEndClosing: b.workspace->EndMultilingualMode(true); break;
        }
        EXPECT_EQ(b.settings.engineMode, c.after);
        EXPECT_EQ(b.areaSetting, c.areaSettingAfter);
        EXPECT_EQ(b.toolbarModes, c.toolbarMode < 0 ? std::vector<int>{} : std::vector<int>{c.toolbarMode});
        EXPECT_EQ(b.areaCount(id) == 0, c.areasCleared);
        if (*c.savedMode != '\0') {
            EXPECT_EQ(b.profile.at("処理"), c.savedMode);
        }
        EXPECT_EQ(b.busy, 0);
    }
}

TEST(EngineModes, TheSavedModeStartsAgainOnlyWithItsLibrary) {
    struct Row {
        const char* saved;
        bool library;
        int mode;
    } const rows[] = {{"1", true, kMultilingualEngineMode}, {"1", false, kJapaneseEngineMode}, {"0", true, kJapaneseEngineMode}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.saved) + (row.library ? " with library" : " without"));
        ModeBench other(std::string("engines-start-") + row.saved + (row.library ? "l" : "n"), row.library);
        other.profile.at("処理") = row.saved;
        other.workspace->RestoreEngineMode();
        EXPECT_EQ(other.settings.engineMode, row.mode);
        EXPECT_EQ(other.toolbarModes, std::vector<int>{row.mode});
    }
}

// Areas waiting for layout on the first of two pages (the second has none),
// and what the switch back to layout processing does with them.
struct PendingCase {
    const char* name;
    int busyBefore;
    int templateMode;
    bool pending;  // the first page's areas wait for layout
    bool result;
    bool laidOutAfter;
    int checkpoints;  // one per page handled
    std::vector<std::string> messages;
};

const PendingCase kPendingCases[] = {
    {"pending areas are laid out", 0, kTemplateNone, true, true, true, 1, {}},
    // The layout library returns a laid-out list as it is.
    {"laid-out areas stay as they are", 0, kTemplateNone, false, true, true, 1, {}},
    // Templates apply to pages without areas only.
    {"a template mode leaves drawn areas alone", 0, kTemplateRead, true, true, true, 1, {}},
    {"refused while another run is busy", kBusyLongOperation, kTemplateNone, true, false, false, 0, {}},
};

bool allLaidOut(const Fld* head) {
    for (const Fld* f = head != nullptr ? head->next : nullptr; f != nullptr && f != head; f = f->next)
        if (f->laidOut == 0) return false;
    return head != nullptr;
}

TEST(EngineModes, PendingAreasAreLaidOutWhenLayoutProcessingReturns) {
    static std::vector<std::string> boxes;
    win::setMessageBoxHook([](const char*, const char* text, UINT) {
        boxes.push_back(text);
        return true;
    });
    for (const PendingCase& c : kPendingCases) {
        SCOPED_TRACE(c.name);
        ModeBench b(std::string("pending-") + std::to_string(&c - kPendingCases));
        const int first = b.workspace->AddImageFile(varnel::testing::sharedPage("phototest.tif"));
        ASSERT_TRUE(b.workspace->OnAnalyzeAll());
        const int second = b.workspace->AddImageFile(varnel::testing::sharedPage("eurotext.tif"));
        ASSERT_GT(second, 0);
        ASSERT_TRUE(b.workspace->ShowPage(first));
        Fld* areas = b.workspace->pages().currentFields();
        ASSERT_EQ(b.workspace->pages().GetCurrentPageId(), first);
        ASSERT_TRUE(allLaidOut(areas));
        if (c.pending)
            for (Fld* f = areas->next; f != areas; f = f->next) f->laidOut = 0;
        b.settings.templateMode = c.templateMode;
        b.busy = c.busyBefore;
        b.checkpoints = 0;
        boxes.clear();

        EXPECT_EQ(b.workspace->LayoutPendingAreas(true), c.result);
        EXPECT_EQ(b.busy, c.busyBefore);
        EXPECT_EQ(b.workspace->pages().GetCurrentPageId(), first);
        EXPECT_EQ(allLaidOut(b.workspace->pages().currentFields()), c.laidOutAfter);
        EXPECT_EQ(b.checkpoints, c.checkpoints);
        EXPECT_EQ(boxes, c.messages);
        // The page without areas gets none.
        EXPECT_EQ(b.areaCount(second), 0);
    }
    win::setMessageBoxHook(nullptr);
}

// Layout of pages without areas under a template mode with a folder that
// holds no template store: the library's answer is kept as the step's result
// (no store to open for matching, no name file to read from) and the pages
// are laid out without a template, never as if one had been applied.
TEST(EngineModes, TemplateModesWithoutAStoreLayOutWithoutATemplate) {
    static std::vector<std::string> boxes;
    win::setMessageBoxHook([](const char*, const char* text, UINT) {
        boxes.push_back(text);
        return true;
    });
    // One session: each mode lays out two new pages (copies of one scan).
    ModeBench b("templates");
    b.settings.templateFolder = b.folder + "/Template";
    std::filesystem::create_directories(b.settings.templateFolder);
    constexpr int kStoreNotOpened = -121;
    constexpr int kNameFileUnreadable = -1;
    for (const auto& [mode, expected] : {std::pair{kTemplateAutoMatch, kStoreNotOpened},
                                         std::pair{kTemplateRead, kNameFileUnreadable}, std::pair{kTemplateNone, 0}}) {
        SCOPED_TRACE(mode);
        for (const char* copy : {"a", "b"}) {
            const std::string path = b.folder + "/" + copy + std::to_string(mode) + ".tif";
            std::filesystem::copy_file(varnel::testing::sharedPage("phototest.tif"), path);
            ASSERT_GT(b.workspace->AddImageFile(path), 0);
        }
        b.settings.templateMode = mode;
        b.settings.templateIndex = 0;
        boxes.clear();
        EXPECT_TRUE(b.workspace->OnAnalyzeAll());
        EXPECT_EQ(b.workspace->driver().templateResult(), expected);
        for (const std::string& box : boxes) EXPECT_EQ(box.find("使用できません"), std::string::npos) << box;
        EXPECT_TRUE(allLaidOut(b.workspace->pages().currentFields()));
        EXPECT_TRUE(std::filesystem::is_empty(b.settings.templateFolder)) << "nothing made in the folder";
    }
    win::setMessageBoxHook(nullptr);
}

}  // namespace
}  // namespace varnel::recognition
