// The presentation save of the recognised text: every selected page
// becomes a slide of the size of the largest page, its text areas text
// boxes, its table cells ruled boxes and its figures pictures at their places.
#include <QString>
#include <algorithm>
#include <map>
#include <memory>

#include "base/vocabulary.h"         // for AreaLanguage
#include "document/page_store.h"       // for CDrawListDlg
#include "document/table_file.h"       // for LoadFltAreaRecords
#include "document/table_model.h"      // for CTableFld
#include "document/text_page_store.h"  // for CTextPage
#include "document/page_results.h"     // for isChineseOrKoreanCharset
#include "document/record_walk.h"      // for FindAreaRecordRange
#include "output/format_writers.h"  // for MakeWriter
#include "output/ppt_writer.h"         // for Presentation, WritePresentation
#include "output/saved_pages.h"        // for LoadedPage, cutPictures
#include "output/sheet_grid.h"         // for kDefaultSheetDpi
#include "output/text_saves.h"

namespace varnel::writers {

using namespace document;

namespace {

constexpr char kProgressText[] = "PowerPointファイル保存中...";
constexpr char kTableTooLarge[] = "表のセル数がPowerPointの制限より多いため出力できません。";
// The most rows and columns a slide's table may have.
constexpr int kMaxTableSize = 25;
constexpr int kMinimumPoints = 2;
constexpr char kTextArea = 'd', kTableArea = 'f';
constexpr int kFieldVertical = 1;

std::u16string wideFace(const TextPageFont& font) {
    return QString::fromStdString(FontFaceUtf8(font)).toStdU16String();
}

int fontIndex(writers::Presentation& p, const TextPageFont& font) {
    const std::u16string face = wideFace(font);
    const auto it = std::find_if(p.fonts.begin(), p.fonts.end(), [&](const writers::PresentationFont& f) { return f.face == face; });
    if (it != p.fonts.end()) return static_cast<int>(it - p.fonts.begin());
    p.fonts.push_back({face, font.charset});
    return static_cast<int>(p.fonts.size()) - 1;
}

// The average letter colour of the characters as 0xRRGGBB.
std::uint32_t averageColour(std::span<const TextChar> records) {
    long long red = 0, green = 0, blue = 0, n = 0;
    for (const TextChar& r : records) {
        if (r.leadByte == 0 && r.codeByte < ' ') continue;
        red += r.letterColor & 0xFF, green += r.letterColor >> 8 & 0xFF, blue += r.letterColor >> 16 & 0xFF;
        ++n;
    }
    if (n == 0) return 0;
    return static_cast<std::uint32_t>(red / n << 16 | green / n << 8 | blue / n);
}

bool isControl(const TextChar& r, std::uint8_t code) { return r.leadByte == 0 && r.codeByte == code; }

// The text of the records in a text box: each record's characters as the
// page result read them (texts, one per record), a line feed or an inner
// line boundary as a paragraph break, trailing breaks and spaces left out.
std::u16string textOf(std::span<const TextChar> records, std::span<const std::u16string> texts) {
    std::u16string text;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TextChar& r = records[i];
        if (isControl(r, kTextEnd)) break;
        if (isControl(r, kTextLineFeed)) text += u'\r';
        else if (isControl(r, kTextTab)) text += u'\t';
        else if (isControl(r, kTextLineBoundary)) {
            if (i + 1 < records.size() && !isControl(records[i + 1], kTextAreaEnd)) text += u'\r';
        } else text += texts[i];
    }
    while (!text.empty() && (text.back() == u'\r' || text.back() == u' ')) text.pop_back();
    return text;
}

}  // namespace

// The presentation of the pages: one slide per page, built in memory and
// written whole (through a temporary file) when the pages are done.
class PresentationDocumentWriter final : public LoadedPagesWriter {
public:
    PresentationDocumentWriter(CDrawListDlg& pages, const TextSaveSettings& settings,
                               const OutputOptions& options)
        : LoadedPagesWriter(pages, settings), pictures_(options.imageOutput != kNoPictures) {}

    std::string progressText() const override { return kProgressText; }

