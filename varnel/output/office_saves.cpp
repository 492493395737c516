// The saves of the recognised text as Office packages (Word, PowerPoint,
// XPS) and as EPUB3 books: the selected pages loaded, cut into the Office
// model and built into one package, written over the destination only when
// the whole package is built.
#include <QDateTime>
#include <algorithm>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/save_formats.h"         // for FileKind
#include "document/stored_bytes.h"     // for readWholeFile
#include "document/text_document.h"    // for COcrTxDoc
#include "document/fonts.h"            // for CreateFontSubset
#include "output/format_writers.h"  // for MakeWriter
#include "output/office_packages.h"    // for BuildDocx, BuildPptx, BuildXps, BuildEpub
#include "output/saved_pages.h"        // for loadPage, cutPictures, WriteFileWhole
#include "output/taro_file.h"          // for CTaroFile
#include "output/text_saves.h"

namespace varnel::writers {

using namespace document;

namespace {

using writers::office::OfficeOptions;
using writers::office::OfficePage;

// Pages of one Ichitaro document at most.
constexpr int kTaroPages = 1000;
// A cover's larger side at most (pixels), and its JPEG quality.
constexpr int kCoverPixels = 1000, kCoverQuality = 75;
// TrueType fonts with Japanese glyphs for XPS documents, in order of choice.
constexpr const char* kXpsFonts[] = {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                     "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
                                     "/usr/share/fonts/truetype/fonts-japanese-mincho.ttf"};

std::string notSavedText(const std::string& path) { return path + "は保存できませんでした"; }

const char* progressTextOf(int kind) {
    switch (kind) {
    case kKindPowerPointXml: return "PowerPointファイル保存中...";
    case kKindXps: return "Xpsファイル保存中...";
    case kKindEpub: return "EPUB3ファイル保存中...";
    default: return "Wordファイル保存中...";
    }
}

// The layout the Office packages are written in: "RTFlayoutForm" for
// Word 2007, "RTFlayout" for the others (1 keeps the page layout).
int officeLayoutType(int kind, const OutputOptions& options) {
    return kind == kKindWordXml ? options.rtfMode : options.rtfLayout;
}

writers::office::OfficeLayoutMode officeLayoutMode(int kind, const OutputOptions& options) {
    using namespace writers::office;
    const int type = officeLayoutType(kind, options);
    switch (kind) {
    case kKindEpub: return kFlowLayout;
    case kKindXps: return kLineBreakLayout;  // each recognised line placed
    // Word 2007: the page layout, the columns' lines, or flowing text.
    case kKindWordXml:
        return type == kRtfLayoutPriority ? kKeepLayout : type == kRtfColumnPriority ? kLineBreakLayout : kFlowLayout;
    default: return type != 0 ? kKeepLayout : kFlowLayout;
    }
}

// The font XPS documents embed: a subset of the first TrueType font with
// Japanese glyphs holding the pages' characters; empty (failure says why)
// when none can be made.
std::string subsetFont(const std::vector<OfficePage>& pages, std::string& failure) {
    const std::vector<std::uint32_t> codes = writers::office::UsedCharacters(pages);
    // The subset is made in a folder of its own: the destination's may not exist.
    QTemporaryDir work;
    const std::string subset = work.filePath(QStringLiteral("subset.ttf")).toStdString();
    int result = kSubsetCannotOpen;
    std::string font;
    for (const char* candidate : kXpsFonts) {
        font = candidate;
        if (!std::filesystem::exists(font)) continue;
        if (!work.isValid()) break;
        if ((result = CreateFontSubset(font, subset, codes)) == kSubsetOk) break;
    }
    Bytes bytes;
    if (result != kSubsetOk || readWholeFile(subset, bytes) != FileResult::kOk) {
        failure = font + "のサブセットが作成できません。" + std::to_string(result);
        return {};
    }
    return {bytes.begin(), bytes.end()};
}

}  // namespace

// The pages of an Office package or a book cut into the Office model as
// they come; the package is built and written whole when committed. A
// cancelled save still writes the pages taken so far.
class OfficePagesWriter : public LoadedPagesWriter {
public:
    std::string progressText() const override { return progressTextOf(kind_); }

    PageWritten page(const PageToWrite& p) override {
        PageWritten outcome = PageWritten::kWritten;
        const auto page = load(p, outcome);
        if (!page) return outcome;
        if (officePages_.empty()) {
            if (const std::string face = FontFaceUtf8(page->header.fonts[1]); !face.empty()) fonts_.japanese = face;
            if (const std::string face = FontFaceUtf8(page->header.fonts[2]); !face.empty()) fonts_.western = face;
        }
        // Presentations always take the figures as pictures.
        const int imageOutput = kind_ == kKindPowerPointXml ? kFigurePictures : options_.imageOutput;
        // A two-page spread of a layout-keeping package goes in as two pages, split at its gutter.
        const bool splits = kind_ != kKindEpub && officeLayoutType(kind_, options_) == kRtfLayoutPriority &&
                            options_.spreadSplit > kSplitNone;
        const std::vector<TextRect> halves =
            splits ? SpreadHalves(document_.FindColumnGutter(page->page.text.areas), page->page.width,
                                  page->page.height, options_.spreadSplit)
                   : std::vector<TextRect>{};
        const std::string scratch = path_ + "$picture.jpg";
        if (halves.empty()) {
            officePages_.push_back(writers::office::CollectOfficePage(
                page->page, cutPictures(*page, imageOutput, settings_, scratch), officeOptions_));
        } else {
            // The halves take the figures, never the whole page behind them.
            const OfficePage whole = writers::office::CollectOfficePage(
                page->page, cutPictures(*page, std::min(imageOutput, int{kFigurePictures}), settings_, scratch),
                officeOptions_);
            for (const TextRect& half : halves)
                officePages_.push_back(writers::office::ClipOfficePage(whole, half, officeOptions_));
        }
        tookPage(*page);
        return PageWritten::kWritten;
    }

