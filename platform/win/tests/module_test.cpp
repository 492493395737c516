/*
 * Checks the Win32-style module calls on top of shared libraries: finding the file behind a .dll
 * name, looking up exports by name or ordinal, naming a module and mapping an address back to it.
 * A typical test loads a library, fetches entries, calls them and frees the library again. Loaded
 * libraries are shared by the whole process, so a load left unbalanced would keep its handle valid
 * for later tests. The last test depends on this, as it needs a handle that has really gone stale.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "lasterror.h"
#include "module.h"

namespace {

// The test libraries sit beside this program.
const std::string kFolder = WIN_TEST_MODULE_DIR;

// A failed call returns length 0, so the result is then an empty string and a comparison with a
// path fails.
std::string fileNameOf(HMODULE module) {
    char buffer[4096];
    const DWORD n = GetModuleFileNameA(module, buffer, sizeof buffer);
    return std::string(buffer, n);
}

// Asks the system directly, so the expected path does not come from the calls under test. readlink
// adds no terminator and returns -1 on failure, which is why the string is built from the count.
std::string programFile() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

// F is the function pointer type to call through. A missing export stays null after the cast, so
// the result must be checked before a call wherever the export may be absent.
template <typename F>
F entry(HMODULE module, LPCSTR nameOrOrdinal) {
    return reinterpret_cast<F>(GetProcAddress(module, nameOrOrdinal));
}

TEST(Module, OrdinalsBindThroughTheLibrarysOwnTable) {
    HMODULE lib = LoadLibraryA((kFolder + "/wintest_ordinals.dll").c_str());
    ASSERT_NE(lib, nullptr);
    // MAKEINTRESOURCE puts a small number where a name pointer is expected. GetProcAddress tells
    // the two apart by the value, so such an argument must never be read as text.
    auto answer = entry<int (*)()>(lib, MAKEINTRESOURCE(2));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    auto twice = entry<int (*)(int)>(lib, MAKEINTRESOURCE(5));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice(21), 42);
    EXPECT_EQ(entry<int (*)()>(lib, "wintestByNameOnly")(), 7);
    EXPECT_EQ(entry<int (*)()>(lib, MAKEINTRESOURCE(7))(), 1);

    // An unknown ordinal, a table entry whose symbol is absent and an unknown name all end in the
    // same error, so a caller cannot tell them apart.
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
    // Both ordinals work in wintest_ordinals, as the test above shows, so a hit here would mean
    // that another library's table was used.
    for (const WORD ordinal : {2, 7}) {
        SCOPED_TRACE(ordinal);
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCE(ordinal)), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    }
    // A name exported by the dependency only is not the library's export.
    SetLastError(0);
    // A plain dlsym on a library handle also searches the library's dependencies and would find
    // this symbol, so the owner of the address has to be checked as well.
    EXPECT_EQ(GetProcAddress(lib, "wintestAnswer"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(lib));
}

TEST(Module, FileNamesAndFolders) {
    // All these spellings must lead to one file: the .dll ending in either case, or none, is
    // turned into the "lib" prefix and the .so ending, and a bare name is looked up beside the
    // program.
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
        // Releases the library in each round, so that the next spelling is resolved without this
        // round's load still being held.
        FreeLibrary(lib);
    }

    // A relative path is made absolute, so the module's file name is.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(kFolder.c_str()), 0);
    HMODULE lib = LoadLibraryA("./wintest_ordinals.dll");
    // The old directory is restored before the handle is checked, because a failing ASSERT leaves
    // the test at once and would strand later tests in the library folder. The name is also read
    // from outside that folder, where a relative one would not match.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(fileNameOf(lib), kFolder + "/libwintest_ordinals.so");
    FreeLibrary(lib);
}

TEST(Module, MissingFileIsModNotFound) {
    // One name has a folder and one is bare, so both ways of searching must end in the same error.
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
    // Truncation is reported by returning the buffer size, 8, where success would give the length
    // without the terminator. Seven characters of the path fit in front of the terminator.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), programFile().substr(0, 7));
}

// Gives the tests an address that lies in the program itself and not in a library.
int functionInTheProgram() { return 1; }

TEST(Module, ModuleOfAddress) {
    HMODULE lib = LoadLibraryA((kFolder + "/wintest_ordinals.dll").c_str());
    ASSERT_NE(lib, nullptr);
    const void* fn = reinterpret_cast<const void*>(GetProcAddress(lib, "wintestAnswer"));
    // The lookups come before FreeLibrary, since fn may point to unmapped memory afterwards.
    EXPECT_EQ(moduleOfAddress(fn), lib);
    EXPECT_EQ(fileNameOf(moduleOfAddress(fn)), kFolder + "/libwintest_ordinals.so");
    FreeLibrary(lib);

    const void* own = reinterpret_cast<const void*>(&functionInTheProgram);
    EXPECT_EQ(moduleOfAddress(own), GetModuleHandleA(nullptr));
    EXPECT_EQ(fileNameOf(moduleOfAddress(own)), programFile());
    // A variable on the stack is a valid address that belongs to no module, so the answer is null
    // and not the program.
    int local = 0;
    EXPECT_EQ(moduleOfAddress(&local), nullptr);
}

// The calls that take a handle fail on one that names no loaded module,
// without dereferencing it.
void expectInvalidHandle(HMODULE module) {
    // A lookup by name and one by ordinal must both reject the handle. The error is cleared each
    // time, so the code from the first cannot stand in for the second.
    for (LPCSTR nameOrOrdinal : {static_cast<LPCSTR>("wintestAnswer"), MAKEINTRESOURCE(2)}) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(module, nameOrOrdinal), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    if (module != nullptr) {  // a null module names the program here
        char buffer[4096];
        SetLastError(0);
        EXPECT_EQ(GetModuleFileNameA(module, buffer, sizeof buffer), 0u);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    SetLastError(0);
    // Unlike the file name query, freeing accepts no null: it does not stand for the program here.
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Module, HandlesAreCheckedBeforeUse) {
    const std::string plainFile = kFolder + "/wintest_plain.dll";
    HMODULE plain = LoadLibraryA(plainFile.c_str());
    ASSERT_NE(plain, nullptr);
    int local = 0;
    // The braces zero the block, so it is readable memory with nothing in it that resembles a
    // module.
    auto* heap = new int[64]{};

    // Selects the checks for a row: an invalid handle goes through expectInvalidHandle, a valid
    // one must have a file name and must report a missing export as such.
    enum class Expect { Valid, Invalid };
    struct Row {
        const char* name;
        HMODULE module;
        Expect expect;
    } rows[] = {
        {"a loaded library", plain, Expect::Valid},
        {"the program", GetModuleHandleA(nullptr), Expect::Valid},
        {"null", nullptr, Expect::Invalid},
        {"a stack address", reinterpret_cast<HMODULE>(&local), Expect::Invalid},
        {"a heap block of zeros", reinterpret_cast<HMODULE>(heap), Expect::Invalid},
        {"an unmapped address", reinterpret_cast<HMODULE>(static_cast<UINT_PTR>(0x10)), Expect::Invalid},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.expect == Expect::Invalid) {
            expectInvalidHandle(row.module);
            continue;
        }
        char buffer[4096];
        EXPECT_GT(GetModuleFileNameA(row.module, buffer, sizeof buffer), 0u);
        // A name the module does not export is missing, not a bad handle.
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(row.module, "wintestNothing"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    }
    // The block stays allocated until the rows are done, so its address is that of live memory
    // while it is tested.
    delete[] heap;

    // A symbol of the library's dependency is not the library's export; its
    // own symbol lies in the library.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(plain, "wintestAnswer"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    const auto own = reinterpret_cast<const void*>(GetProcAddress(plain, "wintestPlain"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(moduleOfAddress(own), plain);

    // Loaded twice, the library stays until the second FreeLibrary; then its
    // handle dangles (nothing else holds it, and nothing is loaded since that
    // could take its place).
    ASSERT_EQ(LoadLibraryA(plainFile.c_str()), plain);
    ASSERT_TRUE(FreeLibrary(plain));
    EXPECT_NE(GetProcAddress(plain, "wintestPlain"), nullptr);
    ASSERT_TRUE(FreeLibrary(plain));
    SCOPED_TRACE("a library freed again");
    // The variable still holds the old address, so this passes only if the handle is looked up
    // among the loaded modules and not followed.
    expectInvalidHandle(plain);
}

}  // namespace
