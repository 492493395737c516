// Speed of the Japanese engine on a rendered A4 page of about 1,500
// characters (IPA Mincho, 10.5 pt, 300 dpi): single-box reading per box and
// field reading per page, beside a plain Tesseract single-character call per
// box and the tesseract command on the same page. Before the benchmarks it
// prints the command's time and the field reading's character accuracy on
// the page. One core: OMP_THREAD_LIMIT=1.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "binary_page.h"  // for BinaryPage, renderPage
#include "codepage.h"     // for win::sjisToUtf8
#include "fld.h"
#include "fld_line.h"
#include "kerravin.h"
#include "morvash.h"  // for FREE
#include "recg.h"
#include "text_compare.h"  // for editDistance

// After the Windows types: leptonica defines TRUE and FALSE as macros.
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

namespace {

constexpr int kDpi = 300;

const char* kParagraph =
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー"
    "泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。しかもあとで聞くとそれは書生という"
    "人間中で一番獰悪な種族であったそうだ。この書生というのは時々我々を捕えて煮て食うという話である。本日の会議"
    "は午後三時から第二会議室で行います。資料は事前に配布いたしますので、各自ご確認のうえご出席ください。";

// Appends whole paragraphs until there are at least 1600 UTF-16 units; renderPage drops whatever
// does not fit on the page.
QString pageText() {
    QString text;
    while (text.size() < 1600) text += QString::fromUtf8(kParagraph);
    return text;
}

struct PageFixture {
    // Must stay declared before the page, which is initialised from its image.
    RenderedPage rendered = renderPage(pageText(), "IPAMincho", 10.5, kDpi, 40);
    BinaryPage page{rendered.image, kDpi};
    std::filesystem::path file;

    PageFixture() {
        file = std::filesystem::temp_directory_path() / "engine_benchmark_page.png";
        // Setting the resolution on a copy leaves the rendered image as it was. 300 dpi becomes
        // 11811 dots per metre, which the PNG carries to its readers.
        QImage image = rendered.image;
        image.setDotsPerMeterX(qRound(kDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kDpi / 0.0254));
        image.save(QString::fromStdString(file.string()));
    }
};

// Builds the page on the first call, which must come after the Qt application exists because it
// renders text. Every later caller gets the same page, so all the figures describe the same input.
PageFixture& fixture() {
    static PageFixture page;
    return page;
}

Recg recordOf(const QRect& box) {
    Recg record{};
    record.left = box.left();
    record.top = box.top();
    record.right = box.right();
    record.bottom = box.bottom();
    return record;
}

// A field of the page's lines; reading fills their result lists.
struct PageField {
    // Sized once and never grown: the ring links point at the elements, and a reallocation would
    // leave them dangling.
    std::vector<FldLine> lines;
    FldLine head{};
    Fld field{};

    explicit PageField(const std::vector<QRect>& rects) : lines(rects.size()) {
        // The ring starts as a head linked to itself, so a field without lines is still a valid
        // list.
        head.prev = head.next = &head;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            FldLine& line = lines[i];
            // Lines are 44 pixels high and 66 apart, so 10 pixels more above and below still leave
            // 2 pixels between neighbouring boxes.
            const QRect box = rects[i].adjusted(-4, -10, 4, 10);
            line.left = box.left();
            line.top = box.top();
            line.right = box.right();
            line.bottom = box.bottom();
            // Appends at the tail, keeping the reading order. The old tail has to be read from
            // head.prev before the last statement replaces it.
            line.prev = head.prev;
            line.next = &head;
            head.prev->next = &line;
            head.prev = &line;
        }
        field.lines = &head;
    }
    // Frees the results that reading hung on each line: first the records of the ring, then its
    // head, which the loop needs as its end mark. A line without a list is skipped.
    ~PageField() {
        for (FldLine& line : lines) {
            for (Recg* r = line.chars ? line.chars->next : nullptr; r && r != line.chars;) {
                // The link is taken before the record holding it is freed.
                Recg* next = r->next;
                FREE(r, sizeof(Recg));
                r = next;
            }
            if (line.chars) FREE(line.chars, sizeof(Recg));
        }
    }
    // Joins the first candidate of each record, line by line, as Shift JIS bytes and converts them
    // in one go. The result is in code points, so that a comparison counts characters and not
    // bytes.
    std::u32string text() const {
        std::string bytes;
        for (const FldLine& line : lines)
            for (const Recg* r = line.chars ? line.chars->next : nullptr; r && r != line.chars; r = r->next) {
                // A code above 0xFF is written high byte first, so 0x889F becomes 0x88 0x9F; a
                // smaller one is a single byte.
                if (r->codes[0] > 0xFF) bytes.push_back(static_cast<char>(r->codes[0] >> 8));
                bytes.push_back(static_cast<char>(r->codes[0] & 0xFF));
            }
        return QString::fromStdString(win::sjisToUtf8(bytes)).toStdU32String();
    }
};

