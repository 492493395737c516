// The PDF saves of the recognised text: the searchable PDF (the text drawn
// where it was read, with its tables, separator lines and, as the options
// say, its pictures) and the image PDFs (the page image, whole or in
// layers, with the text invisible over it). Bookmarks come from the areas
// marked as headings; passwords and permissions are applied to the finished
// file.
#include <filesystem>
#include <map>
#include <memory>

#include "base/save_formats.h"         // for FileKind
#include "base/vocabulary.h"  // for kAsianEngineMode
#include "document/dib_pict.h"         // for ScopedPict, ConvertDibToPict
#include "document/page_results.h"     // for ReadPageResult
#include "document/page_store.h"       // for CDrawListDlg
#include "document/table_file.h"       // for FltAreaRecord
#include "document/text_document.h"    // for COcrTxDoc
#include "document/text_page_store.h"  // for CTextPage
#include "output/format_writers.h"  // for MakeWriter
#include "output/pdf_file.h"
#include "output/saved_pages.h"  // for LoadedPagesWriter
#include "output/text_saves.h"

namespace varnel::writers {

using namespace document;

namespace {

constexpr char kFigureClass = 'e';
constexpr char kPdfPrinterMissing[] =
    "pdfFactoryがインストールされていません。\nこの形式で保存するためにはpdfFactoryがインストールされている必要があります。";


// The page's tables: their rules from the cells of the result and their
// cell texts placed as the areas' text.
void addTables(pdf::CPDFdata& page, const PageResult& result, bool asianFonts) {
    std::map<int, pdf::PdfTable> tables;
    for (const OcrResultItem& item : result.items) {
        if (!item.isCellOf(item.areaNumber)) continue;
        const double left = page.toPointsX(item.cellLeft), right = page.toPointsX(item.cellLeft + item.cellWidth);
        const double top = page.toPointsY(item.cellTop), bottom = page.toPointsY(item.cellTop + item.cellHeight);
        auto& rules = tables[item.areaNumber].rules;
        // Left, top, right, bottom.
        rules.push_back({left, top, left, bottom, item.borderStyle[0], 0});
        rules.push_back({left, top, right, top, item.borderStyle[1], 0});
        rules.push_back({right, top, right, bottom, item.borderStyle[2], 0});
        rules.push_back({left, bottom, right, bottom, item.borderStyle[3], 0});
    }
    for (const TextBlock& block : result.blocks)
        if (block.cell)
            for (pdf::PdfText& text : page.glyphTexts(block, false, asianFonts))
                tables[block.areaNumber].cells.push_back(std::move(text));
    for (auto& [number, table] : tables) page.AddTable(std::move(table));
}

void addSeparators(pdf::CPDFdata& page, const PageResult& result) {
    for (const OcrResultItem& item : result.items) {
        if (item.kind < kItemHorizontalLine || item.kind > kItemOtherSeparator) continue;
        const TextRect& r = item.areaRect;
        const bool horizontal = r.right - r.left >= r.bottom - r.top;
        const double middle = horizontal ? page.toPointsY((r.top + r.bottom) / 2.0) : page.toPointsX((r.left + r.right) / 2.0);
        if (horizontal) page.AddLine({page.toPointsX(r.left), middle, page.toPointsX(r.right), middle, pdf::kRuleThin, 0});
        else page.AddLine({middle, page.toPointsY(r.top), middle, page.toPointsY(r.bottom), pdf::kRuleThin, 0});
    }
}

// Bookmarks: the text areas marked as headings, titled by their text.
void addBookmarks(pdf::CPDFdata& page, std::span<const FltAreaRecord> areas, const PageResult& result) {
    for (const FltAreaRecord& area : areas) {
        if (area.headingMark != 1 || area.classLetter == kFigureClass) continue;
        std::u16string title;
        for (const TextBlock& block : result.blocks)
            if (block.areaNumber == area.sequence)
                for (const auto& line : block.lines)
                    for (const ResultChar& c : line) title += c.text;
        if (title.empty()) continue;
        page.AddOutline({title, page.toPointsX(area.left), page.toPointsY(area.top)});
    }
}

}  // namespace

// The PDF of the pages: built in memory page by page, saved (and
// protected as the settings say) into a temporary file beside the
// destination, which takes its place only when it is whole.
class PdfDocumentWriter final : public LoadedPagesWriter {
public:
    PdfDocumentWriter(CDrawListDlg& pages, const TextSaveSettings& settings,
                      const OutputOptions& options, int kind, bool asianFonts)
        : LoadedPagesWriter(pages, settings), options_(options), kind_(kind), asianFonts_(asianFonts),
          file_(settings.taggedPdf, asianFonts) {}

    std::string progressText() const override { return "PDFファイル保存中..."; }
    PageReading reads() const override { return PageReading::kWhole; }  // the result items

    bool begin(const std::string& path, const DocumentInfo& info) override {
        // A document without an author may name the user, for this file only.
        DocumentInfo given = info;
        if (given.author.empty() && settings_.pdfAuthorFromUser) given.author = LoginUserName();
        return LoadedPagesWriter::begin(path, given);
    }

