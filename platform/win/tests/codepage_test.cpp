/*
 * Checks the conversions between code page 932 and UTF-8 on two layers: the win:: string helpers,
 * and the Win32-style calls that pass through UTF-16 and buffers of the caller. One table of
 * matching columns drives both layers in both directions. The other tests cover malformed input,
 * characters that CP932 cannot hold, buffer sizes, bad arguments and the lead-byte ranges. A
 * failing Win32-style call shows as a result of 0 with its reason in GetLastError, so the reason
 * has to be read before another call replaces it.
 */
#include <gtest/gtest.h>

#include <string>

#include "codepage.h"
#include "lasterror.h"

namespace {

// The two text columns are std::string so that size() gives the exact byte count for calls that
// take a length. A character that converts in one direction only cannot be a row, because both
// columns serve as input and as expected output.
struct RoundTrip {
    const char* name;
    std::string sjis;
    std::string utf8;
};

// Each row converts both ways to the other column.
const RoundTrip kRoundTrips[] = {
    {"ASCII", "Hello, 123!", "Hello, 123!"},
    {"kanji", "\x8A\xBF\x8E\x9A", "漢字"},
    {"kanji with 0x5C trail byte", "\x95\x5C\x83\x5C", "表ソ"},
    {"half-width kana", "\xB1\xB2\xB3\xDF", "ｱｲｳﾟ"},
    {"circled one (NEC row 13)", "\x87\x40", "①"},
    {"wave dash is the full-width tilde", "\x81\x60", "～"},
    {"full-width hyphen-minus", "\x81\x7C", "－"},
    {"full-width backslash", "\x81\x5F", "＼"},
    {"backslash and tilde stay ASCII", "\\~", "\\~"},
    {"IBM extension kanji", "\xFA\x40", "ⅰ"},
    {"mixed", "a\x82\xA0" "b\xB1" "c", "aあbｱc"},
    {"empty", "", ""},
};

TEST(Codepage, RoundTripsCP932) {
    for (const RoundTrip& row : kRoundTrips) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(win::sjisToUtf8(row.sjis), row.utf8);
        EXPECT_EQ(win::utf8ToSjis(row.utf8), row.sjis);
    }
}

TEST(Codepage, Win32FormRoundTripsThroughUtf16) {
    for (const RoundTrip& row : kRoundTrips) {
        SCOPED_TRACE(row.name);
        if (row.sjis.empty()) continue;  // a count of 0 is an error in Win32
        const int sjisSize = static_cast<int>(row.sjis.size());
        // Without a buffer the call returns the size needed: the four bytes of the kanji row give
        // 2 units. The converting call below must return the same number.
        const int units = MultiByteToWideChar(932, 0, row.sjis.data(), sjisSize, nullptr, 0);
        ASSERT_GT(units, 0);
        std::u16string wide(static_cast<size_t>(units), u'\0');
        ASSERT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, row.sjis.data(), sjisSize, wide.data(), units), units);
        // Eight spare units let a UTF-8 result that is too long show up as a text mismatch instead
        // of a buffer error. A failed call returns 0, which leaves an empty string and also fails
        // the comparison.
        std::u16string fromUtf8(static_cast<size_t>(units) + 8, u'\0');
        const int utf8Units = MultiByteToWideChar(CP_UTF8, 0, row.utf8.data(), static_cast<int>(row.utf8.size()),
                                                  fromUtf8.data(), units + 8);
        EXPECT_EQ(fromUtf8.substr(0, static_cast<size_t>(utf8Units)), wide);

        std::string back(row.sjis.size(), '\0');
        // Starts as TRUE so that the check for FALSE below proves that the call wrote it.
        BOOL usedDefault = TRUE;
        // CP_ACP has to act as 932 here, since the bytes are compared with the CP932 column.
        EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide.data(), units, back.data(), sjisSize, nullptr, &usedDefault),
                  sjisSize);
        EXPECT_EQ(back, row.sjis);
        EXPECT_FALSE(usedDefault);
    }
}

TEST(Codepage, BadInputBecomesReplacementWithoutReadingPastTheEnd) {
    // How much input one replacement uses up matters. After 0x82 the line break is no trail byte,
    // so only the lead byte is replaced and the break survives. 0x85 0x40 has the form of a pair,
    // so both bytes go and "z" follows a single U+FFFD.
    struct Row {
        const char* name;
        std::string sjis;
        std::string utf8;
    } rows[] = {
        {"lone lead byte at the end", "ab\x82", "ab\uFFFD"},
        {"only a lead byte", "\xE0", "\uFFFD"},
        {"lead byte before a line break keeps the break", "\x82\nx", "\uFFFD\nx"},
        {"unassigned double-byte code is one unit", "\x85\x40z", "\uFFFDz"},
        {"byte that is neither character nor lead", "\xA0\xFD", "\uFFFD\uFFFD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A heap copy without terminator lets the address sanitizer catch a
        // read past the end.
        const std::string exact(row.sjis);
        EXPECT_EQ(win::sjisToUtf8(std::string_view(exact.data(), exact.size())), row.utf8);
        // Win32 form: replaced by default, refused with MB_ERR_INVALID_CHARS.
        char16_t wide[16];
        EXPECT_GT(MultiByteToWideChar(932, 0, exact.data(), static_cast<int>(exact.size()), wide, 16), 0);
        // Clears the code left by earlier calls, so that the one read below comes from the strict
        // conversion.
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, exact.data(), static_cast<int>(exact.size()), wide, 16), 0);
        EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    }
}

