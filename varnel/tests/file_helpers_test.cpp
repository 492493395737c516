/*
 * Checks the helpers for file names, file kinds, display text, messages, deletion, TIFF strips,
 * Shift-JIS text, page lists and rectangles. The naming helpers rewrite a caller's buffer in
 * place, so the tests hand them one of known capacity from buffer() and compare both the return
 * code and the text left behind. Tests that touch the disk start from testing::freshFolder. Two
 * pieces of state outlive a single call: the file name counter, which runs on from call to call,
 * and the message box hook, which a test must remove again.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/file_helpers.h"
#include "base/messages.h"
#include "msgbox.h"
#include "tests/test_environment.h"

#include <QString>

namespace varnel {

namespace {

// The temporary stream is closed at the end of the statement, so the file is on disk with its one
// byte when the function returns. A failure to create it is not reported here.
void touch(const std::string& path) { std::ofstream(path) << "x"; }

// Returns a string whose size() is the capacity handed to the helper, with text at its start and
// zero bytes behind it. size must be at least text.size() + 1, because the copy includes the
// terminator. Read the result through c_str(): comparing the string itself would take in the
// padding.
std::string buffer(const std::string& text, size_t size = MAX_PATH) {
    std::string value(size, '\0');
    std::memcpy(value.data(), text.c_str(), text.size() + 1);
    return value;
}

TEST(FileNames, UniqueNamesSkipWhatExists) {
    const std::string folder = testing::freshFolder("unique");
    // The files in existing are created first, and the first of them is also the name asked for.
    // An empty list asks for a.txt in an empty folder.
    struct Row {
        const char* name;
        std::vector<std::string> existing;
        const char* expected;
    };
    const Row rows[] = {
        {"free name stays", {}, "a.txt"},
        {"taken name gets (2)", {"a.txt"}, "a(2).txt"},
        {"(2) taken as well gets (3)", {"a.txt", "a(2).txt"}, "a(3).txt"},
        {"a name without extension", {"scan"}, "scan(2)"},
        {"a Japanese name", {"ページ.tif"}, "ページ(2).tif"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the row before created. The path taken ahead of the loop stays usable
        // because the same folder name is asked for again.
        testing::freshFolder("unique");
        for (const std::string& name : row.existing) touch(folder + "/" + name);
        const std::string first = row.existing.empty() ? "a.txt" : row.existing.front();
        std::string path = buffer(folder + "/" + first);
        // The result is 1 whether the name was free or had to be changed; the text alone tells
        // which.
        EXPECT_EQ(MakeUniqueFileName(path.data(), path.size()), 1);
        EXPECT_STREQ(path.c_str(), (folder + "/" + row.expected).c_str());
    }
}

TEST(FileNames, UniqueNameThatWouldNotFitIsRefused) {
    const std::string folder = testing::freshFolder("unique_long");
    touch(folder + "/a.txt");
    const std::string original = folder + "/a.txt";
    // The capacity covers the name, its terminator and one spare byte, while "(2)" needs three
    // more. A helper that checked only the terminator would write past the end.
    std::string path = buffer(original, original.size() + 2);  // no room for "(2)"
    EXPECT_EQ(MakeUniqueFileName(path.data(), path.size()), 0);
    EXPECT_STREQ(path.c_str(), original.c_str());
}

// The number belongs to the counter, not to the name: true starts again at 1, false takes the next
// number even for another file. The steps therefore depend on their order, and a call added in
// between would shift the numbers expected after it.
TEST(FileNames, CounterRestartsAndStopsAtItsLimit) {
    std::string path = buffer("/w/name.txt");
    ASSERT_EQ(AppendFileNameCounter(path.data(), path.size(), true), 1);
    EXPECT_STREQ(path.c_str(), "/w/name_1.txt");
    path = buffer("/w/other.tif");
    ASSERT_EQ(AppendFileNameCounter(path.data(), path.size(), false), 1);
    EXPECT_STREQ(path.c_str(), "/w/other_2.tif") << "the counter goes on whatever the name";

    // Numbers 1 and 2 are used up above, so the loop begins at 3 and its last pass takes
    // kMaxFileNameNumber. The buffer is refilled on each pass because the helper has changed it.
    for (unsigned n = 3; n <= kMaxFileNameNumber; ++n) {
        path = buffer("/w/p.tif");
        ASSERT_EQ(AppendFileNameCounter(path.data(), path.size(), false), 1);
    }
    EXPECT_STREQ(path.c_str(), ("/w/p_" + std::to_string(kMaxFileNameNumber) + ".tif").c_str());
    // Past 65,534 the counter stops cleanly instead of wrapping into names already given.
    path = buffer("/w/p.tif");
    EXPECT_EQ(AppendFileNameCounter(path.data(), path.size(), false), 0);
    EXPECT_STREQ(path.c_str(), "/w/p.tif");
    path = buffer("/w/p.tif");
    EXPECT_EQ(AppendFileNameCounter(path.data(), path.size(), true), 1) << "a restart makes it usable again";
    EXPECT_STREQ(path.c_str(), "/w/p_1.tif");
}

TEST(FileNames, NumberedNames) {
    // The extension is given without its dot here, and the number is padded to three digits: 7
    // becomes 007, while 1234 keeps its four.
    struct Row {
        const char* path;
        const char* extension;
        int number;
        const char* expected;
    };
    const Row rows[] = {
        {"/w/page.bmp", "tif", 7, "/w/page007.tif"},
        {"/w/a.b.c", "tif", 12, "/w/a012.tif"},  // the first dot of the file name counts
        {"/w.d/page", "png", 3, "/w.d/page003.png"},  // a dot in a folder does not
        {"/w/p.tif", "tif", 1234, "/w/p1234.tif"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        std::string path = buffer(row.path);
        EXPECT_EQ(MakeNumberedFileName(path.data(), path.size(), row.extension, row.number), 1);
        EXPECT_STREQ(path.c_str(), row.expected);
    }
    // The eleven characters and the terminator fill the twelve bytes exactly. "/w/page007.tiff"
    // would need sixteen, so the call must fail and leave the text as it was.
    std::string tight = buffer("/w/page.bmp", 12);
    EXPECT_EQ(MakeNumberedFileName(tight.data(), tight.size(), "tiff", 7), 0) << "a result that does not fit";
    EXPECT_STREQ(tight.c_str(), "/w/page.bmp");
}

TEST(FileNames, ExtensionsAndParts) {
    std::string path = buffer("/w/scan.page.bmp");
    // Unlike the numbered names, this helper takes the extension with its dot and replaces from
    // the last dot of the name, which keeps ".page".
    EXPECT_EQ(ChangeFileExtension(path.data(), path.size(), ".tif"), 1);
    EXPECT_STREQ(path.c_str(), "/w/scan.page.tif");
    // "/w/a.tiff" takes nine characters and a terminator, two bytes more than the eight given.
    std::string tight = buffer("/w/a.b", 8);
    EXPECT_EQ(ChangeFileExtension(tight.data(), tight.size(), ".tiff"), 0);
    EXPECT_STREQ(tight.c_str(), "/w/a.b");

    struct Row {
        int kind;
        const char* expected;
    };
    // Kind 2 keeps the trailing slash and kind 4 the dot, so the parts join without separators: 3
    // and 4 give 5, 2 and 3 give 6. Kinds 1 and 7 give an empty string for this path.
    const Row rows[] = {{1, ""}, {2, "/w/x/"}, {3, "ページ"}, {4, ".tif"}, {5, "ページ.tif"}, {6, "/w/x/ページ"}, {7, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(GetPathPart("/w/x/ページ.tif", row.kind), row.expected);
    }
    EXPECT_STREQ(FindFileNamePart("/w/x/ページ.tif"), "ページ.tif");
    EXPECT_STREQ(FindFileNamePart("plain"), "plain");
    // Takes off the folder and the last extension, nothing more: ".gz" goes, ".tar" and the
    // leading dot stay. No capacity is passed, since the result is no longer than the input.
    std::string base = buffer("/w/.hidden.tar.gz");
    GetFileBaseName(base.data());
    EXPECT_STREQ(base.c_str(), ".hidden.tar");
}

TEST(FileKinds, ByExtension) {
    struct Row {
        const char* name;
        int kind;
    };
    // Letter case does not matter, and several extensions may share one kind. An unknown extension
    // and an empty name both give kInputUnknown.
    const Row rows[] = {
        {"a.tif", kInputTiff}, {"a.TIFF", kInputTiff}, {"a.bmp", kInputBmp}, {"a.jpeg", kInputJpeg},
        {"a.JPE", kInputJpeg}, {"a.png", kInputPng}, {"a.pdf", kInputPdf}, {"a.vlp", kInputWorkFile},
        {"a.VLN", kInputWorkFile}, {"a.xdw", kInputDocuWorks}, {"a.pcx", kInputPcx}, {"a.DCX", kInputPcx}, {"a.zip", kInputUnknown}, {"", kInputUnknown},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GetFileKindByExtension(row.name), row.kind);
    }
}

TEST(FileKinds, ImageExtensions) {
    const std::pair<int, const char*> images[] = {{1, ".bmp"}, {10, ".pdf"}, {11, ".jpg"}, {12, ".png"}, {30, ".xdw"}, {2, ".tif"}};
    for (const auto& [type, expected] : images) {
        char extension[6];
        GetImageExtension(type, extension, sizeof extension);
        EXPECT_STREQ(extension, expected);
    }
}

TEST(DisplayText, EllipsisNeverSplitsACharacter) {
    struct Row {
        const char* name;
        const char* text;
        size_t size;
        const char* expected;
    };
    // A size counts the terminator. With 16 bytes, 8 + 3 + 4 characters use all 15 available. With
    // 20, the Japanese row uses 9 + 3 + 6 = 18 of 19, as another character would need three. With
    // 4, the result is empty although one character would fit.
    const Row rows[] = {
        {"fits whole", "short", 64, "short"},
        {"ASCII cut", "abcdefghijklmnopqrstuvwxyz", 16, "abcdefgh...wxyz"},
        // 3 bytes a character: the head stops before the character that would be cut.
        {"Japanese head and tail", "日本語の長いファイル名です", 20, "日本語...です"},
        {"tiny buffer", "日本語", 4, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Filled with a letter rather than zeros, so the helper has to write the terminator
        // itself, even when nothing fits.
        std::vector<char> out(row.size, 'Z');
        FitTextWithEllipsis(row.text, out.data(), out.size());
        EXPECT_STREQ(out.data(), row.expected);
        EXPECT_LT(std::strlen(out.data()), row.size);
    }
    // Every buffer size: the result is valid UTF-8 and never longer than the buffer.
    const std::string text = "変換したページ「第二章」の一覧とファイル名";
    // The last size is text.size() + 1, the first that holds the whole text and its terminator.
    for (size_t size = 1; size < text.size() + 2; ++size) {
        SCOPED_TRACE(size);
        std::vector<char> out(size);
        FitTextWithEllipsis(text.c_str(), out.data(), out.size());
        // Qt decodes broken UTF-8 to the replacement character, so a character cut in two shows up
        // here.
        const QString decoded = QString::fromUtf8(out.data());
        EXPECT_FALSE(decoded.contains(QChar::ReplacementCharacter));
        EXPECT_LT(std::strlen(out.data()), size);
    }
}

// A message naming a file shows the whole name, however long: a path cut
// short leaves the user guessing which file is meant.
TEST(Messages, FormattedMessageShowsTheWholeText) {
    // Static because the hook lambda captures nothing and so cannot reach an ordinary local
    // variable.
    static std::string shown;
    win::setMessageBoxHook([](const char*, const char* text, UINT) {
        shown = text;
        return true;
    });
    // 412 bytes, well past MAX_PATH, so a message built in a path-sized buffer would lose the file
    // name at the end.
    const std::string longPath = "/" + std::string(400, 'a') + "/原稿.tif";
    ShowFormattedMessage(nullptr, MB_OK, 59906 /* "画像ファイルを読み込めません。\n%s" */, longPath.c_str());
    EXPECT_EQ(shown, "画像ファイルを読み込めません。\n" + longPath);
    const std::string japanese = std::string(40, 'x') + "日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語";
    ShowFormattedMessage(nullptr, MB_OK, 59906, japanese.c_str());
    EXPECT_EQ(shown, "画像ファイルを読み込めません。\n" + japanese);
    // A marker that no message contains: it tells a hook that was not called from one called with
    // empty text.
    shown = "untouched";
    EXPECT_EQ(ShowConfirmMessage(nullptr, 4242), 0) << "a missing string shows nothing";
    EXPECT_EQ(shown, "untouched");
    // The hook would otherwise stay in place and swallow the messages of later tests.
    win::setMessageBoxHook(nullptr);
}

