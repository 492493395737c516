/*
 * Turns the chosen pages of a PDF into TIFF files one at a time and passes each to the caller
 * before the next is rendered. ImportPdfPages drives the loop and the callbacks of PdfIntake,
 * while Rasteriser owns the library object and applies the same settings at every open. A password
 * that was asked for stays in a local variable, because the document is opened again between
 * batches. Once the page loop is reached, every way out of it passes through the release and the
 * emptying of the work folder.
 */
#include "input/pdf_pages.h"

#include <cfenv>
#include <filesystem>
#include <memory>
#include <system_error>

#include "document/image_limits.h"  // for kMaxImageSide, kMaxImagePixels
#include "document/page_paths.h"    // for fileStem
#include "msgbox.h"               // for MB_ICONERROR, MB_ICONEXCLAMATION
#include "rastelle.h"

namespace varnel::input {

namespace {

// Texts with a leading newline are appended to kRenderFailed and followed by the page number;
// those with a trailing newline are followed by the file's path.
constexpr char kCannotOpen[] = "このファイルは開けません";
constexpr char kDamaged[] = "このPDFファイルは壊れているか、PDFファイルではないため開けません。\n";
constexpr char kCreateFailed[] = "ファイル作成に失敗しました";
constexpr char kRenderFailed[] = "変換に失敗しました";
constexpr char kPageTooLarge[] = "\nページが大きすぎるため画像にできません。ページ: ";
constexpr char kReopenFailed[] = "ファイルの再オープンに失敗しました。";
constexpr char kNameTooLong[] = "ファイル名が長すぎるため登録できません。\n";
constexpr char kRenderTooLong[] = "\nページの描画が時間内に終わらないため画像にできません。ページ: ";
constexpr char kRenderTooLarge[] = "\nページの描画に必要なメモリーが多すぎるため画像にできません。ページ: ";

// The rasteriser's object from creation to release; release closes the
// document, destroys the object and uninitialises the rasteriser, as every
// path that set it up must.
class Rasteriser {
public:
    Rasteriser() {
        RastelleInitialize();
        object_ = RastelleCreateObject();
    }
    ~Rasteriser() { release(); }
    Rasteriser(const Rasteriser&) = delete;
    Rasteriser& operator=(const Rasteriser&) = delete;

    RastelleObject* get() const { return object_; }
    // A failed open leaves opened_ false and the object alive, so the caller can read error() and
    // try again with a password on the same object.
    bool open(const std::string& path, const std::string& password, const PdfIntake& intake) {
        const int dpi = intake.dpi;
        if (RastelleOpenA(object_, path.c_str(), password.c_str()) == 0) return false;
        opened_ = true;
        constexpr int kSmoothed = 1, kOwnRotation = 1, kLossless = 2;
        RastelleSetRenderingMode(object_, kSmoothed);
        RastelleSetRotateMode(object_, kOwnRotation);
        RastelleSetXDPI(object_, static_cast<float>(dpi));
        RastelleSetYDPI(object_, static_cast<float>(dpi));
        RastelleSetCompression(object_, kLossless);
        // A page is held to the limits of every image coming in before it
        // is rendered.
        RastelleSetPageLimits(object_, document::kMaxImageSide, document::kMaxImagePixels);
        // The library gets the intake's address for its callback, so the intake must outlive this
        // object. Without a renderWait a null callback is passed, which keeps waitOn from calling
        // an empty std::function.
        RastelleSetRenderBudget(object_, intake.renderSeconds, intake.renderWait ? &waitOn : nullptr,
                                const_cast<PdfIntake*>(&intake));
        return true;
    }
    // Clearing object_ makes a second call do nothing, so the explicit release at the end of an
    // import and the destructor can both run.
    void release() {
        if (object_ == nullptr) return;
        if (opened_) RastelleClose(object_);
        RastelleDestroyObject(object_);
        RastelleUnInitialize();
        object_ = nullptr;
        opened_ = false;
    }
    RastelleError error() const { return RastelleGetLastError(object_); }

private:
    static bool waitOn(double elapsed, void* intake) { return static_cast<PdfIntake*>(intake)->renderWait(elapsed); }

    RastelleObject* object_ = nullptr;
    bool opened_ = false;
};

// Only regular files directly in the folder go; subfolders stay. A file that cannot be removed is
// passed over, while an error of the iteration itself ends the loop.
void removeFiles(const std::string& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_regular_file(ignored)) std::filesystem::remove(it->path(), ignored);
    }
}

}  // namespace

// Page 12 of report.pdf is named report12.tif, without the "page" that multiPageName puts before
// the number.
std::string PdfPageFileName(const std::string& folder, const std::string& path, int page) {
    return (std::filesystem::path(folder) / (document::fileStem(path) + std::to_string(page) + ".tif")).string();
}

