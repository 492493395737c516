/*
 * Checks that a module's folder is put in front of a file name inside a caller's buffer, and that
 * the name is left alone when the result would not fit. Path lengths matter to the byte, so
 * LibraryCopy puts a real library into a temporary folder of an exact length and loads it from
 * there. The tests then try lengths just inside and just outside the limits.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "records/module_folder.h"
#include "module.h"

namespace {

namespace fs = std::filesystem;

// A copy of a built library in a folder whose folder part (the path up to
// and including its last "/") has exactly folderLength characters.
class LibraryCopy {
public:
    explicit LibraryCopy(std::size_t folderLength)
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string.
        std::string pattern = (fs::temp_directory_path() / "ostrane_module_XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        // The 2 stands for the slash after the root and the one at the end. With a root of 30
        // characters and a length of 246, rest is 214, and 30 + 1 + 214 + 1 = 246. The requested
        // length has to exceed the root's by more than 2, or the unsigned subtraction wraps.
        const std::size_t rest = folderLength - root_.string().size() - 2;
        folder_ = root_ / std::string(rest, 'd');
        fs::create_directories(folder_);
        file_ = folder_ / "libplatform_morvash.so";
        // VARNEL_BIN_DIR has to be set, because a path cannot be built from a null pointer.
        fs::copy_file(fs::path(std::getenv("VARNEL_BIN_DIR")) / "libplatform_morvash.so", file_);
        module_ = LoadLibraryA(file_.c_str());
    }
    ~LibraryCopy() { fs::remove_all(root_); }
    HMODULE module() const { return module_; }
    std::string folderPart() const { return folder_.string() + "/"; }

private:
    fs::path root_, folder_, file_;
    HMODULE module_ = nullptr;
};

TEST(PrependModuleFolderTest, BuildsThePathBesideTheModule)
{
    LibraryCopy copy(246);
    ASSERT_NE(copy.module(), nullptr);
    // Confirms the helper's arithmetic first, so that a wrong folder length is not mistaken for a
    // failure of the function.
    ASSERT_EQ(copy.folderPart().size(), 246u);
    // 246 + 13 characters and the terminator fill the buffer exactly.
    char name[260] = "tessoran.dll1";
    EXPECT_TRUE(ostrane::prependModuleFolder(copy.module(), name, sizeof name));
    EXPECT_EQ(std::string(name), copy.folderPart() + "tessoran.dll1");
}

// The name has 14 characters and needs one more for its terminator. 246 + 14 + 1 is 261, one over
// the buffer; 100 + 14 + 1 is 115, over a capacity of 110; and a capacity of 10 ends before the
// name does. The same 246-character folder works with a 13-character name.
TEST(PrependModuleFolderTest, LeavesTheNameWhenThePathCannotBeBuilt)
{
    LibraryCopy longFolder(247);
    ASSERT_NE(longFolder.module(), nullptr);
    LibraryCopy longestFolder(246);
    ASSERT_NE(longestFolder.module(), nullptr);
    LibraryCopy shortFolder(100);
    ASSERT_NE(shortFolder.module(), nullptr);
    struct Row {
        const char* name;
        HMODULE module;
        std::size_t capacity;
    };
    const Row rows[] = {
        {"247-character folder", longFolder.module(), 260},
        {"246-character folder and a 14-character name", longestFolder.module(), 260},
        {"path does not fit the buffer", shortFolder.module(), 110},
        {"no terminator within the buffer", shortFolder.module(), 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The array is 260 bytes in every row and only the stated capacity shrinks. It is set up
        // anew each time, so one row cannot affect the next.
        char name[260] = "libtessoran.so";
        EXPECT_FALSE(ostrane::prependModuleFolder(row.module, name, row.capacity));
        EXPECT_STREQ(name, "libtessoran.so");
    }
}

TEST(PrependModuleFolderTest, TheLibraryFolderIsItsModulesFolder)
{
    char name[260] = "x";
    ASSERT_TRUE(ostrane::prependModuleFolder(ostrane::libraryModule(), name, sizeof name));
    // libraryFolder gives the folder without its closing slash, so the slash is added here.
    EXPECT_EQ(std::string(name), ostrane::libraryFolder() + "/x");
}

}  // namespace
