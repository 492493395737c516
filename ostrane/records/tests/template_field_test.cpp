// The template field record: what a field gives it (box and rectangle
// limits, the fixed attribute bytes) and its stored form byte by byte,
// read back, and short input.
#include <span>
#include <vector>

#include "records/layout_lists.h"
#include "records/le_bytes.h"
#include "records/record_codec.h"
#include "records/status.h"
#include "records/template_field.h"
#include "fld.h"
#include "testing/leak_check.h"
#include "testing/record_builders.h"

namespace {

using namespace ostrane;

using Bytes = std::vector<std::uint8_t>;

// The top byte is widened to unsigned before its shift, since a value of 0x80 or more moved up 24
// places would not fit a signed int; the outer cast restores the sign.
std::int32_t i32At(const Bytes& b, std::size_t at) {
    return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// The cast to 16 bits brings back the sign: the bytes FF FF join as 65535 and come out as -1, the
// column set in SetUp.
std::int16_t i16At(const Bytes& b, std::size_t at) { return static_cast<std::int16_t>(b[at] | b[at + 1] << 8); }

class TemplateFieldTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        field_ = addFld(&list_, {11, 22, 333, 444}, 7);
        field_->column = -1;
        FldAttr& a = field_->attr;
        // Flag and fixed area start at 0 here and detection at 1, the opposite of what the stored
        // form must hold, so the byte checks show the conversion overriding them.
        a.flag = 0;
        a.fixedArea = 0;
        a.areaType = kAreaTable;
        a.detectLanguage = 1;
        a.language = 2003;
        a.classCode = kClassGroup;
        a.fixedChars = 1;
        a.userPatterns = &a;
        a.layoutChoice3 = 0x0102;
    }
    void TearDown() override {
        freeFldList(&list_);
        LeakCheckedTest::TearDown();
    }
    // Boxes k = 0..n-1 at (k, 2k, 3k, 4k) plus offset.
    void addBoxes(int n) {
        for (int k = 0; k < n; ++k) {
            addRecg(&field_->recgs, {k, 2 * k, 3 * k, 4 * k}, k);
            // The 1000 added to left tells an exclusion from a character box of the same k: for k
            // = 1 they start at 1001 and 1.
            addFld(&field_->exclusions, {k + 1000, 2 * k, 3 * k, 4 * k}, k);
        }
    }
    Bytes stored(const TemplateField& record) {
        Bytes bytes;
        ByteWriter out(bytes);
        writeTemplateFieldForm(out, record);
        return bytes;
    }

    Fld* list_ = nullptr;
    Fld* field_ = nullptr;
};

// The offsets follow from the layout: 16 bytes of rectangle, 50 boxes of 16 bytes up to 816, a
// 2-byte count, 50 exclusions from 818 to 1618, another count, then number, column and the
// attributes at 1624.
TEST_F(TemplateFieldTest, StoredFormByteByByte) {
    addBoxes(2);
    TemplateField record{};
    ASSERT_EQ(fldToTemplateField(field_, &record), kSuccess);
    const Bytes b = stored(record);
    ASSERT_EQ(b.size(), kTemplateFieldFormSize);
    EXPECT_EQ(i32At(b, 0), 11);
    EXPECT_EQ(i32At(b, 4), 22);
    EXPECT_EQ(i32At(b, 8), 333);
    EXPECT_EQ(i32At(b, 12), 444);
    EXPECT_EQ(i32At(b, 16 + 16 + 8), 3);  // right of the second character box
    EXPECT_EQ(i32At(b, 16 + 32), 0);      // third slot unused
    EXPECT_EQ(i16At(b, 816), 2);
    EXPECT_EQ(i32At(b, 818 + 16), 1001);  // left of the second exclusion
    EXPECT_EQ(i16At(b, 1618), 2);
    EXPECT_EQ(i16At(b, 1620), 7);
    EXPECT_EQ(i16At(b, 1622), -1);
    // The attribute block: flag and fixed area 1, type repeated, detection cleared.
    constexpr std::size_t attr = 1624;
    EXPECT_EQ(b[attr + 0], 1);
    EXPECT_EQ(b[attr + 1], 1);
    EXPECT_EQ(b[attr + 2], kAreaTable);
    EXPECT_EQ(b[attr + 10], 0);
    EXPECT_EQ(i16At(b, attr + 11), 2003);
    EXPECT_EQ(b[attr + 18], kClassGroup);
    EXPECT_EQ(b[attr + 37], 1);
    EXPECT_EQ(i32At(b, attr + 44), 0);  // no pointer is stored
    EXPECT_EQ(i16At(b, attr + 56), 0x0102);
    // The last attribute checked above is two bytes at 1624 + 56, so it ends at 1682; from there
    // the form must hold nothing but zeros.
    for (std::size_t at = 1682; at < kTemplateFieldFormSize; ++at) {
        ASSERT_EQ(b[at], 0) << "byte " << at;
    }
}

