/*
 * Pins down how CString treats UTF-8 text: offsets and lengths count bytes, while searching and
 * replacing match whole characters. The tests build a string, call one or two operations on it and
 * compare the result with literal bytes. Later tests cover formatting into a buffer that must
 * grow, writing straight into the string's own buffer and loading text by number from registered
 * tables.
 */
#include <gtest/gtest.h>

#include "cstring.h"
#include "resources.h"

namespace {

// "表" is E8 A1 A8 in UTF-8: none of its bytes may be taken for a character.
const char kTableBackslash[] = "表\\x";

TEST(CStringTest, SearchesStepOverWholeCharacters)
{
    // find and reverseFind are byte offsets, with -1 for no match.
    struct Row {
        const char* name;
        const char* text;
        char ch;
        int find;
        int reverseFind;
    };
    // 表 fills bytes 0 to 2, so the backslash after it is found at 3 from either end, while a byte
    // from inside 表 is no match.
    const Row rows[] = {
        {"ascii", "a\\b\\c", '\\', 1, 3},
        {"multibyte character is stepped over", kTableBackslash, '\\', 3, 3},
        {"lead byte inside a character", "表", '\xE8', -1, -1},
        {"continuation byte inside a character", "表表", '\xA8', -1, -1},
        {"stray continuation byte is a character", "a\xA8" "b", '\xA8', 1, 1},
        {"lead without its continuation is a character", "\xE8\\x", '\\', 1, 1},
        {"sequence cut off by the end", "x\xE8\xA1", '\xA1', 2, 2},
        {"missing", "abc", 'z', -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CString s(row.text);
        EXPECT_EQ(s.Find(row.ch), row.find);
        EXPECT_EQ(s.ReverseFind(row.ch), row.reverseFind);
    }
}

TEST(CStringTest, SubstringsMatchWholeCharactersOnly)
{
    const CString s("表表x");
    EXPECT_EQ(s.Find("表x"), 3);
    EXPECT_EQ(s.Find("\xA8\xE8"), -1);  // the end of one 表 and the start of the next
    EXPECT_EQ(s.Find("\xE8\xA1"), -1);  // the start of 表 without its end

    CString replaced(s);
    EXPECT_EQ(replaced.Replace("\xA1\xA8", "?"), 0);
    EXPECT_EQ(replaced.Replace("\xE8\xA1", "?"), 0);
    EXPECT_STREQ(replaced, "表表x");
    EXPECT_EQ(replaced.Replace("表", "票"), 2);
    EXPECT_STREQ(replaced, "票票x");
}

TEST(CStringTest, ReplaceAndCaseLeaveMultibyteCharactersAlone)
{
    CString path(kTableBackslash);
    EXPECT_EQ(path.Replace('\\', '/'), 1);
    EXPECT_STREQ(path, "表/x");

    // ASCII letters only: "ä" (C3 A4), "Ａ" and a stray Latin-1 "ä" byte stay.
    CString mixed("äAbＡ\xE4");
    mixed.MakeLower();
    EXPECT_STREQ(mixed, "äabＡ\xE4");
    mixed.MakeUpper();
    EXPECT_STREQ(mixed, "äABＡ\xE4");
    EXPECT_EQ(CString("ÄbC").CompareNoCase("Äbc"), 0);
    // Ä (C3 84) and ä (C3 A4) differ in a byte that case folding leaves alone.
    EXPECT_NE(CString("Ä").CompareNoCase("ä"), 0);

    CString words("one two one");
    EXPECT_EQ(words.Replace("one", "three"), 2);
    EXPECT_STREQ(words, "three two three");
}

TEST(CStringTest, PiecesClampToTheString)
{
    const CString s("abcdef");
    EXPECT_STREQ(s.Left(2), "ab");
    EXPECT_STREQ(s.Left(99), "abcdef");
    EXPECT_STREQ(s.Right(2), "ef");
    // A negative count gives an empty string, and so does a start past the end in Mid.
    EXPECT_STREQ(s.Right(-1), "");
    EXPECT_STREQ(s.Mid(4), "ef");
    EXPECT_STREQ(s.Mid(1, 3), "bcd");
    EXPECT_STREQ(s.Mid(10, 3), "");
    EXPECT_EQ(s.Find("cd"), 2);
    // The match starts at 2, before the start offset of 3.
    EXPECT_EQ(s.Find("cd", 3), -1);
}

TEST(CStringTest, FormatGrowsAsNeeded)
{
    CString s;
    const std::string longWord(500, 'x');
    s.Format("%d-%s", 42, longWord.c_str());
    // Two digits, the hyphen and 500 letters.
    EXPECT_EQ(s.GetLength(), 503);
    EXPECT_EQ(s.Left(3), CString("42-"));
}

TEST(CStringTest, BufferTakesTheLengthFromTheTerminator)
{
    CString s;
    char* buffer = s.GetBuffer(16);
    std::snprintf(buffer, 16, "abc");
    // Writing through the pointer does not tell the string its new length; ReleaseBuffer measures
    // up to the terminator, here 3 of the 16 bytes.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_STREQ(s, "abc");
}

TEST(CStringTest, LoadStringGivesTheUtf8Text)
{
    static const AFX_STRING_ENTRY table[] = {
        {61001, "中止"},
        {61002, "Stop"},
    };
    AfxRegisterStringTable(table);
    static const AFX_STRING_ENTRY later[] = {{61001, "replaced"}};
    AfxRegisterStringTable(later);

    CString s("unchanged");
    ASSERT_TRUE(s.LoadString(61001));
    EXPECT_STREQ(s, "中止");  // unchanged; the first registration stays
    ASSERT_TRUE(s.LoadString(61002));
    EXPECT_STREQ(s, "Stop");
    // An unknown id returns FALSE and leaves the earlier text in place.
    EXPECT_FALSE(s.LoadString(61999));
    EXPECT_STREQ(s, "Stop");
}

}  // namespace
