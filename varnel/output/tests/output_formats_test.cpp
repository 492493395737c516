// The table of output types: the extensions and lists every part of the
// program reads from it, the writer each row makes, and saves that go
// through a row's writer whichever command starts them.
#include <gtest/gtest.h>

#include <filesystem>

#include "output/document_writer.h"
#include "output/format_writers.h"
#include "output/output_formats.h"
#include "output/tests/save_fixture.h"

namespace varnel::writers::testing {
namespace {

TEST(OutputFormats, SavedAndTransferredFilesHaveTheirOwnExtensions) {
    // The two differ on purpose for 91, 105, 13, 93 and 99.
    const struct {
        int kind;
        const char* saved;
        const char* transferred;
    } rows[] = {
        {kKindRtf, ".rtf", ".rtf"},         {kKindRtfTaro, ".txt", ".rtf"},   {kKindHtml, ".htm", ".htm"},
        {kKindXhtml, ".htm", ".htm"},       {kKindPdfFactory, ".pdf", ".pdf"}, {kKindPictureOnlyPdf, ".txt", ".pdf"},
        {kKindInfoPath, ".xsn", ".txt"},    {kKindDocuWorks, ".xdw", ".txt"},  {kKindWorkFile, ".vln", ".txt"},
        {kKindWordXml, ".docx", ".docx"},   {kKindEpub, ".epub", ".epub"},     {kKindUnicodeText, ".txt", ".txt"},
        {kKindWord, ".doc", ".doc"},        {kKindTaro, ".jtd", ".jtd"},       {12345, ".txt", ".txt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(GetOutputExtension(row.kind), row.saved);
        EXPECT_EQ(GetTransferExtension(row.kind), row.transferred);
    }
}

TEST(OutputFormats, EveryListOffersItsTypesInItsOrder) {
    const struct {
        const char* name;
        FormatList list;
        std::vector<int> kinds;
    } rows[] = {
        {"save dialog", FormatList::kSaveDialog, {1, 14, 92, 101, 2, 3, 4, 8, 5, 11, 15, 6, 102, 7, 9, 12, 103, 10, 104, 106}},
        {"Asian save dialog", FormatList::kAsianSaveDialog, {14, 92, 101, 2, 5, 11, 15, 6, 102, 12, 103, 104, 106}},
        {"automatic saving", FormatList::kAutoSave,
         {1, 14, 92, 101, 2, 3, 4, 8, 5, 11, 15, 94, 6, 102, 7, 9, 12, 103, 104, 10, 99, 106}},
        {"watching", FormatList::kWatching, {14, 92, 101, 6, 102, 12, 103, 5, 11, 15, 3, 106}},
        {"tablet", FormatList::kTablet, {14, 5, 11, 15, 101, 102, 103, 106}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OfferedFormats(row.list), row.kinds);
    }
    // The automatic-saving page names a few types its own way.
    EXPECT_EQ(FormatNameIn(FormatList::kAutoSave, kKindImagePdf), "PDF画像(透明テキスト付き)");
    EXPECT_EQ(FormatNameIn(FormatList::kAutoSave, kKindPdfFactory), "PDF pdfFactory");
    EXPECT_EQ(FormatNameIn(FormatList::kAutoSave, kKindWorkFile), "OCR作業ファイル");
    EXPECT_EQ(FormatNameIn(FormatList::kWatching, kKindImagePdf), "PDF画像 (透明テキスト付き)");
    EXPECT_EQ(GetSaveFormatName(12345), "不明の種別");
}

TEST_F(SavedPagesTest, EveryBuiltRowMakesItsWriterAndNoOtherDoes) {
    const std::string path = out("any");
    PageSelection list;
    for (const OutputFormat* row : OutputFormats()) {
        SCOPED_TRACE(row->kind);
        const bool inDialog = row->positions[static_cast<std::size_t>(FormatList::kSaveDialog)] != 0 ||
                              row->positions[static_cast<std::size_t>(FormatList::kAsianSaveDialog)] != 0;
        EXPECT_EQ(MakeFormatWriter(saves, {path, row->kind, list, true, false}) != nullptr, row->built);
        EXPECT_EQ(IsSaveFormatBuilt(row->kind), row->built);
        // The dialog shows a filter for every type it offers.
        if (inDialog) EXPECT_NE(row->dialogFilter, nullptr);
    }
    const auto unknown = MakeFormatWriter(saves, {path, 12345, list, true, false});
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->progressText(), "TEXTファイル保存中...") << "unknown codes are plain text";
}

// The rows that share a writer class each get the writer of their own type
// from it, as their progress box tells.
TEST_F(SavedPagesTest, RowsSharingAWriterClassGetTheirOwnWriters) {
    const struct {
        int kind;
        const char* progress;
    } rows[] = {
        {kKindHtml, "HTMLファイル保存中..."},
        {kKindXhtml, "XHTMLファイル保存中..."},
        {kKindCsvByBlock, "CSVファイル保存中..."},
        {kKindCsvByPage, "CSVファイル(ページ改行)保存中..."},
        {kKindDelimited, "任意区切り文字テキストファイル保存中..."},
        {kKindWordXml, "Wordファイル保存中..."},
        {kKindPowerPointXml, "PowerPointファイル保存中..."},
        {kKindXps, "Xpsファイル保存中..."},
    };
    const std::string path = out("any");
    PageSelection list;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        const auto writer = MakeFormatWriter(saves, {path, row.kind, list, true, false});
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(writer->progressText(), row.progress);
    }
}

// A save asked to show its progress shows it, but the work file's never does.
TEST_F(SavedPagesTest, OnlyTheWorkFileSaveHidesItsProgress) {
    addFixturePage("scan.tif");
    PageSelection list = allPages();
    ASSERT_EQ(saves.WriteFormat(out("text.txt"), kKindText, list, true), 1);
    ASSERT_EQ(saves.WriteFormat(out("work.vln"), kKindWorkFile, list, true), 1);
    EXPECT_EQ(host.progressBox.showings, (std::vector<bool>{true, false}));
}

// Every command reaches a type through its row: the Ichitaro transfer's
// flowing RTF (91) is RTF from a transfer as from the dialog.
TEST_F(SavedPagesTest, IchitaroRtfIsRtfWhicheverCommandSavesIt) {
    addFixturePage("scan.tif");
    PageSelection list = allPages();
    const std::string transferred = out("transfer.rtf");
    ASSERT_EQ(commands.SaveForTransfer(transferred, kKindRtfTaro, list, saves.options()), 1);
    host.chosenPath = out("dialog.rtf");
    host.chosenKind = kKindRtfTaro;
    ASSERT_EQ(commands.SaveResultAs("", ""), 1);
    for (const std::string& path : {transferred, host.chosenPath}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(readText(path).rfind("{\\rtf1", 0), 0u);
        int status = 0;
        const std::string text = run("unrtf --text '" + path + "' 2>/dev/null", status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(text.find("ABC,D"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace varnel::writers::testing
