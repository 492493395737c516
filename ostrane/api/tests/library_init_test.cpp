/*
 * Checks how the library builds its engine paths, starts and ends a session, and registers its
 * window classes. The path tests work on plain strings, and the table tests on scratch folders
 * that are deleted afterwards. The session tests set fields of the global library state, call
 * InitLayout or initLayoutParam, and read back the state and whether the recognition runtime is
 * open. Since that state lasts for the whole process, several tests first clear what an earlier
 * one may have left, or undo their own changes.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "api/library_init.h"
#include "api/library_init_engines.h"
#include "records/library_state.h"
#include "idrava_image.h"  // for MICopyCPictToCPict
#include "kerravin.h"
#include "ostrane/ostrane.h"
#include "recognition/gbk_language.h"
#include "windowclass.h"

namespace {

namespace fs = std::filesystem;
using ostrane::libraryState;

// A fresh folder under the temporary folder, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer rather
        // than a literal.
        std::string pattern = (fs::temp_directory_path() / "ostrane_shell_XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    // Removes the whole tree, including files the library wrote into the folder.
    ~ScratchFolder() { fs::remove_all(path_); }
    fs::path path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
};

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// A file that cannot be opened reads as an empty string, so a comparison with the expected text
// fails instead of the test crashing.
std::string readFile(const fs::path& path)
{
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

TEST(EnginePathsTest, WithoutWorkFolderEveryPathLiesInTheEngineFolder)
{
    // The system application numbers are padded to three digits, 7 becoming sysApp007, while the
    // English learning number is appended as it is, 3 giving brellic10englishsyslrn3.
    const int sysApps[] = {7, 12};
    const int english[] = {3};
    const ostrane::EnginePaths paths = ostrane::buildEnginePaths("/engine", "", sysApps, 2, english, 1);
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    for (const std::string* path : paths.all()) EXPECT_EQ(path->rfind("/engine/", 0), 0u) << *path;
    EXPECT_EQ(paths.red, "/engine/brellic10red.lin");
    EXPECT_EQ(paths.learning, "/engine/brellic10lrn.lin");
    EXPECT_EQ(paths.translationTable, "/engine/transTbl.lin");
    EXPECT_EQ(paths.sysAppDat, (std::vector<std::string>{"/engine/AppData/sysApp007.dat", "/engine/AppData/sysApp012.dat"}));
    EXPECT_EQ(paths.sysAppInx[1], "/engine/AppData/sysApp012.inx");
    EXPECT_EQ(paths.englishSysLearning, std::vector<std::string>{"/engine/brellic10englishsyslrn3"});
}

TEST(EnginePathsTest, LearningFilesAndTableGoToTheWorkFolder)
{
    // Of the paths checked here, the two learning files and the translation table move to the work
    // folder. The English learning file stays with the engine despite its similar name.
    const ostrane::EnginePaths paths = ostrane::buildEnginePaths("/engine", "/work", nullptr, 0, nullptr, 0);
    EXPECT_EQ(paths.learning, "/work/brellic10lrn.lin");
    EXPECT_EQ(paths.learningSpl, "/work/brellic10lrnspl.lin");
    EXPECT_EQ(paths.translationTable, "/work/transTbl.lin");
    EXPECT_EQ(paths.greenSpl, "/engine/brellic10greenspl.lin");
    EXPECT_EQ(paths.englishLearning, "/engine/brellic10englishlrn.lin");
}

TEST(EnginePathsTest, MissingOrEmptyNumberListsGiveEmptyLists)
{
    const int numbers[] = {1};
    struct Row {
        const char* name;
        const int* list;
        int count;
    };
    // The first row pairs a null list with a positive count: the count alone must not lead to a
    // read through the pointer.
    const Row rows[] = {{"no list", nullptr, 3}, {"count 0", numbers, 0}, {"negative count", numbers, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ostrane::EnginePaths paths = ostrane::buildEnginePaths("/e", "", row.list, row.count, row.list, row.count);
        EXPECT_TRUE(paths.sysAppDat.empty());
        EXPECT_TRUE(paths.sysAppInx.empty());
        EXPECT_TRUE(paths.englishSysLearning.empty());
    }
}

TEST(TranslationTableTest, CopiedOnceAndNeverOverwritten)
{
    ScratchFolder engine, work;
    writeFile(engine.path() / "transTbl.lin", "engine table");

    ostrane::provideTranslationTable(engine.str(), "");
    EXPECT_FALSE(fs::exists(work.path() / "transTbl.lin")) << "no work folder, no copy";

    ostrane::provideTranslationTable(engine.str(), work.str());
    EXPECT_EQ(readFile(work.path() / "transTbl.lin"), "engine table");

    // The text differs from the engine's table, so a second copy would show.
    writeFile(work.path() / "transTbl.lin", "user table");
    ostrane::provideTranslationTable(engine.str(), work.str());
    EXPECT_EQ(readFile(work.path() / "transTbl.lin"), "user table");
}

TEST(InitLayoutTest, OpensTheEnginesFromTheGivenFolderAndPlacesTheTable)
{
    ScratchFolder engine, work;
    writeFile(engine.path() / "transTbl.lin", "engine table");
    EXPECT_EQ(InitLayout(engine.str().c_str(), work.str().c_str(), 1, nullptr), 1);
    EXPECT_EQ(std::string(libraryState().workDataFolder), work.str());
    EXPECT_EQ(readFile(work.path() / "transTbl.lin"), "engine table");
    EXPECT_EQ(ostrane::GetGBKLang(), 0);
    EXPECT_EQ(CloseAlloc(), 1);
}

TEST(InitLayoutParamTest, OpensTheRealEnginesAndPostLayoutClosesThem)
{
    // The engines are the libraries of the build folder, linked beside the
    // library's code.
    ASSERT_EQ(SetFolderPath(3, ""), 0);
    // Both fields get values opposite to the expected ones, so the checks below can pass only if
    // the call changed them.
    libraryState().englishOnlyMixing = false;
    libraryState().binaryImage[0].height = 99;

    // The mode of -1 is what turns englishOnlyMixing on; a later test passes 1 and finds the flag
    // untouched.
    ASSERT_EQ(initLayoutParam("/kept/path", nullptr, 0, nullptr, 0, -1, 0), 1);
    EXPECT_TRUE(libraryState().englishOnlyMixing);
    EXPECT_STREQ(libraryState().keptPath, "/kept/path");
    EXPECT_EQ(Rcg_IsRuntimeOpen(), 1);
    // The state reset forgot the page and set the user-pattern table.
    EXPECT_EQ(libraryState().binaryImage[0].height, 0);
    EXPECT_EQ(libraryState().userPatterns[2], libraryState().defaultUserPatterns[2]);

    EXPECT_EQ(PostLayout(), 1);
    EXPECT_EQ(Rcg_IsRuntimeOpen(), 0);
}

TEST(InitLayoutTest, ASecondSessionReleasesThePageOfTheFirst)
{
    // A 1-bit page as a page set leaves it: the library's own copy.
    std::uint8_t pixels[8 * 16] = {0xF0};
    // 64 pixels at 1 bit each take 8 bytes per row, and 16 rows fill the 128-byte array exactly.
    CPICT_INFO page{};
    page.bits = pixels;
    page.bitsPerPixel = 1;
    page.width = 64;
    page.height = 16;
    page.bytesPerRow = 8;
    ASSERT_EQ(MICopyCPictToCPict(&page, &libraryState().binaryImage[0]), 1);

    ScratchFolder engine, work;
    // Nothing closes the first page before this call, so the new session itself has to free it.
    ASSERT_EQ(InitLayout(engine.str().c_str(), work.str().c_str(), 0, nullptr), 1);
    // Released, not only forgotten: the leak checker of the test build
    // reports the first page's pixels otherwise.
    EXPECT_EQ(libraryState().binaryImage[0].bits, nullptr);
    EXPECT_EQ(libraryState().binaryImage[0].height, 0);
    EXPECT_EQ(libraryState().binaryImage[0].bytesPerRow, 0);
}

TEST(InitLayoutParamTest, OtherModesLeaveEnglishOnlyMixingAlone)
{
    libraryState().englishOnlyMixing = false;
    ASSERT_EQ(initLayoutParam("", nullptr, 0, nullptr, 0, 1, 0), 1);
    EXPECT_FALSE(libraryState().englishOnlyMixing);
    EXPECT_EQ(PostLayout(), 1);
}

// A library whose load could not register its window classes does not
// initialise: nothing is opened.
TEST(InitLayoutParamTest, AFailedLoadFailsWithoutOpening)
{
    // Set by hand to imitate a failed load. The checks are EXPECT, not ASSERT, so a failure still
    // reaches the line that clears the flag for later tests.
    libraryState().loadFailed = true;
    EXPECT_EQ(initLayoutParam("", nullptr, 0, nullptr, 0, 1, 0), 0);
    EXPECT_EQ(Rcg_IsRuntimeOpen(), 0);
    libraryState().loadFailed = false;
}

TEST(InitLayoutParamTest, TooLongWorkFolderFailsWithoutOpening)
{
    // The folder has 251 characters and fits the state's buffer, so SetFolderPath accepts it. With
    // "/brellic10lrn.lin" added, a path would have 268 characters, and initialising must fail
    // before the runtime is opened.
    ASSERT_EQ(SetFolderPath(2, ("/" + std::string(250, 'w')).c_str()), 0);
    EXPECT_EQ(initLayoutParam("", nullptr, 0, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(Rcg_IsRuntimeOpen(), 0);
    // Clears the long folder, which would make later initialisations fail as well.
    ASSERT_EQ(SetFolderPath(2, ""), 0);
}

}  // namespace

namespace {

// Only its address matters: it marks a class as belonging to someone else.
LRESULT foreignProcedure(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace

// Attaching registers the preview and grid classes (again: an attach of
// this library finds its own classes in place); a name another procedure
// holds fails the attach and leaves neither class of the library.
// Detaching unregisters both.
TEST(LibraryAttachTest, RegistersBothWindowClassesOrFails) {
    ASSERT_TRUE(ostrane::attachLibrary());
    ASSERT_TRUE(ostrane::attachLibrary());
    WNDCLASSA preview{}, grid{};
    ASSERT_TRUE(GetClassInfoA(nullptr, "LayGazouWnd", &preview));
    EXPECT_EQ(preview.lpfnWndProc, &LayGazoWndProc);
    ASSERT_TRUE(GetClassInfoA(nullptr, "AttrWnd", &grid));
    EXPECT_EQ(grid.cbWndExtra, 8);
    ostrane::detachLibrary();
    EXPECT_FALSE(GetClassInfoA(nullptr, "LayGazouWnd", &preview));
    EXPECT_FALSE(GetClassInfoA(nullptr, "AttrWnd", &grid));

    // Takes the grid class name while the library is detached. The preview name is still free, so
    // its absence after the failed attach shows that a partial registration is undone.
    WNDCLASSA taken{};
    taken.lpfnWndProc = foreignProcedure;
    taken.lpszClassName = "AttrWnd";
    ASSERT_NE(RegisterClassA(&taken), 0);
    EXPECT_FALSE(ostrane::attachLibrary());
    EXPECT_FALSE(GetClassInfoA(nullptr, "LayGazouWnd", &preview));
    ASSERT_TRUE(GetClassInfoA(nullptr, "AttrWnd", &grid));
    EXPECT_EQ(grid.lpfnWndProc, &foreignProcedure) << "another's class stays";
    // The foreign class has to go before the library can attach again, and that last attach leaves
    // both classes registered for tests that run later.
    ASSERT_TRUE(UnregisterClassA("AttrWnd", nullptr));
    EXPECT_TRUE(ostrane::attachLibrary());
}