TEST(Files, ForceDeleteAndExistence) {
    const std::string folder = testing::freshFolder("delete");
    const std::string file = folder + "/read_only.txt";
    touch(file);
    // Takes write permission away from everyone; the delete has to succeed all the same.
    chmod(file.c_str(), 0444);
    EXPECT_TRUE(FileExists(file.c_str()));
    EXPECT_EQ(ForceDeleteFile(file.c_str()), 0);
    EXPECT_FALSE(FileExists(file.c_str()));
    EXPECT_EQ(ForceDeleteFile(file.c_str()), 0) << "nothing there is fine";
    EXPECT_EQ(ForceDeleteFile(folder.c_str()), -1) << "a folder is refused";
}

TEST(Files, TrashAndNetworkPaths) {
    const std::string folder = testing::freshFolder("trash");
    const std::string file = folder + "/old page.tif";
    touch(file);
    EXPECT_EQ(MoveToRecycleBin(file.c_str()), 0);
    EXPECT_FALSE(FileExists(file.c_str()));
    static std::string shown;
    // Set after the successful move, so the text recorded comes from the failing call below.
    win::setMessageBoxHook([](const char*, const char* text, UINT) {
        shown = text;
        return true;
    });
    EXPECT_EQ(MoveToRecycleBin((folder + "/missing.tif").c_str()), -1);
    win::setMessageBoxHook(nullptr);
    EXPECT_EQ(shown, folder + "/missing.tifをゴミ箱に移動できませんでした。");
    EXPECT_TRUE(IsNetworkPath("//server/share/page.tif"));
    EXPECT_FALSE(IsNetworkPath(folder.c_str()));
}

