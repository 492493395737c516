// Saves of recognised pages as the user meets them: the files each format
// writes, read back by independent tools, and what a failed save leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "output/output_formats.h"
#include "output/tests/save_fixture.h"

namespace varnel::writers::testing {
namespace {

// VARNEL_SOURCE_DIR must be set before the tests run: what getenv returns goes straight into a
// std::string, which cannot be built from a null pointer.
std::string golden(const std::string& name) {
    return std::string(std::getenv("VARNEL_SOURCE_DIR")) + "/varnel/output/tests/golden/" + name;
}

TEST_F(SavedPagesTest, DelimitedFormatsMatchTheirGoldenFilesByteForByte) {
    addFixturePage("scan.tif");
    const struct {
        const char* name;
        int kind;
        const char* goldenFile;
    } rows[] = {
        {"CSV, one line per page", kKindCsvByPage, "fixture_page_by_page.csv"},
        {"CSV, a line per text line and table row", kKindCsvByBlock, "fixture_page_by_block.csv"},
        {"user-delimited with the default tab and line feeds: no quoting", kKindDelimited, "fixture_page_delimited.txt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The selection is built anew for each row, so that no row depends on what an earlier save
        // did to the list it was given.
        PageSelection list = allPages();
        const std::string path = out(row.goldenFile);
        // SaveByFormat returns 1 for a save that went through and 0 for one that failed. The
        // result alone does not prove that text was written: a blank page and a cancelled save
        // also give 1, which is why the tests read the files as well.
        ASSERT_EQ(commands.SaveByFormat(path, row.kind, list, false, 0), 1);
        EXPECT_EQ(readText(path), readText(golden(row.goldenFile)));
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SavedPagesTest, CsvReadByPythonKeepsQuotedCommasAndCellOrder) {
    addFixturePage("scan.tif");
    PageSelection list = allPages();
    const std::string path = out("page.csv");
    ASSERT_EQ(commands.SaveByFormat(path, kKindCsvByBlock, list, false, 0), 1);
    int status = 0;
    // The literal holds a real line break because Python accepts no for statement after a
    // semicolon. With newline="" the csv module sees the line ends as they were written. The path
    // reaches the shell unquoted, so the scratch folder's name must hold no spaces.
    const std::string rows = run("python3 -c 'import csv,sys\n"
                                 "for r in csv.reader(open(sys.argv[1], encoding=\"cp932\", newline=\"\")): print(r)' " +
                                     path,
                                 status);
    EXPECT_EQ(status, 0);
    // Each row is printed as a Python list. The comma in 1,5 must not split its cell, the doubled
    // quote must come back as one, and the empty last cell must still hold its place as ''.
    EXPECT_EQ(rows, "['ABC,D']\n['日本語']\n['x', 'y\"z']\n['1,5', '']\n");
}

TEST_F(SavedPagesTest, ShiftJisTextCarriesThePageTerminatorWithItsNumber) {
    addFixturePage("one.tif");
    addFixturePage("two.tif");
    host.settings.terminator.insert = true;
    PageSelection list = allPages();
    const std::string path = out("pages.txt");
    ASSERT_EQ(commands.SaveByFormat(path, kKindText, list, false, 0), 1);
    int status = 0;
    const std::string text = run("iconv -f CP932 -t UTF-8 " + path, status);
    // iconv exits with an error on bytes that are not valid in the source code page, so the status
    // also checks the encoding of the whole file.
    ASSERT_EQ(status, 0);
    EXPECT_NE(text.find("ABC,D\r\n日本語"), std::string::npos);
    EXPECT_NE(text.find("---------------------[End of Page 1]---------------------\r\n"), std::string::npos);
    EXPECT_NE(text.find("---------------------[End of Page 2]---------------------\r\n"), std::string::npos);
    // Writing both pages clears the modified state.
    // ABlankPageWritesNothingInUnicodeAndStaysUnsaved shows the opposite case, where a save
    // returns 1 and the document still counts as modified.
    EXPECT_FALSE(doc.IsModified()) << "every page was written";
}

TEST_F(SavedPagesTest, UnicodeTextStartsEveryPageWithAByteOrderMark) {
    addFixturePage("one.tif");
    addFixturePage("two.tif");
    PageSelection list = allPages();
    const std::string path = out("wide.txt");
    ASSERT_EQ(commands.SaveByFormat(path, kKindUnicodeText, list, false, 0), 1);
    const std::string bytes = readText(path);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    // The length is given because the text holds zero bytes; without it the string would end after
    // the first character. The six bytes are a carriage return and a line feed in little-endian
    // UTF-16, then the mark FF FE of the next page.
    const std::string pageEnd("\r\0\n\0\xFF\xFE", 6);
    EXPECT_NE(bytes.find(pageEnd), std::string::npos) << "the second page begins with its own mark";
    int status = 0;
    // iconv takes the byte order from the first mark. The mark of the second page is then decoded
    // as an ordinary character and does not disturb the search below.
    const std::string text = run("iconv -f UTF-16 -t UTF-8 " + path, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(text.find("日本語"), std::string::npos);
}

TEST_F(SavedPagesTest, CodesWithoutAWriterOfTheirOwnWritePlainText) {
    addFixturePage("scan.tif");
    PageSelection list = allPages();
    // This file is the reference for the loop, so it has to be written first and from the same
    // page.
    ASSERT_EQ(commands.SaveByFormat(out("plain.txt"), kKindText, list, false, 0), 1);
    for (int kind : {kKindInfoPath, kKindRtf97, kKindOcrXml}) {
        SCOPED_TRACE(kind);
        const std::string path = out("code" + std::to_string(kind));
        ASSERT_EQ(commands.SaveByFormat(path, kind, list, false, 0), 1);
        EXPECT_EQ(readText(path), readText(out("plain.txt")));
    }
}

TEST_F(SavedPagesTest, ABlankPageWritesNothingInUnicodeAndStaysUnsaved) {
    ResultBuilder r;
    r.line("   ", 120, 110, 30);
    r.areaEnd(1);
    Fld* list = fields.list();
    // Class 'd' is used in these tests for areas filled with lines of text, and 'f' for one filled
    // with cells. The number given to areaEnd is the area's place in this list, counted from 1.
    fields.add(list, 'd', 100, 100, 900, 200);
    addPageWithResult("blank.tif", r, list);
    PageSelection selection = allPages();
    const std::string path = out("blank.txt");
    // The save counts as done although the file is empty. Since no text of the page went out, the
    // document must stay modified, or the user could close it believing that the page was saved.
    ASSERT_EQ(commands.SaveByFormat(path, kKindUnicodeText, selection, false, 0), 1);
    EXPECT_EQ(readText(path), "");
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(SavedPagesTest, HtmlAndXhtmlPassXmllintAndTheirPicturesAreReadable) {
    addFixturePage("scan.tif");
    host.options.imageOutput = 1;  // figure zones as pictures
    const struct {
        const char* name;
        int kind;
        int layout;
        const char* check;
    } rows[] = {
        {"XHTML", kKindXhtml, 0, "xmllint --noout"},
        {"XHTML keeping the layout", kKindXhtml, 1, "xmllint --noout"},
        {"HTML", kKindHtml, 0, "xmllint --html --noout"},
        {"HTML keeping the layout", kKindHtml, 1, "xmllint --html --noout"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        host.options.rtfLayout = row.layout;
        PageSelection list = allPages();
        // Kind and layout both go into the name because the pictures are named after the page
        // file. With a shared name, a later row could find the picture of an earlier one and pass
        // without writing its own.
        const std::string name = std::string("result") + std::to_string(row.kind) + std::to_string(row.layout);
        const std::string path = out(name + ".htm");
        ASSERT_EQ(commands.SaveByFormat(path, row.kind, list, false, 0), 1);
        int status = 0;
        // xmllint reports on standard error, hence the redirection. Silence is demanded as well as
        // status 0, because a complaint does not have to change the exit status.
        const std::string complaints = run(std::string(row.check) + " " + path + " 2>&1", status);
        EXPECT_EQ(status, 0) << complaints;
        EXPECT_EQ(complaints, "");
        const std::string text = readText(path);
        EXPECT_NE(text.find(sjis("日本語")), std::string::npos);
        EXPECT_NE(text.find("<img src=\"./" + name + "001.jpg\""), std::string::npos);
        const std::string picture = out(name + "001.jpg");
        ASSERT_TRUE(std::filesystem::exists(picture));
        const std::string identified = run("identify " + picture, status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(identified.find("JPEG"), std::string::npos) << identified;
    }
}

TEST_F(SavedPagesTest, AFailedSaveLeavesTheEarlierFileWholeAndSaysWhy) {
    addFixturePage("scan.tif");
    const std::string path = out("kept.csv");
    // The earlier content is far longer than the limit of 8 set below, so a save that emptied the
    // target and wrote into it directly could not leave these 4096 bytes behind.
    const std::string earlier(4096, 'k');
    document::testing::writeBytes(path, document::Bytes(earlier.begin(), earlier.end()));
    for (int kind : {kKindCsvByBlock, kKindText, kKindXhtml}) {
        SCOPED_TRACE(kind);
        // Cleared for each kind, so that the message checked below comes from this save and not
        // from the one before.
        host.messages.clear();
        PageSelection list = allPages();
        {
            document::testing::FileSizeLimit fullDisk(8);  // as a full disk: nothing more goes out
            EXPECT_EQ(commands.SaveByFormat(path, kind, list, false, 0), 0);
        }
        EXPECT_EQ(readText(path), earlier);
        ASSERT_FALSE(host.messages.empty());
        EXPECT_NE(host.messages.back().find(path), std::string::npos) << host.messages.back();
    }
    // No temporary file is left beside the target.
    int files = 0;
    // is_regular_file gives 0 or 1, so the sum counts the files. The one expected is kept.csv
    // itself, after three failed saves.
    for (const auto& entry : std::filesystem::directory_iterator(out(""))) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(SavedPagesTest, ASaveIntoAMissingFolderFailsAndNamesThePath) {
    addFixturePage("scan.tif");
    for (int kind : {kKindCsvByPage, kKindText, kKindHtml}) {
        SCOPED_TRACE(kind);
        host.messages.clear();
        PageSelection list = allPages();
        const std::string path = out("gone/result");
        EXPECT_EQ(commands.SaveByFormat(path, kind, list, false, 0), 0);
        // Exactly one message is expected here, whereas the save onto a full disk may give more
        // and has its last one checked.
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].find(path), std::string::npos) << host.messages[0];
    }
}

TEST_F(SavedPagesTest, ASaveIntoAReadOnlyFolderFailsAndKeepsTheEarlierFile) {
    // The superuser can write into the folder whatever its permissions say, so the save would
    // succeed and the test would prove nothing.
    if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind the superuser";
    addFixturePage("scan.tif");
    const std::string path = out("kept.txt");
    document::testing::writeBytes(path, document::Bytes{'o', 'l', 'd'});
    // The folder can still be listed and entered, but no file can be created or renamed in it. The
    // permissions of kept.txt itself are not changed, so a save that opened the target in place
    // would get through and destroy the old text.
    std::filesystem::permissions(out(""), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    PageSelection list = allPages();
    // EXPECT and not ASSERT: a failed ASSERT would return from the test before the next line and
    // leave the folder read-only, with contents that could not be deleted.
    EXPECT_EQ(commands.SaveByFormat(path, kKindText, list, false, 0), 0);
    std::filesystem::permissions(out(""), std::filesystem::perms::owner_all);
    EXPECT_EQ(readText(path), "old");
    EXPECT_FALSE(host.messages.empty());
}

// Kind 94 hands the chosen pages, each with its image's size, and the
// document information to the PDF printer; what the printer answers is
// said, and the target stays as it was unless printed.
TEST_F(SavedPagesTest, PdfPrinterSavePrintsTheChosenPagesOrSaysWhy) {
    addFixturePage("scan.tif");
    struct Row {
        const char* name;
        PdfPrinterResult answer;
        int result;
        const char* message;  // the start of the message said; null: none
    } const rows[] = {
        {"printed", PdfPrinterResult::kPrinted, 1, nullptr},
        {"no driver", PdfPrinterResult::kDriverMissing, 0, "pdfFactoryがインストールされていません。"},
        {"not writable", PdfPrinterResult::kCannotWrite, 0, "ファイルが作成できません。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = out("printed.pdf");
        document::testing::writeBytes(path, document::Bytes{'o', 'l', 'd'});
        // Messages and jobs are both emptied for each row, because the exact counts below must
        // cover this save alone.
        host.messages.clear();
        host.printJobs.clear();
        host.printerResult = row.answer;
        saves.title = "題名";
        saves.author = "著者";
        PageSelection list = allPages();
        EXPECT_EQ(commands.SaveByFormat(path, kKindPdfFactory, list, false, 0), row.result);
        ASSERT_EQ(host.printJobs.size(), 1u);
        const PdfPrinterJob& job = host.printJobs[0];
        EXPECT_EQ(job.path, path);
        ASSERT_EQ(job.pages.size(), 1u);
        EXPECT_EQ(job.pages[0].textPage, 1);
        EXPECT_EQ(job.pages[0].width, 1000);
        EXPECT_EQ(job.pages[0].height, 800);
        EXPECT_EQ(job.pages[0].resolution, 200);
        EXPECT_EQ(job.title, "題名");
        EXPECT_EQ(job.author, "著者");
        EXPECT_EQ(readText(path), "old") << "the printer writes the file; the save never touches it";
        if (row.message == nullptr) {
            EXPECT_TRUE(host.messages.empty());
        } else {
            ASSERT_EQ(host.messages.size(), 1u);
            // rfind with position 0 can match only at the start, so this asks whether the message
            // begins with the given text, whatever follows it.
            EXPECT_EQ(host.messages[0].rfind(row.message, 0), 0u) << host.messages[0];
        }
    }
    // The save's image output and ruled-lines options go with the job: the
    // figures' pictures and the table borders on its pages.
    host.printerResult = PdfPrinterResult::kPrinted;
    // The two options are set against each other, so that swapping them would be noticed: 0 and 1
    // must give no pictures but ruled lines, 2 and 0 pictures but no ruled lines.
    for (const auto& [imageOutput, ruledLines] : {std::pair{0, 1}, std::pair{2, 0}}) {
        SCOPED_TRACE(imageOutput);
        host.options.imageOutput = imageOutput;
        host.options.ruledLines = ruledLines;
        host.printJobs.clear();
        PageSelection list = allPages();
        EXPECT_EQ(commands.SaveByFormat(out("options.pdf"), kKindPdfFactory, list, false, 0), 1);
        ASSERT_EQ(host.printJobs.size(), 1u);
        EXPECT_EQ(host.printJobs[0].withPictures, imageOutput > 0);
        EXPECT_EQ(host.printJobs[0].withRuledLines, ruledLines != 0);
    }
    // Nothing selected: no job, and the save says so.
    host.printJobs.clear();
    PageSelection none = allPages();
    // The entries stay in the list and lose only their mark, so this is a list with a page in it
    // of which nothing is chosen, not an empty list.
    for (PageSelectItem& item : none) item.selected = 0;
    EXPECT_EQ(commands.SaveByFormat(out("none.pdf"), kKindPdfFactory, none, false, 0), 0);
    EXPECT_TRUE(host.printJobs.empty());
}

TEST_F(SavedPagesTest, UnbuiltFormatsAreRefusedAndNeverOffered) {
    addFixturePage("scan.tif");
    PageSelection list = allPages();
    for (int kind : UnbuiltSaveFormats()) {
        SCOPED_TRACE(kind);
        const std::string path = out("refused" + std::to_string(kind));
        EXPECT_EQ(commands.SaveByFormat(path, kind, list, false, 0), 0);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // The order counts, since vectors are compared element by element. For 0 there are 20 codes;
    // for 2 the codes 1, 3, 4, 8, 7, 9 and 10 drop out, and the remaining 13 keep their order.
    EXPECT_EQ(OfferedSaveFormats(0),
              (std::vector<int>{1, 14, 92, 101, 2, 3, 4, 8, 5, 11, 15, 6, 102, 7, 9, 12, 103, 10, 104, 106}));
    EXPECT_EQ(OfferedSaveFormats(2), (std::vector<int>{14, 92, 101, 2, 5, 11, 15, 6, 102, 12, 103, 104, 106}));
    // ScriptedHost plays the user: chooseSavePath returns false while chosenPath is empty, so the
    // path has to be set before SaveResultAs is called.
    host.chosenPath = out("chosen.csv");
    host.chosenKind = kKindCsvByPage;
    EXPECT_EQ(commands.SaveResultAs("", ""), 1);
    ASSERT_EQ(host.offered.size(), 20u);
    EXPECT_EQ(host.offered[0].name, "テキスト");
    EXPECT_EQ(readText(host.chosenPath), readText(golden("fixture_page_by_page.csv")));
}

// The save dialog opens with the remembered area's first line as the
// name; without the area name, or with an area that cannot name a file (a
// figure, or none of that number, which switches the area name off), with
// the page's image name.
TEST_F(SavedPagesTest, TheRememberedAreaProposesTheFileName) {
    addFixturePage("scan.tif");
    const struct {
        int useAreaName, area;
        const char* proposed;
        int areaNameAfter;
    } cases[] = {{1, 1, "ABC,D", 1}, {1, 3, "scan", 0}, {1, 9, "scan", 0}, {0, 1, "scan", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        // The options are set again for each case because the save stores them back in the host:
        // after the second case the area name is off, and the third would otherwise start from
        // there.
        host.options.useAreaName = c.useAreaName;
        host.options.areaNameIndex = c.area;
        host.chosenPath = out("named.txt");
        host.chosenKind = kKindText;
        // From the second case on named.txt already exists. No answers are scripted, so
        // ScriptedHost would answer yes to a question about it.
        EXPECT_EQ(commands.SaveResultAs("", ""), 1);
        EXPECT_EQ(host.proposedName, c.proposed);
        EXPECT_EQ(host.options.useAreaName, c.areaNameAfter);
    }
}

// The names the dialog offers from the page's areas: the first line in its
// own script, without ruby, up to a tab, with the characters a file name
// cannot hold dropped, cut at 150 characters or where UTF-8 would pass 240
// bytes.
TEST_F(SavedPagesTest, AnAreasFirstLineNamesTheFileInItsOwnScript) {
    constexpr std::int16_t kSimplifiedChinese = 2001, kKorean = 2003;
    std::string kanji, letters(200, 'a');
    for (int i = 0; i < 200; ++i) kanji += "長";
    Fld* list = fields.list();
    for (int i = 0; i < 8; ++i) {
        Fld& area = fields.add(list, 'd', 100, 50 + 90 * i, 900, 120 + 90 * i);
        // The first two areas carry a language of their own, which must fit the code page of the
        // lines put into them below: CP936 for the first, CP949 for the second.
        if (i == 0) area.attr.language = kSimplifiedChinese;
        if (i == 1) area.attr.language = kKorean;
    }
    ResultBuilder r;
    r.lineIn("CP936", "发票二〇二四", 110, 60, 40);
    r.lineIn("CP936", "第二行", 110, 100, 40);
    r.areaEnd(1);
    r.lineIn("CP949", "청구서 2024", 110, 150, 40);
    r.areaEnd(2);
    r.lineIn("CP1252", "Crème brûlée à l'été", 110, 240, 30, true);
    r.areaEnd(3);
    // Nine kinds of characters are dropped here: colon, slash, angle brackets, backslash,
    // asterisk, question mark, double quote and bar. The space before them stays, so the expected
    // name is "請求書202401 " with a space at its end.
    r.line("請求書:2024/01 <\\*?\"|>", 110, 330, 20);
    r.areaEnd(4);
    r.line("せいきゅう", 110, 410, 10);
    // The ruby colour goes onto the last record of the line just added, so this must happen before
    // the next call appends more. The name then comes from the following line, less its question
    // mark.
    r.records.back().letterColor = kRubyLineBoundaryColor;
    r.line("請求書?", 110, 420, 30);
    r.line("x", 110, 450, 30);
    r.areaEnd(5);
    // Each of these characters takes three bytes in UTF-8, so the limit of 240 bytes cuts the name
    // at 80 characters, well before the limit of 150. The plain letters of the next area take one
    // byte each and meet the limit of 150 first.
    r.line(kanji, 0, 510, 4);
    r.areaEnd(6);
    r.line(letters, 0, 600, 4);
    r.areaEnd(7);
    // Built record by record because the tab is a control record between two characters. The line
    // boundary after them is therefore added by hand too.
    r.character("a", {110, 690, 138, 720});
    r.control(kTextTab);
    r.character("b", {140, 690, 168, 720});
    r.control(kTextLineBoundary);
    r.areaEnd(8);
    addPageWithResult("names.tif", r, list);
    std::vector<SaveAsRequest::AreaName> offered;
    host.chosenPath = out("named.txt");
    host.chosenKind = kKindText;
    // The names are copied out while the dialog is being answered, since the request is at hand
    // only during that call.
    host.answerDialog = [&offered](SaveAsRequest& request) { offered = request.areaNames; };
    ASSERT_EQ(commands.SaveResultAs("", ""), 1);
    std::string kanjiName;
    for (int i = 0; i < 80; ++i) kanjiName += "長";  // 80 x 3 bytes = 240
    const struct {
        const char* what;
        std::string name;
    } rows[] = {
        {"Chinese, first line only", "发票二〇二四"},
        {"Korean with a space", "청구서 2024"},
        {"accented Western letters", "Crème brûlée à l'été"},
        {"characters no file name holds", "請求書202401 "},
        {"ruby left out", "請求書"},
        {"wide characters cut by their UTF-8 length", kanjiName},
        {"letters cut at 150 characters", std::string(150, 'a')},
        {"a tab ends the name", "a"},
    };
    // Must hold before the loop, which uses one index for both lists and would read past the end
    // of rows if more names were offered.
    ASSERT_EQ(offered.size(), std::size(rows));
    for (std::size_t i = 0; i < offered.size(); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(offered[i].number, static_cast<int>(i) + 1);
        EXPECT_EQ(offered[i].text, rows[i].name);
    }
}

// With the image names chosen in the dialog, each selected page goes into
// a file of its own in the chosen folder, named after its image.
TEST_F(SavedPagesTest, TheDialogsImageNamesSaveOneFilePerPage) {
    for (const char* name : {"first.tif", "second.tif"}) addFixturePage(name);
    std::filesystem::create_directories(out(""));
    host.chosenPath = out("ignored.txt");
    host.chosenKind = kKindText;
    // The change is made in the options of the request, as a user would make it in the dialog; the
    // last check shows that it comes back into the host's options.
    host.answerDialog = [](SaveAsRequest& request) { request.options.useImageName = 1; };
    EXPECT_EQ(commands.SaveResultAs("", ""), 1);
    // Of the chosen path only the folder counts in this mode, and no file of the chosen name may
    // appear.
    EXPECT_FALSE(std::filesystem::exists(out("ignored.txt")));
    for (const char* name : {"first.txt", "second.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(readText(out(name)).find("ABC,D"), std::string::npos);
    }
    EXPECT_EQ(host.options.useImageName, 1) << "kept for the next save";
}

TEST_F(SavedPagesTest, NumberedSavesKeepTheNumberOfASkippedPage) {
    for (const char* name : {"a.tif", "b.tif", "c.tif"}) {
        const int id = addFixturePage(name);
        pages.SetPageNewResultMark(id, 1);
    }
    const std::string second = out("photo_002.txt");
    document::testing::writeBytes(second, document::Bytes{'k', 'e', 'e', 'p'});
    // One answer is enough: photo_001.txt and photo_003.txt do not exist yet, so a single question
    // is expected. The third page must still be written as 003 and not move up to the number that
    // was refused.
    host.answers = {Answer::kNo};  // do not overwrite photo_002.txt
    EXPECT_EQ(commands.SaveNewResultsNumbered(out(""), "photo", kKindText), 1);
    EXPECT_TRUE(std::filesystem::exists(out("photo_001.txt")));
    EXPECT_EQ(readText(second), "keep");
    EXPECT_TRUE(std::filesystem::exists(out("photo_003.txt")));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "photo_002.txt は既に存在します。\n上書きしますか？");
}

TEST_F(SavedPagesTest, PerImageSavesAskBeforeOverwritingAndKeepTheSelection) {
    addFixturePage("/scans/same.tif");
    addFixturePage("/other/same.tif");  // a second page whose image has the same name
    PageSelection list = allPages();
    const struct {
        const char* name;
        std::vector<Answer> answers;
        std::size_t questions;
    } rows[] = {
        {"yes overwrites the first page's file", {Answer::kYes}, 1},
        {"no skips a page, cancel ends the walk", {Answer::kNo, Answer::kCancel}, 2},
    };
    // In the first row the first page creates same.csv unasked and the second page asks about it,
    // which makes one question. In the second row the file is there from the start, so both pages
    // ask: the first is skipped and the second cancels. Both walks return 1.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        host.answers.assign(row.answers.begin(), row.answers.end());
        // The same list serves both rows. The second page is selected again here, so that a
        // selection lost in one row does not change the number of questions in the next.
        list[1].selected = 1;
        // The host keeps its questions over both rows, so each row counts the increase. This also
        // leaves the very first question in place for the check after the loop.
        const std::size_t asked = host.questions.size();
        EXPECT_EQ(commands.SaveEachPageByImageName(out(""), kKindCsvByPage, list, false), 1);
        EXPECT_EQ(host.questions.size() - asked, row.questions);
        EXPECT_TRUE(std::filesystem::exists(out("same.csv")));
        EXPECT_EQ(list[0].selected, 1);
        EXPECT_EQ(list[1].selected, 1) << "the selection is put back";
    }
    EXPECT_EQ(host.questions.front(), "same.csv は既に存在します。\n上書きしますか？");
}

TEST_F(SavedPagesTest, PageImageBackgroundIsWrittenWithItsTextPaintedOut) {
    addFixturePage("scan.tif");
    host.options.imageOutput = 2;
    host.options.rtfLayout = 1;
    PageSelection list = allPages();
    const std::string path = out("background.htm");
    ASSERT_EQ(commands.SaveByFormat(path, kKindXhtml, list, false, 0), 1);
    const std::string text = readText(path);
    // The 1000 x 800 pixel page is shown at 0.6 of its size, which gives 600 x 480. The picture of
    // 981 x 781 pixels becomes 588.6 x 468.6, with the fractions dropped.
    EXPECT_NE(text.find("<div style=\"position:relative;width:600px;height:480px;\">\r\n"
                        "<span style=\"position:absolute;left:0.0000%;top:0.0000%;width:600px;height:480px;\">\r\n"
                        "<img src=\"./background001.jpg\" width=\"588\" height=\"468\""),
              std::string::npos)
        << text;
    int status = 0;
    const std::string identified = run("identify -format '%m %wx%h' " + out("background001.jpg"), status);
    EXPECT_EQ(status, 0);
    // Leaving out the margin keeps pixels 10 to 990 across and 10 to 790 down, both ends included,
    // hence 981 x 781 and not 980 x 780.
    EXPECT_EQ(identified, "JPEG 981x781");
}

// On coloured paper the recognised characters of a text area and of a
// table cell are painted out in the paper's colour, never as white boxes,
// and no ink is left where they were; the JPEG is read back by PIL.
TEST_F(SavedPagesTest, PageImageBackgroundPaintsCharactersOutInThePapersColour) {
    constexpr std::uint32_t kPaper = 0xFFE080, kInk = 0x202020;
    constexpr int kSize = 30;
    // Each character's box as ResultBuilder places it, and its ink inside.
    const TextRect boxes[] = {{120, 110, 148, 140}, {150, 110, 178, 140}, {150, 330, 178, 360}};
    // The ink is 4 pixels smaller on each side, so the box from 120,110 to 148,140 holds ink from
    // 124,114 to 144,136. Its centre, where the colour is read later, therefore lies on ink until
    // it is painted out.
    const auto inked = [](const TextRect& b) { return TextRect{b.left + 4, b.top + 4, b.right - 4, b.bottom - 4}; };
    const document::PackedDib page = colourPage({{{0, 0, 1000, 800}, kPaper},
                                                 {inked(boxes[0]), kInk},
                                                 {inked(boxes[1]), kInk},
                                                 {inked(boxes[2]), kInk}});
    Fld* list = fields.list();
    fields.add(list, 'd', 100, 100, 900, 200);
    Fld& table = fields.add(list, 'f', 100, 300, 900, 400);
    // One cell fills the whole table: 100 + 800 and 300 + 100 give the table's right and bottom
    // edges. Row and column 1 are repeated in the areaEnd call that closes the cell's text.
    fields.cell(table, 1, 1, 100, 300, 800, 100);
    ResultBuilder r;
    r.line("AB", 120, 110, kSize);
    r.areaEnd(1);
    r.line("x", 150, 330, kSize);
    r.areaEnd(2, 1, 1);
    addPageWithResult("yellow.tif", r, list, &page);
    host.options.imageOutput = 2;
    for (const int layout : {0, 1}) {
        for (const int kind : {kKindHtml, kKindXhtml}) {
            SCOPED_TRACE(std::to_string(kind) + (layout ? " layout" : " plain"));
            host.options.rtfLayout = layout;
            const std::string name = "paper" + std::to_string(kind) + std::to_string(layout);
            PageSelection selection = allPages();
            ASSERT_EQ(commands.SaveByFormat(out(name + ".htm"), kind, selection, false, 0), 1);
            // The picture leaves out a 10-pixel margin of the page, at the page's resolution.
            std::string points;
            // For the first box this gives (120 + 148) / 2 - 10 = 124 and (110 + 140) / 2 - 10 =
            // 115, so the point passed on is "124,115".
            for (const TextRect& b : boxes)
                points += " " + std::to_string((b.left + b.right) / 2 - 10) + "," + std::to_string((b.top + b.bottom) / 2 - 10);
            int status = 0;
            // The script prints one rrggbb value for each point, in the order of the boxes. It
            // stands in double quotes for the shell and so uses single quotes inside. Errors join
            // the output, so that a failed status shows the Python message.
            const std::string read = run("/usr/bin/python3 -c \"import sys\nfrom PIL import Image\n"
                                         "p=Image.open(sys.argv[1]).convert('RGB')\n"
                                         "print(' '.join('%02x%02x%02x' % p.getpixel(tuple(map(int, a.split(','))))"
                                         " for a in sys.argv[2:]))\" " + out(name + "001.jpg") + points + " 2>&1",
                                         status);
            ASSERT_EQ(status, 0) << read;
            std::istringstream colours(read);
            for (const TextRect& b : boxes) {
                std::string hex;
                colours >> hex;
                const std::uint32_t rgb = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
                // Each channel within the JPEG's error of the paper's.
                constexpr int kJpegError = 24;
                // The shifts pick red, green and blue, FF, E0 and 80 for the paper. A white box
                // would be off by 127 in blue, and ink left behind by 223 in red, so both lie far
                // outside the allowed 24.
                for (const int shift : {16, 8, 0})
                    EXPECT_LE(std::abs(static_cast<int>(rgb >> shift & 0xFF) - static_cast<int>(kPaper >> shift & 0xFF)),
                              kJpegError)
                        << hex << " at the box from " << b.left << "," << b.top;
            }
        }
    }
}

TEST_F(SavedPagesTest, CancelledSaveLeavesTheDestinationUntouched) {
    addFixturePage("one.tif");
    addFixturePage("two.tif");
    const std::string path = out("cancel.csv");
    document::testing::writeBytes(path, document::Bytes{'o', 'l', 'd'});
    // With 0 the very first poll already reports a cancel, since the count is raised before it is
    // compared. The default of -1 switches this off.
    host.progressBox.cancelAfterPolls = 0;
    PageSelection list = allPages();
    // A cancel is not a failure and returns 1, so here the old content is the proof that nothing
    // was written.
    EXPECT_EQ(commands.SaveByFormat(path, kKindCsvByBlock, list, true, 0), 1);
    EXPECT_EQ(readText(path), "old");
}

TEST_F(SavedPagesTest, TablesOnlyWithoutATableFails) {
    ResultBuilder r;
    r.line("AB", 120, 110, 30);
    r.areaEnd(1);
    Fld* list = fields.list();
    fields.add(list, 'd', 100, 100, 900, 200);
    addPageWithResult("text.tif", r, list);
    host.options.tablesOnly = 1;
    PageSelection selection = allPages();
    for (const auto& [kind, name] : {std::pair{kKindCsvByPage, "tables.csv"}, {kKindExcel, "tables.xls"},
                                     {kKindExcelXml, "tables.xlsx"}}) {
        SCOPED_TRACE(name);
        const std::string path = out(name);
        EXPECT_EQ(commands.SaveByFormat(path, kind, selection, false, 0), 0);
        EXPECT_FALSE(std::filesystem::exists(path));
        ASSERT_FALSE(host.messages.empty());
        // Messages pile up over the rows, but each ends with the path of its own save, so one left
        // from an earlier row could not pass here.
        EXPECT_EQ(host.messages.back(), "認識結果に表領域が１つもありませんでした。\n\nファイル名 : " + path);
    }
}

TEST_F(SavedPagesTest, AppendingAddsToTheTextFileOverItsEndMark) {
    addFixturePage("scan.tif");
    const std::string path = out("append.txt");
    // The byte 26 at the end is the end mark that the appended text has to replace.
    document::testing::writeBytes(path, document::Bytes{'o', 'l', 'd', 26});
    host.chosenPath = path;
    host.chosenKind = kKindText;
    commands.append = true;
    EXPECT_EQ(commands.SaveResultAs("", ""), 1);
    const std::string text = readText(path);
    // The new text starts right where the mark stood: three old characters and the five of the
    // page's first line make the eight compared. A mark left in place would show up as the fourth.
    EXPECT_EQ(text.substr(0, 8), "oldABC,D");
}

}  // namespace
}  // namespace varnel::writers::testing
