/*
 * Checks how a PackedDib, which holds header, colour table and rows in one run of bytes, passes
 * through global memory blocks and reports its geometry. Images from the fixture's makeDib are
 * written to a block, read back and compared; blocks too small for their header or table must give
 * an empty image. The test that holds a block frees it.
 */
#include "document/packed_dib.h"

#include <gtest/gtest.h>

#include <cstring>

#include "document/tests/document_fixture.h"
#include "globalmem.h"

namespace varnel::document {
namespace {

// The bytes of a movable block, for comparing with a value.
std::vector<std::uint8_t> blockBytes(HGLOBAL block) {
    // Takes all GlobalSize bytes, so the comparison also fails on a block longer than the image.
    // The copy is made before the unlock, while the address still holds.
    const auto* from = static_cast<const std::uint8_t*>(GlobalLock(block));
    std::vector<std::uint8_t> bytes(from, from + GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

// The stride is the row rounded up to four bytes: 33 pixels of 1 bit need 5 bytes and take 8, 7
// pixels of 24 bits need 21 and take 24.
struct DepthCase {
    int width, height, bits;
    int colours;
    std::size_t stride;
};

class PackedDibDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(PackedDibDepthTest, RoundTripsThroughAGlobalBlockWithItsGeometry) {
    const DepthCase c = GetParam();
    const PackedDib dib = testing::makeDib(c.width, c.height, c.bits, 300);
    HGLOBAL block = dib.toGlobalBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(blockBytes(block), std::vector<std::uint8_t>(dib.data(), dib.data() + dib.byteSize()));
    EXPECT_EQ(PackedDib::fromGlobalBlock(block), dib);
    GlobalFree(block);

    EXPECT_EQ(dib.width(), c.width);
    EXPECT_EQ(dib.height(), c.height);
    EXPECT_EQ(dib.bitCount(), c.bits);
    EXPECT_EQ(dib.colorTable().size(), static_cast<std::size_t>(c.colours));
    EXPECT_EQ(dib.stride(), c.stride);
    EXPECT_TRUE(dib.rowsFit());
    // The fixture's pattern: byte x of row y is (7x + 13y) & 0xFF.
    EXPECT_EQ(dib.row(0)[1], 7);
    EXPECT_EQ(dib.row(c.height - 1)[2], (14 + 13 * (c.height - 1)) & 0xFF);
    EXPECT_EQ(dib.bits() + c.stride * c.height, dib.data() + dib.byteSize());
}

INSTANTIATE_TEST_SUITE_P(Depths, PackedDibDepthTest,
                         ::testing::Values(DepthCase{33, 5, 1, 2, 8}, DepthCase{10, 4, 8, 256, 12},
                                           DepthCase{7, 3, 24, 0, 24}));

TEST(PackedDibTest, ABlockTooSmallForItsHeaderOrColourTableIsRefused) {
    EXPECT_TRUE(PackedDib::fromGlobalBlock(nullptr).empty());

    HGLOBAL shortBlock = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) - 1);
    EXPECT_TRUE(PackedDib::fromGlobalBlock(shortBlock).empty());
    GlobalFree(shortBlock);

    // A whole header for an 8-bit image whose 256-entry table is missing.
    HGLOBAL noTable = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 16);
    // GHND fills the block with zeros, so the colour count stays 0, which at 8 bits means a full
    // table: 1024 bytes are needed, 16 follow the header.
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(noTable));
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = header->biHeight = 4;
    header->biBitCount = 8;
    GlobalUnlock(noTable);
    EXPECT_TRUE(PackedDib::fromGlobalBlock(noTable).empty());
    GlobalFree(noTable);
}

TEST(PackedDibTest, RowsBeyondTheBytesDoNotFitAndNoImageHasNoGeometry) {
    const PackedDib whole = testing::makeDib(16, 8, 1, 300);
    // One byte short: header and table are still whole, so only rowsFit() reveals the loss.
    std::vector<std::uint8_t> cut(whole.data(), whole.data() + whole.byteSize() - 1);
    const PackedDib truncated(std::move(cut));
    EXPECT_NE(truncated.header(), nullptr);
    EXPECT_FALSE(truncated.rowsFit());

    const PackedDib none;
    EXPECT_EQ(none.header(), nullptr);
    EXPECT_EQ(none.width(), 0);
    EXPECT_EQ(none.bitCount(), 0);
    EXPECT_EQ(none.bits(), nullptr);
    EXPECT_EQ(none.toGlobalBlock(), nullptr);
}

TEST(PackedDibTest, ACopyIsIndependentOfItsSource) {
    const PackedDib original = testing::makeDib(8, 2, 8, 300);
    PackedDib copy = original;
    copy.row(0)[0] ^= 0xFF;
    EXPECT_NE(copy, original);
    // The pattern starts with 0; a buffer shared with the copy would show 255 here.
    EXPECT_EQ(original.row(0)[0], 0);
}

}  // namespace
}  // namespace varnel::document