TEST(Codepage, UnencodableCharactersBecomeTheDefaultCharacter) {
    // One "?" stands for one character, not one byte: the euro sign takes three bytes in UTF-8 and
    // still gives a single "?".
    EXPECT_EQ(win::utf8ToSjis("a€b한"), "a?b?");
    EXPECT_EQ(win::utf8ToSjis("x\xFF" "y"), "x?y");          // invalid UTF-8
    EXPECT_EQ(win::utf8ToSjis(win::sjisToUtf8("ab\x82")), "ab?");  // U+FFFD reads back as "?"

    const char16_t wide[] = u"é漢\U0001F600";  // é and the emoji are not in CP932
    char out[16] = {};
    BOOL usedDefault = FALSE;
    // The count of -1 includes the terminator, so n is 5: "*", two bytes for the kanji, "*" and
    // the zero. The emoji is two UTF-16 units but yields one "*".
    const int n = WideCharToMultiByte(932, 0, wide, -1, out, sizeof out, "*", &usedDefault);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), std::string("*\x8A\xBF*\0", 5));
    EXPECT_TRUE(usedDefault);

    // A lone surrogate becomes U+FFFD in UTF-8, or an error when asked.
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    // The count of 3 passed below covers no terminator, so the zero fill is what ends the string
    // for EXPECT_STREQ.
    char utf8[16] = {};
    // 5 is one byte for "a", three for U+FFFD and one for "b".
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 3, utf8, sizeof utf8, nullptr, nullptr), 5);
    EXPECT_STREQ(utf8, "a\uFFFDb");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, utf8, sizeof utf8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(Codepage, BufferSizesAsWin32) {
    const char* text = "\x8A\xBF\x8E\x9A!";  // 漢字!
    // -1 converts the terminator too and counts it.
    EXPECT_EQ(MultiByteToWideChar(932, 0, text, -1, nullptr, 0), 4);
    char16_t small[2];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(932, 0, text, -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    char16_t wide[4];
    EXPECT_EQ(MultiByteToWideChar(932, 0, text, -1, wide, 4), 4);
    EXPECT_EQ(std::u16string(wide, 4), std::u16string(u"漢字!\0", 4));

    // Two kanji of two bytes, "!" and the terminator make 6. The -1 relies on the terminator that
    // the conversion above stored in wide[3].
    EXPECT_EQ(WideCharToMultiByte(932, 0, wide, -1, nullptr, 0, nullptr, nullptr), 6);
    char narrow[3];
    EXPECT_EQ(WideCharToMultiByte(932, 0, wide, -1, narrow, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // Each row has one bad argument and leaves the buffer of four units large enough, so the size
    // cannot be the cause of the failure.
    struct Row {
        const char* name;
        UINT codePage;
        DWORD flags;
        int count;
        DWORD error;
    } rows[] = {
        {"unknown code page", 1252, 0, -1, ERROR_INVALID_PARAMETER},
        {"unknown flag", 932, 0x1000, -1, ERROR_INVALID_FLAGS},
        {"zero count", 932, 0, 0, ERROR_INVALID_PARAMETER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(row.codePage, row.flags, text, row.count, wide, 4), 0);
        EXPECT_EQ(GetLastError(), row.error);
    }
    SetLastError(0);
    // The three bytes are too few for this text as well, so the expected code also shows that the
    // default character is checked before the size.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, narrow, 3, "?", nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);  // no default character in UTF-8
}

TEST(Codepage, LeadBytes) {
    // The rows sit on both sides of each boundary: lead bytes run from 0x81 to 0x9F and from 0xE0
    // to 0xFC. The half-width kana between them are single bytes.
    struct Row {
        BYTE byte;
        bool lead;
    } rows[] = {{0x00, false}, {0x41, false}, {0x5C, false}, {0x80, false}, {0x81, true}, {0x9F, true},
                {0xA0, false}, {0xB1, false}, {0xDF, false}, {0xE0, true},  {0xFC, true}, {0xFD, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.byte);
        EXPECT_EQ(IsDBCSLeadByte(row.byte) != FALSE, row.lead);
    }
}

}  // namespace
