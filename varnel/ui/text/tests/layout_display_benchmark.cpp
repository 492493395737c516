// Drawing one page of 2,000 characters in the layout display: forty
// vertical columns of fifty characters, as a dense page of a novel, onto an
// A4 page at 400 dpi reduced to the screen (zoom 1/4).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "ui/text/layout_display.h"

namespace {

using varnel::text::LayoutDisplay;
using varnel::text::LayoutPaintStyle;

constexpr int kColumns = 40;
constexpr int kPerColumn = 50;
constexpr int kCell = 60;  // page pixels: a 10.8-point character at 400 dpi

LayoutDisplay denseVerticalPage() {
    std::vector<TextChar> records;
    std::vector<TextRect> rects{TextRect{}};
    // Kanji and kana of the Shift-JIS range 0x88-0x9F, a comma every tenth.
    for (int c = 0; c < kColumns; ++c) {
        const int left = 3100 - c * (kCell + 10);
        for (int i = 0; i < kPerColumn; ++i) {
            TextChar r{};
            r.leadByte = i % 10 == 9 ? 0x81 : static_cast<std::uint8_t>(0x88 + (c + i) % 24);
            r.codeByte = i % 10 == 9 ? 0x41 : static_cast<std::uint8_t>(0x9F + i);
            r.rectIndex = static_cast<std::int16_t>(rects.size());
            rects.push_back({left, 200 + i * kCell, left + kCell - 4, 200 + i * kCell + kCell - 4});
            records.push_back(r);
        }
        records.push_back(TextChar{0, kTextLineBoundary, 0, 0, 0, 1, 0, 0, 0, 0});
    }
    // The area's end: not a table cell (column 255), vertical.
    records.push_back(TextChar{0, kTextAreaEnd, static_cast<std::int16_t>(255 << 8), 0, 0x80, 1, 0, 0, 0, 0});
    records.push_back(TextChar{0, kTextEnd, 0, 0, 0, 0, 0, 0, 0, 0});
    LayoutDisplay layout;
    layout.build(records, rects);
    return layout;
}

void drawDensePage(benchmark::State& state) {
    const LayoutDisplay layout = denseVerticalPage();
    QImage screen(layout.pageSize() / 4, QImage::Format_RGB32);
    LayoutPaintStyle style;
    style.japaneseFont = QFont(QStringLiteral("Noto Sans CJK JP"));
    for (auto _ : state) {
        QPainter painter(&screen);
        layout.paint(painter, 0.25, style);
    }
    state.counters["characters"] = kColumns * kPerColumn;
}
BENCHMARK(drawDensePage)->Unit(benchmark::kMillisecond);

// The page's image: white paper with every character's box inked.
QImage denseVerticalPageImage(const LayoutDisplay& layout) {
    QImage image(layout.pageSize(), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int c = 0; c < kColumns; ++c)
        painter.fillRect(QRect(3100 - c * (kCell + 10) + 8, 208, kCell - 20, kPerColumn * kCell - 16), Qt::black);
    return image;
}

// The page image behind the text: made once per zoom (the first paint),
// then copied on every paint.
void drawDensePageBehindText(benchmark::State& state) {
    LayoutDisplay layout = denseVerticalPage();
    layout.setPageImage(denseVerticalPageImage(layout));
    QImage screen(layout.pageSize() / 4, QImage::Format_RGB32);
    LayoutPaintStyle style;
    style.japaneseFont = QFont(QStringLiteral("Noto Sans CJK JP"));
    style.pageImageBehind = true;
    const bool first = state.range(0) != 0;
    const QImage image = layout.pageImage();
    for (auto _ : state) {
        if (first) layout.setPageImage(image);
        QPainter painter(&screen);
        layout.paint(painter, 0.25, style);
    }
}
BENCHMARK(drawDensePageBehindText)->Arg(1)->Arg(0)->ArgNames({"first"})->Unit(benchmark::kMillisecond);

void buildDensePage(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(denseVerticalPage());
}
BENCHMARK(buildDensePage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