PdfImportResult ImportPdfPages(const std::string& path, const PdfIntake& intake) {
    const auto tell = [&intake](const std::string& text, unsigned icon) {
        if (intake.tell) intake.tell(text, icon);
    };
    // With an empty folder the page files would land in the current directory, so the import ends
    // before the rasteriser is set up.
    if (intake.workFolder.empty()) return PdfImportResult::kFailed;
    auto rasteriser = std::make_unique<Rasteriser>();
    std::string password;
    if (!rasteriser->open(path, password, intake)) {
        // A damaged file is said as such; asking it for a password would
        // only lead the user on.
        if (rasteriser->error() == RastelleError::kDamaged) {
            tell(kDamaged + path, MB_ICONERROR);
            return PdfImportResult::kFailed;
        }
        if (!intake.askPassword) return PdfImportResult::kFailed;
        // There is one retry only; a cancelled prompt and a second failed open end alike, with the
        // same message.
        if (!intake.askPassword(password) || !rasteriser->open(path, password, intake)) {
            tell(kCannotOpen, MB_ICONEXCLAMATION);
            return PdfImportResult::kFailed;
        }
    }
    const int pageCount = RastelleGetPageCount(rasteriser->get());
    std::vector<int> pages;
    if (pageCount <= 1) {
        // One page gives the list {1}. A count of zero or below gives an empty list, so the loop
        // is skipped and the result stays kFailed.
        pages.assign(pageCount == 1 ? 1 : 0, 1);
    } else if (intake.choosePages) {
        if (!intake.choosePages(pageCount, pages)) return PdfImportResult::kStopped;
    } else {
        for (int page = 1; page <= pageCount; ++page) pages.push_back(page);
    }
    PdfImportResult last = PdfImportResult::kFailed;
    const bool several = pages.size() > 1 || intake.severalFiles;
    for (std::size_t done = 0; done < pages.size(); ++done) {
        // Each page renders in the default floating-point state, whatever
        // the page before left behind.
        std::fesetenv(FE_DFL_ENV);
        const std::string pageFile = PdfPageFileName(intake.workFolder, path, pages[done]);
        // The added 1 is the terminating zero: a name of 259 bytes passes, one of 260 is refused.
        // The result stays what the previous page made it, or kFailed at the first page.
        if (pageFile.size() + 1 > kPdfPagePathLimit) {
            if (intake.reportLongNames) tell(kNameTooLong + path, MB_ICONEXCLAMATION);
            break;
        }
        if (RastelleCreateImageA(rasteriser->get(), pageFile.c_str()) == 0) {
            tell(kCreateFailed, MB_ICONERROR);
            last = PdfImportResult::kFailed;
            break;
        }
        if (RastelleRenderPage(rasteriser->get(), pages[done]) == 0) {
            // A cancel is told apart before any failure text is built, so it ends the import
            // without a message.
            if (rasteriser->error() == RastelleError::kRenderCancelled) {
                last = PdfImportResult::kStopped;
                break;
            }
            std::string text = kRenderFailed;
            if (rasteriser->error() == RastelleError::kPageTooLarge)
                text += kPageTooLarge + std::to_string(pages[done]);
            if (rasteriser->error() == RastelleError::kRenderTimedOut)
                text += kRenderTooLong + std::to_string(pages[done]);
            if (rasteriser->error() == RastelleError::kRenderTooLarge)
                text += kRenderTooLarge + std::to_string(pages[done]);
            tell(text, MB_ICONERROR);
            last = PdfImportResult::kFailed;
            break;
        }
        // The image is closed before addPage runs, because the caller reads the finished file by
        // its name.
        RastelleCloseImage(rasteriser->get());
        const PdfPageAnswer answer = intake.addPage ? intake.addPage(pageFile, several) : PdfPageAnswer::kSkipped;
        if (answer == PdfPageAnswer::kStop) {
            last = PdfImportResult::kStopped;
            break;
        }
        // Each page overwrites the result, so the last one handled decides: added then skipped
        // ends as kFailed, skipped then added as kDone.
        last = answer == PdfPageAnswer::kAdded ? PdfImportResult::kDone : PdfImportResult::kFailed;
        // With 120 pages the document is reopened after the 50th and the 100th; with exactly 50 it
        // is not, as no page would follow.
        const bool batchEnds = (done + 1) % kPdfPagesPerOpen == 0 && done + 1 < pages.size();
        if (batchEnds) {
            rasteriser = std::make_unique<Rasteriser>();
            if (!rasteriser->open(path, password, intake)) {
                tell(kReopenFailed, MB_ICONERROR);
                last = PdfImportResult::kFailed;
                break;
            }
        }
    }
    // A failed render leaves the loop without RastelleCloseImage, so the rasteriser is released
    // before the page files are removed.
    rasteriser->release();
    removeFiles(intake.workFolder);
    return last;
}

}  // namespace varnel::input
