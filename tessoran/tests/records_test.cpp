// The multilingual server's own parts: the language table, the page image
// file, and letters turned into records and laid out area by area.
#include <gtest/gtest.h>

#include <QImage>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "area_slots.h"
#include "language_table.h"
#include "letters.h"
#include "page_image.h"
#include "recognize.h"
#include "server_state.h"
#include "tessoran/tessoran.h"
#include "txb_fixture.h"

using namespace tessoran;

// Checks the layers below the exports one by one, on hand-made input with exact results: the
// language table, the engine's language choice, the BMP writer and the conversion of letters. In
// the conversion, areaSlots turns a field list into slots, convertLetters writes records and
// rectangles for them, and distributeTxbRecords copies the records to the output with area numbers
// and the marks of empty cells. The last tests go through the exports and so work on the one
// server state of the process; they put values back or set a folder of their own.
TEST(LanguageTable, CodesGiveEngineNumbersNamesAndPictures) {
    struct Row {
        std::int16_t code;
        int engineNumber;
        const char* name;
        const char* picture;
    };
    const Row rows[] = {
        {1002, 1, "ドイツ語", "txbGer"},
        {1041, 3, "フラマン語", "txbEuro"},  // Dutch model, not shown as Dutch
        {1006, 3, "オランダ語", "txbDut"},
        {1033, 21, "セルボクロアチア語", "txbEuro"},
        {1025, 21, "クロアチア語", "txbEuro"},
        {1055, 114, "南ソルビア語", "txbEuro"},
        {1056, 114, "北ソルビア語", "txbEuro"},
        {1100, kMultiEuropean, "欧文マルチ言語", "txbEuro"},
        {2003, 122, "ハングル", "txbEuro"},
        {99, 0, "", "txbEng"},  // not in the table: English without a name
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const LanguageEntry entry = languageOfCode(row.code);
        EXPECT_EQ(entry.engineNumber, row.engineNumber);
        EXPECT_STREQ(entry.name, row.name);
        // Takes the code as well as the engine number, because the number alone does not settle
        // the picture: 1041 and 1006 both have number 3, yet only 1006 shows "txbDut".
        EXPECT_STREQ(statusBitmapName(entry.engineNumber, row.code), row.picture);
    }
    // Number and index do not make a round trip here: number 45 gives index 12, while index 12
    // gives number 0.
    EXPECT_EQ(indexOfEngineNumber(45), 12);
    EXPECT_EQ(engineNumberOfIndex(11), 36);
    EXPECT_EQ(engineNumberOfIndex(kMultiEuropean), kMultiEuropean);
    EXPECT_EQ(engineNumberOfIndex(12), 0);
}

// What reads a language: the model of its engine number, installed when
// the engines find its file (here one planted where they look first).
TEST(LanguageTable, SupportNamesTheModelAndWhetherItIsInstalled) {
    // The process number keeps test programs that run at the same time out of each other's folder.
    const std::filesystem::path models = std::filesystem::temp_directory_path() / ("tessoran-support-models-" + std::to_string(getpid()));
    std::filesystem::create_directories(models);
    // The content is no model at all, so the row for "isl" passes only if support is judged by the
    // file being there.
    std::ofstream(models / "isl.traineddata") << "planted";
    const char* before = std::getenv("TESSDATA_PREFIX");
    // Copied because setenv may invalidate the pointer getenv returned. Afterwards before serves
    // only to tell whether the variable was set.
    const std::string kept = before != nullptr ? before : "";
    setenv("TESSDATA_PREFIX", models.c_str(), 1);
    // Asks the machine at run time, so the rows that use it hold whether or not the language's
    // package is installed.
    const auto inDebian = [](const char* model) {
        return std::filesystem::exists(std::filesystem::path("/usr/share/tesseract-ocr/5/tessdata") /
                                       (std::string(model) + ".traineddata"));
    };
    struct Row {
        std::int16_t code;
        const char* name;
        const char* model;  // null: no model reads the language
        bool installed;
    };
    const Row rows[] = {
        {1013, "アイスランド語", "isl", true},
        {1005, "イタリア語", "ita", inDebian("ita")},
        {2001, "簡体字", "chi_sim", inDebian("chi_sim")},
        {1053, "英語（ニュージーランド）", "eng", inDebian("eng")},
        {1014, "アイマラ語", nullptr, false},
        {99, "", nullptr, false},  // not in the table
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const LanguageSupport support = supportOfCode(row.code);
        EXPECT_STREQ(support.name, row.name);
        if (row.model == nullptr)
            EXPECT_EQ(support.model, nullptr);
        else
            EXPECT_STREQ(support.model, row.model);
        EXPECT_EQ(support.installed, row.installed);
    }
    // A variable that was unset is removed again, not set to an empty string, which is a different
    // state for a program that tests for null.
    if (before != nullptr)
        setenv("TESSDATA_PREFIX", kept.c_str(), 1);
    else
        unsetenv("TESSDATA_PREFIX");
    std::filesystem::remove_all(models);
}

