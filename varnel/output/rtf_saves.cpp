// The RTF saves of the recognised text (flowing text or the page layout
// kept) and the Word document save, which converts that RTF through
// LibreOffice when it is installed.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/save_formats.h"         // for FileKind
#include "document/page_store.h"       // for CDrawListDlg, MakeWorkFilePath
#include "document/stored_bytes.h"     // for readWholeFile
#include "document/text_document.h"    // for COcrTxDoc
#include "document/text_page_file.h"   // for FontFaceUtf8
#include "document/text_page_store.h"  // for CTextPage
#include "output/format_writers.h"     // for MakeWriter
#include "output/rtf_flowing.h"        // for CRtfConvert2, CRtfConvertTaro
#include "output/rtf_layout.h"         // for CRtfConvert
#include "output/save_commands.h"      // for SaveCommands::SaveForWordTransferFlowing
#include "output/saved_pages.h"        // for LoadedPage, cutPictures
#include "output/text_saves.h"

namespace varnel::writers {

using namespace document;

namespace {

constexpr char kProgressText[] = "RTFファイル保存中...";
constexpr char kNoConverter[] =
    "Word文書への変換に使うLibreOfficeが見つかりません。\nRTF形式のまま保存しました。\n\nファイル名 : ";
constexpr char kConversionFailed[] = "Word文書に変換できませんでした。\nRTF形式のまま保存しました。\n\nファイル名 : ";
// A conversion of a long document by LibreOffice may take minutes.
constexpr int kConversionWaitMs = 600000;
// The writer kind of the Word transfer's RTF, which is no file format.
constexpr int kWordTransferRtf = -1;

}  // namespace

// The RTF of the pages: each page loaded as it comes, the document built
// when they are all there (its font and colour tables need every page) and
// written whole, or converted to a Word document by LibreOffice when it is
// installed (kept as RTF, with a warning, when it is not or fails).
class RtfDocumentWriter final : public LoadedPagesWriter {
public:
    RtfDocumentWriter(CDrawListDlg& pages, const TextSaveSettings& settings,
                      const OutputOptions& options, const COcrTxDoc& document, int kind, int engineMode,
                      bool wordDocument)
        : LoadedPagesWriter(pages, settings),
          options_(options),
          document_(document),
          kind_(kind),
          engineMode_(engineMode),
          wordDocument_(wordDocument) {}

    std::string progressText() const override { return kProgressText; }

    PageWritten page(const PageToWrite& p) override {
        PageWritten outcome = PageWritten::kWritten;
        auto loaded = load(p, outcome);
        if (!loaded) return outcome;
        loaded_.push_back(std::move(loaded));
        return PageWritten::kWritten;
    }

    bool commit(std::string& failure) override {
        const std::string document = build();
        if (wordDocument_) return commitWordDocument(document, failure);
        if (WriteFileWhole(path_, document)) return true;
        failure = std::string(kCannotWriteText) + " " + path_;
        return false;
    }

    std::string notice() const override { return notice_; }

private:
    std::string build() const;
    bool commitWordDocument(const std::string& document, std::string& failure);