    PageWritten page(const PageToWrite& p) override {
        if (!p.stored.textFault.empty()) p.say(p.stored.textFault);
        PageRecord record;
        ScopedPict image;
        if (!p.stored.text || p.item.pageId <= 0 || !pages_.GetPageImageInfo(p.item.pageId, record, true) ||
            !ConvertDibToPict(record.dib, &image))
            return PageWritten::kNoImage;
        const std::vector<TextChar>& records = p.stored.text->records;
        const std::vector<TextRect>& rects = p.stored.text->rects;
        PageResult result;
        ReadPageResult(p.stored, {.withLines = true}, result);
        pdf::CPDFdata page(image.width, image.height, record.resolution);
        const RECT whole{0, 0, image.width, image.height};
        bool pictured = true;
        if (kind_ == kKindPdf) {
            if (options_.ruledLines != 0) addSeparators(page, result);
            if (options_.imageOutput > 0) {
                std::vector<RECT> figures;
                for (const OcrResultItem& i : result.items)
                    if (i.kind == kItemFigure)
                        figures.push_back({i.areaRect.left, i.areaRect.top, i.areaRect.right + 1, i.areaRect.bottom + 1});
                pictured = page.AddImageAreas(image, figures, settings_.pictureDpi, settings_.pictureQuality) != 0;
            }
            page.AddText(result.blocks, false, asianFonts_);
            addTables(page, result, asianFonts_);
        } else {
            pictured = kind_ == kKindCompressedImagePdf
                           ? page.AddPageImage(image, records, rects, settings_.pictureDpi, settings_.pictureQuality) != 0
                           : page.AddImageAreas(image, std::span(&whole, 1), settings_.pictureDpi,
                                                settings_.pictureQuality) != 0;
            page.AddText(result.blocks, true, asianFonts_);
        }
        // A page whose image could not be coded would go out without it.
        if (!pictured) return PageWritten::kFailed;
        addBookmarks(page, p.stored.areas(), result);
        file_.AddPage(page);
        file_.AddOutlines(page, file_.pageCount() - 1);
        return PageWritten::kWritten;
    }

    bool commit(std::string& failure) override {
        file_.SetCreator(info_.creator);
        file_.SetProducer(info_.producer);
        file_.SetTitle(info_.title);
        file_.SetSubject(info_.subject);
        file_.SetAuthor(info_.author);
        file_.SetKeywords(info_.keywords);
        // Saved and protected beside the destination: an unprotected copy
        // of a file meant to be protected never takes its place.
        const std::string temporary = path_ + "$";
        if (!file_.Save(temporary)) {
            failure = std::string(kCannotWriteText) + " " + path_ + "\n" + file_.errorText();
            return false;
        }
        std::string reason;
        std::error_code error;
        if (!pdf::ApplyPdfSecurity(temporary, settings_.pdfSecurity, reason)) {
            std::filesystem::remove(temporary, error);
            failure = "PDFファイルにパスワードを設定できませんでした。\n" + path_ + "\n" + reason;
            return false;
        }
        std::filesystem::rename(temporary, path_, error);
        if (error) {
            std::filesystem::remove(temporary, error);
            return false;
        }
        return true;
    }

private:
    const OutputOptions options_;
    const int kind_;
    const bool asianFonts_;
    pdf::CPDFfile file_;
};

// The pages printed into a PDF file through the PDF printer driver, each on
// paper of its image's size: the job is handed to the printer when
// committed.
class PdfPrinterWriter final : public DocumentWriter {
public:
    PdfPrinterWriter(CDrawListDlg& pages, TextSaveHost& host, const OutputOptions& options)
        : pages_(pages), host_(host), options_(options) {}

    std::string progressText() const override { return "PDFファイル保存中..."; }
    bool begin(const std::string& path, const DocumentInfo& info) override {
        job_ = {path, {}, info.title, info.subject, info.author, info.keywords, options_.imageOutput > 0,
                options_.ruledLines != 0};
        return true;
    }
    void end() override {}
    std::string nothingWrittenText() const override { return kNoPageToSaveText; }

    // The job names the pages; the host prints them itself.
    PageReading reads() const override { return PageReading::kNothing; }

    PageWritten page(const PageToWrite& p) override {
        // A page without its image cannot be printed.
        PageRecord record;
        if (p.item.pageId <= 0 || !pages_.GetPageImageInfo(p.item.pageId, record, false) || record.resolution <= 0)
            return PageWritten::kNoImage;
        job_.pages.push_back({p.number, record.width, record.height, record.resolution});
        return PageWritten::kWritten;
    }

    bool commit(std::string& failure) override {
        switch (host_.printThroughPdfPrinter(job_)) {
        case PdfPrinterResult::kPrinted: return true;
        case PdfPrinterResult::kDriverMissing: failure = kPdfPrinterMissing; break;
        case PdfPrinterResult::kCannotWrite: failure = std::string(kCannotCreateText) + "\n\n" + job_.path; break;
        case PdfPrinterResult::kNoTextWindow: failure = kSaveFailedText; break;
        }
        return false;
    }

private:
    CDrawListDlg& pages_;
    TextSaveHost& host_;
    const OutputOptions options_;
    PdfPrinterJob job_;
};

template <>
std::unique_ptr<DocumentWriter> MakeWriter<PdfDocumentWriter>(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return std::make_unique<PdfDocumentWriter>(saves.pages(), saves.host().textSaveSettings(), saves.options(),
                                               job.kind, saves.host().engineMode() == kAsianEngineMode);
}

template <>
std::unique_ptr<DocumentWriter> MakeWriter<PdfPrinterWriter>(TextSaveDispatcher& saves, const FormatSaveJob&) {
    return std::make_unique<PdfPrinterWriter>(saves.pages(), saves.host(), saves.options());
}

}  // namespace varnel::writers
