#include "tess_line_reader.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "code_table.h"         // for utf8ToCharacters, charactersToUtf8

namespace engine {

namespace {

// Border around the line: Tesseract finds no line touching the edge.
constexpr int kMargin = 10;
// The border of a thin line (small print, a line at its scan's scale):
// Tesseract pads the row it hands the model by 4 pixels itself. The wider
// border would be over 40 % of the image below 28 pixels of line, and
// outweigh the line in Tesseract's single threshold (see kGroundShare):
// where the ground darkens along the line (uneven light) the border and the
// light ground become the light class, the dark ground with the letters the
// dark one, and the line comes back empty.
constexpr int kThinLineMargin = 4;
constexpr int kThinLineHeight = 28;

// Tesseract's line models read a line scaled to 36 pixels high. A thicker
// horizontal line (a page the layout library enlarged, large print) is made
// that thin before Tesseract binarises it, finds its blobs and hands its
// image to the model: the model would drop those pixels anyway, and the work
// before it grows with them. A line of a page enlarged from a low-resolution
// scan goes back to the scan's own scale, as Tesseract reads such a scan
// itself: the enlargement adds no detail, and the model's work grows with
// the width it is handed once Tesseract has added its row allowance (small
// text is padded to the model's height, large text is not). A column of
// vertical writing keeps its size: a thinned column of old print reads
// worse, as a line and in Tesseract's block layout alike.
constexpr int kModelLineHeight = 36;

// Tesseract's lowest credible resolution: below it, it guesses its own.
constexpr int kLowestResolution = 70;

// The border has the gray of the line's ground. Tesseract binarises the line
// with one threshold for the whole image: a white border around a gray
// ground becomes the light class and the ground with the letters the dark
// one (the thinner the line, the larger the border's share), and whole lines
// come back empty (the ground's gray: see kGroundShare).

// Reduction factor below which Leptonica's area-map scaling averages areas.
constexpr float kAreaMapLimit = 0.7f;

// How the line image was handed to Tesseract: scaled by scale, inside a
// border of margin pixels; a column turned first.
struct Placement {
    double scale;
    int margin;
    // The width of a column turned a quarter anticlockwise to be read as a
    // line (0: not turned), and where the part read begins in the turned
    // column.
    int turnedWidth = 0;
    int cutLeft = 0, cutTop = 0;
};

// A box of the part of a turned column read, in the column's coordinates:
// the turned column's left is the column's top, its top the column's right.
BoxRect inColumn(const BoxRect& box, const Placement& placed) {
    const int right = placed.turnedWidth - 1 - placed.cutTop;
    return {right - box.bottom, box.left + placed.cutLeft, right - box.top, box.right + placed.cutLeft};
}

// A box of the last recognition in the line image's coordinates: shifted
// back by the border and scaled back to the line's own size, grown to whole
// pixels.
bool boxAt(const tesseract::ResultIterator& item, tesseract::PageIteratorLevel level, Placement placed, BoxRect* box) {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!item.BoundingBox(level, &left, &top, &right, &bottom)) return false;
    // Tesseract's boxes end one past their last pixel.
    auto first = [&](int at) { return static_cast<int>(std::floor((at - placed.margin) / placed.scale)); };
    auto last = [&](int past) { return static_cast<int>(std::ceil((past - placed.margin) / placed.scale)) - 1; };
    *box = {first(left), first(top), last(right), last(bottom)};
    if (placed.turnedWidth > 0) *box = inColumn(*box, placed);
    return true;
}

// The word boxes and the symbols of the last recognition.
void collectBoxes(tesseract::TessBaseAPI& api, Placement placed, LineText& read) {
    std::unique_ptr<tesseract::ResultIterator> item(api.GetIterator());
    if (!item || item->Empty(tesseract::RIL_SYMBOL)) return;
    do {
        if (item->IsAtBeginningOf(tesseract::RIL_WORD)) {
            BoxRect word;
            if (boxAt(*item, tesseract::RIL_WORD, placed, &word)) read.words.push_back(word);
        }
        LineSymbol symbol;
        std::unique_ptr<char[]> text(item->GetUTF8Text(tesseract::RIL_SYMBOL));
        const std::u32string characters = utf8ToCharacters(text ? text.get() : "");
        if (characters.empty() || !boxAt(*item, tesseract::RIL_SYMBOL, placed, &symbol.box)) continue;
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

// The boxes of a column read as one line, made to lie in the part of the
// column read (not in its border) and to follow each other down it.
// Tesseract makes one word of the line's ink and hands it to the line
// model's first word (a word of the model only keeps its own ink where it
// overlaps a quarter of Tesseract's word, and a character of a long column
// never does): the first word's last character gets the ink to the column's
// end. The later words keep the model's own places along the line, across
// the whole turned image with its border.
void fitTurnedBoxes(LineText& read, const BoxRect& part) {
    auto fit = [&](BoxRect& box, const BoxRect* next) {
        box.left = std::max(box.left, part.left);
        box.right = std::min(box.right, part.right);
        box.top = std::max(box.top, part.top);
        box.bottom = std::min(box.bottom, part.bottom);
        if (next && next->top > box.top) box.bottom = std::min(box.bottom, next->top - 1);
    };
    for (std::size_t i = 0; i < read.symbols.size(); ++i)
        fit(read.symbols[i].box, i + 1 < read.symbols.size() ? &read.symbols[i + 1].box : nullptr);
    for (std::size_t i = 0; i < read.words.size(); ++i)
        fit(read.words[i], i + 1 < read.words.size() ? &read.words[i + 1] : nullptr);
}

// Tesseract's test for fixed-pitch rows, a search over every pixel column of
// the row, only settles where its old classifier would cut the row into
// characters and words: the line model reads the whole line and places the
// word spaces itself. About a fifth of the reading's own layout work.
constexpr const char* kPitchTestOff = "textord_disable_pitch_test";

// Tesseract reads a line it is unsure of a second time with its light and
// dark swapped, for light print on a dark ground, and keeps whichever
// reading is surer. On dark print on a light ground the swapped reading can
// only read the ground, and it costs a whole second pass of the line model
// on every poorly read line (ruby, old print, noise): it is kept for the
// lines whose print may be light.
constexpr const char* kInvertThreshold = "invert_threshold";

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

// How many pixels of an 8-bit line have each gray.
class GrayHistogram {
public:
    explicit GrayHistogram(const Pix* line) {
        const int width = pixGetWidth(line), height = pixGetHeight(line);
        const l_int32 wpl = pixGetWpl(line);
        const l_uint32* data = pixGetData(const_cast<Pix*>(line));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) ++counts_[GET_DATA_BYTE(data + static_cast<std::size_t>(y) * wpl, x)];
        total_ = static_cast<std::size_t>(width) * height;
    }
    // The darkest gray that, with the darker ones, holds more than this
    // share of the pixels.
    int grayAt(double share) const {
        const auto darker = static_cast<std::size_t>(share * static_cast<double>(total_));
        std::size_t seen = 0;
        for (int gray = 0; gray < 255; ++gray)
            if ((seen += counts_[gray]) > darker) return gray;
        return 255;
    }
    // How many pixels are darker than this gray.
    std::size_t darkerThan(int gray) const {
        std::size_t darker = 0;
        for (int below = 0; below < gray; ++below) darker += counts_[below];
        return darker;
    }
    std::size_t total() const { return total_; }

private:
    std::array<std::size_t, 256> counts_{};
    std::size_t total_ = 0;
};

// The darkest and the lightest share of a gray line's pixels that the
// middle of its range leaves out: specks of noise, JPEG ringing.
constexpr double kRangeEndShare = 0.02;

// Whether a scan's gray line is dark print on a light ground: fewer of its
// pixels lie below the middle of its range than above. The ground is the
// larger part of a line's box, whether it is light or a dark band under
// light print.
bool isDarkOnLight(const Pix* line) {
    const GrayHistogram pixels(line);
    const int middle = (pixels.grayAt(kRangeEndShare) + pixels.grayAt(1.0 - kRangeEndShare) + 1) / 2;
    return 2 * pixels.darkerThan(middle) < pixels.total();
}

// The gray of the line's ground (see kGroundShare).
int groundGray(const Pix* line) { return GrayHistogram(line).grayAt(kGroundShare); }

// A column read as one line is handed to the model about as Tesseract hands
// it a row of its vertical block: the row's blobs padded by 4 pixels of the
// image, with the row's descender allowance besides below the turned row
// (the column's left). The column keeps kColumnInkPad pixels of its own
// ground around its ink (a pixel more than Tesseract's padding for the edge
// a binarisation leaves off), inside a border of kThinLineMargin and the
// allowance, this share of the cut's height. A layout column's own margin
// with kMargin's border makes its characters smaller to the model and reads
// worse; a closer cut reads worse too, and costs the model more steps (it
// scales the line to its height, and works along its width); a larger
// allowance reads worse.
constexpr int kColumnInkPad = 5;
constexpr double kColumnDescenderShare = 0.05;
// Pixels a row or a column of pixels of the turned column needs darker than
// the middle of ink and ground to hold ink, not a speck of noise.
constexpr int kInkPixelsInALine = 2;

// The part of a turned column that holds its ink, with kColumnInkPad more
// on every side; the whole where nothing holds ink.
Box* inkPart(const Pix* turned) {
    const int width = pixGetWidth(turned), height = pixGetHeight(turned);
    const GrayHistogram pixels(turned);
    const int middle = (pixels.grayAt(kRangeEndShare) + pixels.grayAt(kGroundShare) + 1) / 2;
    const l_int32 wpl = pixGetWpl(turned);
    const l_uint32* data = pixGetData(const_cast<Pix*>(turned));
    std::vector<int> darkInRow(height, 0), darkInColumn(width, 0);
    for (int y = 0; y < height; ++y) {
        const l_uint32* row = data + static_cast<std::size_t>(y) * wpl;
        for (int x = 0; x < width; ++x)
            if (GET_DATA_BYTE(row, x) < middle) {
                ++darkInRow[y];
                ++darkInColumn[x];
            }
    }
    // The first and the last place with ink, kColumnInkPad further out.
    auto inkSpan = [](const std::vector<int>& dark) {
        const auto holdsInk = [](int count) { return count >= kInkPixelsInALine; };
        const auto first = std::find_if(dark.begin(), dark.end(), holdsInk);
        if (first == dark.end()) return std::pair{0, static_cast<int>(dark.size()) - 1};
        const auto last = std::find_if(dark.rbegin(), dark.rend(), holdsInk);
        return std::pair{std::max(0, static_cast<int>(first - dark.begin()) - kColumnInkPad),
                         std::min(static_cast<int>(dark.size()) - 1,
                                  static_cast<int>(dark.rend() - last) - 1 + kColumnInkPad)};
    };
    const auto [left, right] = inkSpan(darkInColumn);
    const auto [top, bottom] = inkSpan(darkInRow);
    return boxCreate(left, top, right - left + 1, bottom - top + 1);
}

// The column turned a quarter anticlockwise, as Tesseract turns the rows of
// a vertical block for its model (their tops to the left, their characters
// on their left sides), and cut to its ink where the print is dark on light
// (takes the column). placed receives where the part read lies.
Pix* turnedColumn(Pix* column, bool darkOnLight, Placement* placed) {
    placed->turnedWidth = pixGetWidth(column);
    Pix* turned = pixRotateOrth(column, 3);  // three quarters clockwise
    pixDestroy(&column);
    if (!turned || !darkOnLight) return turned;
    Box* ink = inkPart(turned);
    Pix* cut = pixClipRectangle(turned, ink, nullptr);
    boxGetGeometry(ink, &placed->cutLeft, &placed->cutTop, nullptr, nullptr);
    boxDestroy(&ink);
    pixDestroy(&turned);
    return cut;
}

// The factor that brings a line of this thickness to the model's height, or
// back to its scan's scale where that is smaller.
double modelScale(int thickness, double enlargement) {
    const double scan = enlargement > 1.0 ? 1.0 / enlargement : 1.0;
    return std::min(scan, thickness > kModelLineHeight ? static_cast<double>(kModelLineHeight) / thickness : 1.0);
}

}  // namespace

struct TessLineReader::Private {
    tesseract::TessBaseAPI api;
    bool vertical = false;
    // The page segmentation in force; set again only where a reading needs
    // another (a vertical reader reads columns as lines and ruby as blocks).
    tesseract::PageSegMode pageMode = tesseract::PSM_COUNT;
    // Tesseract's own confidence below which it tries the swapped reading
    // (see kInvertThreshold), for the lines that may need it.
    std::string invertThreshold;
    // The threshold in force: Tesseract looks a switch up by name among
    // hundreds, so one that stays as it is is not set again.
    std::string invertThresholdSet;