TEST(Files, TiffStripInfo) {
    const std::string folder = testing::freshFolder("tiff");
    // A little-endian TIFF with one directory: two strips at 100 and 200 of 30 and 12 bytes.
    std::vector<uint8_t> bytes = {'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0};
    // Appends one twelve-byte directory entry, low byte first: tag and type in two bytes each,
    // count and value in four. Two 32-bit numbers do not fit in the value field, so value is the
    // file offset of the array instead.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        for (uint32_t v : {uint32_t(tag), uint32_t(type)}) bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)});
        for (uint32_t v : {count, value}) bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    };
    // Tag 273 holds the strip offsets and 279 the strip byte counts, both of type 4, 32-bit. Their
    // arrays are placed at 40 and 48, so moving the data below means changing these values too.
    entry(273, 4, 2, 40);
    entry(279, 4, 2, 48);
    // The entries end at 34. The zeros up to 40 supply the next-directory offset, where zero means
    // there is none, and two bytes of padding.
    bytes.resize(40, 0);
    for (uint32_t v : {100u, 200u, 30u, 12u}) bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    const std::string little = folder + "/little.tif";
    std::ofstream(little, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    uint32_t offset = 0, count = 0;
    EXPECT_EQ(GetTiffStripInfo(little.c_str(), &offset, &count), 1);
    EXPECT_EQ(offset, 100u);
    // The offset is that of the first strip, while the count is the sum over the strips, 30 + 12.
    EXPECT_EQ(count, 42u);

    // Changes the byte order mark alone; the numbers behind it stay little-endian.
    bytes[0] = bytes[1] = 'M';
    const std::string big = folder + "/big.tif";
    std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(GetTiffStripInfo(big.c_str(), &offset, &count), 0);
    const std::string cut = folder + "/cut.tif";
    bytes[0] = bytes[1] = 'I';
    // Twelve bytes hold the header, the entry count and just the tag of the first entry.
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 12);
    EXPECT_EQ(GetTiffStripInfo(cut.c_str(), &offset, &count), 0) << "a truncated directory";
    // It was 100 after the first call, so a failing call must have cleared it.
    EXPECT_EQ(offset, 0u);
}

