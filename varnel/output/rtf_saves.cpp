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
#include "document/text_page_store.h"  // for CTextPage
#include "output/rtf_flowing.h"        // for CRtfConvert2, CRtfConvertTaro
#include "output/rtf_layout.h"         // for CRtfConvert
#include "output/saved_pages.h"        // for LoadedPage, cutPictures
#include "output/text_saves.h"

namespace varnel::document {

namespace {

constexpr char kCannotWrite[] = "ファイルが書き込めません。 ";
constexpr char kProgressText[] = "RTFファイル保存中...";
constexpr char kNoConverter[] =
    "Word文書への変換に使うLibreOfficeが見つかりません。\nRTF形式のまま保存しました。\n\nファイル名 : ";
constexpr char kConversionFailed[] = "Word文書に変換できませんでした。\nRTF形式のまま保存しました。\n\nファイル名 : ";
// A conversion of a long document by LibreOffice may take minutes.
constexpr int kConversionWaitMs = 600000;

}  // namespace

int TextSaveDispatcher::SaveForWordTransferFlowing(const std::string& path, PageSelection& list,
                                                   const OutputOptions& options) {
    const OutputOptions saved = options_;
    options_ = options;
    const int result = SaveAsRtf(path, list, kWordTransferRtf, false);
    options_ = saved;
    return result;
}

int TextSaveDispatcher::SaveAsRtf(const std::string& path, PageSelection& list, int kind, bool progress) {
    std::string document;
    const RtfBuild built = writeRtfDocument(document, path, list, kind, progress);
    if (built != RtfBuild::kBuilt) return built == RtfBuild::kCancelled ? 1 : 0;
    if (!WriteFileWhole(path, document)) {
        message(kCannotWrite + path, MessageIcon::kError);
        return 0;
    }
    return 1;
}

TextSaveDispatcher::RtfBuild TextSaveDispatcher::writeRtfDocument(std::string& out, const std::string& path,
                                                                 PageSelection& list, int kind, bool progress) {
    int written = 0;
    // The RTF mode (the save dialog's "再現性") keeps the page layout, lays
    // the text out in columns or lets it flow; a mode of no meaning flows.
    // Ichitaro and the Word transfer always take flowing text.
    const int mode = kind == kKindRtf && (options_.rtfMode == kRtfLayoutPriority || options_.rtfMode == kRtfColumnPriority)
                         ? options_.rtfMode
                         : kRtfFlowing;
    const TextSaveSettings settings = host_.textSaveSettings();
    SaveProgress& box = host_.progress();
    box.begin(kProgressText, path, 2 * static_cast<int>(list.size()), progress);
    std::vector<std::unique_ptr<LoadedPage>> loaded;
    for (const PageSelectItem& item : list) {
        box.advance(1);
        if (auto page = loadPageForSave(item, progress)) loaded.push_back(std::move(page));
    }
    if (loaded.empty()) {
        box.end();
        return RtfBuild::kNoPage;
    }
    const TextPageFont& font = loaded.front()->header.fonts[2];
    const std::string face(font.face, strnlen(font.face, sizeof font.face));
    const std::string scratch = path + "$picture.jpg";
    bool cancelled = false;
    if (mode != kRtfFlowing) {
        writers::rtf::CRtfConvert writer;
        writer.centring = settings.centrePages;
        writer.engineMode = host_.engineMode();
        writer.WriteHeader(out, face, font.charset);
        if (settings.letterColours) {
            for (const auto& page : loaded) writer.CollectPageColors(page->page);
            writer.WriteColorTable(out);
        }
        for (const auto& page : loaded) {
            // In layout priority a two-page spread becomes two pages, split at its gutter.
            const std::vector<TextRect> halves =
                mode == kRtfLayoutPriority && options_.spreadSplit > kSplitNone
                    ? SpreadHalves(document_.FindColumnGutter(page->page.tablePath), page->page.width,
                                   page->page.height, options_.spreadSplit)
                    : std::vector<TextRect>{};
            // The halves take the figures, never the whole page behind them.
            const int imageOutput = halves.empty() ? options_.imageOutput : std::min(options_.imageOutput, int{kFigurePictures});
            const std::vector<writers::rtf::PagePicture> pictures = cutPictures(*page, imageOutput, settings, scratch);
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
            box.advance(1);
            if ((cancelled = box.cancelled())) break;
        }
    } else {
        std::unique_ptr<writers::rtf::CRtfConvert2> writer;
        if (kind == kKindRtfTaro) writer = std::make_unique<writers::rtf::CRtfConvertTaro>();
        else if (kind == kWordTransferRtf) writer = std::make_unique<writers::rtf::CRtfConvertFwdToWord>();
        else writer = std::make_unique<writers::rtf::CRtfConvert2>();
        writer->engineMode = host_.engineMode();
        writer->WriteHeader(out, face, font.charset);
        for (const auto& page : loaded) {
            writer->WritePageSetup(out, page->page);
            writer->WritePageItems(out, page->page);
            // The Ichitaro RTF holds no pictures, so none are cut for it.
            if (kind != kKindRtfTaro)
                writer->WritePictures(out, cutPictures(*page, std::min(options_.imageOutput, 1), settings, scratch),
                                      page->page.dpi);
            ++written;
            box.advance(1);
            if ((cancelled = box.cancelled())) break;
        }
    }
    out += "}";
    box.end();
    return cancelled ? RtfBuild::kCancelled : RtfBuild::kBuilt;
}

int TextSaveDispatcher::SaveAsWord(const std::string& path, PageSelection& list, bool progress) {
    const QString converter = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (converter.isEmpty()) {
        const int result = SaveAsRtf(path, list, kKindRtf, progress);
        if (result == 1) message(kNoConverter + path, MessageIcon::kWarning);
        return result;
    }
    std::string document;
    const RtfBuild built = writeRtfDocument(document, path, list, kKindRtf, progress);
    if (built != RtfBuild::kBuilt) return built == RtfBuild::kCancelled ? 1 : 0;
    // LibreOffice converts in a folder of its own, with a profile of its own
    // so that a running copy of it does not take the job.
    QTemporaryDir work;
    const QString rtf = work.filePath(QStringLiteral("document.rtf"));
    const QString doc = work.filePath(QStringLiteral("document.doc"));
    bool converted = work.isValid() && WriteFileWhole(rtf.toStdString(), document);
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
    if (converted && readWholeFile(doc.toStdString(), bytes) == FileResult::kOk && !bytes.empty()) {
        if (WriteFileWhole(path, std::string(bytes.begin(), bytes.end()))) return 1;
        message(kCannotWrite + path, MessageIcon::kError);
        return 0;
    }
    if (!WriteFileWhole(path, document)) {
        message(kCannotWrite + path, MessageIcon::kError);
        return 0;
    }
    message(kConversionFailed + path, MessageIcon::kWarning);
    return 1;
}

}  // namespace varnel::document
