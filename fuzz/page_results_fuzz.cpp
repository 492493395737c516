// A page's set of stored files (page text, table file, area file), cut from
// one input, read by the result visitor and written by the CSV and HTML
// writers. The output must stay bounded by the page, whatever the files claim.
#include <filesystem>
#include <memory>
#include <string>

#include "document/page_paths.h"
#include "document/page_results.h"
#include "fuzz_input.h"
#include "output/delimited_writers.h"
#include "output/html_writers.h"
#include "work_folder.h"

namespace {

// Far beyond what a page of 20,000 characters and 255 x 255 cells writes.
constexpr std::uintmax_t kMostOutputBytes = 64u << 20;

void writeWith(varnel::writers::COcrResultStdStream& writer, const std::string& text, const std::string& table,
               const std::string& out) {
    if (!writer.OpenFile(out)) return;
    writer.WritePage(varnel::document::ReadStoredPageResult(text, table));
    writer.CloseFile();
    writer.CommitFile();
    std::error_code error;
    if (std::filesystem::file_size(out, error) > kMostOutputBytes && !error) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const std::string work = fuzz::scratchFolder() + "/work";
    for (const char* folder : {"TEXT", "FLT", "FLA", "out"}) fs::create_directories(work + "/" + folder);
    const auto parts = fuzz::splitParts(data, size, 3);
    const std::string text = work + "/TEXT/TEXT.0001", table = work + "/FLT/TEXT.0001.flt",
                      area = work + "/FLA/TEXT.0001.fla";
    if (!fuzz::writeFile(text, parts[0].data(), parts[0].size()) ||
        !fuzz::writeFile(table, parts[1].data(), parts[1].size()) ||
        !fuzz::writeFile(area, parts[2].data(), parts[2].size()))
        return 0;
    {
        varnel::writers::CCustomDelimiterFile csv;
        csv.cellDelimiter = ',';
        csv.lineDelimiter = '\n';
        writeWith(csv, text, table, work + "/out/page.csv");
    }
    {
        varnel::writers::CXHTMLFileWithStyle xhtml;
        writeWith(xhtml, text, table, work + "/out/page.htm");
    }
    return 0;
}