TEST(SjisText, CellsAndUpperCase) {
    // "aＡb\r" + an incomplete lead byte at the end.
    const char text[] = "a\x82\x60" "b\r\x82";
    // Left uninitialised: the zero cell checked at index 3 has to be written by the split, which
    // therefore needs room for one cell more than it returns.
    uint8_t cells[8][2];
    // Neither the carriage return nor the lone lead byte makes a cell. A single-byte character is
    // stored with 0 in front.
    ASSERT_EQ(SplitIntoCharCodes(text, cells), 3);
    EXPECT_EQ(cells[0][0], 0);
    EXPECT_EQ(cells[0][1], 'a');
    EXPECT_EQ(cells[1][0], 0x82);
    EXPECT_EQ(cells[1][1], 0x60);
    EXPECT_EQ(cells[3][0], 0);
    EXPECT_EQ(cells[3][1], 0);
    char joined[8];
    JoinCharCodes(cells, 3, joined);
    EXPECT_STREQ(joined, "a\x82\x60" "b");
    // 0x83 0x61 is a double-byte character whose trail byte looks like 'a'.
    EXPECT_EQ(MakeUpperSjis("ab\x83\x61z"), "AB\x83\x61Z");
    // Lead bytes run from 0x81 to 0x9F and from 0xE0 to 0xFC; these are the outer ends and the
    // first value of the gap.
    EXPECT_TRUE(IsSjisLeadByte(0x81));
    EXPECT_TRUE(IsSjisLeadByte(0xFC));
    EXPECT_FALSE(IsSjisLeadByte(0xA0));
}