TEST(EngineLanguages, NumbersOutsideTheEngineTableAreRefused) {
    struct Row {
        int number;
        std::int32_t flags;
        int result;
    };
    // Being inside the table is not enough: 40 passes the range check and is still refused for
    // want of a model. With the European choice, a flag word of 0 falls back to English and is not
    // an error.
    const Row rows[] = {
        {124, 0, -1},             // one past the last flag
        {-1, 0, -1},              // negative, and not the European choice
        {-200, 0, -1},
        {kMultiEuropean, 0, 0},   // English
        {kMultiEuropean, 2 | 4, 0},  // German and French
        {1, 0, 0},
        {40, 0, -1},              // in the table, but the engine has no model for it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(setEngineLanguages(row.number, row.flags), row.result);
    }
}

TEST(PageImage, IsWrittenAsABottomUpOneBitBmp) {
    // 100 pixels: source rows of 14 bytes, file rows of 16.
    EXPECT_EQ(sourceRowBytes(100), 14);
    EXPECT_EQ(fileRowBytes(100), 16);
    constexpr int kWidth = 100, kHeight = 3;
    std::vector<std::uint8_t> bits(14 * kHeight, 0);
    // The highest bit of a byte is its leftmost pixel.
    bits[0] = 0x80;           // top-left pixel black
    // Byte 12 of a row covers pixels 96 to 103, so pixel 99 is the fourth bit from the left, 0x80
    // >> 3 = 0x10.
    bits[2 * 14 + 12] = 0x10; // bottom row, pixel 99 black
    const std::string path = scratchFolder("bmp") + "/page.bmp";
    ASSERT_TRUE(writePageBmp(path, bits.data(), kWidth, kHeight, 300));
    // 62 bytes stand before the pixels: 14 of file header, 40 of info header and two palette
    // entries of 4. With three rows of 16 the file has 110.
    EXPECT_EQ(std::filesystem::file_size(path), 16u * kHeight + 62);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the page is the user's";
    QImage image(QString::fromStdString(path));  // an independent reader
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), kWidth);
    // BMP stores pixels per metre, and the integer division has to match the writer's: 3000000 /
    // 254 gives 11811.
    EXPECT_EQ(image.dotsPerMeterX(), 300 * 10000 / 254);
    // The two black pixels lie in opposite corners, so rows written in the wrong order would fail
    // here. Their white neighbours catch a shift by one bit or inverted colours.
    EXPECT_EQ(qGray(image.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(image.pixel(1, 0)), 255);
    EXPECT_EQ(qGray(image.pixel(99, 2)), 0);
    EXPECT_EQ(qGray(image.pixel(98, 2)), 255);
    EXPECT_EQ(bits[0], 0x80) << "the caller's bits stay as they were";
}