    bool commitsWhenCancelled() const override { return true; }

    bool commit(std::string& failure) override {
        const std::string bytes = build(failure);
        if (!failure.empty()) return false;
        if (!bytes.empty() && WriteFileWhole(path_, bytes)) return true;
        failure = notSavedText(path_);
        return false;
    }

protected:
    OfficePagesWriter(CDrawListDlg& pages, const TextSaveSettings& settings,
                      const OutputOptions& options, const COcrTxDoc& document, int kind, int engineMode)
        : LoadedPagesWriter(pages, settings), options_(options), document_(document), kind_(kind) {
        officeOptions_.layoutMode = officeLayoutMode(kind, options);
        officeOptions_.centring = settings.centrePages;
        officeOptions_.letterColours = settings.letterColours;
        officeOptions_.ruledLines = options.ruledLines != 0 && kind != kKindEpub;
        officeOptions_.engineMode = engineMode;
    }
    // Called once a page is in the model.
    virtual void tookPage(const LoadedPage&) {}
    // The whole package, empty when it cannot be built (failure set when
    // there is more to say than that).
    virtual std::string build(std::string& failure) = 0;

    const OutputOptions options_;
    const COcrTxDoc& document_;
    const int kind_;
    OfficeOptions officeOptions_;
    std::vector<OfficePage> officePages_;
    writers::office::PackageFonts fonts_;
};

// Word (101) and PowerPoint (103) packages and XPS documents (104).
class OfficePackageWriter final : public OfficePagesWriter {
public:
    OfficePackageWriter(CDrawListDlg& pages, const TextSaveSettings& settings,
                        const OutputOptions& options, const COcrTxDoc& document, int kind, int engineMode)
        : OfficePagesWriter(pages, settings, options, document, kind, engineMode) {}

private:
    std::string build(std::string& failure) override {
        const std::string name = std::filesystem::path(path_).stem().string();
        switch (kind_) {
        case kKindPowerPointXml: return writers::office::BuildPptx(officePages_, fonts_, name);
        case kKindXps: {
            const std::string font = subsetFont(officePages_, failure);
            return font.empty() ? std::string() : writers::office::BuildXps(officePages_, font);
        }
        default: return writers::office::BuildDocx(officePages_, officeOptions_, fonts_, name);
        }
    }
};

// EPUB3 books; the title and author they took go back into the options.
class EpubBookWriter final : public OfficePagesWriter {
public:
    EpubBookWriter(CDrawListDlg& pages, const TextSaveSettings& settings,
                   OutputOptions& options, const COcrTxDoc& document, int engineMode)
        : OfficePagesWriter(pages, settings, options, document, kKindEpub, engineMode),
          chosen_(options) {}

    bool commit(std::string& failure) override {
        if (!OfficePagesWriter::commit(failure)) return false;
        chosen_.epubTitle = book_.title;
        chosen_.epubAuthor = book_.author;
        return true;
    }

private:
    void tookPage(const LoadedPage& taken) override {
        if (options_.epubTitlePage <= 0 || officePages_.size() > 1) return;
        // The cover is the first page's image, its larger side at most 1000 pixels.
        LoadedPage first = taken;
        first.page.figures = {{0, 0, first.page.width, first.page.height}};
        TextSaveSettings cover = settings_;
        const int longest = std::max(first.page.width, first.page.height);
        cover.pictureDpi = longest > kCoverPixels ? first.page.dpi * kCoverPixels / longest : first.page.dpi;
        cover.pictureQuality = kCoverQuality;
        const auto pictures = cutPictures(first, kFigurePictures, cover, path_ + "$cover.jpg");
        if (!pictures.empty()) book_.coverJpeg = pictures.front().jpeg;
    }

    std::string build(std::string&) override {
        book_.title = options_.epubTitle.empty() ? std::filesystem::path(path_).stem().string() : options_.epubTitle;
        book_.author = options_.epubAuthor.empty() ? LoginUserName() : options_.epubAuthor;
        book_.identifier = "urn:uuid:" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        book_.modified =
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddThh:mm:ssZ")).toStdString();
        book_.font = settings_.epubFont;
        return writers::office::BuildEpub(officePages_, book_);
    }

