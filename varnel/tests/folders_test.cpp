/*
 * Checks how the program picks and creates its folders, writes its log, reads version information
 * and copies folder trees. The user data folder depends on a stored registry value and on what
 * exists under the data folder, and the version and work folders are built below it. These inputs,
 * like the folder table, the environment and the current folder, belong to the whole process, so
 * the fixture resets the first two and tests put back what else they change. Many steps build on
 * the files left by the step before and must keep their order.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/folders.h"
#include "base/log_file_stream.h"
#include "base/version_info.h"
#include "module.h"
#include "registry.h"
#include "tests/file_contents.h"
#include "tests/test_environment.h"
#include "ui/dialogs/general_pages.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

// Keeps the permission bits and drops the file type. The structure is zeroed first, so a path that
// does not exist reads as 0, which matches none of the modes expected here.
mode_t modeOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

using testing_tools::readFile;

// Sets the stored user data folder, or removes it when value is null. The function must return
// void for ASSERT_EQ to compile, and a failed assertion leaves just this helper: the calling test
// carries on.
void setStoredUserData(const char* value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kestrow\\Varnel\\FolderPath", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (value == nullptr) {
        // The result is ignored because the value may not be there to delete.
        RegDeleteValueA(key, "UserDataFolder");
    } else {
        // The size of a REG_SZ value includes the terminator.
        RegSetValueExA(key, "UserDataFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>(std::strlen(value) + 1));
    }
    RegCloseKey(key);
}

class Folders : public ::testing::Test {
protected:
    // Empties the data folder and forgets the stored choice, so that no candidate from an earlier
    // test wins. There is no matching teardown: what a test leaves stays until the next one of
    // this fixture begins.
    void SetUp() override {
        data = testing::scratchHome() + "/data";
        fs::remove_all(data);
        fs::create_directories(data);
        setStoredUserData(nullptr);
    }
    std::string data;
};

// One walk through the order of preference: a stored folder that exists, then the plain folder,
// then the one below kestrow. Each step keeps what the steps before it made.
TEST_F(Folders, UserDataFolderChoices) {
    // Neither candidate exists: both levels are made below the data folder.
    std::string folder = GetUserDataFolder();
    EXPECT_EQ(folder, data + "/kestrow/Varnel User Data");
    EXPECT_TRUE(fs::is_directory(folder));
    // Private to the owner, whatever the umask of the test run.
    EXPECT_EQ(modeOf(folder), 0700u);
    // The plain candidate wins once it exists.
    fs::create_directories(data + "/Varnel User Data");
    // The folder made by the first call still exists, so this shows a preference and not just the
    // one candidate left.
    folder = GetUserDataFolder();
    EXPECT_EQ(folder, data + "/Varnel User Data");
    // A stored folder that exists is used as it is.
    const std::string moved = testing::freshFolder("moved user data");
    setStoredUserData(moved.c_str());
    folder = GetUserDataFolder();
    EXPECT_EQ(folder, moved);
    // A stored folder that is gone is replaced, and the profile with it.
    fs::remove_all(moved);
    folder = GetUserDataFolder();
    EXPECT_EQ(folder, data + "/Varnel User Data");
    // Reads the registry directly, since the returned path alone would not show that the stale
    // value was overwritten.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kestrow\\Varnel\\FolderPath", 0, KEY_READ, &key), ERROR_SUCCESS);
    char stored[MAX_PATH] = {};
    // Capacity on the way in, bytes stored on the way out.
    DWORD size = sizeof stored;
    EXPECT_EQ(RegQueryValueExA(key, "UserDataFolder", nullptr, nullptr, reinterpret_cast<LPBYTE>(stored), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(stored, folder);
}

// The second call finds the folder already there and must neither fail nor add another level.
TEST_F(Folders, VersionFolderTwiceIsTheSame) {
    const std::string first = GetVersionAppDataFolder();
    EXPECT_TRUE(first.ends_with("/_AppData_/15.0")) << first;
    EXPECT_EQ(GetVersionAppDataFolder(), first);
}

TEST_F(Folders, WorkFolderMadeTwiceGivesTheSameResult) {
    const WorkFolders made = CreateWorkFolders(false);
    ASSERT_TRUE(made.complete);
    const std::string& first = made.path;
    EXPECT_TRUE(first.ends_with("/_AppData_/15.0/Temp"));
    // The parent FLD is listed as well as FLD/Image, so the mode of both levels is checked.
    for (const char* sub : {"PRV", "TEXT", "FLT", "FLA", "FLD", "FLD/Image", "PDFWORK"}) {
        SCOPED_TRACE(sub);
        EXPECT_TRUE(fs::is_directory(std::string(first) + "/" + sub));
        EXPECT_EQ(modeOf(std::string(first) + "/" + sub), 0700u);
    }
    // A marker file: had the second call emptied or rebuilt the work folder, it would be gone.
    std::ofstream(std::string(first) + "/TEXT/TEXT.0001") << "kept";
    // Removes FLD/Image along with its parent, so the second call has two levels to restore.
    fs::remove_all(std::string(first) + "/FLD");
    const WorkFolders second = CreateWorkFolders(false);
    ASSERT_TRUE(second.complete);
    EXPECT_EQ(second.path, first);
    EXPECT_EQ(readFile(std::string(first) + "/TEXT/TEXT.0001"), "kept") << "nothing in it is touched";
    EXPECT_TRUE(fs::is_directory(std::string(first) + "/FLD/Image")) << "missing subfolders come back";
    // The flag selects Temp2 in place of Temp, which keeps the two kinds of run out of each
    // other's files.
    const WorkFolders automation = CreateWorkFolders(true);
    ASSERT_TRUE(automation.complete);
    EXPECT_TRUE(automation.path.ends_with("/Temp2"));
}

TEST_F(Folders, WorkFolderFallsBackToAPrivateTemporaryFolder) {
    // A data folder path that does not fit the 260-byte buffers.
    const std::string saved = std::getenv("XDG_DATA_HOME");
    // 240 characters are still valid as a single folder name, so the folder itself can be created.
    // Adding "/kestrow/Varnel User Data" brings the path past 260.
    const std::string deep = data + "/" + std::string(240, 'd');
    fs::create_directories(deep);
    setenv("XDG_DATA_HOME", deep.c_str(), 1);
    const WorkFolders work = CreateWorkFolders(false);
    // Put back before the first assertion: a failing ASSERT_TRUE ends the test, and later tests
    // would then inherit the long path.
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
    ASSERT_TRUE(work.complete);
    // The user id in the name keeps the temporary folders of different users apart.
    EXPECT_EQ(work.path, testing::scratchHome() + "/run/KesTemp-" + std::to_string(getuid()));
    EXPECT_EQ(modeOf(work.path), 0700u);
}

TEST_F(Folders, TableAndWorkPaths) {
    // The table has to be created before paths can be set or read. 0 and 11 lie just outside its
    // entries and read as empty.
    ASSERT_EQ(InitAppFolderTable(), 1);
    EXPECT_EQ(GetAppFolderPath(0), "");
    EXPECT_EQ(GetAppFolderPath(11), "");
    const std::string program = GetProgramFolder();
    ASSERT_FALSE(program.empty());
    // GetProgramFolder ends with a slash and the table entries do not, hence the one added here.
    EXPECT_EQ(GetAppFolderPath(kFolderPicture) + "/", program) << "entries start as the program folder";
    ASSERT_EQ(SetAppFolderPath(kFolderWork, "/w/Temp"), 1);
    // MAX_PATH characters leave no room for the terminator. The refused call must also keep the
    // earlier path, since the rows below still expect /w/Temp.
    EXPECT_EQ(SetAppFolderPath(kFolderWork, std::string(MAX_PATH, 'x')), 0) << "a path too long is refused";
    EXPECT_EQ(SetAppFolderPath(11, "/w"), 0);

    struct Row {
        const char* name;
        const char* expected;
    };
    // The folder part of a name is dropped before the work folder is put in front. An empty name
    // gives the work folder with its trailing slash.
    const Row rows[] = {{"/scan/p1.bmp", "/w/Temp/p1.bmp"}, {"p1.bmp", "/w/Temp/p1.bmp"}, {"", "/w/Temp/"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MakeWorkFilePath(row.name), row.expected);
    }
    EXPECT_EQ(MakeWorkTiffPath("/scan/p1.bmp"), "/w/Temp/p1.tif");
    EXPECT_EQ(GetWorkFltFolder(), "/w/Temp/FLT");
    EXPECT_EQ(GetWorkPdfFolder(), "/w/Temp/PDFWORK");
    // From here on the path functions find no table and must answer with empty strings.
    FreeAppFolderTable();
    EXPECT_EQ(GetAppFolderPath(kFolderWork), "") << "no table, no paths";
    EXPECT_EQ(MakeWorkFilePath("p1.bmp"), "") << "no work folder";
    EXPECT_EQ(GetWorkFlaFolder(), "");
}

TEST_F(Folders, DeleteFolderContentsLeavesTheFolderAndMovesTheCurrentFolderOut) {
    const std::string top = testing::freshFolder("contents");
    fs::create_directories(top + "/a/b");
    std::ofstream(top + "/a/b/file") << "x";
    std::ofstream(top + "/file") << "x";
    const fs::path before = fs::current_path();
    // Puts the process inside a folder about to be deleted. The helper has to step out to the top
    // folder, or the process would be left in one that no longer exists.
    fs::current_path(top + "/a");
    EXPECT_TRUE(DeleteFolderContents(top.c_str()));
    EXPECT_TRUE(fs::is_directory(top));
    EXPECT_TRUE(fs::is_empty(top));
    EXPECT_EQ(fs::current_path(), fs::path(top));
    // The current folder is shared by the whole process and would otherwise be the scratch folder
    // in later tests.
    fs::current_path(before);
}

TEST(LogFile, HeaderOnceAndLinesAppended) {
    const std::string folder = testing::freshFolder("log");
    const std::string path = folder + "/TraceLog.txt";
    {
        CLogFileStream never;
        // Setting the name alone must not create the file, as the check after the block shows.
        never.SetFileName(path.c_str());
        never.WriteLine("lost");  // never opened: nothing written, nothing fails
    }
    EXPECT_FALSE(fs::exists(path));
    {
        // The block matters: leaving it destroys the stream, which closes the log and releases its
        // lock for the next writer.
        CLogFileStream log;
        log.SetFileName(path.c_str());
        log.SetHeaderLine("<<< Varnel Trace Log. >>>");
        ASSERT_EQ(log.OpenLog(), 1);
        log.WriteLine("first");
        // The line feed is already there, so the writer must not add its own; the search for an
        // empty line below depends on this call.
        log.WriteLine("second\n");
    }
    {
        CLogFileStream log;
        log.SetFileName(path.c_str());
        // The same header is set again although the file already has one. It is written to a new
        // file and left out when appending.
        log.SetHeaderLine("<<< Varnel Trace Log. >>>");
        ASSERT_EQ(log.OpenLog(), 1);
        log.WriteLine("third");
        // A second writer is kept out while the first holds the log.
        CLogFileStream other;
        other.SetFileName(path.c_str());
        other.OpenLog();
        // Whether the log is open is the test here; the return value of OpenLog is not looked at.
        EXPECT_FALSE(other.IsOpen());
    }
    const std::string text = readFile(path);
    EXPECT_TRUE(text.starts_with("<<< Varnel Trace Log. >>>\n"));
    // The search starts at 1 to pass over the header at the very beginning; a second hit would
    // mean a repeated header.
    EXPECT_EQ(text.find("<<<", 1), std::string::npos) << "no header before appended lines";
    EXPECT_NE(text.find(" - first\n"), std::string::npos);
    EXPECT_NE(text.find(" - second\n"), std::string::npos);
    EXPECT_EQ(text.find("second\n\n"), std::string::npos) << "no second line feed";
    EXPECT_NE(text.find(" - third\n"), std::string::npos);

    CLogFileStream log;
    log.SetFileName(path.c_str());
    log.SetHeaderLine("<<< Varnel Trace Log. >>>");
    log.OpenLog();
    // Clearing depends on the state of the stream: while open, the file is cut back to its header,
    // and after CloseLog it is removed.
    EXPECT_EQ(log.ClearLog(), 1);
    EXPECT_EQ(readFile(path), "<<< Varnel Trace Log. >>>\n") << "an open log keeps only its header";
    log.CloseLog();
    EXPECT_EQ(log.ClearLog(), 1);
    EXPECT_FALSE(fs::exists(path)) << "a closed log is deleted";
}

// A log opened anew for each run keeps the run before in its previous file,
// while a second writer, kept out by the lock, moves nothing.
TEST(LogFile, TruncatingKeepsTheRunBefore) {
    const std::string folder = testing::freshFolder("log_previous");
    const std::string path = folder + "/TraceLog.txt";
    const std::string previous = folder + "/TraceLog.prev.txt";
    // One run of the program: open, write, let a second writer try, write again. Leaving the
    // lambda closes the log, so the next run can take the lock.
    auto run = [&](const char* line) {
        CLogFileStream log;
        log.SetFileName(path.c_str());
        log.SetPreviousFileName(previous.c_str());
        log.SetHeaderLine("<<< Varnel Trace Log. >>>");
        log.SetOpenMode(CLogFileStream::OpenMode::Truncate);
        EXPECT_EQ(log.OpenLog(), 1);
        log.WriteLine(line);
        // A second copy of the program while this one runs.
        CLogFileStream other;
        other.SetFileName(path.c_str());
        other.SetPreviousFileName(previous.c_str());
        other.SetOpenMode(CLogFileStream::OpenMode::Truncate);
        other.OpenLog();
        EXPECT_FALSE(other.IsOpen());
        // Written after the second writer has failed. Finding it in the right file later shows
        // that the attempt did not disturb the open log.
        log.WriteLine("last words");
    };
    // After three runs the log holds run three and the previous file run two; run one is
    // overwritten when the third begins.
    run("run one");
    EXPECT_FALSE(fs::exists(previous)) << "a new log has no run before";
    run("run two");
    run("run three");
    const std::string now = readFile(path);
    const std::string before = readFile(previous);
    EXPECT_TRUE(now.starts_with("<<< Varnel Trace Log. >>>\n"));
    EXPECT_NE(now.find(" - run three\n"), std::string::npos);
    EXPECT_EQ(now.find("run two"), std::string::npos);
    EXPECT_TRUE(before.starts_with("<<< Varnel Trace Log. >>>\n"));
    EXPECT_NE(before.find(" - run two\n"), std::string::npos);
    EXPECT_NE(before.find(" - last words\n"), std::string::npos);
    EXPECT_EQ(before.find("run one"), std::string::npos) << "only the one run before is kept";
}

TEST(VersionInfo, ProgramResourceAndExplicitTranslation) {
    const VersionStringEntry english[] = {{"ProductName", "Varnel (English)"}};
    const VersionStringEntry japanese[] = {{"ProductName", "Varnel"}, {"ProductVersion", "15.0"}};
    // The order matters: the first table supplies the default translation. 1200 is 0x04B0, so
    // language 0x0411 with that code page reads as 0x041104B0.
    const VersionStringTable tables[] = {{0x0411, 1200, japanese}, {0x0409, 1200, english}};
    const VersionResource resource = {{VS_FFI_SIGNATURE, 0, 0x000F0000, 0, 0x000F0000, 0, 0, 0, 0, 1, 0, 0, 0}, tables};
    // A null module stands for the running program, which is why its own path is loaded below.
    win::registerVersionResource(nullptr, resource);
    char program[4096];
    ASSERT_GT(GetModuleFileNameA(nullptr, program, sizeof program), 0u);
    CVersionInfoReader reader;
    ASSERT_EQ(reader.Load(program), 1);
    EXPECT_EQ(reader.GetTranslation(), 0x041104B0u);
    EXPECT_EQ(reader.GetProductName(), "Varnel");
    // An explicit translation picks the other table, while GetProductName above uses the default
    // one.
    EXPECT_EQ(reader.GetStringValue("ProductName", 0x040904B0), "Varnel (English)");
    // A string that no table holds comes back empty.
    EXPECT_EQ(reader.GetSpecialBuild(), "");
    VS_FIXEDFILEINFO fixed{};
    ASSERT_EQ(reader.GetFixedFileInfo(&fixed), 1);
    // The high word holds the major version: 0x000F0000 gives 15.
    EXPECT_EQ(fixed.dwFileVersionMS >> 16, 15u);
    CVersionInfoReader none;
    EXPECT_EQ(none.Load("/bin/sh"), 0) << "a file without a version resource";
    EXPECT_EQ(none.GetProductName(), "");
}

// A file that cannot be opened gives an empty string, so a missing copy fails the comparisons
// below.
std::string contentOf(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The user data folder's copies: files and subfolders arrive, a file the
// destination held moves beside the source as "name(2)", a subfolder named
// like the folder copied stays behind, and the flat copy takes files only.
TEST(FolderCopies, CopyTreesWithoutLosingWhatTheDestinationHeld) {
    namespace fs = std::filesystem;
    const std::string root = testing::freshFolder("folder_copies");
    const std::string source = root + "/old/Dic", destination = root + "/new/Dic";
    fs::create_directories(source + "/sub");
    // A subfolder with the same name as the folder being copied, the case that must stay behind.
    fs::create_directories(source + "/Dic");
    fs::create_directories(destination);
    std::ofstream(source + "/pdic") << "old dictionary";
    std::ofstream(source + "/sub/words.txt") << "words";
    std::ofstream(source + "/Dic/nested.txt") << "nested";
    std::ofstream(destination + "/pdic") << "new dictionary";
    int copied = 0;
    std::vector<std::string> failed;
    EXPECT_EQ(CopyFolderTree(destination, source, false, copied, &failed), kCopyDone);
    // The two are pdic and sub/words.txt. The nested file is not counted, nor is the move of the
    // destination's own pdic.
    EXPECT_EQ(copied, 2);
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(contentOf(destination + "/pdic"), "old dictionary");
    // The source still has its own pdic, so the file moved there takes the next free name instead
    // of replacing it.
    EXPECT_EQ(contentOf(source + "/pdic(2)"), "new dictionary");
    EXPECT_EQ(contentOf(destination + "/sub/words.txt"), "words");
    EXPECT_FALSE(fs::exists(destination + "/Dic"));

    const std::string flat = root + "/flat";
    fs::create_directories(flat);
    copied = 0;
    // The third argument makes the copy flat. The list of failed files is optional and left out
    // here.
    EXPECT_EQ(CopyFolderTree(flat, source, true, copied), kCopyDone);
    EXPECT_TRUE(fs::exists(flat + "/pdic"));
    EXPECT_FALSE(fs::exists(flat + "/sub"));
    EXPECT_EQ(CopyFolderTree(flat, root + "/missing", false, copied), kCopySourceUnreadable);
    copied = 0;
    // The arguments run the other way round here: source parent first, then destination parent,
    // while CopyFolderTree takes the destination first. The call creates Dic but not the missing
    // parent, so it fails until third exists.
    EXPECT_EQ(CopySubfolder(root + "/old", root + "/third", "Dic", copied), kCopyCannotCreate);
    fs::create_directories(root + "/third");
    EXPECT_EQ(CopySubfolder(root + "/old", root + "/third", "Dic", copied), kCopyDone);
    EXPECT_EQ(contentOf(root + "/third/Dic/sub/words.txt"), "words");
}

TEST(FolderCopies, UserDataFolderChoicesThatAreRefused) {
    const std::string home = testing::freshFolder("data_choice");
    // A null refusal means the choice is accepted. The data folders named here are not created:
    // the answer comes from the paths alone. "/data2" shows that the comparison must stop at a
    // slash, as a plain prefix test would take it for a subfolder of "/data".
    struct Row {
        std::string chosen;
        const char* refusal;
    } rows[] = {
        {home + "/data/inner", "現在のフォルダの下位フォルダに作業フォルダを設定することはできません。"},
        {home + "/data/", nullptr},  // the same folder: nothing to refuse (the page leaves it)
        {home + "/data2", nullptr},  // begins like the current one, but beside it
        {"/", "ドライブの直下に作業フォルダを設定することはできません。"},
        {home + "/elsewhere", nullptr},
    };
    for (const Row& row : rows) {
        const char* refusal = UserDataFolderRefusal(home + "/data", row.chosen);
        // EXPECT_STREQ accepts null pointers: two nulls match, and a null against a text fails
        // without being read.
        EXPECT_STREQ(refusal, row.refusal) << row.chosen;
    }
}

}  // namespace
}  // namespace varnel
