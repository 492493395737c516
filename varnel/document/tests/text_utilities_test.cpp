/*
 * Checks the free functions that treat recognised text as a sequence of TextChar records:
 * conversion to and from byte strings and UTF-16, counting, searching, character classes, font
 * heights and charsets. Font lookup and subsetting follow. Small builders make the records by
 * hand, so a result can be traced to a record's index. Characters are mixed with tabs, line feeds,
 * line marks, block marks and the end mark, and much of what is tested is which of these a
 * function writes, skips or stops at. The font tests need IPAGothic and fc-scan on the machine.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "document/tests/document_fixture.h"
#include "document/fonts.h"
#include "document/page_results.h"
#include "document/text_records.h"
#include "fld_attr.h"  // for kLanguageEnglish, kLanguageJapanese

namespace varnel::document {
namespace {

// The cast keeps a char such as 0xE9 at its byte value where char is signed. The default rectangle
// index of 1 makes the record a character with a box.
TextChar ch(char c, std::int16_t rect = 1) {
    TextChar r{};
    r.codeByte = static_cast<std::uint8_t>(c);
    r.rectIndex = rect;
    return r;
}

// Splits a code such as 0x82A0 into lead byte 0x82 and code byte 0xA0.
TextChar wide(std::uint16_t code, std::int16_t rect = 1) {
    TextChar r{};
    r.leadByte = static_cast<std::uint8_t>(code >> 8);
    r.codeByte = static_cast<std::uint8_t>(code);
    r.rectIndex = rect;
    return r;
}

// The rectangle index stays 0 unless the caller sets it afterwards, as the tests with table cells
// do.
TextChar control(std::uint8_t code, std::int16_t areaNo = 0, std::int32_t colour = 0) {
    TextChar r{};
    r.codeByte = code;
    r.areaNo = areaNo;
    r.letterColor = colour;
    return r;
}

// A block mark of an area outside a table (high bit in the column byte).
TextChar areaEnd(std::int16_t areaNo) {
    TextChar r = control(kTextAreaEnd, areaNo);
    // 0x8000 does not fit a signed 16-bit value. The cast keeps the bits, which then read as
    // -32768.
    r.rectIndex = static_cast<std::int16_t>(0x8000);
    return r;
}

TEST(TextRecords, ConversionsOfMarksAndControls) {
    const std::vector<TextChar> abc = {ch('A'), ch('B'), control(kTextLineBoundary), ch('C'), control(kTextAreaEnd)};
    std::string out;
    EXPECT_EQ(CopyTextRecordsCrLf(abc, out), 3);
    EXPECT_EQ(out, "ABC");
    // Here the block mark ends the line with CR LF, but the returned 3 still counts the letters
    // alone. The line mark in the middle does not break the line.
    EXPECT_EQ(CopyTextBlocksAsLines(abc, out), 3);
    EXPECT_EQ(out, "ABC\r\n");
    const std::vector<TextChar> tabbed = {control(kTextTab), ch('X'), ch('Y'), control(kTextTab), ch('Z')};
    // The leading tab is skipped and the next one ends the text, which leaves records 1 and 2.
    CopyTextUpToBreak(tabbed, 0, 4, out);
    EXPECT_EQ(out, "XY");
    int first = 0, last = 4;
    ASSERT_TRUE(TextUpToBreakRange(tabbed, first, last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
    first = 3, last = 3;
    EXPECT_FALSE(TextUpToBreakRange(tabbed, first, last)) << "a tab alone";
    EXPECT_EQ(CopyTextRecordsTabsAsSpaces(tabbed, out), 5);
    EXPECT_EQ(out, " XY Z");
    const std::vector<TextChar> lines = {ch('a'), control(kTextLineFeed), ch('b'), control(kTextEnd), ch('c')};
    EXPECT_EQ(CopyTextRecordsAsBytes(lines, out), 5);
    // The literal is split because \x1ac would be read as one hex escape.
    EXPECT_EQ(out, std::string("a\nb\x1a" "c"));
    // The result counts a closing zero. A range whose last index lies before its first is empty
    // and gives 1; a, CR, LF and b give 4 + 1 = 5.
    EXPECT_EQ(CopyTextRecordRangeAsString(lines, 2, 1, out), 1);
    EXPECT_EQ(CopyTextRecordRangeAsString(lines, 0, 2, out), 5);
    // Records with a rectangle index of 0 or below are left out by this conversion, so the x and
    // the space vanish.
    const std::vector<TextChar> placed = {ch('x', -3), ch(' ', 0), wide(0x82A0), ch('y')};
    EXPECT_EQ(CopyTextBlocksAsLines(placed, out), 2);
    EXPECT_EQ(out, "\x82\xA0y");
    // The leading tab, the line mark and the line feed are passed over, and the block mark at
    // index 5 ends the copy before r.
    const std::vector<TextChar> blockStop = {control(kTextTab), ch('p'), control(kTextLineBoundary), control(kTextLineFeed),
                                             ch('q'), control(kTextAreaEnd), ch('r')};
    CopyTextUpToBlockMark(blockStop, 0, 6, out);
    EXPECT_EQ(out, "pq");
}

TEST(TextRecords, RecordsUpToAnIndexAsCrLfText) {
    // What a drag recognition hands on: records 0..n of the page's results.
    const std::vector<TextChar> records = {wide(0x8341), control(kTextLineFeed), ch('z'), areaEnd(1)};
    std::string out;
    // The line feed record becomes CR LF, and the closing block mark adds nothing.
    CopyTextRecordRangeAsString(records, 0, 3, out);
    EXPECT_EQ(out, "\x83\x41\r\nz");
}

TEST(TextRecords, MeasuringAndSearching) {
    EXPECT_EQ(CountTextChars("\x82\x60\r\nb"), 3);  // Ａ, CR LF, b
    const std::vector<TextChar> text = {wide(0x82A0), ch('a'), control(kTextLineBoundary), control(kTextLineFeed),
                                        ch('b'), control(kTextAreaEnd, 7), ch('c')};
    // The double-byte character takes 2 bytes and a, the line feed, b and c take 1 each; marks
    // take none. Offset 3 in the next check therefore passes the line mark at index 2 and lands on
    // the line feed.
    EXPECT_EQ(GetTextRecordsByteLength(text), 6);
    EXPECT_EQ(TextByteOffsetToRecordIndex(text, 3), 3);
    EXPECT_EQ(FindNextBlockMark(text, 0), 5);
    // The only line mark is at index 2, before the start of this search.
    EXPECT_EQ(FindNextLineMark(text, 3), -1);
    EXPECT_EQ(CountLineMarks(text), 1);
    EXPECT_EQ(CountTextLines(text, 6), 2);
    EXPECT_EQ(CountTextLines(text, -1), 1);
    EXPECT_EQ(CountLineChars(text, 6, 0), 2);
    std::vector<int> starts;
    EXPECT_EQ(GetLineStartPositions(text, 6, starts), 2);
    EXPECT_EQ(starts, (std::vector<int>{0, 4}));
    EXPECT_EQ(GetMaxAreaNumber(text), 7);
    const std::vector<TextRect> rects = {{0, 0, 0, 0}, {0, 10, 5, 30}, {0, 0, 5, 11}};
    std::vector<TextChar> measured = {ch('a', 1), ch('b', -2), ch('c', 0), control(kTextLineFeed), ch('d', 1)};
    // Heights are bottom minus top, 20 and 11, and average to 15 in whole numbers. The index -2
    // counts as rectangle 2, c has no box, and d belongs to the next line.
    EXPECT_EQ(GetAverageCharHeightOfLine(measured, 4, 0, rects), (20 + 11) / 2);
    EXPECT_EQ(GetAverageCharHeightOfLine({}, 4, 0, rects), -1);
}

TEST(TextRecords, LineOfATablesFirstCell) {
    TextChar firstCell = control(kTextAreaEnd);
    firstCell.rectIndex = 0x0101;
    const std::vector<TextChar> text = {ch('a'), control(kTextLineFeed), control(kTextLineBoundary), firstCell,
                                        control(kTextLineFeed), ch('b'), firstCell};
    EXPECT_EQ(FindLineOfBlock(text, 1), 1);  // only a line mark since the newline
    // The second mark, at index 6, has the letter b between it and the line feed before it. There
    // is no third mark, so the last lookup gives 0xFFFF.
    EXPECT_EQ(FindLineOfBlock(text, 2), 3);
    EXPECT_EQ(FindLineOfBlock(text, 3), 0xFFFF);
}

TEST(TextRecords, AreaRanges) {
    TextChar cell1 = control(kTextAreaEnd, 2), cell2 = control(kTextAreaEnd, 2);
    // The upper byte is the column, so these are cells in columns 1 and 2 of one table, sharing
    // area number 2.
    cell1.rectIndex = 0x0101;
    cell2.rectIndex = 0x0201;
    const std::vector<TextChar> text = {ch('a'), areaEnd(1), ch('b'), cell1, ch('c'), cell2, ch('d'), areaEnd(3)};
    struct Case {
        int area, found, first, last;
    };
    // A range starts after the previous area's mark and ends with the area's own. Area 2 covers
    // both cells, records 2 to 5, and an unknown area sets both ends to -1.
    for (const Case c : {Case{1, 1, 0, 1}, Case{2, 1, 2, 5}, Case{3, 1, 6, 7}, Case{9, 0, -1, -1}}) {
        SCOPED_TRACE(c.area);
        int first = 0, last = 0;
        EXPECT_EQ(FindAreaRecordRange(c.area, text, first, last), c.found);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

TEST(TextRecords, TextToRecordsAndUtf16) {
    std::vector<TextChar> records;
    // CR LF collapses into one line feed record, whereas a CR alone stays as code 13.
    EXPECT_EQ(TextToRecords("a\r\nb", records), 3);
    EXPECT_EQ(records[1].codeByte, kTextLineFeed);
    EXPECT_EQ(TextToRecords("\r", records), 1);
    EXPECT_EQ(records[0].codeByte, 13);
    // The byte order mark is dropped. Unlike in TextToRecords, CR and LF each become a line feed
    // record, so the count is 4 and not 3.
    EXPECT_EQ(WideToTextRecords(u"\uFEFFa\r\nb", records, 128), 4);
    EXPECT_EQ(records[1].codeByte, kTextLineFeed);
    EXPECT_EQ(records[2].codeByte, kTextLineFeed);
    // ① and ～ exist in CP932 only, not in plain Shift-JIS.
    ASSERT_EQ(WideToTextRecords(u"\u2460\uFF5E\u3042", records, 128), 3);
    EXPECT_EQ((std::array<int, 2>{records[0].leadByte, records[0].codeByte}), (std::array<int, 2>{0x87, 0x40}));
    EXPECT_EQ((std::array<int, 2>{records[1].leadByte, records[1].codeByte}), (std::array<int, 2>{0x81, 0x60}));
    std::u16string wideText;
    // The range includes its last index. 0x8160 has to come back as U+FF5E, where a plain
    // Shift-JIS table would give U+301C.
    EXPECT_EQ(ConvertTextRecordsToWide(records, 0, 2, wideText, 128, false, false), 3);
    EXPECT_EQ(wideText, u"\u2460\uFF5E\u3042");
    ASSERT_EQ(WideToTextRecords(u"\u0416", records, 204), 1);  // Cyrillic Ж in CP1251
    EXPECT_EQ(records[0].codeByte, 0xC6);
}

TEST(TextRecords, RecordsToUtf16Variants) {
    const std::vector<TextChar> text = {wide(0x82A0), control(kTextLineFeed), ch('\xE9', -1), control(kTextLineBoundary),
                                        ch('b'), control(kTextLineBoundary), control(kTextAreaEnd), ch('c'),
                                        control(kTextEnd), ch('d')};
    std::u16string out;
    // The end mark stops the conversion before d, although the range runs to 9. The last flag
    // turns a line mark into CR, and the line feed becomes CR LF, which makes 7 units.
    EXPECT_EQ(ConvertTextRecordsToWide(text, 0, 9, out, 128, false, true), 7);
    EXPECT_EQ(out, u"\u3042\r\n\u00E9\rbc");  // é from a Western engine; the mark before the block mark dropped
    // With the flags swapped, the line feed becomes a single CR and the line marks give nothing.
    ConvertTextRecordsToWide(text, 0, 9, out, 128, true, false);
    EXPECT_EQ(out, u"\u3042\r\u00E9bc");
    // Stops at the block mark, before c, and writes neither the line feed nor the line marks.
    EXPECT_EQ(ConvertBlockToWide(text, 0, 9, out, 128), 3);
    EXPECT_EQ(out, u"\u3042?b");  // no Western fallback here: 0xE9 alone is no CP932 character
}

// A run kept in no page is read in the code pages of its language: the
// Latin engines' single bytes (negative boxes) as the letters of its code
// page, never paired with the next byte into a Shift-JIS character ("\x93T"
// is 典 there); the double-byte characters in Japanese.
TEST(TextRecords, RunTextIsReadInTheCodePageOfItsLanguage) {
    // 0x93 and 0x94 are curly quotes in both Latin code pages. 0xE8 tells the two apart: è in the
    // Western one, č in the Central European one.
    const std::vector<TextChar> run = {ch('\x93', -1), ch('T', -2), ch('\xe8', -3), ch('\x94', -4),
                                       control(kTextLineFeed),  wide(0x82A0), areaEnd(1), control(kTextEnd)};
    struct Case {
        int language;
        std::u16string text;
    };
    for (const Case& c : {Case{kLanguageEnglish, u"\u201cT\u00e8\u201d\r\n\u3042"},
                          Case{kLanguageJapanese, u"\u201cT\u00e8\u201d\r\n\u3042"},
                          // A language of the Central European code page.
                          Case{1016, u"\u201cT\u010d\u201d\r\n\u3042"}}) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(RunTextWide(c.language, run, {}), c.text);
    }
}

TEST(TextRecords, LetterCaseAndPunctuation) {
    std::uint16_t code = 0;
    // Full-width small letters lie 0x21 above their capitals, against 0x20 in ASCII.
    EXPECT_EQ(ToggleLetterCase(wide(0x8287), code), 1);  // ｇ
    EXPECT_EQ(code, 0x8266);                             // Ｇ
    EXPECT_EQ(ToggleLetterCase(ch('Q'), code), 1);
    EXPECT_EQ(code, 'q');
    // Katakana has no case, so the result is 0, but code still receives the record's own code and
    // does not keep the q.
    EXPECT_EQ(ToggleLetterCase(wide(0x8341), code), 0);  // ア
    EXPECT_EQ(code, 0x8341);
    EXPECT_EQ(IsPunctuationMark(ch(',')), 1);
    EXPECT_EQ(IsPunctuationMark(wide(0x8142)), 1);  // 。
    EXPECT_EQ(IsPunctuationMark(ch('a')), 0);
    // Zero needs its own check because a strchr search through a list of marks would match the
    // list's closing zero.
    EXPECT_EQ(IsPunctuationMark(ch('\0')), 0);
}

TEST(TextRecords, CharacterClasses) {
    struct Case {
        const char* name;
        std::uint16_t code;
        // length is the number of bytes in the character and tells single-byte codes from
        // double-byte ones.
        int length, expected;
    };
    const Case cases[] = {
        {"digit", '7', 1, kClassDigit},         {"capital", 'Q', 1, kClassCapital},
        {"small", 'q', 1, kClassSmall},         {"half-width kana", 0xB1, 1, kClassCapital},
        {"space", ' ', 1, kClassControl},       {"symbol", '#', 1, kClassSymbol},
        {"kanji 一", 0x88EA, 2, kClassKanji},   {"hiragana あ", 0x82A0, 2, kClassHiragana},
        {"voiced が", 0x82AA, 2, kClassVoicedHiragana}, {"half-voiced ぱ", 0x82CF, 2, kClassHalfVoicedHiragana},
        {"small っ", 0x82C1, 2, kClassSmallHiragana},   {"small ァ", 0x8340, 2, kClassSmallKatakana},
        {"katakana ア", 0x8341, 2, kClassKatakana}, {"voiced ヴ", 0x8394, 2, kClassVoicedKatakana},
        {"small ヶ", 0x8396, 2, kClassSmallKatakana},   {"Greek capital", 0x839F, 2, kClassCapital},
        {"Greek small", 0x83BF, 2, kClassSmall},        {"Cyrillic capital", 0x8440, 2, kClassCapital},
        {"Cyrillic small", 0x8470, 2, kClassSmall},     {"full-width digit", 0x824F, 2, kClassDigit},
        {"full-width capital", 0x8260, 2, kClassCapital}, {"full-width small", 0x8281, 2, kClassSmall},
        {"symbol 、", 0x8141, 2, kClassSymbol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetCharClass(c.code, c.length), c.expected);
    }
}

TEST(TextRecords, FontHeightsFromCharacterBoxes) {
    struct Case {
        const char* name;
        TextChar record;
        TextRect rect;
        int written, height;
    };
    // Box edges are inclusive, so 0 to 19 makes 20 pixels. The same 20 gives 36 for a small x, 26
    // for a full-width W and 22 for a digit, because the kinds of character fill different shares
    // of the font height. The flat 一 goes by its width of 40, not its height of 3.
    const Case cases[] = {
        {"x in a box 20 high", ch('x'), {0, 0, 9, 19}, 1, 36},
        {"Ｗ 20 high", wide(0x8276), {0, 0, 19, 19}, 1, 26},
        {"一 40 wide 3 high", wide(0x88EA), {0, 0, 39, 2}, 1, 44},
        {"digit", ch('5'), {0, 0, 9, 19}, 1, 22},
        {"comma", ch(','), {0, 0, 4, 4}, 1, 0},
        {"hash writes nothing", ch('#'), {0, 0, 9, 9}, 0, 0},
        {"small っ", wide(0x82C1), {0, 0, 9, 9}, 1, 13},
        {"kanji", wide(0x8EA6), {0, 0, 29, 29}, 1, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both entries start at 0, so the comma and the hash differ only in the return value: 1
        // with a height of 0, against 0 for no result.
        std::int32_t out[2] = {0, 0};
        EXPECT_EQ(EstimateFontHeightFromCharBox(c.record, c.rect, out), c.written);
        EXPECT_EQ(out[0], c.height);
        EXPECT_EQ(out[1], c.height);
    }
}

TEST(TextRecords, CharsetsAndLocalesOfLanguages) {
    // These numbers are not Windows language ids, where 1036 is French. Here it leads to 162, the
    // Turkish charset.
    EXPECT_EQ(GetCharsetForLanguage(1036), 162);
    EXPECT_STREQ(SetCtypeLocaleForCharset(162), "turkish_turkey");
    EXPECT_EQ(GetCharsetForLanguage(0), 128);
    EXPECT_EQ(GetCharsetForLanguage(2003), 129);
    EXPECT_EQ(GetCharsetForLanguage(1001), 0);
    EXPECT_STREQ(SetCtypeLocaleForCharset(0), "english_us");
    EXPECT_STREQ(CodePageForCharset(128), "CP932");
}

// Characters that fc-scan reports a font covers.
int coveredCharacters(const std::string& path) {
    const std::string command = "fc-scan --format '%{charset}' '" + path + "'";
    // The unique_ptr closes the pipe on each return path and does not call pclose when popen gave
    // null.
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return -1;
    std::string ranges;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) ranges += buffer;
    // No output from fc-scan gives -1, so a failed scan is not taken for a font that covers
    // nothing.
    if (ranges.empty()) return -1;
    int count = 0;
    unsigned first = 0, last = 0;
    for (const char* p = ranges.c_str(); *p;) {
        int used = 0;
        // The range form is tried first. For 20-7e a9 it adds 0x7e - 0x20 + 1 = 95, and the single
        // code adds 1, making 96. %n stores how far the scan got and is not counted in the result
        // of sscanf.
        if (std::sscanf(p, "%x-%x%n", &first, &last, &used) == 2) count += static_cast<int>(last - first + 1);
        else if (std::sscanf(p, "%x%n", &first, &used) == 1) count += 1;
        else break;
        p += used;
        while (*p == ' ') ++p;
    }
    return count;
}

TEST(Fonts, InstalledFacesThroughFontconfig) {
    FontFaceInfo info;
    ASSERT_EQ(FindFontFace("IPAGothic", info), 1);
    EXPECT_TRUE(std::filesystem::exists(info.file));
    // fontconfig can offer a closest font for a name it does not have, so a part of a name must
    // not count as found.
    EXPECT_EQ(FindFontFace("IPAGoth", info), 0);
    EXPECT_EQ(FindFontFace("", info), 0);
    // This check is looser: the beginning of a name is enough, in either case of letters. An empty
    // name must still fail, although each name begins with it.
    EXPECT_EQ(IsFontInstalled("ipagoth"), 1);
    EXPECT_EQ(IsFontInstalled("No Such Face"), 0);
    EXPECT_EQ(IsFontInstalled(""), 0);
}

TEST(Fonts, SubsetOpensWithFcScanAndHasFewerGlyphs) {
    testing::ScratchFolder folder;
    FontFaceInfo info;
    ASSERT_EQ(FindFontFace("IPAGothic", info), 1);
    const std::string output = folder.file("subset.ttf");
    const std::uint32_t codes[] = {U'A', U'B', U'あ', U'漢'};
    ASSERT_EQ(CreateFontSubset(info.file, output, codes), kSubsetOk);
    // Both counts are taken before the failing calls below, which are given the same output path.
    const int source = coveredCharacters(info.file), subset = coveredCharacters(output);
    EXPECT_GT(source, 1000);
    // Four codes were asked for. A failed scan gives -1, which this check rejects and the upper
    // limit alone would let pass.
    EXPECT_GE(subset, 4);
    EXPECT_LT(subset, 20);
    EXPECT_EQ(CreateFontSubset(folder.file("missing.ttf"), output, codes), kSubsetCannotOpen);
    // A file that opens but holds no font gives a different code from a missing one. A missing
    // output folder shares the code of the missing source.
    testing::writeBytes(folder.file("junk.ttf"), Bytes(100, 0x42));
    EXPECT_EQ(CreateFontSubset(folder.file("junk.ttf"), output, codes), kSubsetNotProduced);
    EXPECT_EQ(CreateFontSubset(info.file, folder.file("no/such/folder/x.ttf"), codes), kSubsetCannotOpen);
}

}  // namespace
}  // namespace varnel::document
