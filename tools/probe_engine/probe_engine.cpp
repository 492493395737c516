// Reads one box or one field of an image file with the Japanese engine and
// prints the candidates with their scores.
//   probe_engine box <image> <left> <top> <right> <bottom>
//   probe_engine field <image> [--vertical] [<left> <top> <right> <bottom>]
// Boxes are inclusive pixel rectangles; a field without a rectangle is the
// whole image (one line or one column).
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstring>

#include "binary_page.h"  // for BinaryPage
#include "codepage.h"     // for win::sjisToUtf8
#include "fld.h"          // for Fld
#include "fld_line.h"     // for FldLine
#include "module.h"       // for LoadLibraryA, GetProcAddress
#include "morvash.h"      // for FREE
#include "recg.h"         // for Recg

namespace {

using OpenRuntime = int (*)(const char*);
using RecognizeBox = int (*)(const CPICT_INFO*, Recg*, const FldLine*, int);
using RecognizeField = int (*)(const CPICT_INFO*, Fld*, std::int32_t, int);

// The high byte goes first, as Shift-JIS stores it: 0x889F becomes the bytes 88 9F, while a code
// up to 0xFF, such as 0x41, gives one byte.
std::string textOf(std::uint16_t code) {
    std::string bytes;
    if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
    return win::sjisToUtf8(bytes);
}

// Reads the first candCount entries of codes and scores, which run in parallel. With no candidate
// it still shows scores[0].
void printRecord(const Recg& record) {
    std::printf("box %d %d %d %d  count %d:", record.left, record.top, record.right, record.bottom, record.candCount);
    for (int i = 0; i < record.candCount; ++i)
        std::printf("  %s %04X %d", textOf(record.codes[i]).c_str(), record.codes[i], record.scores[i]);
    if (record.candCount == 0) std::printf("  (nothing, score %d)", record.scores[0]);
    std::printf("\n");
}

// Looks an export up by ordinal instead of name. The cast checks nothing, so Entry has to match
// the signature behind that number.
template <typename Entry>
Entry entry(HMODULE module, int ordinal) {
    return reinterpret_cast<Entry>(GetProcAddress(module, MAKEINTRESOURCE(ordinal)));
}

int usage() {
    std::fprintf(stderr,
                 "usage: probe_engine box <image> <left> <top> <right> <bottom>\n"
                 "       probe_engine field <image> [--vertical] [<left> <top> <right> <bottom>]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc < 3) return usage();
    const bool boxMode = std::strcmp(argv[1], "box") == 0;
    if (!boxMode && std::strcmp(argv[1], "field") != 0) return usage();
    const QImage picture(QString::fromLocal8Bit(argv[2]));
    if (picture.isNull()) {
        std::fprintf(stderr, "probe_engine: cannot read %s\n", argv[2]);
        return 1;
    }
    // Qt gives dots per metre and an inch is 0.0254 m: 11811 * 0.0254 = 299.9994, rounded to 300.
    // An image that states no resolution counts as 300 dpi.
    const int dpi = picture.dotsPerMeterX() > 0 ? qRound(picture.dotsPerMeterX() * 0.0254) : 300;
    BinaryPage page(picture, dpi);

    int argument = 3;
    // The flag is recognised only directly after the image path, and only for a field.
    const bool vertical = !boxMode && argument < argc && std::strcmp(argv[argument], "--vertical") == 0;
    if (vertical) ++argument;
    // Edges are inclusive, so an image 2480 pixels wide ends at 2479.
    int rect[4] = {0, 0, picture.width() - 1, picture.height() - 1};
    // With fewer than four arguments left, a field keeps the whole image, while a box has no
    // default and ends in the usage text.
    if (argc - argument >= 4) {
        for (int& edge : rect) edge = std::atoi(argv[argument++]);
    } else if (boxMode) {
        return usage();
    }

    HMODULE kerravin = LoadLibraryA("kerravin.dll");
    if (!kerravin || entry<OpenRuntime>(kerravin, 30)(nullptr) < 1) {
        std::fprintf(stderr, "probe_engine: the Japanese engine does not open (Tesseract's jpn data?)\n");
        return 1;
    }
    if (boxMode) {
        // Zeroed, so candCount is 0 unless the engine fills it in.
        Recg record{};
        record.left = rect[0];
        record.top = rect[1];
        record.right = rect[2];
        record.bottom = rect[3];
        const int result = entry<RecognizeBox>(kerravin, 5)(page.image(), &record, nullptr, 3);
        std::printf("result %d\n", result);
        printRecord(record);
        FreeLibrary(kerravin);
        return result >= 1 ? 0 : 1;
    }

    FldLine head{}, line{};
    // A circular list of one line: head is the sentinel and line the only node, each pointing at
    // the other both ways.
    head.prev = head.next = &line;
    line.prev = line.next = &head;
    line.left = rect[0];
    line.top = rect[1];
    line.right = rect[2];
    line.bottom = rect[3];
    Fld field{};
    field.lines = &head;
    const int result = entry<RecognizeField>(kerravin, 6)(page.image(), &field, 0, vertical ? 2 : 1);
    std::printf("result %d\n", result);
    std::string text;
    // line.chars is itself a sentinel, so reading starts at its successor and stops on coming back
    // to it. It stays null if the engine attaches no records.
    for (Recg* record = line.chars ? line.chars->next : nullptr; record && record != line.chars; record = record->next) {
        printRecord(*record);
        // A question mark holds the place of a character without candidates.
        text += record->candCount > 0 ? textOf(record->codes[0]) : "?";
    }
    std::printf("text: %s\n", text.c_str());
    for (Recg* record = line.chars ? line.chars->next : nullptr; record && record != line.chars;) {
        // The successor is fetched before FREE makes the record unreadable.
        Recg* next = record->next;
        FREE(record, sizeof(Recg));
        record = next;
    }
    // The sentinel goes last, because the loop above compares against it to find the end.
    if (line.chars) FREE(line.chars, sizeof(Recg));
    FreeLibrary(kerravin);
    return result >= 1 ? 0 : 1;
}
