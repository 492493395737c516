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

#include "base/save_formats.h"         // for FileKind
#include "codepage.h"                  // for win::sjisToUtf8
#include "document/stored_bytes.h"     // for readWholeFile
#include "document/text_document.h"    // for COcrTxDoc
#include "document/text_records.h"     // for CreateFontSubset
#include "output/office_packages.h"    // for BuildDocx, BuildPptx, BuildXps, BuildEpub
#include "output/saved_pages.h"        // for loadPage, cutPictures, WriteFileWhole
#include "output/taro_file.h"          // for CTaroFile
#include "output/text_saves.h"

namespace varnel::document {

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

const char* progressText(int kind) {
    switch (kind) {
    case kKindPowerPointXml: return "PowerPointファイル保存中...";
    case kKindXps: return "Xpsファイル保存中...";
    case kKindEpub: return "EPUB3ファイル保存中...";
    default: return "Wordファイル保存中...";
    }
}

std::string faceOf(const TextPageFont& font) {
    return win::sjisToUtf8(std::string(font.face, strnlen(font.face, sizeof font.face)));
}

}  // namespace

int TextSaveDispatcher::officeLayoutType(int kind) const {
    return kind == kKindWordXml ? options_.rtfMode : options_.rtfLayout;
}

writers::office::OfficeLayoutMode TextSaveDispatcher::officeLayoutMode(int kind) const {
    using namespace writers::office;
    const int type = officeLayoutType(kind);
    switch (kind) {
    case kKindEpub: return kFlowLayout;
    case kKindXps: return kLineBreakLayout;  // each recognised line placed
    // Word 2007: the page layout, the columns' lines, or flowing text.
    case kKindWordXml:
        return type == kRtfLayoutPriority ? kKeepLayout : type == kRtfColumnPriority ? kLineBreakLayout : kFlowLayout;
    default: return type != 0 ? kKeepLayout : kFlowLayout;
    }
}

bool TextSaveDispatcher::subsetFont(const std::vector<OfficePage>& pages, const std::string& path, std::string& out) {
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
    const bool read = result == kSubsetOk && readWholeFile(subset, bytes) == FileResult::kOk;
    if (!read) {
        message(font + "のサブセットが作成できません。" + std::to_string(result), MessageIcon::kError);
        return false;
    }
    out.assign(bytes.begin(), bytes.end());
    return true;
}

void TextSaveDispatcher::collectOfficePages(std::vector<OfficePage>& out, const std::string& path,
                                           PageSelection& list, int kind, bool progress,
                                           writers::office::PackageFonts& fonts) {
    const TextSaveSettings settings = host_.textSaveSettings();
    OfficeOptions options;
    options.layoutMode = officeLayoutMode(kind);
    options.centring = settings.centrePages;
    options.letterColours = settings.letterColours;
    options.ruledLines = options_.ruledLines != 0 && kind != kKindEpub;
    options.engineMode = host_.engineMode();
    // Presentations always take the figures as pictures.
    const int imageOutput = kind == kKindPowerPointXml ? kFigurePictures : options_.imageOutput;
    SaveProgress& box = host_.progress();
    box.begin(progressText(kind), path, 2 * static_cast<int>(list.size()), progress);
    const std::string scratch = path + "$picture.jpg";
    for (const PageSelectItem& item : list) {
        box.advance(1);
        const auto page = loadPageForSave(item, progress);
        if (!page) {
            box.advance(1);
            continue;
        }
        if (out.empty()) {
            if (const std::string face = faceOf(page->header.fonts[1]); !face.empty()) fonts.japanese = face;
            if (const std::string face = faceOf(page->header.fonts[2]); !face.empty()) fonts.western = face;
        }
        // A two-page spread of a layout-keeping package goes in as two pages, split at its gutter.
        const bool splits =
            kind != kKindEpub && officeLayoutType(kind) == kRtfLayoutPriority && options_.spreadSplit > kSplitNone;
        const std::vector<TextRect> halves =
            splits ? SpreadHalves(document_.FindColumnGutter(page->page.tablePath), page->page.width,
                                  page->page.height, options_.spreadSplit)
                   : std::vector<TextRect>{};
        if (halves.empty()) {
            out.push_back(writers::office::CollectOfficePage(
                page->page, cutPictures(*page, imageOutput, settings, scratch), options));
        } else {
            // The halves take the figures, never the whole page behind them.
            const OfficePage whole = writers::office::CollectOfficePage(
                page->page, cutPictures(*page, std::min(imageOutput, int{kFigurePictures}), settings, scratch), options);
            for (const TextRect& half : halves) out.push_back(writers::office::ClipOfficePage(whole, half, options));
        }
        box.advance(1);
        // A cancelled save still writes the pages collected so far.
        if (box.cancelled()) break;
    }
    box.end();
}

int TextSaveDispatcher::SaveAsOfficeXml(const std::string& path, PageSelection& list, int kind, bool progress) {
    std::vector<OfficePage> pages;
    writers::office::PackageFonts fonts;
    collectOfficePages(pages, path, list, kind, progress, fonts);
    if (pages.empty()) return 0;
    OfficeOptions options;
    options.layoutMode = officeLayoutMode(kind);
    const std::string name = std::filesystem::path(path).stem().string();
    std::string bytes;
    switch (kind) {
    case kKindPowerPointXml: bytes = writers::office::BuildPptx(pages, fonts, name); break;
    case kKindXps: {
        std::string font;
        if (!subsetFont(pages, path, font)) return 0;
        bytes = writers::office::BuildXps(pages, font);
        break;
    }
    default: bytes = writers::office::BuildDocx(pages, options, fonts, name); break;
    }
    if (bytes.empty() || !WriteFileWhole(path, bytes)) {
        message(notSavedText(path), MessageIcon::kError);
        return 0;
    }
    return 1;
}