namespace {

// Builds an engine letter with a fixed size of 10 by 20 pixels; the indentation test counts on
// that size.
LETTER letter(char16_t code, int left, int top, std::uint16_t flags = 0, std::uint16_t spaces = 0,
              std::uint8_t uncertainty = 0, std::uint16_t zone = 0) {
    LETTER l{};
    l.left = static_cast<std::int16_t>(left);
    l.top = static_cast<std::int16_t>(top);
    l.width = 10;
    l.height = 20;
    l.code = code;
    l.flags = flags;
    l.spacesBefore = spaces;
    l.uncertainty = uncertainty;
    // Index of the letter's area among the slots given to convertLetters, counted from 0.
    l.zone = zone;
    return l;
}

// Letters of one line in one text field, converted.
struct Converted {
    FieldList list;
    std::vector<TextChar> records = std::vector<TextChar>(200);
    std::vector<TextRect> rects = std::vector<TextRect>(200);
    // Read and written by the conversion: the highest rectangle index in use. With 0 the first
    // letter takes rectangle 1.
    std::int16_t highest = 0;
    int count = 0;

    // The defaults fill the buffers exactly: 200 records, and 199 as the last valid rectangle
    // index. A test may pass less to reach a limit, but not more, or the conversion could write
    // past the vectors.
    int convert(const std::vector<LETTER>& letters, ConversionOptions options, int freeRecords = 200,
                int lastRect = 199) {
        // The node before the list's head is the last field, and its order serves as the number of
        // fields. The fields must therefore be added before convert is called.
        const std::vector<AreaSlot> areas = areaSlots(list.first(), static_cast<int>(list.head()->prev->order));
        count = convertLetters(letters.data(), static_cast<int>(letters.size()), areas,
                               {records.data(), freeRecords, rects.data(), &highest, lastRect}, options);
        return count;
    }
    // Decodes only the records of the latest convert call; the rest of the buffer is still blank.
    std::u32string text() const { return recordText(records.data(), count, "CP1252"); }
    int countOf(std::uint8_t code) const {
        int n = 0;
        for (int i = 0; i < count; ++i) n += records[i].leadByte == 0 && records[i].codeByte == code;
        return n;
    }
};

}  // namespace

TEST(Letters, DoubtfulMarksFollowTheThreshold) {
    struct Row {
        std::int16_t threshold;
        std::uint8_t uncertainty;
        std::uint8_t mark;
    };
    // A threshold of 0 turns the marks off even for an uncertainty of 200. Otherwise equality is
    // enough: at 16 the value 16 is marked and 15 is not. A threshold of 500 lies above what eight
    // bits can hold, so it marks nothing.
    const Row rows[] = {{0, 200, 0}, {16, 16, 1}, {16, 15, 0}, {16, 0, 0}, {500, 255, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.threshold << " " << int(row.uncertainty));
        Converted c;
        c.list.addField(0, 0, 400, 40);
        ConversionOptions options;
        options.confidence = row.threshold;
        ASSERT_GT(c.convert({letter(u'a', 0, 0, LETTER_LINE_END | LETTER_ZONE_END, 0, row.uncertainty)}, options), 0);
        EXPECT_EQ(c.records[0].codeByte, 'a');
        EXPECT_EQ(c.records[0].markByte, row.mark);
        // The first letter gets rectangle 1, stored negated.
        EXPECT_EQ(c.records[0].rectIndex, -1);
    }
}