void singleBoxReading(benchmark::State& state) {
    PageFixture& page = fixture();
    std::size_t next = 0;
    for (auto _ : state) {
        // Cycling through the page's boxes spreads the time over many shapes instead of one.
        Recg record = recordOf(page.rendered.characters[next++ % page.rendered.characters.size()]);
        benchmark::DoNotOptimize(Rcg_RecognizeBox(page.page.image(), &record, nullptr, 3));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(singleBoxReading)->Unit(benchmark::kMillisecond);

void plainTesseractSingleCharacter(benchmark::State& state) {
    PageFixture& page = fixture();
    tesseract::TessBaseAPI api;
    // A null data path leaves Tesseract to look in its default place for the language data.
    if (api.Init(nullptr, "jpn", tesseract::OEM_LSTM_ONLY) != 0) {
        state.SkipWithError("no jpn data");
        return;
    }
    api.SetPageSegMode(tesseract::PSM_SINGLE_CHAR);
    // The image is loaded and set once, outside the timed loop, so an iteration pays only for the
    // rectangle and its recognition.
    Pix* pix = pixRead(page.file.c_str());
    api.SetImage(pix);
    std::size_t next = 0;
    for (auto _ : state) {
        const QRect box = page.rendered.characters[next++ % page.rendered.characters.size()].adjusted(-6, -6, 6, 6);
        api.SetRectangle(box.x(), box.y(), box.width(), box.height());
        // Recognition happens inside this call, since nothing has asked for it earlier. The caller
        // owns the returned text.
        char* text = api.GetUTF8Text();
        delete[] text;
    }
    pixDestroy(&pix);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(plainTesseractSingleCharacter)->Unit(benchmark::kMillisecond);

void fieldReadingPerPage(benchmark::State& state) {
    PageFixture& page = fixture();
    for (auto _ : state) {
        // Reading fills the lines' result lists, so each pass needs a new field; building and
        // freeing it count in the measured time.
        PageField field(page.rendered.lines);
        benchmark::DoNotOptimize(Rcg_RecognizeField(page.page.image(), &field.field, 0, 1));
    }
}
BENCHMARK(fieldReadingPerPage)->Unit(benchmark::kSecond)->Iterations(2);

// The tesseract command on the page, once: wall time in seconds.
double tesseractCommandSeconds(const std::filesystem::path& image) {
    // The recognised text is thrown away. The time includes starting the process and loading its
    // model, unlike the calls made within this program.
    const std::string command = "tesseract '" + image.string() + "' - -l jpn > /dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A command that fails or is not installed gives -1, which main prints as -1.00 s.
    return status == 0 ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the engine opens, because an OpenMP runtime reads it when it starts; the
    // tesseract command inherits it too.
    setenv("OMP_THREAD_LIMIT", "1", 1);
    QGuiApplication application(argc, argv);
    if (Rcg_OpenRuntime(nullptr) < 1) {
        std::fprintf(stderr, "engine_benchmark: the Japanese engine does not open\n");
        return 1;
    }
    PageFixture& page = fixture();
    std::printf("page: %zu characters on %zu lines, %dx%d pixels at %d dpi\n", page.rendered.characters.size(),
                page.rendered.lines.size(), page.rendered.image.width(), page.rendered.image.height(), kDpi);
    std::printf("tesseract command (jpn, whole page): %.2f s\n", tesseractCommandSeconds(page.file));
    {
        // The block ends the field's life, and so frees its records, before the engine is closed.
        PageField field(page.rendered.lines);
        Rcg_RecognizeField(page.page.image(), &field.field, 0, 1);
        std::u32string expected;
        for (uint c : page.rendered.text) expected.push_back(c);
        // With 1600 characters expected, 32 errors print as 98.00 % right.
        const std::size_t errors = editDistance(expected, field.text());
        std::printf("field reading: %zu of %zu characters wrong or missing (%.2f %% right)\n", errors, expected.size(),
                    100.0 * (1.0 - static_cast<double>(errors) / expected.size()));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deleted only now because the plain Tesseract benchmark still reads the file.
    std::filesystem::remove(page.file);
    Rcg_CloseEngine();  // Tesseract's instances go before Tesseract's own statics
    return 0;
}
