// The spreadsheet saves of the recognised text: every selected page becomes
// a grid and one worksheet of a binary or XML workbook.
#include <algorithm>

#include "base/save_formats.h"         // for FileKind
#include "codepage.h"                  // for win::sjisToUtf8
#include "document/page_paths.h"       // for fileStem
#include "document/page_store.h"       // for CDrawListDlg
#include "document/table_file.h"       // for LoadFltAreaRecords, LoadFltSeparators
#include "document/table_model.h"      // for CTableFld
#include "document/text_page_store.h"  // for CTextPage
#include "output/cell_backgrounds.h"   // for CellBackgroundSampler
#include "output/saved_pages.h"        // for LoadedPage, cutPictures
#include "output/sheet_grid.h"         // for BuildSheetCells, BuildSheetGrid
#include "output/sheet_styles.h"       // for SheetStyles, WorkbookSheet
#include "output/text_saves.h"
#include "output/xls_writer.h"         // for WriteXlsWorkbook
#include "output/xlsx_writer.h"        // for WriteXlsxWorkbook

namespace varnel::document {

namespace {

constexpr char kProgressText[] = "Excelファイル保存中...";
constexpr char kCannotWriteText[] = "ファイルが書き込めません。 ";
constexpr char kSheetTooLargeText[] = "ページの表が大きすぎるため、Excelファイルに保存できません。";
constexpr char kDefaultFace[] = "ＭＳ Ｐゴシック";
// Format and font counts past which the binary workbook reuses entries.
constexpr int kXlsMaxFormats = 3500, kXlsMaxFonts = 500;
constexpr int kUnlimited = 1 << 30;
// Separators of the table file whose kind is 0 or above (the ruled lines).
constexpr int kRuledSeparators = 0;

std::string faceOf(const TextPageFont& font) {
    const std::string face = win::sjisToUtf8(std::string_view(font.face, strnlen(font.face, sizeof font.face)));
    return face.empty() ? kDefaultFace : face;
}

}  // namespace

int TextSaveDispatcher::SaveAsSpreadsheet(const std::string& path, PageSelection& list, int kind, bool progress) {
    const bool xml = kind == kKindExcelXml;
    const TextSaveSettings settings = host_.textSaveSettings();
    writers::SheetOptions sheetOptions;
    sheetOptions.tablesOnly = options_.tablesOnly != 0;
    sheetOptions.bordersFromTable = options_.ruledLines != 0;
    sheetOptions.widthsInPixels = xml;
    writers::StyleOptions styleOptions;
    styleOptions.borders = options_.ruledLines != 0;
    styleOptions.numbers = options_.numbersFromText != 0;
    styleOptions.letterColours = settings.cellTextColours;
    styleOptions.backgrounds = settings.cellBackgrounds;
    writers::SheetStyles styles(xml ? kUnlimited : kXlsMaxFormats, xml ? kUnlimited : kXlsMaxFonts);

    SaveProgress& box = host_.progress();
    box.begin(kProgressText, path, 2 * static_cast<int>(list.size()) + 1, progress);
    std::vector<writers::WorkbookSheet> sheets;
    int tableCells = 0;
    bool cancelled = false;
    for (const PageSelectItem& item : list) {
        const auto saved = loadPageForSave(item, progress);
        if (!saved) {
            box.advance(2);
            continue;
        }
        box.advance(1);
        const TextPageHeader& header = saved->header;
        const PageRecord& record = saved->record;
        const std::string& tablePath = saved->page.tablePath;
        CTableFld model;
        // Cells in a regular grid, each merged cell's first cell spanning its range.
        model.LoadCells(tablePath, true);
        model.ApplyMergedRanges();
        std::vector<SeparatorRecord> separators;
        LoadFltSeparators(separators, tablePath, kRuledSeparators);
        writers::SheetPage page;
        page.header = &header;
        page.records = saved->records;
        page.rects = saved->rects;
        page.tables = &model;
        page.areas = saved->page.text.areas;
        page.separators = separators;
        page.resolution = record.resolution > 0 ? record.resolution : writers::kDefaultSheetDpi;
        // Cell colours come from the colour page image; other pages have none.
        CellBackgroundSampler sampler;
        sheetOptions.cellBackgrounds = settings.cellBackgrounds && record.multiLevel != 0 &&
                                       sampler.Load(saved->page.imagePath);
        if (sheetOptions.cellBackgrounds)
            page.background = [&sampler](const TextRect& rect) { return sampler.Sample(rect); };
        writers::SheetCells cells = writers::BuildSheetCells(page, sheetOptions);
        tableCells += cells.tableCells;
        writers::WorkbookSheet sheet;
        sheet.grid = writers::BuildSheetGrid(std::move(cells), page, sheetOptions);
        // The binary workbook names its faces after the first and second display fonts.
        styleOptions.japaneseFace = faceOf(header.fonts[xml ? 1 : 0]);
        styleOptions.otherFace = faceOf(header.fonts[xml ? 2 : 1]);
        styles.SetGridCellStyles(sheet.grid, styleOptions);
        sheet.name = fileStem(item.name);
        sheet.resolution = page.resolution;
        sheet.landscape = record.width > record.height;
        if (options_.imageOutput != kNoPictures)
            sheet.pictures = cutPictures(*saved, kFigurePictures, settings, path + "$picture.jpg");
        sheets.push_back(std::move(sheet));
        box.advance(1);
        if (box.cancelled()) {
            cancelled = true;
            break;
        }
    }
    box.end();
    if (cancelled) return 1;  // the destination stays as it was
    if (sheetOptions.tablesOnly && tableCells == 0) {
        message(noTablesText(path), MessageIcon::kError);
        return 0;
    }
    if (sheets.empty()) return 0;
    const writers::WorkbookResult result = xml ? writers::WriteXlsxWorkbook(path, sheets, styles, styleOptions.numbers)
                                              : writers::WriteXlsWorkbook(path, sheets, styles, styleOptions.numbers);
    switch (result) {
    case writers::WorkbookResult::kOk: return 1;
    case writers::WorkbookResult::kSheetTooLarge: message(kSheetTooLargeText, MessageIcon::kError); return 0;
    default: message(kCannotWriteText + path, MessageIcon::kError); return 0;
    }
}

}  // namespace varnel::document
