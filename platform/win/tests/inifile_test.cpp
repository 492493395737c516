/*
 * Checks the calls for INI profiles, free disk space and version resources. The profile tests
 * either write raw bytes and read single keys back, or write keys and compare the whole file, line
 * ends included. They also hold reads of huge files to a limit and make sure that a changed file
 * is noticed. The version test follows the order a caller needs: register a resource, ask for its
 * size, copy it into a block, then query values from that block.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "files.h"
#include "inifile.h"
#include "lasterror.h"
#include "module.h"
#include "version.h"

namespace {

// Returns the bytes unchanged, so carriage returns count in comparisons. A file that cannot be
// opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Deletes what an earlier run may have left under this name, so that a test which writes keys
// starts without a file. A failed removal is ignored, since the file is normally absent.
std::string iniPath(const char* name) {
    const std::string path = testing::TempDir() + name;
    std::remove(path.c_str());
    return path;
}

TEST(IniFiles, ReadsWhatOtherProgramsWrite) {
    const std::string path = iniPath("read.ini");
    std::ofstream(path, std::ios::binary) << "; comment\r\n[@]\r\nSettingListVer=3\r\n\r\n[Settings]\r\n"
                                             "  Name = \"quoted value\" \r\nCount=-7abc\r\nEmpty=\r\n";
    struct Row {
        const char* section;
        const char* key;
        const char* expected;
    };
    // A key that is present without a value gives an empty string. The fallback is used only when
    // the key or its section is missing.
    const Row rows[] = {
        {"@", "SettingListVer", "3"},
        {"settings", "NAME", "quoted value"},  // names without regard to case, quotes and blanks dropped
        {"Settings", "Empty", ""},
        {"Settings", "Missing", "fallback"},
        {"Missing", "Name", "fallback"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        char value[64];
        GetPrivateProfileStringA(row.section, row.key, "fallback", value, sizeof value, path.c_str());
        EXPECT_STREQ(value, row.expected);
    }
    // Reading stops at the first character that is no digit, so "-7abc" gives -7. The cast is
    // needed because the result is unsigned.
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("Settings", "Count", 5, path.c_str())), -7);
    // The key exists, so the default of 5 does not apply and the text counts as 0.
    EXPECT_EQ(GetPrivateProfileIntA("Settings", "Name", 5, path.c_str()), 0u) << "a text that is no number";
    EXPECT_EQ(GetPrivateProfileIntA("Settings", "Missing", 5, path.c_str()), 5u);
    char small[4];
    // Three characters and the terminator fill the four bytes. The returned count leaves the
    // terminator out.
    EXPECT_EQ(GetPrivateProfileStringA("Settings", "Name", "", small, sizeof small, path.c_str()), 3u);
    EXPECT_STREQ(small, "quo");
}

TEST(IniFiles, WritesKeepTheRestOfTheFile) {
    const std::string path = iniPath("write.ini");
    ASSERT_TRUE(WritePrivateProfileStringA("A", "one", "1", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("B", "two", "2", path.c_str()));
    // The new key must go to the end of its own section, ahead of [B], and not to the end of the
    // file.
    ASSERT_TRUE(WritePrivateProfileStringA("A", "three", "3", path.c_str()));
    // Section and key match without regard to case. The value changes, while the spelling already
    // in the file stays.
    ASSERT_TRUE(WritePrivateProfileStringA("a", "ONE", "uno", path.c_str()));
    EXPECT_EQ(readAll(path), "[A]\r\none=uno\r\nthree=3\r\n[B]\r\ntwo=2\r\n");
    // A null value deletes the key, and a null key deletes the section together with its header
    // line.
    ASSERT_TRUE(WritePrivateProfileStringA("A", "three", nullptr, path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("B", nullptr, nullptr, path.c_str()));
    EXPECT_EQ(readAll(path), "[A]\r\none=uno\r\n");
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", "/nonexistent-folder/x.ini"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// A damaged or planted profile of millions of lines, or of one huge line:
// every key is read in bounded time and memory (the suite's time limit
// catches a reader that parses the whole file per key), what lies within
// the first megabyte is kept, and a write keeps that part.
TEST(IniFiles, HugeFilesAreReadOnlyAsFarAsAProfileGoes) {
    const std::string many = iniPath("many.ini");
    {
        std::string body = "[Settings]\r\nFirst=1\r\n";
        // Two million lines of 5 bytes are 10,000,000 bytes, which puts "Last" far beyond the
        // first megabyte, while "First" starts at byte 12.
        for (int i = 0; i < 2000000; ++i) body += "k=v\r\n";
        std::ofstream(many, std::ios::binary) << body << "Last=2\r\n";
    }
    char value[16];
    // The repetition is the point: parsing all the lines for each of 300 reads would take far too
    // long.
    for (int i = 0; i < 300; ++i) GetPrivateProfileStringA("Settings", "First", "", value, sizeof value, many.c_str());
    EXPECT_STREQ(value, "1");
    GetPrivateProfileStringA("Settings", "Last", "beyond", value, sizeof value, many.c_str());
    EXPECT_STREQ(value, "beyond") << "a key past the first megabyte is not read";
    ASSERT_TRUE(WritePrivateProfileStringA("Settings", "First", "3", many.c_str()));
    // The bound is 2 MiB, twice the part that is kept, so it does not depend on the exact cut and
    // still fails if the ten million bytes are written back.
    EXPECT_LE(readAll(many).size(), 1u << 21);
    EXPECT_EQ(GetPrivateProfileIntA("Settings", "First", 0, many.c_str()), 3u);

    const std::string wide = iniPath("wide.ini");
    // A single line of 64 MiB, for which a limit on the number of lines would be no help.
    std::ofstream(wide, std::ios::binary) << "[A]\r\nkey=" << std::string(64u << 20, 'x') << "\r\n";
    char start[8];
    EXPECT_EQ(GetPrivateProfileStringA("A", "key", "", start, sizeof start, wide.c_str()), 7u);
    EXPECT_STREQ(start, "xxxxxxx");
}

// The lines of the last file read are kept while its bytes stay the same:
// a rewrite of the same size at once after is still seen.
TEST(IniFiles, ARewriteOfTheSameSizeIsSeen) {
    const std::string path = iniPath("same_size.ini");
    char value[8];
    for (const char* digit : {"1", "2", "3"}) {
        // Path and size stay the same in each round, 10 bytes, and the writes may fall within one
        // tick of the file time. Only the digit tells the versions apart.
        std::ofstream(path, std::ios::binary) << "[A]\r\nk=" << digit << "\r\n";
        GetPrivateProfileStringA("A", "k", "", value, sizeof value, path.c_str());
        EXPECT_STREQ(value, digit);
    }
}

TEST(DiskSpace, FreeBytesOfAFolder) {
    ULARGE_INTEGER available{}, total{}, free{};
    ASSERT_TRUE(GetDiskFreeSpaceExA(testing::TempDir().c_str(), &available, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    // A file system can hold back blocks from ordinary users, so what the caller may use can be
    // less than what is free.
    EXPECT_LE(available.QuadPart, free.QuadPart);
    EXPECT_FALSE(GetDiskFreeSpaceExA("/nonexistent-folder", &available, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(VersionResources, OnlyRegisteredModulesHaveOne) {
    // Starts at 99 so that the 0 checked below must have been written by the call.
    DWORD handle = 99;
    EXPECT_EQ(GetFileVersionInfoSizeA("/bin/sh", &handle), 0u);
    EXPECT_EQ(handle, 0u);
    const VersionStringEntry strings[] = {{"ProductVersion", "15.0"}};
    // The two numbers form the name of the table in a query: 0x0411 and 1200, which is 04b0 in
    // hexadecimal, give "041104b0".
    const VersionStringTable tables[] = {{0x0411, 1200, strings}};
    win::registerVersionResource(nullptr, {{VS_FFI_SIGNATURE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, tables});
    char program[4096];
    ASSERT_GT(GetModuleFileNameA(nullptr, program, sizeof program), 0u);
    const DWORD size = GetFileVersionInfoSizeA(program, &handle);
    ASSERT_GT(size, 0u);
    // The block must outlive the reads through value, because Win32 hands out pointers into it.
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoA(program, handle, size, block.data()));
    void* value = nullptr;
    UINT length = 0;
    // The key was registered as "ProductVersion", so this lookup also shows that case is ignored.
    // The length of 5 counts the four characters and the terminator.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\041104b0\\productversion", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "15.0");
    EXPECT_EQ(length, 5u);
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\ProductVersion", &value, &length));
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(value)->dwSignature, VS_FFI_SIGNATURE);
    EXPECT_FALSE(GetFileVersionInfoA(program, handle, size - 1, block.data())) << "a buffer too small";
}

}  // namespace