TEST_F(TemplateFieldTest, AtMostFiftyBoxesAndRectangles) {
    addBoxes(60);
    TemplateField record{};
    ASSERT_EQ(fldToTemplateField(field_, &record), kSuccess);
    EXPECT_EQ(record.charBoxCount, 50);
    EXPECT_EQ(record.exclusionCount, 50);
    // Boxes beyond the limit are dropped from the end of the list: slot 49 holds k = 49, so the
    // first 50 of the 60 are kept.
    EXPECT_EQ(record.charBoxes[49].right, 3 * 49);
    EXPECT_EQ(record.exclusions[49].left, 1049);
    const Bytes b = stored(record);
    EXPECT_EQ(i16At(b, 816), 50);
    EXPECT_EQ(i32At(b, 16 + 49 * 16 + 12), 4 * 49);
    EXPECT_EQ(i16At(b, 1618), 50);
}

TEST_F(TemplateFieldTest, OnlyFixedCharacterAreasStoreBoxes) {
    addBoxes(3);
    field_->attr.fixedChars = 0;
    TemplateField record{};
    record.charBoxCount = 9;  // stale content is cleared
    record.charBoxes[1].left = 9;
    ASSERT_EQ(fldToTemplateField(field_, &record), kSuccess);
    EXPECT_EQ(record.charBoxCount, 0);
    EXPECT_EQ(record.charBoxes[1].left, 0);
    EXPECT_EQ(record.exclusionCount, 3);
    const Bytes b = stored(record);
    for (std::size_t at = 16; at < 818; ++at) ASSERT_EQ(b[at], 0) << "byte " << at;
}

// fixedChars is still 1 from SetUp, so the zero box count comes from the empty list and not from
// the attribute.
TEST_F(TemplateFieldTest, FieldWithoutListsStoresNoBoxes) {
    TemplateField record{};
    ASSERT_EQ(fldToTemplateField(field_, &record), kSuccess);
    EXPECT_EQ(record.charBoxCount, 0);
    EXPECT_EQ(record.exclusionCount, 0);
}

TEST_F(TemplateFieldTest, ReadBackGivesTheSameRecordAndShortInputFails) {
    addBoxes(4);
    TemplateField record{};
    fldToTemplateField(field_, &record);
    const Bytes b = stored(record);
    TemplateField back{};
    ByteReader in{std::span<const std::uint8_t>(b)};
    ASSERT_TRUE(readTemplateFieldForm(in, back));
    EXPECT_EQ(in.position(), kTemplateFieldFormSize);
    // Storing the record again compares everything the form holds, without touching struct padding
    // or the pointer, which has no stored value.
    EXPECT_EQ(stored(back), b);
    EXPECT_EQ(back.attr.userPatterns, nullptr);
    // One missing byte is enough to fail, even though that byte lies in the zero tail.
    ByteReader shortInput{std::span<const std::uint8_t>(b.data(), b.size() - 1)};
    EXPECT_FALSE(readTemplateFieldForm(shortInput, back));
}

}  // namespace