    const OutputOptions options_;
    const COcrTxDoc& document_;
    const int kind_;
    const int engineMode_;
    const bool wordDocument_;
    std::vector<std::unique_ptr<LoadedPage>> loaded_;
    std::string notice_;
};

std::string RtfDocumentWriter::build() const {
    std::string out;
    int written = 0;
    // The RTF mode (the save dialog's "再現性") keeps the page layout, lays
    // the text out in columns or lets it flow; a mode of no meaning flows.
    // Ichitaro and the Word transfer always take flowing text.
    const int mode = kind_ == kKindRtf && (options_.rtfMode == kRtfLayoutPriority || options_.rtfMode == kRtfColumnPriority)
                         ? options_.rtfMode
                         : kRtfFlowing;
    const TextPageFont& font = loaded_.front()->header.fonts[2];
    const std::string face = document::FontFaceUtf8(font);
    const std::string scratch = path_ + "$picture.jpg";
    if (mode != kRtfFlowing) {
        writers::rtf::CRtfConvert writer;
        writer.centring = settings_.centrePages;
        writer.engineMode = engineMode_;
        writer.WriteHeader(out, face, font.charset);
        if (settings_.letterColours) {
            for (const auto& page : loaded_) writer.CollectPageColors(page->page);
            writer.WriteColorTable(out);
        }
        for (const auto& page : loaded_) {
            // In layout priority a two-page spread becomes two pages, split at its gutter.
            const std::vector<TextRect> halves =
                mode == kRtfLayoutPriority && options_.spreadSplit > kSplitNone
                    ? SpreadHalves(document_.FindColumnGutter(page->page.text.areas), page->page.width,
                                   page->page.height, options_.spreadSplit)
                    : std::vector<TextRect>{};
            // The halves take the figures, never the whole page behind them.
            const int imageOutput = halves.empty() ? options_.imageOutput : std::min(options_.imageOutput, int{kFigurePictures});
            const std::vector<writers::rtf::PagePicture> pictures = cutPictures(*page, imageOutput, settings_, scratch);
            std::vector<const TextRect*> outputPages{nullptr};
            if (!halves.empty()) outputPages = {&halves[0], &halves[1]};
            for (const TextRect* clip : outputPages) {
                if (mode == kRtfColumnPriority) {
                    // Each page's sections open a new page themselves.
                    if (written > 0) out += "\\sect\n";
                    writer.WritePageSetup(out, page->page, writers::rtf::CRtfConvert::GetPageTextDirection(page->page));
                    writer.WriteColumnLayoutPage(out, page->page, options_.rtfTableForm != 0);
                } else {
                    if (written > 0) out += "\\sectd\\sbkpage\\sect\n";
                    writer.WritePageSetup(out, page->page, -1, clip);
                    writer.WritePositionedFields(out, page->page, options_.rtfTableForm != 0, clip);
                }
                if (options_.ruledLines) writer.WriteRuledLines(out, page->page, clip);
                writer.WriteImageShapes(out, pictures, page->page.dpi, clip);
                out += "\\pard{\\f0\\fs20 \\par}";
                ++written;
            }
        }
    } else {
        std::unique_ptr<writers::rtf::CRtfConvert2> writer;
        if (kind_ == kKindRtfTaro) writer = std::make_unique<writers::rtf::CRtfConvertTaro>();
        else if (kind_ == kWordTransferRtf) writer = std::make_unique<writers::rtf::CRtfConvertFwdToWord>();
        else writer = std::make_unique<writers::rtf::CRtfConvert2>();
        writer->engineMode = engineMode_;
        writer->WriteHeader(out, face, font.charset);
        for (const auto& page : loaded_) {
            writer->WritePageSetup(out, page->page);
            writer->WritePageItems(out, page->page);
            // The Ichitaro RTF holds no pictures, so none are cut for it.
            if (kind_ != kKindRtfTaro)
                writer->WritePictures(out, cutPictures(*page, std::min(options_.imageOutput, 1), settings_, scratch),
                                      page->page.dpi);
        }
    }
    out += "}";
    return out;
}

bool RtfDocumentWriter::commitWordDocument(const std::string& document, std::string& failure) {
    const QString converter = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // LibreOffice converts in a folder of its own, with a profile of its own
    // so that a running copy of it does not take the job.
    QTemporaryDir work;
    const QString rtf = work.filePath(QStringLiteral("document.rtf"));
    const QString doc = work.filePath(QStringLiteral("document.doc"));
    bool converted = !converter.isEmpty() && work.isValid() && WriteFileWhole(rtf.toStdString(), document);
    if (converted) {
        QProcess process;
        process.start(converter, {QStringLiteral("-env:UserInstallation=") +
                                      QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                                  QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                  QStringLiteral("doc:MS Word 97"), QStringLiteral("--outdir"), work.path(), rtf});
        converted = process.waitForFinished(kConversionWaitMs) && process.exitStatus() == QProcess::NormalExit &&
                    QFile::exists(doc);
        if (process.state() != QProcess::NotRunning) process.kill();
    }
    Bytes bytes;
    const bool read = converted && readWholeFile(doc.toStdString(), bytes) == FileResult::kOk && !bytes.empty();
    if (!WriteFileWhole(path_, read ? std::string(bytes.begin(), bytes.end()) : document)) {
        failure = std::string(kCannotWriteText) + " " + path_;
        return false;
    }
    if (!read) notice_ = (converter.isEmpty() ? kNoConverter : kConversionFailed) + path_;
    return true;
}

// A Word document is the RTF of the save's options, converted.
template <>
std::unique_ptr<DocumentWriter> MakeWriter<RtfDocumentWriter>(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    const bool wordDocument = job.kind == kKindWord;
    return std::make_unique<RtfDocumentWriter>(saves.pages(), saves.host().textSaveSettings(), saves.options(),
                                               saves.document(), wordDocument ? kKindRtf : job.kind,
                                               saves.host().engineMode(), wordDocument);
}

int SaveCommands::SaveForWordTransferFlowing(const std::string& path, PageSelection& list,
                                             const OutputOptions& options) {
    RtfDocumentWriter writer(loop_.pages(), loop_.host().textSaveSettings(), options,
                             loop_.document(), kWordTransferRtf, loop_.host().engineMode(), false);
    return loop_.writePages(writer, path, list, false);
}

}  // namespace varnel::writers
