/*
 * Checks how the multilingual server is found, bound, initialised and unbound, then the GBK
 * language setting and the clearing of a recognition record. The two server tests share one
 * process and depend on their order: the first needs the server not yet loaded, and the second
 * leaves it loaded even after unbinding. Whether it is loaded is asked of the dynamic loader
 * itself, apart from what the binding functions report. The other two tests do not use the server.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "lumbrik.h"
#include "recg.h"
#include "recognition/gbk_language.h"
#include "recognition/recg_init.h"
#include "recognition/multilingual_server.h"

namespace {

namespace fs = std::filesystem;

// VARNEL_BIN_DIR must be set, since a path cannot be built from the null getenv would return.
fs::path binFolder() { return std::getenv("VARNEL_BIN_DIR"); }

// RTLD_NOLOAD yields a handle only if the library is already resident, so asking does not load it.
// That handle counts as a reference, which dlclose gives back.
bool serverIsLoaded() {
    void* handle = dlopen((binFolder() / "libtessoran.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

// Runs first: nothing has loaded the server yet.
TEST(MultilingualServerTest, NeverLoadsTheServerByARelativeName)
{
    ASSERT_FALSE(serverIsLoaded());
    const fs::path previous = fs::current_path();
    // The current folder holds a server; the library's folder (the test
    // program's) does not.
    fs::current_path(binFolder());
    EXPECT_EQ(ostrane::bindMultilingualServer(), 0);
    EXPECT_EQ(ostrane::bindMultilingualServerFile("libtessoran.so"), 0);
    EXPECT_EQ(ostrane::bindMultilingualServerFile("./libtessoran.so"), 0);
    fs::current_path(previous);
    EXPECT_EQ(ostrane::multilingualServerModule(), nullptr);
    EXPECT_FALSE(serverIsLoaded());
    EXPECT_EQ(ostrane::initMultilingualServerOnce(nullptr, "Layout", "", ""), -1);
}

TEST(MultilingualServerTest, TheServerBindsByOrdinalAndStaysLoadedWhenUnbound)
{
    EXPECT_EQ(ostrane::bindMultilingualServerFile((binFolder() / "libtessoran.so").c_str()), 1);
    EXPECT_NE(ostrane::multilingualServerModule(), nullptr);
    const std::string work = (binFolder() / "multilingual_server_work").string();
    fs::create_directories(work);
    EXPECT_EQ(ostrane::initMultilingualServerOnce(nullptr, "Layout", "", work.c_str()), 0);
    // A repeated initialisation answers 0 like the first.
    EXPECT_EQ(ostrane::initMultilingualServerOnce(nullptr, "Layout", "", work.c_str()), 0);
    EXPECT_EQ(ostrane::txbEndDoc(), 0);
    EXPECT_EQ(ostrane::unbindMultilingualServer(), 0);
    EXPECT_EQ(ostrane::txbStartDoc(nullptr), -1) << "unbound: every call answers -1";
    EXPECT_EQ(ostrane::multilingualServerModule(), nullptr);
    EXPECT_TRUE(serverIsLoaded()) << "unbinding keeps the library loaded";
}

TEST(GbkLanguageTest, AcceptsTheFourLanguagesOnly)
{
    struct Row {
        const char* name;
        int language;
        int expected;
        int after;
    };
    // The rows run in order on one shared setting, so a refused value must leave what the row
    // before stored: 150 answers 0 and the language stays simplified.
    const Row rows[] = {
        {"simplified", kGbkSimplified, 1, kGbkSimplified},
        {"unknown keeps the language", 150, 0, kGbkSimplified},
        {"traditional", kGbkTraditional, 1, kGbkTraditional},
        {"negative", -100, 0, kGbkTraditional},
        {"korean", kGbkKorean, 1, kGbkKorean},
        {"off", kGbkOff, 1, kGbkOff},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ostrane::SetGBKLang(row.language), row.expected);
        EXPECT_EQ(ostrane::GetGBKLang(), row.after);
        EXPECT_EQ(Gbk_Language(), row.after) << "the helper engine reads the same language";
    }
}

TEST(RecgInitTest, ClearsTheCandidatesAndKeepsTheLinks)
{
    // Zeroed byte for byte, padding included, so that records compare whole.
    Recg record;
    std::memset(&record, 0, sizeof record);
    record.prev = record.next = &record;
    record.left = record.top = 5;
    record.right = record.bottom = 9;
    // Every candidate slot is filled, so that one left uncleared would show in the comparison.
    for (int i = 0; i < Recg::kMaxCandidates; ++i) {
        record.codes[i] = 0x82A0;
        record.scores[i] = 700;
        record.candBytes[i] = 2;
        record.candSizes[i] = 40;
    }
    record.candCount = 10;
    record.segMark = -1;
    record.segValue = 3;
    record.charFlags = 4;
    record.charClass = 7;

    EXPECT_EQ(ostrane::initRecg(&record), 1);
    Recg cleared;
    std::memset(&cleared, 0, sizeof cleared);
    // The expected links point at record, not at cleared, because the comparison is of raw
    // addresses. With charClass they are all that survives.
    cleared.prev = cleared.next = &record;
    cleared.charClass = 7;
    EXPECT_EQ(std::memcmp(&record, &cleared, sizeof record), 0);
}

}  // namespace