TEST(PageSelection, ListOperations) {
    std::vector<PageSelectItem> list(4, PageSelectItem{});
    // Ids 10 to 13 differ from the positions 0 to 3, so a helper that mixed up the two would fail.
    for (int16_t i = 0; i < 4; ++i) list[static_cast<std::size_t>(i)].pageId = static_cast<int16_t>(10 + i);
    SelectOnlyPage(4, list, 12);
    EXPECT_EQ(CountSelectedPages(4, list), 1);
    // Both input and output: the search begins behind it, so -1 starts at the front and each hit
    // can be passed straight back in.
    int position = -1;
    EXPECT_EQ(FindNextSelectedPage(4, list, &position), 1);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(FindNextSelectedPage(4, list, &position), 0);
    EXPECT_EQ(position, 2) << "unchanged when none follows";
    SelectAllPages(4, list);
    EXPECT_EQ(CountSelectedPages(4, list), 4);
    position = 3;
    EXPECT_EQ(FindNextSelectedPage(4, list, &position), 0) << "from the last position";
    EXPECT_EQ(CountSelectedPages(9, list), 4) << "a count past the list is held to the list";
}

// A shared edge already counts as outside; the failing cases touch the outer rectangle at the left
// and at the right.
TEST(Geometry, RectInsideIsStrict) {
    const RECT outer{0, 0, 100, 100};
    EXPECT_TRUE(IsRectInside(RECT{1, 1, 99, 99}, outer));
    EXPECT_FALSE(IsRectInside(RECT{0, 1, 99, 99}, outer));
    EXPECT_FALSE(IsRectInside(RECT{1, 1, 100, 99}, outer));
}

}  // namespace
}  // namespace varnel
