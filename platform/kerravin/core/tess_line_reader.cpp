#include "tess_line_reader.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <cstdlib>
#include <filesystem>

#include "code_table.h"  // for utf8ToCharacters

namespace engine {
namespace {

// White border around the line: Tesseract finds no line touching the edge.
constexpr int kMargin = 10;

bool hasLanguage(const std::filesystem::path& folder, const std::string& language) {
    std::error_code error;
    return std::filesystem::is_regular_file(folder / (language + ".traineddata"), error);
}

// A box of the last recognition, shifted back by the white border.
bool boxAt(const tesseract::ResultIterator& item, tesseract::PageIteratorLevel level, BoxRect* box) {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!item.BoundingBox(level, &left, &top, &right, &bottom)) return false;
    // Tesseract's boxes end one past their last pixel.
    *box = {left - kMargin, top - kMargin, right - 1 - kMargin, bottom - 1 - kMargin};
    return true;
}

// The word boxes and the symbols of the last recognition.
void collectBoxes(tesseract::TessBaseAPI& api, LineText& read) {
    std::unique_ptr<tesseract::ResultIterator> item(api.GetIterator());
    if (!item || item->Empty(tesseract::RIL_SYMBOL)) return;
    do {
        if (item->IsAtBeginningOf(tesseract::RIL_WORD)) {
            BoxRect word;
            if (boxAt(*item, tesseract::RIL_WORD, &word)) read.words.push_back(word);
        }
        LineSymbol symbol;
        std::unique_ptr<char[]> text(item->GetUTF8Text(tesseract::RIL_SYMBOL));
        const std::u32string characters = utf8ToCharacters(text ? text.get() : "");
        if (characters.empty() || !boxAt(*item, tesseract::RIL_SYMBOL, &symbol.box)) continue;
        symbol.startsWord = item->IsAtBeginningOf(tesseract::RIL_WORD);
        symbol.confidence = item->Confidence(tesseract::RIL_SYMBOL);
        // A symbol of several characters (a ligature) shares its box.
        for (char32_t character : characters) {
            symbol.character = character;
            read.symbols.push_back(symbol);
            symbol.startsWord = false;
        }
    } while (item->Next(tesseract::RIL_SYMBOL));
}

// Tesseract's test for fixed-pitch rows, a search over every pixel column of
// the row, only settles where its old classifier would cut the row into
// characters and words: the line model reads the whole line and places the
// word spaces itself. About a fifth of the reading's own layout work.
constexpr const char* kPitchTestOff = "textord_disable_pitch_test";

// A Tesseract switch set for the time of one reading. Its textord switches
// hold for the whole process, so the value found is put back for the other
// readers of the program (whole zones, whose layout may want it).
class SwitchDuringReading {
public:
    SwitchDuringReading(tesseract::TessBaseAPI& api, const char* name, bool on) : api_(api), name_(name) {
        changed_ = api_.GetBoolVariable(name_, &before_) && before_ != on && api_.SetVariable(name_, on ? "1" : "0");
    }
    ~SwitchDuringReading() {
        if (changed_) api_.SetVariable(name_, before_ ? "1" : "0");
    }
    SwitchDuringReading(const SwitchDuringReading&) = delete;
    SwitchDuringReading& operator=(const SwitchDuringReading&) = delete;

private:
    tesseract::TessBaseAPI& api_;
    const char* name_;
    bool before_ = false;
    bool changed_ = false;
};

Pix* whitePage(int width, int height) {
    Pix* pix = pixCreate(width + 2 * kMargin, height + 2 * kMargin, 8);
    if (pix) pixSetAllArbitrary(pix, 255);
    return pix;
}

}  // namespace

std::string findTessdata(const std::string& language) {
    std::vector<std::filesystem::path> folders;
    if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix && *prefix) {
        folders.emplace_back(prefix);
        folders.emplace_back(std::filesystem::path(prefix) / "tessdata");
    }
    for (const char* place : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata",
                              "/usr/share/tessdata"})
        folders.emplace_back(place);
    for (const auto& folder : folders)
        if (hasLanguage(folder, language)) return folder.string();
    return {};
}

struct TessLineReader::Private {
    tesseract::TessBaseAPI api;
};

TessLineReader::TessLineReader(std::unique_ptr<Private> d) : d_(std::move(d)) {}
TessLineReader::~TessLineReader() { d_->api.End(); }

std::unique_ptr<TessLineReader> TessLineReader::open(const std::string& language, bool vertical) {
    const std::string folder = findTessdata(language);
    if (folder.empty()) return nullptr;
    auto d = std::make_unique<Private>();
    if (d->api.Init(folder.c_str(), language.c_str(), tesseract::OEM_LSTM_ONLY) != 0) return nullptr;
    d->api.SetPageSegMode(vertical ? tesseract::PSM_SINGLE_BLOCK_VERT_TEXT : tesseract::PSM_SINGLE_LINE);
    return std::unique_ptr<TessLineReader>(new TessLineReader(std::move(d)));
}

LineText TessLineReader::read(const InkImage& line, int dpi) {
    if (line.width <= 0 || line.height <= 0) return {};
    Pix* pix = whitePage(line.width, line.height);
    if (!pix) return {};
    l_uint32* data = pixGetData(pix);
    const l_int32 wpl = pixGetWpl(pix);
    for (int y = 0; y < line.height; ++y) {
        l_uint32* row = data + static_cast<std::size_t>(y + kMargin) * wpl;
        for (int x = 0; x < line.width; ++x)
            if (line.ink(x, y)) SET_DATA_BYTE(row, x + kMargin, 0);
    }
    return readBordered(pix, dpi);
}

LineText TessLineReader::read(const GrayImage& line, int dpi) {
    if (line.width <= 0 || line.height <= 0) return {};
    Pix* pix = whitePage(line.width, line.height);
    if (!pix) return {};
    l_uint32* data = pixGetData(pix);
    const l_int32 wpl = pixGetWpl(pix);
    for (int y = 0; y < line.height; ++y) {
        l_uint32* row = data + static_cast<std::size_t>(y + kMargin) * wpl;
        for (int x = 0; x < line.width; ++x) SET_DATA_BYTE(row, x + kMargin, line.at(x, y));
    }
    return readBordered(pix, dpi);
}

LineText TessLineReader::readBordered(Pix* pix, int dpi) {
    pixSetResolution(pix, dpi, dpi);
    d_->api.SetImage(pix);
    const SwitchDuringReading pitchTest(d_->api, kPitchTestOff, true);
    char* text = d_->api.GetUTF8Text();
    LineText read{utf8ToCharacters(text ? text : ""), {}, {}};
    delete[] text;
    collectBoxes(d_->api, read);
    d_->api.Clear();
    pixDestroy(&pix);
    std::erase_if(read.characters, [](char32_t c) { return c == U' ' || c == U'\n' || c == U'\u3000'; });
    std::erase_if(read.symbols, [](const LineSymbol& s) { return s.character == U' ' || s.character == U'\u3000'; });
    return read;
}

}  // namespace engine
