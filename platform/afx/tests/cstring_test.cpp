#include <gtest/gtest.h>

#include "cstring.h"
#include "resources.h"

namespace {

// "表" is 0x95 0x5C in CP932: its trail byte is a backslash.
const char kTableBackslash[] = "\x95\x5C\\x";  // 表\x

TEST(CStringTest, SearchesStepOverTrailBytes)
{
    struct Row {
        const char* name;
        const char* text;
        char ch;
        int find;
        int reverseFind;
    };
    const Row rows[] = {
        {"ascii", "a\\b\\c", '\\', 1, 3},
        {"trail byte is not a backslash", kTableBackslash, '\\', 2, 2},
        {"trail byte alone", "\x95\x5C", '\\', -1, -1},
        {"missing", "abc", 'z', -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CString s(row.text);
        EXPECT_EQ(s.Find(row.ch), row.find);
        EXPECT_EQ(s.ReverseFind(row.ch), row.reverseFind);
    }
}

TEST(CStringTest, ReplaceAndCaseLeaveDoubleByteCharactersAlone)
{
    CString path(kTableBackslash);
    EXPECT_EQ(path.Replace('\\', '/'), 1);
    EXPECT_STREQ(path, "\x95\x5C/x");

    // "ア" in CP932 is 0x83 0x41 ('A' as trail byte); "ａ"-like trails stay too.
    CString mixed("\x83\x41" "ab\x82\x61");
    mixed.MakeLower();
    EXPECT_STREQ(mixed, "\x83\x41" "ab\x82\x61");
    mixed.MakeUpper();
    EXPECT_STREQ(mixed, "\x83\x41" "AB\x82\x61");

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
    EXPECT_STREQ(s.Right(-1), "");
    EXPECT_STREQ(s.Mid(4), "ef");
    EXPECT_STREQ(s.Mid(1, 3), "bcd");
    EXPECT_STREQ(s.Mid(10, 3), "");
    EXPECT_EQ(s.Find("cd"), 2);
    EXPECT_EQ(s.Find("cd", 3), -1);
}

TEST(CStringTest, FormatGrowsAsNeeded)
{
    CString s;
    const std::string longWord(500, 'x');
    s.Format("%d-%s", 42, longWord.c_str());
    EXPECT_EQ(s.GetLength(), 503);
    EXPECT_EQ(s.Left(3), CString("42-"));
}

TEST(CStringTest, BufferTakesTheLengthFromTheTerminator)
{
    CString s;
    char* buffer = s.GetBuffer(16);
    std::snprintf(buffer, 16, "abc");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_STREQ(s, "abc");
}

TEST(CStringTest, LoadStringGivesTheSystemCodePage)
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
    EXPECT_STREQ(s, "\x92\x86\x8E\x7E");  // 中止 in CP932; the first registration stays
    ASSERT_TRUE(s.LoadString(61002));
    EXPECT_STREQ(s, "Stop");
    EXPECT_FALSE(s.LoadString(61999));
    EXPECT_STREQ(s, "Stop");
}

}  // namespace
