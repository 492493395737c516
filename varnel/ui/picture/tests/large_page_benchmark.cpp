// How the picture view copes with a large page: a 7,000 x 10,000 pixel scan
// (A4 at about 850 dpi, or A3 at 600) in black and white and in colour. For
// each it times opening the page, the first paint, one scroll step and one
// paint after it, and the change to every reduction (the first change makes
// the reduced copy; the second finds it made). Built, never run by ctest:
//   large_page_benchmark [repetitions]
// Prints one line per measurement: wall milliseconds and the process's
// processor milliseconds (steadier on a shared machine).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QScrollBar>

#include "ui/picture/tests/picture_fixture.h"

namespace {

using varnel::picture::COcrDwView;
using varnel::picture::testing::RecordingEngine;
using varnel::picture::testing::ScriptedHost;

constexpr int kPageWidth = 7000;
constexpr int kPageHeight = 10000;
constexpr int kPageDpi = 600;
constexpr int kViewWidth = 1200;
constexpr int kViewHeight = 900;
constexpr int kReductions[] = {1, 2, 3, 4, 5, 6, 8, 12, 16};

double processMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Sample {
    double wall;
    double cpu;
};

// The fastest of the repetitions: the least disturbed by other work.
Sample timeIt(int repetitions, const std::function<void()>& setUp, const std::function<void()>& step) {
    Sample best{1e30, 1e30};
    for (int i = 0; i < repetitions; ++i) {
        setUp();
        const auto start = std::chrono::steady_clock::now();
        const double cpu = processMs();
        step();
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best.wall = std::min(best.wall, wall);
        best.cpu = std::min(best.cpu, processMs() - cpu);
    }
    return best;
}

void report(const char* page, const std::string& what, Sample s) {
    std::printf("%-8s %-28s %9.1f ms wall %9.1f ms cpu\n", page, what.c_str(), s.wall, s.cpu);
    std::fflush(stdout);
}

// Text-like blocks over the whole page, so that the reduced copies have
// something to average.
varnel::document::PackedDib largePage(int bitsPerPixel) {
    varnel::document::PackedDib dib = varnel::picture::testing::makeDib(kPageWidth, kPageHeight, bitsPerPixel, kPageDpi);
    for (int y = 300; y + 40 < kPageHeight - 300; y += 90)
        for (int x = 300; x + 60 < kPageWidth - 300; x += 80)
            varnel::picture::testing::blackRect(dib, x, y, x + 50, y + 40);
    return dib;
}

void benchmarkPage(const char* name, int bitsPerPixel, int repetitions) {
    varnel::document::PackedDib dib = largePage(bitsPerPixel);
    ScriptedHost host;
    RecordingEngine engine;
    COcrDwView view(host, engine);
    view.resize(kViewWidth, kViewHeight);
    view.show();
    QApplication::processEvents();
    const auto paint = [&] { view.viewport()->repaint(); };

    report(name, "open", timeIt(repetitions, [&] { view.SetImage(nullptr, 0, 0); view.SetReduction(1); },
                                [&] { view.SetImage(&dib, kPageWidth, kPageHeight); }));
    report(name, "first paint 1/1", timeIt(repetitions, [&] { view.SetImage(&dib, kPageWidth, kPageHeight); }, paint));

    for (const int r : kReductions) {
        const std::string at = "1/" + std::to_string(r);
        // From a fresh page, so that the reduced copy is made.
        report(name, "zoom to " + at + " (first)",
               timeIt(repetitions,
                      [&] {
                          view.SetReduction(1);
                          view.SetImage(&dib, kPageWidth, kPageHeight);
                      },
                      [&] {
                          view.ChangeZoom(r);
                          paint();
                      }));
        report(name, "zoom to " + at + " (again)", timeIt(repetitions, [&] { view.SetReduction(r == 1 ? 2 : 1); },
                                                          [&] {
                                                              view.ChangeZoom(r);
                                                              paint();
                                                          }));
        // One line of the scroll bar down, then the paint it causes.
        QScrollBar* bar = view.verticalScrollBar();
        report(name, "scroll step at " + at,
               timeIt(repetitions, [&] { bar->setValue(bar->maximum() / 2); },
                      [&] {
                          bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                          paint();
                      }));
    }
    view.SetImage(nullptr, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    benchmarkPage("1-bit", 1, repetitions);
    benchmarkPage("24-bit", 24, repetitions);
    return 0;
}
