// The pages of a PDF file: each chosen page rendered at the PDF input
// resolution into a TIFF file of the PDF work folder and handed to the
// caller, which reads it as an image file (prepared as pages from files
// are). An encrypted document asks for its password; the work folder is
// emptied at the end.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace varnel::input {

// How an import ended.
enum class PdfImportResult : int {
    kDone = 0,     // the last page handled was added
    kStopped = 1,  // the user, a full page store or a cancelled page choice stopped it
    kFailed = 2,   // the file could not be opened or rendered, or the last page was not added
};

// What became of one rendered page handed to the caller.
enum class PdfPageAnswer {
    kAdded,    // it joined the page store
    kSkipped,  // it was left out (registered already, unreadable); go on
    kStop,     // stop the import (cancelled, store full)
};

// Rendered pages are read in batches of this many: the document is closed
// and opened again between batches so that the renderer's caches of a long
// document are let go.
inline constexpr int kPdfPagesPerOpen = 50;

// Page file names are kept within the program's path buffer (bytes with
// the terminating zero): a longer one is refused.
inline constexpr std::size_t kPdfPagePathLimit = 260;

// One page may take this long to render; a page that takes longer (its
// drawing may never end) is stopped and refused.
inline constexpr double kPdfPageRenderSeconds = 30.0;

struct PdfIntake {
    std::string workFolder;  // where the page files go (emptied at the end)
    int dpi = 400;           // resolution of the rendered pages
    bool severalFiles = false;  // the PDF is one of several files opened together
    // A page file name too long for the program is said (the caller's
    // shared state of the operation); otherwise the import stops quietly.
    bool reportLongNames = true;
    // The password of an encrypted document; false when cancelled. Empty:
    // messages are suppressed, and a document that does not open fails.
    std::function<bool(std::string& password)> askPassword;
    // The pages to take (1-based, ascending) of pageCount; false when cancelled.
    std::function<bool(int pageCount, std::vector<int>& pages)> choosePages;
    // A message for the user (UTF-8) with its message-box icon.
    std::function<void(const std::string& text, unsigned icon)> tell;
    // The time budget of each page's rendering (seconds).
    double renderSeconds = kPdfPageRenderSeconds;
    // Called about every 50 ms while a page renders, with the seconds since
    // it began (the caller keeps its windows alive and may show a progress
    // box); true cancels the import.
    std::function<bool(double elapsedSeconds)> renderWait;
    // A rendered page: the page file, whether it is one of several pages.
    std::function<PdfPageAnswer(const std::string& pageFile, bool several)> addPage;
};

// The name of page (from 1) of the PDF at path in folder: the PDF's stem
// followed by the page number, ".tif".
std::string PdfPageFileName(const std::string& folder, const std::string& path, int page);

PdfImportResult ImportPdfPages(const std::string& path, const PdfIntake& intake);

}  // namespace varnel::input
