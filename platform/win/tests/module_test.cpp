#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "lasterror.h"
#include "module.h"

namespace {

// The test libraries sit beside this program.
const std::string kFolder = WIN_TEST_MODULE_DIR;

std::string fileNameOf(HMODULE module) {
    char buffer[4096];
    const DWORD n = GetModuleFileNameA(module, buffer, sizeof buffer);
    return std::string(buffer, n);
}

std::string programFile() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

template <typename F>
F entry(HMODULE module, LPCSTR nameOrOrdinal) {
    return reinterpret_cast<F>(GetProcAddress(module, nameOrOrdinal));
}

TEST(Module, OrdinalsBindThroughTheLibrarysOwnTable) {
    HMODULE lib = LoadLibraryA((kFolder + "/wintest_ordinals.dll").c_str());
    ASSERT_NE(lib, nullptr);
    auto answer = entry<int (*)()>(lib, MAKEINTRESOURCE(2));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    auto twice = entry<int (*)(int)>(lib, MAKEINTRESOURCE(5));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice(21), 42);
    EXPECT_EQ(entry<int (*)()>(lib, "wintestByNameOnly")(), 7);
    EXPECT_EQ(entry<int (*)()>(lib, MAKEINTRESOURCE(7))(), 1);

    struct Row {
        const char* name;
        LPCSTR nameOrOrdinal;
    } missing[] = {
        {"ordinal not in the table", MAKEINTRESOURCE(3)},
        {"ordinal 0", MAKEINTRESOURCE(0)},
        {"table entry without its symbol", MAKEINTRESOURCE(6)},
        {"name not exported", "wintestNothing"},
    };
    for (const Row& row : missing) {
        SCOPED_TRACE(row.name);
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(lib, row.nameOrOrdinal), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    }
    EXPECT_TRUE(FreeLibrary(lib));
}

TEST(Module, ALibraryWithoutATableAnswersNoOrdinalAndNoDependencyName) {
    HMODULE lib = LoadLibraryA((kFolder + "/wintest_plain.dll").c_str());
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(entry<int (*)()>(lib, "wintestPlain")(), 43);  // its dependency is loaded and bound
    // Not even an ordinal whose name the library exports itself: the
    // dependency's table does not speak for it.
    EXPECT_EQ(entry<int (*)()>(lib, "wintestCommon")(), 2);
    for (const WORD ordinal : {2, 7}) {
        SCOPED_TRACE(ordinal);
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCE(ordinal)), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    }
    // A name exported by the dependency only is not the library's export.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(lib, "wintestAnswer"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(lib));
}

TEST(Module, FileNamesAndFolders) {
    struct Row {
        const char* name;
        std::string fileName;
    } rows[] = {
        {"folder and .dll", kFolder + "/wintest_ordinals.dll"},
        {"upper-case extension", kFolder + "/wintest_ordinals.DLL"},
        {"no extension gets .dll", kFolder + "/wintest_ordinals"},
        {"bare name: the program's folder", "wintest_ordinals.dll"},
        {"the .so itself", kFolder + "/libwintest_ordinals.so"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HMODULE lib = LoadLibraryA(row.fileName.c_str());
        ASSERT_NE(lib, nullptr);
        EXPECT_EQ(fileNameOf(lib), kFolder + "/libwintest_ordinals.so");
        FreeLibrary(lib);
    }

    // A relative path is made absolute, so the module's file name is.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(kFolder.c_str()), 0);
    HMODULE lib = LoadLibraryA("./wintest_ordinals.dll");
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(fileNameOf(lib), kFolder + "/libwintest_ordinals.so");
    FreeLibrary(lib);
}

TEST(Module, MissingFileIsModNotFound) {
    for (const std::string& name : {kFolder + "/wintest_none.dll", std::string("wintest_none.dll")}) {
        SCOPED_TRACE(name);
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(name.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    }
}

TEST(Module, ProgramFileName) {
    EXPECT_EQ(fileNameOf(nullptr), programFile());
    EXPECT_EQ(fileNameOf(GetModuleHandleA(nullptr)), programFile());
    // Too small: truncated, terminated, the size returned.
    char small[8];
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), programFile().substr(0, 7));
}

int functionInTheProgram() { return 1; }

TEST(Module, ModuleOfAddress) {
    HMODULE lib = LoadLibraryA((kFolder + "/wintest_ordinals.dll").c_str());
    ASSERT_NE(lib, nullptr);
    const void* fn = reinterpret_cast<const void*>(GetProcAddress(lib, "wintestAnswer"));
    EXPECT_EQ(moduleOfAddress(fn), lib);
    EXPECT_EQ(fileNameOf(moduleOfAddress(fn)), kFolder + "/libwintest_ordinals.so");
    FreeLibrary(lib);

    const void* own = reinterpret_cast<const void*>(&functionInTheProgram);
    EXPECT_EQ(moduleOfAddress(own), GetModuleHandleA(nullptr));
    EXPECT_EQ(fileNameOf(moduleOfAddress(own)), programFile());
    int local = 0;
    EXPECT_EQ(moduleOfAddress(&local), nullptr);
}

TEST(Module, BadHandlesFailCleanly) {
    int local = 0;
    const HMODULE bad = reinterpret_cast<HMODULE>(&local);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(bad, "x"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FreeLibrary(bad));
    EXPECT_FALSE(FreeLibrary(nullptr));
    char buffer[64];
    EXPECT_EQ(GetModuleFileNameA(bad, buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
