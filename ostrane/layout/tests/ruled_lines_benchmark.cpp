// Ruled-line extraction over rendered ruled tables of 3 x 3 to 12 x 20 cells
// at 200 to 400 dpi with solid, double and dotted lines and text touching
// its lines: the time per page, and as counters the lines drawn, found, found
// in place and invented. Built with the tests, not run by ctest; run it with
// VARNEL_SOURCE_DIR and VARNEL_BIN_DIR set as ctest sets them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "layout/ruled_line_params.h"
#include "layout/ruled_lines/ruled_lines.h"
#include "records/status.h"
#include "ruled_page_truth.h"
#include "testing/page_image_fixture.h"

namespace {

using namespace ruled_truth;

struct TableRow {
    int rows, columns, dpi;
    const char* options;
};

constexpr TableRow kTables[] = {
    {3, 3, 300, ""},
    {3, 3, 200, "--frame double"},
    {4, 6, 300, "--inner-rules dotted"},
    {4, 6, 400, "--touch"},
    {5, 5, 300, "--inner-rules double"},
    {6, 8, 200, ""},
    {6, 8, 300, "--touch"},
    {6, 8, 400, "--frame double --inner-rules dotted"},
    {8, 10, 300, ""},
    {8, 10, 300, "--rule-width 1.5pt"},
    {8, 10, 200, "--rule-width 0.5pt"},
    {10, 6, 300, "--inner-rules double"},
    {10, 12, 300, "--touch"},
    {12, 12, 300, ""},
    {12, 12, 400, "--frame double"},
    {12, 20, 300, ""},
    {12, 20, 200, "--touch"},
    {15, 4, 300, "--frame none"},
    {20, 12, 300, ""},
    {20, 12, 400, "--inner-rules dotted"},
    {7, 3, 300, "--rule-width 2pt"},
    {9, 9, 300, "--touch --frame double"},
};

// Cells of one or two digits and a kanji, so that columns differ in width.
std::string tableText(int rows, int columns) {
    static const char* const kanji[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0) text += '\t';
            text += std::to_string((r * 7 + c * 3) % 97 + 1) + kanji[(r + c) % 10];
        }
        text += '\n';
    }
    return text;
}

void extractTable(benchmark::State& state, const TableRow& row) {
    const std::string name = "bench_table_" + std::to_string(row.rows) + "x" + std::to_string(row.columns) + "_" +
                             std::to_string(state.range(0));
    const std::string textFile = page_fixture::env("VARNEL_BIN_DIR") + "/pageio_pages/" + name + ".source.txt";
    std::ofstream(textFile) << tableText(row.rows, row.columns);
    const page_fixture::RenderedPage rendered = page_fixture::renderPage(
        name, "--kind ruled-table --page a4 --size 8 --margin 10mm --dpi " + std::to_string(row.dpi) +
                  " --text " + textFile + " " + row.options);
    TruthPage page;
    if (rendered.tif.empty() || !loadTruthPage(page, rendered.tif)) {
        state.SkipWithError("the page was not rendered");
        return;
    }
    ostrane::initRuledLineParams();
    LineScore score;
    for (auto _ : state) {
        OwnedSet found;
        if (ostrane::extractPageRuledLines(found.set, &page.image, ostrane::kRuledLinesForLayout) !=
            ostrane::kSuccess) {
            state.SkipWithError("extraction failed");
            return;
        }
        state.PauseTiming();
        score = scoreLines(page, found.set);
        state.ResumeTiming();
    }
    state.counters["drawn"] = score.drawn;
    state.counters["found"] = score.found;
    state.counters["inPlace"] = score.drawn - static_cast<int>(score.missed.size());
    state.counters["invented"] = static_cast<double>(score.invented.size());
}

const bool registered = [] {
    for (std::size_t i = 0; i < std::size(kTables); ++i) {
        const TableRow& row = kTables[i];
        const std::string name = "RuledTable/" + std::to_string(row.rows) + "x" + std::to_string(row.columns) + "/" +
                                 std::to_string(row.dpi) + "dpi" + (row.options[0] ? std::string(" ") + row.options : "");
        benchmark::RegisterBenchmark(name.c_str(), [row](benchmark::State& s) { extractTable(s, row); })
            ->Arg(static_cast<int>(i))
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
