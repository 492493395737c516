#include "recognition_engine.h"

#include <algorithm>

#include "cpict_info.h"        // for CPICT_INFO
#include "letter_sizes.h"      // for settleLetterSizes
#include "line_gaps.h"         // for longGapCuts, withoutCuts, beforeCuts
#include "score_scale.h"       // for scoreOfConfidence
#include "source_page.h"       // for cropSource, isFaintInk, sourceEnlargement
#include "tess_line_reader.h"  // for TessLineReader, findTessdata

namespace engine {
namespace {

// Reference shapes are rendered at about the size of body text at 300 dpi.
constexpr int kReferencePixelSize = 48;

BoxRect shifted(BoxRect box, int dx, int dy) {
    box.left += dx;
    box.right += dx;
    box.top += dy;
    box.bottom += dy;
    return box;
}

// Gray pixels around a line that the language model sees with it: strokes of
// a scan fade out beyond the ink the binarisation kept. An eighth of the
// line's thickness stays clear of the neighbouring lines.
constexpr int kSourceMarginDivisor = 8;

BoxRect sourceArea(const BoxRect& line, Writing writing) {
    const int thickness = writing == Writing::Horizontal ? line.height() : line.width();
    const int margin = std::max(1, thickness / kSourceMarginDivisor);
    return {line.left - margin, line.top - margin, line.right + margin, line.bottom + margin};
}

}  // namespace

int imageDpi(const CPICT_INFO& image) {
    if (image.effectiveDpi > 0) return image.effectiveDpi;
    if (image.yDpi > 0) return image.yDpi;
    return 300;
}

RecognitionEngine::RecognitionEngine(EngineProfile profile) : profile_(std::move(profile)) {}
RecognitionEngine::~RecognitionEngine() = default;

bool RecognitionEngine::open() {
    open_ = !findTessdata(profile_.horizontalLanguage).empty() &&
            (profile_.verticalLanguage.empty() || !findTessdata(profile_.verticalLanguage).empty());
    return open_;
}

void RecognitionEngine::close() {
    release();
    open_ = false;
}

bool RecognitionEngine::prepare() {
    if (!open_) return false;
    if (!classifier_) classifier_ = GlyphClassifier::build(characterSet(profile_.script), profile_.fontFamilies, kReferencePixelSize);
    return classifier_ != nullptr;
}

bool RecognitionEngine::prepareLater() {
    preparing_ = open_;
    return open_;
}

void RecognitionEngine::release() {
    preparing_ = false;
    readEarly_.clear();
    memo_.clear();
    classifier_.reset();
    horizontalReader_.reset();
    verticalReader_.reset();
}

TessLineReader* RecognitionEngine::lineReader(Writing writing) {
    const bool vertical = writing == Writing::Vertical;
    const std::string& language = vertical ? profile_.verticalLanguage : profile_.horizontalLanguage;
    if (language.empty()) return nullptr;
    auto& reader = vertical ? verticalReader_ : horizontalReader_;
    if (!reader) reader = TessLineReader::open(language, vertical);
    return reader.get();
}

namespace {

// A line's image as the language model reads it: the gray source of the line
// where the page has one, else its ink; a ruby line without its long blanks.
struct LineImage {
    GrayImage source;        // empty without a gray page
    InkImage ink;            // the line's ink where there is no gray source
    BoxRect clipped;         // the page rectangle the image shows, before cuts
    std::vector<Cut> cuts;   // taken out along the line
    int offset = 0;          // where the line's ink lies in the image, along the line

    bool gray() const { return source.width > 0; }

