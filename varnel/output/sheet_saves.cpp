// The spreadsheet saves of the recognised text: every selected page becomes
// a grid and one worksheet of a binary or XML workbook.
#include <algorithm>
#include <memory>

#include "base/save_formats.h"         // for FileKind
#include "document/page_paths.h"       // for fileStem
#include "document/page_store.h"       // for CDrawListDlg
#include "document/table_file.h"       // for LoadFltAreaRecords, LoadFltSeparators
#include "document/table_model.h"      // for CTableFld
#include "document/text_page_store.h"  // for CTextPage
#include "output/format_writers.h"  // for MakeWriter
#include "output/cell_backgrounds.h"   // for CellBackgroundSampler
#include "output/saved_pages.h"        // for LoadedPage, cutPictures
#include "output/sheet_grid.h"         // for BuildSheetCells, BuildSheetGrid
#include "output/sheet_styles.h"       // for SheetStyles, WorkbookSheet
#include "output/text_saves.h"
#include "output/xls_writer.h"         // for WriteXlsWorkbook
#include "output/xlsx_writer.h"        // for WriteXlsxWorkbook

namespace varnel::writers {

using namespace document;

namespace {

constexpr char kProgressText[] = "Excelファイル保存中...";
constexpr char kSheetTooLargeText[] = "ページの表が大きすぎるため、Excelファイルに保存できません。";
constexpr char kDefaultFace[] = "ＭＳ Ｐゴシック";
// Format and font counts past which the binary workbook reuses entries.
constexpr int kXlsMaxFormats = 3500, kXlsMaxFonts = 500;
constexpr int kUnlimited = 1 << 30;
// Separators of the table file whose kind is 0 or above (the ruled lines).
constexpr int kRuledSeparators = 0;

std::string faceOf(const TextPageFont& font) {
    const std::string face = FontFaceUtf8(font);
    return face.empty() ? kDefaultFace : face;
}

}  // namespace

// The workbook of the pages: one worksheet per page, built in memory and
// written whole (through a temporary file) when the pages are done.
class WorkbookDocumentWriter final : public LoadedPagesWriter {
public:
    WorkbookDocumentWriter(CDrawListDlg& pages, const TextSaveSettings& settings,
                           const OutputOptions& options, int kind)
        : LoadedPagesWriter(pages, settings),
          xml_(kind == kKindExcelXml),
          pictures_(options.imageOutput != kNoPictures),
          styles_(xml_ ? kUnlimited : kXlsMaxFormats, xml_ ? kUnlimited : kXlsMaxFonts) {
        sheetOptions_.tablesOnly = options.tablesOnly != 0;
        sheetOptions_.bordersFromTable = options.ruledLines != 0;
        sheetOptions_.widthsInPixels = xml_;
        styleOptions_.borders = options.ruledLines != 0;
        styleOptions_.numbers = options.numbersFromText != 0;
        styleOptions_.letterColours = settings.cellTextColours;
        styleOptions_.backgrounds = settings.cellBackgrounds;
    }

    std::string progressText() const override { return kProgressText; }

    PageWritten page(const PageToWrite& p) override {
        PageWritten outcome = PageWritten::kWritten;
        const auto saved = load(p, outcome);
        if (!saved) return outcome;
        const TextPageHeader& header = saved->header;
        const PageRecord& record = saved->record;
        CTableFld model;
        // Cells in a regular grid, each merged cell's first cell spanning its range.
        writers::rtf::TakePageCells(saved->page, model);
        model.ApplyMergedRanges();
        const std::vector<SeparatorRecord> separators =
            saved->page.table ? SeparatorsOfKinds(saved->page.table->separators, kRuledSeparators)
                              : std::vector<SeparatorRecord>{};
        const document::StoredCharacters characters =
            ReadStoredCharacters(header, saved->records, saved->rects, saved->page.text.areas);
        writers::SheetPage page;
        page.header = &header;
        page.records = saved->records;
        page.characters = &characters;
        page.rects = saved->rects;
        page.tables = &model;
        page.areas = saved->page.text.areas;
        page.separators = separators;
        page.resolution = record.resolution > 0 ? record.resolution : writers::kDefaultSheetDpi;
        // Cell colours come from the colour page image; other pages have none.
        CellBackgroundSampler sampler;
        sheetOptions_.cellBackgrounds = settings_.cellBackgrounds && record.multiLevel != 0 &&
                                        sampler.Load(saved->page.imagePath);
        if (sheetOptions_.cellBackgrounds)
            page.background = [&sampler](const TextRect& rect) { return sampler.Sample(rect); };
        writers::SheetCells cells = writers::BuildSheetCells(page, sheetOptions_);
        tableCells_ += cells.tableCells;
        writers::WorkbookSheet sheet;
        sheet.grid = writers::BuildSheetGrid(std::move(cells), page, sheetOptions_);
        // The binary workbook names its faces after the first and second display fonts.
        styleOptions_.japaneseFace = faceOf(header.fonts[xml_ ? 1 : 0]);
        styleOptions_.otherFace = faceOf(header.fonts[xml_ ? 2 : 1]);
        styles_.SetGridCellStyles(sheet.grid, styleOptions_);
        sheet.name = fileStem(p.item.name);
        sheet.resolution = page.resolution;
        sheet.landscape = record.width > record.height;
        if (pictures_) sheet.pictures = cutPictures(*saved, kFigurePictures, settings_, path_ + "$picture.jpg");
        sheets_.push_back(std::move(sheet));
        return PageWritten::kWritten;
    }

    std::string refusal() const override {
        return sheetOptions_.tablesOnly && tableCells_ == 0 ? noTablesText(path_) : std::string();
    }

    bool commit(std::string& failure) override {
        const writers::WorkbookResult result =
            xml_ ? writers::WriteXlsxWorkbook(path_, sheets_, styles_, styleOptions_.numbers)
                 : writers::WriteXlsWorkbook(path_, sheets_, styles_, styleOptions_.numbers);
        if (result == writers::WorkbookResult::kSheetTooLarge) failure = kSheetTooLargeText;
        return result == writers::WorkbookResult::kOk;
    }

private:
    const bool xml_;
    const bool pictures_;
    writers::SheetOptions sheetOptions_;
    writers::StyleOptions styleOptions_;
    writers::SheetStyles styles_;
    std::vector<writers::WorkbookSheet> sheets_;
    int tableCells_ = 0;
};

template <>
std::unique_ptr<DocumentWriter> MakeWriter<WorkbookDocumentWriter>(TextSaveDispatcher& saves,
                                                                   const FormatSaveJob& job) {
    return std::make_unique<WorkbookDocumentWriter>(saves.pages(), saves.host().textSaveSettings(), saves.options(),
                                                    job.kind);
}

}  // namespace varnel::writers
