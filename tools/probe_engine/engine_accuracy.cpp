// Measures the Japanese engine's single-box reading over whole glyph sets
// (JIS level-1 kanji, kana, digits, Latin letters, punctuation and symbols;
// IPA Mincho and IPA Gothic, 10.5 pt at 300 dpi) and its scores on boxes
// that hold no character, and prints the figures.
//   engine_accuracy [step]   (every step-th code; 1 = all)
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "binary_page.h"  // for BinaryPage, renderGlyph
#include "glyph_sets.h"   // for japaneseGlyphSets, drawNonTextBoxes
#include "kerravin.h"     // for Rcg_OpenRuntime, Rcg_RecognizeBox
#include "recg.h"         // for Recg

namespace {

constexpr int kDpi = 300;
constexpr double kPoints = 10.5;

// Reads one box into a fresh zeroed record, so nothing carries over from the box before. QRect's
// right and bottom are the last pixels inside the box, and they are passed on as such.
Recg readBox(BinaryPage& page, const QRect& box) {
    Recg record{};
    record.left = box.left();
    record.top = box.top();
    record.right = box.right();
    record.bottom = box.bottom();
    Rcg_RecognizeBox(page.image(), &record, nullptr, 3);
    return record;
}

// Takes the values by copy because sorting reorders them. With 200 values, percent 5 picks index
// 10 and percent 50 index 100; the clamp matters at 100, where the index would equal the size.
int percentile(std::vector<int> values, int percent) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * percent / 100)];
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    // A step of 0 would keep sample() from ever advancing, so zero, negative and non-numeric
    // arguments all become 1.
    const std::size_t step = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    if (Rcg_OpenRuntime(nullptr) < 1) {
        std::fprintf(stderr, "engine_accuracy: the Japanese engine does not open\n");
        return 1;
    }
    std::printf("%-24s %-10s %6s %8s %8s %8s %7s %7s %7s\n", "set", "font", "glyphs", "first%", "among%", "<1100%",
                "p50", "p95", "ms/box");
    for (const GlyphSet& set : japaneseGlyphSets()) {
        for (const char* font : {"IPAMincho", "IPAGothic"}) {
            int first = 0, among = 0, recognised = 0, total = 0;
            double milliseconds = 0;
            std::vector<int> scores;
            for (std::uint16_t code : sample(set.codes, step)) {
                const RenderedText glyph = renderGlyph(characterOf(code), font, kPoints, kDpi);
                // A glyph without ink is left out of the total as well, so it does not lower the
                // percentages.
                if (glyph.textBox.isEmpty()) continue;
                BinaryPage page(glyph.image, kDpi);
                // The clock covers the reading alone; rendering and bit packing are already done.
                const auto start = std::chrono::steady_clock::now();
                const Recg record = readBox(page, glyph.textBox);
                milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                ++total;
                // The count is tested first because codes[0] of a record without candidates is
                // just the zero it was initialised with.
                first += record.candCount > 0 && record.codes[0] == code;
                // Searches only the filled part of the candidate list, so a hit in first place
                // counts here too and an empty list adds nothing.
                among += std::find(record.codes, record.codes + record.candCount, code) != record.codes + record.candCount;
                recognised += record.scores[0] < 1100;
                scores.push_back(record.scores[0]);
            }
            std::printf("%-24s %-10s %6d %8.2f %8.2f %8.2f %7d %7d %7.3f\n", set.name, font, total, 100.0 * first / total,
                        100.0 * among / total, 100.0 * recognised / total, percentile(scores, 50), percentile(scores, 95),
                        milliseconds / total);
        }
    }
    std::printf("\n%-24s %6s %8s %7s %7s\n", "non-text boxes", "boxes", ">1150%", "p5", "p50");
    for (NonTextKind kind : {NonTextKind::Blank, NonTextKind::Speckles, NonTextKind::Picture, NonTextKind::Blob}) {
        // The fixed seed makes repeated runs of one build draw the same 200 boxes, which keeps
        // their figures comparable.
        const NonTextBoxes drawn = drawNonTextBoxes(kind, 200, kDpi, 7);
        BinaryPage page(drawn.canvas, kDpi);
        std::vector<int> scores;
        int unreadable = 0;
        for (const QRect& box : drawn.boxes) {
            // The box goes in as drawn, not shrunk to its ink, so blank boxes are read as well.
            const Recg record = readBox(page, box);
            // The comparison is strict and points the other way from the glyph test above: here a
            // high score is the wanted result.
            unreadable += record.scores[0] > 1150;
            scores.push_back(record.scores[0]);
        }
        std::printf("%-24s %6zu %8.2f %7d %7d\n", nameOf(kind), drawn.boxes.size(), 100.0 * unreadable / drawn.boxes.size(),
                    percentile(scores, 5), percentile(scores, 50));
    }
    Rcg_CloseEngine();
    return 0;
}
