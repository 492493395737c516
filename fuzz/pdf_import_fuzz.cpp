// A PDF file imported as pages: opened, every page held to the image limits
// on its box and rendered within a short time budget, the page files handed
// over and the work folder emptied. A page that draws without end is
// stopped by the budget, not by the fuzzer's timeout.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_input.h"
#include "input/pdf_pages.h"

namespace {

// Low enough to keep each input quick, high enough for any small page.
constexpr int kFuzzDpi = 50;
constexpr double kFuzzRenderSeconds = 2.0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnel::input;
    const std::string folder = fuzz::scratchFolder();
    const std::string path = folder + "/import.pdf";
    const std::string work = folder + "/pdf_work";
    std::filesystem::create_directories(work);
    if (!fuzz::writeFile(path, data, size)) return 0;
    PdfIntake intake;
    intake.workFolder = work;
    intake.dpi = kFuzzDpi;
    intake.renderSeconds = kFuzzRenderSeconds;
    intake.addPage = [](const std::string& pageFile, bool) {
        if (!std::filesystem::is_regular_file(pageFile)) std::abort();
        return PdfPageAnswer::kSkipped;
    };
    ImportPdfPages(path, intake);
    // The work folder is emptied, whatever became of the import.
    if (!std::filesystem::is_empty(work)) std::abort();
    return 0;
}
