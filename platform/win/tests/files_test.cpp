/*
 * Runs path joining and the Win32-style file calls against real files on a POSIX system. Joining
 * is plain string work, while the other tests use a fixture that gives each test its own temporary
 * folder and deletes it afterwards. Files are prepared and inspected with streams, chmod and stat,
 * so a call under test is not judged by its own report alone. Where an error code is checked, it
 * is read directly after the failing call, before another call can change it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "files.h"
#include "lasterror.h"

namespace {

// Slashes at the end of the folder shrink to one, and an empty part returns the other part with no
// slash added. An absolute name drops the folder altogether.
TEST(Files, JoinPath) {
    struct Row {
        const char* name;
        const char* folder;
        const char* file;
        const char* joined;
    } rows[] = {
        {"plain", "/a/b", "c.txt", "/a/b/c.txt"},
        {"folder with trailing slash", "/a/b/", "c.txt", "/a/b/c.txt"},
        {"folder with several trailing slashes", "/a/b//", "c", "/a/b/c"},
        {"root folder", "/", "etc", "/etc"},
        {"relative folder", "res", "dict.dat", "res/dict.dat"},
        {"name with a subfolder", "/a", "b/c", "/a/b/c"},
        {"empty folder gives the name", "", "c.txt", "c.txt"},
        {"empty name gives the folder", "/a/b", "", "/a/b"},
        {"absolute name wins", "/a", "/etc/x", "/etc/x"},
        {"backslash is part of a name", "/a", "x\\y", "/a/x\\y"},
        {"UTF-8 names", "/データ", "ページ.tif", "/データ/ページ.tif"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(win::joinPath(row.folder, row.file), row.joined);
    }
}

// GoogleTest builds a new fixture object for each test, so folder_ and the files in it do not
// carry over from one test to the next.
class FilesInFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/win_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    // The -f option also removes the read-only file that one test leaves, without asking.
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

    std::string path(const char* name) const { return win::joinPath(folder_, name); }
    // The stream is a temporary that is flushed and closed at the end of the statement, so the
    // file is complete when the next call looks at it. An existing file is truncated.
    static void write(const std::string& file, const std::string& text) { std::ofstream(file) << text; }
    // A file that cannot be opened reads as an empty string, so this helper cannot tell a missing
    // file from an empty one.
    static std::string read(const std::string& file) {
        std::stringstream s;
        s << std::ifstream(file).rdbuf();
        return s.str();
    }

    std::string folder_;
};

TEST_F(FilesInFolder, CreateDirectoryAndAttributes) {
    const std::string sub = path("sub");
    EXPECT_EQ(GetFileAttributesA(sub.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The error tells which part is missing: the last name alone gives ERROR_FILE_NOT_FOUND, a
    // folder on the way to it gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetFileAttributesA(path("none/x").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_EQ(GetFileAttributesA(sub.c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryA(path("none/deeper").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    write(path("f"), "x");
    // Compared as a whole and not masked: NORMAL stands alone, and READONLY replaces it once the
    // write bits are gone.
    EXPECT_EQ(GetFileAttributesA(path("f").c_str()), FILE_ATTRIBUTE_NORMAL);
    chmod(path("f").c_str(), 0444);
    EXPECT_EQ(GetFileAttributesA(path("f").c_str()), FILE_ATTRIBUTE_READONLY);
}

TEST_F(FilesInFolder, DeleteFile) {
    write(path("f"), "x");
    EXPECT_TRUE(DeleteFileA(path("f").c_str()));
    EXPECT_FALSE(DeleteFileA(path("f").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(CreateDirectoryA(path("d").c_str(), nullptr));
    EXPECT_FALSE(DeleteFileA(path("d").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FilesInFolder, CopyFile) {
    write(path("a"), "first");
    // 0640 differs from the 0644 that a new file gets under the common umask of 022, so finding it
    // on the copy shows that the mode was carried over.
    chmod(path("a").c_str(), 0640);
    // TRUE means fail if the target exists. Here the target is new; further down the same flag
    // refuses, and FALSE replaces.
    ASSERT_TRUE(CopyFileA(path("a").c_str(), path("b").c_str(), TRUE));
    EXPECT_EQ(read(path("b")), "first");
    struct stat st {};
    stat(path("b").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    write(path("c"), "second");
    EXPECT_FALSE(CopyFileA(path("c").c_str(), path("b").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(read(path("b")), "first");
    EXPECT_TRUE(CopyFileA(path("c").c_str(), path("b").c_str(), FALSE));
    EXPECT_EQ(read(path("b")), "second");

    EXPECT_FALSE(CopyFileA(path("none").c_str(), path("d").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CopyFileA(path("a").c_str(), path("none/d").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // No temporary file is left behind.
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + folder_ + "' | grep copy)\"").c_str()), 0);
}

TEST_F(FilesInFolder, MoveFileNeverReplaces) {
    write(path("a"), "A");
    write(path("b"), "B");
    // POSIX rename would silently replace the target, so the refusal and the unchanged content are
    // checked separately.
    EXPECT_FALSE(MoveFileA(path("a").c_str(), path("b").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(read(path("b")), "B");
    EXPECT_TRUE(MoveFileA(path("a").c_str(), path("c").c_str()));
    EXPECT_EQ(read(path("c")), "A");
    EXPECT_EQ(GetFileAttributesA(path("a").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(MoveFileA(path("a").c_str(), path("d").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(CreateDirectoryA(path("dir").c_str(), nullptr));
    EXPECT_TRUE(MoveFileA(path("dir").c_str(), path("dir2").c_str()));
}

TEST_F(FilesInFolder, TempAndCurrentFolders) {
    // TMPDIR and the current directory belong to the whole process, so what is changed here is
    // visible to tests that run later.
    setenv("TMPDIR", folder_.c_str(), 1);
    char buffer[512];
    const DWORD n = GetTempPathA(sizeof buffer, buffer);
    EXPECT_EQ(std::string(buffer, n), folder_ + "/");
    char tiny[4];
    EXPECT_EQ(GetTempPathA(sizeof tiny, tiny), n + 1);  // the size needed, terminator included
    unsetenv("TMPDIR");
    // The call is an argument, so it fills the buffer before the string is built from it.
    EXPECT_EQ(std::string(buffer, GetTempPathA(sizeof buffer, buffer)), "/tmp/");

    char before[512];
    ASSERT_GT(GetCurrentDirectoryA(sizeof before, before), 0u);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    char now[512];
    const DWORD length = GetCurrentDirectoryA(sizeof now, now);
    EXPECT_EQ(std::string(now, length), folder_);
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), length + 1);
    // Leaves the temporary folder before TearDown deletes it, so later tests do not run in a
    // directory that is gone.
    ASSERT_EQ(chdir(before), 0);
}

}  // namespace
