// Time of an RTF save of 100 recognised pages (each the fixture page of a
// text area, a 2 x 2 table and a figure), in both layouts, figures written
// as pictures. Built, never run by ctest; the target is under 2 s a save.
//   varnel_rtf_save_benchmark
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "base/save_formats.h"
#include "output/tests/save_fixture.h"

namespace varnel::writers::testing {
namespace {

constexpr int kPages = 100;

TEST_F(SavedPagesTest, HundredPagesSavedAsRtf) {
    for (int i = 0; i < kPages; ++i) addFixturePage("page" + std::to_string(i) + ".tif");
    host.options.imageOutput = 1;
    host.options.ruledLines = 1;
    for (int layout = 0; layout < 2; ++layout) {
        host.options.rtfMode = layout;
        PageSelection list = allPages();
        const std::string path = out(layout ? "layout.rtf" : "flowing.rtf");
        QElapsedTimer timer;
        timer.start();
        // The processor time beside the elapsed one: on a shared machine the
        // elapsed time also counts the other programs' turns.
        const std::clock_t processor = std::clock();
        ASSERT_EQ(commands.SaveByFormat(path, kKindRtf, list, false, 0), 1);
        const long long processorMs = static_cast<long long>(std::clock() - processor) * 1000 / CLOCKS_PER_SEC;
        std::printf("%s: %d pages in %lld ms (%lld ms of processor time), %lld bytes\n",
                    layout ? "layout kept" : "flowing", kPages, static_cast<long long>(timer.elapsed()), processorMs,
                    static_cast<long long>(std::filesystem::file_size(path)));
    }
}

}  // namespace
}  // namespace varnel::writers::testing