int TextSaveDispatcher::SaveAsEpub3(const std::string& path, PageSelection& list, bool progress) {
    std::vector<OfficePage> pages;
    writers::office::PackageFonts fonts;
    collectOfficePages(pages, path, list, kKindEpub, progress, fonts);
    if (pages.empty()) return 0;
    writers::office::BookInfo book;
    book.title = options_.epubTitle.empty() ? std::filesystem::path(path).stem().string() : options_.epubTitle;
    book.author = options_.epubAuthor.empty() ? LoginUserName() : options_.epubAuthor;
    book.identifier = "urn:uuid:" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    book.modified = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddThh:mm:ssZ")).toStdString();
    if (options_.epubTitlePage > 0) {
        // The cover is the first page's image, its larger side at most 1000 pixels.
        for (const PageSelectItem& item : list) {
            const int n = textPageNumber(item);
            if (n <= 0) continue;
            if (const auto first = loadPage(pages_, textPages_, item, n)) {
                first->page.figures = {{0, 0, first->page.width, first->page.height}};
                TextSaveSettings cover = host_.textSaveSettings();
                const int longest = std::max(first->page.width, first->page.height);
                cover.pictureDpi = longest > kCoverPixels ? first->page.dpi * kCoverPixels / longest : first->page.dpi;
                cover.pictureQuality = kCoverQuality;
                const auto pictures = cutPictures(*first, kFigurePictures, cover, path + "$cover.jpg");
                if (!pictures.empty()) book.coverJpeg = pictures.front().jpeg;
            }
            break;
        }
    }
    const std::string bytes = writers::office::BuildEpub(pages, book);
    if (bytes.empty() || !WriteFileWhole(path, bytes)) {
        message(notSavedText(path), MessageIcon::kError);
        return 0;
    }
    options_.epubTitle = book.title;
    options_.epubAuthor = book.author;
    return 1;
}

int TextSaveDispatcher::SaveAsTaro(const std::string& path, PageSelection& list, bool progress) {
    const int selected = static_cast<int>(std::count_if(list.begin(), list.end(), [this](const PageSelectItem& i) {
        return i.selected && textPageNumber(i) > 0;
    }));
    const int documents = (selected + kTaroPages - 1) / kTaroPages;
    const std::string temporary = path + "$";
    const int pictureDpi = host_.textSaveSettings().pictureDpi;
    SaveProgress& box = host_.progress();
    box.begin("一太郎ファイル保存中...", path, 2 * static_cast<int>(list.size()), progress);
    int result = 0, taken = 0, number = 0;
    std::size_t next = 0;
    bool cancelled = false;
    while (next < list.size() && !cancelled) {
        writers::CTaroFile writer(temporary);
        for (; next < list.size() && writer.pageCount() < kTaroPages; ++next) {
            const PageSelectItem& item = list[next];
            const int n = textPageNumber(item);
            PageRecord record;
            if (!item.selected || n <= 0) {
                box.advance(2);
                continue;
            }
            if (item.pageId <= 0 || !pages_.GetPageImageInfo(item.pageId, record, false)) {
                message(noImageText(n, item), MessageIcon::kError);
                box.advance(2);
                continue;
            }
            writer.SetPageInfo(record.width, record.height, record.resolution);
            box.advance(1);
            std::string textPath, tablePath;
            textPages_.GetTextFilePath(textPath, n);
            textPages_.GetTableFilePath(tablePath, n);
            // A two-page spread goes in as two pages, split at its gutter.
            const int gutter = options_.spreadSplit > 0 ? document_.FindColumnGutter(tablePath) : 0;
            if (options_.imageOutput != kNoPictures) {
                // A page kept whole may show its whole image with the text painted out.
                const bool wholePage = options_.imageOutput >= kPageBackground && gutter < 1;
                std::vector<TextRect> painted;
                if (wholePage)
                    if (const auto loaded = loadPage(pages_, textPages_, item, n)) painted = loaded->rects;
                writer.SetFigureImage(MakeWorkFilePath(pages_.workFolder(), record.name), record.multiLevel,
                                      record.rotation, pictureDpi, wholePage, std::move(painted));
            }
            const std::vector<TextRect> halves = SpreadHalves(gutter, record.width, record.height, options_.spreadSplit);
            bool written = true;
            if (halves.empty()) written = writer.WriteTaroPage(textPath, tablePath) != 0;
            for (const TextRect& half : halves) written = writer.WriteTaroPage(textPath, tablePath, &half) != 0 && written;
            if (!written) {
                if (!writer.message().empty()) message(writer.message(), MessageIcon::kError);
                message("ページの保存に失敗しました。\n\nPage : " + std::to_string(n) + "\t画像名 : " + item.name,
                        MessageIcon::kError);
            }
            ++taken;
            box.advance(1);
            if ((cancelled = box.cancelled())) break;
        }
        if (writer.pageCount() == 0) break;
        ++number;
        // Several documents carry a running number on their names.
        std::string destination = path;
        if (documents > 1) {
            const std::filesystem::path p(path);
            destination = (p.parent_path() / (p.stem().string() + "_" + std::to_string(number) + p.extension().string())).string();
        }
        std::error_code failed;
        if (!writer.Finish() || (std::filesystem::rename(temporary, destination, failed), failed)) {
            std::filesystem::remove(temporary, failed);
            message(notSavedText(destination), MessageIcon::kError);
            result = 0;
            break;
        }
        result = 1;
    }
    box.end();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return cancelled ? 1 : taken > 0 ? result : 0;
}

}  // namespace varnel::document