    OutputOptions& chosen_;
    writers::office::BookInfo book_;
};

// Ichitaro documents, at most 1000 pages each: a longer save makes several
// documents named "_1", "_2"... Each is written into a temporary file beside
// its destination and renamed when finished; a cancelled save still keeps
// the pages taken so far.
class TaroDocumentWriter final : public LoadedPagesWriter {
public:
    TaroDocumentWriter(CDrawListDlg& pages, const TextSaveSettings& settings,
                       const OutputOptions& options, const COcrTxDoc& document, int selectedPages)
        : LoadedPagesWriter(pages, settings),
          options_(options),
          document_(document),
          several_(selectedPages > kTaroPages) {}

    ~TaroDocumentWriter() override {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove(temporary(), ignored);
    }

    std::string progressText() const override { return "一太郎ファイル保存中..."; }
    PageReading reads() const override { return PageReading::kWhole; }  // the result items

    PageWritten page(const PageToWrite& p) override {
        if (!failure_.empty()) return PageWritten::kSkipped;
        PageRecord record;
        if (p.item.pageId <= 0 || !pages_.GetPageImageInfo(p.item.pageId, record, false)) {
            // Said whether or not progress is shown: the page is missing from the document.
            p.say(noImageText(p.number, p.item));
            return PageWritten::kSkipped;
        }
        if (document_file_ && document_file_->pageCount() >= kTaroPages && !finish()) return PageWritten::kSkipped;
        if (!document_file_) document_file_ = std::make_unique<writers::CTaroFile>(temporary());
        writers::CTaroFile& writer = *document_file_;
        writer.SetPageInfo(record.width, record.height, record.resolution);
        // A two-page spread goes in as two pages, split at its gutter.
        const int gutter = options_.spreadSplit > 0 ? document_.FindColumnGutter(p.stored.areas()) : 0;
        if (options_.imageOutput != kNoPictures) {
            // A page kept whole may show its whole image with the text painted out.
            const bool wholePage = options_.imageOutput >= kPageBackground && gutter < 1;
            std::vector<TextRect> painted;
            if (wholePage) {
                if (!p.stored.textFault.empty()) p.say(p.stored.textFault);
                if (const auto loaded = loadPage(pages_, p.stored, p.item, p.number)) painted = loaded->rects;
            }
            writer.SetFigureImage(MakeWorkFilePath(pages_.workFolder(), record.name), record.multiLevel,
                                  record.rotation, settings_.pictureDpi, wholePage, std::move(painted));
        }
        const std::vector<TextRect> halves = SpreadHalves(gutter, record.width, record.height, options_.spreadSplit);
        bool written = true;
        if (halves.empty()) written = writer.WriteTaroPage(p.stored) != 0;
        for (const TextRect& half : halves) written = writer.WriteTaroPage(p.stored, &half) != 0 && written;
        if (written) return PageWritten::kWritten;
        if (!writer.message().empty()) p.say(writer.message());
        return PageWritten::kFailed;
    }

    bool commitsWhenCancelled() const override { return true; }

    std::string refusal() const override { return failure_; }

    bool commit(std::string& failure) override {
        if (document_file_ && !finish()) failure = failure_;
        return failure.empty();
    }

private:
    std::string temporary() const { return path_ + "$"; }

    // The document in hand finished into its destination; false (failure_
    // set) when it could not be.
    bool finish() {
        ++number_;
        std::string destination = path_;
        // Several documents carry a running number on their names.
        if (several_) {
            const std::filesystem::path p(path_);
            destination =
                (p.parent_path() / (p.stem().string() + "_" + std::to_string(number_) + p.extension().string())).string();
        }
        const bool finished = document_file_->Finish();
        document_file_.reset();
        std::error_code failed;
        if (finished) std::filesystem::rename(temporary(), destination, failed);
        if (finished && !failed) return true;
        failure_ = notSavedText(destination);
        return false;
    }

    const OutputOptions options_;
    const COcrTxDoc& document_;
    const bool several_;
    std::unique_ptr<writers::CTaroFile> document_file_;
    int number_ = 0;
    std::string failure_;
};

template <>
std::unique_ptr<DocumentWriter> MakeWriter<OfficePackageWriter>(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return std::make_unique<OfficePackageWriter>(saves.pages(), saves.host().textSaveSettings(), saves.options(),
                                                 saves.document(), job.kind, saves.host().engineMode());
}

template <>
std::unique_ptr<DocumentWriter> MakeWriter<EpubBookWriter>(TextSaveDispatcher& saves, const FormatSaveJob&) {
    return std::make_unique<EpubBookWriter>(saves.pages(), saves.host().textSaveSettings(), saves.options(),
                                            saves.document(), saves.host().engineMode());
}

template <>
std::unique_ptr<DocumentWriter> MakeWriter<TaroDocumentWriter>(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    const int selected = static_cast<int>(std::count_if(job.list.begin(), job.list.end(), [&saves](const PageSelectItem& i) {
        return i.selected && saves.pages().GetResultPageNumber(i.pageId) > 0;
    }));
    return std::make_unique<TaroDocumentWriter>(saves.pages(), saves.host().textSaveSettings(), saves.options(),
                                                saves.document(), selected);
}

}  // namespace varnel::writers
