/*
 * Exercises a file-backed version of the Win32 registry calls: value types, name rules,
 * enumeration, access rights, and what survives when the file is shared, cut short or damaged. The
 * fixture points XDG_CONFIG_HOME at a fresh temporary folder, so the calls under test and the
 * helper processes, which inherit the variable, work on the same private file. Some tests go
 * through the API alone, while others read or overwrite the file's bytes directly and then expect
 * the API to see the new content, even through handles opened earlier. Handles made by the fixture
 * are collected and closed at the end of each test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "registry.h"

namespace {

const char* const kVarnel = "Software\\Kestrow\\Varnel";

// Every test gets a configuration folder of its own.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/win_registry_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        config_ = pattern;
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }
    void TearDown() override {
        // Closes every handle still listed, so a test that closes a listed handle itself must also
        // take it off the list.
        for (HKEY key : open_) RegCloseKey(key);
        std::system(("rm -rf '" + config_ + "'").c_str());
    }

    std::string file() const { return config_ + "/varnel/registry"; }

    // Opens the key if it exists and creates it otherwise, with any missing keys along the path.
    // The handle goes on the list that TearDown closes. The check is an EXPECT because a gtest
    // ASSERT cannot be used in a function that returns a value, so after a failure the caller gets
    // whatever the call left in key, initially null.
    HKEY create(const char* subKey, HKEY parent = HKEY_CURRENT_USER, REGSAM access = KEY_ALL_ACCESS) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        open_.push_back(key);
        return key;
    }

    static LSTATUS setDword(HKEY key, const char* name, DWORD value) {
        return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    static DWORD getDword(HKEY key, const char* name) {
        DWORD value = 0, size = sizeof value, type = 0;
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS) {
            // A marker for "could not be read", different from every number the tests expect, so a
            // failed query shows up as a mismatch in the caller.
            return 0xDEADBEEF;
        }
        EXPECT_EQ(type, REG_DWORD);
        return value;
    }
    // The names of a key's values, in enumeration order.
    static std::vector<std::string> valueNames(HKEY key) {
        std::vector<std::string> names;
        char name[256];
        for (DWORD i = 0;; ++i) {
            // The call overwrites size with the length of the name it found, without the
            // terminator, so the full capacity must be set again on each pass. Otherwise a short
            // name would shrink the room for the next one.
            DWORD size = sizeof name;
            if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            names.emplace_back(name, size);
        }
        return names;
    }

    // Runs the helper program through the shell and returns what it printed. Arguments are passed
    // on unquoted, so callers quote key paths themselves to keep the shell from eating the
    // backslashes. The output is read to its end before pclose, which then gives the exit status;
    // anything but 0 fails the test.
    static std::string run(const std::string& arguments) {
        std::string out;
        FILE* pipe = popen((std::string(WIN_REGISTRY_HELPER) + " " + arguments).c_str(), "r");
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << arguments;
        return out;
    }

    std::string readFile() const {
        std::stringstream s;
        s << std::ifstream(file(), std::ios::binary).rdbuf();
        return s.str();
    }
    // Replaces the registry file behind the API's back, as another process could. It does not
    // create the folder, so that has to exist already.
    void writeFile(const std::string& bytes) const {
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes;
    }

    std::string config_;
    std::vector<HKEY> open_;
};

struct ValueRow {
    const char* name;  // value name; "" is the key's default value
    DWORD type;
    std::string data;
};
// Lengths are given explicitly because the data holds NUL bytes that a plain C string would stop
// at: the first row is 4 bytes of CP932, 5 of " text" and the terminator, 10 in all. The order of
// the rows matters too, since the dump of another process is compared with it line by line.
const ValueRow kValues[] = {
    {"Text", REG_SZ, std::string("\x8A\xBF\x8E\x9A text\0", 10)},
    {"Count", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
    {"Blob", REG_BINARY, std::string("\0\x01\xFF\0\x80", 5)},
    {"Empty", REG_BINARY, std::string()},
    {"Nothing", REG_NONE, std::string("x")},
    {"", REG_SZ, std::string("default\0", 8)},
};

TEST_F(Registry, RoundTripsEveryValueType) {
    HKEY key = create(kVarnel);
    for (const ValueRow& row : kValues) {
        ASSERT_EQ(RegSetValueExA(key, row.name, 0, row.type, reinterpret_cast<const BYTE*>(row.data.data()),
                                 static_cast<DWORD>(row.data.size())),
                  ERROR_SUCCESS);
    }
    for (const ValueRow& row : kValues) {
        SCOPED_TRACE(row.name);
        DWORD type = 0, size = 0;
        // With no buffer the call reports just the type and the size needed.
        ASSERT_EQ(RegQueryValueExA(key, row.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, row.type);
        ASSERT_EQ(size, row.data.size());
        // Four bytes more than needed, so the test can tell that the call sets size to the real
        // length and does not leave the capacity there.
        std::string data(size + 4, '?');
        size = static_cast<DWORD>(data.size());
        ASSERT_EQ(RegQueryValueExA(key, row.name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(data.substr(0, size), row.data);
    }
    // NULL names the default value too.
    char text[16];
    DWORD size = sizeof text;
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "default");
}

TEST_F(Registry, QueryEdgeCases) {
    HKEY key = create(kVarnel);
    // A REG_SZ stored without its terminator gets one.
    ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
    char small[2];
    DWORD size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    // "abc" was stored as 3 bytes, but the size asked for is 4, as the added terminator counts.
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A buffer without a size is refused, since the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), nullptr),
              ERROR_INVALID_PARAMETER);
    const DWORD two = 2;
    // A REG_DWORD has to be 4 bytes long, so 2 are refused. The next line passes the address of a
    // local variable as a key, which must be recognised as no handle instead of being followed.
    EXPECT_EQ(RegSetValueExA(key, "D", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 2), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(setDword(reinterpret_cast<HKEY>(&size), "D", 1), ERROR_INVALID_HANDLE);
}

// The text of a value, whole at any length; nothing for what is no text.
TEST_F(Registry, QueryRegistryTextGivesTextValuesOnly) {
    HKEY key = create(kVarnel);
    for (const ValueRow& row : kValues) {
        ASSERT_EQ(RegSetValueExA(key, row.name, 0, row.type, reinterpret_cast<const BYTE*>(row.data.data()),
                                 static_cast<DWORD>(row.data.size())),
                  ERROR_SUCCESS);
    }
    // With its terminator this takes 1,001 bytes, to show that no fixed small buffer cuts the text
    // off.
    const std::string longText(1000, 'x');
    ASSERT_EQ(RegSetValueExA(key, "Long", 0, REG_SZ, reinterpret_cast<const BYTE*>(longText.c_str()),
                             static_cast<DWORD>(longText.size() + 1)),
              ERROR_SUCCESS);
    const struct {
        const char* subKey;
        const char* name;
        std::optional<std::string> expected;
    } kRows[] = {
        {kVarnel, "Text", std::string("\x8A\xBF\x8E\x9A text")},
        {kVarnel, "", std::string("default")},
        {kVarnel, "Long", longText},
        {kVarnel, "Count", std::nullopt},  // a number
        {kVarnel, "missing", std::nullopt},
        {"Software\\Nowhere", "Text", std::nullopt},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        // The text comes back without its terminator and still in CP932: "Text" is stored as 10
        // bytes and returned as 9. A missing key, a missing value and a number all give nullopt.
        EXPECT_EQ(win::queryRegistryText(HKEY_CURRENT_USER, row.subKey, row.name), row.expected);
    }
}

TEST_F(Registry, NamesAreCaseInsensitiveAndDoubleByteSafe) {
    HKEY key = create(kVarnel);
    ASSERT_EQ(setDword(key, "WindowWidth", 640), ERROR_SUCCESS);
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\kestrow\\VARNEL", 0, KEY_READ, &again), ERROR_SUCCESS);
    open_.push_back(again);
    EXPECT_EQ(getDword(again, "windowwidth"), 640u);
    ASSERT_EQ(setDword(key, "WINDOWWIDTH", 800), ERROR_SUCCESS);  // the same value
    // One name, in its first spelling: setting WINDOWWIDTH changed the number and neither added a
    // value nor renamed the old one.
    EXPECT_EQ(valueNames(key), std::vector<std::string>{"WindowWidth"});

    // 0x5C after a lead byte is a trail byte, not a separator; trail bytes
    // that look like letters are not folded ("\x83\x41" ア, "\x83\x61" ヂ).
    HKEY folder = create("\x95\x5C\\\x83\x41", key);
    create("\x83\x61", create("\x95\x5C", key));
    ASSERT_EQ(setDword(folder, "\x83\x5C", 1), ERROR_SUCCESS);
    HKEY table = nullptr;
    ASSERT_EQ(RegOpenKeyExA(key, "\x95\x5C", 0, KEY_READ, &table), ERROR_SUCCESS);
    open_.push_back(table);
    std::vector<std::string> subkeys;
    char name[64];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name;
        if (RegEnumKeyExA(table, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subkeys.emplace_back(name);
    }
    // The names differ only in 0x41 and 0x61, the codes of "A" and "a". Folding case byte by byte
    // would merge them into a single key.
    EXPECT_EQ(subkeys, (std::vector<std::string>{"\x83\x41", "\x83\x61"}));
    EXPECT_EQ(getDword(folder, "\x83\x5C"), 1u);
}

TEST_F(Registry, Enumeration) {
    HKEY key = create(kVarnel);
    for (const char* sub : {"beta", "Alpha", "gamma"}) create(sub, key);
    for (const char* value : {"z", "a", "m"}) setDword(key, value, 1);
    char name[8];
    std::vector<std::string> keys;
    FILETIME time{};
    DWORD size = sizeof name;
    // size goes in as the buffer's capacity and comes out as the name's length, so the body
    // restores it before the next call.
    for (DWORD i = 0; RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, &time) == ERROR_SUCCESS; ++i) {
        EXPECT_EQ(size, std::string(name).size());
        keys.emplace_back(name);
        size = sizeof name;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));  // sorted, case-insensitively
    EXPECT_NE(time.dwHighDateTime, 0u);
    EXPECT_EQ(valueNames(key), (std::vector<std::string>{"z", "a", "m"}));  // in the order set
    size = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(key, 3, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumValueA(key, 3, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    size = 5;  // "Alpha" needs 6 with its terminator
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    BYTE data[2];
    DWORD dataSize = sizeof data;
    size = sizeof name;
    // The name fits, but the 4-byte number does not fit into 2 bytes. The call fails and reports
    // the size needed in dataSize.
    EXPECT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, nullptr, data, &dataSize), ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 4u);
}

TEST_F(Registry, OpenCreateDeleteAndAccess) {
    HKEY missing = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kVarnel, 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    DWORD disposition = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kVarnel, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    open_.push_back(key);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    HKEY same = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kVarnel, 0, nullptr, 0, KEY_READ, nullptr, &same, &disposition),
              ERROR_SUCCESS);
    open_.push_back(same);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    // The two predefined trees are separate.
    HKEY machine = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVarnel, 0, KEY_READ, &machine), ERROR_FILE_NOT_FOUND);

    // Access masks as requested.
    EXPECT_EQ(setDword(same, "x", 1), ERROR_ACCESS_DENIED);
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyExA(same, "child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_ACCESS_DENIED);

    // Delete: not with subkeys, nor a predefined key; a deleted key's
    // handles say so.
    HKEY leaf = create("Leaf", key);
    ASSERT_EQ(setDword(leaf, "v", 1), ERROR_SUCCESS);
    // Refused because Leaf still lies below it.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kVarnel), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(leaf, "v"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(leaf, "v"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(key, "LEAF"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(key, "Leaf"), ERROR_FILE_NOT_FOUND);
    // The handle stays known after its key is gone, so the error is ERROR_KEY_DELETED and not
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(setDword(leaf, "v", 1), ERROR_KEY_DELETED);

    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(&disposition)), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, PersistsAcrossProcesses) {
    HKEY key = create(kVarnel);
    create("Sub", key);
    for (const ValueRow& row : kValues) {
        RegSetValueExA(key, row.name, 0, row.type, reinterpret_cast<const BYTE*>(row.data.data()),
                       static_cast<DWORD>(row.data.size()));
    }
    // One line per entry: name, type number, then the bytes in hex as stored, so 0x12345678
    // appears as 78563412. An empty value leaves a trailing space, and the default value, whose
    // name is empty, starts with one. Values come in the order they were set.
    const std::string expected =
        "key Sub\n"
        "Text 1 8abf8e9a207465787400\n"
        "Count 4 78563412\n"
        "Blob 3 0001ff0080\n"
        "Empty 3 \n"
        "Nothing 0 78\n"
        " 1 64656661756c7400\n";
    EXPECT_EQ(run("dump 'Software\\Kestrow\\Varnel'"), expected);

    // And what another process writes, this one reads.
    ASSERT_EQ(setDword(key, "n0", 100), ERROR_SUCCESS);
    run("write 'Software\\Kestrow\\Varnel' n 2");
    // The helper has overwritten the 100 with 0. Reading 0 through a handle opened before shows
    // that changes made by other processes are picked up.
    EXPECT_EQ(getDword(key, "n0"), 0u);
    EXPECT_EQ(getDword(key, "n1"), 1u);
}

// Two helper processes write 150 values each to the same key at the same time. If one saved over
// the other's work from an old copy, values would be missing from the 300 expected at the end.
TEST_F(Registry, ConcurrentProcessesLoseNothing) {
    constexpr int kEach = 150;
    const std::string helper = WIN_REGISTRY_HELPER;
    const std::string count = std::to_string(kEach);
    std::vector<pid_t> children;
    for (const char* prefix : {"a", "b"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl(helper.c_str(), helper.c_str(), "write", kVarnel, prefix, count.c_str(), nullptr);
            // Reached only if execl failed. _exit ends the child at once, so it does not carry on
            // as a second copy of the test program, and 127 makes the status check in the parent
            // fail.
            _exit(127);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Opened after both children have ended, so the counts below see their finished work.
    HKEY key = create(kVarnel, HKEY_CURRENT_USER, KEY_READ);
    EXPECT_EQ(valueNames(key).size(), 2u * kEach);
    for (int i = 0; i < kEach; ++i) {
        EXPECT_EQ(getDword(key, ("a" + std::to_string(i)).c_str()), DWORD(i));
        EXPECT_EQ(getDword(key, ("b" + std::to_string(i)).c_str()), DWORD(i));
    }
}

// Sets values v0..v(n-1), one after another, and returns the file's size
// after each: value i is whole in any prefix at least sizes[i] long.
std::vector<size_t> fillValues(HKEY key, int n, const std::string& file) {
    std::vector<size_t> sizes;
    for (int i = 0; i < n; ++i) {
        // Each value has its own length and letter: v0 is "AAA", v1 is eight times "B". Data mixed
        // up between records would therefore be noticed. expectValues builds the same strings
        // again, so the two formulas have to stay alike.
        const std::string data(static_cast<size_t>(3 + 5 * i), static_cast<char>('A' + i));
        RegSetValueExA(key, ("v" + std::to_string(i)).c_str(), 0, REG_BINARY,
                       reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
        struct stat st {};
        // Measured right after each set, which relies on the change being in the file by the time
        // the call returns.
        stat(file.c_str(), &st);
        sizes.push_back(static_cast<size_t>(st.st_size));
    }
    return sizes;
}

// Checks v0 to v(n-1) against the flags: a value marked present must match what fillValues wrote,
// and one marked absent must be reported as not found, not returned in part. present needs at
// least n entries.
void expectValues(HKEY key, int n, const std::vector<bool>& present) {
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE("v" + std::to_string(i));
        // Room for 64 bytes covers n up to 13, as v12 takes 3 + 5 * 12 = 63.
        std::string data(64, '\0');
        DWORD size = static_cast<DWORD>(data.size());
        const LSTATUS status = RegQueryValueExA(key, ("v" + std::to_string(i)).c_str(), nullptr, nullptr,
                                                reinterpret_cast<BYTE*>(data.data()), &size);
        if (present[static_cast<size_t>(i)]) {
            ASSERT_EQ(status, ERROR_SUCCESS);
            EXPECT_EQ(data.substr(0, size), std::string(static_cast<size_t>(3 + 5 * i), static_cast<char>('A' + i)));
        } else {
            EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
        }
    }
}

TEST_F(Registry, TruncatedFileKeepsEveryWholeValue) {
    constexpr int kCount = 6;
    HKEY key = create(kVarnel);
    const std::vector<size_t> sizes = fillValues(key, kCount, file());
    const std::string whole = readFile();
    // The recorded sizes are usable as cut positions only if nothing has changed the file since
    // the last value was set.
    ASSERT_EQ(whole.size(), sizes.back());
    // Cuts at the very start, inside records, exactly at a record's end and one byte to either
    // side of one.
    std::vector<size_t> cuts = {0, 1, 10, 23, 24, 25, sizes[0] - 1, sizes[0], sizes[2] - 3, sizes[2], sizes[2] + 1,
                                sizes[4] + 13, whole.size() - 1};
    for (const size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        writeFile(whole.substr(0, cut));
        std::vector<bool> present;
        // A value must survive exactly when its record ends at or before the cut. Cutting at
        // sizes[2] keeps v0, v1 and v2; cutting 3 bytes earlier loses v2.
        for (const size_t size : sizes) present.push_back(size <= cut);
        HKEY reopened = nullptr;
        const LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, kVarnel, 0, KEY_READ, &reopened);
        // If v0 is whole, the key has to open. With a shorter file it may or may not, and both
        // outcomes are accepted as long as no value appears.
        if (present[0]) {
            ASSERT_EQ(status, ERROR_SUCCESS);
            expectValues(reopened, kCount, present);
            RegCloseKey(reopened);
        } else if (status == ERROR_SUCCESS) {  // the key's own record survived
            expectValues(reopened, kCount, present);
            RegCloseKey(reopened);
        }
    }
}

TEST_F(Registry, DamagedRecordCostsOnlyItself) {
    constexpr int kCount = 6;
    HKEY key = create(kVarnel);
    const std::vector<size_t> sizes = fillValues(key, kCount, file());
    std::string damaged = readFile();
    // v3's record starts where the file ended after v2, so this offset falls inside it. XOR with
    // 0x55 is sure to change the byte.
    damaged[sizes[2] + 3] ^= 0x55;  // inside the record of v3
    writeFile(damaged);
    // Uses the handle opened before the damage. v4 and v5 must still be found, so reading has to
    // resume behind the bad record.
    expectValues(key, kCount, {true, true, true, false, true, true});

    // The next change writes a clean file with everything intact.
    ASSERT_EQ(setDword(key, "after", 1), ERROR_SUCCESS);
    run("dump 'Software\\Kestrow\\Varnel'");
    expectValues(key, kCount, {true, true, true, false, true, true});
    EXPECT_EQ(getDword(key, "after"), 1u);
    // Five surviving values plus "after" make 6, which happens to equal kCount.
    EXPECT_EQ(valueNames(key).size(), size_t{kCount});

    // Garbage instead of a header loses nothing after it either.
    std::string noHeader = readFile();
    noHeader.replace(0, 8, "garbage!");
    writeFile(noHeader);
    EXPECT_EQ(getDword(key, "after"), 1u);
    EXPECT_EQ(valueNames(key).size(), size_t{kCount});
}

// Every key below key, visited with a list of its own and stopped after
// limit keys: a walk that cannot end shows up as hitting the limit.
size_t countKeys(HKEY top, size_t limit) {
    // The empty path opens top itself, so the result counts top as well as the keys below it.
    std::vector<std::string> pending = {""};
    size_t seen = 0;
    while (!pending.empty() && seen < limit) {
        const std::string path = pending.back();
        pending.pop_back();
        HKEY key = nullptr;
        // A key that is listed but cannot be opened is skipped and not counted.
        if (RegOpenKeyExA(top, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        ++seen;
        char name[256];
        for (DWORD i = 0;; ++i) {
            DWORD size = sizeof name;
            if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            // Paths are kept relative to top, and no handle stays open between steps, so depth
            // costs neither handles nor call stack.
            pending.push_back(path.empty() ? std::string(name) : path + "\\" + name);
        }
        RegCloseKey(key);
    }
    return seen;
}

std::string hostileFile(const char* name) {
    // Without the variable the files are looked up from the current directory. A file that is not
    // found gives an empty string, which the caller checks for.
    const char* source = std::getenv("VARNEL_SOURCE_DIR");
    std::stringstream s;
    s << std::ifstream(std::string(source != nullptr ? source : ".") + "/fuzz/hostile/" + name, std::ios::binary).rdbuf();
    return s.str();
}

// Settings files that once hung a walk, grew the file with the square of
// their depth or overflowed the stack. Each keeps what is sound in it, and
// the next change writes a file of about its own size.
TEST_F(Registry, HostileFilesKeepTheirIntactRecords) {
    struct Row {
        const char* file;
        size_t keys;              // keys a walk from HKEY_CURRENT_USER finds, itself included
        const char* valueKey;     // a value that survives, or nullptr
        DWORD value;
    };
    const Row rows[] = {
        {"reg_deep_5000.bin", 1, nullptr, 0},    // one key record 5,000 deep: deeper than any key may be
        {"reg_deep_20000.bin", 1, nullptr, 0},
        {"reg_deep_65535.bin", 1, nullptr, 0},
        {"reg_self_alias.bin", 2, "Software", 1},  // the key named "\\" is dropped, its parent's value kept
        {"reg_nul_name.bin", 1, nullptr, 0},     // the one value record, whose name holds a NUL, is refused
        {"reg_walker_loop.bin", 0, nullptr, 0},  // damaged throughout: whatever loads, the walk ends
    };
    constexpr size_t kWalkLimit = 10000;
    constexpr size_t kSlack = 256;  // the record of the change itself
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string bytes = hostileFile(row.file);
        ASSERT_FALSE(bytes.empty());
        // The folder is made by hand because nothing has been saved yet in this test. On later
        // rows it already exists, which is fine.
        ASSERT_EQ(mkdir((config_ + "/varnel").c_str(), 0700) == 0 || errno == EEXIST, true);
        writeFile(bytes);
        const size_t keys = countKeys(HKEY_CURRENT_USER, kWalkLimit);
        EXPECT_LT(keys, kWalkLimit);
        // A row with 0 keys leaves the number open and checks just that the walk ends below the
        // limit.
        if (row.keys > 0) EXPECT_EQ(keys, row.keys);
        if (row.valueKey != nullptr) {
            HKEY key = nullptr;
            ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, row.valueKey, 0, KEY_READ, &key), ERROR_SUCCESS);
            EXPECT_EQ(getDword(key, "v"), row.value);
            RegCloseKey(key);
        }
        HKEY changed = create("Probe");
        ASSERT_EQ(setDword(changed, "after", 1), ERROR_SUCCESS);
        EXPECT_LE(readFile().size(), bytes.size() + kSlack);
        // One more than before: Probe is added and the change has lost none of the keys found
        // earlier.
        EXPECT_EQ(countKeys(HKEY_CURRENT_USER, kWalkLimit), keys + 1);
        RegCloseKey(changed);
        // create put this handle on the list and the line above closed it, so it is removed to
        // keep TearDown from closing it again.
        open_.pop_back();
        std::remove(file().c_str());
    }
}

// A tree 1,000 keys deep loads whole, and saving it again writes a file of
// about its size, not of its depth squared.
TEST_F(Registry, DeepTreeSavesInItsOwnSize) {
    constexpr int kDepth = 1000;
    std::string path;
    // Builds "k0\k1\...", 1,000 names of 2 characters with 999 separators, 2,999 characters in
    // all. A single create call makes every level.
    for (int i = 0; i < kDepth; ++i) path += (i ? "\\k" : "k") + std::to_string(i % 10);
    HKEY deepest = create(path.c_str());
    ASSERT_EQ(setDword(deepest, "bottom", 7), ERROR_SUCCESS);
    const std::string saved = readFile();
    // The bound is 4 * 2,999 = 11,996 bytes. Writing the full path of each level would take about
    // 1.5 million characters.
    EXPECT_LT(saved.size(), 4u * path.size());
    writeFile(saved);  // read back as another process's file
    // The limit of 2,000 lies well above the 1,001 keys expected, the predefined key included, so
    // hitting it would show as a wrong count.
    EXPECT_EQ(countKeys(HKEY_CURRENT_USER, 2 * kDepth), size_t{kDepth} + 1);
    EXPECT_EQ(getDword(deepest, "bottom"), 7u);
    ASSERT_EQ(setDword(deepest, "next", 8), ERROR_SUCCESS);
    EXPECT_LT(readFile().size(), saved.size() + 4u * path.size());
    // One level more than a key may have is refused.
    std::string tooDeep = path;
    // Runs from 1,000 to 1,024 inclusive and so adds 25 levels, 1,025 in all.
    for (int i = kDepth; i <= 1024; ++i) tooDeep += "\\x";
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, tooDeep.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
}

}  // namespace