    PageWritten page(const PageToWrite& p) override {
        PageWritten outcome = PageWritten::kWritten;
        const auto saved = load(p, outcome);
        if (!saved) return outcome;
        const TextPageHeader& header = saved->header;
        const std::vector<TextChar>& records = saved->records;
        // Every record's characters as the page result read them (loadPage fills one per record).
        const std::vector<std::u16string>& texts = saved->page.text.texts;
        const PageRecord& record = saved->record;
        const int dpi = record.resolution > 0 ? record.resolution : writers::kDefaultSheetDpi;
        const auto units = [dpi](int pixels) { return writers::PixelsToMasterUnits(pixels, dpi); };
        presentation_.width = std::max(presentation_.width, units(record.width));
        presentation_.height = std::max(presentation_.height, units(record.height));
        const std::vector<FltAreaRecord>& areas = saved->page.text.areas;
        CTableFld model;
        writers::rtf::TakePageCells(saved->page, model);
        model.ApplyMergedRanges();

        writers::SlideContent slide;
        int table = 0;
        for (const FltAreaRecord& area : areas) {
            int first = -1, last = -1;
            if (area.classLetter == kTableArea) ++table;
            if (area.classLetter != kTextArea && area.classLetter != kTableArea) continue;
            if (!FindAreaRecordRange(area.sequence, records, first, last) || first < 0) continue;
            const auto count = static_cast<std::size_t>(last - first + 1);
            const std::span<const TextChar> run(records.data() + first, count);
            const std::span<const std::u16string> runTexts = std::span(texts).subspan(static_cast<std::size_t>(first), count);
            // Japanese and the default take the first display font.
            const bool otherLanguage = area.language != kAreaLanguageJapanese && area.language != kAreaLanguageMixed;
            const TextPageFont& font = header.fonts[otherLanguage ? 1 : 0];
            writers::SlideTextBox base;
            base.font = fontIndex(presentation_, font);
            base.asianFont = font.charset == kCharsetJapanese || isChineseOrKoreanCharset(font.charset);
            base.points = std::max(kMinimumPoints, static_cast<int>(area.averageSize * 72.0 / dpi + 0.5));
            base.colour = averageColour(run);
            base.vertical = area.direction == kFieldVertical;
            if (area.classLetter == kTextArea) {
                base.rect = {units(area.left), units(area.top), units(area.right), units(area.bottom)};
                base.text = textOf(run, runTexts);
                slide.boxes.push_back(base);
                continue;
            }
            int rows = 0, columns = 0;
            model.GetTableSize(table, rows, columns);
            if (rows > kMaxTableSize || columns > kMaxTableSize) {
                p.say(kTableTooLarge);
                continue;
            }
            // Each cell's text runs up to its end-of-area mark, which names its row and column.
            std::map<std::pair<int, int>, std::u16string> cellTexts;
            std::size_t cellStart = 0;
            for (std::size_t i = 0; i < run.size(); ++i) {
                if (run[i].leadByte != 0 || run[i].codeByte != kTextAreaEnd) continue;
                const auto mark = static_cast<std::uint16_t>(run[i].rectIndex);
                cellTexts[{mark & 0xFF, mark >> 8 & 0xFF}] =
                    textOf(run.subspan(cellStart, i - cellStart), runTexts.subspan(cellStart, i - cellStart));
                cellStart = i + 1;
            }
            for (const TableCellRecord& cell : model.cells()) {
                if (cell.table != table || cell.displayWidth <= 0 || cell.displayHeight <= 0) continue;
                writers::SlideTextBox boxed = base;
                boxed.ruled = true;
                boxed.rect = {units(cell.left), units(cell.top), units(cell.left + cell.displayWidth),
                              units(cell.top + cell.displayHeight)};
                const auto it = cellTexts.find({cell.row, cell.column});
                if (it != cellTexts.end()) boxed.text = it->second;
                slide.boxes.push_back(boxed);
            }
        }
        if (pictures_)
            for (writers::rtf::PagePicture& picture :
                 cutPictures(*saved, kFigurePictures, settings_, path_ + "$picture.jpg")) {
                presentation_.pictures.push_back(std::move(picture.jpeg));
                slide.pictures.push_back({{units(picture.area.left), units(picture.area.top), units(picture.area.right),
                                           units(picture.area.bottom)},
                                          static_cast<int>(presentation_.pictures.size())});
            }
        presentation_.slides.push_back(std::move(slide));
        return PageWritten::kWritten;
    }

    bool commit(std::string&) override { return writers::WritePresentation(path_, presentation_); }

private:
    const bool pictures_;
    writers::Presentation presentation_;
};

template <>
std::unique_ptr<DocumentWriter> MakeWriter<PresentationDocumentWriter>(TextSaveDispatcher& saves,
                                                                       const FormatSaveJob&) {
    return std::make_unique<PresentationDocumentWriter>(saves.pages(), saves.host().textSaveSettings(),
                                                        saves.options());
}

}  // namespace varnel::writers