TEST(Letters, SpacesHyphensAndLineEnds) {
    // "ab   c-" then "de": three reported spaces make one space record; the
    // hyphen that ends the line goes in block mode with hyphen joining, and
    // no space follows it.
    const std::vector<LETTER> letters = {
        letter(u'a', 0, 0), letter(u'b', 10, 0), letter(u'c', 60, 0, 0, 3), letter(u'-', 70, 0, LETTER_LINE_END),
        letter(u'd', 0, 30), letter(u'e', 10, 30, LETTER_PARAGRAPH_END | LETTER_LINE_END | LETTER_ZONE_END)};
    struct Row {
        const char* name;
        std::uint8_t lineFeedMode;
        bool hyphenJoining;
        std::u32string text;
    };
    // Only the first row drops the hyphen: it takes block mode and joining together, and either
    // one alone keeps it.
    const Row rows[] = {
        {"block mode, joining", 0, true, U"ab c\nde\n"},
        {"every line, joining", 1, true, U"ab c-\nde\n"},
        {"block mode, no joining", 0, false, U"ab c-\nde\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Converted c;
        c.list.addField(0, 0, 400, 60).attr.lineFeedMode = row.lineFeedMode;
        ConversionOptions options;
        options.hyphenJoining = row.hyphenJoining;
        c.convert(letters, options);
        EXPECT_EQ(c.text(), row.text);
        // Line boundaries are marks apart from line feeds, so their number does not change with
        // the mode.
        EXPECT_EQ(c.countOf(kTextLineBoundary), 2) << "a line boundary after each line";
        EXPECT_EQ(c.countOf(kTextAreaEnd), 1);
        // Six letters give 6, so the space record after "b" has taken no rectangle.
        EXPECT_EQ(c.highest, 6) << "every letter keeps its rectangle, a dropped hyphen too";
    }
}

TEST(Letters, RecordsAndRectanglesStopAtTheirLimits) {
    std::vector<LETTER> letters;
    for (int i = 0; i < 50; ++i) letters.push_back(letter(u'x', i * 10, 0));
    // Only the last letter ends the line and the zone, so in the cases below the limit is reached
    // before an end mark is due.
    letters.back().flags = LETTER_LINE_END | LETTER_ZONE_END;
    {
        Converted c;
        c.list.addField(0, 0, 600, 40);
        EXPECT_EQ(c.convert(letters, {}, 11), 10) << "records stop one short of the free count";
    }
    {
        Converted c;
        c.list.addField(0, 0, 600, 40);
        // With 100 rectangles already in use and 108 as the last index, 101 to 108 remain, which
        // is room for eight letters. The count of 8 also shows that a letter without a rectangle
        // gets no record and that no marks follow.
        c.highest = 100;
        EXPECT_EQ(c.convert(letters, {}, 200, 108), 8) << "rectangles are bounded as well";
        EXPECT_EQ(c.highest, 108);
    }
}

TEST(Letters, IndentationBecomesSpacesInUserAreas) {
    Converted c;
    c.list.addField(0, 0, 400, 40);
    // A line starting 45 pixels into the field with 10-pixel letters... the
    // size is the larger of widths and heights: 20 pixels, so two spaces.
    c.convert({letter(u'a', 45, 0), letter(u'b', 55, 0, LETTER_LINE_END | LETTER_PARAGRAPH_END | LETTER_ZONE_END)}, {});
    // Whole letter sizes are counted and the rest is dropped: 45 / 20 is 2. Dividing by the width
    // of 10 would give four spaces.
    EXPECT_EQ(c.text(), U"  ab\n");
    EXPECT_EQ(c.highest, 3) << "the indentation has a rectangle of its own";
}

TEST(Letters, CellsEndWithTabsAndTheLastOfARowWithALineFeed) {
    FieldList list;
    // Three cells in two columns leave the second row one cell short, so the last cell of the
    // table is also the first of its row.
    Fld& table = list.addTable(0, 0, 3, 2, 100, 40);  // (1,1) (1,2) (2,1)
    const std::vector<AreaSlot> areas = areaSlots(list.first(), 1);
    ASSERT_EQ(areas.size(), 3u);
    // Letters in the first and the last cell; the middle one stays empty.
    const std::vector<LETTER> letters = {letter(u'a', 5, 5, LETTER_LINE_END | LETTER_ZONE_END, 0, 0, 0),
                                         letter(u'c', 5, 45, LETTER_LINE_END | LETTER_ZONE_END, 0, 0, 2)};
    // Two record buffers, because distributing can add records for empty cells and so does not
    // work in place. The rectangles are shared by both steps.
    std::vector<TextChar> work(100), output(100);
    std::vector<TextRect> rects(100);
    std::int16_t highest = 0;
    ConversionOptions options;
    options.layoutMode = true;
    const int converted = convertLetters(letters.data(), 2, areas, {work.data(), 100, rects.data(), &highest, 99},
                                         options);
    std::int16_t areaCounter = 4;
    // Has to follow the conversion, whose record count it takes. It turns the counter's 4 into
    // area number 5 for the cells of this table.
    const int copied = distributeTxbRecords(output.data(), 100, work.data(), converted, areas, list.first(), 1,
                                            rects.data(), &areaCounter);
    EXPECT_EQ(areaCounter, 5) << "one area number for the whole table";
    // The letter "a" is followed by a tab, as its row goes on. The empty cell adds only the line
    // feed that ends the row, and "c" gets a line feed although its row has no second cell.
    EXPECT_EQ(recordText(output.data(), copied, "CP1252"), U"a\t\nc\n") << "the empty cell ends row 1";
    int areaEnds = 0;
    for (int i = 0; i < copied; ++i) {
        if (output[i].codeByte != kTextAreaEnd || output[i].leadByte != 0) continue;
        ++areaEnds;
        EXPECT_EQ(output[i].areaNo, 5);
    }
    EXPECT_EQ(areaEnds, 3) << "the empty cell gets its marks too";
    (void)table;
}

TEST(Exports, ValuesAndUnsupportedCalls) {
    EXPECT_EQ(getTXBVersion(), 350);
    EXPECT_EQ(ImgFileCovert(1, 2, 3), -1);
    EXPECT_EQ(WEP(0), 1);
    std::int32_t language = 2;
    std::int16_t mode = 3, endMode = 0, imageState = 1, confidence = 64;
    char file[260] = "x.trn";
    // With a null window no dialog opens and the values go straight into the server state, so the
    // test needs no display.
    EXPECT_EQ(setTXBParam(nullptr, &language, &mode, &endMode, &imageState, file, &confidence), 0);
    EXPECT_EQ(server().language, 2);
    EXPECT_EQ(server().imageState, 1);
    std::int16_t read = 0;
    getTXBConfVal(&read);
    EXPECT_EQ(read, 64);
    // Writes the same threshold that setTXBParam set, so the value read must change from 64 to 16.
    setTXBConfVal(16);
    getTXBConfVal(&read);
    EXPECT_EQ(read, 16);
    LOGFONTA font{};
    getTXBFont(&font);
    // The font a server starts with. This holds as long as no earlier test in the process has
    // called setTXBFont.
    EXPECT_EQ(font.lfHeight, 10);
    EXPECT_STREQ(font.lfFaceName, "system");
    // An assignment yields the variable itself, so its address can be passed at once. The numbers
    // go back to the 0 that a new server state has, since later tests share it.
    setTXBParam(nullptr, &(language = 0), &(mode = 0), &(endMode = 0), &(imageState = 0), file, &(confidence = 0));
}

TEST(Exports, RecognitionWithoutAPageImageFails) {
    // An engine error that is not one of the known results is a failure,
    // never a success without letters.
    Init_TXB_SRV(nullptr, 0, nullptr, 0, 0, "", scratchFolder("no_page").c_str());
    // A document is started but SetTXBImage is left out on purpose, and the folder is used by this
    // test alone, so there is no page image to find.
    Start_TXB_Doc(nullptr);
    FieldList list;
    list.addField(0, 0, 100, 40);
    Request request;
    std::int16_t areaCounter = 3;
    EXPECT_EQ(Recg_Fld_TXB(nullptr, list.first(), 1, request.handle(), &areaCounter, 1, 0), -1);
    EXPECT_EQ(request.recordsWritten(), 0);
    // A failed call must not use up area numbers, or the caller's next areas would be numbered
    // with a gap.
    EXPECT_EQ(areaCounter, 3);
    // The same missing page does no harm here: with a count of 0 the result is success, not the
    // failure above.
    EXPECT_EQ(Recg_Fld_TXB(nullptr, list.first(), 0, request.handle(), &areaCounter, 1, 0), 0)
        << "no fields: nothing to read";
    // Spanish has no installed data: the language cannot be set.
    EXPECT_EQ(Recg_Fld_TXB(nullptr, list.first(), 1, request.handle(), &areaCounter, 1004, 0), -1);
    EXPECT_EQ(request.recordsWritten(), 0);
    EXPECT_EQ(request.rectsWritten(), 0);
    End_TXB_Doc();
}
