// The types the layout library binds the multilingual server's entry points
// with are the types of the functions the server exports: a call through a
// pointer of another function type is undefined. Checked as this test is
// compiled.
#include <gtest/gtest.h>

#include <type_traits>

#include "recognition/multilingual_entries.h"
#include "tessoran/tessoran.h"

namespace {

namespace entries = ostrane::multilingual_entries;

static_assert(std::is_same_v<entries::InitServer, decltype(&Init_TXB_SRV)>);
static_assert(std::is_same_v<entries::SetParam, decltype(&setTXBParam)>);
static_assert(std::is_same_v<entries::SetFont, decltype(&setTXBFont)>);
static_assert(std::is_same_v<entries::SetConfidence, decltype(&setTXBConfVal)>);
static_assert(std::is_same_v<entries::StartDoc, decltype(&Start_TXB_Doc)>);
static_assert(std::is_same_v<entries::EndDoc, decltype(&End_TXB_Doc)>);
static_assert(std::is_same_v<entries::SetImage, decltype(&SetTXBImage)>);
static_assert(std::is_same_v<entries::Recognize, decltype(&Recg_Fld_TXB)>);

TEST(MultilingualEntriesTest, EveryBoundEntryHasTheTypeOfItsExport) {
    // The checks above hold, or this test would not have been built.
    SUCCEED();
}

}  // namespace
