// The multilingual bridge: loading and binding the real library, failing
// cleanly without it, and its settings in the profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "files.h"                                  // for win::joinPath
#include "module.h"                                 // for LoadLibraryA, GetProcAddress
#include "recognition/recognize.h"
#include "recognition/tests/memory_profile.h"
#include "recognition/tests/recognition_fixture.h"
#include "recognition/txb_api.h"
#include "tests/command_output.h"                  // for runCommand

namespace varnel::recognition {
namespace {

using testing::MemoryProfile;
using varnel::testing::runCommand;

class BridgeTest : public ::testing::Test {
protected:
    BridgeTest() : driver(library), bridge(driver, library) {}
    testing::ScriptedLibrary library;
    CRecognize driver;
    CTxbAPI bridge;
};

TEST_F(BridgeTest, LoadsTheLibraryBesideTheProgramAndBindsItsEntries) {
    const char* bin = std::getenv("VARNEL_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    bridge.setLibraryFolder(bin);
    EXPECT_EQ(bridge.Load(false), 1);
    EXPECT_TRUE(bridge.moduleLoaded());
    EXPECT_EQ(bridge.IsLoaded(), 0);
    EXPECT_EQ(bridge.GetVersion(), 350);
    // Operations the library does not offer report failure.
    EXPECT_EQ(bridge.RecognizeCharacter(), 0);
    EXPECT_EQ(bridge.SetAsianLanguage(2), -1);
    MemoryProfile profile;
    bridge.Unload(1, &profile);
    EXPECT_FALSE(bridge.moduleLoaded());
    EXPECT_EQ(bridge.IsLoaded(), -1);
    EXPECT_EQ(profile.values.at(std::string(kMultilingualSection) + "/処理"), "1");
}

TEST_F(BridgeTest, WithoutTheLibraryEveryEntryFailsWithoutACall) {
    bridge.setLibraryFolder(testing::PagesWithDocument(0).folder.path());
    EXPECT_EQ(bridge.Load(false), 0);
    EXPECT_EQ(bridge.TermServer(), -1);
    EXPECT_EQ(bridge.EndDoc(), -1);
    EXPECT_EQ(bridge.SetParams(nullptr, false), -1);
    EXPECT_EQ(bridge.GetVersion(), 0);
    RecgPageInfo page;
    EXPECT_EQ(bridge.RecognizeFields(nullptr, page, 1, 1002, 0), -1);
    // The Asian mode needs no library.
    EXPECT_EQ(bridge.Load(true), 1);
    EXPECT_EQ(bridge.SetParams(nullptr, true), -1);
}

// The result font goes to the library and comes back from it; a library
// started afresh answers an empty font, which must not replace the font the
// user chose (it would be saved empty and lost).
TEST_F(BridgeTest, TheResultFontTravelsThroughTheLibraryAndSurvivesItsRestart) {
    const char* bin = std::getenv("VARNEL_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    bridge.setLibraryFolder(bin);
    ASSERT_EQ(bridge.Load(false), 1);
    LOGFONTA chosen{};
    std::strcpy(chosen.lfFaceName, "DejaVu Sans");
    chosen.lfHeight = -16;
    EXPECT_EQ(bridge.SetResultFont(chosen, 1), 0);
    LOGFONTA back{};
    EXPECT_EQ(bridge.GetResultFont(back, 1), 0);
    EXPECT_STREQ(back.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(back.lfHeight, -16);

    // The same library instance, its font emptied as a fresh start leaves it.
    HMODULE module = LoadLibraryA(win::joinPath(bin, "tessoran.dll").c_str());
    ASSERT_NE(module, nullptr);
    auto* setFont = reinterpret_cast<decltype(&setTXBFont)>(GetProcAddress(module, MAKEINTRESOURCE(11)));
    ASSERT_NE(setFont, nullptr);
    const LOGFONTA empty{};
    setFont(&empty);
    EXPECT_EQ(bridge.GetResultFont(back, 1), 0);
    EXPECT_STREQ(back.lfFaceName, "DejaVu Sans");
    FreeLibrary(module);

    // The Asian mode keeps a font per language, without the library.
    bridge.m_nAsianOcrLang = 3;
    std::strcpy(chosen.lfFaceName, "Noto Sans CJK KR");
    EXPECT_EQ(bridge.SetResultFont(chosen, 2), 0);
    EXPECT_STREQ(bridge.m_lfHangul.lfFaceName, "Noto Sans CJK KR");
    bridge.Unload(1, nullptr);
}

// The start of the Asian mode gives each Asian font the settings leave
// without a face a regular face of its script among the installed fonts
// (as fontconfig lists them for the language), and keeps a named one.
TEST_F(BridgeTest, AsianStartChoosesAnInstalledFaceForEachUnnamedFont) {
    std::strcpy(bridge.m_lfTraditional.lfFaceName, "Chosen Face");
    bridge.m_lfTraditional.lfHeight = -15;
    EXPECT_EQ(bridge.InitServer(nullptr, true, "", ""), 0);
    const struct {
        const LOGFONTA& font;
        BYTE charset;
        const char* language;  // fontconfig's name of the script's language
    } filled[] = {{bridge.m_lfSimplified, 134, "zh-cn"}, {bridge.m_lfHangul, 129, "ko"}};
    for (const auto& f : filled) {
        SCOPED_TRACE(f.language);
        ASSERT_STRNE(f.font.lfFaceName, "");
        const std::string families = runCommand(std::string("fc-list :lang=") + f.language + " family");
        EXPECT_NE(families.find(f.font.lfFaceName), std::string::npos) << f.font.lfFaceName << "\n" << families;
        EXPECT_EQ(f.font.lfCharSet, f.charset);
        EXPECT_EQ(f.font.lfHeight, -19);
        EXPECT_EQ(f.font.lfWeight, 400);
    }
    EXPECT_STREQ(bridge.m_lfTraditional.lfFaceName, "Chosen Face");
    EXPECT_EQ(bridge.m_lfTraditional.lfHeight, -15);
}

TEST_F(BridgeTest, TheVirtualKeyboardNeedsTheLibrary) {
    bridge.setLibraryFolder(testing::PagesWithDocument(0).folder.path());
    EXPECT_EQ(bridge.OpenVirtualKeyboard(nullptr, 0x403, 0x404), -1);
    EXPECT_EQ(bridge.ExitVirtualKeyboard(), -1);
}

TEST_F(BridgeTest, SettingsRoundTripExceptTheLearningMode) {
    bridge.m_nLanguage = 3;
    bridge.m_nLearnMode = 2;
    bridge.m_nOutput = 1;
    bridge.m_nErrorLevel = 16;
    bridge.m_nAsianOcrLang = 3;
    std::snprintf(bridge.m_lfHangul.lfFaceName, sizeof bridge.m_lfHangul.lfFaceName, "%s", "Noto Sans CJK KR");
    MemoryProfile profile;
    bridge.SaveSettings(2, profile);

    testing::ScriptedLibrary otherLibrary;
    CRecognize otherDriver(otherLibrary);
    CTxbAPI read(otherDriver, otherLibrary);
    EXPECT_EQ(read.LoadSettings(profile), 2);
    EXPECT_EQ(read.m_nLanguage, 3);
    EXPECT_EQ(read.m_nLearnMode, 0);  // written, never read back
    EXPECT_EQ(read.m_nOutput, 1);
    EXPECT_EQ(read.m_nErrorLevel, 16);
    EXPECT_EQ(read.m_nAsianOcrLang, 3);
    EXPECT_STREQ(read.m_lfHangul.lfFaceName, "Noto Sans CJK KR");
    EXPECT_EQ(read.m_lfHangul.lfCharSet, 129);
    EXPECT_EQ(read.m_lfSimplified.lfCharSet, 134);
    EXPECT_STREQ(read.m_lfResult.lfFaceName, "Century");
}

TEST_F(BridgeTest, DefaultsOfAnEmptyProfile) {
    MemoryProfile empty;
    EXPECT_EQ(bridge.LoadSettings(empty), 0);
    EXPECT_EQ(bridge.m_nErrorLevel, 64);
    EXPECT_EQ(bridge.m_nAsianOcrLang, 1);
    EXPECT_EQ(bridge.m_lfResult.lfHeight, -13);
    EXPECT_STREQ(bridge.m_lfSimplified.lfFaceName, "");
}

}  // namespace
}  // namespace varnel::recognition