    // A box of the image read back in page coordinates.
    BoxRect onPage(const BoxRect& box, Writing writing) const {
        return shifted(beforeCuts(box, cuts, offset, writing), clipped.left, clipped.top);
    }
    void placeOnPage(LineText& text, Writing writing) const {
        for (BoxRect& word : text.words) word = onPage(word, writing);
        for (LineSymbol& symbol : text.symbols) symbol.box = onPage(symbol.box, writing);
    }
};

LineImage lineImage(const CPICT_INFO& image, const BoxRect& line, Writing writing, LineKind kind) {
    LineImage read;
    read.source = cropSource(image, sourceArea(line, writing), &read.clipped);
    const bool gray = read.gray();
    const bool ruby = kind == LineKind::Ruby;
    BoxRect inkClipped;
    InkImage ink = gray && !ruby ? InkImage{} : cropInk(image, line, &inkClipped);
    if (!gray) read.clipped = inkClipped;
    if (ruby) {
        read.offset = writing == Writing::Vertical ? inkClipped.top - read.clipped.top : inkClipped.left - read.clipped.left;
        read.cuts = longGapCuts(ink, writing);
        if (gray)
            read.source = withoutCuts(read.source, read.cuts, read.offset, writing);
        else
            ink = withoutCuts(ink, read.cuts, read.offset, writing);
    }
    if (!gray) read.ink = std::move(ink);
    return read;
}

}  // namespace

LineText RecognitionEngine::lineText(const CPICT_INFO& image, const BoxRect& line, Writing writing, LineKind kind) {
    if (kind == LineKind::Ruby) {
        const auto early = std::find_if(readEarly_.begin(), readEarly_.end(), [&](const EarlyReading& reading) {
            return reading.image == &image && reading.writing == writing && reading.line == line;
        });
        if (early != readEarly_.end()) {
            LineText text = std::move(early->text);
            readEarly_.erase(early);
            return text;
        }
    }
    TessLineReader* reader = lineReader(writing);
    if (!reader) return {};
    const LineImage read = lineImage(image, line, writing, kind);
    const double enlargement = sourceEnlargement();
    LineText text = read.gray() ? reader->read(read.source, imageDpi(image), enlargement)
                                : reader->read(read.ink, imageDpi(image), enlargement);
    read.placeOnPage(text, writing);
    return text;
}

void RecognitionEngine::readRubyTogether(const CPICT_INFO& image, const std::vector<BoxRect>& lines, Writing writing) {
    readEarly_.clear();
    TessLineReader* reader = lines.size() > 1 && isReadableBinaryImage(&image) && open_ ? lineReader(writing) : nullptr;
    if (!reader) return;
    std::vector<LineImage> images;
    std::vector<GrayImage> sources;
    std::vector<InkImage> inks;
    for (const BoxRect& line : lines) {
        images.push_back(lineImage(image, line, writing, LineKind::Ruby));
        // The page has a gray source for every line or for none.
        if (images.back().gray() != images.front().gray()) return;
        if (images.back().gray())
            sources.push_back(images.back().source);
        else
            inks.push_back(images.back().ink);
    }
    const double enlargement = sourceEnlargement();
    std::vector<LineText> texts = images.front().gray() ? reader->readTogether(sources, imageDpi(image), enlargement)
                                                        : reader->readTogether(inks, imageDpi(image), enlargement);
    if (texts.size() != lines.size()) return;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        images[i].placeOnPage(texts[i], writing);
        readEarly_.push_back({&image, lines[i], writing, std::move(texts[i])});
    }
}

void RecognitionEngine::forgetRubyReadTogether() { readEarly_.clear(); }

std::vector<CharReading> RecognitionEngine::choosePath(const CPICT_INFO& image, const BoxRect& line, Writing writing,
                                                       const SegmentGraph& graph, std::vector<BoxRect>* words,
                                                       LineKind kind) {
    // A line that no box of reads as a character is noise where its ink is
    // faint, the speckle of uneven light a binarisation took for ink, or
    // strewn, dust along a picture's edge: the language model would name a
    // few symbols in it (a line of text in a face the shapes do not know has
    // ink of full contrast set close, and is read).
    if (graph.nodeCount > 1 && readsNoCharacter(graph) && (isStrewnInk(graph, writing) || isFaintInk(image, line))) {
        if (words) words->clear();
        return {};
    }
    // Where the shapes decide the line alone its reading by the language
    // model, the largest cost of a line, is left out; not where its word
    // boxes are wanted. No looser rule stands in for this proof: the
    // language model changes the chosen text on nearly every Japanese line
    // (all but a few of degraded 150 and 200 dpi pages, three in four of
    // clean 300 dpi ones: small kana against full-size ones, 。 against °,
    // blurred ideographs), also on lines whose first candidates are all
    // clear with wide margins to the second.
    const bool read = graph.nodeCount > 1 && (words || !shapesDecide(graph));
    LineText text = read ? lineText(image, line, writing, kind) : LineText{};
    if (words) *words = std::move(text.words);
    // The symbols' confidences stand for the characters where both agree.
    std::vector<float> confidences;
    bool agree = text.symbols.size() == text.characters.size();
    for (std::size_t i = 0; agree && i < text.symbols.size(); ++i) {
        agree = text.symbols[i].character == text.characters[i];
        confidences.push_back(text.symbols[i].confidence);
    }
    if (!agree) confidences.clear();
    std::vector<CharReading> path = engine::choosePath(graph, text.characters, profile_.script, confidences);
    if (isNoiseLine(path, text.characters.size())) path.clear();
    return path;
}