    void setPageMode(tesseract::PageSegMode mode) {
        if (mode == pageMode) return;
        api.SetPageSegMode(mode);
        pageMode = mode;
    }

    void setInvertThreshold(const std::string& threshold) {
        if (threshold.empty() || threshold == invertThresholdSet) return;
        if (api.SetVariable(kInvertThreshold, threshold.c_str())) invertThresholdSet = threshold;
    }
};

TessLineReader::TessLineReader(std::unique_ptr<Private> d) : d_(std::move(d)) {}
TessLineReader::~TessLineReader() { d_->api.End(); }

std::unique_ptr<TessLineReader> TessLineReader::open(const std::string& language, bool vertical) {
    const std::string folder = findTessdata(language);
    if (folder.empty()) return nullptr;
    auto d = std::make_unique<Private>();
    if (d->api.Init(folder.c_str(), language.c_str(), tesseract::OEM_LSTM_ONLY) != 0) return nullptr;
    d->vertical = vertical;
    if (double threshold = 0; d->api.GetDoubleVariable(kInvertThreshold, &threshold))
        d->invertThreshold = d->invertThresholdSet = std::to_string(threshold);
    d->api.SetPageSegMode(vertical ? tesseract::PSM_SINGLE_BLOCK_VERT_TEXT : tesseract::PSM_SINGLE_LINE);
    return std::unique_ptr<TessLineReader>(new TessLineReader(std::move(d)));
}

bool TessLineReader::names(char32_t character) const {
    return d_->api.IsValidCharacter(charactersToUtf8(std::u32string(1, character)).c_str());
}

LineText TessLineReader::read(const InkImage& line, int dpi, double enlargement, ColumnReading column) {
    if (line.width <= 0 || line.height <= 0) return {};
    Pix* pix = pixCreate(line.width, line.height, 8);
    if (!pix) return {};
    l_uint32* data = pixGetData(pix);
    const l_int32 wpl = pixGetWpl(pix);
    for (int y = 0; y < line.height; ++y) {
        l_uint32* row = data + static_cast<std::size_t>(y) * wpl;
        for (int x = 0; x < line.width; ++x) SET_DATA_BYTE(row, x, line.ink(x, y) ? 0 : 255);
    }
    return readLine(pix, dpi, enlargement, Polarity::DarkOnLight, column);
}

LineText TessLineReader::read(const GrayImage& line, int dpi, double enlargement, ColumnReading column) {
    if (line.width <= 0 || line.height <= 0) return {};
    Pix* pix = pixCreate(line.width, line.height, 8);
    if (!pix) return {};
    l_uint32* data = pixGetData(pix);
    const l_int32 wpl = pixGetWpl(pix);
    for (int y = 0; y < line.height; ++y) {
        l_uint32* row = data + static_cast<std::size_t>(y) * wpl;
        for (int x = 0; x < line.width; ++x) SET_DATA_BYTE(row, x, line.at(x, y));
    }
    return readLine(pix, dpi, enlargement, isDarkOnLight(pix) ? Polarity::DarkOnLight : Polarity::Unknown, column);
}

LineText TessLineReader::readLine(Pix* line, int dpi, double enlargement, Polarity polarity, ColumnReading column) {
    const bool turned = d_->vertical && column == ColumnReading::AsLine;
    Placement placed{d_->vertical ? 1.0 : modelScale(pixGetHeight(line), enlargement), kMargin};
    BoxRect columnPart;  // the part of a turned column read, in the column's coordinates
    if (turned) {
        line = turnedColumn(line, polarity == Polarity::DarkOnLight, &placed);
        if (!line) return {};
        columnPart = inColumn({0, 0, pixGetWidth(line) - 1, pixGetHeight(line) - 1}, placed);
    }
    if (d_->vertical) d_->setPageMode(turned ? tesseract::PSM_RAW_LINE : tesseract::PSM_SINGLE_BLOCK_VERT_TEXT);
    const double scale = placed.scale;
    if (scale < 1.0) {
        // Leptonica averages areas only for strong reductions; for milder
        // ones its area map falls back to plain scaling with a warning on
        // standard error, so plain scaling is asked for directly.
        const auto factor = static_cast<float>(scale);
        Pix* thinner = factor < kAreaMapLimit ? pixScaleAreaMap(line, factor, factor) : pixScaleGeneral(line, factor, factor, 0.0f, 0);
        pixDestroy(&line);
        if (!thinner) return {};
        line = thinner;
    }
    // A turned column is cut to its ink and given its allowance (see kColumnInkPad).
    const bool thin = !d_->vertical && pixGetHeight(line) < kThinLineHeight;
    placed.margin = turned || thin ? kThinLineMargin : kMargin;
    const int allowance = turned ? static_cast<int>(std::lround(kColumnDescenderShare * pixGetHeight(line))) : 0;
    Pix* pix = pixAddBorderGeneral(line, placed.margin, placed.margin, placed.margin, placed.margin + allowance,
                                   static_cast<l_uint32>(groundGray(line)));
    pixDestroy(&line);
    if (!pix) return {};
    const int resolution = std::max(kLowestResolution, static_cast<int>(std::lround(dpi * scale)));
    pixSetResolution(pix, resolution, resolution);
    d_->api.SetImage(pix);
    d_->setInvertThreshold(polarity == Polarity::DarkOnLight ? "0" : d_->invertThreshold);
    const SwitchDuringReading pitchTest(d_->api, kPitchTestOff, true);
    char* text = d_->api.GetUTF8Text();
    LineText read{utf8ToCharacters(text ? text : ""), {}, {}};
    delete[] text;
    collectBoxes(d_->api, placed, read);
    if (turned) fitTurnedBoxes(read, columnPart);
    d_->api.Clear();
    pixDestroy(&pix);
    std::erase_if(read.characters, [](char32_t c) { return c == U' ' || c == U'\n' || c == U'\u3000'; });
    std::erase_if(read.symbols, [](const LineSymbol& s) { return s.character == U' ' || s.character == U'\u3000'; });
    return read;
}

}  // namespace engine