std::optional<CharReading> RecognitionEngine::readBox(const CPICT_INFO& image, const BoxRect& box, float emSize,
                                                      const CodeFilter& allowed) {
    if (!isReadableBinaryImage(&image) || !prepare()) return std::nullopt;
    BoxRect clipped;
    const InkImage ink = cropInk(image, box, &clipped);
    const float em = emSize > 0 ? emSize : bodyTextEm(imageDpi(image));
    CharReading reading = memo_.read(*classifier_, ink, {0, 0, ink.width - 1, ink.height - 1}, em, allowed);
    reading.box = box;
    if (!reading.ink.isEmpty()) reading.ink = shifted(reading.ink, clipped.left, clipped.top);
    return reading;
}

std::optional<std::vector<CharReading>> RecognitionEngine::readLine(const CPICT_INFO& image, const BoxRect& line,
                                                                    Writing writing, const CodeFilter& allowed,
                                                                    std::vector<BoxRect>* words, LineKind kind) {
    if (!isReadableBinaryImage(&image) || !prepare()) return std::nullopt;
    BoxRect clipped;
    const InkImage ink = cropInk(image, line, &clipped);
    const SegmentGraph graph = segmentLine(ink, writing, *classifier_, allowed);
    std::vector<CharReading> path = choosePath(image, line, writing, graph, words, kind);
    for (CharReading& reading : path) {
        reading.box = shifted(reading.box, clipped.left, clipped.top);
        reading.ink = shifted(reading.ink, clipped.left, clipped.top);
    }
    return path;
}

std::optional<std::vector<CharReading>> RecognitionEngine::readWords(const CPICT_INFO& image, const BoxRect& line,
                                                                     std::vector<std::size_t>& starts) {
    starts.clear();
    if (!isReadableBinaryImage(&image) || !open_) return std::nullopt;
    // A language model reads letters into any texture: a line of faint ink
    // has none to read.
    if (isFaintInk(image, line)) return std::vector<CharReading>{};
    LineText text = lineText(image, line, Writing::Horizontal);
    if (text.symbols.empty() && !text.characters.empty()) return std::nullopt;
    settleLetterSizes(image, line, text.symbols);
    std::vector<CharReading> readings;
    bool wordOpens = false;  // a word begins, maybe with a character the code page lacks
    for (const LineSymbol& symbol : text.symbols) {
        wordOpens = wordOpens || symbol.startsWord;
        const auto code = encodeCharacter(symbol.character, profile_.script);
        if (!code) continue;
        if (wordOpens && !readings.empty()) starts.push_back(readings.size());
        wordOpens = false;
        CharReading reading;
        reading.box = reading.ink = symbol.box;
        reading.candidates.push_back({*code, scoreOfConfidence(symbol.confidence)});
        readings.push_back(std::move(reading));
    }
    return readings;
}

std::optional<std::vector<CharReading>> RecognitionEngine::choose(const CPICT_INFO& image, const BoxRect& line,
                                                                  Writing writing, const SegmentGraph& graph,
                                                                  std::vector<BoxRect>* words, LineKind kind) {
    if (!isReadableBinaryImage(&image) || !prepare()) return std::nullopt;
    return choosePath(image, line, writing, graph, words, kind);
}

}  // namespace engine
